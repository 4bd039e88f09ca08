/*
 * Draws a mesh whose frames are moved by an animation controller. Objects using the same mesh
 * share its frames and bone matrices, but each has its own controller clone, so each keeps its own
 * playing position. An update advances the controller, recomputes the frame matrices and signals
 * finished cycles. Because another object may have changed the frames since, drawing restores this
 * object's pose before it walks the frame tree. Skinned containers are deformed on the CPU into
 * world space, rigid ones are placed by their frame's matrix.
 */
#include "AnimatedMeshObjekt.h"

#include "Camera.h"
#include "Clock.h"
#include "Effect.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "MarkupValues.h"
#include "MeshObjekt.h"
#include "MeshResource.h"
#include "ObjektFactory.h"
#include "RenderDevice.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLNode.h"

#include <cfloat>
#include <cmath>

namespace Velkor {

namespace {

bool isWhole(double value) { return value == std::trunc(value); }

} // namespace

// Takes positions measured in periods and tells whether a whole number was passed: 0.9 to 1.1 is
// true, 0.2 to 0.8 is false. A change of sign counts as well, since -0.1 and 0.1 both truncate to
// 0. Several cycles in one step, such as 0.5 to 3.5, still give a single true.
bool completedCycle(double before, double after) {
    // A period of 0 makes the caller's division infinite or not a number; such a track never
    // reports a cycle.
    if (!std::isfinite(before) || !std::isfinite(after)) return false;
    if (after * before < 0) return true;
    return std::trunc(after) != std::trunc(before) && !isWhole(after) && !isWhole(before);
}

AnimatedMeshObjekt::AnimatedMeshObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner) {
    readAnimeshData(element);
    techniqueForPass(0, 0);
}

AnimatedMeshObjekt::AnimatedMeshObjekt(const AnimatedMeshObjekt& other)
    : BaseObjekt(other), mesh_(other.mesh_), bumpAmount_(other.bumpAmount_), bumpTexture_(other.bumpTexture_),
      reflectionAmount_(other.reflectionAmount_), reflectionTexture_(other.reflectionTexture_),
      specularAmount_(other.specularAmount_), specularPower_(other.specularPower_),
      shadowFactor_(other.shadowFactor_), ownBumpTexture_(other.ownBumpTexture_),
      ownReflectionTexture_(other.ownReflectionTexture_) {
    // The pointer was copied, so the copy needs its own reference for the destructor to release.
    if (mesh_) mesh_->incRefCount();
    // Cloned from the mesh's controller and not from the other object's, so the copy does not take
    // over the other's playing position.
    cloneController();
}

AnimatedMeshObjekt::~AnimatedMeshObjekt() {
    // The controller goes before the mesh reference, because releasing that may free the frames
    // the controller works on.
    controller_.reset();
    onAnimationSetDone.disconnectAll();
    if (mesh_) mesh_->decRefCount();
}

// The reset comes first, so without a mesh or a mesh controller the object ends up with none.
void AnimatedMeshObjekt::cloneController() {
    controller_.reset();
    if (!mesh_ || !mesh_->controller) return;
    // The clone gets the same limits as its source, so it has room for everything the source can
    // hold.
    const AnimationController& source = *mesh_->controller;
    controller_ = source.clone(source.getMaxNumAnimationOutputs(), source.getMaxNumAnimationSets(),
                               source.getMaxNumTracks(), source.getMaxNumEvents());
}

void AnimatedMeshObjekt::readAnimeshData(const XMLNode& element) {
    if (const XMLNode* data = element.findChild(L"ANIMESH_DATA")) {
        if (const XMLAttribute* name = data->findAttribute(L"NAME")) {
            mesh_ = meshDataStore().findAnimatedMesh(name->getValue());
            // A name that is not found is only counted. The object then has no mesh, and
            // animation, bounds and drawing return early.
            if (mesh_)
                mesh_->incRefCount();
            else
                countMissingName(L"animated mesh", name->getValue());
        }
        reflectionAmount_ = readFloat(*data, L"REFLECTION_AMOUNT", reflectionAmount_);
        bumpAmount_ = readFloat(*data, L"BUMP_AMOUNT", bumpAmount_);
        specularAmount_ = readFloat(*data, L"SPECULAR_AMOUNT", specularAmount_);
        specularPower_ = readFloat(*data, L"SPECULAR_POWER", specularPower_);
        // Stored inverted: a SHADOW_RECEIVE of 0.3 gives a factor of 0.7, and writeToXml turns it
        // back into 0.3. Without the attribute the factor keeps its value.
        if (data->findAttribute(L"SHADOW_RECEIVE")) shadowFactor_ = 1.0f - readFloat(*data, L"SHADOW_RECEIVE", 1);
    }
    if (const XMLNode* textures = element.findChild(L"TEXTURES")) {
        if (const XMLAttribute* name = textures->findAttribute(L"TEX_REFLECTION")) {
            reflectionTexture_ = lookUpTexture(name->getValue());
            // Set whenever the attribute is present, whatever the lookup returns. From then on
            // setMaterialGroup no longer uses the materials' own reflection textures.
            ownReflectionTexture_ = true;
        }
        if (const XMLAttribute* name = textures->findAttribute(L"TEX_BUMP")) {
            bumpTexture_ = lookUpTexture(name->getValue());
            ownBumpTexture_ = true;
        }
    }
    // Has to follow the mesh lookup, since the clone is taken from that mesh.
    cloneController();
}

