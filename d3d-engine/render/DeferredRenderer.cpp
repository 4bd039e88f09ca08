/*
 * Keeps the deferred lights and the screen-sized targets of deferred shading, and rebuilds those
 * targets when the device, the render size or the HDR mode changes. setEnabled and the device
 * handlers meet in apply, which checks the request and the device and then makes the quad buffer
 * and the targets; release drops them again. Two flags carry the state: enabled_ is the wanted
 * state and outlives a lost device, while created_ says that targets are held now. Lights are
 * reference counted, and the renderer's lists give their references back when they are emptied.
 */
#include "DeferredRenderer.h"

#include "AttachPoint.h"
#include "DeviceFollower.h"
#include "DisplayDevice.h"
#include "PostEffect.h"
#include "RenderManager.h"

#include <algorithm>

namespace Velkor {

// ---- Lights ----

DeferredLight::DeferredLight(const std::wstring& name, const int& lightKind) : NamedObject(name), kind(lightKind) {
    lightQualityChanged().connect(this, &DeferredLight::onQualityChanged);
    renderDisplay().onDeviceLost.connect(this, &DeferredLight::releaseResources);
}

DeferredLight::~DeferredLight() {
    releaseResources();
    for (DeferredLight* child : children) child->decRefCount();
    children.clear();
}

DeferredLight* DeferredLight::createPointLight(const std::wstring& name, const D3DXCOLOR& lightColor,
                                               const D3DXVECTOR3& at, const float& range, const float& strength) {
    auto* light = new DeferredLight(name, POINT);
    light->color = lightColor;
    light->position = at;
    light->radius = range;
    light->intensity = strength;
    return light;
}

DeferredLight* DeferredLight::createDirectionalLight(const std::wstring& name, const D3DXCOLOR& lightColor,
                                                     const D3DXVECTOR3& towards, const float& strength) {
    auto* light = new DeferredLight(name, DIRECTIONAL);
    light->color = lightColor;
    light->direction = towards;
    light->intensity = strength;
    return light;
}

DeferredLight* DeferredLight::createSpotLight(const std::wstring& name, const D3DXCOLOR& lightColor,
                                              const D3DXVECTOR3& at, const D3DXVECTOR3& towards, const float& range,
                                              const float& angle, const float& strength) {
    auto* light = new DeferredLight(name, SPOT);
    light->color = lightColor;
    light->position = at;
    light->direction = towards;
    light->radius = range;
    light->theta = angle;
    light->intensity = strength;
    return light;
}

// The constructor gives the copy its own signal connections, and the children are cloned rather
// than shared. Textures and the attach point are not carried over, so the copy starts dirty and
// detached.
DeferredLight* DeferredLight::clone() const {
    auto* copy = new DeferredLight(getName(), kind);
    copy->position = position;
    copy->direction = direction;
    copy->theta = theta;
    copy->radius = radius;
    copy->intensity = intensity;
    copy->color = color;
    std::copy(std::begin(qualitySizes), std::end(qualitySizes), std::begin(copy->qualitySizes));
    for (DeferredLight* child : children) copy->children.push_back(child->clone());
    return copy;
}

// Without a device the ids are simply forgotten. The dirty flag is raised even when the list was
// already empty.
void DeferredLight::releaseResources() {
    if (platform::RenderDevice* device = renderDeviceNow())
        for (platform::TextureId resource : resources) device->destroyTexture(resource);
    resources.clear();
    dirty = true;
}

// The old point is disconnected first, so the light follows one point at a time; null only
// detaches. Children move to the same point, each with a connection of its own.
void DeferredLight::attachTo(AttachPoint* point) {
    if (attachPointObject_) attachPointObject_->destroyed.disconnect(this);
    attachPoint = point;
    attachPointObject_ = point;
    if (point) point->destroyed.connect(this, &DeferredLight::attachPointDestroyed);
    for (DeferredLight* child : children) child->attachTo(point);
}

void DeferredLight::attachPointDestroyed(NamedObject* object) {
    if (attachPoint && object == attachPointObject_) {
        attachPoint = nullptr;
        attachPointObject_ = nullptr;
    }
}

// ---- Renderer ----

DeferredRenderer::DeferredRenderer(RenderManager* manager) : postEffects_(manager), manager_(manager) {
    postEffects_.setEnabled(false);
    // enabled_ is still false here, so apply takes its off branch and the targets wait for
    // setEnabled(true).
    if (followDevice(this, *manager_, &DeferredRenderer::release, &DeferredRenderer::onDeviceReset,
                     &DeferredRenderer::onRenderSizeChanged, &DeferredRenderer::onDeviceCreated))
        apply(enabled_);
}

DeferredRenderer::~DeferredRenderer() {
    release();
    for (DeferredLight* light : activeLights) light->decRefCount();
    activeLights.clear();
    for (DeferredLight* light : lightTemplates) light->decRefCount();
    lightTemplates.clear();
    for (PostEffect* effect : postEffects_.activeEffects) effect->decRefCount();
    postEffects_.activeEffects.clear();
}

// The request can fail, so the final flag comes from created_ and not from the argument. When
// apply(true) makes nothing, the flag falls back to false, equals the old value, and listeners
// hear nothing.
bool DeferredRenderer::setEnabled(const bool& on) {
    const bool old = enabled_;
    enabled_ = on;
    if (on != old) {
        apply(on);
        enabled_ = created_;
    }
    if (enabled_ != old) onEnabledChanged.emit(enabled_);
    if (!enabled_ && created_) release();
    return enabled_;
}

bool DeferredRenderer::apply(bool on) {
    if (!on) {
        enabled_ = false;
        if (created_) {
            postEffects_.setEnabled(false);
            release();
            setEnabled(false);
        }
        return true;
    }
    if (created_) return true;
    // Dropped before the checks, so each early return below leaves the renderer off.
    enabled_ = false;
    if (!deferredRequested()) return false;
    platform::RenderDevice* device = renderDeviceNow();
    mrtSupported_ = device && device->maxSimultaneousRenderTargets() >= 4;
    if (!mrtSupported_) return false;
    postEffects_.setEnabled(true);
    postEffects_.setDeferred(true);
    int width = 0, height = 0;
    manager_->getRenderSize(width, height);
    quad_.fill(width, height);
    // Half a texel in texture coordinates: a width of 800 gives 0.5 / 800 = 0.000625.
    halfTexel_[0] = 0.5f / static_cast<float>(width);
    halfTexel_[1] = 0.5f / static_cast<float>(height);
    const D3DFORMAT lightFormat = (hdrMode_ & 2u) ? D3DFMT_A16B16G16R16F : D3DFMT_A8R8G8B8;
    const bool made = quadBuffer_.create(quad_) && color_.create(width, height, D3DFMT_A8R8G8B8) &&
                      normal_.create(width, height, D3DFMT_A8R8G8B8) &&
                      misc_.create(width, height, D3DFMT_A8R8G8B8) && depth_.create(width, height, D3DFMT_R32F) &&
                      light_.create(width, height, lightFormat) && backbuffer_.create(width, height, lightFormat);
    if (!made) {
        // What was made goes at once: nothing default-pool may outlive a failed
        // creation, or the next device reset is refused.
        created_ = true;
        // release returns at once while created_ is false, so the flag had to be raised first.
        release();
        postEffects_.setEnabled(false);
        return false;
    }
    created_ = true;
    enabled_ = true;
    // enabled_ is already true, so this call finds no change: it neither enters apply again nor
    // emits.
    setEnabled(true);
    return true;
}

// Leaves enabled_ alone, so the reset handler can still tell whether the targets have to come
// back.
void DeferredRenderer::release() {
    if (!created_) return;
    for (TargetTexture* target : {&color_, &normal_, &depth_, &misc_, &light_, &forward_, &backbuffer_})
        target->release();
    quadBuffer_.release();
    created_ = false;
}

void DeferredRenderer::onDeviceReset() { apply(enabled_); }

void DeferredRenderer::onRenderSizeChanged(RenderManager&) {
    if (!renderDeviceReady()) return;
    // apply(true) does nothing while created_ is set, so the old targets must go before it can
    // build at the new size.
    release();
    apply(enabled_);
}

void DeferredRenderer::setHdrMode(const unsigned long& mode) {
    // Bit 2 alone picks the format of light_ and backbuffer_. Going from 1 to 3 the XOR is 2 and
    // the targets are rebuilt; going from 2 to 6 it is 4 and they stay.
    const bool changed = ((mode ^ hdrMode_) & 2u) != 0;
    hdrMode_ = mode;
    if (changed && created_) {
        release();
        apply(enabled_);
    }
    // For the post effects bit 4 follows bit 2: mode 2 becomes 6 and mode 5 becomes 1. hdrMode_
    // keeps the caller's value.
    const unsigned long effectMode = (mode & 2u) ? (mode | 4u) : (mode & ~4ul);
    postEffects_.setHdrMode(effectMode);
}

void DeferredRenderer::setSceneGraph(SceneGraph* graph) {
    sceneGraph_ = graph;
    for (PostEffect* effect : postEffects_.activeEffects) effect->activate();
}

// The list takes a reference of its own, so the caller still has to drop the one it holds. Null or
// a light already listed is refused.
bool DeferredRenderer::addActiveLight(DeferredLight* light) {
    if (!light || std::find(activeLights.begin(), activeLights.end(), light) != activeLights.end()) return false;
    light->incRefCount();
    activeLights.push_back(light);
    return true;
}

// Names may repeat, and the first match wins. No reference is added for the caller.
DeferredLight* DeferredRenderer::findActiveLight(const std::wstring& name) const {
    for (DeferredLight* light : activeLights)
        if (light->getName() == name) return light;
    return nullptr;
}

bool DeferredRenderer::removeActiveLight(DeferredLight* light) {
    bool found = false;
    // Walking backwards, an erase shifts only entries that were already visited.
    for (size_t i = activeLights.size(); i-- > 0;) {
        if (activeLights[i] != light) continue;
        found = true;
        activeLights.erase(activeLights.begin() + static_cast<std::ptrdiff_t>(i));
        // The textures go first, because dropping the reference may delete the light.
        light->releaseResources();
        light->decRefCount();
    }
    return found;
}

DeferredLight* DeferredRenderer::findLight(const std::wstring& name) const {
    for (DeferredLight* light : lightTemplates)
        if (light->getName() == name) return light;
    return nullptr;
}

SaveResult DeferredRenderer::saveAll(const std::wstring& folder) {
    // light_, depth_ and backbuffer_ can hold floating-point values, which DDS keeps and PNG would
    // clamp to bytes.
    return saveTargets(folder, {{&light_, L"m_light_tex", DumpFormat::DDS},
                                {&color_, L"m_color_tex", DumpFormat::PNG},
                                {&normal_, L"m_normal_tex", DumpFormat::PNG},
                                {&depth_, L"m_depth_tex", DumpFormat::DDS},
                                {&misc_, L"m_misc_tex", DumpFormat::DDS},
                                {&forward_, L"m_forward_tex", DumpFormat::DDS},
                                {&backbuffer_, L"m_backbuffer_tex", DumpFormat::DDS}});
}

} // namespace Velkor
