/*
 * Implements the scene object that shows a shared mesh: it reads its settings from an XML element
 * and writes them back, derives world bounds and ray hits from the mesh, and draws it subset by
 * subset. Mesh and textures are looked up by name, and the mesh is held through a reference count.
 * Settings on the object take precedence over the materials of the mesh, and draw applies them
 * before its subset loop. The live emissive amount can follow the lights, with the configured
 * amount kept aside to restore it. Drawing needs an active effect and pass kind set beforehand. At
 * the end the class is registered for its type words and as the default.
 */
#include "MeshObjekt.h"

#include "Camera.h"
#include "Effect.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "MarkupValues.h"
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


// Changes an attribute in place if the name is there, so writing TYPE after the base class has
// written the element does not leave two of them.
void setOrAddAttribute(XMLNode& node, const std::wstring& name, const std::wstring& value) {
    if (XMLAttribute* existing = node.findAttribute(name))
        existing->setValue(value);
    else
        node.addAttribute(new XMLAttribute(name, value));
}

// Integers in a list come from doubles: only finite values in range convert.
int clampedInt(double value, int fallback) {
    // Values that are not finite keep the setting, while finite ones out of range saturate:
    // 3000000000 becomes 2147483647.
    if (!std::isfinite(value)) return fallback;
    if (value >= 2147483647.0) return 2147483647;
    // The smallest int is written as a difference because 2147483648 on its own does not fit an
    // int.
    if (value <= -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(value);
}

} // namespace

// Without a ready device the lookup gives null, so an object can be read from its file before
// textures are available. Callers cannot tell this from an unknown name.
Texture2D* lookUpTexture(const std::wstring& name) {
    if (!D3DInterface::instance().isDeviceReady()) return nullptr;
    return D3DInterface::instance().getTextureManager().findTexture2D(name);
}

// The effect receives the 32-bit texture id rather than the object, and a null texture is passed
// as 0, which clears the slot.
void setTexture(Effect& effect, const wchar_t* name, BaseTexture* texture) {
    const uint32_t id = textureParameter(texture);
    effect.setValue(name, &id, sizeof id);
}

// Lets an unnamed XMLAttribute format each number, so values in a list are written the same way as
// single ones. Single spaces separate them, and readNumbersInto reads such lists back.
std::wstring joinNumbers(const float* values, size_t count) {
    std::wstring out;
    for (size_t i = 0; i < count; ++i) {
        if (i) out += L' ';
        out += XMLAttribute(L"", static_cast<double>(values[i])).getValue();
    }
    return out;
}

// A short list changes just its leading values: "0.3" read into two numbers sets the first and
// keeps the second. Surplus numbers are ignored, and a missing attribute changes nothing.
void readNumbersInto(const XMLNode& node, const wchar_t* key, float* values, size_t count) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    const std::vector<double> numbers = readNumberList(attribute->getValue());
    for (size_t i = 0; i < count && i < numbers.size(); ++i) values[i] = static_cast<float>(numbers[i]);
}

// Returns 0 for a null texture, for a type that is neither cube nor 2D, and for a 2D texture that
// has no native texture yet.
uint32_t textureParameter(BaseTexture* texture) {
    if (auto* cube = dynamic_cast<TextureCube*>(texture)) return cube->getD3DCubeTexture();
    auto* plain = dynamic_cast<Texture2D*>(texture);
    if (!plain) return 0;
    const NativeTexturePtr* native = plain->getNativeTexture();
    return native && *native ? (*native)->deviceTexture() : 0;
}

// A matrix that flattens an axis, such as a scale of 0, has no inverse and D3DX reports that with
// null. The identity keeps the shader input defined in that case.
D3DXMATRIX inverseOrIdentity(const D3DXMATRIX& world) {
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &world)) D3DXMatrixIdentity(&inverse);
    return inverse;
}

