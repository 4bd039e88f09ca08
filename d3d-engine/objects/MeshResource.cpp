/*
 * Holds mesh geometry on the CPU and moves it to device buffers, skins and animates frame
 * hierarchies, and keeps a store of the loaded resources. Static data passes through buildFrom,
 * which derives ranges and bounds, uploads the buffers and keeps the CPU copy for picking.
 * Animated data is assembled with addFrame and addContainer, after which finishHierarchy must run
 * to link bones and compute bounds. While playing, a controller samples its tracks' sets and
 * writes blended local matrices into frames that belong to the resource. Device buffers are tied
 * to the device that made them, so the destructors compare it with the current one before
 * destroying anything.
 */
#include "MeshResource.h"

#include "RenderDevice.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace Velkor {

// ---- CpuMesh ----------------------------------------------------------------

bool CpuMesh::intersect(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* distance) const {
    // Tests each complete triangle and keeps the smallest t, so the order of faces does not
    // matter. The distance is written only on a hit; on a miss the caller's value stays as it was.
    bool hit = false;
    float best = FLT_MAX;
    for (size_t face = 0; face + 2 < indices.size(); face += 3) {
        const uint32_t a = indices[face], b = indices[face + 1], c = indices[face + 2];
        // A face that points past the vertex array is skipped rather than read out of bounds.
        if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
        float u = 0, v = 0, t = 0;
        if (D3DXIntersectTri(&vertices[a].position, &vertices[b].position, &vertices[c].position, &origin, &direction,
                             &u, &v, &t) &&
            t < best) {
            best = t;
            hit = true;
        }
    }
    if (hit && distance) *distance = best;
    return hit;
}

// Consecutive faces with the same attribute merge into one range. Attributes {0, 0, 1} give id 0
// with faces 0 to 1 and id 1 with face 2; unsorted {0, 1, 0} gives three ranges, two of them for
// id 0.
void CpuMesh::buildRanges() {
    ranges.clear();
    const size_t faces = indices.size() / 3;
    // Faces without an attribute get 0, and surplus attributes are cut off, so the loop below can
    // index by face.
    faceAttributes.resize(faces, 0);
    for (size_t face = 0; face < faces; ++face) {
        const uint32_t attrib = faceAttributes[face];
        if (ranges.empty() || ranges.back().attribId != attrib) {
            AttributeRange range;
            range.attribId = attrib;
            range.faceStart = static_cast<uint32_t>(face);
            ranges.push_back(range);
        }
        ++ranges.back().faceCount;
    }
    // The vertex span covers the lowest to the highest index used, including unused vertices
    // between them: indices 4, 7, 5 give start 4 and count 4.
    for (AttributeRange& range : ranges) {
        uint32_t low = UINT32_MAX, high = 0;
        for (uint32_t i = range.faceStart * 3; i < (range.faceStart + range.faceCount) * 3; ++i) {
            low = std::min(low, indices[i]);
            high = std::max(high, indices[i]);
        }
        range.vertexStart = low == UINT32_MAX ? 0 : low;
        range.vertexCount = low == UINT32_MAX ? 0 : high - low + 1;
    }
}

// Old buffers go back to the device that made them before the new owner is recorded, so calling
// this again replaces the pair. An empty mesh ends up with no buffers and returns false.
bool CpuMesh::upload(platform::RenderDevice& device) {
    releaseBuffers(owner);
    if (vertices.empty() || indices.empty()) return false;
    owner = &device;
    vertexBuffer = device.createVertexBuffer(vertices.size() * sizeof(MeshVertex),
                                             platform::USAGE_DYNAMIC | platform::USAGE_WRITEONLY, kMeshVertexFVF,
                                             platform::Pool::Managed);
    indexBuffer = device.createIndexBuffer(indices.size() * sizeof(uint32_t), platform::USAGE_WRITEONLY,
                                           platform::IndexFormat::Bits32, platform::Pool::Managed);
    // The two buffers are needed together, so if one could not be made the other is destroyed as
    // well.
    if (!vertexBuffer || !indexBuffer) {
        releaseBuffers(&device);
        return false;
    }
    void* target = device.lockBuffer(indexBuffer, 0, 0, 0);
    if (!target) return false;
    std::memcpy(target, indices.data(), indices.size() * sizeof(uint32_t));
    device.unlockBuffer(indexBuffer);
    return updateVertices(device);
}

