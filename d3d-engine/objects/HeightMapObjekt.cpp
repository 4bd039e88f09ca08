/*
 * Answers height and normal queries on a square vertex grid, edits its heights and blend weights,
 * and draws it through a quadtree that picks the triangles. Queries turn a world point into a 0..1
 * parameter, then into a grid cell, and interpolate its corners. Edits change only the arrays in
 * memory and raise change bits; commitChanges then brings normals, vertex buffer, bounds and
 * quadtree up to date. In a frame, followCamera selects the tree's nodes and draw emits their
 * indices, so the selection has to come first. The GPU buffers can be dropped and refilled from
 * the arrays when the device is lost and reset.
 */
#include "HeightMapObjekt.h"

#include "Camera.h"
#include "DisplayDevice.h"
#include "Effect.h"
#include "EngineManagers.h"
#include "MeshObjekt.h"
#include "MeshResource.h"
#include "ObjektFactory.h"
#include "RenderDevice.h"
#include "Texture.h"
#include "XMLNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Velkor {

namespace {

// Describes the layout of TerrainVertex to the device, so the two have to change together; draw
// passes sizeof(TerrainVertex) as the stride beside it.
constexpr uint32_t kVertexFormat = platform::FVF_XYZ | platform::FVF_NORMAL | platform::FVF_DIFFUSE | platform::FVF_TEX1;

float lerp(float from, float to, float t) { return from + (to - from) * t; }

D3DXVECTOR3 lerp(const D3DXVECTOR3& from, const D3DXVECTOR3& to, float t) { return from + (to - from) * t; }

// Normal of the plane through a point and its two neighbours, facing up.
D3DXVECTOR3 upwardNormal(const D3DXVECTOR3& origin, const D3DXVECTOR3& first, const D3DXVECTOR3& second) {
    D3DXVECTOR3 a = first - origin, b = second - origin, normal;
    D3DXVec3Normalize(&a, &a);
    D3DXVec3Normalize(&b, &b);
    D3DXVec3Cross(&normal, &a, &b);
    // The sign of the cross product depends on the order of the neighbours: (1,0,0) and (0,0,1)
    // give (0,-1,0). Flipping it lets callers pass them in either order.
    if (normal.y < 0) normal = normal * -1.0f;
    D3DXVec3Normalize(&normal, &normal);
    return normal;
}


} // namespace

// The blend lock has to go before the blend map's reference, because unlocking still uses the
// texture.
HeightMapObjekt::~HeightMapObjekt() {
    releaseGeometry();
    releaseBlendLock();
    if (blendMap_) blendMap_->decRefCount();
    if (defaultColourMap_) defaultColourMap_->decRefCount();
    releaseLayerParameter();
}

// Splits a 0..1 parameter into a cell and the fractions inside it. On a grid of 5, x = 0.6 gives 4
// * 0.6 = 2.4, so ix = 2, ix1 = 3 and fx = 0.4. At x = 1 both columns are 4 and fx is 0, which
// keeps the indices inside the grid.
bool HeightMapObjekt::cellOf(const D3DXVECTOR2& param, Cell& cell) const {
    if (gridSize_ < 2) return false;
    // Written as a negated range test so that NaN, which fails every comparison, is refused too.
    if (!(param.x >= 0 && param.x <= 1 && param.y >= 0 && param.y <= 1)) return false;
    const float last = static_cast<float>(gridSize_ - 1);
    cell.ix = std::min(static_cast<int>(last * param.x), gridSize_ - 1);
    cell.iz = std::min(static_cast<int>(last * param.y), gridSize_ - 1);
    cell.ix1 = std::min(cell.ix + 1, gridSize_ - 1);
    cell.iz1 = std::min(cell.iz + 1, gridSize_ - 1);
    cell.fx = last * param.x - cell.ix;
    cell.fz = last * param.y - cell.iz;
    return true;
}

