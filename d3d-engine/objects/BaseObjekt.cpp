/*
 * Keeps a world object's transform, render pass rules, lights, effect parameters and instance
 * links. Construction reads them from XML or copies them from another object, and writeToXml saves
 * the configured values. Setters store a value, rebuild the world matrix, pass it to the attach
 * points and emit change signals; that rebuild also marks the bounds stale, so getWorldBox and
 * getBoundingSphere recompute on demand. Per camera, followCamera must run before
 * setSharedParameters, which sends the eye position stored there. A copy registers with the root
 * of its source, and a dying root passes its instances to the first of them.
 */
#include "BaseObjekt.h"

#include "CRuntimeRand.h"
#include "Camera.h"
#include "DeferredRenderer.h"
#include "DirectInputInterface.h"
#include "Effect.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "ObjektManager.h"
#include "ObjektMarkup.h"
#include "RenderManager.h"
#include "SceneGraph.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Velkor {
namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;
// Deeper pass lists than this are cut off (damaged files).
constexpr int kMaxPassDepth = 32;

DeferredRenderer* deferredRenderer() {
    VelkorEngine& engine = VelkorEngine::instance();
    RenderManager* manager = &engine.getRenderManager();
    return manager ? &manager->getDeferredRenderer() : nullptr;
}

bool differs(float a, float b) { return !(a == b); } // NaN counts as changed

bool differs(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return differs(a.x, b.x) || differs(a.y, b.y) || differs(a.z, b.z);
}

// Compares components, not the rotations they stand for. q and -q turn an object the same way but
// count as different here, so setting one over the other emits the change signals.
bool differs(const D3DXQUATERNION& a, const D3DXQUATERNION& b) {
    return differs(a.x, b.x) || differs(a.y, b.y) || differs(a.z, b.z) || differs(a.w, b.w);
}

// Maps a random value of 0 to 32767 onto 0 to 1, both ends included.
float randomUnit() { return static_cast<float>(platform::runtimeRand()) / 32767.0f; }

void readPassEntry(const XMLNode& element, RenderPassEntry& entry, int depth) {
    // The element name serves as pass name first; a PASS attribute may then replace it.
    entry.passName = element.name;
    readText(element, L"PASS", entry.passName);
    entry.enabled = true;
    readBool(element, L"ENABLED", entry.enabled);
    // The entry itself is kept, only its children are dropped. The top level starts at depth 1, so
    // 32 levels survive.
    if (depth >= kMaxPassDepth) return;
    for (const XMLNode* child : element.children) {
        if (!child) continue;
        entry.children.emplace_back();
        // The recursion grows only the new entry's own child list, never the one it sits in, so
        // the reference from back() stays valid.
        readPassEntry(*child, entry.children.back(), depth + 1);
    }
}

void writePassEntry(const RenderPassEntry& entry, XMLNode& parent) {
    auto* element = new XMLNode(entry.passName);
    element->addAttribute(new XMLAttribute(L"ENABLED", entry.enabled));
    for (const RenderPassEntry& child : entry.children) writePassEntry(child, *element);
    parent.addChild(element);
}

// Returns 1 for in, -1 for out and 0 for no match. The three values let a caller tell an explicit
// refusal from an entry that doesn't concern the path, after which it goes on searching.
int matchPass(const RenderPassEntry& entry, const std::vector<std::wstring>& path, size_t depth) {
    if (depth >= path.size() || path[depth] != entry.passName) return 0;
    // A disabled entry decides for its whole subtree: its children aren't looked at, so an enabled
    // child below it has no effect.
    if (!entry.enabled) return -1;
    if (depth + 1 >= path.size()) return 1;
    // Runs from last to first, so of two children with the same name the later one wins.
    for (auto child = entry.children.rbegin(); child != entry.children.rend(); ++child) {
        const int result = matchPass(*child, path, depth + 1);
        if (result != 0) return result;
    }
    // No child had an opinion on the rest of the path, so the enabled parent decides. With A
    // enabled and its child B disabled, path A/B gives -1 but A/C gives 1.
    return 1;
}

D3DXVECTOR3 eyeOf(Camera& camera) {
    D3DXVECTOR3 eye;
    camera.getPosition(&eye);
    return eye;
}

D3DXMATRIX rotationOnly(const D3DXMATRIX& inverseView) {
    D3DXMATRIX result = inverseView;
    // The fourth row of an inverse view matrix is the eye position. Clearing it leaves the
    // camera's orientation, so a billboard turns with the camera without being moved to it.
    result.m[3][0] = result.m[3][1] = result.m[3][2] = 0;
    return result;
}

} // namespace

// ------------------------------------------------------------ helpers

D3DXQUATERNION quaternionFromEulerDegrees(const D3DXVECTOR3& degrees) {
    // Half angles for heading about y (x component), attitude about z (y component) and bank about
    // x (z component). For degrees (90, 0, 0), c1 and s1 are both about 0.707 and the result is y
    // = w = 0.707 with x = z = 0. getRotationEulerDegrees reverses this, so the two must keep the
    // same axis order.
    const float c1 = static_cast<float>(std::cos(degrees.x * 0.5f * kDegToRad));
    const float s1 = static_cast<float>(std::sin(degrees.x * 0.5f * kDegToRad));
    const float c2 = static_cast<float>(std::cos(degrees.y * 0.5f * kDegToRad));
    const float s2 = static_cast<float>(std::sin(degrees.y * 0.5f * kDegToRad));
    const float c3 = static_cast<float>(std::cos(degrees.z * 0.5f * kDegToRad));
    const float s3 = static_cast<float>(std::sin(degrees.z * 0.5f * kDegToRad));
    D3DXQUATERNION q;
    q.w = c1 * c2 * c3 - s1 * s2 * s3;
    q.x = c1 * c2 * s3 + s1 * s2 * c3;
    q.y = s1 * c2 * c3 + c1 * s2 * s3;
    q.z = c1 * s2 * c3 - s1 * c2 * s3;
    return q;
}

