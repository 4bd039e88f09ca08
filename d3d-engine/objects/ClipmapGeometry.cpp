/*
 * Draws a height field as nested square grids around the viewer, each level with twice the spacing
 * of the one before. init checks the sizes, fills a wrapped height window per level and builds a
 * few shared meshes. update turns viewer movement into whole cells, shiftLevels re-evaluates just
 * the strips of each window that came into view, and writeInstances places the meshes. draw then
 * uploads changed windows as textures and issues the pieces level by level. init must succeed
 * before update, refreshAllLevels or draw have any effect; ready_ guards them, and release undoes
 * init.
 */
#include "ClipmapGeometry.h"

#include "Effect.h"
#include "Logger.h"
#include "MeshResource.h"
#include "Parameter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace Velkor {

namespace {

// These counts fix the layout of instances_ and of the instance buffer: 12 ring records per level,
// then 4 inner records, then one record per level. With 5 levels the areas start at records 0, 60
// and 64. writeInstances and draw both compute offsets from this order, so change them together.
constexpr size_t kBlockInstances = 12;
constexpr size_t kInnerInstances = 4;

bool isPowerOfTwo(int value) { return value > 0 && (value & (value - 1)) == 0; }

// Into [0, 1]: negative values wrap up, values above 1 keep their remainder
// (1 itself stays). Non-finite input gives 0 rather than a loop.
float wrapUnit(float value) {
    // Wrapping examples: -0.25 becomes 0.75, 2.25 becomes 0.25, and 2 becomes 0 while 1 stays 1.
    if (!std::isfinite(value)) return 0.0f;
    if (value < 0) value -= std::floor(value);
    if (value > 1) value = std::fmod(value, 1.0f);
    return value;
}

// Mirrored repetition: every odd tile is the unit square flipped.
float mirrorUnit(float value) {
    if (!std::isfinite(value)) return 0.0f;
    const double whole = std::trunc(static_cast<double>(value));
    const bool odd = std::fmod(std::fabs(whole), 2.0) == 1.0;
    // Flips the odd tiles on the positive side and the even ones on the negative side, because
    // trunc gives 0 for the first tile on both sides of zero. So 1.25 becomes -0.25 and wraps to
    // 0.75, and -0.25 becomes 1.25 and wraps to 0.25.
    if ((value > 0 && odd) || (value < 0 && !odd)) value = 1.0f - value;
    return wrapUnit(value);
}

// How far outside [0, 1] a coordinate lies, as a weight fading to 0 over
// eight terrain widths.
float fadeOutside(float value) {
    // A coordinate of 3 lies 2 widths outside and weighs 0.75; from 9 upwards, or -8 downwards,
    // the weight is 0.
    const float outside = value < 0 ? -value : value > 1 ? value - 1 : 0.0f;
    return 1.0f - std::clamp(outside * 0.125f, 0.0f, 1.0f);
}

int signOf(int value) { return (value > 0) - (value < 0); }

} // namespace

float ClipmapGeometry::sampleHeight(Parameter* parameter, float u, float v) {
    if (!parameter) return 0.0f;
    // Wraps both coordinates whatever border mode is set; borderedHeight is the variant that
    // honours borderMode_.
    const float value = parameter->valueAt(D3DXVECTOR2(wrapUnit(u), wrapUnit(v)));
    return std::isfinite(value) ? value : 0.0f; // a broken tree reads as flat ground
}

// Height used for filling the level windows. The border mode first maps u and v into the unit
// square or returns flat ground, so the parameter tree is evaluated only at coordinates within [0,
// 1].
float ClipmapGeometry::borderedHeight(float u, float v) const {
    if (!heightParameter) return 0.0f;
    if (!std::isfinite(u) || !std::isfinite(v)) return 0.0f;
    float weight = 1.0f;
    switch (borderMode_) {
    case BorderClamp:
        u = std::clamp(u, 0.0f, 1.0f);
        v = std::clamp(v, 0.0f, 1.0f);
        break;
    case BorderWrap:
        u = mirrorUnit(u);
        v = mirrorUnit(v);
        break;
    case BorderLinearNull:
        weight = fadeOutside(u) * fadeOutside(v);
        // A zero weight settles the result, so the tree need not be evaluated far outside the
        // terrain.
        if (weight == 0.0f) return 0.0f;
        u = std::clamp(u, 0.0f, 1.0f);
        v = std::clamp(v, 0.0f, 1.0f);
        break;
    default:
        if (u < 0 || u > 1 || v < 0 || v > 1) return 0.0f;
        break;
    }
    const float value = weight * heightParameter->valueAt(D3DXVECTOR2(u, v));
    return std::isfinite(value) ? value : 0.0f;
}