// Writes its type word and settings, so a saved file loads the same object.
void AnimatedMeshObjekt::writeToXml(XMLNode& element) {
    BaseObjekt::writeToXml(element);
    writeTypeWord(element, L"ANI_MESH");
    auto* data = new XMLNode(L"ANIMESH_DATA");
    if (mesh_) data->addAttribute(new XMLAttribute(L"NAME", mesh_->getName()));
    data->addAttribute(new XMLAttribute(L"REFLECTION_AMOUNT", reflectionAmount_));
    data->addAttribute(new XMLAttribute(L"BUMP_AMOUNT", bumpAmount_));
    data->addAttribute(new XMLAttribute(L"SPECULAR_AMOUNT", specularAmount_));
    data->addAttribute(new XMLAttribute(L"SPECULAR_POWER", specularPower_));
    data->addAttribute(new XMLAttribute(L"SHADOW_RECEIVE", 1.0f - shadowFactor_));
    element.addChild(data);
    if (!reflectionTexture_ && !bumpTexture_) return;
    // Adds to an existing TEXTURES element where there is one, because reading looks at a single
    // child of that name.
    XMLNode* textures = element.findChild(L"TEXTURES");
    if (!textures) {
        textures = new XMLNode(L"TEXTURES");
        element.addChild(textures);
    }
    if (reflectionTexture_) textures->addAttribute(new XMLAttribute(L"TEX_REFLECTION", reflectionTexture_->getName()));
    if (bumpTexture_) textures->addAttribute(new XMLAttribute(L"TEX_BUMP", bumpTexture_->getName()));
}

void AnimatedMeshObjekt::update(Camera& camera, int ignored) {
    BaseObjekt::update(camera, ignored);
    // Without an engine the step is 0, which still refreshes the frame matrices but moves no
    // track.
    const double step = engine_ ? engine_->getPerfTimer().getGameDelta() : 0.0;
    advanceAnimation(step);
}

// Negative, infinite or undefined steps count as 0, and long ones are cut to kLongestStep, so a
// stall does not make the animation leap.
void AnimatedMeshObjekt::advanceAnimation(double seconds) {
    if (!mesh_ || !controller_) return;
    if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
    if (seconds > kLongestStep) seconds = kLongestStep;
    TrackDesc before[kWatchedTracks];
    bool watched[kWatchedTracks] = {};
    // The positions must be taken before the time advances. Tracks without a set or a description
    // stay unwatched, which keeps their unfilled entry from being read below.
    for (int track = 0; track < kWatchedTracks; ++track)
        if (controller_->getTrackAnimationSet(track)) watched[track] = controller_->getTrackDesc(track, before[track]);
    controller_->advanceTime(seconds);
    // Passing world_ at the root puts the object's placement into each frame's combined matrix;
    // drawContainer relies on that.
    if (mesh_->root) updateFrameMatrices(mesh_->root, mesh_->root, &world_);
    for (int track = 0; track < kWatchedTracks; ++track) {
        AnimationSet* set = controller_->getTrackAnimationSet(track);
        TrackDesc after;
        // The set is fetched again after the advance. A track that has lost its set or is now
        // disabled sends no signal.
        if (!set || !watched[track] || !controller_->getTrackDesc(track, after) || !after.enabled) continue;
        const double period = set->getPeriod();
        // Dividing by the period turns seconds into cycles: with a period of 2, going from 1.9 to
        // 2.1 is 0.95 to 1.05 and emits.
        if (completedCycle(before[track].position / period, after.position / period))
            onAnimationSetDone.emit(*this, track, set);
    }
}

