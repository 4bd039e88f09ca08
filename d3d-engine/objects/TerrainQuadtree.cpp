/*
 * Chooses how finely each part of a height-map grid is drawn, splitting square blocks by eye
 * distance and roughness. Building recurses down to half size 1 and measures each block once from
 * the heights it is given. For a frame, select runs first: it sets split flags, morphs vertices
 * and evens out neighbouring levels; emit then turns flags and visibility into triangles. Flags,
 * vertices and the centre index are shared by the whole tree, and flags survive from one selection
 * to the next. visibleBox repeats the distance test itself and does not read the flags.
 */
#include "TerrainQuadtree.h"

#include "Camera.h"
#include "Primitives.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Velkor {

namespace {
// Two results of Camera::classifyMinMax; the code treats any other value as wholly inside.
constexpr int kOutside = 0, kIntersecting = 1;
} // namespace

TerrainQuadtree::TerrainQuadtree(int row, int column, int gridSize, int halfSize, uint8_t* flags,
                                 TerrainVertex* vertices, D3DXVECTOR3* finePositions, D3DXVECTOR3* morphTargets,
                                 bool orientation)
    : TerrainQuadtree(row, column, gridSize, halfSize, flags, vertices, finePositions, morphTargets, orientation,
                      nullptr, nullptr) {}

// halfSize has to be a power of two, as build halves it down to 1, and the grid must reach that
// far to each side: a root of half size 8 at (8, 8) needs a gridSize of 17. The arrays stay the
// caller's and must outlive the tree.
TerrainQuadtree::TerrainQuadtree(int row, int column, int gridSize, int halfSize, uint8_t* flags,
                                 TerrainVertex* vertices, D3DXVECTOR3* finePositions, D3DXVECTOR3* morphTargets,
                                 bool orientation, TerrainQuadtree* parent, Index* index)
    : halfSize_(halfSize), row_(row), column_(column), gridSize_(gridSize), flags_(flags), vertices_(vertices),
      finePositions_(finePositions), morphTargets_(morphTargets), parent_(parent), index_(index),
      orientation_(orientation), morphing_(finePositions && morphTargets) {
    if (!index_) {
        ownIndex_ = std::make_unique<Index>();
        index_ = ownIndex_.get();
        index_->byCentre.assign(static_cast<size_t>(gridSize) * gridSize, nullptr);
        index_->splitByLevel.resize(level() + 1);
    }
    // No two blocks share a centre vertex, so one slot per vertex is enough to find a block by its
    // centre.
    index_->byCentre[centreIndex(row, column)] = this;
    build(orientation);
}

int TerrainQuadtree::level() const {
    // Counts doublings from 1 up to the half size: 1 gives level 0, 2 gives 1 and 8 gives 3, so
    // the root has the highest level.
    int level = 0;
    while ((1 << level) < halfSize_) ++level;
    return level;
}