// Interpolates along the columns on both rows, then between the rows. Outside the map, or without
// a grid, the answer is 0, which a caller can't tell from a real height of 0.
float HeightMapObjekt::heightAtParam(const D3DXVECTOR2& param) {
    Cell c;
    if (!cellOf(param, c)) return 0;
    const float a = lerp(vertices_[vertexIndex(c.ix, c.iz)].position.y, vertices_[vertexIndex(c.ix1, c.iz)].position.y, c.fx);
    const float b =
        lerp(vertices_[vertexIndex(c.ix, c.iz1)].position.y, vertices_[vertexIndex(c.ix1, c.iz1)].position.y, c.fx);
    return lerp(a, b, c.fz);
}

D3DXVECTOR3& HeightMapObjekt::positionAtParam(const D3DXVECTOR2& param, D3DXVECTOR3& out) {
    Cell c;
    if (!cellOf(param, c)) {
        // Outside the map the object's own position stands in for a surface point.
        out = position_;
        return out;
    }
    const D3DXVECTOR3 a =
        lerp(vertices_[vertexIndex(c.ix, c.iz)].position, vertices_[vertexIndex(c.ix1, c.iz)].position, c.fx);
    const D3DXVECTOR3 b =
        lerp(vertices_[vertexIndex(c.ix, c.iz1)].position, vertices_[vertexIndex(c.ix1, c.iz1)].position, c.fx);
    out = lerp(a, b, c.fz);
    return out;
}

// Undoes the rotation, then maps the extent centred on position_ to 0..1. With position_.x = 100
// and scale_.x = 200, a local x of 150 gives 50 / 200 + 0.5 = 0.75. Results outside 0..1 are not
// clamped; cellOf refuses them.
D3DXVECTOR2 HeightMapObjekt::worldToParam(const D3DXVECTOR3& worldPoint) {
    D3DXVECTOR3 local;
    D3DXVec3TransformCoord(&local, &worldPoint, &inverseRotation_);
    return D3DXVECTOR2((local.x - position_.x) / scale_.x + 0.5f, (local.z - position_.z) / scale_.z + 0.5f);
}

float HeightMapObjekt::heightAtWorld(const D3DXVECTOR3& worldPoint) { return heightAtParam(worldToParam(worldPoint)); }

float HeightMapObjekt::heightAtXZ(const D3DXVECTOR2& xz) { return heightAtWorld(D3DXVECTOR3(xz.x, 0, xz.y)); }

D3DXVECTOR3 HeightMapObjekt::normalAtParam(const D3DXVECTOR2& param, bool smooth) {
    Cell c;
    if (!cellOf(param, c)) return D3DXVECTOR3(0, 1, 0);
    const TerrainVertex& v00 = vertices_[vertexIndex(c.ix, c.iz)];
    const TerrainVertex& v10 = vertices_[vertexIndex(c.ix1, c.iz)];
    const TerrainVertex& v01 = vertices_[vertexIndex(c.ix, c.iz1)];
    const TerrainVertex& v11 = vertices_[vertexIndex(c.ix1, c.iz1)];
    // Smooth normals blend the stored vertex normals, so they are only as fresh as the last
    // computeNormals; the flat ones below come straight from the positions.
    if (smooth) {
        D3DXVECTOR3 normal = lerp(lerp(v00.normal, v10.normal, c.fx), lerp(v01.normal, v11.normal, c.fx), c.fz);
        D3DXVec3Normalize(&normal, &normal);
        return normal;
    }
    const D3DXVECTOR3 &p00 = v00.position, &p10 = v10.position, &p01 = v01.position, &p11 = v11.position;
    // The cells' diagonals alternate like a checkerboard. Where ix + iz is even the diagonal runs
    // from p00 to p11, so comparing fz with fx tells which side the point is on.
    if ((c.ix + c.iz) % 2 == 0) {
        if (c.fz > c.fx) return upwardNormal(p00, p01, p11);
        return upwardNormal(p00, p10, p11);
    }
    // In odd cells the diagonal joins p10 and p01, where fx + fz is 1. The fractions 0.7 and 0.6
    // add up to 1.3, which picks the triangle holding p11.
    if (c.fx + c.fz > 1) return upwardNormal(p10, p11, p01);
    return upwardNormal(p00, p10, p01);
}

D3DXVECTOR3 HeightMapObjekt::normalAtWorld(const D3DXVECTOR3& worldPoint, bool smooth) {
    return normalAtParam(worldToParam(worldPoint), smooth);
}