// All eight corners are transformed because a rotation can make any of them the extreme one. The
// result encloses the turned box and can be larger than the shape: a cube from -1 to 1 turned 45
// degrees about Y reaches about 1.414 in x and z.
void transformBox(const D3DXVECTOR3& min, const D3DXVECTOR3& max, const D3DXMATRIX& world, D3DXVECTOR3& outMin,
                  D3DXVECTOR3& outMax) {
    D3DXVECTOR3 corners[8];
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose max or min for x, y and z: i = 5 gives max.x, min.y,
        // max.z.
        const D3DXVECTOR3 corner((i & 1) ? max.x : min.x, (i & 2) ? max.y : min.y, (i & 4) ? max.z : min.z);
        D3DXVec3TransformCoord(&corners[i], &corner, &world);
    }
    D3DXComputeBoundingBox(corners, 8, sizeof(D3DXVECTOR3), &outMin, &outMax);
}

// The radius grows by the largest scale, so the sphere still covers the mesh when the axes differ.
// Absolute values handle mirrored axes: radius 2 with scale (1, -3, 2) gives 6. The scale passed
// in must match the one contained in the matrix.
void transformSphere(const D3DXVECTOR3& centre, float radius, const D3DXMATRIX& world, const D3DXVECTOR3& scale,
                     D3DXVECTOR3& outCentre, float& outRadius) {
    D3DXVec3TransformCoord(&outCentre, &centre, &world);
    const float largest = std::fmax(std::fabs(scale.x), std::fmax(std::fabs(scale.y), std::fabs(scale.z)));
    outRadius = radius * largest;
}

MeshObjekt::MeshObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner) {
    readMeshData(element);
    techniqueForPass(kPassRender, 0);
}

// Copies share the mesh and the texture pointers. The list is written out by hand, so a new member
// has to be added here, or clones will silently start with its default.
MeshObjekt::MeshObjekt(const MeshObjekt& other)
    : BaseObjekt(other), mesh_(other.mesh_), bumpAmount_(other.bumpAmount_),
      parallaxMinSamples_(other.parallaxMinSamples_), parallaxMaxSamples_(other.parallaxMaxSamples_),
      parallaxLodThreshold_(other.parallaxLodThreshold_), bumpTexture_(other.bumpTexture_),
      reflectionAmount_(other.reflectionAmount_), reflectionTexture_(other.reflectionTexture_),
      specularAmount_(other.specularAmount_), specularPower_(other.specularPower_),
      emissiveAmount_(other.emissiveAmount_), configuredEmissive_(other.configuredEmissive_),
      shadowFactor_(other.shadowFactor_), diffuseTexture_(other.diffuseTexture_),
      overrideDiffuse_(other.overrideDiffuse_), ownBumpTexture_(other.ownBumpTexture_),
      ownReflectionTexture_(other.ownReflectionTexture_), takeEmissiveParams_(other.takeEmissiveParams_),
      takeSpecularParams_(other.takeSpecularParams_), switchEmissiveOff_(other.switchEmissiveOff_) {
    parallaxAmount_[0] = other.parallaxAmount_[0];
    parallaxAmount_[1] = other.parallaxAmount_[1];
    for (int i = 0; i < 3; ++i) damageParams_[i] = other.damageParams_[i];
    // The copy takes its own reference, because its destructor gives one back.
    if (mesh_) mesh_->incRefCount();
}

MeshObjekt::~MeshObjekt() {
    if (mesh_) mesh_->decRefCount();
}

