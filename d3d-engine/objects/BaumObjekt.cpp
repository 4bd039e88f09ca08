// Forest generation (types, sites, cells), the shared batch geometry and the
// batched draw of the visible cells.

#include "BaumObjekt.h"

#include "CRuntimeRand.h"
#include "Camera.h"
#include "DisplayDevice.h"
#include "Effect.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "HeightMap.h"
#include "Logger.h"
#include "MeshObjekt.h"
#include "ObjektFactory.h"
#include "ObjektManager.h"
#include "ObjektMarkup.h"
#include "Parameter.h"
#include "RenderDevice.h"
#include "Texture.h"
#include "TextureManager.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

namespace Velkor {

// Grows a forest from the TREE_DATA node and draws it as crossed textured quads in batches. The
// constructor only keeps a copy of the node; onDeviceState at phase 0 generates the trees and then
// builds the vertex and index buffers, in that order because generation settles slices_. The trees
// live in cells_, the unit of all culling: followCamera marks cells by distance, and draw copies
// the trees of the cells that pass into three parallel arrays and sends them out batch by batch. A
// lost device costs only the buffers, while the generated trees stay in memory.
unsigned BaumObjekt::maxTrees = 100000;
// Bound on the rejected draws of one random site search, so a site test that hardly ever accepts
// cannot keep generateSites looping.
unsigned BaumObjekt::maxRejections = 2000000;

namespace {

// slices_ sizes the vertex and index arrays, so this also bounds a tree at 16 * 8 = 128 vertices.
constexpr int kMaxSlices = 16;
// Retries of a type draw that rounding left without a type.
constexpr int kTypeDrawRetries = 1000;

float drawUnit() { return static_cast<float>(platform::runtimeRand()) / 32767.0f; }
// Mirrors drawUnit: a raw 0 gives 1 and 32767 gives 0. It takes one number from the same
// generator, so swapping calls to the two helpers changes the forest that follows.
float drawReverse() { return static_cast<float>(platform::runtimeRand()) / 32767.0f * -1.0f + 1.0f; }

// The last two components are no coordinates: PHASE lands in z and AMPLITUDE in w.
void readVector4(const XMLNode& node, D3DXVECTOR4& out) {
    readFloat(node, L"X", out.x);
    readFloat(node, L"Y", out.y);
    readFloat(node, L"PHASE", out.z);
    readFloat(node, L"AMPLITUDE", out.w);
}

bool finite(const D3DXVECTOR3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The full scale goes to both sides of the position, so position (10, 0, 10) with scale (2, 5, 2)
// gives (8, -5, 8) to (12, 5, 12). The w components, yaw and type index, must stay out of the box.
Box3 treeBox(const TreePlacement& tree) {
    const D3DXVECTOR3 centre(tree.position.x, tree.position.y, tree.position.z);
    const D3DXVECTOR3 size(tree.scale.x, tree.scale.y, tree.scale.z);
    Box3 box;
    box.setMinMax(centre - size, centre + size);
    return box;
}

} // namespace

BaumObjekt::BaumObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner) {
    visibleBox_ = worldBox_;
    // Both later users work on this copy: onDeviceState generates from it and writeToXml writes it
    // back, so the element itself is not needed again.
    if (const XMLNode* data = element.findChild(L"TREE_DATA")) treeData_.assign(*data);
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost.connect(this, &BaumObjekt::onDeviceLost);
    display.onDeviceReset.connect(this, &BaumObjekt::onDeviceReset);
}

// The signals are cut first, so that no device event can rebuild buffers on an object being
// destroyed.
BaumObjekt::~BaumObjekt() {
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost.disconnect(this);
    display.onDeviceReset.disconnect(this);
    releaseGeometry();
    clearForest();
}

void BaumObjekt::writeToXml(XMLNode& element) {
    BaseObjekt::writeToXml(element);
    writeTypeWord(element, L"TREE");
    // Without a TREE_DATA child at load the copy has no name, and nothing is added here. What is
    // written is the node as read, not the values createForest clamped.
    if (!treeData_.name.empty()) element.addChild(new XMLNode(treeData_));
}

// The cells are owned through raw pointers and freed here alone once they are in cells_. worldBox_
// is left as it was.
void BaumObjekt::clearForest() {
    for (ForestCell* cell : cells_) delete cell;
    cells_.clear();
    types_.clear();
    positions_.clear();
    scales_.clear();
    winds_.clear();
    visibleCount_ = 0;
}

// A type without PROP weighs 1. The probability is still a raw weight here; createForest turns it
// into a cumulative share, and drops the type if no texture was found.
TreeType BaumObjekt::readTreeType(const XMLNode& element) {
    TreeType type;
    std::wstring textureName;
    if (readText(element, L"TEXTUR", textureName))
        type.texture = D3DInterface::instance().getTextureManager().findTexture2D(textureName);
    double probability = 1.0;
    readDouble(element, L"PROP", probability);
    type.probability = static_cast<float>(probability);
    if (const XMLNode* size = element.findChild(L"MIN_SIZE")) readVectorAttributes(*size, L"X", L"Y", L"Z", type.minSize);
    if (const XMLNode* size = element.findChild(L"MAX_SIZE")) readVectorAttributes(*size, L"X", L"Y", L"Z", type.maxSize);
    if (const XMLNode* rotation = element.findChild(L"ROTATION")) {
        readFloat(*rotation, L"MIN", type.yawMinimum);
        readFloat(*rotation, L"MAX", type.yawMaximum);
    }
    if (const XMLNode* wind = element.findChild(L"WIND_MIN")) readVector4(*wind, type.windMinimum);
    if (const XMLNode* wind = element.findChild(L"WIND_MAX")) readVector4(*wind, type.windMaximum);
    return type;
}

// Expects cumulative probabilities in ascending order and returns the first that reaches the draw.
// Weights 1 and 3 become 0.25 and 1.0, so a draw of 0.2 picks the first type and 0.6 the second.
// Null means the last sum was rounded to just below the draw. The pointer goes into types_ and
// holds only while that vector is unchanged.
const TreeType* BaumObjekt::pickTreeType() {
    const float u = drawUnit();
    for (const TreeType& type : types_)
        if (type.probability >= u) return &type;
    return nullptr;
}

// Sites are terrain parameters from 0 to 1, not world positions. Random mode draws until enough
// sites pass or a rejection limit is hit; grid mode tries each grid point once. Either way fewer
// than wanted may come back, and an empty siteTest accepts everything.
std::vector<D3DXVECTOR2> BaumObjekt::generateSites(unsigned wanted, bool random, const TreeSiteTest& siteTest) {
    std::vector<D3DXVECTOR2> sites;
    if (random) {
        // A quarter rounded up, so small forests give up as well.
        const unsigned quarter = (wanted + 3) / 4;
        unsigned rejections = 0;
        while (sites.size() < wanted) {
            // Two separate statements fix the order of the draws; as arguments of one call their
            // order would be up to the compiler.
            const float u = drawUnit();
            const float v = drawUnit();
            if (!siteTest || siteTest(u, v) > 0.5f) {
                sites.emplace_back(u, v);
                continue;
            }
            ++rejections;
            // Rejections are counted over the whole search, not in a row. Once a quarter of the
            // sites is found this early stop no longer applies and only maxRejections ends a poor
            // search. For 10 wanted trees the quarter is 3.
            if (rejections > kRejectionStop && sites.size() < quarter) {
                logWarning(L"TREE_DATA: zu wenige Plaetze, " + std::to_wstring(sites.size()) + L" Baeume");
                break;
            }
            if (rejections > maxRejections) {
                logWarning(L"TREE_DATA: Suche nach Plaetzen abgebrochen, " + std::to_wstring(sites.size()) + L" Baeume");
                break;
            }
        }
        return sites;
    }
    // The root is cut to a whole number, so 10 wanted trees give a 3 by 3 grid with 9 sites at 0,
    // 1/3 and 2/3. The parameter 1 is never reached.
    const unsigned grid = static_cast<unsigned>(std::sqrt(static_cast<double>(wanted)));
    for (unsigned a = 0; a < grid; ++a)
        for (unsigned b = 0; b < grid; ++b) {
            const float u = static_cast<float>(a) / static_cast<float>(grid);
            const float v = static_cast<float>(b) / static_cast<float>(grid);
            if (!siteTest || siteTest(u, v) > 0.5f) sites.emplace_back(u, v);
        }
    return sites;
}

void BaumObjekt::createForest(const XMLNode& treeData) {
    clearForest();
    float shadowReceive = 0;
    // The effect receives the complement: SHADOW_RECEIVE 0.3 is stored as 0.7.
    if (readFloat(treeData, L"SHADOW_RECEIVE", shadowReceive)) shadowValue_ = 1.0f - shadowReceive;
    readBool(treeData, L"ONLY_PHYSX_TRUNK", physicsTrunk_);
    std::wstring fading;
    if (readText(treeData, L"FADING", fading)) {
        std::wistringstream items(fading);
        std::wstring item;
        // The first number sets both flags and an optional second one overrides scaleFlag_: "1"
        // turns both on, "1 0" leaves only blend_ on.
        for (int i = 0; items >> item && i < 2; ++i) {
            const bool on = std::wcstol(item.c_str(), nullptr, 10) != 0;
            if (i == 0) blend_ = scaleFlag_ = on;
            else scaleFlag_ = on;
        }
    }
    float total = 0;
    for (const XMLNode* child : treeData.children) {
        if (!child || child->name != L"BAUM_TYP") continue;
        TreeType type = readTreeType(*child);
        // Skipped before the sum and the index are touched, so the remaining types share the full
        // probability and index stays equal to the place in types_, which draw uses to bind the
        // textures.
        if (!type.texture) continue;
        total += type.probability;
        type.index = static_cast<int>(types_.size());
        types_.push_back(type);
    }
    float cumulative = 0;
    for (TreeType& type : types_) {
        type.probability = type.probability / total + cumulative;
        cumulative = type.probability;
    }

    std::wstring terrainName;
    readText(treeData, L"TERRAINNAME", terrainName);
    HeightMap* terrain = findHeightMap(terrainName);
    // The types are already read at this point, but with no terrain there is nothing to stand on:
    // cells_ stays empty and slices_ keeps its previous value.
    if (!terrain) return;
    // Without a type no tree can be given one: the forest stays empty.
    if (types_.empty()) {
        logWarning(L"TREE_DATA: " + getName() + L" hat keinen Baumtyp mit Textur");
        return;
    }
    int wantedTrees = 0;
    readInt(treeData, L"MAXANZAHL", wantedTrees);
    // A negative count wraps to a huge unsigned value, so -1 also ends up at maxTrees.
    unsigned wanted = static_cast<unsigned>(wantedTrees);
    if (wanted > maxTrees) {
        logWarning(L"TREE_DATA: MAXANZAHL auf " + std::to_wstring(maxTrees) + L" begrenzt");
        wanted = maxTrees;
    }
    readInt(treeData, L"SLICES", slices_);
    if (slices_ < 1 || slices_ > kMaxSlices) {
        logWarning(L"TREE_DATA: SLICES " + std::to_wstring(slices_) + L" ausserhalb 1 bis 16");
        // buildGeometry divides by slices_ and multiplies array sizes by it, so the value has to
        // be in range before that runs.
        slices_ = std::clamp(slices_, 1, kMaxSlices);
    }
    bool random = false;
    readBool(treeData, L"RANDOM", random);
    TreeSiteTest siteTest;
    if (const XMLNode* parameter = treeData.findChild(L"PARAMETER")) siteTest = treeSiteTest(*parameter);

    std::vector<TreePlacement> placements;
    for (const D3DXVECTOR2& site : generateSites(wanted, random, siteTest)) {
        D3DXVECTOR3 position;
        terrain->positionAtParam(site, position);
        const TreeType* type = pickTreeType();
        // A fresh draw nearly always succeeds, since only a number above the rounded last sum
        // fails; the bound keeps the loop finite in any case.
        for (int retry = 0; !type && retry < kTypeDrawRetries; ++retry) type = pickTreeType();
        if (!type) {
            logWarning(L"TREE_DATA: kein Baumtyp gezogen, der letzte gilt");
            type = &types_.back();
        }
        TreePlacement tree;
        // Runs backwards through the range: a draw of 0 gives the maximum and 1 the minimum. With
        // 0 to 360, a draw of 0.25 yields 270.
        const float yaw = drawUnit() * (type->yawMinimum - type->yawMaximum) + type->yawMaximum;
        const float sizeFactor = drawReverse();
        // One factor serves all three axes, so a tree lies on the straight line between the
        // smallest and largest size instead of mixing a wide trunk with a low height.
        const D3DXVECTOR3 size = (type->maxSize - type->minSize) * sizeFactor + type->minSize;
        const float windFactor = drawReverse();
        tree.position = D3DXVECTOR4(position.x, position.y, position.z, yaw);
        // The type index travels in w, as the yaw does in position.w, so each tree fits into three
        // vectors.
        tree.scale = D3DXVECTOR4(size.x, size.y, size.z, static_cast<float>(type->index));
        tree.wind = (type->windMaximum - type->windMinimum) * windFactor + type->windMinimum;
        // A single NaN or infinite value would spread through the merged boxes and upset the cell
        // split for the whole forest. The tree's random numbers are already used up, so the trees
        // after it do not shift.
        if (!finite(position) || !finite(size)) continue;
        placements.push_back(tree);
    }
    // Sized for every tree at once, so draw can fill the arrays each frame without allocating.
    positions_.resize(placements.size());
    scales_.resize(placements.size());
    winds_.resize(placements.size());
    if (placements.empty()) return;
    // sortIntoCells divides this box into its grid, so it has to cover all trees before the call.
    worldBox_ = treeBox(placements.front());
    for (const TreePlacement& tree : placements) worldBox_.merge(treeBox(tree));
    sortIntoCells(placements);
}

// Needs at least one placement and a worldBox_ around them all. Each tree goes to exactly one cell
// by its position; afterwards each cell box is refitted to the full extent of its trees, since a
// tree may reach over the cell border.
void BaumObjekt::sortIntoCells(const std::vector<TreePlacement>& placements) {
    const float side = static_cast<float>(kCellsPerSide);
    std::vector<char> taken(placements.size(), 0);
    for (int cx = 0; cx < kCellsPerSide; ++cx)
        for (int cz = 0; cz < kCellsPerSide; ++cz) {
            auto* cell = new ForestCell;
            // The grid lies in x and z only; each cell spans the full height of the forest.
            cell->box.setMinMax(worldBox_.pointAt(D3DXVECTOR3(cx / side, 0, cz / side)),
                                worldBox_.pointAt(D3DXVECTOR3((cx + 1) / side, 1, (cz + 1) / side)));
            for (size_t i = placements.size(); i-- > 0;) {
                // Neighbouring cells share a face, so a tree exactly on it would otherwise be
                // entered twice. The first cell visited keeps it.
                if (taken[i]) continue;
                const D3DXVECTOR3 at(placements[i].position.x, placements[i].position.y, placements[i].position.z);
                if (!cell->box.containsPoint(at)) continue;
                cell->placements.push_back(placements[i]);
                taken[i] = 1;
            }
            if (cell->placements.empty())
                delete cell;
            else
                cells_.push_back(cell);
        }
    // Rounding at the far faces can leave a tree outside every cell: it
    // joins the last cell rather than vanish.
    for (size_t i = placements.size(); i-- > 0;) {
        if (taken[i]) continue;
        if (cells_.empty()) cells_.push_back(new ForestCell);
        cells_.back()->placements.push_back(placements[i]);
    }
    for (ForestCell* cell : cells_) {
        // Replaces the grid box, which no longer matters. Culling against it would hide trees
        // whose crowns still reach into view.
        cell->box = treeBox(cell->placements.front());
        for (const TreePlacement& tree : cell->placements) cell->box.merge(treeBox(tree));
    }
    worldBox_ = cells_.front()->box;
    for (size_t i = 1; i < cells_.size(); ++i) worldBox_.merge(cells_[i]->box);
}

// Returns copies in cell order, which differs from the order of generation.
std::vector<TreePlacement> BaumObjekt::getAllTrees() const {
    std::vector<TreePlacement> all;
    for (const ForestCell* cell : cells_) all.insert(all.end(), cell->placements.begin(), cell->placements.end());
    return all;
}

void BaumObjekt::onDeviceState(const int& phase) {
    // The work happens once, in phase 0; later phases have nothing to do.
    if (phase > 0) return;
    createForest(treeData_);
    buildGeometry();
    generated_ = true;
}

// Can be called repeatedly, as zero handles are skipped. Without a device the handles are just
// forgotten.
void BaumObjekt::releaseGeometry() {
    platform::RenderDevice* device = platform::renderDevice();
    if (device) {
        if (vertexBuffer_) device->destroyBuffer(vertexBuffer_);
        if (indexBuffer_) device->destroyBuffer(indexBuffer_);
        if (declaration_) device->destroyVertexDeclaration(declaration_);
    }
    vertexBuffer_ = indexBuffer_ = declaration_ = 0;
    geometryValid_ = false;
}

// Direct3D 9 cannot reset a device while resources in the default pool exist, so the buffers have
// to go before the reset and be built again after it.
void BaumObjekt::onDeviceLost() { releaseGeometry(); }
void BaumObjekt::onDeviceReset() { buildGeometry(); }

// Builds kBatchSize identical trees of slices_ quads around the y axis, one unit wide and high. A
// slot differs from the others only in the third texture coordinate, its number within the batch.
// On a failure geometryValid_ stays false, which keeps draw away, and whatever was created is
// released at the next attempt.
void BaumObjekt::buildGeometry() {
    if (geometryValid_) return;
    releaseGeometry();
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return;
    using platform::DeclType;
    using platform::DeclUsage;
    declaration_ = device->createVertexDeclaration({{0, 0, DeclType::Float3, 0, DeclUsage::Position, 0},
                                                    {0, 12, DeclType::Float3, 0, DeclUsage::Normal, 0},
                                                    {0, 24, DeclType::Float3, 0, DeclUsage::TexCoord, 0}});
    struct Vertex {
        D3DXVECTOR3 position, normal, texture;
    };
    static_assert(sizeof(Vertex) == 36, "36 bytes per vertex");
    const size_t quads = static_cast<size_t>(kBatchSize) * static_cast<size_t>(slices_);
    std::vector<Vertex> vertices(quads * 8);
    std::vector<uint32_t> indices(quads * 12);
    const float corners[4][4] = {{-0.5f, 0, 0, 1}, {0.5f, 0, 1, 1}, {-0.5f, 1, 0, 0}, {0.5f, 1, 1, 0}};
    for (int slot = 0; slot < kBatchSize; ++slot)
        for (int slice = 0; slice < slices_; ++slice) {
            const uint32_t base = static_cast<uint32_t>((slot * slices_ + slice) * 8);
            D3DXMATRIX turn;
            // A half turn is enough because each slice has two faces. Two slices stand at 0 and 90
            // degrees, three at 0, 60 and 120.
            D3DXMatrixRotationY(&turn, static_cast<float>(slice) / static_cast<float>(slices_) * 3.1415927f);
            for (int face = 0; face < 2; ++face)
                for (int corner = 0; corner < 4; ++corner) {
                    Vertex& vertex = vertices[base + face * 4 + corner];
                    // The two faces stand 0.02 apart, so they do not share one plane.
                    const D3DXVECTOR3 position(corners[corner][0], corners[corner][1], face == 0 ? 0.01f : -0.01f);
                    const D3DXVECTOR3 normal(0, 0, face == 0 ? 1.0f : -1.0f);
                    D3DXVec3TransformCoord(&vertex.position, &position, &turn);
                    D3DXVec3TransformCoord(&vertex.normal, &normal, &turn);
                    vertex.texture = D3DXVECTOR3(corners[corner][2], corners[corner][3], static_cast<float>(slot));
                }
            // The second face is wound the opposite way, matching its reversed normal, so each
            // face points outwards.
            const uint32_t pattern[12] = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7};
            // Eight vertices go with twelve indices per quad: the quad with base 24 is number 3
            // and starts at index 36.
            for (int k = 0; k < 12; ++k) indices[(base / 8) * 12 + k] = base + pattern[k];
        }
    auto upload = [&](uint32_t buffer, const void* data, size_t bytes) {
        // Offset and size 0 lock the whole buffer.
        void* target = device->lockBuffer(buffer, 0, 0, 0);
        if (!target) return false;
        std::memcpy(target, data, bytes);
        return device->unlockBuffer(buffer);
    };
    const size_t vertexBytes = vertices.size() * sizeof(Vertex);
    vertexBuffer_ = device->createVertexBuffer(vertexBytes, 0, 0, platform::Pool::Default);
    if (!vertexBuffer_ || !upload(vertexBuffer_, vertices.data(), vertexBytes)) return;
    const size_t indexBytes = indices.size() * sizeof(uint32_t);
    indexBuffer_ = device->createIndexBuffer(indexBytes, 0, platform::IndexFormat::Bits32, platform::Pool::Default);
    if (!indexBuffer_ || !upload(indexBuffer_, indices.data(), indexBytes)) return;
    geometryValid_ = true;
}