// Needs an earlier upload and an unchanged vertex count, because the copy length comes from the
// current vector while the buffer keeps the size it was created with. The whole content is
// rewritten, which is why the old data can be discarded.
bool CpuMesh::updateVertices(platform::RenderDevice& device) {
    if (!vertexBuffer) return false;
    void* target = device.lockBuffer(vertexBuffer, 0, 0, platform::LOCK_DISCARD);
    if (!target) return false;
    std::memcpy(target, vertices.data(), vertices.size() * sizeof(MeshVertex));
    return device.unlockBuffer(vertexBuffer);
}

bool CpuMesh::drawSubset(platform::RenderDevice& device, uint32_t attribId) {
    // The first draw creates the buffers; later draws reuse them, so changed vertices reach the
    // device only through updateVertices or a new upload.
    if (!vertexBuffer && !upload(device)) return false;
    device.setFVF(kMeshVertexFVF);
    device.setStreamSource(0, vertexBuffer, 0, sizeof(MeshVertex));
    device.setIndices(indexBuffer);
    bool drawn = false;
    // The scan does not stop at the first match, since unsorted faces can leave several ranges
    // with one id. The result is true if at least one draw call succeeded, and false when the id
    // has no faces.
    for (const AttributeRange& range : ranges) {
        if (range.attribId != attribId || range.faceCount == 0) continue;
        drawn |= device.drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, range.vertexStart,
                                             range.vertexCount, range.faceStart * 3, range.faceCount);
    }
    return drawn;
}

// With a null device the handles are just forgotten, not destroyed, which suits buffers whose
// device no longer exists.
void CpuMesh::releaseBuffers(platform::RenderDevice* device) {
    if (device) {
        if (vertexBuffer) device->destroyBuffer(vertexBuffer);
        if (indexBuffer) device->destroyBuffer(indexBuffer);
    }
    vertexBuffer = indexBuffer = 0;
    owner = nullptr;
}

CpuMesh::~CpuMesh() {
    // A device that went away took its buffers with it.
    releaseBuffers(owner == platform::renderDevice() ? owner : nullptr);
}

// ---- MeshResource ------------------------------------------------------------

MeshResource::~MeshResource() {
    // Handles mean something only to the device that issued them, so nothing is destroyed once
    // another device, or none, is current.
    if (device_ && device_ == platform::renderDevice()) {
        if (vertexBuffer) device_->destroyBuffer(vertexBuffer);
        if (indexBuffer) device_->destroyBuffer(indexBuffer);
        if (declaration) device_->destroyVertexDeclaration(declaration);
    }
}

// A null device is allowed: tables, bounds and the pick mesh are still filled, but no buffers are
// made. Ranges already present in the mesh are kept as given.
bool MeshResource::buildFrom(std::unique_ptr<CpuMesh> mesh, platform::RenderDevice* device) {
    if (!mesh || mesh->vertices.empty()) return false;
    if (mesh->ranges.empty()) mesh->buildRanges();
    attributes = mesh->ranges;
    subsetAttributes.clear();
    uint32_t highestAttrib = 0;
    for (const AttributeRange& range : attributes) {
        subsetAttributes.push_back(range.attribId);
        highestAttrib = std::max(highestAttrib, range.attribId);
    }
    // Materials are looked up by attribute id, so the list grows to cover the highest one: ids 0
    // and 3 need four entries. Existing materials are kept and the added ones are blank.
    if (materials.size() <= highestAttrib) materials.resize(highestAttrib + 1);
    D3DXComputeBoundingBox(&mesh->vertices[0].position, static_cast<unsigned>(mesh->vertices.size()),
                           sizeof(MeshVertex), &boxMin, &boxMax);
    D3DXComputeBoundingSphere(&mesh->vertices[0].position, static_cast<unsigned>(mesh->vertices.size()),
                              sizeof(MeshVertex), &sphereCentre, &sphereRadius);
    sphereRadiusSq = sphereRadius * sphereRadius;
    if (device) {
        device_ = device;
        if (!mesh->upload(*device)) return false;
        // The resource owns the buffers; the CPU copy stays for ray picks.
        vertexBuffer = mesh->vertexBuffer;
        // Clearing the mesh's handles and owner completes the handover; otherwise both destructors
        // would destroy the same buffers.
        indexBuffer = mesh->indexBuffer;
        mesh->vertexBuffer = mesh->indexBuffer = 0;
        mesh->owner = nullptr;
        declaration = device->createVertexDeclaration(platform::elementsOfFVF(kMeshVertexFVF));
    }
    pickMesh = std::move(mesh);
    return true;
}