D3DXVECTOR4 colourFromArgb(uint32_t argb) {
    // One 255th. Red goes to x, green to y, blue to z and alpha to w, so 0x80FF0000 becomes about
    // (1, 0, 0, 0.502).
    constexpr float kByte = 0.003921569f;
    return {static_cast<float>((argb >> 16) & 0xFF) * kByte, static_cast<float>((argb >> 8) & 0xFF) * kByte,
            static_cast<float>(argb & 0xFF) * kByte, static_cast<float>((argb >> 24) & 0xFF) * kByte};
}

uint32_t argbFromColour(const D3DXVECTOR4& colour) {
    auto byteOf = [](float channel) -> uint32_t {
        // Out of range channels are limited before the cast, since converting a too large float to
        // int is undefined.
        if (channel >= 1.0f) return 255;
        if (!(channel > 0.0f)) return 0; // NaN too
        // Adding a half rounds to the nearest byte: 0.5 gives 127.5 + 0.5 = 128. This also lets a
        // byte converted by colourFromArgb come back unchanged.
        return static_cast<uint32_t>(static_cast<int>(channel * 255.0f + 0.5f));
    };
    return (byteOf(colour.w) << 24) | (byteOf(colour.x) << 16) | (byteOf(colour.y) << 8) | byteOf(colour.z);
}

// ------------------------------------------------------------ render passes

void RenderPassList::readFromXml(const XMLNode& element) {
    // Cleared first, so reading a second time replaces the rules instead of adding to them.
    entries.clear();
    defaultValue = false;
    readBool(element, L"DEFAULT", defaultValue);
    for (const XMLNode* child : element.children) {
        if (!child) continue;
        entries.emplace_back();
        readPassEntry(*child, entries.back(), 1);
    }
}

void RenderPassList::writeToXml(XMLNode& element) const {
    element.addAttribute(new XMLAttribute(L"DEFAULT", defaultValue));
    for (const RenderPassEntry& entry : entries) writePassEntry(entry, element);
}

bool RenderPassList::isInRenderPass(const std::vector<std::wstring>& path) const {
    if (path.empty()) return defaultValue;
    // Later entries override earlier ones. An entry returning 0 doesn't concern the path and the
    // search goes on; the default applies only when no entry has decided.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        const int result = matchPass(*entry, path, 0);
        if (result == 1) return true;
        if (result == -1) return false;
    }
    return defaultValue;
}

// ------------------------------------------------------------ instance table

void InstanceTable::insert(uint32_t id, BaseObjekt* object) {
    // places_ maps an id to its slot in entries_. A duplicate id fails the emplace and leaves the
    // first object in place.
    if (places_.emplace(id, entries_.size()).second) entries_.emplace_back(id, object);
}

size_t InstanceTable::erase(uint32_t id) {
    auto place = places_.find(id);
    if (place == places_.end()) return 0;
    // The slot is only emptied, because removing it would shift the later ones and make their
    // indices in places_ wrong.
    entries_[place->second].second = nullptr;
    places_.erase(place);
    ++erased_;
    // Compacting is put off until the empty slots outnumber the live ones, so it costs little per
    // erase. With 100 entries and no call of entries() in between, the 51st erase triggers it: 51
    // empty slots against 49 live ones.
    if (erased_ > 16 && erased_ > places_.size()) compact();
    return 1;
}

const std::vector<std::pair<uint32_t, BaseObjekt*>>& InstanceTable::entries() const {
    // Callers use the pointers without a null check, so emptied slots must be gone before the list
    // is handed out. The reference points at the live table; copy the list before changing the
    // table in a loop.
    if (erased_) compact();
    return entries_;
}

void InstanceTable::compact() const {
    size_t kept = 0;
    for (auto& entry : entries_) {
        if (!entry.second) continue;
        // Live entries move down in insertion order and their index is updated along with them;
        // kept never passes the slot being read, so nothing unread is overwritten.
        places_[entry.first] = kept;
        entries_[kept++] = entry;
    }
    entries_.resize(kept);
    erased_ = 0;
}

// ------------------------------------------------------------ light attach points

BaseObjekt::LightAttachPoint::LightAttachPoint(const XMLNode& node) : AttachPoint(node) {
    readText(node, L"LIGHT_NAME", lightName);
    // Holds a base time and an optional spread, separated by a space. The active time starts at
    // the base; only drawSwitchTimes moves it within the spread.
    if (XMLAttribute* on = node.findAttribute(L"LIGHT_ON")) {
        XMLValueList items = on->splitValue(L' ');
        if (items.getCount() > 0) onTime = onBase = markupCoordinate(*items.getItem(0));
        if (items.getCount() > 1) onSpread = markupCoordinate(*items.getItem(1));
    }
    if (XMLAttribute* off = node.findAttribute(L"LIGHT_OFF")) {
        XMLValueList items = off->splitValue(L' ');
        if (items.getCount() > 0) offTime = offBase = markupCoordinate(*items.getItem(0));
        if (items.getCount() > 1) offSpread = markupCoordinate(*items.getItem(1));
    }
}

// The light and the lit state aren't taken over: the copy starts without a light and clones its
// own in switchOn, so two points never release the same reference.
BaseObjekt::LightAttachPoint::LightAttachPoint(const LightAttachPoint& other)
    : AttachPoint(other),
      lightName(other.lightName),
      offTime(other.offTime),
      offBase(other.offBase),
      offSpread(other.offSpread),
      onTime(other.onTime),
      onBase(other.onBase),
      onSpread(other.onSpread) {}

BaseObjekt::LightAttachPoint::~LightAttachPoint() {
    if (light) {
        // Taken off the renderer's active list before this point gives up its reference.
        if (DeferredRenderer* renderer = deferredRenderer()) renderer->removeActiveLight(light);
        light->decRefCount();
        light = nullptr;
    }
}