void TerrainQuadtree::build(bool) {
    const int d = halfSize_, row = row_, column = column_;
    // The ring runs clockwise from the west middle, which puts corners at odd indices and edge
    // middles at even ones; emit relies on this.
    ring_[WestMiddle] = index(row, column - d);
    ring_[NorthWestCorner] = index(row - d, column - d);
    ring_[NorthMiddle] = index(row - d, column);
    ring_[NorthEastCorner] = index(row - d, column + d);
    ring_[EastMiddle] = index(row, column + d);
    ring_[SouthEastCorner] = index(row + d, column + d);
    ring_[SouthMiddle] = index(row + d, column);
    ring_[SouthWestCorner] = index(row + d, column - d);
    centre_ = index(row, column);

    if (d > 1) {
        const int h = d / 2;
        // Clockwise from the north-west, in step with the ring, so that children i and (i + 1) % 4
        // lie along edge i in emit. Odd children sit on the north-east to south-west diagonal,
        // which orientation records for morph.
        const int rows[4] = {row - h, row - h, row + h, row + h}, columns[4] = {column - h, column + h, column + h,
                                                                                 column - h};
        for (int i = 0; i < 4; ++i)
            children_[i] = new TerrainQuadtree(rows[i], columns[i], gridSize_, h, flags_, vertices_, finePositions_,
                                               morphTargets_, i % 2 == 1, this, index_);
        double largest = 0;
        for (TerrainQuadtree* c : children_) largest = std::max(largest, c->roughness_);
        for (TerrainQuadtree* c : children_) c->roughness_ = largest;
    }

    // How far a vertex lies above or below the middle of two others: height 10 between 4 and 8
    // gives |10 - 6| = 4.
    auto error = [&](int vertex, int first, int second) {
        return std::fabs(heightOf(vertex) - (heightOf(first) + heightOf(second)) * 0.5);
    };
    roughness_ = std::max({error(ring_[SouthMiddle], ring_[SouthEastCorner], ring_[SouthWestCorner]),
                           error(ring_[NorthMiddle], ring_[NorthEastCorner], ring_[NorthWestCorner]),
                           error(ring_[EastMiddle], ring_[NorthEastCorner], ring_[SouthEastCorner]),
                           error(ring_[WestMiddle], ring_[NorthWestCorner], ring_[SouthWestCorner]),
                           error(centre_, ring_[NorthEastCorner], ring_[SouthWestCorner]),
                           error(centre_, ring_[NorthWestCorner], ring_[SouthEastCorner])});

    boxMin_ = boxMax_ = vertices_[ring_[NorthWestCorner]].position;
    for (int corner : {ring_[NorthEastCorner], ring_[SouthEastCorner], ring_[SouthWestCorner]}) {
        const D3DXVECTOR3& p = vertices_[corner].position;
        boxMin_ = D3DXVECTOR3(std::min(boxMin_.x, p.x), std::min(boxMin_.y, p.y), std::min(boxMin_.z, p.z));
        boxMax_ = D3DXVECTOR3(std::max(boxMax_.x, p.x), std::max(boxMax_.y, p.y), std::max(boxMax_.z, p.z));
    }
    if (d >= 2) {
        for (TerrainQuadtree* c : children_) {
            boxMin_.y = std::min(boxMin_.y, c->boxMin_.y);
            boxMax_.y = std::max(boxMax_.y, c->boxMax_.y);
        }
    }
}

TerrainQuadtree::~TerrainQuadtree() {
    for (TerrainQuadtree* c : children_) delete c;
}

double TerrainQuadtree::lodRatio(const D3DXVECTOR3& eye, double detail, double roughnessWeight) const {
    const D3DXVECTOR3 offset = vertices_[centre_].position - eye;
    const double distance = D3DXVec3Length(&offset);
    // Below 1 the block is split. With distance 40, half size 8 and detail 2, flat ground gives 40
    // / 16 = 2.5 and stays whole, while a weighted roughness of 5 gives 40 / 80 = 0.5. The lower
    // bound of 1 lets flat ground still split near the eye.
    return distance / (halfSize_ * detail * std::max(roughnessWeight * roughness_, 1.0));
}

void TerrainQuadtree::select(const Camera* camera, const D3DXVECTOR3& eye, double detail, double roughnessWeight,
                             bool cull) {
    for (auto& blocks : index_->splitByLevel) blocks.clear();
    index_->cullCamera = cull ? camera : nullptr;
    selectBlock(camera, eye, detail, roughnessWeight, cull && camera);
    restrictLevels(eye, detail, roughnessWeight);
}

void TerrainQuadtree::restrictLevels(const D3DXVECTOR3& eye, double detail, double roughnessWeight) {
    auto& levels = index_->splitByLevel;
    // Runs from the finest level up, because a forced split can demand further splits among
    // coarser blocks, which a later round then sees. The last level holds only the root.
    for (size_t level = 0; level + 1 < levels.size(); ++level) {
        // Forced splits land on coarser levels, so this level's list stays put.
        for (size_t i = 0; i < levels[level].size(); ++i) {
            const TerrainQuadtree* block = levels[level][i];
            const TerrainQuadtree* parent = block->parent_;
            if (!parent) continue;
            // Two parent half sizes, the step between centres of neighbours of the parent's size.
            // On a 17 grid the block at (2, 6) with half size 2 has its parent at (4, 4) and a
            // reach of 8, so it checks (4, 12), while (-4, 4) is off the grid.
            const int reach = 4 * block->halfSize_;
            const int rowStep = block->row_ < parent->row_ ? -reach : reach;
            const int columnStep = block->column_ < parent->column_ ? -reach : reach;
            for (const auto& [row, column] : {std::pair{parent->row_ + rowStep, parent->column_},
                                              std::pair{parent->row_, parent->column_ + columnStep}}) {
                if (row < 0 || column < 0 || row >= gridSize_ || column >= gridSize_) continue;
                TerrainQuadtree* neighbour = index_->byCentre[centreIndex(row, column)];
                if (neighbour && !flags_[neighbour->centre_]) neighbour->forceSplit(eye, detail, roughnessWeight);
            }
        }
    }
}

