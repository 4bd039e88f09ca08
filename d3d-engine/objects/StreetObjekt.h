#pragma once
// A street, track or other ribbon laid along a terrain path: a profile of
// points across the street, each neighbouring pair a segment with its own
// material, swept along the path's samples into one triangle strip per
// segment. Its vertices are world positions: the street draws with the
// identity world matrix, like the terrain it flattens and lies on.

#include "BaseObjekt.h"
#include "DeviceGeometry.h"
#include "StreetTerrainPath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkor {

namespace platform {
class RenderDevice;
}
class Texture2D;
class TextureCube;

struct StreetSegment {
    float x = 0, y = 0;
    Texture2D* texture = nullptr;
    Texture2D* bumpTexture = nullptr;
    Texture2D* reflectionTexture = nullptr;
    TextureCube* skyTexture = nullptr;
    // Names as read, written back even when no texture answered to them.
    std::wstring textureName, bumpTextureName, reflectionTextureName, skyTextureName;
    D3DXVECTOR4 color{0, 0, 0, 1};
    float uTiling = 1, vTiling = 1;
    bool symmetric = true;
    bool useLastTexU = false;
    bool scaleTexULength = false;
    int32_t index = -1;
    float shadow = 0; // 1 - SHADOW_RECEIVE
    float specularPower = 32;
    float specularAmount = 1;
    float reflectionAmount = 0;
    float bumpAmount = 1;
    bool smooth = true;
    float parallaxAmount[2] = {0, 0};
    int32_t parallaxSamples[2] = {5, 50};
    int32_t parallaxLod = 1;

    void readFromXml(const XMLNode& element);
    void writeToXml(XMLNode& element) const;
};

struct StreetVertex {
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 normal{0, 0, 0};
    float u = 0, v = 0;
    D3DXVECTOR3 tangent{0, 0, 0};
    D3DXVECTOR3 binormal{0, 0, 0};
};
static_assert(sizeof(StreetVertex) == 56, "the vertex buffer's layout");

struct StreetPart {
    int32_t firstSample = 0, lastSample = 0;
    Box3 box;
};

class StreetObjekt : public BaseObjekt {
public:
    // Vertices one street may have (58 MiB); a longer path is cut to fit (logged).
    static constexpr uint32_t kMaxVertices = 1u << 20;
    static uint32_t maxVertices; // kMaxVertices unless a test lowers it
    // Profile points one street may have; later SEGMENT elements are skipped.
    static constexpr size_t kMaxProfileSegments = 256;

    StreetObjekt(const XMLNode& element, ObjektManager* owner);
    ~StreetObjekt() override;

    BaseObjekt* clone() override { return nullptr; } // streets are not copied
    unsigned getSetupPhaseCount() override { return 2; }
    void onDeviceState(const int& phase) override;
    void update(Camera&, int) override {}
    void draw(Camera& camera) override;
    using BaseObjekt::getWorldBox;
    const Box3* getWorldBox(Camera& camera) override;
    void computeBounds() override {}
    void computeBoundingSphere() override {}
    void followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) override;
    void writeToXml(XMLNode& element) override;

    void readProfile(const XMLNode& element);
    void buildMesh();
    void finishMesh();
    void onDeviceLost();
    void onDeviceReset();

    const std::vector<StreetSegment>& getProfile() const { return profile_; }
    const StreetTerrainPath& getPath() const { return path_; }
    const std::vector<StreetPart>& getParts() const { return parts_; }
    const std::vector<StreetVertex>& getVertices() const { return vertices_; }
    const std::vector<uint32_t>& getIndices() const { return indices_; }
    int32_t getAnzSegmente() const { return anzSegmente_; }
    bool getDrawLastSegment() const { return drawLastSegment_; }
    int32_t getUseEverySegmentPhysx() const { return useEverySegmentPhysx_; }
    bool hasDeviceBuffers() const { return vertexBuffer_ != 0 && indexBuffer_ != 0; }

private:
    void releaseDeviceResources();
    void releaseBuffers();
    void createBuffers();
    // The object's box and the culling parts' boxes from the vertices.
    void computeBoxes();

    std::vector<StreetSegment> profile_;
    StreetTerrainPath path_;
    std::vector<StreetPart> parts_;
    platform::RenderDevice* resourceDevice_ = nullptr;
    platform::BufferId indexBuffer_ = 0, vertexBuffer_ = 0;
    platform::DeclarationId vertexDeclaration_ = 0;
    std::vector<StreetVertex> vertices_;
    std::vector<uint32_t> indices_;
    Box3 visibleBox_;
    int32_t anzSegmente_ = 10;
    bool drawLastSegment_ = true;
    int32_t useEverySegmentPhysx_ = 1;
    XMLNode pathDefinition_;
    bool hasPathDefinition_ = false;
    size_t meshSamples_ = 0;
};

} // namespace Velkor