// ---- Frames and skinning ------------------------------------------------------

MeshFrame* findFrame(MeshFrame* root, const std::wstring& name) {
    // Depth first: a frame, then everything below it, then its next sibling. With duplicate names
    // the first in that order wins, and a null root gives null.
    for (MeshFrame* frame = root; frame; frame = frame->sibling) {
        if (frame->name == name) return frame;
        if (MeshFrame* found = findFrame(frame->firstChild, name)) return found;
    }
    return nullptr;
}

// Blends each vertex over up to four bones, always starting from source, so errors do not build up
// from frame to frame. The matrices are used as passed: boneOffsets is not applied here, so the
// caller must already have combined it in, and must supply boneCount() matrices. Only the CPU
// vertices of target change; updateVertices has to follow before drawing from existing buffers.
bool SkinInfo::updateSkinnedMesh(const D3DXMATRIX* boneMatrices, const CpuMesh& source, CpuMesh& target) const {
    if (!boneMatrices || source.vertices.size() != target.vertices.size() ||
        vertexBones.size() != source.vertices.size() || vertexWeights.size() != source.vertices.size())
        return false;
    for (size_t i = 0; i < source.vertices.size(); ++i) {
        D3DXVECTOR3 position(0, 0, 0), normal(0, 0, 0);
        for (int slot = 0; slot < 4; ++slot) {
            const float weight = vertexWeights[i][slot];
            const uint8_t bone = vertexBones[i][slot];
            // Unused slots carry weight 0, and bone numbers beyond the skin's list are ignored.
            if (weight == 0.0f || bone >= boneCount()) continue;
            D3DXVECTOR3 p, n;
            D3DXVec3TransformCoord(&p, &source.vertices[i].position, &boneMatrices[bone]);
            D3DXVec3TransformNormal(&n, &source.vertices[i].normal, &boneMatrices[bone]);
            // Weights are not rescaled, so they need to sum to 1. With weights 0.75 and 0.25,
            // bones that move x to 4 and 8 give 3 + 2 = 5.
            position = position + p * weight;
            normal = normal + n * weight;
        }
        target.vertices[i].position = position;
        D3DXVec3Normalize(&target.vertices[i].normal, &normal);
    }
    return true;
}

// ---- Animation -------------------------------------------------------------------

void AnimationSet::addKeys(const std::wstring& frame, std::vector<AnimationKey> keys) {
    // The search in sample relies on ascending times. Keys with equal times may end up in either
    // order.
    std::sort(keys.begin(), keys.end(), [](const AnimationKey& a, const AnimationKey& b) { return a.time < b.time; });
    channels_.emplace_back(frame, std::move(keys));
}