// Transforms the box stored in the mesh by the world matrix. The controller's pose is not
// consulted, and without a mesh the old box stays.
void AnimatedMeshObjekt::computeBounds() {
    if (!mesh_) return;
    D3DXVECTOR3 min, max;
    transformBox(mesh_->boxMin, mesh_->boxMax, world_, min, max);
    worldBox_.setMinMax(min, max);
}

void AnimatedMeshObjekt::computeBoundingSphere() {
    if (!mesh_) return;
    D3DXVECTOR3 centre;
    float radius = 0;
    transformSphere(mesh_->sphereCentre, mesh_->sphereRadius, world_, scale_, centre, radius);
    boundingSphere_.set(centre, radius);
}

// The world matrix is a parameter because it differs by container: identity for skinned ones, the
// frame's combined matrix for rigid ones.
void AnimatedMeshObjekt::setObjectMatrices(Camera& camera, const D3DXMATRIX& world) {
    Effect& effect = *activeEffect_;
    D3DXMATRIX worldView, worldViewProjection;
    D3DXMatrixMultiply(&worldView, &world, &camera.getView());
    D3DXMatrixMultiply(&worldViewProjection, &worldView, &camera.getProjection());
    effect.setMatrix(L"g_World", world);
    effect.setMatrix(L"g_WorldView", worldView);
    effect.setMatrix(L"g_ViewInv", camera.getInverseView());
    // The transposed inverse keeps normals perpendicular to their surface when the scaling is
    // uneven.
    effect.setMatrixTranspose(L"g_WorldTransposeInv", inverseOrIdentity(world));
    effect.setMatrix(L"g_WorldViewProjection", worldViewProjection);
    // The device's own geometry program places what no shader program draws.
    if (platform::RenderDevice* device = platform::renderDevice()) device->setGeometryTransform(worldViewProjection.m);
}

void AnimatedMeshObjekt::draw(Camera& camera) {
    if (!mesh_ || !activeEffect_) return;
    Effect& effect = *activeEffect_;
    setObjectMatrices(camera, world_);
    effect.setFloat(L"g_SpecExpon", specularPower_);
    effect.setFloat(L"g_Ks", specularAmount_);
    effect.setFloat(L"g_Shadow", shadowFactor_);
    effect.setVector(L"g_MaskColor", maskColor_);
    if (bumpTexture_) {
        setTexture(effect, L"g_BumpTextur", bumpTexture_);
        effect.setFloat(L"g_Bump", bumpAmount_);
    } else {
        // Effect values outlast a draw, so the amount is set to 0 explicitly; otherwise the
        // previous object's bump strength would still apply.
        effect.setFloat(L"g_Bump", 0);
    }
    if (useStandardEnv_)
        setTexture(effect, L"g_CubeMap", nullptr);
    else if (skyCube_)
        setTexture(effect, L"g_CubeMap", skyCube_);
    if (reflectionTexture_) {
        setTexture(effect, L"g_RefTextur", reflectionTexture_);
        effect.setFloat(L"g_Kr", reflectionAmount_);
    } else {
        effect.setFloat(L"g_Kr", 0);
    }
    const D3DXVECTOR4 farDistances = farDistEnabled_ ? D3DXVECTOR4(farDist_[0], farDist_[1], farDist_[2], farDist_[3])
                                                     : D3DXVECTOR4(0, 0, FLT_MAX, FLT_MAX);
    effect.setVector(L"g_fardist", farDistances);
    effect.setValue(L"g_CameraPosWorld", &cameraPosition_, sizeof cameraPosition_);
    // The frames are shared: put this object's pose back into them first.
    if (controller_) {
        // Advancing by 0 writes the pose without moving the time. It bypasses advanceAnimation, so
        // drawing emits no cycle signal.
        controller_->advanceTime(0);
        if (mesh_->root) updateFrameMatrices(mesh_->root, mesh_->root, &world_);
    }
    drawFrame(camera, mesh_->root);
}

// Visits the whole tree through sibling and first child. The combined matrices are already
// computed, so the visiting order does not affect where a part appears.
void AnimatedMeshObjekt::drawFrame(Camera& camera, MeshFrame* frame) {
    if (!frame) return;
    for (MeshContainer* container = containersOf(*frame); container; container = container->next)
        drawContainer(camera, *frame, *container);
    drawFrame(camera, frame->sibling);
    drawFrame(camera, frame->firstChild);
}

