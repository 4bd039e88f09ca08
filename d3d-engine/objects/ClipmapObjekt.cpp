/*
 * Places a clipmap terrain in the scene: it reads the settings from XML and an optional companion
 * file, keeps the height, normal and physics parameter trees, and answers height, normal and ray
 * queries from them. The drawable geometry is built apart from the constructors, on a device state
 * or reset; until then the object can be queried but draws nothing. followCamera then moves the
 * geometry's windows and draw sends the effect constants before the geometry. Height edits wrap
 * the parameter tree at once, but an existing geometry and the height queries see them after
 * commitChanges.
 */
#include "ClipmapObjekt.h"

#include "Camera.h"
#include "DisplayDevice.h"
#include "Effect.h"
#include "EngineManagers.h"
#include "Files.h"
#include "Logger.h"
#include "MeshObjekt.h"
#include "ObjektFactory.h"
#include "ObjektMarkup.h"
#include "Parameter.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLFile.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace Velkor {

namespace {


// Indexed by ClipmapGeometry::BorderMode, so the order must follow that enum. The reader compares
// entries 1 to 3, and mode 0 is written by leaving RAND_TYP out.
const wchar_t* const kBorderNames[4] = {L"", L"CLAMP", L"WRAP", L"LINEAR_NULL"};

// Rounds down: 1000 gives 9. The value must be above zero, since log2(0) is minus infinity and has
// no int equivalent.
int integerLog2(double value) { return static_cast<int>(std::floor(std::log2(value))); }

// SIZE_TEX: powers of two stand; anything else becomes 2^t, t in 1 ... 11.
int32_t roundTextureSize(int value) {
    // A power of two has one bit set, so clearing its lowest bit leaves zero. The limit of 2^11
    // below does not apply to such values: 4096 comes back unchanged.
    if (value > 0 && (value & (value - 1)) == 0) return value;
    if (value <= 0) return 2;
    // Rounds down, unlike the centre size: 1000 has log 9 and becomes 512, while 5000 has log 12,
    // is held to 11 and becomes 2048.
    return 1 << std::clamp(integerLog2(value), 1, 11);
}

// SIZE_CENTER: powers of two stand; anything else rounds up, at most e / 2.
int32_t roundCentreSize(int value, int32_t textureSize) {
    if (value > 0 && (value & (value - 1)) == 0) return value;
    // The lower bound of 1 keeps the clamp's limits in order for tiny textures: at size 2 the
    // logarithm minus one would be 0, below the clamp's minimum.
    const int upper = std::max(1, integerLog2(textureSize) - 1);
    if (value <= 0) return 2;
    // With a texture size of 256 the upper exponent is 7: 100 has log 6 and rounds up to 128, and
    // 200 would reach 256 but is held to 128 as well.
    return 1 << std::clamp(integerLog2(value) + 1, 1, upper);
}

// The colour map of a terrain without one: 1 x 1, white and opaque.
std::unique_ptr<Texture2D> makeWhiteTexture() {
    auto texture = std::make_unique<Texture2D>();
    if (texture->createEmpty(1, 1, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED)) {
        const float white[4] = {1, 1, 1, 1};
        texture->writeTexel(white, 0, 0);
    }
    // The object is returned even if createEmpty failed, so the caller gets a non-null pointer in
    // either case.
    return texture;
}

// A copied terrain needs trees of its own, because the destructor deletes them.
Parameter* cloneOf(const Parameter* parameter) { return parameter ? parameter->clone() : nullptr; }

// An image parameter over a file named by data; null for a path that leaves
// the data folders.
Parameter* imageParameter(const std::wstring& objectName, const std::wstring& path) {
    if (!isContainedDataPath(path)) {
        logWarning(L"Clipmap " + objectName + L": image \"" + path + L"\" refused (outside the data folders)");
        return nullptr;
    }
    // The file is wrapped in the same XML form a scene would use, so createParameter does the
    // loading. The name "image" links the TEXTUR attribute to the texture entry in the list; both
    // must stay equal.
    auto* file = new XMLNode(L"FILE");
    file->addAttribute(new XMLAttribute(L"FILENAME", path));
    auto* entry = new XMLNode(L"TEXTUR2D");
    entry->addAttribute(new XMLAttribute(L"NAME", L"image"));
    entry->addChild(file);
    auto* list = new XMLNode(L"TEXTUREN");
    list->addChild(entry);
    XMLNode element(L"PARAMETER");
    element.addAttribute(new XMLAttribute(L"TYPE", L"MAP"));
    element.addAttribute(new XMLAttribute(L"TEXTUR", L"image"));
    element.addChild(list);
    return createParameter(element);
}

} // namespace