void BaseObjekt::LightAttachPoint::drawSwitchTimes() {
    // Picks a time evenly between base - spread and base + spread. With base 20, spread 0.5 and a
    // random value of 0.25 the result is 20 + 0.5 - 0.25 = 20.25. It starts from the base, so
    // repeated draws don't drift.
    onTime = onBase + onSpread - 2.0f * onSpread * randomUnit();
    offTime = offBase + offSpread - 2.0f * offSpread * randomUnit();
}

void BaseObjekt::LightAttachPoint::switchOn() {
    DeferredRenderer* renderer = deferredRenderer();
    // The template named by lightName is cloned on the first switch-on and the clone is kept for
    // later ones, so each point has a light of its own to attach.
    if (!light && renderer) {
        if (DeferredLight* templateLight = renderer->findLight(lightName)) {
            light = templateLight->clone();
            if (light) light->attachTo(this);
        }
    }
    if (light && renderer) renderer->addActiveLight(light);
    // Set even if no light was found. updateLightsByTime then sees the point as lit and doesn't
    // search for the template again on each call.
    lit = true;
}

void BaseObjekt::LightAttachPoint::switchOff() {
    if (light)
        if (DeferredRenderer* renderer = deferredRenderer()) renderer->removeActiveLight(light);
    lit = false;
}

void BaseObjekt::LightAttachPoint::writeToXml(XMLNode& node) {
    AttachPoint::writeToXml(node);
    node.addAttribute(new XMLAttribute(L"LIGHT_NAME", lightName));
    auto* on = new XMLAttribute(L"LIGHT_ON");
    // The base is written, not the drawn time, so saving and loading doesn't add one random shift
    // to another.
    on->setValue(XMLAttribute(L"", onBase).getValue() + L" " + XMLAttribute(L"", onSpread).getValue());
    node.addAttribute(on);
    auto* off = new XMLAttribute(L"LIGHT_OFF");
    off->setValue(XMLAttribute(L"", offBase).getValue() + L" " + XMLAttribute(L"", offSpread).getValue());
    node.addAttribute(off);
}

// ------------------------------------------------------------ construction

BaseObjekt::BaseObjekt(const XMLNode& element, ObjektManager* owner)
    : NamedObject(element),
      engine_(&VelkorEngine::instance()),
      device_(&D3DInterface::instance()),
      input_(&DirectInputInterface::instance()),
      owner_(owner),
      farDist_{0, 0, FLT_MAX, FLT_MAX},
      instanceSource_(this) {
    // Gives objects without any CAMERA_ATTACH element one camera point. readBaseData throws it
    // away at the first such element it finds.
    cameraPoints_.push_back(new AttachPoint(std::wstring(L"DEFAULT")));
    if (const XMLNode* data = element.findChild(L"BASE_DATA")) readBaseData(*data);
    if (const XMLNode* textures = element.findChild(L"TEXTURES")) {
        std::wstring skyName;
        // Naming a sky texture rules out the standard environment; USE_STANDARD_ENV is read only
        // when no texture is named.
        if (readText(*textures, L"TEX_SKY", skyName)) {
            skyCube_ = device_->isDeviceReady() ? device_->getTextureManager().findTextureCube(skyName) : nullptr;
            useStandardEnv_ = false;
        } else {
            readBool(*textures, L"USE_STANDARD_ENV", useStandardEnv_);
        }
    }
    // followCamera returns before it touches this flag when the limit is off, so the flag must
    // already be true here.
    if (!farDistEnabled_) withinFarDistance_ = true;
    // Comes last, because it combines the position, scale and rotation read above and passes the
    // result to the attach points created there.
    updateWorldMatrix();
}