// Meant for construction: it takes a mesh reference at the end, and the destructor releases one. A
// second call on the same object would add another that nothing gives back. Most settings pass
// their current value as the default, so absent attributes leave them alone.
void MeshObjekt::readMeshData(const XMLNode& element) {
    if (const XMLNode* data = element.findChild(L"MESH_DATA")) {
        if (const XMLAttribute* name = data->findAttribute(L"NAME")) {
            mesh_ = meshDataStore().findMesh(name->getValue());
            // An unknown mesh is counted and the object lives on without one; bounds, ray tests
            // and drawing each check for that.
            if (!mesh_) countMissingName(L"mesh", name->getValue());
        }
        reflectionAmount_ = readFloat(*data, L"REFLECTION_AMOUNT", reflectionAmount_);
        bumpAmount_ = readFloat(*data, L"BUMP_AMOUNT", bumpAmount_);
        readNumbersInto(*data, L"PARALLAX_AMOUNT", parallaxAmount_, 2);
        // "8 32" sets minimum and maximum, while "8" sets the minimum alone.
        if (const XMLAttribute* samples = data->findAttribute(L"PARALLAX_SAMPLES")) {
            const std::vector<double> values = readNumberList(samples->getValue());
            if (!values.empty()) parallaxMinSamples_ = clampedInt(values[0], parallaxMinSamples_);
            if (values.size() > 1) parallaxMaxSamples_ = clampedInt(values[1], parallaxMaxSamples_);
        }
        parallaxLodThreshold_ = readInt(*data, L"PARALLAX_LOD", parallaxLodThreshold_);
        specularAmount_ = readFloat(*data, L"SPECULAR_AMOUNT", specularAmount_);
        specularPower_ = readFloat(*data, L"SPECULAR_POWER", specularPower_);
        // Sets the live and the configured amount together, so that switching lights can later
        // restore the value from the file. The check for the attribute keeps the fallback 0 from
        // overwriting both when it is absent.
        if (data->findAttribute(L"EMISSIVE_AMOUNT"))
            emissiveAmount_ = configuredEmissive_ = readFloat(*data, L"EMISSIVE_AMOUNT", 0);
        switchEmissiveOff_ = readBool(*data, L"SWITCH_EMISSIVE_OFF", switchEmissiveOff_);
        overrideDiffuse_ = readBool(*data, L"OVERRIDE_DIFFUSE", overrideDiffuse_);
        // The file says how much shadow is received, the member holds the complement: 0.75 is
        // stored as 0.25. writeToXml turns it back the same way.
        if (data->findAttribute(L"SHADOW_RECEIVE")) shadowFactor_ = 1.0f - readFloat(*data, L"SHADOW_RECEIVE", 1);
        // Once the child exists, each missing attribute gets the value given here instead of
        // keeping the current one.
        if (const XMLNode* damage = data->findChild(L"DAMAGE_PARAMS")) {
            damageParams_[0] = readFloat(*damage, L"IMPULSE_THRESHOLD", 1.0f);
            damageParams_[1] = readFloat(*damage, L"PENETRATION_DEPTH", 0.5f);
            damageParams_[2] = readFloat(*damage, L"MAX_DEFORM_DIST", 0.5f);
        }
        takeEmissiveParams_ = readBool(*data, L"TAKE_EMISSIVE_PARAMS", takeEmissiveParams_);
        takeSpecularParams_ = readBool(*data, L"TAKE_SPECULAR_PARAMS", takeSpecularParams_);
    }
    if (const XMLNode* textures = element.findChild(L"TEXTURES")) {
        if (const XMLAttribute* name = textures->findAttribute(L"TEX_REFLECTION")) {
            reflectionTexture_ = lookUpTexture(name->getValue());
            // Set even if the texture was not found. The object then still decides for itself, and
            // draw switches the reflection texture off instead of using the one from the material.
            // The bump flag below works the same way.
            ownReflectionTexture_ = true;
        }
        if (const XMLAttribute* name = textures->findAttribute(L"TEX_BUMP")) {
            bumpTexture_ = lookUpTexture(name->getValue());
            ownBumpTexture_ = true;
        }
        if (const XMLAttribute* name = textures->findAttribute(L"TEX_DIFFUSE")) {
            diffuseTexture_ = lookUpTexture(name->getValue());
            // Naming a diffuse texture forces the override, even if OVERRIDE_DIFFUSE was read as
            // false above.
            overrideDiffuse_ = true;
        }
    }
    // Taken once after all reading, to be matched by the release in the destructor.
    if (mesh_) mesh_->incRefCount();
}

