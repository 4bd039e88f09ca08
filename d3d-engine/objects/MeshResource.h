#pragma once
// Shared mesh data the world objects draw: static meshes (materials, subsets,
// attribute ranges, device buffers and a CPU copy for ray picks) and animated
// meshes (a frame hierarchy with mesh containers, skin data and a template
// animation controller each object clones). Both live in the device's mesh
// store, reference counted and found by exact name.

#include "D3DXMath.h"
#include "DeviceGeometry.h"
#include "NamedObject.h"
#include "Primitives.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkor {

class BaseTexture;
namespace platform {
class RenderDevice;
}

struct ColourValue {
    float r = 0, g = 0, b = 0, a = 0;
};

// The lighting record of one material.
struct MaterialColours {
    ColourValue diffuse, ambient, specular, emissive;
    float power = 0;
};

// One material of a mesh: its textures (plain pointers into the texture
// manager, null when none) and colours.
struct MeshMaterial {
    BaseTexture* diffuseTexture = nullptr;
    BaseTexture* bumpTexture = nullptr;
    BaseTexture* reflectionTexture = nullptr;
    MaterialColours colours;
};

struct AttributeRange {
    uint32_t attribId = 0, faceStart = 0, faceCount = 0, vertexStart = 0, vertexCount = 0;
};

// Vertex of every mesh built here: position, normal, one texture coordinate.
struct MeshVertex {
    D3DXVECTOR3 position, normal;
    float u = 0, v = 0;
};
constexpr uint32_t kMeshVertexFVF = platform::FVF_XYZ | platform::FVF_NORMAL | platform::FVF_TEX1;

// Triangles on the CPU with their attribute ranges: what a ray test reads and
// what a skinned mesh rewrites before it is uploaded. Drawn per attribute id
// through device buffers made on first draw.
class CpuMesh {
public:
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices; // three per face
    std::vector<uint32_t> faceAttributes;
    std::vector<AttributeRange> ranges;

    // Nearest hit of the ray, in the ray's units; false when it misses.
    bool intersect(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, float* distance) const;
    // Ranges from the face attributes (faces sorted by attribute first).
    void buildRanges();
    // Creates the buffers (vertex buffer dynamic, so skinning may rewrite it).
    bool upload(platform::RenderDevice& device);
    // Rewrites the vertex buffer from the vertices.
    bool updateVertices(platform::RenderDevice& device);
    // Binds the buffers and draws the faces of one attribute id.
    bool drawSubset(platform::RenderDevice& device, uint32_t attribId);
    void releaseBuffers(platform::RenderDevice* device);
    ~CpuMesh();

    platform::BufferId vertexBuffer = 0, indexBuffer = 0;
    platform::RenderDevice* owner = nullptr;
};

class MeshResource : public NamedObject {
public:
    explicit MeshResource(const std::wstring& name) : NamedObject(name) {}
    ~MeshResource() override;

    std::vector<MeshMaterial> materials;     // by attribute id
    std::vector<uint32_t> subsetAttributes;  // subset i draws attribute id subsetAttributes[i]
    std::vector<int> remap;                  // empty: none; negative: subset not drawn
    std::vector<AttributeRange> attributes;
    platform::BufferId vertexBuffer = 0, indexBuffer = 0;
    unsigned stride = sizeof(MeshVertex);
    platform::DeclarationId declaration = 0;
    std::unique_ptr<CpuMesh> pickMesh; // may be null
    D3DXVECTOR3 boxMin{}, boxMax{};
    D3DXVECTOR3 sphereCentre{};
    float sphereRadius = 0, sphereRadiusSq = 0;

    // Fills buffers, declaration, attribute table, subset list and bounds from
    // a CPU mesh, which is kept for ray picks.
    bool buildFrom(std::unique_ptr<CpuMesh> mesh, platform::RenderDevice* device);

private:
    platform::RenderDevice* device_ = nullptr;
};

// ---- Animation ------------------------------------------------------------

struct MeshContainer;

inline D3DXMATRIX identityMatrix() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// The first frame of that name below and beside root, or null.
MeshFrame* findFrame(MeshFrame* root, const std::wstring& name);
// The mesh container list a frame carries.
inline MeshContainer* containersOf(const MeshFrame& frame) { return static_cast<MeshContainer*>(frame.meshContainer); }

// Per vertex up to four bones with weights.
struct SkinInfo {
    std::vector<std::wstring> boneNames;
    std::vector<D3DXMATRIX> boneOffsets;
    std::vector<std::array<uint8_t, 4>> vertexBones;
    std::vector<std::array<float, 4>> vertexWeights;
    size_t boneCount() const { return boneNames.size(); }
    // Writes the skinned positions and normals of source into target.
    bool updateSkinnedMesh(const D3DXMATRIX* boneMatrices, const CpuMesh& source, CpuMesh& target) const;
};

struct MeshContainer {
    std::wstring name;
    std::unique_ptr<CpuMesh> mesh;           // drawn; rewritten by skinning
    std::vector<MeshMaterial> materials;
    std::unique_ptr<SkinInfo> skin;          // null: rigid, drawn with its frame's matrix
    std::unique_ptr<CpuMesh> sourceMesh;     // skinned: the unskinned vertices
    std::vector<const D3DXMATRIX*> boneCombined; // skinned: each bone's frame matrix
    MeshContainer* next = nullptr; // owned by the resource
};