// Only the wind clock advances, by game time; the trees themselves never move.
void BaumObjekt::update(Camera&, int) {
    windTime_ += static_cast<float>(engine_->getPerfTimer().getGameDelta());
}

void BaumObjekt::draw(Camera& camera) {
    if (!activeEffect_ || !generated_ || !geometryValid_) return;
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return;
    // Collected anew on every call, as the visible cells depend on the camera passed in.
    visibleCount_ = 0;
    for (size_t c = cells_.size(); c-- > 0;) {
        const ForestCell& cell = *cells_[c];
        // nearFlag comes from followCamera, which therefore has to run before draw when the far
        // distance is enabled.
        if (farDistEnabled_ && !cell.nearFlag) continue;
        if (camera.classifyBox(cell.box) == 0) continue;
        for (size_t i = cell.placements.size(); i-- > 0 && visibleCount_ < positions_.size();) {
            positions_[visibleCount_] = cell.placements[i].position;
            scales_[visibleCount_] = cell.placements[i].scale;
            winds_[visibleCount_] = cell.placements[i].wind;
            ++visibleCount_;
        }
    }
    Effect& effect = *activeEffect_;
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    // The trees stand in world coordinates: the object's transform is unused.
    setMatrixParameters(camera, &identity);
    effect.setFloat(L"g_Shadow", shadowValue_);
    effect.setFloat(L"g_Bump", 0);
    effect.setFloat(L"g_time", windTime_);
    setSharedParameters();
    effect.setBool(L"g_scale", scaleFlag_);
    effect.setBool(L"g_blend", blend_);
    const wchar_t* textureNames[4] = {L"g_Textur0", L"g_Textur1", L"g_Textur2", L"g_Textur3"};
    for (size_t i = 0; i < 4; ++i) {
        // All four slots are set on each draw, so a forest with fewer types leaves no earlier
        // texture in the rest.
        const uint32_t id = textureParameter(i < types_.size() ? types_[i].texture : nullptr);
        effect.setValue(textureNames[i], &id, sizeof id);
    }
    device->setVertexDeclaration(declaration_);
    device->setStreamSource(0, vertexBuffer_, 0, 36);
    device->setIndices(indexBuffer_);
    const unsigned perTree = static_cast<unsigned>(slices_);
    // The last batch may be smaller and then uses only the first slots of the shared buffers. Ten
    // trees with three slices make 240 vertices and 120 triangles.
    for (size_t first = 0; first < visibleCount_; first += kBatchSize) {
        const size_t count = std::min<size_t>(kBatchSize, visibleCount_ - first);
        effect.setVectorArray(L"g_Positionen", &positions_[first], count);
        effect.setVectorArray(L"g_Scales", &scales_[first], count);
        effect.setVectorArray(L"g_Wind", &winds_[first], count);
        // The arrays change between draw calls, so each batch must be committed before its draw or
        // it could appear with the previous batch's trees.
        effect.commitChanges();
        const unsigned trees = static_cast<unsigned>(count);
        device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, 0, trees * perTree * 8, 0,
                                     trees * perTree * 4);
    }
}