void BaseObjekt::readBaseData(const XMLNode& data) {
    if (XMLAttribute* far = data.findAttribute(L"FAR_DIST")) {
        XMLValueList items = far->splitValue(L' ');
        const unsigned count = items.getCount();
        if (count > 0) farDistEnabled_ = items.getItem(0)->asBool();
        // A flag with two distances fills only the last pair and sets the first to zero: "1 100
        // 200" gives 0, 0, 100, 200. Any other count fills the four values in order, and missing
        // ones keep what they had.
        if (count == 3) {
            farDist_[0] = farDist_[1] = 0;
            farDist_[2] = markupFloat(*items.getItem(1));
            farDist_[3] = markupFloat(*items.getItem(2));
        } else {
            for (unsigned i = 1; i < count && i <= 4; ++i) farDist_[i - 1] = markupFloat(*items.getItem(i));
        }
    }
    readBool(data, L"TRANSPARENT", transparent_);
    readFloat(data, L"ALPHA", alpha_);
    if (const XMLAttribute* mask = data.findAttribute(L"MASK_COLOR")) maskColor_ = colourFromArgb(mask->asHex());
    readInt(data, L"BILLBOARD", billboard_);
    readInt(data, L"MOVE_WITH_CAMERA", moveWithCamera_);
    std::wstring effectName;
    if (readText(data, L"EFFECT", effectName) && !effectName.empty())
        configuredEffect_ = EffectManager::instance().findLoadedEffect(effectName);
    readInt(data, L"PRIORITY", priority_);
    readBool(data, L"INSERT_IN_SCENEGRAPH", insertInSceneGraph_);
    if (const XMLNode* passes = data.findChild(L"RENDERPASSES")) renderPasses_.readFromXml(*passes);
    if (const XMLNode* position = data.findChild(L"POSITION")) {
        D3DXVECTOR3 value(0, 0, 0);
        readVectorAttributes(*position, L"X", L"Y", L"Z", value);
        // Both are set because no camera offset exists yet; later position_ is always the base
        // plus that offset.
        basePosition_ = position_ = value;
    }
    if (const XMLNode* scale = data.findChild(L"SCALE")) {
        D3DXVECTOR3 value(0, 0, 0);
        readVectorAttributes(*scale, L"X", L"Y", L"Z", value);
        scale_ = value;
    }
    // Three notations of the rotation are accepted. They are read in this order and each
    // overwrites the one before, so ROTATION_QUAT wins over ROTATION_EULER, which wins over
    // ROTATION.
    if (const XMLNode* rotation = data.findChild(L"ROTATION")) {
        D3DXVECTOR3 angles(0, 0, 0);
        readVectorAttributes(*rotation, L"YAW", L"PITCH", L"ROLL", angles);
        D3DXQuaternionRotationYawPitchRoll(&rotation_, angles.x * kDegToRad, angles.y * kDegToRad,
                                           angles.z * kDegToRad);
    }
    if (const XMLNode* euler = data.findChild(L"ROTATION_EULER")) {
        D3DXVECTOR3 angles(0, 0, 0);
        readVectorAttributes(*euler, L"HEADING", L"ATTITUDE", L"BANK", angles);
        rotation_ = quaternionFromEulerDegrees(angles);
    }
    if (const XMLNode* quat = data.findChild(L"ROTATION_QUAT")) {
        D3DXQUATERNION q(0, 0, 0, 1);
        readFloat(*quat, L"X", q.x);
        readFloat(*quat, L"Y", q.y);
        readFloat(*quat, L"Z", q.z);
        readFloat(*quat, L"W", q.w);
        // Normalized because the matrix built from the quaternion is a pure rotation only at unit
        // length.
        D3DXQuaternionNormalize(&rotation_, &q);
    }
    if (const XMLNode* lights = data.findChild(L"LIGHT_PARAMS")) {
        readBool(*lights, L"LIGHTS_ON", lightsOn_);
        readBool(*lights, L"AUTO_SWITCH_LIGHTS", autoSwitchLights_);
        readUnsigned(*lights, L"LIGHT_TYPE", lightType_);
        for (const XMLNode* child : lights->children)
            if (child && child->name == L"LIGHT_ATTACH") lightPoints_.push_back(new LightAttachPoint(*child));
    }
    bool cameraPointsCleared = false;
    for (const XMLNode* child : data.children) {
        if (!child || child->name != L"CAMERA_ATTACH") continue;
        // Only the first CAMERA_ATTACH clears the list, so the default point goes and the points
        // read from the file add up.
        if (!cameraPointsCleared) {
            for (AttachPoint* point : cameraPoints_) point->decRefCount();
            cameraPoints_.clear();
            cameraPointsCleared = true;
        }
        cameraPoints_.push_back(new AttachPoint(*child));
    }
}

BaseObjekt::BaseObjekt(const BaseObjekt& other)
    : NamedObject(other),
      engine_(&VelkorEngine::instance()),
      device_(&D3DInterface::instance()),
      input_(&DirectInputInterface::instance()),
      owner_(other.owner_),
      cameraOffset_(other.cameraOffset_),
      basePosition_(other.basePosition_),
      position_(other.position_),
      scale_(other.scale_),
      rotation_(other.rotation_),
      world_(other.world_),
      worldBox_(other.worldBox_),
      boundingSphere_(other.boundingSphere_),
      autoSwitchLights_(other.autoSwitchLights_),
      lightsOn_(other.lightsOn_),
      lightType_(other.lightType_),
      transparent_(other.transparent_),
      alpha_(other.alpha_),
      farDist_{other.farDist_[0], other.farDist_[1], other.farDist_[2], other.farDist_[3]},
      farDistEnabled_(other.farDistEnabled_),
      withinFarDistance_(true),
      activeEffect_(other.activeEffect_),
      activeTechnique_(other.activeTechnique_),
      configuredEffect_(other.configuredEffect_),
      renderPasses_(other.renderPasses_),
      skyCube_(other.skyCube_),
      useStandardEnv_(other.useStandardEnv_),
      billboard_(other.billboard_),
      moveWithCamera_(other.moveWithCamera_),
      preTransform_(other.preTransform_),
      priority_(other.priority_),
      maskColor_(other.maskColor_),
      insertInSceneGraph_(other.insertInSceneGraph_),
      instanceSource_(this),
      activePassKind_(other.activePassKind_) {
    instanceMark = other.instanceMark;
    sourceName = other.sourceName;
    for (AttachPoint* point : other.cameraPoints_) cameraPoints_.push_back(new AttachPoint(*point));
    for (LightAttachPoint* point : other.lightPoints_) {
        auto* copy = new LightAttachPoint(*point);
        // Each copy draws its own times, so a group of cloned lamps doesn't switch at the same
        // moment.
        copy->drawSwitchTimes();
        lightPoints_.push_back(copy);
    }
    // Needed although world_ was copied: the new attach points have to receive the matrix, and the
    // copy's bounds become stale.
    updateWorldMatrix();
    // The source is const for the caller, but its root's instance table has to record the copy.
    const_cast<BaseObjekt&>(other).addInstance(this);
}

BaseObjekt::~BaseObjekt() {
    for (AttachPoint* point : cameraPoints_) point->decRefCount();
    cameraPoints_.clear();
    for (LightAttachPoint* point : lightPoints_) point->decRefCount();
    lightPoints_.clear();
    // A root hands its instances on, whether or not it has a source itself.
    if (!instances_.empty()) handOverInstances();
}

void BaseObjekt::handOverInstances() {
    // A copy of the list, since clear() on the next line would empty a reference. entries() has
    // removed the empty slots, so front() is a live object.
    const auto entries = instances_.entries();
    instances_.clear();
    BaseObjekt* newRoot = entries.front().second;
    // All connections to this dying object are cut first; addInstance then connects each one to
    // the new root.
    for (const auto& entry : entries) entry.second->destroyed.disconnect(this);
    // Ends the new root's link to this object. Otherwise addInstance would climb from it back to
    // the object being destroyed.
    newRoot->instanceSource_ = nullptr;
    // The list still contains the new root itself; addInstance refuses it because object and root
    // are the same.
    for (const auto& entry : entries) newRoot->addInstance(entry.second);
}