// The base class writes first and this adds the mesh part. An object read as IMESH is written as
// MESH, since both words build this class.
void MeshObjekt::writeToXml(XMLNode& element) {
    BaseObjekt::writeToXml(element);
    setOrAddAttribute(element, L"TYPE", L"MESH");
    auto* data = new XMLNode(L"MESH_DATA");
    if (mesh_) data->addAttribute(new XMLAttribute(L"NAME", mesh_->getName()));
    data->addAttribute(new XMLAttribute(L"REFLECTION_AMOUNT", reflectionAmount_));
    data->addAttribute(new XMLAttribute(L"BUMP_AMOUNT", bumpAmount_));
    data->addAttribute(new XMLAttribute(L"PARALLAX_LOD", parallaxLodThreshold_));
    data->addAttribute(new XMLAttribute(L"SPECULAR_AMOUNT", specularAmount_));
    data->addAttribute(new XMLAttribute(L"SPECULAR_POWER", specularPower_));
    data->addAttribute(new XMLAttribute(L"EMISSIVE_AMOUNT", emissiveAmount_));
    data->addAttribute(new XMLAttribute(L"SWITCH_EMISSIVE_OFF", switchEmissiveOff_));
    data->addAttribute(new XMLAttribute(L"OVERRIDE_DIFFUSE", overrideDiffuse_));
    data->addAttribute(new XMLAttribute(L"SHADOW_RECEIVE", 1.0f - shadowFactor_));
    data->addAttribute(new XMLAttribute(L"TAKE_EMISSIVE_PARAMS", takeEmissiveParams_));
    data->addAttribute(new XMLAttribute(L"TAKE_SPECULAR_PARAMS", takeSpecularParams_));
    data->addAttribute(new XMLAttribute(L"PARALLAX_AMOUNT", joinNumbers(parallaxAmount_, 2)));
    data->addAttribute(new XMLAttribute(
        L"PARALLAX_SAMPLES", std::to_wstring(parallaxMinSamples_) + L" " + std::to_wstring(parallaxMaxSamples_)));
    element.addChild(data);
    // Reuses a TEXTURES child if there is one, because readMeshData looks up a single child by
    // that name and entries in a second would be missed.
    XMLNode* textures = element.findChild(L"TEXTURES");
    if (!textures) {
        textures = new XMLNode(L"TEXTURES");
        element.addChild(textures);
    }
    if (reflectionTexture_) textures->addAttribute(new XMLAttribute(L"TEX_REFLECTION", reflectionTexture_->getName()));
    if (bumpTexture_) textures->addAttribute(new XMLAttribute(L"TEX_BUMP", bumpTexture_->getName()));
    if (diffuseTexture_) textures->addAttribute(new XMLAttribute(L"TEX_DIFFUSE", diffuseTexture_->getName()));
}

bool MeshObjekt::usesInstancing() { return instancingEnabled(); }

// Without a mesh the previous box stays. The world matrix has to be current, since the box is
// computed from it afresh each time.
void MeshObjekt::computeBounds() {
    if (!mesh_) return;
    D3DXVECTOR3 min, max;
    transformBox(mesh_->boxMin, mesh_->boxMax, world_, min, max);
    worldBox_.setMinMax(min, max);
}

void MeshObjekt::computeBoundingSphere() {
    if (!mesh_) return;
    // The sphere follows rotation and scale with the rest of the transform.
    D3DXVECTOR3 centre;
    float radius = 0;
    transformSphere(mesh_->sphereCentre, mesh_->sphereRadius, world_, scale_, centre, radius);
    boundingSphere_.set(centre, radius);
}

// Moves the ray into the space of the mesh instead of moving the triangles into the world. A world
// matrix without an inverse counts as a miss. The distance pointer may be null when only hit or
// miss matters.
bool MeshObjekt::intersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, int, float* distance) {
    if (!mesh_ || !mesh_->pickMesh) return false;
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &world_)) return false;
    D3DXVECTOR3 localOrigin, localDirection;
    D3DXVec3TransformCoord(&localOrigin, &origin, &inverse);
    // The direction is transformed as a vector, so the object's translation does not affect it.
    // Its length is left as it comes out, so that the local distance fits the local direction.
    D3DXVec3TransformNormal(&localDirection, &direction, &inverse);
    float localDistance = 0;
    if (!mesh_->pickMesh->intersect(localOrigin, localDirection, &localDistance)) return false;
    // The local hit point back in world space gives a distance callers can
    // compare across objects of any scale.
    const D3DXVECTOR3 localHit = localOrigin + localDirection * localDistance;
    D3DXVECTOR3 worldHit;
    D3DXVec3TransformCoord(&worldHit, &localHit, &world_);
    const D3DXVECTOR3 offset = worldHit - origin;
    // The distance is measured in lengths of the given direction: a hit 10 units away with a
    // direction of length 2 gives 5, so origin + direction * distance is the hit point. For a zero
    // direction the plain distance is used to avoid dividing by zero.
    const float directionLength = D3DXVec3Length(&direction);
    if (distance)
        *distance = directionLength > 0 ? D3DXVec3Length(&offset) / directionLength : D3DXVec3Length(&offset);
    return true;
}