ClipmapObjekt::ClipmapObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner) {
    whiteTexture_ = makeWhiteTexture();
    blendTexture_ = std::make_unique<Texture2D>();
    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &rotation_);
    // worldToParam uses this inverse to take the rotation out of a world point.
    inverseRotation_ = inverseOrIdentity(rotation);
    // A zero matrix equals no usable view, so the first followCamera after the geometry exists is
    // not skipped as unchanged.
    std::memset(lastViewMatrix_.m, 0, sizeof lastViewMatrix_.m);

    if (const XMLNode* data = element.findChild(L"CLIPMAP_DATA")) readClipmapData(*data);
    // The texture scales start from the mean horizontal size and must be set before
    // readHeightmapData, which may replace them. The companion file, read later, changes only the
    // vertical scale, so this mean stays valid.
    texturing_.resetScales((scale_.x + scale_.z) * 0.5f);
    if (const XMLNode* data = element.findChild(L"HEIGHTMAP_DATA")) {
        // The XML is kept as read so that writeToXml can put it back unchanged.
        heightmapData_ = *data;
        hasHeightmapData_ = true;
        readHeightmapData(*data);
    }
    if (const XMLNode* textures = element.findChild(L"TEXTURES")) {
        textureNames_ = *textures;
        hasTextureNames_ = true;
        texturing_.readTextures(*textures);
    }
    // Comes last so that its entries override the scene's. It also leaves blendTexture_ either
    // loaded or created empty.
    readCompanionFile();
    connectDevice();
}

// Copies settings and parameter trees; the geometry follows on the next
// device state, like the original's.
ClipmapObjekt::ClipmapObjekt(const ClipmapObjekt& other)
    : BaseObjekt(other), heightParameter_(cloneOf(other.heightParameter_)),
      normalParameter_(cloneOf(other.normalParameter_)), physicsParameter_(cloneOf(other.physicsParameter_)),
      texturing_(other.texturing_), shadowFactor_(other.shadowFactor_),
      bumpAmount_(other.bumpAmount_), blendSize_(other.blendSize_), borderMode_(other.borderMode_),
      textureSize_(other.textureSize_), gridSize_(other.gridSize_), levelCount_(other.levelCount_),
      physicsSize_(other.physicsSize_), physicsStep_(other.physicsStep_), inverseRotation_(other.inverseRotation_),
      lastViewMatrix_(other.lastViewMatrix_), heightsChanged_(other.heightsChanged_),
      normalParameterVoid_(other.normalParameterVoid_), passKind_(other.passKind_),
      heightSource_(other.heightSource_), normalSource_(other.normalSource_), physicsSource_(other.physicsSource_),
      heightmapData_(other.heightmapData_), textureNames_(other.textureNames_),
      hasHeightSource_(other.hasHeightSource_), hasNormalSource_(other.hasNormalSource_),
      hasPhysicsSource_(other.hasPhysicsSource_), hasHeightmapData_(other.hasHeightmapData_),
      hasTextureNames_(other.hasTextureNames_) {
    whiteTexture_ = makeWhiteTexture();
    blendTexture_ = std::make_unique<Texture2D>();
    // The copy starts with a new blend texture of the same blendSize_; the source's texels are not
    // carried over.
    createEmptyBlendTexture();
    connectDevice();
}

ClipmapObjekt::~ClipmapObjekt() {
    // The geometry holds a plain pointer to the height parameter, so it goes before the trees are
    // deleted.
    geometry_.reset();
    delete heightParameter_;
    delete normalParameter_;
    delete physicsParameter_;
}

void ClipmapObjekt::connectDevice() {
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost.connect(this, &ClipmapObjekt::onDeviceLost);
    display.onDeviceReset.connect(this, &ClipmapObjekt::onDeviceReset);
}