void TerrainQuadtree::forceSplit(const D3DXVECTOR3& eye, double detail, double roughnessWeight) {
    // Climbs until it meets a split ancestor, so that a split block has a split parent; emit would
    // otherwise not descend to it.
    for (TerrainQuadtree* block = this; block && !flags_[block->centre_]; block = block->parent_) {
        // Split for its neighbours' sake, but drawn only where the camera sees it.
        block->visible_ = !index_->cullCamera ||
                          index_->cullCamera->classifyMinMax(block->boxMin_, block->boxMax_) != kOutside;
        // Not split by its own measure: its new vertices stay on the coarse surface.
        if (block->morphing_)
            block->morph(static_cast<float>(std::min(block->lodRatio(eye, detail, roughnessWeight), 1.0)));
        flags_[block->centre_] = 1;
        index_->splitByLevel[block->level()].push_back(block);
    }
}

void TerrainQuadtree::selectBlock(const Camera* camera, const D3DXVECTOR3& eye, double detail,
                                  double roughnessWeight, bool cull) {
    int classification = kIntersecting;
    if (cull) {
        classification = camera->classifyMinMax(boxMin_, boxMax_);
        if (classification == kOutside) {
            visible_ = false;
            // Its flag stays as it was: a split kept from an earlier frame
            // makes its parent use the edge middles, so its neighbours must
            // follow it as they follow the splits made now.
            if (flags_[centre_]) index_->splitByLevel[level()].push_back(this);
            return;
        }
    }
    visible_ = true;
    const double ratio = lodRatio(eye, detail, roughnessWeight);
    if (ratio >= 1) {
        if (flags_[centre_]) {
            flags_[centre_] = 0;
            // The blocks below are not visited in this selection, so their flags have to be
            // dropped here.
            clearSplitsBelow();
        }
        return;
    }
    // The ratio doubles as the morph weight: near 0 the vertices sit at their fine heights, near 1
    // on the coarse surface, so merging at 1 makes no jump. It precedes the children because three
    // corners of each child are vertices moved here.
    if (morphing_) morph(static_cast<float>(ratio));
    flags_[centre_] = 1;
    index_->splitByLevel[level()].push_back(this);
    // A leaf has its flag set too, which tells its parent to let it draw its own fan.
    if (halfSize_ <= 1) return;
    // Children of a block wholly inside need no test of their own.
    const bool cullChildren = cull && classification == kIntersecting;
    for (TerrainQuadtree* c : children_) c->selectBlock(camera, eye, detail, roughnessWeight, cullChildren);
}

void TerrainQuadtree::clearSplitsBelow() {
    for (TerrainQuadtree* c : children_) {
        // An unsplit child ends the descent, as nothing below it is split.
        if (!c || !flags_[c->centre_]) continue;
        flags_[c->centre_] = 0;
        c->clearSplitsBelow();
    }
}

void TerrainQuadtree::morph(float t) {
    auto mean = [&](int first, int second) { return (heightOf(first) + heightOf(second)) * 0.5f; };
    // The centre moves to the diagonal that the parent's fan draws across this block, the one
    // running through the parent's centre.
    const float centreHeight = orientation_ ? mean(ring_[NorthEastCorner], ring_[SouthWestCorner])
                                            : mean(ring_[NorthWestCorner], ring_[SouthEastCorner]);
    const int moved[5] = {centre_, ring_[WestMiddle], ring_[NorthMiddle], ring_[EastMiddle], ring_[SouthMiddle]};
    const float coarse[5] = {centreHeight, mean(ring_[SouthWestCorner], ring_[NorthWestCorner]),
                             mean(ring_[NorthWestCorner], ring_[NorthEastCorner]),
                             mean(ring_[SouthEastCorner], ring_[NorthEastCorner]),
                             mean(ring_[SouthWestCorner], ring_[SouthEastCorner])};
    for (int i = 0; i < 5; ++i) {
        const int vertex = moved[i];
        // Only the height differs between the two positions. With fine height 10, coarse height 6
        // and t = 0.25 the vertex ends at 9.
        morphTargets_[vertex] = finePositions_[vertex];
        morphTargets_[vertex].y = coarse[i];
        vertices_[vertex].position = finePositions_[vertex] + (morphTargets_[vertex] - finePositions_[vertex]) * t;
    }
}