// ------------------------------------------------------------ writing

void BaseObjekt::writeTypeWord(XMLNode& element, const std::wstring& typeWord) {
    // Replaces the TYPE value if there is one, such as the empty one BaseObjekt::writeToXml adds,
    // so the element doesn't get the attribute twice.
    if (XMLAttribute* type = element.findAttribute(L"TYPE"))
        type->setValue(typeWord);
    else
        element.addAttribute(new XMLAttribute(L"TYPE", typeWord));
}

void BaseObjekt::writeToXml(XMLNode& element) {
    NamedObject::writeToXml(element);
    element.addAttribute(new XMLAttribute(L"TYPE", std::wstring()));
    auto* data = new XMLNode(L"BASE_DATA");
    auto* far = new XMLAttribute(L"FAR_DIST");
    std::wstring farText = farDistEnabled_ ? L"1" : L"0";
    // Writes the flag and all four distances. These five items take the general branch in
    // readBaseData, not the one for two distances.
    for (float distance : farDist_) farText += L" " + XMLAttribute(L"", distance).getValue();
    far->setValue(farText);
    data->addAttribute(far);
    data->addAttribute(new XMLAttribute(L"TRANSPARENT", transparent_));
    data->addAttribute(new XMLAttribute(L"ALPHA", alpha_));
    auto* mask = new XMLAttribute(L"MASK_COLOR");
    mask->setHex(static_cast<int>(argbFromColour(maskColor_)));
    data->addAttribute(mask);
    data->addAttribute(new XMLAttribute(L"BILLBOARD", billboard_));
    data->addAttribute(new XMLAttribute(L"MOVE_WITH_CAMERA", moveWithCamera_));
    // Without an effect the attribute is left out: read back as none.
    if (configuredEffect_) data->addAttribute(new XMLAttribute(L"EFFECT", configuredEffect_->getName()));
    data->addAttribute(new XMLAttribute(L"PRIORITY", priority_));
    data->addAttribute(new XMLAttribute(L"INSERT_IN_SCENEGRAPH", insertInSceneGraph_));
    // The base position is saved, without the camera offset, which belongs to the current view.
    addVectorChild(*data, L"POSITION", basePosition_);
    addVectorChild(*data, L"SCALE", scale_);
    auto* quat = new XMLNode(L"ROTATION_QUAT");
    addFloat(*quat, L"X", rotation_.x);
    addFloat(*quat, L"Y", rotation_.y);
    addFloat(*quat, L"Z", rotation_.z);
    addFloat(*quat, L"W", rotation_.w);
    data->addChild(quat);
    auto* passes = new XMLNode(L"RENDERPASSES");
    renderPasses_.writeToXml(*passes);
    data->addChild(passes);
    auto* lights = new XMLNode(L"LIGHT_PARAMS");
    lights->addAttribute(new XMLAttribute(L"LIGHTS_ON", lightsOn_));
    lights->addAttribute(new XMLAttribute(L"AUTO_SWITCH_LIGHTS", autoSwitchLights_));
    lights->addAttribute(new XMLAttribute(L"LIGHT_TYPE", static_cast<unsigned>(lightType_)));
    for (LightAttachPoint* point : lightPoints_) {
        auto* attach = new XMLNode(L"LIGHT_ATTACH");
        point->writeToXml(*attach);
        lights->addChild(attach);
    }
    data->addChild(lights);
    for (AttachPoint* point : cameraPoints_) {
        // The constructor creates this point again when the element has no CAMERA_ATTACH.
        if (point->getName() == L"DEFAULT") continue;
        auto* attach = new XMLNode(L"CAMERA_ATTACH");
        point->writeToXml(*attach);
        data->addChild(attach);
    }
    element.addChild(data);
    auto* textures = new XMLNode(L"TEXTURES");
    if (skyCube_)
        textures->addAttribute(new XMLAttribute(L"TEX_SKY", skyCube_->getName()));
    else
        textures->addAttribute(new XMLAttribute(L"USE_STANDARD_ENV", useStandardEnv_));
    element.addChild(textures);
}

// ------------------------------------------------------------ transform

void BaseObjekt::updateWorldMatrix() {
    D3DXMATRIX local;
    // Scales, then rotates, then translates. With row vectors preTransform_ stands on the left and
    // so acts on the object's own coordinates first, before scale and rotation.
    D3DXMatrixTransformation(&local, nullptr, nullptr, &scale_, nullptr, &rotation_, &position_);
    world_ = preTransform_ * local;
    // Bounds are only marked here, so several changes in a row cost one recomputation at the next
    // query.
    boxStale_ = sphereStale_ = true;
    for (AttachPoint* point : cameraPoints_) point->setParentMatrix(world_);
    for (LightAttachPoint* point : lightPoints_) point->setParentMatrix(world_);
}

bool BaseObjekt::setPosition(const D3DXVECTOR3& position, bool) {
    const D3DXVECTOR3 before = basePosition_;
    basePosition_ = position;
    position_ = basePosition_ + cameraOffset_;
    // The base is compared, not the final position; camera movement is reported by update and
    // followCamera instead. The matrix is rebuilt before the signals, so listeners see the new
    // one.
    if (!differs(before, basePosition_)) return false;
    updateWorldMatrix();
    onMoved.emit(*this, position_);
    onChanged.emit(*this);
    return true;
}