void ClipmapObjekt::readClipmapData(const XMLNode& data) {
    if (const XMLNode* tree = data.findChild(L"HEIGHTMAP")) {
        heightParameter_ = createParameter(*tree);
        heightSource_ = *tree;
        hasHeightSource_ = true;
    }
    if (const XMLNode* tree = data.findChild(L"NORMALS")) {
        normalParameter_ = createParameter(*tree);
        normalSource_ = *tree;
        hasNormalSource_ = true;
    }
    if (const XMLNode* tree = data.findChild(L"PHYSX")) {
        delete physicsParameter_;
        physicsParameter_ = createParameter(*tree);
        physicsSource_ = *tree;
        hasPhysicsSource_ = true;
    }
    int value = 0;
    // Must precede SIZE_CENTER, whose rounding is limited by textureSize_.
    if (readInt(data, L"SIZE_TEX", value)) textureSize_ = roundTextureSize(value);
    // The grid size is one less than a power of two: 100 with a texture of 256 rounds to 128 and
    // is stored as 127. writeToXml adds the one back.
    if (readInt(data, L"SIZE_CENTER", value)) gridSize_ = roundCentreSize(value, textureSize_) - 1;
    if (readInt(data, L"ANZ_LAYERS", value)) {
        levelCount_ = value;
        if (levelCount_ > kMaxLevelCount) {
            logWarning(L"Clipmap " + getName() + L": ANZ_LAYERS " + std::to_wstring(value) + L" held to " +
                       std::to_wstring(kMaxLevelCount));
            levelCount_ = kMaxLevelCount;
        }
    }
    std::wstring border;
    if (readText(data, L"RAND_TYP", border)) {
        // A name that is not in the table falls back to the zero border; without the attribute the
        // member keeps its value.
        borderMode_ = ClipmapGeometry::BorderZero;
        for (int mode = 1; mode < 4; ++mode)
            if (border == kBorderNames[mode]) borderMode_ = mode;
    }
}

void ClipmapObjekt::readHeightmapData(const XMLNode& data) {
    float value = 0;
    // The file gives the share of shadow received and the effect gets the remainder: 0.3 becomes
    // 0.7.
    if (readFloat(data, L"SHADOW_RECEIVE", value)) shadowFactor_ = 1.0f - value;
    readFloat(data, L"BUMP", bumpAmount_);
    int size = 0;
    // Rounds down to a power of two, so 1000 becomes 512; zero or a negative size gives 0.
    if (readInt(data, L"SIZE", size))
        physicsSize_ = size > 0 ? 1u << integerLog2(size) : 0;
    int divisions = 1;
    readInt(data, L"PHYSXSIZE", divisions);
    // One division or fewer would divide by zero: the step stays 1.
    physicsStep_ = 1;
    // The step spreads the divisions over the samples: size 512 with 64 divisions gives 511 / 63 =
    // 8. With 1000 divisions the quotient is 0 and is raised to 1. The test for a size above 1
    // keeps the unsigned subtraction and the clamp's limits valid.
    if (divisions > 1 && physicsSize_ > 1)
        physicsStep_ = std::clamp((physicsSize_ - 1) / (static_cast<unsigned>(divisions) - 1), 1u, physicsSize_ - 1);

    if (const XMLNode* texturing = data.findChild(L"TEX_PARAMETER"))
        texturing_.readScales(*texturing, (scale_.x + scale_.z) * 0.5f, nullptr);
}