// Builds everything for one configuration and returns false, with a warning logged, if a size or a
// resource is refused. Earlier resources are released first, so it can be called again. The caller
// keeps ownership of the effect and the parameter, since release destroys neither.
bool ClipmapGeometry::init(Effect* drawEffect, Parameter* heights, int32_t border, int levelCount, int gridSize,
                           int textureSize) {
    release();
    effect = drawEffect;
    heightParameter = heights;
    borderMode_ = border;
    gridSize_ = gridSize;
    // A level has n x n vertices and is cut into blocks of m x m vertices, m = (n + 1) / 4: n = 15
    // gives m = 4. A grid size of 2^20 or more gets an m whose square fails the check below.
    blockSize_ = gridSize > 0 && gridSize < (1 << 20) ? (gridSize + 1) / 4 : 1 << 20;
    textureSize_ = textureSize;
    // Texels kept around the drawn grid on the low side: 8 for a grid of 15 in a texture of 32,
    // and 0 when the texture is just n + 1 wide. For accepted sizes it is a multiple of 4, which
    // keeps window starts even, as the 2 x 2 filling needs.
    margin_ = static_cast<int>((int64_t(textureSize) - gridSize - 1) / 2);

    // The first failing rule is reported. The block limit keeps vertex indices within 16 bits (m =
    // 256 gives a highest index of 65535), the powers of two let texel addresses wrap by masking,
    // and the products are taken in 64 bits so that huge arguments cannot overflow past the
    // checks.
    const char* refusal = nullptr;
    if (gridSize_ <= 6)
        refusal = "_n > 6";
    else if (int64_t(blockSize_) * blockSize_ >= 65537)
        refusal = "_m * _m < 65537";
    else if (levelCount <= 0)
        refusal = "levelCount > 0";
    else if (levelCount > kMaxLevels)
        refusal = "levelCount <= 16";
    else if (!isPowerOfTwo(gridSize_ + 1))
        refusal = "_n + 1 a power of two";
    else if (!isPowerOfTwo(textureSize_) || textureSize_ > kMaxTextureSize)
        refusal = "_e a power of two up to 4096";
    else if (gridSize_ >= textureSize_)
        refusal = "_n < _e";
    else if (uint64_t(levelCount) * uint64_t(textureSize_) * uint64_t(textureSize_) > kMaxTexels)
        refusal = "levelCount * _e * _e <= 2^24";
    if (refusal) {
        logWarning(L"Clipmap: size check failed (" + std::wstring(refusal, refusal + std::strlen(refusal)) +
                   L"), no terrain geometry");
        return false;
    }
    device_ = platform::renderDevice();
    if (!device_) {
        logWarning(L"Clipmap: no device, no terrain geometry");
        return false;
    }
    inverseTextureSize_ = 1.0f / static_cast<float>(textureSize_);

    const float m = static_cast<float>(blockSize_);
    // Low corners of the ring's twelve blocks, in grid points. Neighbouring blocks share their
    // border vertices, hence m - 1. Between 2m - 2 and 2m each side keeps a gap two quads wide,
    // which fixups_ fills. For m = 4 the blocks start at 0, 3, 8 and 11 and end at 14.
    const float ring[12][2] = {{0, 0},         {m - 1, 0},         {2 * m, 0},         {3 * m - 1, 0},
                               {3 * m - 1, m - 1}, {3 * m - 1, 2 * m}, {3 * m - 1, 3 * m - 1}, {2 * m, 3 * m - 1},
                               {m - 1, 3 * m - 1}, {0, 3 * m - 1},     {0, 2 * m},         {0, m - 1}};
    // The finest level has no finer one inside it, so four more blocks fill its hole. For m = 4
    // they cover points 4 to 10, and the trims cover the one-quad border from 3 to 11.
    const float inner[4][2] = {{m, m}, {2 * m - 1, m}, {m, 2 * m - 1}, {2 * m - 1, 2 * m - 1}};
    std::memcpy(blockOffsets_, ring, sizeof ring);
    std::memcpy(innerOffsets_, inner, sizeof inner);

    levels_.assign(static_cast<size_t>(levelCount), ClipmapLevel{});
    for (int index = 0; index < levelCount; ++index) {
        ClipmapLevel& level = levels_[index];
        // World position of grid point 0 while the shift is 0. For n = 15 the levels start at -7,
        // -13 and -25. Consecutive starts differ by (m - 1) coarser quads, so a finer level's even
        // points coincide with points of the coarser level.
        level.fixedOffsetX = level.fixedOffsetZ = -((gridSize_ >> 1) << index) + (1 << index) - 1;
        level.texels.assign(size_t(textureSize_) * size_t(textureSize_) * 2, 0.0f);
    }
    for (int index = levelCount - 1; index >= 0; --index) fillWholeWindow(index);

    instances_.assign(size_t(levelCount) * (kBlockInstances + 1) + kInnerInstances, ClipmapInstance{});
    instanceBuffer_ = device_->createVertexBuffer(instanceBufferBytes(),
                                                  platform::USAGE_WRITEONLY | platform::USAGE_DYNAMIC, 0,
                                                  platform::Pool::Default);
    bool built = instanceBuffer_ != 0;
    if (built) {
        void* bytes = device_->lockBuffer(instanceBuffer_, 0, 0, 0);
        built = bytes != nullptr;
        if (bytes) {
            // The buffer gets defined contents here because update has not yet written any
            // records.
            std::memset(bytes, 0, instanceBufferBytes());
            device_->unlockBuffer(instanceBuffer_);
        }
    }
    if (!built) logWarning(L"Clipmap: the instance buffer could not be made, no terrain geometry");
    built = built && buildPieces();
    if (built) {
        declaration_ = device_->createVertexDeclaration({
            {0, 0, platform::DeclType::Short2, 0, platform::DeclUsage::Position, 0},
            {1, 0, platform::DeclType::Float4, 0, platform::DeclUsage::TexCoord, 0},
            {1, 16, platform::DeclType::Float4, 0, platform::DeclUsage::TexCoord, 1},
        });
        built = declaration_ != 0;
        if (!built) logWarning(L"Clipmap: the vertex declaration could not be made, no terrain geometry");
    }
    if (!built) {
        release();
        return false;
    }
    // Zero counts make draw skip the ring blocks until writeInstances has placed them.
    for (ClipmapLevel& level : levels_) level.instanceCount = 0;
    ready_ = true;
    return true;
}