D3DXVECTOR3 HeightMapObjekt::normalAtXZ(const D3DXVECTOR2& xz, bool smooth) {
    return normalAtWorld(D3DXVECTOR3(xz.x, 0, xz.y), smooth);
}

// Keeps the three copies of a height in step. With morphing on, commitChanges copies
// finePositions_ back over vertices_, so a height written to vertices_ alone would be lost, and
// the bounds are measured from finePositions_ as well.
void HeightMapObjekt::setVertexHeight(int vertex, float height) {
    vertices_[vertex].position.y = height;
    finePositions_[vertex].y = height;
    morphTargets_[vertex].y = height;
}

// Edited heights must reach normals, vertex buffer, bounds and quadtree at
// the next commit, so the rebuild bit is raised with the edit bits.
void HeightMapObjekt::markHeightsEdited() {
    changeFlags_.setBit(ChangeEdited, true);
    changeFlags_.setBit(ChangeHeights, true);
    changeFlags_.setBit(ChangeRebuild, true);
}

// Levels all four corners of the cell, so the whole cell takes the height and not just the point.
// On the far border corners coincide, and onVertexChanged then fires more than once for the same
// vertex.
void HeightMapObjekt::setHeightAtParam(const D3DXVECTOR2& param, double& height) {
    Cell c;
    if (lockHeight_ || !cellOf(param, c)) return;
    const int corners[4] = {vertexIndex(c.ix, c.iz), vertexIndex(c.ix, c.iz1), vertexIndex(c.ix1, c.iz),
                            vertexIndex(c.ix1, c.iz1)};
    for (int vertex : corners) {
        setVertexHeight(vertex, static_cast<float>(height));
        onVertexChanged.emit(*this, vertices_[vertex].position);
    }
    markHeightsEdited();
}

// Moves only the cell's lower-index corner, without weighting by the fractions, so the height read
// back at the same parameter may change by less than the difference.
void HeightMapObjekt::addHeightAtParam(const D3DXVECTOR2& param, double& heightDifference) {
    Cell c;
    if (lockHeight_ || !cellOf(param, c)) return;
    const int vertex = vertexIndex(c.ix, c.iz);
    setVertexHeight(vertex, static_cast<float>(vertices_[vertex].position.y + heightDifference));
    onVertexChanged.emit(*this, vertices_[vertex].position);
    markHeightsEdited();
}

void HeightMapObjekt::setHeightAtWorld(const D3DXVECTOR3& worldPoint) {
    if (lockHeight_) return;
    double height = worldPoint.y;
    setHeightAtParam(worldToParam(worldPoint), height);
}

// Pulls the vertices within the radius towards the point's height, fully at the centre and by the
// weight at the rim. It emits no onVertexChanged; listeners hear of the change through
// onTerrainChanged at the next commit.
void HeightMapObjekt::changeHeight(const D3DXVECTOR3& worldPoint, double radius, float weight) {
    Cell c;
    if (lockHeight_ || !cellOf(worldToParam(worldPoint), c) || !(radius > 0)) return;
    // Half-widths in vertices that reach the radius from the centre cell.
    auto reach = [&](float extent) {
        // Turns the radius into grid steps: 5 units on an extent of 100 with 101 vertices is 5
        // cells, plus one for rounding. An extent of zero has no step size, so the whole grid is
        // searched.
        const double cells = std::fabs(extent) > 0 ? radius * (gridSize_ - 1) / std::fabs(extent) : gridSize_;
        return static_cast<int>(std::min(cells + 1.0, static_cast<double>(gridSize_)));
    };
    // The rim's share lies between none and all: beyond, every change
    // overshoots the point's height and changes along a path grow without bound.
    const double rimShare = weight >= 0 && weight <= 1 ? weight : weight > 1 ? 1.0 : 0.0;
    const int kx = reach(scale_.x), kz = reach(scale_.z);
    // The point lies between ix and ix + 1, so the upper limit starts one column further on. Both
    // ends are clamped to the grid.
    const int firstColumn = std::max(c.ix - kx, 0), lastColumn = std::min(c.ix + 1 + kx, gridSize_ - 1);
    const int firstRow = std::max(c.iz - kz, 0), lastRow = std::min(c.iz + 1 + kz, gridSize_ - 1);
    bool changed = false;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const int vertex = vertexIndex(column, row);
            const D3DXVECTOR3& p = vertices_[vertex].position;
            const double dx = p.x - worldPoint.x, dz = p.z - worldPoint.z;
            const double distanceSq = dx * dx + dz * dz;
            // The rectangle only narrows the search; this test gives the edit its round shape.
            if (distanceSq >= radius * radius) continue;
            const double delta = worldPoint.y - p.y;
            // The centre reaches the point's height, the rim moves by the weight.
            const double share = 1.0 - std::sqrt(distanceSq) / radius * (1.0 - rimShare);
            // With a radius of 10, a rim share of 0.2 and a distance of 5, the share is 1 - 0.5 *
            // 0.8 = 0.6, so the vertex covers 60 percent of the way.
            setVertexHeight(vertex, static_cast<float>(p.y + delta * share));
            changed = true;
        }
    }
    if (changed) markHeightsEdited();
}