// Each entry is optional and a missing file changes no setting. Whatever fails on the way, the
// last line still supplies a blend texture.
void ClipmapObjekt::readCompanionFile() {
    bool blendLoaded = false;
    const std::wstring path = getName() + L".data";
    XMLNode companion;
    if (!getName().empty() && isContainedDataPath(path) && loadXMLNode(companion, path, 0)) {
        std::wstring text;
        if (readText(companion, L"TEXTUR", text)) {
            if (Parameter* image = imageParameter(getName(), text)) {
                if (auto* map = dynamic_cast<ParameterMap*>(image)) map->setChannelMask(14);
                // The old tree is deleted only once its replacement exists, so a refused path
                // leaves the scene's height parameter in use.
                delete heightParameter_;
                heightParameter_ = image;
            }
        }
        if (readText(companion, L"NORMAL", text)) {
            if (Parameter* image = imageParameter(getName(), text)) {
                if (auto* map = dynamic_cast<ParameterMap*>(image)) {
                    // Image channels hold 0 to 1, while normal components run from -1 to 1: with
                    // factor 2 and offset -1, a stored 0.5 stands for 0.
                    map->setVecFactor(2.0f);
                    map->setVecOffset(-1.0f);
                }
                delete normalParameter_;
                normalParameter_ = image;
            }
        }
        float value = 0;
        // MIN and HEIGHT fix the vertical range, as a world height is scale times sample plus
        // position: with MIN 10 and HEIGHT 50, a sample of 0.5 lies at 35.
        if (readFloat(companion, L"MIN", value)) setPosition(D3DXVECTOR3(position_.x, value, position_.z));
        if (readFloat(companion, L"HEIGHT", value)) setScale(D3DXVECTOR3(scale_.x, value, scale_.z));
        uint32_t size = 0;
        if (readUnsigned(companion, L"BLENDSIZE", size)) {
            // The size is settled before the fallback at the end uses it to create the empty
            // texture. A size of 0 becomes 1.
            blendSize_ = std::clamp(size, 1u, kMaxBlendSize);
            if (blendSize_ != size)
                logWarning(L"Clipmap " + getName() + L": BLENDSIZE " + std::to_wstring(size) + L" held to " +
                           std::to_wstring(blendSize_));
        }
        if (readText(companion, L"TBLEND_03", text)) {
            if (isContainedDataPath(text))
                blendLoaded = blendTexture_->loadFromFile(text, TextureCreateParams());
            else
                logWarning(L"Clipmap " + getName() + L": blend image \"" + text + L"\" refused");
        }
    }
    if (!blendLoaded) createEmptyBlendTexture();
}

void ClipmapObjekt::createEmptyBlendTexture() {
    blendTexture_ = std::make_unique<Texture2D>();
    blendTexture_->createEmpty(blendSize_, blendSize_, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED);
}

void ClipmapObjekt::writeToXml(XMLNode& element) {
    BaseObjekt::writeToXml(element);
    writeTypeWord(element, L"CLIPMAP");
    auto* data = new XMLNode(L"CLIPMAP_DATA");
    data->addAttribute(new XMLAttribute(L"SIZE_TEX", static_cast<int>(textureSize_)));
    // Adding one restores the power of two, which roundCentreSize leaves as it is, so saving and
    // loading again keeps the grid size.
    data->addAttribute(new XMLAttribute(L"SIZE_CENTER", static_cast<int>(gridSize_ + 1)));
    data->addAttribute(new XMLAttribute(L"ANZ_LAYERS", static_cast<int>(levelCount_)));
    // The range test also guards the table index.
    if (borderMode_ > 0 && borderMode_ < 4) data->addAttribute(new XMLAttribute(L"RAND_TYP", kBorderNames[borderMode_]));
    // The trees are written from the XML kept at reading, not from the live parameters, which a
    // companion image or a distance modifier may have replaced.
    if (hasHeightSource_) data->addChild(new XMLNode(heightSource_));
    if (hasNormalSource_) data->addChild(new XMLNode(normalSource_));
    if (hasPhysicsSource_) data->addChild(new XMLNode(physicsSource_));
    element.addChild(data);
    if (hasHeightmapData_) element.addChild(new XMLNode(heightmapData_));
    if (hasTextureNames_) element.addChild(new XMLNode(textureNames_));
}

void ClipmapObjekt::onDeviceState(const int& phase) {
    // Phases other than 0 and -1 leave the geometry alone; onDeviceReset passes -1 to force a
    // rebuild.
    if (phase != 0 && phase != -1) return;
    // The old geometry is released before the new one is built. If init then fails, geometry_
    // stays null, which draw, followCamera and the height queries all allow for.
    geometry_.reset();
    auto geometry = std::make_unique<ClipmapGeometry>();
    // The geometry takes heightParameter_ as it stands, including modifiers not yet committed.
    if (!geometry->init(activeEffect_ ? activeEffect_ : configuredEffect_, heightParameter_, borderMode_,
                        levelCount_, gridSize_, textureSize_)) {
        logWarning(L"Clipmap " + getName() + L": drawn without geometry");
        return;
    }
    geometry_ = std::move(geometry);
    // The new windows have not been placed, so the stored view is cleared; otherwise a camera at
    // rest would count as unchanged and skip the update.
    std::memset(lastViewMatrix_.m, 0, sizeof lastViewMatrix_.m);
}