// Returns to the state before init and may be called repeatedly, as the ids and pieces are
// cleared. The accumulated shift and the last viewer cell are kept.
void ClipmapGeometry::release() {
    ready_ = false;
    // A device replaced since creation took our buffers with it.
    const bool ownDevice = device_ && device_ == platform::renderDevice();
    if (ownDevice) {
        if (instanceBuffer_) device_->destroyBuffer(instanceBuffer_);
        for (ClipmapPiece* piece : {&block_, &fixups_, &perimeter_, &trims_[0], &trims_[1], &trims_[2], &trims_[3]}) {
            if (piece->vertexBuffer) device_->destroyBuffer(piece->vertexBuffer);
            // The last three trims hold the index buffer of trims_[0], so destroying it through
            // them would free it more than once.
            if (piece->indexBuffer && piece != &trims_[1] && piece != &trims_[2] && piece != &trims_[3])
                device_->destroyBuffer(piece->indexBuffer);
        }
        if (declaration_) device_->destroyVertexDeclaration(declaration_);
        for (ClipmapLevel& level : levels_)
            if (level.texture) device_->destroyTexture(level.texture);
    }
    instanceBuffer_ = 0;
    declaration_ = 0;
    for (ClipmapPiece* piece : {&block_, &fixups_, &perimeter_, &trims_[0], &trims_[1], &trims_[2], &trims_[3]})
        *piece = ClipmapPiece{};
    levels_.clear();
    instances_.clear();
    device_ = nullptr;
}

// Copies a piece into static buffers. On failure the ids created so far stay in the piece, and the
// release in init destroys them.
bool ClipmapGeometry::uploadPiece(ClipmapPiece& piece) {
    const size_t vertexBytes = piece.vertices.size() * sizeof(int16_t);
    piece.vertexBuffer = device_->createVertexBuffer(vertexBytes, platform::USAGE_WRITEONLY, 0, platform::Pool::Default);
    if (!piece.vertexBuffer) return false;
    void* vertices = device_->lockBuffer(piece.vertexBuffer, 0, 0, 0);
    if (!vertices) return false;
    std::memcpy(vertices, piece.vertices.data(), vertexBytes);
    device_->unlockBuffer(piece.vertexBuffer);
    if (piece.indices.empty()) return true; // a trim variant sharing the first's indices
    const size_t indexBytes = piece.indices.size() * sizeof(uint16_t);
    piece.indexBuffer = device_->createIndexBuffer(indexBytes, platform::USAGE_WRITEONLY, platform::IndexFormat::Bits16,
                                                   platform::Pool::Default);
    if (!piece.indexBuffer) return false;
    void* indices = device_->lockBuffer(piece.indexBuffer, 0, 0, 0);
    if (!indices) return false;
    std::memcpy(indices, piece.indices.data(), indexBytes);
    device_->unlockBuffer(piece.indexBuffer);
    return true;
}