void AnimatedMeshObjekt::setMaterialGroup(const MeshContainer& container, size_t index) {
    Effect& effect = *activeEffect_;
    static const MeshMaterial kNoMaterial;
    // An index beyond the material list falls back to a default material. That one is static, so
    // the reference stays valid.
    const MeshMaterial& material = index < container.materials.size() ? container.materials[index] : kNoMaterial;
    if (material.diffuseTexture) {
        setTexture(effect, L"g_Textur", material.diffuseTexture);
        // With a texture only the object's alpha is passed on. Without one the material's diffuse
        // colour is used and both alphas multiply: 0.5 and 0.5 give 0.25.
        effect.setVector(L"g_materialcolor", D3DXVECTOR4(0, 0, 0, alpha_));
    } else {
        setTexture(effect, L"g_Textur", nullptr);
        const ColourValue& diffuse = material.colours.diffuse;
        effect.setVector(L"g_materialcolor", D3DXVECTOR4(diffuse.r, diffuse.g, diffuse.b, diffuse.a * alpha_));
    }
    // Runs for each group, so the flag keeps the object's own bump texture, set once in draw(),
    // from being replaced by the material's.
    if (!ownBumpTexture_) {
        setTexture(effect, L"g_BumpTextur", material.bumpTexture);
        effect.setFloat(L"g_Bump", material.bumpTexture ? bumpAmount_ : 0.0f);
    }
    if (!ownReflectionTexture_) {
        setTexture(effect, L"g_RefTextur", material.reflectionTexture);
        effect.setFloat(L"g_Kr", material.reflectionTexture ? reflectionAmount_ : 0.0f);
    }
}

void AnimatedMeshObjekt::drawContainer(Camera& camera, MeshFrame& frame, MeshContainer& container) {
    Effect& effect = *activeEffect_;
    platform::RenderDevice* device = platform::renderDevice();
    if (!container.mesh) return;
    if (container.skin) {
        if (mesh_->suppressSkinned || !container.sourceMesh) return;
        const SkinInfo& skin = *container.skin;
        // The matrix buffer belongs to the mesh and is refilled for each container. It only grows
        // here, so it may hold more entries than this skin has bones.
        if (mesh_->boneMatrices.size() < skin.boneCount()) mesh_->boneMatrices.resize(skin.boneCount());
        for (size_t bone = 0; bone < skin.boneCount(); ++bone) {
            const D3DXMATRIX* driver = bone < container.boneCombined.size() ? container.boneCombined[bone] : nullptr;
            // The offset takes a vertex into the bone's space, then the driving matrix carries it
            // into the world. A bone without a driver uses its offset alone.
            if (driver)
                D3DXMatrixMultiply(&mesh_->boneMatrices[bone], &skin.boneOffsets[bone], driver);
            else
                mesh_->boneMatrices[bone] = skin.boneOffsets[bone];
        }
        // The skinned vertices come out in world space already; using world_ here would apply the
        // placement twice.
        setObjectMatrices(camera, identityMatrix());
        // Reads from the undeformed source mesh and writes to the drawn one, so deformations do
        // not add up from frame to frame.
        if (!skin.updateSkinnedMesh(mesh_->boneMatrices.data(), *container.sourceMesh, *container.mesh)) return;
        if (device) {
            // With a vertex buffer present only the vertices are renewed; otherwise the mesh is
            // uploaded first.
            if (container.mesh->vertexBuffer)
                container.mesh->updateVertices(*device);
            else
                container.mesh->upload(*device);
        }
        for (const AttributeRange& range : container.mesh->ranges) {
            setMaterialGroup(container, range.attribId);
            // Must come after the group's values are set and before the draw, so that this subset
            // is drawn with them.
            effect.commitChanges();
            if (device) container.mesh->drawSubset(*device, range.attribId);
        }
        return;
    }
    // The combined matrix already contains world_, so it serves as the full world matrix.
    setObjectMatrices(camera, frame.combined);
    // The material index is also the subset number, so a rigid container without materials draws
    // nothing.
    for (size_t material = 0; material < container.materials.size(); ++material) {
        setMaterialGroup(container, material);
        effect.commitChanges();
        if (device) container.mesh->drawSubset(*device, static_cast<uint32_t>(material));
    }
}

} // namespace Velkor

// The type word must equal the one writeToXml writes, or saved objects would not load as this
// type.
VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_ani_mesh, L"ANI_MESH", Velkor::AnimatedMeshObjekt);