bool AnimationSet::sample(const std::wstring& frame, double position, AnimationKey& out) const {
    // The first non-empty channel with the frame's name decides; a second one added for the same
    // frame is not reached.
    for (const auto& [name, keys] : channels_) {
        if (name != frame || keys.empty()) continue;
        // Wraps the position into the period. With a period of 2, position 5 becomes 1 and -0.5
        // becomes 1.5; a position that is not finite becomes 0.
        double local = std::fmod(position, period_);
        if (!(local >= 0)) local = std::isfinite(local) ? local + period_ : 0.0;
        if (local <= keys.front().time || keys.size() == 1) {
            out = keys.front();
            return true;
        }
        for (size_t i = 1; i < keys.size(); ++i) {
            // The first key at or after local ends the segment, and the key before it is strictly
            // earlier. With keys at 1 and 3, local 1.5 gives f = 0.25.
            if (local > keys[i].time) continue;
            const AnimationKey& a = keys[i - 1];
            const AnimationKey& b = keys[i];
            const double span = b.time - a.time;
            const float f = span > 0 ? static_cast<float>((local - a.time) / span) : 0.0f;
            out.time = local;
            out.translation = a.translation + (b.translation - a.translation) * f;
            out.scale = a.scale + (b.scale - a.scale) * f;
            D3DXQUATERNION qb = b.rotation;
            // A quaternion and its negation are the same rotation. Flipping one when the dot
            // product is negative makes the blend take the shorter way round.
            if (a.rotation.x * qb.x + a.rotation.y * qb.y + a.rotation.z * qb.z + a.rotation.w * qb.w < 0)
                qb = D3DXQUATERNION(-qb.x, -qb.y, -qb.z, -qb.w);
            D3DXQUATERNION q(a.rotation.x + (qb.x - a.rotation.x) * f, a.rotation.y + (qb.y - a.rotation.y) * f,
                             a.rotation.z + (qb.z - a.rotation.z) * f, a.rotation.w + (qb.w - a.rotation.w) * f);
            // A component-wise blend is shorter than unit length, so it is normalised before it
            // can serve as a rotation.
            D3DXQuaternionNormalize(&out.rotation, &q);
            return true;
        }
        // Past the last key the pose is held until the period ends; there is no blend back to the
        // first key.
        out = keys.back();
        return true;
    }
    return false;
}

// Negative limits become 0 and the track count is held to 0 through kMaxTracks, so asking for 25
// tracks gives 10. Tracks begin disabled and without a set.
AnimationController::AnimationController(int maxOutputs, int maxSets, int maxTracks, int maxEvents)
    : maxOutputs_(std::max(0, maxOutputs)), maxSets_(std::max(0, maxSets)), maxEvents_(std::max(0, maxEvents)),
      tracks_(static_cast<size_t>(std::clamp(maxTracks, 0, kMaxTracks))) {}

// The controller stores the bare pointer, so the frame must outlive it. Once maxOutputs_ frames
// are registered, further ones are refused.
bool AnimationController::registerOutput(MeshFrame* frame) {
    if (!frame || static_cast<int>(outputs_.size()) >= maxOutputs_) return false;
    outputs_.push_back(frame);
    return true;
}

bool AnimationController::registerAnimationSet(std::shared_ptr<AnimationSet> set) {
    if (!set || static_cast<int>(sets_.size()) >= maxSets_) return false;
    sets_.push_back(std::move(set));
    return true;
}

// The set need not be registered first, and null empties the track. The track's position, speed
// and weight carry over to the new set.
bool AnimationController::setTrackAnimationSet(int track, std::shared_ptr<AnimationSet> set) {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return false;
    tracks_[track].set = std::move(set);
    return true;
}

AnimationSet* AnimationController::getTrackAnimationSet(int track) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return nullptr;
    return tracks_[track].set.get();
}

bool AnimationController::getTrackDesc(int track, TrackDesc& out) const {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return false;
    out = tracks_[track].desc;
    return true;
}

// Replaces all settings at once, including position and enabled; to change one field, read the
// record with getTrackDesc first.
bool AnimationController::setTrackDesc(int track, const TrackDesc& desc) {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return false;
    tracks_[track].desc = desc;
    return true;
}

bool AnimationController::setTrackEnable(int track, bool enabled) {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return false;
    tracks_[track].desc.enabled = enabled;
    return true;
}

bool AnimationController::setTrackPosition(int track, double position) {
    if (track < 0 || track >= static_cast<int>(tracks_.size())) return false;
    tracks_[track].desc.position = position;
    return true;
}