// Touches nothing unless SWITCH_EMISSIVE_OFF is set; otherwise the emissive amount is independent
// of the lights.
void MeshObjekt::emissiveFollowsLights() {
    if (switchEmissiveOff_) emissiveAmount_ = lightsOn_ ? configuredEmissive_ : 0.0f;
}

void MeshObjekt::attachLights() {
    BaseObjekt::attachLights();
    if (switchEmissiveOff_) emissiveAmount_ = configuredEmissive_;
}

void MeshObjekt::detachLights() {
    BaseObjekt::detachLights();
    if (switchEmissiveOff_) emissiveAmount_ = 0;
}

// Notes the state of the light points before the base class updates them and reacts to differences
// only, so the emissive amount is left alone while nothing switches.
void MeshObjekt::updateLightsByTime(const float& time) {
    std::vector<bool> before;
    for (const LightAttachPoint* point : lightPoints_) before.push_back(point->lit);
    BaseObjekt::updateLightsByTime(time);
    if (!switchEmissiveOff_) return;
    // If several points switch in one update, the last one in the list decides: from on, off to
    // off, on the glow ends up on. The loop stops at the shorter list in case the base update
    // changed the number of points.
    for (size_t i = 0; i < lightPoints_.size() && i < before.size(); ++i) {
        if (lightPoints_[i]->lit == before[i]) continue;
        emissiveAmount_ = lightPoints_[i]->lit ? configuredEmissive_ : 0.0f;
    }
}

// Uploads everything that depends on one world matrix, so draw can repeat it per instance. The
// effect pointer is used unchecked; draw tests it first.
void MeshObjekt::setObjectMatrices(Camera& camera, const D3DXMATRIX& world) {
    Effect& effect = *activeEffect_;
    D3DXMATRIX worldView, worldViewProjection;
    // D3DX matrices act on row vectors, so the product runs world, view, projection from left to
    // right.
    D3DXMatrixMultiply(&worldView, &world, &camera.getView());
    D3DXMatrixMultiply(&worldViewProjection, &worldView, &camera.getProjection());
    effect.setMatrix(L"g_World", world);
    effect.setMatrix(L"g_WorldView", worldView);
    // Normals need the inverse transpose, because under uneven scaling the world matrix itself
    // would tilt them off the surface.
    effect.setMatrixTranspose(L"g_WorldTransposeInv", inverseOrIdentity(world));
    effect.setMatrix(L"g_WorldViewProjection", worldViewProjection);
    // The device's own geometry program places what no shader program draws.
    if (platform::RenderDevice* device = platform::renderDevice()) device->setGeometryTransform(worldViewProjection.m);
}