bool TerrainQuadtree::splitAt(int row, int column) const {
    // Beyond the grid there is no coarser neighbour to match, so the edge middle may be used.
    if (row < 0 || column < 0 || row >= gridSize_ || column >= gridSize_) return true;
    return flags_[index(row, column)] != 0;
}

void TerrainQuadtree::emit(uint32_t* indices, unsigned& count) const {
    // A hidden block also silences everything below it. The root's own flag is not consulted: a
    // visible root that is not split still draws its fan.
    if (!visible_) return;
    const int d = halfSize_;
    bool childSplit[4] = {false, false, false, false};
    if (d > 1)
        for (int i = 0; i < 4; ++i) childSplit[i] = flags_[children_[i]->centre_] != 0;
    // Across the north, east, south and west edges.
    const bool neighbourSplit[4] = {splitAt(row_ - 2 * d, column_), splitAt(row_, column_ + 2 * d),
                                    splitAt(row_ + 2 * d, column_), splitAt(row_, column_ - 2 * d)};
    // Children go first: the scratch buffer is shared by all blocks, so it must be filled and
    // copied with no recursion in between.
    for (int i = 0; i < 4; ++i)
        if (childSplit[i]) children_[i]->emit(indices, count);
    if (childSplit[0] && childSplit[1] && childSplit[2] && childSplit[3]) return;

    static uint32_t scratch[8 * 3];
    unsigned written = 0;
    auto triangle = [&](int a, int b, int c) {
        scratch[written++] = static_cast<uint32_t>(a);
        scratch[written++] = static_cast<uint32_t>(b);
        scratch[written++] = static_cast<uint32_t>(c);
    };
    for (int edge = 0; edge < 4; ++edge) {
        const int k = 2 * edge + 1;
        const int start = ring_[k], middle = ring_[(k + 1) % 8], end = ring_[(k + 2) % 8];
        const bool a = childSplit[edge], b = childSplit[(edge + 1) % 4];
        // Only the half edge beside the unsplit child is filled, since the split child covers its
        // own quarter. The middle is used without asking the neighbour, which restrictLevels
        // splits on account of that child.
        if (!a && b) {
            triangle(start, centre_, middle);
        } else if (a && !b) {
            triangle(middle, centre_, end);
        } else if (!a && !b) {
            if (neighbourSplit[edge]) {
                triangle(start, centre_, middle);
                triangle(middle, centre_, end);
            } else {
                triangle(start, centre_, end);
            }
        }
    }
    std::copy(scratch, scratch + written, indices + count);
    count += written;
}

bool TerrainQuadtree::touchesBorder() const {
    const int d = halfSize_;
    return row_ - d <= 0 || row_ + d >= gridSize_ - 1 || column_ - d <= 0 || column_ + d >= gridSize_ - 1;
}

void TerrainQuadtree::addBox(Box3& box) const {
    Box3 own;
    own.setMinMax(boxMin_, boxMax_);
    // A box with no extent counts as not yet started and is replaced, so that its starting point
    // does not stretch the result.
    const bool empty = box.minX == box.maxX && box.minY == box.maxY && box.minZ == box.maxZ;
    if (empty)
        box = own;
    else
        box.merge(own);
}

void TerrainQuadtree::visibleBox(const Camera& camera, const D3DXVECTOR3& eye, double detail,
                                 double roughnessWeight, Box3& box) const {
    // A block on the grid's border is not added itself: the question passes to its children, and a
    // border leaf adds nothing.
    if (touchesBorder()) {
        for (const TerrainQuadtree* c : children_)
            if (c) c->visibleBox(camera, eye, detail, roughnessWeight, box);
        return;
    }
    const int classification = camera.classifyMinMax(boxMin_, boxMax_);
    if (classification == kOutside) return;
    if (classification != kIntersecting) {
        addBox(box);
        return;
    }
    if (lodRatio(eye, detail, roughnessWeight) < 1 && halfSize_ >= 2) {
        for (const TerrainQuadtree* c : children_) c->visibleBox(camera, eye, detail, roughnessWeight, box);
        return;
    }
    addBox(box);
}

} // namespace Velkor