// Does nothing unless ChangeRebuild is raised, and lowers it when done, so whoever moves vertices
// has to raise it first.
void HeightMapObjekt::computeNormals() {
    if (!changeFlags_.test(ChangeRebuild)) return;
    const int n = gridSize_;
    for (int row = 0; row < n; ++row) {
        for (int column = 0; column < n; ++column) {
            const D3DXVECTOR3& p = vertices_[vertexIndex(column, row)].position;
            D3DXVECTOR3 sum(0, 0, 0);
            const bool west = column > 0, east = column < n - 1, north = row > 0, south = row < n - 1;
            auto at = [&](int dc, int dr) -> const D3DXVECTOR3& {
                return vertices_[vertexIndex(column + dc, row + dr)].position;
            };
            // Each existing quadrant around the vertex adds one unit normal, so they count equally
            // whatever their size: four inside the grid, two on an edge, one in a corner.
            if (west && north) sum = sum + upwardNormal(p, at(-1, 0), at(0, -1));
            if (west && south) sum = sum + upwardNormal(p, at(-1, 0), at(0, 1));
            if (east && north) sum = sum + upwardNormal(p, at(1, 0), at(0, -1));
            if (east && south) sum = sum + upwardNormal(p, at(1, 0), at(0, 1));
            D3DXVec3Normalize(&vertices_[vertexIndex(column, row)].normal, &sum);
        }
    }
    changeFlags_.setBit(ChangeRebuild, false);
}

void HeightMapObjekt::uploadVertices() {
    if (changeFlags_.word == 0 || !vertexBuffer_) return;
    writeVertexBuffer();
}

void HeightMapObjekt::writeVertexBuffer() {
    platform::RenderDevice* device = platform::renderDevice();
    if (!device || !vertexBuffer_) return;
    const size_t bytes = vertices_.size() * sizeof(TerrainVertex);
    // A discarding lock gives up the old contents, so the whole array is copied, not just the
    // edited part.
    if (void* target = device->lockBuffer(vertexBuffer_, 0, bytes, platform::LOCK_DISCARD)) {
        std::memcpy(target, vertices_.data(), bytes);
        device->unlockBuffer(vertexBuffer_);
    }
}

// Grids under 3 x 3 get no tree, and draw then returns early. The tree is handed raw pointers into
// the vectors, so it has to be dropped before they are resized, as releaseGeometry does.
void HeightMapObjekt::rebuildQuadtree() {
    quadtree_.reset();
    if (gridSize_ < 3) return;
    std::fill(splitFlags_.begin(), splitFlags_.end(), 0);
    // Centre and half-width are the same number: a grid of 5 gives 2, reaching from vertex 0 to
    // vertex 4.
    const int half = (gridSize_ - 1) / 2;
    quadtree_ = std::make_unique<TerrainQuadtree>(half, half, gridSize_, half, splitFlags_.data(), vertices_.data(),
                                                  morphing_ ? finePositions_.data() : nullptr,
                                                  morphing_ ? morphTargets_.data() : nullptr, false);
}