// Nothing needs saving: the heights can be sampled again from the parameter tree when
// onDeviceReset rebuilds the geometry.
void ClipmapObjekt::onDeviceLost() { geometry_.reset(); }
void ClipmapObjekt::onDeviceReset() { onDeviceState(-1); }

void ClipmapObjekt::followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) {
    // With an eye override the windows stay where the last ordinary call put them.
    if (eyeOverride || !geometry_) return;
    const D3DXMATRIX matrix = world_ * camera.getViewProjection();
    // The product includes world_, so moving the terrain triggers an update just as moving the
    // camera does.
    if (std::memcmp(&matrix, &lastViewMatrix_, sizeof matrix) == 0) return;
    D3DXVECTOR3 eye;
    camera.getPosition(&eye);
    const float e = static_cast<float>(geometry_->textureSize());
    auto grid = [&](float eyeAxis, float positionAxis, float scaleAxis) {
        // Converts to grid units, of which the terrain spans e: with e = 256 and a scale of 1024,
        // an eye 100 units from the position is at 25. A zero scale gives 0 instead of a division
        // by zero.
        return scaleAxis != 0 ? e * (eyeAxis - positionAxis) / scaleAxis : 0.0f;
    };
    geometry_->update(grid(eye.x, position_.x, scale_.x), grid(eye.y, position_.y, scale_.y),
                      grid(eye.z, position_.z, scale_.z), matrix);
    lastViewMatrix_ = matrix;
}

void ClipmapObjekt::techniqueForPass(const int& passKind, const int& quality) {
    BaseObjekt::techniqueForPass(passKind, quality);
    // Runs after the base call so that the geometry receives the effect in force for this pass.
    // The stored pass kind later decides which constants draw sends.
    if (geometry_) geometry_->effect = activeEffect_;
    passKind_ = passKind;
}

void ClipmapObjekt::draw(Camera& camera) {
    Effect* effect = activeEffect_;
    if (!effect) return;
    const D3DXMATRIX worldView = world_ * camera.getView();
    D3DXMATRIX worldViewInverse = inverseOrIdentity(worldView);
    effect->setMatrix(L"g_World", world_);
    effect->setMatrix(L"g_WorldView", worldView);
    effect->setMatrix(L"g_WorldViewInv", worldViewInverse);
    effect->setMatrix(L"g_ViewInv", camera.getInverseView());
    // Normals need the inverse transpose to stay perpendicular under uneven scaling; the inverse
    // is computed here and the setter does the transposing.
    effect->setMatrixTranspose(L"g_WorldTransposeInv", inverseOrIdentity(world_));
    effect->setMatrix(L"g_WorldViewProjection", worldView * camera.getProjection());

    effect->setFloat(L"g_Shadow", shadowFactor_);
    texturing_.sendScales(*effect);
    effect->setValue(L"g_MaskColor", &maskColor_, sizeof maskColor_);
    const float noFarDistance[4] = {0, 0, FLT_MAX, FLT_MAX};
    // Either array is sent with the size of farDist_, so noFarDistance must hold at least that
    // many bytes.
    effect->setValue(L"g_fardist", farDistEnabled_ ? farDist_ : noFarDistance, sizeof farDist_);
    if (isFullShadingPass(passKind_)) texturing_.sendLayers(*effect, whiteTexture_.get(), blendTexture_.get());
    if (isBumpPass(passKind_) && bumpAmount_ != 0) {
        effect->setFloat(L"g_Bump", bumpAmount_);
        texturing_.sendBumps(*effect);
    }
    if (geometry_) {
        // Set again because the active effect may differ from the one the geometry was built with.
        geometry_->effect = effect;
        geometry_->draw();
    }
}