void BaumObjekt::followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) {
    BaseObjekt::followCamera(camera, eyeOverride);
    // With an overridden eye the marks of the last regular call stay in force.
    if (!eyeOverride) {
        if (farDistEnabled_) {
            const float reach = farDist_[3];
            for (size_t c = cells_.size(); c-- > 0;) {
                D3DXVECTOR3 corners[8];
                cells_[c]->box.getCorners(corners);
                bool nearCell = false;
                for (const D3DXVECTOR3& corner : corners) {
                    const D3DXVECTOR3 gap = corner - cameraPosition_;
                    // Compares squares to save the root. With a reach of 100, a corner offset by
                    // (60, 80, 0) lies exactly on the limit and does not count as near.
                    if (D3DXVec3Dot(&gap, &gap) < reach * reach) nearCell = true;
                }
                cells_[c]->nearFlag = nearCell;
            }
        }
    }
    // Cells are culled by distance one by one, never the whole forest.
    withinFarDistance_ = true;
}

// Joins the boxes of the cells in the camera's view, regardless of nearFlag; worldBox_ keeps the
// whole forest. If no cell is in view, the result is a box of zero size at the eye. The pointer
// refers to a member that the next call overwrites.
const Box3* BaumObjekt::getWorldBox(Camera& camera) {
    bool found = false;
    for (size_t c = cells_.size(); c-- > 0;) {
        if (camera.classifyBox(cells_[c]->box) == 0) continue;
        if (!found)
            visibleBox_ = cells_[c]->box;
        else
            visibleBox_.merge(cells_[c]->box);
        found = true;
    }
    if (!found) {
        D3DXVECTOR3 eye;
        camera.getPosition(&eye);
        visibleBox_.setMinMax(eye, eye);
    }
    return &visibleBox_;
}

void BaumObjekt::submitBounds(D3DCOLOR_VALUE32 colour, bool solid) {
    ObjektManager* manager = owner_ ? owner_ : engineObjektManager();
    if (!manager) return;
    for (size_t c = cells_.size(); c-- > 0;) manager->drawBoundingBox(cells_[c]->box, colour, solid);
    manager->drawBoundingBox(worldBox_, colour, solid);
}

} // namespace Velkor

// The word must equal the one writeToXml puts in TYPE, or a saved forest would not find its class
// on loading.
VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_tree, L"TREE", Velkor::BaumObjekt);