bool BaseObjekt::setScale(const D3DXVECTOR3& scale) {
    const bool changed = differs(scale, scale_);
    scale_ = scale;
    if (!changed) return false;
    // Listeners get the new scale here while the world matrix is still the previous one; onChanged
    // follows once it is rebuilt.
    onScaled.emit(*this, scale_);
    updateWorldMatrix();
    onChanged.emit(*this);
    return true;
}

bool BaseObjekt::setRotationQuat(const D3DXQUATERNION& rotation, bool) {
    const bool changed = differs(rotation, rotation_);
    rotation_ = rotation;
    if (!changed) return false;
    updateWorldMatrix();
    onRotated.emit(*this, rotation_);
    onChanged.emit(*this);
    return true;
}

bool BaseObjekt::setRotationMatrix(const D3DXMATRIX& rotation, bool) {
    D3DXQUATERNION q;
    D3DXQuaternionRotationMatrix(&q, &rotation);
    const bool changed = differs(q, rotation_);
    rotation_ = q;
    if (!changed) return false;
    updateWorldMatrix();
    onRotated.emit(*this, rotation_);
    onChanged.emit(*this);
    return true;
}

bool BaseObjekt::setRotationYawPitchRoll(const D3DXVECTOR3& degrees, bool notify) {
    D3DXQUATERNION q;
    D3DXQuaternionRotationYawPitchRoll(&q, degrees.x * kDegToRad, degrees.y * kDegToRad, degrees.z * kDegToRad);
    return setRotationQuat(q, notify);
}

bool BaseObjekt::setRotationEuler(const D3DXVECTOR3& degrees, bool notify) {
    return setRotationQuat(quaternionFromEulerDegrees(degrees), notify);
}

bool BaseObjekt::setTransform(const D3DXMATRIX& transform, bool notify) {
    D3DXVECTOR3 scale, translation;
    D3DXQUATERNION rotation;
    D3DXMatrixDecompose(&scale, &rotation, &translation, &transform);
    // The three results are stored first because joining the calls with || would skip the later
    // setters after the first change. The translation becomes the base position, so a camera
    // offset is still added to it.
    const bool moved = setPosition(translation, notify);
    const bool scaled = setScale(scale);
    const bool turned = setRotationQuat(rotation, notify);
    return moved || scaled || turned;
}

D3DXVECTOR3 BaseObjekt::getRotationEulerDegrees() const {
    D3DXQUATERNION q;
    D3DXQuaternionNormalize(&q, &rotation_);
    const float sqx = q.x * q.x, sqy = q.y * q.y, sqz = q.z * q.z, sqw = q.w * q.w;
    const float unit = sqx + sqy + sqz + sqw;
    // Half the sine of the attitude for a unit quaternion, so it lies between -0.5 and 0.5. Beyond
    // 0.499 the attitude is over about 86 degrees, where heading and bank turn about nearly the
    // same axis. Bank is then set to 0 and heading carries the combined turn.
    const float test = q.x * q.y + q.z * q.w;
    float heading, attitude, bank;
    if (test > 0.499f * unit) {
        heading = 2.0f * std::atan2(q.x, q.w);
        attitude = 3.14159265f / 2.0f;
        bank = 0;
    } else if (test < -0.499f * unit) {
        heading = -2.0f * std::atan2(q.x, q.w);
        attitude = -3.14159265f / 2.0f;
        bank = 0;
    } else {
        heading = std::atan2(2 * q.y * q.w - 2 * q.x * q.z, sqx - sqy - sqz + sqw);
        // The clamp keeps rounding from pushing the value just past 1, for which asin returns NaN.
        attitude = std::asin(std::clamp(2 * test / unit, -1.0f, 1.0f));
        bank = std::atan2(2 * q.x * q.w - 2 * q.y * q.z, -sqx + sqy - sqz + sqw);
    }
    return {heading * kRadToDeg, attitude * kRadToDeg, bank * kRadToDeg};
}

// The rotation is roll about z, then pitch about x, then yaw about y; the
// matrix's third row and second column give the angles back.
D3DXVECTOR3 BaseObjekt::getRotationYawPitchRollDegrees() const {
    D3DXQUATERNION q;
    D3DXQuaternionNormalize(&q, &rotation_);
    D3DXMATRIX r;
    D3DXMatrixRotationQuaternion(&r, &q);
    const float pitch = std::asin(std::clamp(-r.m[2][1], -1.0f, 1.0f));
    float yaw, roll;
    // At a pitch of almost 90 degrees up or down the entries used for yaw and roll shrink towards
    // zero. Roll is then fixed at 0 and yaw is taken from the first row.
    if (std::fabs(std::cos(pitch)) > 0.005f) {
        yaw = std::atan2(r.m[2][0], r.m[2][2]);
        roll = std::atan2(r.m[0][1], r.m[1][1]);
    } else {
        yaw = std::atan2(-r.m[0][2], r.m[0][0]);
        roll = 0;
    }
    auto wrap = [](float radians) {
        float degrees = radians * kRadToDeg;
        if (degrees < 0) degrees += 360.0f;
        // A tiny negative angle plus 360 can round to exactly 360 as a float; this brings it back
        // to 0. Results lie from 0 up to but not including 360, so a pitch of -30 is returned as
        // 330.
        if (degrees >= 360.0f) degrees -= 360.0f;
        return degrees;
    };
    return {wrap(yaw), wrap(pitch), wrap(roll)};
}

// ------------------------------------------------------------ camera following

void BaseObjekt::update(Camera& camera, int) {
    if (billboard_ == 0 && moveWithCamera_ == 0) return;
    // Any positive mode follows the camera here; modes of 2 and above do so again in followCamera.
    // Unlike there, the move signals below are emitted even if the position stayed the same.
    if (billboard_ > 0) {
        preTransform_ = rotationOnly(camera.getInverseView());
        updateWorldMatrix();
    }
    if (moveWithCamera_ > 0) {
        cameraOffset_ = eyeOf(camera);
        position_ = basePosition_ + cameraOffset_;
        updateWorldMatrix();
        onMoved.emit(*this, position_);
        onChanged.emit(*this);
    }
}