// The third argument is the longest distance to march; callers that have
// none pass 0 and get twice the terrain's size.
bool ClipmapObjekt::intersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, int maximumDistance,
                                 float* distance) {
    // Twice the length of the scale vector, which also caps a longer distance given by the caller.
    const float diagonal = 2.0f * D3DXVec3Length(&scale_);
    const float range = maximumDistance > 0 ? std::min(diagonal, static_cast<float>(maximumDistance)) : diagonal;
    // Written as a negated comparison so that NaN is rejected too.
    if (!(range > 0) || !std::isfinite(range)) return false;
    D3DXVECTOR3 unit;
    if (D3DXVec3Length(&direction) == 0) return false;
    D3DXVec3Normalize(&unit, &direction);
    // A hit is a change of side against this starting side, so a ray that begins below the surface
    // can also find it.
    const bool above = origin.y >= heightAtWorld(origin);
    float step = range / 1000.0f;
    int count = 1000;
    bool found = false;
    float result = 0;
    // Up to three marches, each from the origin again with finer steps. For a range of 1000 and a
    // surface met at 499.47, the first uses steps of 1 and gives 499; the second uses 500 / 10000
    // = 0.05 and gives 499.45; the third steps by about 0.005.
    for (int march = 0; march < 3 && step >= 0.001f; ++march) {
        bool crossed = false;
        for (int sample = 1; sample <= count; ++sample) {
            const float t = step * static_cast<float>(sample);
            const D3DXVECTOR3 point = origin + unit * t;
            if ((point.y >= heightAtWorld(point)) == above) continue;
            // The last sample before the crossing, so the reported point is still on the starting
            // side.
            result = t - step;
            found = crossed = true;
            count *= 10;
            // Depends on count having just been raised: the next march covers the distance to this
            // crossing with ten times the samples.
            step = std::min(t, diagonal) / static_cast<float>(count);
            break;
        }
        // If rounding makes a finer march miss the crossing, the coarser result stands.
        if (!crossed) break;
    }
    // The output is written only on a hit and may be null.
    if (found && distance) *distance = result;
    return found;
}

const Box3* ClipmapObjekt::getWorldBox(Camera&) { return &worldBox_; }

// The terrain runs from position_ to position_ + scale_, so the box adds half the scale on each
// side: position 0 and scale 100 give -50 to 150.
void ClipmapObjekt::computeBounds() { worldBox_.setMinMax(position_ - scale_ * 0.5f, position_ + scale_ * 1.5f); }

void ClipmapObjekt::computeBoundingSphere() {
    // Despite its name this is the full scale, so the radius is the whole diagonal: a scale of (3,
    // 4, 12) gives 13, where 6.5 would reach the corners from the centre.
    const D3DXVECTOR3 half = scale_;
    boundingSphere_.set(position_ + scale_ * 0.5f, D3DXVec3Length(&half));
}

float ClipmapObjekt::sampleLocalHeight(float u, float v) const {
    // The geometry's own parameter is preferred so that queries agree with the drawn surface while
    // modifiers await commitChanges.
    return ClipmapGeometry::sampleHeight(geometry_ ? geometry_->heightParameter : heightParameter_, u, v);
}

float ClipmapObjekt::heightAtParam(const D3DXVECTOR2& param) {
    return scale_.y * sampleLocalHeight(param.x, param.y) + position_.y;
}

D3DXVECTOR2 ClipmapObjekt::worldToParam(const D3DXVECTOR3& worldPoint) {
    D3DXVECTOR3 local;
    D3DXVec3TransformCoord(&local, &worldPoint, &inverseRotation_);
    // Dividing by the scale makes 0 to 1 span the terrain; an axis of zero scale maps to 0.
    return D3DXVECTOR2(scale_.x != 0 ? (local.x - position_.x) / scale_.x : 0.0f,
                       scale_.z != 0 ? (local.z - position_.z) / scale_.z : 0.0f);
}

float ClipmapObjekt::heightAtWorld(const D3DXVECTOR3& worldPoint) { return heightAtParam(worldToParam(worldPoint)); }

float ClipmapObjekt::heightAtXZ(const D3DXVECTOR2& xz) { return heightAtWorld(D3DXVECTOR3(xz.x, 0, xz.y)); }

D3DXVECTOR3& ClipmapObjekt::positionAtParam(const D3DXVECTOR2& param, D3DXVECTOR3& out) {
    // Outside the unit square the result is the terrain's position, whereas heightAtParam wraps
    // such coordinates.
    if (param.x < 0 || param.x > 1 || param.y < 0 || param.y > 1) {
        out = position_;
        return out;
    }
    // The height stays unscaled here, unlike in heightAtParam, because world_ is applied to the
    // whole point.
    const D3DXVECTOR3 local(param.x, sampleLocalHeight(param.x, param.y), param.y);
    D3DXVec3TransformCoord(&out, &local, &world_);
    return out;
}