// Sets values common to the whole object first, then goes through the subsets, setting material
// values and issuing the draw calls. The flags overrideDiffuse_, ownBumpTexture_ and
// ownReflectionTexture_ decide in which of the two stages a texture group is set, and both stages
// test them with opposite sense, so they must stay in step.
void MeshObjekt::draw(Camera& camera) {
    if (!mesh_ || !activeEffect_) return;
    Effect& effect = *activeEffect_;
    platform::RenderDevice* device = platform::renderDevice();
    const int pass = activePassKind_;
    const bool fullShading = isFullShadingPass(pass);
    const bool bumpPass = isBumpPass(pass);
    const bool instancing = instancingEnabled();

    effect.setMatrix(L"g_ViewInv", camera.getInverseView());
    effect.setMatrix(L"g_View", camera.getView());
    if (fullShading) {
        effect.setFloat(L"g_SpecExpon", specularPower_);
        effect.setFloat(L"g_Ks", specularAmount_);
        effect.setFloat(L"g_Shadow", shadowFactor_);
        effect.setFloat(L"g_Emissive", emissiveAmount_);
    }
    effect.setVector(L"g_MaskColor", maskColor_);
    const D3DXVECTOR4 farDistances = farDistEnabled_ ? D3DXVECTOR4(farDist_[0], farDist_[1], farDist_[2], farDist_[3])
                                                     : D3DXVECTOR4(0, 0, FLT_MAX, FLT_MAX);
    effect.setVector(L"g_fardist", farDistances);
    if (!instancing) {
        effect.setValue(L"g_CameraPosWorld", &cameraPosition_, sizeof cameraPosition_);
    } else if (!instanceDrawList_.empty()) {
        // One camera position serves the whole batch and comes from its first entry. An empty list
        // needs none, as nothing is drawn then.
        if (auto* first = dynamic_cast<MeshObjekt*>(instanceDrawList_.front()))
            effect.setValue(L"g_CameraPosWorld", &first->cameraPosition_, sizeof first->cameraPosition_);
    }
    const float alpha = alpha_;
    // Set once for all subsets; the loop below leaves the diffuse values alone in this case. The
    // colour part is zero and just the alpha is passed on.
    if (overrideDiffuse_) {
        effect.setBool(L"g_useDiffTextur", diffuseTexture_ != nullptr);
        setTexture(effect, L"g_Textur", diffuseTexture_);
        effect.setVector(L"g_materialcolor", D3DXVECTOR4(0, 0, 0, alpha));
    }
    auto setBumpGroup = [&](BaseTexture* texture) {
        setTexture(effect, L"g_BumpTextur", texture);
        effect.setFloat(L"g_Bump", bumpAmount_);
        effect.setValue(L"g_Parallax", parallaxAmount_, sizeof parallaxAmount_);
        effect.setInt(L"g_nMinSamples", parallaxMinSamples_);
        effect.setInt(L"g_nMaxSamples", parallaxMaxSamples_);
        effect.setInt(L"g_nLODThreshold", parallaxLodThreshold_);
    };
    if (bumpPass && ownBumpTexture_) {
        if (bumpTexture_) {
            setBumpGroup(bumpTexture_);
        } else {
            // The object claims the bump slot but has no texture, so zero bump and parallax
            // amounts switch the effect off for all subsets.
            effect.setFloat(L"g_Bump", 0);
            const float none[2] = {0, 0};
            effect.setValue(L"g_Parallax", none, sizeof none);
        }
    }
    // Remembers whether a sky cube was bound, because the reflection strength further down depends
    // on it.
    bool cubeBound = false;
    if (fullShading) {
        if (useStandardEnv_) {
            // No standard environment cube exists: the slot is cleared.
            setTexture(effect, L"g_CubeMap", nullptr);
        } else if (skyCube_) {
            setTexture(effect, L"g_CubeMap", skyCube_);
            cubeBound = true;
        }
    }
    if (fullShading && ownReflectionTexture_) {
        setTexture(effect, L"g_RefTextur", reflectionTexture_);
        effect.setBool(L"g_useRefTextur", reflectionTexture_ != nullptr);
        // Without a sky cube the configured amount is not used and the strength is 1.
        effect.setFloat(L"g_Kr", cubeBound ? reflectionAmount_ : 1.0f);
    }
    // With instancing the matrices are set per instance in the innermost loop instead.
    if (!instancing) setObjectMatrices(camera, world_);
    if (device) {
        device->setStreamSource(0, mesh_->vertexBuffer, 0, mesh_->stride);
        device->setIndices(mesh_->indexBuffer);
    }

    for (uint32_t attrib : mesh_->subsetAttributes) {
        int rangeIndex = static_cast<int>(attrib);
        // With no table the attribute number is the range index itself. Otherwise the table
        // translates it: with {2, 0}, attribute 0 uses range 2, and attribute 5 lies outside,
        // becomes -1 and is skipped. The material below is still looked up by attribute, not by
        // range.
        if (!mesh_->remap.empty()) rangeIndex = attrib < mesh_->remap.size() ? mesh_->remap[attrib] : -1;
        if (rangeIndex < 0 || rangeIndex >= static_cast<int>(mesh_->attributes.size())) continue;
        const AttributeRange& range = mesh_->attributes[rangeIndex];
        // Stands in for subsets without a material entry, so the code below can read colours and
        // textures without further checks.
        static const MeshMaterial kNoMaterial;
        const MeshMaterial& material = attrib < mesh_->materials.size() ? mesh_->materials[attrib] : kNoMaterial;
        const MaterialColours& colours = material.colours;
        // The material channels scale the object's settings. With a power of 51 and a
        // specularPower_ of 20 the exponent is 51 / 255 * 20 = 4. If both flags are set, this
        // branch wins over the emissive one.
        if (fullShading && takeSpecularParams_) {
            effect.setFloat(L"g_SpecExpon", colours.power / 255.0f * specularPower_);
            effect.setFloat(L"g_Ks", colours.specular.r * 0.3921569f * specularAmount_);
            effect.setFloat(L"g_Emissive", colours.emissive.g * emissiveAmount_);
        } else if (fullShading && takeEmissiveParams_) {
            effect.setFloat(L"g_SpecExpon", colours.emissive.g * specularPower_);
            effect.setFloat(L"g_Ks", colours.emissive.b * specularAmount_);
            effect.setFloat(L"g_Emissive", emissiveAmount_);
        }
        if (!overrideDiffuse_) {
            if (material.diffuseTexture) {
                effect.setBool(L"g_useDiffTextur", true);
                setTexture(effect, L"g_Textur", material.diffuseTexture);
                effect.setVector(L"g_materialcolor", D3DXVECTOR4(0, 0, 0, alpha));
            } else {
                effect.setBool(L"g_useDiffTextur", false);
                setTexture(effect, L"g_Textur", nullptr);
                // The object's alpha multiplies that of the material, so 0.5 on both gives 0.25.
                effect.setVector(L"g_materialcolor", D3DXVECTOR4(colours.diffuse.r, colours.diffuse.g,
                                                                 colours.diffuse.b, colours.diffuse.a * alpha));
            }
        }
        if (bumpPass && !ownBumpTexture_) {
            if (material.bumpTexture) {
                setBumpGroup(material.bumpTexture);
            } else {
                setTexture(effect, L"g_BumpTextur", nullptr);
                effect.setFloat(L"g_Bump", 0);
            }
        }
        // An object without its own reflection entry follows the material here, so the switch, the
        // texture and the strength must be set anew for each subset.
        if (fullShading && !ownReflectionTexture_) {
            effect.setBool(L"g_useRefTextur", material.reflectionTexture != nullptr);
            setTexture(effect, L"g_RefTextur", material.reflectionTexture);
            effect.setFloat(L"g_Kr", !cubeBound            ? 1.0f
                                     : takeEmissiveParams_ ? colours.emissive.r
                                                           : reflectionAmount_);
        }
        if (device) device->setVertexDeclaration(mesh_->declaration);
        // Parameters changed inside a running effect pass reach the device only on commit, so it
        // has to come right before each draw call. A triangle list has three indices per face, so
        // a range starting at face 10 begins at index 30.
        auto drawRange = [&] {
            effect.commitChanges();
            if (device)
                device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, range.vertexStart,
                                             range.vertexCount, range.faceStart * 3, range.faceCount);
        };
        if (!instancing) {
            drawRange();
        } else {
            // The instance loop sits inside the subset loop, so material values are set once per
            // subset and just the matrices change between copies. Alpha and the other object
            // settings come from the object being drawn, not from the instances.
            for (BaseObjekt* instance : instanceDrawList_) {
                if (!instance) continue;
                setObjectMatrices(camera, instance->getWorldMatrix());
                drawRange();
            }
        }
    }
}

} // namespace Velkor

VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_mesh, L"MESH", Velkor::MeshObjekt);
// Both type words build the same class.
VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_imesh, L"IMESH", Velkor::MeshObjekt);

namespace {
// Unknown and missing type words build a mesh object.
const bool kMeshIsDefault = (Velkor::setDefaultObjektType([](const Velkor::XMLNode& element,
                                                             Velkor::ObjektManager* owner) -> Velkor::BaseObjekt* {
                                 // Runs during static initialisation. The constant exists to
                                 // trigger the call, and the comma expression gives it the value
                                 // true whatever the call returns.
                                 return new Velkor::MeshObjekt(element, owner);
                             }),
                             true);
} // namespace