// Ends an edit. Open blend locks are dropped whatever their count, and the geometry is redone only
// if ChangeRebuild is set, but onTerrainChanged fires either way.
void HeightMapObjekt::commitChanges() {
    releaseBlendLock();
    if (changeFlags_.test(ChangeRebuild) && hasGeometry()) {
        // Morphing moved vertices towards coarse heights: normals, bounds and
        // the new tree start from the true surface.
        if (morphing_)
            for (size_t i = 0; i < vertices_.size(); ++i) vertices_[i].position = finePositions_[i];
        // Normals come before the upload because they are part of the vertices being copied.
        computeNormals();
        writeVertexBuffer();
        D3DXVECTOR3 min, max, centre;
        float radius = 0;
        const unsigned count = static_cast<unsigned>(finePositions_.size());
        D3DXComputeBoundingBox(finePositions_.data(), count, sizeof(D3DXVECTOR3), &min, &max);
        D3DXComputeBoundingSphere(finePositions_.data(), count, sizeof(D3DXVECTOR3), &centre, &radius);
        worldBox_.setMinMax(min, max);
        boundingSphere_.set(centre, radius);
        boxStale_ = sphereStale_ = false;
        rebuildQuadtree();
    }
    // Cleared before the signal goes out, so that bits raised by a listener's own edits survive
    // until the next commit.
    changeFlags_.clear();
    onTerrainChanged.emit(*this);
}

// ---- blend map

bool HeightMapObjekt::lockBlendMap() {
    if (!blendMap_ || blendSize_ == 0) return false;
    // Only the outermost lock touches the texture; nested ones just count. A failed lock leaves
    // the count alone, so a caller that gets false must not unlock.
    if (blendLocks_ == 0) {
        RECT rect;
        rect.right = rect.bottom = static_cast<int32_t>(blendSize_);
        int pitch = 0;
        uint8_t* bits = nullptr;
        if (!blendMap_->lockRect(0, pitch, bits, rect, 0)) return false;
    }
    ++blendLocks_;
    return true;
}

void HeightMapObjekt::unlockBlendMap() {
    if (blendLocks_ <= 0) return;
    if (--blendLocks_ == 0) blendMap_->unlockRect(0);
}

// Closes the lock at any depth, unlike unlockBlendMap, which takes off one level.
void HeightMapObjekt::releaseBlendLock() {
    if (blendLocks_ <= 0) return;
    blendLocks_ = 0;
    blendMap_->unlockRect(0);
}

// Leaves its lock open, so a run of setBlendTexel calls doesn't lock the texture each time.
// commitChanges or draw closes it.
void HeightMapObjekt::beginTextureEdit() {
    lockBlendMap();
    changeFlags_.setBit(ChangeEdited, true);
}

void HeightMapObjekt::setBlendTexel(unsigned x, unsigned y, unsigned layer, const float& weight) {
    if (lockTexture_ || x >= blendSize_ || y >= blendSize_ || layer > 3) return;
    if (!lockBlendMap()) return;
    float rgba[4] = {0, 0, 0, 0};
    blendMap_->readLockedTexel(rgba, x, y);
    // Fades the texel before the layer's own channel is overwritten. Layer 1 at 0.25 over (1, 0,
    // 0, 0) gives (0.75, 0.25, 0, 0). If the layer already had a share the sum can drop: 0.5 over
    // (0.5, 0.5, 0, 0) gives (0.25, 0.5, 0, 0).
    for (float& channel : rgba) channel *= 1.0f - weight;
    rgba[layer] = weight;
    blendMap_->writeLockedTexel(rgba, x, y);
    changeFlags_.setBit(ChangeEdited, true);
    changeFlags_.setBit(ChangeRebuild, true);
    unlockBlendMap();
}

bool HeightMapObjekt::blendTexel(unsigned x, unsigned y, float rgba[4]) {
    // The range is tested before the lock is taken, so a refused texel leaves no lock behind.
    if (x >= blendSize_ || y >= blendSize_ || !lockBlendMap()) return false;
    const bool read = blendMap_->readLockedTexel(rgba, x, y);
    unlockBlendMap();
    return read;
}