D3DXVECTOR3 ClipmapObjekt::normalAtParam(const D3DXVECTOR2& param, bool) {
    // The normal parameter is passed over once a modifier has changed the heights; the normal then
    // comes from the surface itself. A zero vector yields straight up.
    if (normalParameter_ && !normalParameterVoid_) {
        const D3DXVECTOR4 value = normalParameter_->vectorAt(param);
        D3DXVECTOR3 normal(value.x, value.y, value.z), unit(0, 1, 0);
        if (D3DXVec3Length(&normal) > 0) D3DXVec3Normalize(&unit, &normal);
        return unit;
    }
    // The neighbours lie one texel of the finest spacing away: 1/256 for a texture size of 256.
    const float d = 1.0f / static_cast<float>(textureSize_);
    D3DXVECTOR3 points[5];
    positionAtParam(param, points[0]);
    positionAtParam(D3DXVECTOR2(param.x + d, param.y), points[1]);
    positionAtParam(D3DXVECTOR2(param.x, param.y + d), points[2]);
    positionAtParam(D3DXVECTOR2(param.x - d, param.y), points[3]);
    positionAtParam(D3DXVECTOR2(param.x, param.y - d), points[4]);
    D3DXVECTOR3 edges[5];
    for (int i = 1; i < 5; ++i) {
        const D3DXVECTOR3 edge = points[i] - points[0];
        // An edge of zero length stays zero, so its cross products add nothing to the sum.
        edges[i] = edge;
        if (D3DXVec3Length(&edge) > 0) D3DXVec3Normalize(&edges[i], &edge);
    }
    // Each pair is ordered so that its cross product points up on flat ground: edge 2 along +z
    // crossed with edge 1 along +x gives +y. Swapping a pair would make its face cancel another.
    const int pairs[4][2] = {{2, 1}, {3, 2}, {1, 4}, {4, 3}};
    D3DXVECTOR3 sum(0, 0, 0);
    for (const auto& pair : pairs) {
        D3DXVECTOR3 face, unit(0, 0, 0);
        D3DXVec3Cross(&face, &edges[pair[0]], &edges[pair[1]]);
        if (D3DXVec3Length(&face) > 0) D3DXVec3Normalize(&unit, &face);
        // Faces are summed as unit vectors, so each one that is not degenerate has equal weight.
        sum = sum + unit;
    }
    D3DXVECTOR3 normal(0, 1, 0);
    if (D3DXVec3Length(&sum) > 0) D3DXVec3Normalize(&normal, &sum);
    return normal;
}

D3DXVECTOR3 ClipmapObjekt::normalAtWorld(const D3DXVECTOR3& worldPoint, bool smooth) {
    return normalAtParam(worldToParam(worldPoint), smooth);
}

D3DXVECTOR3 ClipmapObjekt::normalAtXZ(const D3DXVECTOR2& xz, bool smooth) {
    return normalAtWorld(D3DXVECTOR3(xz.x, 0, xz.y), smooth);
}

void ClipmapObjekt::addDistanceModifier(const D3DXVECTOR2& centre, const D3DXVECTOR2& values, double radius) {
    if (!heightParameter_) return;
    // The radius is converted to parameter units by the x scale: 50 on a terrain 200 wide gives
    // 0.25.
    const float reach = scale_.x != 0 ? static_cast<float>(radius) / scale_.x : 0.0f;
    auto* sum = new ParameterSUM(false);
    sum->addChild(heightParameter_);
    sum->addChild(new ParameterDist(centre, D3DXVECTOR2(0, reach), D3DXVECTOR2(values.y, values.x)));
    // The old tree lives on inside the sum: the geometry samples it until the commit.
    heightParameter_ = sum;
    heightsChanged_ = true;
    // The normals supplied with the terrain no longer fit the changed heights, so normalAtParam
    // derives them from now on.
    normalParameterVoid_ = true;
}

void ClipmapObjekt::commitChanges() {
    // Without geometry the changed flag stays set, so a later call can still commit.
    if (!geometry_ || !heightsChanged_) return;
    // The new tree must be in place before the refresh, which refills the levels from it. Height
    // queries switch to it at the same moment.
    geometry_->heightParameter = heightParameter_;
    geometry_->refreshAllLevels();
    heightsChanged_ = false;
}

} // namespace Velkor

// The type word must equal the one writeToXml stores, or a saved terrain would not find its class
// on loading.
VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_clipmap, L"CLIPMAP", Velkor::ClipmapObjekt);