void AnimationController::advanceTime(double delta) {
    // One NaN or infinite delta would otherwise stay in time_ and the track positions for good.
    if (!std::isfinite(delta)) delta = 0;
    time_ += delta;
    // Positions grow without wrapping here; sample folds them into each set's own period, so
    // tracks with different periods can run side by side.
    for (Track& track : tracks_)
        if (track.desc.enabled) track.desc.position += delta * track.desc.speed;
    for (MeshFrame* frame : outputs_) {
        float total = 0;
        D3DXVECTOR3 translation(0, 0, 0), scale(0, 0, 0);
        D3DXQUATERNION rotation(0, 0, 0, 0);
        for (const Track& track : tracks_) {
            AnimationKey key;
            if (!track.desc.enabled || !track.set || track.desc.weight <= 0 ||
                !track.set->sample(frame->name, track.desc.position, key))
                continue;
            const float weight = track.desc.weight;
            // Aligns each key with the sum so far, so that opposite signs of the same rotation do
            // not cancel. For the first key the sum is zero, so it is never flipped.
            if (rotation.x * key.rotation.x + rotation.y * key.rotation.y + rotation.z * key.rotation.z +
                    rotation.w * key.rotation.w < 0)
                key.rotation = D3DXQUATERNION(-key.rotation.x, -key.rotation.y, -key.rotation.z, -key.rotation.w);
            rotation = D3DXQUATERNION(rotation.x + key.rotation.x * weight, rotation.y + key.rotation.y * weight,
                                      rotation.z + key.rotation.z * weight, rotation.w + key.rotation.w * weight);
            translation = translation + key.translation * weight;
            scale = scale + key.scale * weight;
            total += weight;
        }
        // A frame that no active track animates keeps its previous matrix.
        if (total <= 0) continue;
        // Dividing by the total makes the weights relative: weights 1 and 3 with x at 0 and 8 give
        // 24 / 4 = 6. The rotation is normalised instead, which removes the same factor.
        translation = translation * (1.0f / total);
        scale = scale * (1.0f / total);
        D3DXQuaternionNormalize(&rotation, &rotation);
        D3DXMATRIX scaling, turning, moving, partial;
        D3DXMatrixScaling(&scaling, scale.x, scale.y, scale.z);
        D3DXMatrixRotationQuaternion(&turning, &rotation);
        D3DXMatrixTranslation(&moving, translation.x, translation.y, translation.z);
        // Scale comes first, then rotation, then translation, so the offset is neither scaled nor
        // turned. Only the local matrix is written; the combined matrices must be updated
        // afterwards.
        D3DXMatrixMultiply(&partial, &scaling, &turning);
        D3DXMatrixMultiply(&frame->transformation, &partial, &moving);
    }
}

// Sets are shared, and the copy writes into the very same frames as the original. Objects using
// clones of one controller therefore have to re-apply their own pose before using the frames.
// Smaller limits silently drop surplus outputs, sets and tracks. Track positions are copied, but
// the copy's own time starts at 0.
std::unique_ptr<AnimationController> AnimationController::clone(int maxOutputs, int maxSets, int maxTracks,
                                                                int maxEvents) const {
    auto copy = std::make_unique<AnimationController>(maxOutputs, maxSets, maxTracks, maxEvents);
    for (MeshFrame* frame : outputs_) copy->registerOutput(frame);
    for (const auto& set : sets_) copy->registerAnimationSet(set);
    for (size_t t = 0; t < copy->tracks_.size() && t < tracks_.size(); ++t) copy->tracks_[t] = tracks_[t];
    return copy;
}

// ---- AnimatedMeshResource ---------------------------------------------------------

AnimatedMeshResource::~AnimatedMeshResource() = default;

namespace {

// The search for each bone starts at the fixed root, since a bone may sit anywhere in the
// hierarchy, while frame walks the siblings and children.
void linkBones(MeshFrame* root, MeshFrame* frame, size_t& largest) {
    for (; frame; frame = frame->sibling) {
        for (MeshContainer* container = containersOf(*frame); container; container = container->next) {
            if (!container->skin) continue;
            container->boneCombined.clear();
            for (const std::wstring& bone : container->skin->boneNames) {
                MeshFrame* driver = findFrame(root, bone);
                // A bone without a frame still takes a null entry, which keeps boneCombined
                // parallel to boneNames; readers must check for it. The stored addresses stay
                // valid because frames are allocated one by one and do not move when the list
                // grows.
                container->boneCombined.push_back(driver ? &driver->combined : nullptr);
            }
            largest = std::max(largest, container->skin->boneCount());
        }
        linkBones(root, frame->firstChild, largest);
    }
}

void collectPositions(MeshFrame* frame, std::vector<D3DXVECTOR3>& out) {
    for (; frame; frame = frame->sibling) {
        for (MeshContainer* container = containersOf(*frame); container; container = container->next) {
            // A skinned container's drawn mesh may hold any pose, so the unskinned source is
            // preferred for the bounds.
            const CpuMesh* mesh = container->sourceMesh ? container->sourceMesh.get() : container->mesh.get();
            if (!mesh) continue;
            for (const MeshVertex& vertex : mesh->vertices) {
                D3DXVECTOR3 p = vertex.position;
                // Rigid vertices are moved by their frame's combined matrix, while skinned ones
                // are taken as stored.
                if (!container->skin) D3DXVec3TransformCoord(&p, &vertex.position, &frame->combined);
                out.push_back(p);
            }
        }
        collectPositions(frame->firstChild, out);
    }
}

} // namespace

