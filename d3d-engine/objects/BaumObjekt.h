#pragma once
// A forest: many trees of a few textured types scattered over a terrain,
// each drawn as crossed double-sided quads. Per-tree data goes to the
// effect in batches of 75; trees are grouped into at most 16 x 16 cells
// culled as wholes against the frustum and by distance.

#include "BaseObjekt.h"
#include "XMLNode.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Velkor {

class HeightMap;
class Texture2D;

struct TreeType {
    D3DXVECTOR3 minSize{1, 1, 1};
    D3DXVECTOR3 maxSize{1, 1, 1};
    float yawMinimum = 0, yawMaximum = 360;
    Texture2D* texture = nullptr; // the texture manager owns it
    D3DXVECTOR4 windMinimum{1, 1, 0, 0.1f};
    D3DXVECTOR4 windMaximum{1, 1, 0, 0.1f};
    float probability = 1.0f; // cumulative once all types are read
    int index = 0;
};

// Position and yaw (degrees), size and type index, wind: three float4.
struct TreePlacement {
    D3DXVECTOR4 position{0, 0, 0, 0};
    D3DXVECTOR4 scale{1, 1, 1, 0};
    D3DXVECTOR4 wind{1, 1, 0, 0.1f};
};

struct ForestCell {
    Box3 box;
    std::vector<TreePlacement> placements;
    bool nearFlag = true;
};

// Where trees may stand: a value above 0.5 at (u, v) accepts.
using TreeSiteTest = std::function<float(float u, float v)>;
// The test a "PARAMETER" element describes.
TreeSiteTest treeSiteTest(const XMLNode& parameterElement);

class BaumObjekt : public BaseObjekt {
public:
    static constexpr int kBatchSize = 75;
    static constexpr int kCellsPerSide = 16;
    // Most trees one forest generates; a test may lower it.
    static unsigned maxTrees;
    // Rejected sites after which a random forest gives up when it stands
    // below a quarter of its trees, and after which it ends in any case.
    static constexpr unsigned kRejectionStop = 100000;
    static unsigned maxRejections;

    BaumObjekt(const XMLNode& element, ObjektManager* owner);
    ~BaumObjekt() override;

    BaseObjekt* clone() override { return nullptr; }
    void writeToXml(XMLNode& element) override;
    void onDeviceState(const int& phase) override;
    void update(Camera& camera, int ignored) override;
    void draw(Camera& camera) override;
    void submitBounds(D3DCOLOR_VALUE32 colour, bool solid) override;
    const Box3* getWorldBox(Camera& camera) override;
    void computeBounds() override {}
    void computeBoundingSphere() override {}
    void followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) override;

    TreeType readTreeType(const XMLNode& element);
    void createForest(const XMLNode& treeData);
    void buildGeometry();
    const TreeType* pickTreeType();
    std::vector<TreePlacement> getAllTrees() const;
    void onDeviceLost();
    void onDeviceReset();

    const std::vector<ForestCell*>& getCells() const { return cells_; }
    const std::vector<TreeType>& getTypes() const { return types_; }
    int getSlices() const { return slices_; }
    float getWindTime() const { return windTime_; }
    float getShadowValue() const { return shadowValue_; }
    bool getBlend() const { return blend_; }
    bool getScaleFlag() const { return scaleFlag_; }
    bool getPhysicsTrunk() const { return physicsTrunk_; }
    bool isGenerated() const { return generated_; }
    bool isGeometryValid() const { return geometryValid_; }
    size_t getVisibleCount() const { return visibleCount_; }
    const Box3& getVisibleBox() const { return visibleBox_; }

private:
    void clearForest();
    void releaseGeometry();
    // Sites (u, v) in the unit square, drawn or on a grid.
    std::vector<D3DXVECTOR2> generateSites(unsigned wanted, bool random, const TreeSiteTest& siteTest);
    void sortIntoCells(const std::vector<TreePlacement>& placements);

    std::vector<ForestCell*> cells_;
    std::vector<TreeType> types_;
    XMLNode treeData_;
    uint32_t vertexBuffer_ = 0, indexBuffer_ = 0, declaration_ = 0;
    std::vector<D3DXVECTOR4> positions_, scales_, winds_;
    size_t visibleCount_ = 0;
    int slices_ = 2;
    float windTime_ = 0;
    float shadowValue_ = 0;
    Box3 visibleBox_;
    bool generated_ = false;
    bool geometryValid_ = false;
    bool physicsTrunk_ = true;
    bool blend_ = true;
    bool scaleFlag_ = false;
};

} // namespace Velkor