// Key frames of one frame: rotation, translation and scale at times in seconds.
struct AnimationKey {
    double time = 0;
    D3DXQUATERNION rotation{0, 0, 0, 1};
    D3DXVECTOR3 translation{0, 0, 0};
    D3DXVECTOR3 scale{1, 1, 1};
};

class AnimationSet {
public:
    AnimationSet(std::wstring name, double period) : name_(std::move(name)), period_(period > 0 ? period : 1.0) {}
    const std::wstring& getName() const { return name_; }
    double getPeriod() const { return period_; }
    // Keys of a frame, ascending in time within one period.
    void addKeys(const std::wstring& frame, std::vector<AnimationKey> keys);
    // The frame's transform at a track position (looping); false when the set
    // does not animate that frame.
    bool sample(const std::wstring& frame, double position, AnimationKey& out) const;
    const std::vector<std::pair<std::wstring, std::vector<AnimationKey>>>& channels() const { return channels_; }

private:
    std::wstring name_;
    double period_;
    std::vector<std::pair<std::wstring, std::vector<AnimationKey>>> channels_;
};

struct TrackDesc {
    float weight = 1.0f;
    float speed = 1.0f;
    double position = 0;
    bool enabled = false;
};

// Plays animation sets on tracks into the frames registered as outputs.
class AnimationController {
public:
    static constexpr int kMaxTracks = 10;
    AnimationController(int maxOutputs, int maxSets, int maxTracks, int maxEvents);

    int getMaxNumAnimationOutputs() const { return maxOutputs_; }
    int getMaxNumAnimationSets() const { return maxSets_; }
    int getMaxNumTracks() const { return static_cast<int>(tracks_.size()); }
    int getMaxNumEvents() const { return maxEvents_; }

    bool registerOutput(MeshFrame* frame);
    bool registerAnimationSet(std::shared_ptr<AnimationSet> set);
    bool setTrackAnimationSet(int track, std::shared_ptr<AnimationSet> set);
    AnimationSet* getTrackAnimationSet(int track) const;
    bool getTrackDesc(int track, TrackDesc& out) const;
    bool setTrackDesc(int track, const TrackDesc& desc);
    bool setTrackEnable(int track, bool enabled);
    bool setTrackPosition(int track, double position);

    // Moves every enabled track by delta x its speed, then writes the blended
    // pose into the output frames (a delta of 0 re-applies the pose).
    void advanceTime(double delta);
    double getTime() const { return time_; }

    // A fresh controller with the same outputs, sets and track settings.
    std::unique_ptr<AnimationController> clone(int maxOutputs, int maxSets, int maxTracks, int maxEvents) const;

private:
    struct Track {
        std::shared_ptr<AnimationSet> set;
        TrackDesc desc;
    };
    int maxOutputs_, maxSets_, maxEvents_;
    std::vector<MeshFrame*> outputs_;
    std::vector<std::shared_ptr<AnimationSet>> sets_;
    std::vector<Track> tracks_;
    double time_ = 0;
};

class AnimatedMeshResource : public NamedObject {
public:
    explicit AnimatedMeshResource(const std::wstring& name) : NamedObject(name) {}
    ~AnimatedMeshResource() override;

    D3DXVECTOR3 boxMin{}, boxMax{};
    D3DXVECTOR3 sphereCentre{};
    float sphereRadius = 0, sphereRadiusSq = 0;
    bool suppressSkinned = false;
    std::vector<D3DXMATRIX> boneMatrices; // scratch while drawing
    std::unique_ptr<AnimationController> controller; // the template
    MeshFrame* root = nullptr;

    // Frames and containers live here; the hierarchy links them.
    MeshFrame* addFrame(const std::wstring& name, MeshFrame* parent);
    MeshContainer* addContainer(MeshFrame& frame);

    // Links every skinned container's bones to their frames, sizes the bone
    // scratch buffer and computes the bounds from the rest pose.
    void finishHierarchy();

private:
    std::vector<std::unique_ptr<MeshFrame>> frames_;
    std::vector<std::unique_ptr<MeshContainer>> containers_;
};

// The device's store: static meshes first, animated ones second.
class MeshDataStore {
public:
    ~MeshDataStore() { clear(); }
    // The store takes the caller's reference.
    void addMesh(MeshResource* mesh) { meshes_.push_back(mesh); }
    void addAnimatedMesh(AnimatedMeshResource* mesh) { animated_.push_back(mesh); }
    MeshResource* findMesh(const std::wstring& name) const;
    AnimatedMeshResource* findAnimatedMesh(const std::wstring& name) const;
    const std::vector<MeshResource*>& meshes() const { return meshes_; }
    const std::vector<AnimatedMeshResource*>& animatedMeshes() const { return animated_; }
    void clear();

private:
    std::vector<MeshResource*> meshes_;
    std::vector<AnimatedMeshResource*> animated_;
};

// The store of the device in use.
MeshDataStore& meshDataStore();

} // namespace Velkor