MeshFrame* AnimatedMeshResource::addFrame(const std::wstring& name, MeshFrame* parent) {
    frames_.push_back(std::make_unique<MeshFrame>());
    MeshFrame* frame = frames_.back().get();
    frame->name = name;
    D3DXMatrixIdentity(&frame->transformation);
    D3DXMatrixIdentity(&frame->combined);
    // New frames go to the end of the parent's child list. Without a parent the first becomes the
    // root and later ones its siblings, so there may be several top-level frames.
    MeshFrame** link = parent ? &parent->firstChild : &root;
    while (*link) link = &(*link)->sibling;
    *link = frame;
    return frame;
}

// Appends to the frame's list, so containers are visited in the order they were added. The
// resource keeps ownership; the returned pointer is for filling in.
MeshContainer* AnimatedMeshResource::addContainer(MeshFrame& frame) {
    containers_.push_back(std::make_unique<MeshContainer>());
    MeshContainer* container = containers_.back().get();
    MeshContainer** link = reinterpret_cast<MeshContainer**>(&frame.meshContainer);
    while (*link) link = &(*link)->next;
    *link = container;
    return container;
}

// Run this once all frames, containers and skins are in place, and again after changing them;
// repeating it rebuilds the links. Without any vertices the bounds keep their former values.
void AnimatedMeshResource::finishHierarchy() {
    if (!root) return;
    const D3DXMATRIX identity = identityMatrix();
    // The combined matrices must be current before collectPositions reads them.
    updateFrameMatrices(root, root, &identity);
    size_t largest = 0;
    linkBones(root, root, largest);
    // Sized for the largest skin, so one scratch array serves each container in turn.
    boneMatrices.assign(largest, identity);
    std::vector<D3DXVECTOR3> positions;
    collectPositions(root, positions);
    if (positions.empty()) return;
    D3DXComputeBoundingBox(positions.data(), static_cast<unsigned>(positions.size()), sizeof(D3DXVECTOR3), &boxMin,
                           &boxMax);
    D3DXComputeBoundingSphere(positions.data(), static_cast<unsigned>(positions.size()), sizeof(D3DXVECTOR3),
                              &sphereCentre, &sphereRadius);
    sphereRadiusSq = sphereRadius * sphereRadius;
}

// ---- Store ----------------------------------------------------------------------------

MeshResource* MeshDataStore::findMesh(const std::wstring& name) const {
    // A linear search in which the earliest added of several equal names wins. No reference is
    // added, so a caller that keeps the pointer must take its own.
    for (MeshResource* mesh : meshes_)
        if (mesh->getName() == name) return mesh;
    return nullptr;
}

AnimatedMeshResource* MeshDataStore::findAnimatedMesh(const std::wstring& name) const {
    for (AnimatedMeshResource* mesh : animated_)
        if (mesh->getName() == name) return mesh;
    return nullptr;
}

// Each list is emptied before its references are dropped, so code that consults it during a
// release does not find a mesh that is going away. Objects holding their own reference keep their
// mesh.
void MeshDataStore::clear() {
    std::vector<MeshResource*> meshes;
    meshes.swap(meshes_);
    for (MeshResource* mesh : meshes) mesh->decRefCount();
    std::vector<AnimatedMeshResource*> animated;
    animated.swap(animated_);
    for (AnimatedMeshResource* mesh : animated) mesh->decRefCount();
}

MeshDataStore& meshDataStore() {
    // Created on the first call and destroyed at program exit, where its destructor drops whatever
    // references are left.
    static MeshDataStore store;
    return store;
}

} // namespace Velkor
