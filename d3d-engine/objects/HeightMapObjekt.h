#pragma once
// The height-map terrain: one grid of N x N vertices built once from a height
// image, noise and a procedural parameter (or a prepared ".data" file next to
// the object), drawn from one vertex buffer whose indices a level-of-detail
// quadtree rewrites every frame, textured by four layers mixed by a blend map.

#include "BaseObjekt.h"
#include "HeightMap.h"
#include "TerrainQuadtree.h"
#include "TerrainTexturing.h"
#include "XMLNode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkor {

class LayerParameter;
class Parameter;
class Spline;
class Texture2D;
struct HeightSources;

class HeightMapObjekt : public BaseObjekt, public HeightMap {
public:
    // Change bits: edits, heights edited, rebuild geometry, device reset.
    enum ChangeBit { ChangeEdited = 0, ChangeHeights = 1, ChangeRebuild = 2, ChangeReset = 3 };

    // Caps on sizes named by data (larger values are logged and lowered).
    static constexpr int kMaxGridSize = 1024;
    static constexpr int kMaxBlendSize = 2048;
    static constexpr int kMaxSmoothRadius = 64;
    static constexpr int kMaxSmoothRepeats = 16;

    HeightMapObjekt(const XMLNode& element, ObjektManager* owner);
    ~HeightMapObjekt() override;

    // ---- BaseObjekt
    BaseObjekt* clone() override { return nullptr; }
    void writeToXml(XMLNode& element) override;
    void onDeviceState(const int& phase) override;
    void draw(Camera& camera) override;
    const Box3* getWorldBox(Camera& camera) override;
    using BaseObjekt::getWorldBox;
    void computeBounds() override {}
    void computeBoundingSphere() override {}
    void followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) override;

    // ---- HeightMap
    void setHeightAtWorld(const D3DXVECTOR3& worldPoint) override;
    void setHeightAtParam(const D3DXVECTOR2& param, double& height) override;
    void changeHeight(const D3DXVECTOR3& worldPoint, double radius, float weight) override;
    void addDistanceModifier(const D3DXVECTOR2&, const D3DXVECTOR2&, double) override {}
    void addHeightAtParam(const D3DXVECTOR2& param, double& heightDifference) override;
    float heightAtParam(const D3DXVECTOR2& param) override;
    float heightAtWorld(const D3DXVECTOR3& worldPoint) override;
    float heightAtXZ(const D3DXVECTOR2& xz) override;
    D3DXVECTOR3& positionAtParam(const D3DXVECTOR2& param, D3DXVECTOR3& out) override;
    D3DXVECTOR2 worldToParam(const D3DXVECTOR3& worldPoint) override;
    D3DXVECTOR3 normalAtParam(const D3DXVECTOR2& param, bool smooth) override;
    D3DXVECTOR3 normalAtWorld(const D3DXVECTOR3& worldPoint, bool smooth) override;
    D3DXVECTOR3 normalAtXZ(const D3DXVECTOR2& xz, bool smooth) override;
    void beginTextureEdit() override;
    void commitChanges() override;

    // ---- creation and editing
    // Builds the grid from a HEIGHTMAP_DATA element; false without geometry.
    bool create(const XMLNode& data);
    // One smoothing run; parameter (may be null) scales the factor per vertex.
    void smooth(int radius, double factor, Parameter* parameter);
    void flattenAlongSpline(double radius, const Spline* spline, const D3DXVECTOR2& scaleFactors, bool setOnTerrain,
                            double falloff);
    void setLayerScales(int layer, float nearScale, float farScale);

    // ---- blend map
    void paintLayers(LayerParameter* layers, bool clearFirst);
    void setBlendTexel(unsigned x, unsigned y, unsigned layer, const float& weight);
    void normalizeBlendMap();
    // The four weights of a texel (for readers; false outside the map).
    bool blendTexel(unsigned x, unsigned y, float rgba[4]);

    void computeNormals();
    void uploadVertices();
    void releaseGeometry();

    // ---- readouts
    int gridSize() const { return gridSize_; }
    unsigned blendSize() const { return blendSize_; }
    const std::vector<TerrainVertex>& vertices() const { return vertices_; }
    const std::vector<uint8_t>& splitFlags() const { return splitFlags_; }
    const TerrainQuadtree* quadtree() const { return quadtree_.get(); }
    unsigned indexCount() const { return indexCount_; }
    uint32_t changeFlags() const { return changeFlags_.word; }
    bool heightsLocked() const { return lockHeight_; }
    bool textureLocked() const { return lockTexture_; }
    bool morphing() const { return morphing_; }
    float edgeFactor() const { return edgeFactor_; }
    int physicsStep() const { return physicsStep_; }
    Texture2D* blendMap() const { return blendMap_; }
    Texture2D* layerTexture(int layer) const { return texturing_.layers[layer]; }
    Texture2D* colourMap() const { return texturing_.colourMap ? texturing_.colourMap : defaultColourMap_; }
    LayerParameter* layerParameter() const { return layerParameter_; }
    float nearScale(int layer) const { return texturing_.nearScales[layer]; }
    float farScale(int layer) const { return texturing_.farScales[layer]; }
    bool hasGeometry() const { return !vertices_.empty(); }
    // Selection and emission into a caller's buffer, without a device (tests,
    // benchmarks): the index count written.
    unsigned selectAndEmit(const Camera* camera, const D3DXVECTOR3& eye, bool cull, std::vector<uint32_t>& indices);

    sigslot::signal2<HeightMapObjekt&, const D3DXVECTOR3&> onVertexChanged;
    sigslot::signal1<HeightMapObjekt&> onTerrainChanged;