// Builds the meshes shared by every level, in grid points of that level; the instance record
// scales and places them. Largest coordinate is n - 1, at most 1022 under the limits of init, so
// int16_t holds it. All quads use the same winding and diagonal, which fillLevelRegion relies on
// for its coarser heights.
bool ClipmapGeometry::buildPieces() {
    const int m = blockSize_, n = gridSize_;
    auto vertex = [](ClipmapPiece& piece, int x, int z) {
        piece.vertices.push_back(static_cast<int16_t>(x));
        piece.vertices.push_back(static_cast<int16_t>(z));
    };
    auto triangle = [](ClipmapPiece& piece, int a, int b, int c) {
        piece.indices.push_back(static_cast<uint16_t>(a));
        piece.indices.push_back(static_cast<uint16_t>(b));
        piece.indices.push_back(static_cast<uint16_t>(c));
    };

    // Block: an m x m grid, every quad split from (x, z) to (x + 1, z + 1).
    for (int r = 0; r < m; ++r)
        for (int c = 0; c < m; ++c) vertex(block_, r, c);
    for (int r = 0; r + 1 < m; ++r)
        for (int c = 0; c + 1 < m; ++c) {
            triangle(block_, r * m + c, r * m + c + 1, (r + 1) * m + c + 1);
            triangle(block_, (r + 1) * m + c, r * m + c, (r + 1) * m + c + 1);
        }

    // Ring fix-ups: a 3-vertex-wide strip in the middle of each ring side.
    for (int group = 0; group < 4; ++group) {
        const int base = fixups_.vertexCount();
        const bool alongX = group == 0 || group == 2;
        const int first = group < 2 ? 0 : n - m;
        for (int row = first; row < first + m; ++row)
            for (int column = 0; column < 3; ++column) {
                // The two orientations list their vertices differently: along X the columns run
                // upwards in z, along Z they run downwards in x. The separate triangle orders
                // below make up for this and keep winding and diagonal equal to the block's.
                if (alongX)
                    vertex(fixups_, row, 2 * m - 2 + column);
                else
                    vertex(fixups_, 2 * m - column, row);
            }
        for (int j = 0; j + 1 < m; ++j)
            for (int i = 0; i < 2; ++i) {
                const int here = base + 3 * j + i, next = base + 3 * (j + 1) + i;
                if (alongX) {
                    triangle(fixups_, here, here + 1, next + 1);
                    triangle(fixups_, next, here, next + 1);
                } else {
                    triangle(fixups_, next, here + 1, next + 1);
                    triangle(fixups_, next, here, here + 1);
                }
            }
    }

    // Interior trims: one L-shaped strip, four placements, one index list.
    const int N = n - m;
    // Each strip is a run of vertex pairs. The first has 2m + 1 pairs, giving 2m quads; the second
    // starts afresh at vertex 4m + 2 and has 2m pairs. No quad joins the two runs, so the corner
    // is covered by the first alone.
    for (int k = 0; k < 2 * m; ++k) {
        triangle(trims_[0], 2 * k, 2 * k + 1, 2 * k + 2);
        triangle(trims_[0], 2 * k + 1, 2 * k + 3, 2 * k + 2);
    }
    for (int u = 4 * m + 2; u <= 8 * m - 2; u += 2) {
        triangle(trims_[0], u, u + 1, u + 3);
        triangle(trims_[0], u, u + 3, u + 2);
    }
    // Variant 0 lies at low x and high z, 1 at high x and high z, 2 at high x and low z, 3 at low
    // x and low z. The direction of each run is chosen so that the one index list gives the same
    // winding in all four; reversing a single loop would turn its triangles over.
    for (int variant = 0; variant < 4; ++variant) {
        ClipmapPiece& trim = trims_[variant];
        const bool highX = variant == 1 || variant == 2;
        if (!highX) {
            for (int z = m - 1; z <= N; ++z) vertex(trim, m, z), vertex(trim, m - 1, z);
        } else {
            for (int z = N; z >= m - 1; --z) vertex(trim, N - 1, z), vertex(trim, N, z);
        }
        switch (variant) {
        case 0:
            for (int x = m; x <= N; ++x) vertex(trim, x, N - 1), vertex(trim, x, N);
            break;
        case 1:
            for (int x = N - 1; x >= m - 1; --x) vertex(trim, x, N), vertex(trim, x, N - 1);
            break;
        case 2:
            for (int x = N - 1; x >= m - 1; --x) vertex(trim, x, m), vertex(trim, x, m - 1);
            break;
        default:
            for (int x = N; x >= m; --x) vertex(trim, x, m), vertex(trim, x, m - 1);
            break;
        }
    }

    // Outer degenerate triangles along the perimeter close the T-junctions
    // against the coarser level.
    for (int z = 0; z < n; ++z) vertex(perimeter_, 0, z);
    for (int x = 1; x <= n - 2; ++x) vertex(perimeter_, x, n - 1);
    for (int z = n - 1; z >= 0; --z) vertex(perimeter_, n - 1, z);
    for (int x = n - 2; x >= 1; --x) vertex(perimeter_, x, 0);
    // Each triangle takes two even perimeter vertices and the odd one between them, so two fine
    // edges meet one coarse edge. As n is odd, the corners have even indices (0, 14, 28 and 42 for
    // n = 15) and no triangle cuts across one.
    for (int k = 0; k <= 2 * n - 5; ++k) triangle(perimeter_, 2 * k, 2 * k + 2, 2 * k + 1);

    for (ClipmapPiece* piece : {&block_, &fixups_, &trims_[0], &trims_[1], &trims_[2], &trims_[3], &perimeter_})
        if (!uploadPiece(*piece)) {
            logWarning(L"Clipmap: a geometry buffer could not be made, no terrain geometry");
            return false;
        }
    // The index list is shared only after uploading: a variant with indices of its own would make
    // uploadPiece create another buffer.
    for (int variant = 1; variant < 4; ++variant) {
        trims_[variant].indices = trims_[0].indices;
        trims_[variant].indexBuffer = trims_[0].indexBuffer;
    }
    return true;
}