void BaseObjekt::followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) {
    const D3DXVECTOR3 eye = eyeOf(camera);
    if (moveWithCamera_ >= 2) {
        cameraOffset_ = eyeOverride ? *eyeOverride : eye;
        const D3DXVECTOR3 old = position_;
        position_ = basePosition_ + cameraOffset_;
        // Signals only real moves, as this can run for several cameras in a row.
        if (differs(old, position_)) {
            updateWorldMatrix();
            onMoved.emit(*this, position_);
            onChanged.emit(*this);
        }
    }
    if (billboard_ >= 2) {
        preTransform_ = rotationOnly(camera.getInverseView());
        updateWorldMatrix();
    }
    const D3DXVECTOR3 toEye = eye - position_;
    cameraDistanceSq_ = static_cast<double>(D3DXVec3Dot(&toEye, &toEye));
    // With an override only the offset, billboard and distance are refreshed. The stored eye
    // position and the far flag keep the values of the last call without one.
    if (eyeOverride) return;
    cameraPosition_ = eye;
    if (!farDistEnabled_) return;
    withinFarDistance_ = true;
    if (worldBox_.containsPoint(eye)) return;
    // The nearest point of the box to the eye. The min and max calls order each pair of limits,
    // because std::clamp is undefined when the lower one is greater.
    const D3DXVECTOR3 nearest(std::clamp(eye.x, std::min(worldBox_.minX, worldBox_.maxX), std::max(worldBox_.minX, worldBox_.maxX)),
                              std::clamp(eye.y, std::min(worldBox_.minY, worldBox_.maxY), std::max(worldBox_.minY, worldBox_.maxY)),
                              std::clamp(eye.z, std::min(worldBox_.minZ, worldBox_.maxZ), std::max(worldBox_.minZ, worldBox_.maxZ)));
    const D3DXVECTOR3 gap = eye - nearest;
    // Compares squares to save a root. With an eye 15 units from the box and a limit of 12, 225 >
    // 144 puts the object out of range. Only the fourth distance counts here; all four go to the
    // effect.
    if (D3DXVec3Dot(&gap, &gap) > farDist_[3] * farDist_[3]) withinFarDistance_ = false;
}

// ------------------------------------------------------------ bounds

const Box3* BaseObjekt::getWorldBox(Camera&) { return getWorldBox(); }

const Box3* BaseObjekt::getWorldBox() {
    if (boxStale_) {
        // The flag is cleared only after the virtual call has filled worldBox_. The pointer
        // returned refers to the member, so its contents change with later recomputations.
        computeBounds();
        boxStale_ = false;
    }
    return &worldBox_;
}

const Sphere* BaseObjekt::getBoundingSphere() {
    if (sphereStale_) {
        computeBoundingSphere();
        sphereStale_ = false;
    }
    return &boundingSphere_;
}

void BaseObjekt::submitBounds(D3DCOLOR_VALUE32 colour, bool solid) {
    if (owner_) owner_->drawBoundingBox(worldBox_, colour, solid);
}

bool BaseObjekt::intersectRay(const D3DXVECTOR3&, const D3DXVECTOR3&, int, float*) { return false; }

// ------------------------------------------------------------ lights

void BaseObjekt::attachLights() {
    for (LightAttachPoint* point : lightPoints_) point->switchOn();
}

void BaseObjekt::detachLights() {
    for (LightAttachPoint* point : lightPoints_) point->switchOff();
}

void BaseObjekt::setSceneGraph(SceneGraph* graph) {
    sceneGraph_ = graph;
    if (!autoSwitchLights_) return;
    if (!graph)
        detachLights();
    else if (lightsOn_)
        attachLights();
}

void BaseObjekt::setSceneNode(SceneNode* node) {
    if (autoSwitchLights_) {
        if (!node)
            detachLights();
        else if (!sceneNode_ && lightsOn_)
            attachLights();
    }
    // Stored last, because the test above needs the old node: lights are attached when the object
    // first gets a node, not when it moves from one node to another.
    sceneNode_ = node;
}

void BaseObjekt::setLightsOn(const bool& on, const int& autoSwitch) {
    // Zero leaves automatic switching as it is; this method can turn it on but not off. It takes
    // effect even if the on state doesn't change.
    if (autoSwitch != 0) autoSwitchLights_ = true;
    if (on == lightsOn_) return;
    lightsOn_ = on;
    // With automatic switching and no scene graph the lights stay detached, but the wish is kept
    // in lightsOn_ and setSceneGraph attaches them later.
    if (on && (!autoSwitchLights_ || sceneGraph_))
        attachLights();
    else
        detachLights();
}

// Lights burn from the on time across midnight to the off time; with the on
// time not after the off time they burn from on to off.
void BaseObjekt::updateLightsByTime(const float& time) {
    if (!autoSwitchLights_ || !sceneGraph_) return;
    for (LightAttachPoint* point : lightPoints_) {
        const float onAt = point->onTime, offAt = point->offTime;
        bool burns, dark;
        // With on at 20 and off at 6, time 23 burns and time 12 is dark. All comparisons are
        // strict, so at exactly 20 or 6 neither flag is set and the light keeps its state.
        if (onAt > offAt) {
            burns = time > onAt || time < offAt;
            dark = time > offAt && time < onAt;
        } else {
            burns = time > onAt && time < offAt;
            dark = time < onAt || time > offAt;
        }
        if (point->lit && dark)
            point->switchOff();
        else if (!point->lit && burns)
            point->switchOn();
    }
}

// ------------------------------------------------------------ effect