private:
    struct Cell {
        int ix, iz, ix1, iz1;
        float fx, fz;
    };
    bool cellOf(const D3DXVECTOR2& param, Cell& cell) const;
    int vertexIndex(int column, int row) const { return column + gridSize_ * row; }
    void setVertexHeight(int vertex, float height);
    void markHeightsEdited();
    // The companion ".data" file: its height image (the caller's reference) or null.
    Texture2D* readDataFile(HeightSources& sources);
    bool copyIntoBlendMap(Texture2D& image);
    void createBlendMap();
    bool lockBlendMap();
    void unlockBlendMap();
    void releaseBlendLock();
    bool createBuffers();
    void releaseBuffers();
    void writeVertexBuffer();
    unsigned indexCapacity() const;
    void replaceLayerParameter(LayerParameter* layers);
    void releaseLayerParameter();
    void rebuildQuadtree();
    void readTextureLayers(const XMLNode& texParameter);
    void readSmoothing(const XMLNode& smoothing);
    void readFlattening(const XMLNode& flattening);
    void onDeviceLost();
    void onDeviceReset();

    int gridSize_ = 0; // N
    std::vector<TerrainVertex> vertices_;
    std::vector<D3DXVECTOR3> finePositions_, morphTargets_;
    std::unique_ptr<TerrainQuadtree> quadtree_;
    std::vector<uint8_t> splitFlags_;
    uint32_t indexBuffer_ = 0, vertexBuffer_ = 0;
    unsigned indexCount_ = 0;
    double detail_ = 4.0;          // "C"
    double roughnessWeight_ = 10.0; // "c"
    TerrainTexturing texturing_;
    Texture2D* defaultColourMap_ = nullptr; // owned
    std::array<std::wstring, 4> materialNames_;
    int physicsStep_ = 1;
    bool createPhysicsBorders_ = false;
    XMLNode forceField_;
    Box3 visibleBox_;
    float shadowFactor_ = 0, bumpAmount_ = 0;
    bool morphing_ = false;
    float edgeFactor_ = 2.0f; // RAND_FAKTOR
    FlagSet32 changeFlags_;
    LayerParameter* layerParameter_ = nullptr;
    D3DXMATRIX inverseRotation_;
    bool lockHeight_ = false, lockTexture_ = false;
    Texture2D* blendMap_ = nullptr; // owned
    unsigned blendSize_ = 0;
    int blendLocks_ = 0;
    // The HEIGHTMAP_DATA and TEXTURES elements, written back as read.
    XMLNode createdFrom_, createdTextures_;
};

} // namespace Velkor