// Texels are addressed modulo the texture size, so a point keeps its place while the window moves.
// Masking also handles negative points: with 32 texels, column -1 is column 31. The result points
// at two floats, the level's own height and the coarser level's height there.
const float* ClipmapGeometry::texel(int level, int column, int row) const {
    const int mask = textureSize_ - 1;
    return &levels_[level].texels[(size_t(row & mask) * size_t(textureSize_) + size_t(column & mask)) * 2];
}

void ClipmapGeometry::fillWholeWindow(int index) {
    ClipmapLevel& level = levels_[index];
    // The shift is a multiple of 2 << index, so the window start in points is even.
    const int wx = (level.shiftX >> index) - margin_, wz = (level.shiftZ >> index) - margin_;
    fillLevelRegion(index, wx, wz, wx + textureSize_, wz + textureSize_, 0, 0);
}

// Refills the texels that changed when a window moved. x0 and x1 are the smaller and larger of the
// old and new window starts, likewise z0 and z1, and sx, sz give the direction. A span of a whole
// texture with zero direction refills everything. The starts must be even and differ by at most
// the texture size.
void ClipmapGeometry::fillLevelRegion(int index, int x0, int z0, int x1, int z1, int sx, int sz) {
    if (index < 0 || index >= levelCount()) return;
    ClipmapLevel& level = levels_[index];
    const int e = textureSize_, mask = e - 1;
    const double step = static_cast<double>(1 << index);
    float* texels = level.texels.data();
    // Point P here is point P / 2 + coarserShift of the next coarser level
    // (same world position, so the same float u, v and the same value).
    const ClipmapLevel* coarser = coarserIsCurrent_ && index + 1 < levelCount() ? &levels_[index + 1] : nullptr;
    // The copy needs both grids to line up on whole coarser points; otherwise each height is
    // evaluated directly.
    if (coarser && (level.fixedOffsetX - coarser->fixedOffsetX) % (2 << index) != 0) coarser = nullptr;
    // For n = 15 this shift is 3: point 10 of level 0 lies at -7 + 10 = 3, and point 10 / 2 + 3 =
    // 8 of level 1 at -13 + 16 = 3.
    const int coarserShift = coarser ? (level.fixedOffsetX - coarser->fixedOffsetX) >> (index + 1) : 0;
    const int coarserX0 = coarser ? (coarser->shiftX >> (index + 1)) - margin_ : 0;
    const int coarserZ0 = coarser ? (coarser->shiftZ >> (index + 1)) - margin_ : 0;

    // Quads of 2 x 2 texels over rows [rowBegin, rowEnd) and columns
    // [columnBegin, columnEnd); sample point (H, G) lies at texel (H + ex, G + ez).
    auto fillQuads = [&](int rowBegin, int rowEnd, int columnBegin, int columnEnd, int ex, int ez) {
        // One of the ranges is empty when the window moved along a single axis, and the second
        // call's is empty on a whole refill.
        if (rowBegin >= rowEnd || columnBegin >= columnEnd) return;
        // One sample more than there are texels, because the last quad also reads the point two
        // columns on.
        const size_t columns = size_t(columnEnd - columnBegin) + 1;
        for (std::vector<float>& row : sampleRows_) row.resize(columns);
        auto sampleRow = [&](std::vector<float>& out, int row) {
            const int pointZ = row + ez;
            const float v = static_cast<float>((level.fixedOffsetZ + double(pointZ) * step) / e);
            // Even points of this level are points of the next coarser one,
            // already refilled this frame: copy those inside its window.
            const float* coarserRow = nullptr;
            int coarserFirst = 0, coarserLast = -1;
            if (coarser && (pointZ & 1) == 0) {
                const int coarserZ = (pointZ >> 1) + coarserShift;
                if (coarserZ >= coarserZ0 && coarserZ < coarserZ0 + e) {
                    coarserRow = coarser->texels.data() + size_t(coarserZ & mask) * size_t(e) * 2;
                    coarserFirst = coarserX0;
                    coarserLast = coarserX0 + e - 1;
                }
            }
            for (size_t c = 0; c < columns; ++c) {
                const int pointX = columnBegin + static_cast<int>(c) + ex;
                if (coarserRow && (pointX & 1) == 0) {
                    const int coarserX = (pointX >> 1) + coarserShift;
                    if (coarserX >= coarserFirst && coarserX <= coarserLast) {
                        out[c] = coarserRow[size_t(coarserX & mask) * 2];
                        continue;
                    }
                }
                const float u = static_cast<float>((level.fixedOffsetX + double(pointX) * step) / e);
                out[c] = borderedHeight(u, v);
            }
        };
        // Three rows of samples serve each pair of texel rows. The bottom row becomes the next top
        // row by swapping pointers, so a shared row is evaluated once and its neighbours overwrite
        // the other buffers.
        std::vector<float>* top = &sampleRows_[0];
        std::vector<float>* middle = &sampleRows_[1];
        std::vector<float>* bottom = &sampleRows_[2];
        sampleRow(*top, rowBegin);
        for (int G = rowBegin; G < rowEnd; G += 2) {
            sampleRow(*middle, G + 1);
            sampleRow(*bottom, G + 2);
            float* rowFirst = texels + size_t(G & mask) * size_t(e) * 2;
            float* rowSecond = texels + size_t((G + 1) & mask) * size_t(e) * 2;
            for (int H = columnBegin; H < columnEnd; H += 2) {
                const size_t c = size_t(H - columnBegin);
                const float s00 = (*top)[c], s01 = (*top)[c + 1], s02 = (*top)[c + 2];
                const float s10 = (*middle)[c], s11 = (*middle)[c + 1];
                const float s20 = (*bottom)[c], s22 = (*bottom)[c + 2];
                float* a = rowFirst + size_t(H & mask) * 2;
                float* b = rowFirst + size_t((H + 1) & mask) * 2;
                float* d = rowSecond + size_t(H & mask) * 2;
                float* f = rowSecond + size_t((H + 1) & mask) * 2;
                // The second float is the height the coarser level's triangles have at the same
                // point: the corner itself, the middle of an edge, or the middle of the diagonal
                // from s00 to s22. With s00 = 2, s01 = 5 and s02 = 6, texel b holds 5 and 4.
                a[0] = s00, a[1] = s00;
                b[0] = s01, b[1] = (s00 + s02) * 0.5f;
                d[0] = s10, d[1] = (s00 + s20) * 0.5f;
                f[0] = s11, f[1] = (s00 + s22) * 0.5f;
            }
            std::swap(top, bottom);
        }
    };
    // New rows across the whole new window width, then new columns over the
    // rows both windows share.
    fillQuads(z0, z1, sx > 0 ? x1 : x0, (sx > 0 ? x1 : x0) + e, 0, sz > 0 ? e : 0);
    fillQuads(z1, z0 + e, x0, x1, sx > 0 ? e : 0, 0);
    level.textureStale = true;
}