void BaseObjekt::techniqueForPass(const int& passKind, const int& quality) {
    if (!configuredEffect_ || passKind > 11 || passKind < 0) return;
    static const wchar_t* const kTechniques[12] = {
        L"Render", L"RenderDepth", L"RenderDepthLinear", L"RenderWaterDepth", L"Render", L"Render_Deferred_3Rts",
        L"RenderNormal", L"RenderMask", L"RenderSSOA", L"Render_Deferred_3Rts", L"Render_Deferred_1Rt",
        L"RenderDistance"};
    std::wstring technique = kTechniques[passKind];
    // This pass picks its technique by quality 1 to 3; any other quality keeps the plain "Render"
    // from the table.
    if (passKind == 4) {
        if (quality == 1) technique = L"RenderShadowLOW";
        if (quality == 2) technique = L"RenderShadowMED";
        if (quality == 3) technique = L"RenderShadowHIGH";
    }
    if (activeEffect_ && activeTechnique_ == technique) return;
    activePassKind_ = passKind;
    // The name is remembered only if the effect accepted it, so a failed choice is tried again on
    // the next call.
    if (configuredEffect_->selectTechniqueByUserName(technique)) activeTechnique_ = technique;
    activeEffect_ = configuredEffect_;
}

void BaseObjekt::setMatrixParameters(Camera& camera, const D3DXMATRIX* worldOverride) {
    if (!activeEffect_) return;
    const D3DXMATRIX& w = worldOverride ? *worldOverride : world_;
    // Row vector order: world, then view, then projection.
    const D3DXMATRIX worldView = w * camera.getView();
    activeEffect_->setMatrix(L"g_World", w);
    activeEffect_->setMatrix(L"g_WorldView", worldView);
    activeEffect_->setMatrix(L"g_ViewInv", camera.getInverseView());
    // A singular world (a zero scale) sends the identity, not stale values.
    D3DXMATRIX inverse;
    if (!D3DXMatrixInverse(&inverse, nullptr, &w)) inverse = D3DXMATRIX();
    // The inverse transpose keeps normals perpendicular to their surface when the scale differs
    // between axes.
    activeEffect_->setMatrixTranspose(L"g_WorldTransposeInv", inverse);
    activeEffect_->setMatrix(L"g_WorldViewProjection", worldView * camera.getProjection());
}

void BaseObjekt::setSharedParameters() {
    if (!activeEffect_) return;
    // With the limit off, the effect gets a range that excludes nothing, whatever distances were
    // read.
    const D3DXVECTOR4 far = farDistEnabled_ ? D3DXVECTOR4(farDist_[0], farDist_[1], farDist_[2], farDist_[3])
                                            : D3DXVECTOR4(0, 0, FLT_MAX, FLT_MAX);
    activeEffect_->setValue(L"g_fardist", &far, sizeof(far));
    activeEffect_->setValue(L"g_CameraPosWorld", &cameraPosition_, sizeof(cameraPosition_));
    activeEffect_->setValue(L"g_MaskColor", &maskColor_, sizeof(maskColor_));
}

void BaseObjekt::applyLightParams(const D3DXVECTOR3* direction, const D3DXVECTOR4* diffuse,
                                  const D3DXVECTOR4* ambient) {
    if (!activeEffect_) return;
    // A null pointer leaves the effect's present value alone. The sizes are three and four floats
    // of 4 bytes.
    if (direction) activeEffect_->setValue(L"g_LightDir", direction, 12);
    if (diffuse) activeEffect_->setValue(L"g_LightDiffuse", diffuse, 16);
    if (ambient) activeEffect_->setValue(L"g_LightAmbient", ambient, 16);
}

void BaseObjekt::setMaskColor(const D3DXVECTOR4& colour) { maskColor_ = colour; }

// Limits alpha to 0 to 1. NaN fails both comparisons and becomes 0.
void BaseObjekt::setAlpha(const float& alpha) { alpha_ = alpha >= 1.0f ? 1.0f : (alpha > 0.0f ? alpha : 0.0f); }

// ------------------------------------------------------------ instances

bool BaseObjekt::addInstance(BaseObjekt* object) {
    if (!object) return false;
    BaseObjekt* root = this;
    // Climbs to the root, recognised by a source that is null or itself. Meeting the object on the
    // way means it is already above this one, and adding it would close a loop. If B is a copy of
    // A and C a copy of B, C is entered in A's table, so the tree stays one level deep.
    while (root != object) {
        if (!root->instanceSource_ || root->instanceSource_ == root) break;
        root = root->instanceSource_;
    }
    if (root == object) return false;
    if (root->instances_.contains(object->getId())) return false;
    // An instance belongs to one root: leave the table of a previous one.
    BaseObjekt* previous = object->instanceSource_;
    if (previous && previous != object && previous != root && previous->instances_.erase(object->getId()) > 0)
        object->destroyed.disconnect(previous);
    object->destroyed.connect(root, &BaseObjekt::onInstanceDestroyed);
    // Also moves the object's own instances to the new root.
    object->setInstanceSource(root);
    root->instances_.insert(object->getId(), object);
    return true;
}

void BaseObjekt::setInstanceSource(BaseObjekt* source) {
    instanceSource_ = source;
    if (!source || instances_.empty()) return;
    // Copied and cleared before the loop, because addInstance changes tables while it runs.
    const auto entries = instances_.entries();
    instances_.clear();
    for (const auto& entry : entries) {
        entry.second->destroyed.disconnect(this);
        entry.second->instanceSource_ = entry.second; // no longer ours
        source->addInstance(entry.second);
    }
}

void BaseObjekt::onInstanceDestroyed(NamedObject* object) {
    // Only the id is needed to find the entry, so nothing else of the dying object is read.
    if (object) instances_.erase(object->getId());
}

// An object with instances is its own root whatever its source holds, which handOverInstances may
// have set to null.
BaseObjekt* BaseObjekt::getInstanceRoot() { return instances_.empty() ? instanceSource_ : this; }

} // namespace Velkor
