#pragma once
// The clipmap terrain's drawable core: L nested square grids around the
// viewer, level l with cells of 2^l grid units, drawn by instancing from a few
// shared pieces. Each level keeps a window of e x e height texels (R: its own
// height, G: the next coarser level's height there) refilled toroidally, a
// strip at a time, as the viewer moves.

#include "D3DXMath.h"
#include "RenderDevice.h"

#include <cstdint>
#include <vector>

namespace Velkor {

class Effect;
class Parameter;

// One instance record: two float4 (scale, origin) and (1/e, 1/e, texel offset).
struct ClipmapInstance {
    float scaleX, scaleZ, originX, originZ;
    float texelStepU, texelStepV, texelOffsetU, texelOffsetV;
};
static_assert(sizeof(ClipmapInstance) == 32, "instance records are two float4");

struct ClipmapLevel {
    // R and G of each texel, row after row (column + row * e).
    std::vector<float> texels;
    platform::TextureId texture = 0;
    bool textureStale = true;
    int32_t fixedOffsetX = 0, fixedOffsetZ = 0;
    int32_t shiftX = 0, shiftZ = 0;
    int32_t previousShiftX = 0, previousShiftZ = 0;
    uint32_t instanceCount = 0;
};

// One static piece: SHORT2 vertices and 16-bit triangle-list indices.
struct ClipmapPiece {
    std::vector<int16_t> vertices; // x, z pairs in level cells
    std::vector<uint16_t> indices;
    platform::BufferId vertexBuffer = 0;
    platform::BufferId indexBuffer = 0;
    unsigned vertexCount() const { return static_cast<unsigned>(vertices.size() / 2); }
    unsigned triangleCount() const { return static_cast<unsigned>(indices.size() / 3); }
};

class ClipmapGeometry {
public:
    enum BorderMode : int32_t { BorderZero = 0, BorderClamp = 1, BorderWrap = 2, BorderLinearNull = 3 };
    // Sizes beyond these are refused at creation: memory stays bounded.
    static constexpr int kMaxLevels = 16;
    static constexpr int kMaxTextureSize = 4096;
    static constexpr uint64_t kMaxTexels = uint64_t(1) << 24; // all levels together

    ClipmapGeometry() = default;
    ClipmapGeometry(const ClipmapGeometry&) = delete;
    ClipmapGeometry& operator=(const ClipmapGeometry&) = delete;
    ~ClipmapGeometry() { release(); }

    // False, with a log line and nothing built, when a size is out of range or
    // the device refuses a buffer.
    bool init(Effect* effect, Parameter* heightParameter, int32_t borderMode, int levelCount, int gridSize,
              int textureSize);
    void release();
    bool isReady() const { return ready_; }

    // Viewer in grid units; the matrix is world x view-projection.
    void update(float viewerX, float viewerY, float viewerZ, const D3DXMATRIX& worldViewProjection);
    void draw();
    void refreshAllLevels();
    // Height at (u, v), wrapped into the unit square; 0 without a parameter.
    float sampleHeight(float u, float v) const { return sampleHeight(heightParameter, u, v); }
    static float sampleHeight(Parameter* parameter, float u, float v);
    // The parameter's value at (u, v) after the border mode is applied.
    float borderedHeight(float u, float v) const;
    // Bounds in level texels, all even; sx, sz: signs of the move.
    void fillLevelRegion(int level, int x0, int z0, int x1, int z1, int sx, int sz);

    // Filled texel (R, G) of a level at window texel (H, G) (wrapping storage).
    const float* texel(int level, int column, int row) const;

    Effect* effect = nullptr;
    Parameter* heightParameter = nullptr;

    int32_t borderMode() const { return borderMode_; }
    int levelCount() const { return static_cast<int>(levels_.size()); }
    int gridSize() const { return gridSize_; }
    int blockSize() const { return blockSize_; }
    int textureSize() const { return textureSize_; }
    int windowMargin() const { return margin_; }
    const ClipmapLevel& level(int index) const { return levels_[index]; }
    const ClipmapPiece& block() const { return block_; }
    const ClipmapPiece& fixups() const { return fixups_; }
    const ClipmapPiece& perimeter() const { return perimeter_; }
    const ClipmapPiece& trim(int variant) const { return trims_[variant]; }
    const std::vector<ClipmapInstance>& instances() const { return instances_; }
    size_t instanceBufferBytes() const { return instances_.size() * sizeof(ClipmapInstance); }
    // Trim variant a coarser level draws, from the next finer level's shift.
    int trimVariant(int level) const;
    int32_t accumulatedX() const { return accumulatedX_; }
    int32_t accumulatedZ() const { return accumulatedZ_; }
    uint32_t innerCount() const { return innerCount_; }
    // Whole-window refills since creation (the walk benchmark leaves them out).
    unsigned wholeRefills() const { return wholeRefills_; }

private:
    void shiftLevels(int signX, int signZ);
    bool writeInstances();
    void fillWholeWindow(int level);
    bool buildPieces();
    bool uploadPiece(ClipmapPiece& piece);
    platform::TextureId levelTexture(ClipmapLevel& level);

    bool ready_ = false;
    int32_t borderMode_ = BorderZero;
    int gridSize_ = 0, blockSize_ = 0, textureSize_ = 0, margin_ = 0;
    float inverseTextureSize_ = 0;
    std::vector<ClipmapLevel> levels_;
    float lastViewerX_ = 0, lastViewerZ_ = 0;
    int32_t accumulatedX_ = 0, accumulatedZ_ = 0;
    int16_t finestLevel_ = 0;
    uint32_t innerCount_ = 0;
    unsigned wholeRefills_ = 0;
    float blockOffsets_[12][2] = {};
    float innerOffsets_[4][2] = {};
    std::vector<ClipmapInstance> instances_;
    platform::BufferId instanceBuffer_ = 0;
    platform::DeclarationId declaration_ = 0;
    ClipmapPiece block_, fixups_, perimeter_;
    ClipmapPiece trims_[4]; // one index list, shared by the four variants
    platform::RenderDevice* device_ = nullptr;
    // Rows of samples a fill reuses: each point is evaluated once.
    std::vector<float> sampleRows_[3];
    // Set while levels shift coarse to fine: a fill may copy the coarser level's samples.
    bool coarserIsCurrent_ = false;
};

} // namespace Velkor