// Moves each level's window to the accumulated viewer cell. The signs are those of the viewer's
// step; a level's own shift has the same sign or is zero, in which case the direction has no
// effect.
void ClipmapGeometry::shiftLevels(int signX, int signZ) {
    // Coarse to fine: each level's window is current before the next finer one copies from it.
    coarserIsCurrent_ = true;
    for (int index = levelCount() - 1; index >= 0; --index) {
        ClipmapLevel& level = levels_[index];
        level.previousShiftX = level.shiftX;
        level.previousShiftZ = level.shiftZ;
        // Rounds down to a multiple of 2 << index, also for negative values: at level 1 an
        // accumulated 7 gives 4, and -3 gives -4. Coarse levels therefore stand still over several
        // viewer steps.
        const int32_t snap = static_cast<int32_t>(~uint32_t(0) << (index + 1));
        level.shiftX = accumulatedX_ & snap;
        level.shiftZ = accumulatedZ_ & snap;
        if (level.shiftX == level.previousShiftX && level.shiftZ == level.previousShiftZ) continue;
        const int64_t movedX = int64_t(level.shiftX) - level.previousShiftX;
        const int64_t movedZ = int64_t(level.shiftZ) - level.previousShiftZ;
        // Limits the partial path to strips no wider than the window. The distance is in cells of
        // the finest level, so coarser levels refill wholly after fewer of their own texels. The
        // differences are 64-bit because two opposite shifts could overflow 32 bits.
        if (std::llabs(movedX) > textureSize_ || std::llabs(movedZ) > textureSize_) {
            ++wholeRefills_;
            fillWholeWindow(index);
            continue;
        }
        const int oldX = (level.previousShiftX >> index) - margin_, newX = (level.shiftX >> index) - margin_;
        const int oldZ = (level.previousShiftZ >> index) - margin_, newZ = (level.shiftZ >> index) - margin_;
        fillLevelRegion(index, std::min(oldX, newX), std::min(oldZ, newZ), std::max(oldX, newX),
                        std::max(oldZ, newZ), signX, signZ);
    }
    coarserIsCurrent_ = false;
}

