/*
 * Combines a drawable world object with the height-map interface, so the same instance is placed
 * and drawn through BaseObjekt calls and asked for heights through HeightMap calls. Of the edit
 * calls, the direct height setters have empty bodies; addDistanceModifier and commitChanges are
 * defined outside the header. The geometry is owned here and has to follow the loss and reset of
 * the device. The XML blocks it was loaded from are stored beside the live settings, so saving
 * need not turn those settings back into markup.
 */
#pragma once
// The large terrain of the 3D world: heights from a procedural parameter (or
// an image named in a companion file), drawn around the viewer by a geometry
// clipmap. It answers the height-map questions trees, streets and parameters
// ask, and carries the texturing settings of the terrain effect.

#include "BaseObjekt.h"
#include "ClipmapGeometry.h"
#include "HeightMap.h"
#include "TerrainTexturing.h"
#include "XMLNode.h"

#include <array>
#include <memory>

namespace Velkor {

class Parameter;
class Texture2D;

class ClipmapObjekt : public BaseObjekt, public HeightMap {
public:
    // Caps on sizes read from files: memory stays bounded.
    static constexpr unsigned kMaxBlendSize = 4096;
    // Tied to the geometry's own limit, so the cap applied to files cannot drift away from it.
    static constexpr int kMaxLevelCount = ClipmapGeometry::kMaxLevels;

    ClipmapObjekt(const XMLNode& element, ObjektManager* owner);
    // Has to be written out because the unique_ptr members cannot be copied, and clone() relies on
    // it. A member added to the class needs a line in this constructor too, or clones get its
    // default value.
    ClipmapObjekt(const ClipmapObjekt& other);
    ~ClipmapObjekt() override;

    // ---- world object
    BaseObjekt* clone() override { return new ClipmapObjekt(*this); }
    void writeToXml(XMLNode& element) override;
    void onDeviceState(const int& phase) override;
    void draw(Camera& camera) override;
    bool intersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, int maximumDistance,
                      float* distance) override;
    using BaseObjekt::getWorldBox;
    // Declaring this overload would hide the base class's getWorldBox versions; the
    // using-declaration keeps them callable without a camera.
    const Box3* getWorldBox(Camera& camera) override;
    void computeBounds() override;
    void computeBoundingSphere() override;
    void followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) override;
    void techniqueForPass(const int& passKind, const int& quality) override;

    // ---- height map
    void setHeightAtWorld(const D3DXVECTOR3&) override {}
    // The height reference stays as the caller passed it, so an edit on a clipmap shows neither a
    // change nor an error.
    void setHeightAtParam(const D3DXVECTOR2&, double&) override {}
    void changeHeight(const D3DXVECTOR3&, double, float) override {}
    void addDistanceModifier(const D3DXVECTOR2& paramPosition, const D3DXVECTOR2& values, double radius) override;
    void addHeightAtParam(const D3DXVECTOR2&, double&) override {}
    float heightAtParam(const D3DXVECTOR2& param) override;
    float heightAtWorld(const D3DXVECTOR3& worldPoint) override;
    float heightAtXZ(const D3DXVECTOR2& xz) override;
    D3DXVECTOR3& positionAtParam(const D3DXVECTOR2& param, D3DXVECTOR3& out) override;
    D3DXVECTOR2 worldToParam(const D3DXVECTOR3& worldPoint) override;
    D3DXVECTOR3 normalAtParam(const D3DXVECTOR2& param, bool smooth) override;
    D3DXVECTOR3 normalAtWorld(const D3DXVECTOR3& worldPoint, bool smooth) override;
    D3DXVECTOR3 normalAtXZ(const D3DXVECTOR2& xz, bool smooth) override;
    void beginTextureEdit() override {}
    void commitChanges() override;

    // ---- settings
    ClipmapGeometry* geometry() const { return geometry_.get(); }
    Parameter* heightParameter() const { return heightParameter_; }
    Parameter* normalParameter() const { return normalParameter_; }
    int32_t borderMode() const { return borderMode_; }
    int32_t textureSize() const { return textureSize_; }
    int32_t gridSize() const { return gridSize_; }
    int32_t levelCount() const { return levelCount_; }
    unsigned blendSize() const { return blendSize_; }
    unsigned physicsSize() const { return physicsSize_; }
    unsigned physicsStep() const { return physicsStep_; }
    float shadowFactor() const { return shadowFactor_; }
    float bumpAmount() const { return bumpAmount_; }
    const std::array<float, 4>& nearScales() const { return texturing_.nearScales; }
    const std::array<float, 4>& farScales() const { return texturing_.farScales; }
    const D3DXVECTOR2& nearFarBlend() const { return texturing_.nearFarBlend; }
    bool heightsChanged() const { return heightsChanged_; }
    Texture2D* blendTexture() const { return blendTexture_.get(); }

    // Device signals: the geometry lives in the default pool.
    void onDeviceLost();
    // Direct3D 9 cannot reset a device while default-pool resources still exist, so they have to
    // be gone after the lost signal and built again on this one.
    void onDeviceReset();

private:
    void readClipmapData(const XMLNode& data);
    void readHeightmapData(const XMLNode& data);
    void readCompanionFile();
    void createEmptyBlendTexture();
    void connectDevice();
    float sampleLocalHeight(float u, float v) const;

    std::unique_ptr<ClipmapGeometry> geometry_;
    Parameter* heightParameter_ = nullptr;
    Parameter* normalParameter_ = nullptr;
    Parameter* physicsParameter_ = nullptr;
    TerrainTexturing texturing_;
    std::unique_ptr<Texture2D> whiteTexture_;
    std::unique_ptr<Texture2D> blendTexture_;
    float shadowFactor_ = 0;
    float bumpAmount_ = 0;
    unsigned blendSize_ = 256;
    int32_t borderMode_ = ClipmapGeometry::BorderZero;
    int32_t textureSize_ = 1024;
    int32_t gridSize_ = 127;
    int32_t levelCount_ = 5;
    unsigned physicsSize_ = 0;
    unsigned physicsStep_ = 1;
    D3DXMATRIX inverseRotation_;
    D3DXMATRIX lastViewMatrix_;
    bool heightsChanged_ = false;
    bool normalParameterVoid_ = false;
    int passKind_ = -1;
    // What was read, written back as read: the parameter trees, the texture
    // names and the texturing and physics block.
    XMLNode heightSource_, normalSource_, physicsSource_;
    XMLNode heightmapData_, textureNames_;
    // These flags tell a block that was read from a node that is merely default-made, so saving
    // need not add elements the file did not have.
    bool hasHeightSource_ = false, hasNormalSource_ = false, hasPhysicsSource_ = false;
    bool hasHeightmapData_ = false, hasTextureNames_ = false;
};

} // namespace Velkor