void HeightMapObjekt::normalizeBlendMap() {
    if (lockTexture_ || !lockBlendMap()) return;
    for (unsigned y = 0; y < blendSize_; ++y) {
        for (unsigned x = 0; x < blendSize_; ++x) {
            float rgba[4] = {0, 0, 0, 0};
            blendMap_->readLockedTexel(rgba, x, y);
            // Scales the four weights to add up to 1: (0.25, 0.5, 0, 0) has a sum of 0.75 and
            // becomes about (0.33, 0.67, 0, 0).
            const float sum = rgba[0] + rgba[1] + rgba[2] + rgba[3];
            if (sum > 0) {
                for (float& channel : rgba) channel /= sum;
            } else {
                // A texel no layer claims shows the first layer.
                rgba[0] = 1;
                rgba[1] = rgba[2] = rgba[3] = 0;
            }
            blendMap_->writeLockedTexel(rgba, x, y);
        }
    }
    unlockBlendMap();
    changeFlags_.setBit(ChangeEdited, true);
    changeFlags_.setBit(ChangeRebuild, true);
}

// ---- object life

void HeightMapObjekt::onDeviceState(const int& phase) {
    if (phase > 0) return;
    computeNormals();
    paintLayers(nullptr, true);
    normalizeBlendMap();
    commitChanges();
}

void HeightMapObjekt::followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) {
    BaseObjekt::followCamera(camera, eyeOverride);
    if (!quadtree_) return;
    D3DXVECTOR3 eye;
    if (eyeOverride)
        eye = *eyeOverride;
    else
        camera.getPosition(&eye);
    // The selection stays in the tree until draw emits it, so the last camera followed decides
    // which triangles are drawn.
    quadtree_->select(&camera, eye, detail_, roughnessWeight_, true);
}

// Returns a pointer to a member that the next call overwrites. Without a tree the box is the
// single point position_.
const Box3* HeightMapObjekt::getWorldBox(Camera& camera) {
    visibleBox_.setMinMax(position_, position_);
    if (quadtree_) {
        D3DXVECTOR3 eye;
        camera.getPosition(&eye);
        quadtree_->visibleBox(camera, eye, detail_, roughnessWeight_, visibleBox_);
    }
    return &visibleBox_;
}

unsigned HeightMapObjekt::indexCapacity() const {
    // At most eight triangles per block and a third of the cells' count of blocks.
    const size_t cells = static_cast<size_t>(gridSize_ - 1) * static_cast<size_t>(gridSize_ - 1);
    // Eight triangles are 24 indices, and 24 times a third of the cells is 8 per cell; the added
    // 24 leave room for one more block. A grid of 5 has 16 cells and gets 152 indices.
    return static_cast<unsigned>(8 * cells + 24);
}

unsigned HeightMapObjekt::selectAndEmit(const Camera* camera, const D3DXVECTOR3& eye, bool cull,
                                        std::vector<uint32_t>& indices) {
    // emit receives a bare pointer without a size, so the vector is given the full capacity first
    // and cut to the count afterwards.
    indices.assign(quadtree_ ? indexCapacity() : 0, 0);
    if (!quadtree_) return 0;
    quadtree_->select(camera, eye, detail_, roughnessWeight_, cull);
    unsigned count = 0;
    quadtree_->emit(indices.data(), count);
    indices.resize(count);
    return count;
}

// Overwrites both handles, so earlier buffers have to be released first. It yields both buffers or
// neither, and leaves the vertex buffer unfilled.
bool HeightMapObjekt::createBuffers() {
    platform::RenderDevice* device = platform::renderDevice();
    if (!device || gridSize_ < 3) return false;
    const unsigned usage = platform::USAGE_DYNAMIC | platform::USAGE_WRITEONLY;
    vertexBuffer_ = device->createVertexBuffer(vertices_.size() * sizeof(TerrainVertex), usage, kVertexFormat,
                                               platform::Pool::Default);
    indexBuffer_ = device->createIndexBuffer(static_cast<size_t>(indexCapacity()) * sizeof(uint32_t), usage,
                                             platform::IndexFormat::Bits32, platform::Pool::Default);
    if (vertexBuffer_ && indexBuffer_) return true;
    releaseBuffers();
    return false;
}