void ClipmapGeometry::update(float viewerX, float viewerY, float viewerZ, const D3DXMATRIX& worldViewProjection) {
    (void)viewerY;
    (void)worldViewProjection; // every block is drawn: no culling
    if (!ready_) return;
    finestLevel_ = 0;
    // Far-off or broken viewer positions are held where the cell arithmetic stays exact.
    auto cellOf = [](float value) {
        if (!std::isfinite(value)) return 0.0f;
        // With cells held to a billion either way, a step is at most two billion and still fits
        // the int32_t conversion below.
        return std::floor(std::clamp(value, -1.0e9f, 1.0e9f));
    };
    const float cellX = cellOf(viewerX), cellZ = cellOf(viewerZ);
    const int32_t dx = static_cast<int32_t>(std::floor(cellX - lastViewerX_));
    const int32_t dz = static_cast<int32_t>(std::floor(cellZ - lastViewerZ_));
    lastViewerX_ = cellX;
    lastViewerZ_ = cellZ;
    if (dx != 0 || dz != 0) {
        accumulatedX_ += dx;
        accumulatedZ_ += dz;
        shiftLevels(signOf(dx), signOf(dz));
    }
    // Records are rewritten on each call, even when the viewer stayed in the same cell.
    writeInstances();
}

bool ClipmapGeometry::writeInstances() {
    const int count = levelCount();
    const float texelStep = inverseTextureSize_;
    // Placement of a piece whose low corner is grid point (bx, bz): spacing, world origin, texel
    // step and texture origin. With n = 15, 32 texels, level 1, shift 4 and bx = 3, the world x is
    // -13 + 4 + 6 = -3 and the texture u is (2 + 3) / 32. Both name point 5, so mesh and heights
    // stay aligned; u may leave [0, 1] because the texels wrap.
    auto record = [&](int index, float bx, float bz) {
        const ClipmapLevel& level = levels_[index];
        const float scale = static_cast<float>(1 << index);
        return ClipmapInstance{scale,
                               scale,
                               static_cast<float>(level.fixedOffsetX + level.shiftX) + bx * scale,
                               static_cast<float>(level.fixedOffsetZ + level.shiftZ) + bz * scale,
                               texelStep,
                               texelStep,
                               (static_cast<float>(level.shiftX >> index) + bx) * texelStep,
                               (static_cast<float>(level.shiftZ >> index) + bz) * texelStep};
    };
    for (int index = finestLevel_; index < count; ++index) {
        ClipmapLevel& level = levels_[index];
        level.instanceCount = 0;
        for (size_t block = 0; block < kBlockInstances; ++block) {
            instances_[size_t(index) * kBlockInstances + block] =
                record(index, blockOffsets_[block][0], blockOffsets_[block][1]);
            ++level.instanceCount;
        }
    }
    innerCount_ = 0;
    for (size_t block = 0; block < kInnerInstances; ++block) {
        instances_[size_t(count) * kBlockInstances + block] =
            record(finestLevel_, innerOffsets_[block][0], innerOffsets_[block][1]);
        ++innerCount_;
    }
    for (int index = finestLevel_; index < count; ++index)
        instances_[size_t(count) * kBlockInstances + kInnerInstances + size_t(index)] = record(index, 0, 0);

    void* bytes = device_->lockBuffer(instanceBuffer_, 0, 0, platform::LOCK_DISCARD);
    if (!bytes) {
        logWarning(L"Clipmap: the instance buffer could not be locked; the frame keeps the last instances");
        return false;
    }
    // Discarding drops the buffer's old contents, so the whole array is copied and not just the
    // records that changed.
    std::memcpy(bytes, instances_.data(), instanceBufferBytes());
    device_->unlockBuffer(instanceBuffer_);
    return true;
}

// Evaluates all windows anew at the current viewer cell. The level order is free here, because
// coarserIsCurrent_ is false outside shiftLevels and nothing is copied between levels. As release
// keeps the accumulated shift, this also moves freshly built levels back to the viewer.
void ClipmapGeometry::refreshAllLevels() {
    if (!ready_) return;
    for (int index = 0; index < levelCount(); ++index) {
        ClipmapLevel& level = levels_[index];
        const int32_t snap = static_cast<int32_t>(~uint32_t(0) << (index + 1));
        level.shiftX = level.previousShiftX = accumulatedX_ & snap;
        level.shiftZ = level.previousShiftZ = accumulatedZ_ & snap;
        fillWholeWindow(index);
    }
}

int ClipmapGeometry::trimVariant(int index) const {
    if (index <= 0 || index >= levelCount()) return 1;
    const ClipmapLevel& finer = levels_[index - 1];
    // The finer level's shift is a multiple of 1 << index; this bit tells whether it sits one quad
    // of this level further up. The trim then goes to the opposite, low side. At level 1 with 6
    // accumulated cells, the finer shift is 6 and this one 4, so the bit is set and the trim lies
    // at low x.
    const bool highX = (finer.shiftX & (1 << index)) != 0;
    const bool highZ = (finer.shiftZ & (1 << index)) != 0;
    if (!highX) return highZ ? 2 : 1;
    return highZ ? 3 : 0;
}

