#pragma once
// Level of detail for the height-map terrain: a quadtree of square blocks over
// the vertex grid. Each frame the selection marks which blocks are split (one
// flag byte per vertex, at the block centre) and the emission writes triangle
// fans around block centres, skipping edge middles wherever the neighbour is
// not split, so that neighbouring blocks meet without cracks.

#include "D3DXMath.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Velkor {

struct Box3;
class Camera;

// One grid vertex as the device reads it (flexible format 0x152, 36 bytes).
struct TerrainVertex {
    D3DXVECTOR3 position;
    D3DXVECTOR3 normal;
    uint32_t diffuse;
    float u, v;
};
static_assert(sizeof(TerrainVertex) == 36, "terrain vertices are 36 bytes");

class TerrainQuadtree {
public:
    // Builds the block around (row, column) of half size halfSize and all
    // blocks below it. Morphing needs both position arrays.
    TerrainQuadtree(int row, int column, int gridSize, int halfSize, uint8_t* flags, TerrainVertex* vertices,
                    D3DXVECTOR3* finePositions, D3DXVECTOR3* morphTargets, bool orientation);
    ~TerrainQuadtree();
    TerrainQuadtree(const TerrainQuadtree&) = delete;
    TerrainQuadtree& operator=(const TerrainQuadtree&) = delete;

    // Marks split blocks for an eye; with cull, blocks outside the camera's
    // frustum are left out (camera may be null without cull).
    void select(const Camera* camera, const D3DXVECTOR3& eye, double detail, double roughnessWeight, bool cull);
    // Appends the triangles of the selection as 32-bit indices.
    void emit(uint32_t* indices, unsigned& count) const;
    // Grows box by the blocks the camera would see and draw.
    void visibleBox(const Camera& camera, const D3DXVECTOR3& eye, double detail, double roughnessWeight,
                    Box3& box) const;

    double roughness() const { return roughness_; }
    int halfSize() const { return halfSize_; }
    const TerrainQuadtree* child(int which) const { return children_[which]; }

private:
    enum Child { NorthWest, NorthEast, SouthEast, SouthWest };
    // Shared by all blocks of one tree: blocks by centre vertex, and the
    // split blocks of the current selection by level (reused every frame).
    struct Index {
        std::vector<TerrainQuadtree*> byCentre;
        std::vector<std::vector<TerrainQuadtree*>> splitByLevel;
        const Camera* cullCamera = nullptr; // the current selection's, null without culling
    };
    TerrainQuadtree(int row, int column, int gridSize, int halfSize, uint8_t* flags, TerrainVertex* vertices,
                    D3DXVECTOR3* finePositions, D3DXVECTOR3* morphTargets, bool orientation, TerrainQuadtree* parent,
                    Index* index);
    void build(bool orientation);
    // Splits neighbours so that neighbouring drawn blocks differ by at most
    // one level: with a larger step an edge middle would open a crack.
    void restrictLevels(const D3DXVECTOR3& eye, double detail, double roughnessWeight);
    void forceSplit(const D3DXVECTOR3& eye, double detail, double roughnessWeight);
    int level() const;
    enum Ring { WestMiddle, NorthWestCorner, NorthMiddle, NorthEastCorner, EastMiddle, SouthEastCorner, SouthMiddle,
                SouthWestCorner };

    void selectBlock(const Camera* camera, const D3DXVECTOR3& eye, double detail, double roughnessWeight, bool cull);
    double lodRatio(const D3DXVECTOR3& eye, double detail, double roughnessWeight) const;
    void morph(float t);
    // Unsplits every block below this one, so no neighbour reads a stale split.
    void clearSplitsBelow();
    bool splitAt(int row, int column) const;
    bool touchesBorder() const;
    void addBox(Box3& box) const;
    int index(int row, int column) const { return column + gridSize_ * row; }
    int centreIndex(int row, int column) const { return index(row, column); }
    float heightOf(int vertex) const { return vertices_[vertex].position.y; }

    double roughness_ = 0;
    int halfSize_;
    int row_, column_;
    int gridSize_;
    uint8_t* flags_;
    TerrainVertex* vertices_;
    D3DXVECTOR3* finePositions_;
    D3DXVECTOR3* morphTargets_;
    int ring_[8];
    int centre_;
    TerrainQuadtree* children_[4] = {};
    TerrainQuadtree* parent_ = nullptr;
    Index* index_ = nullptr;
    std::unique_ptr<Index> ownIndex_; // the root's
    D3DXVECTOR3 boxMin_, boxMax_;
    bool visible_ = false;
    bool orientation_;
    bool morphing_;
};

} // namespace Velkor