void HeightMapObjekt::releaseBuffers() {
    platform::RenderDevice* device = platform::renderDevice();
    if (device) {
        if (vertexBuffer_) device->destroyBuffer(vertexBuffer_);
        if (indexBuffer_) device->destroyBuffer(indexBuffer_);
    }
    // The handles are zeroed even without a device, so draw and onDeviceReset see that there are
    // no buffers.
    vertexBuffer_ = indexBuffer_ = 0;
}

void HeightMapObjekt::releaseGeometry() {
    releaseBuffers();
    quadtree_.reset();
    vertices_.clear();
    finePositions_.clear();
    morphTargets_.clear();
    splitFlags_.clear();
    indexCount_ = 0;
    // A grid size of 0 makes cellOf refuse every parameter, which keeps queries away from the
    // emptied arrays.
    gridSize_ = 0;
}

// Direct3D 9 can't reset a device while default-pool buffers exist. The arrays stay in memory, and
// onDeviceReset refills the new buffers from them.
void HeightMapObjekt::onDeviceLost() { releaseBuffers(); }

void HeightMapObjekt::onDeviceReset() {
    if (!hasGeometry() || vertexBuffer_) return;
    if (!createBuffers()) return;
    changeFlags_.setBit(ChangeReset, true);
    // Without this bit commitChanges would skip the upload and leave the newly created vertex
    // buffer unfilled.
    changeFlags_.setBit(ChangeRebuild, true);
    commitChanges();
}

void HeightMapObjekt::draw(Camera& camera) {
    if (!activeEffect_ || !quadtree_ || !vertexBuffer_ || !indexBuffer_) return;
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return;
    Effect& effect = *activeEffect_;

    // The number of indices is known only after emit, so the lock covers the full capacity.
    const size_t indexBytes = static_cast<size_t>(indexCapacity()) * sizeof(uint32_t);
    if (auto* indices = static_cast<uint32_t*>(device->lockBuffer(indexBuffer_, 0, indexBytes, platform::LOCK_DISCARD))) {
        indexCount_ = 0;
        quadtree_->emit(indices, indexCount_);
        device->unlockBuffer(indexBuffer_);
    }
    // Morphing moves vertices in memory, so the buffer has to be sent again for each draw;
    // otherwise the upload at commit is enough.
    if (morphing_) writeVertexBuffer();

    D3DXMATRIX identity, viewProjection;
    // The vertices already hold world positions, so the world matrix is the identity and view
    // times projection is the full transform.
    D3DXMatrixIdentity(&identity);
    D3DXMatrixMultiply(&viewProjection, &camera.getView(), &camera.getProjection());
    effect.setMatrix(L"g_World", identity);
    effect.setMatrix(L"g_WorldView", camera.getView());
    effect.setMatrix(L"g_WorldViewInv", inverseOrIdentity(camera.getView()));
    effect.setMatrixTranspose(L"g_WorldTransposeInv", identity);
    effect.setMatrix(L"g_WorldViewProjection", viewProjection);
    device->setGeometryTransform(viewProjection.m);

    effect.setFloat(L"g_Shadow", shadowFactor_);
    effect.setFloat(L"g_Bump", bumpAmount_);
    texturing_.sendScales(effect);
    effect.setVector(L"g_MaskColor", maskColor_);
    const D3DXVECTOR4 farDistances = farDistEnabled_ ? D3DXVECTOR4(farDist_[0], farDist_[1], farDist_[2], farDist_[3])
                                                     : D3DXVECTOR4(0, 0, FLT_MAX, FLT_MAX);
    effect.setVector(L"g_fardist", farDistances);

    // Direct3D 9 can't draw with a texture that is still locked, so an edit left open is closed
    // before the blend map is bound.
    releaseBlendLock();
    texturing_.sendLayers(effect, defaultColourMap_, blendMap_);
    if (bumpAmount_ != 0) texturing_.sendBumps(effect);

    effect.commitChanges();
    device->setFVF(kVertexFormat);
    device->setStreamSource(0, vertexBuffer_, 0, sizeof(TerrainVertex));
    device->setIndices(indexBuffer_);
    // The primitive count is in triangles, three indices each: 152 indices would allow 50.
    device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 0,
                                 static_cast<unsigned>(vertices_.size()), 0, indexCount_ / 3);
}

} // namespace Velkor

VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_heightmap, L"HEIGHTMAP", Velkor::HeightMapObjekt);