platform::TextureId ClipmapGeometry::levelTexture(ClipmapLevel& level) {
    // Uploads are put off until drawing, so several refills between two frames cost one upload. If
    // creation failed, the id is still 0 and the next call tries again.
    if (!level.textureStale && level.texture) return level.texture;
    const int e = textureSize_;
    if (!level.texture)
        level.texture = device_->createFloatTexture(e, e, 2, level.texels.data());
    else
        device_->updateFloatTexture(level.texture, level.texels.data());
    level.textureStale = false;
    return level.texture;
}

// Draws by pointing stream 1 at byte offsets in the instance buffer, in the layout writeInstances
// produced. Nothing is drawn once the render device has been replaced, as the buffers belong to
// the old one.
void ClipmapGeometry::draw() {
    if (!ready_ || !effect || device_ != platform::renderDevice()) return;
    platform::RenderDevice& device = *device_;
    const int count = levelCount();
    const unsigned stride = sizeof(ClipmapInstance);
    const unsigned levelArea = static_cast<unsigned>(count * kBlockInstances + kInnerInstances) * stride;
    effect->setInt(L"g_textyp", borderMode_ == BorderWrap ? 1 : 0);
    effect->setFloat(L"g_texSize", static_cast<float>(textureSize_));
    device.setVertexDeclaration(declaration_);
    device.setStreamSourceFrequency(1, platform::STREAM_INSTANCE_DATA | 1);
    device.setStreamSourceFrequency(0, platform::STREAM_INDEXED_DATA | 1);
    auto drawPiece = [&](const ClipmapPiece& piece, platform::BufferId indices) {
        device.setStreamSource(0, piece.vertexBuffer, 0, 4);
        device.setIndices(indices);
        device.drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 0, piece.vertexCount(), 0,
                                    piece.triangleCount());
    };
    const float transition = static_cast<float>(gridSize_) / 10.0f;
    for (int index = finestLevel_; index < count; ++index) {
        ClipmapLevel& level = levels_[index];
        const float scale = static_cast<float>(1 << index);
        // The last two values add up to half the level's width less one quad: for n = 15 at level
        // 0, 4.5 + 1.5 = 6 against a half width of 7. Both double with each level.
        effect->setVector(L"Viewer", D3DXVECTOR4(lastViewerX_, lastViewerZ_,
                                                 ((gridSize_ - 1) * 0.5f - transition - 1.0f) * scale,
                                                 transition * scale));
        const uint32_t texture = levelTexture(level);
        effect->setValue(L"g_heightmap", &texture, sizeof texture);
        // Parameters change between draw calls, so they must be committed before the level's first
        // piece.
        effect->commitChanges();
        const unsigned levelInstance = levelArea + static_cast<unsigned>(index) * stride;
        device.setStreamSource(1, instanceBuffer_, levelInstance, stride);
        if (index == finestLevel_) {
            // Variants 1 and 3 together close all four sides of the finest level's hole, around
            // the inner blocks.
            drawPiece(trims_[1], trims_[0].indexBuffer);
            drawPiece(trims_[3], trims_[0].indexBuffer);
            if (innerCount_ != 0) {
                device.setStreamSourceFrequency(0, platform::STREAM_INDEXED_DATA | innerCount_);
                device.setStreamSource(1, instanceBuffer_, static_cast<unsigned>(count * kBlockInstances) * stride,
                                       stride);
                drawPiece(block_, block_.indexBuffer);
            }
        } else {
            drawPiece(trims_[trimVariant(index)], trims_[0].indexBuffer);
        }
        if (level.instanceCount != 0) {
            device.setStreamSourceFrequency(0, platform::STREAM_INDEXED_DATA | level.instanceCount);
            device.setStreamSource(1, instanceBuffer_, static_cast<unsigned>(index * kBlockInstances) * stride, stride);
            drawPiece(block_, block_.indexBuffer);
        }
        // The block draws changed the instance count and the stream offset; both go back to the
        // level's single record, or the strips would be drawn at block positions.
        device.setStreamSourceFrequency(0, platform::STREAM_INDEXED_DATA | 1);
        device.setStreamSource(1, instanceBuffer_, levelInstance, stride);
        drawPiece(fixups_, fixups_.indexBuffer);
        drawPiece(perimeter_, perimeter_.indexBuffer);
    }
    // The stream frequencies are device state, so they are reset for later draws that use no
    // instancing.
    device.setStreamSourceFrequency(0, 1);
    device.setStreamSourceFrequency(1, 1);
}

} // namespace Velkor
