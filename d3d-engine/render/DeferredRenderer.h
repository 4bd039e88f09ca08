/*
 * Couples a light, which owns child lights and device textures, with a renderer that holds such
 * lights and its own targets. Both are connected to the lost-device signal, so they drop their
 * device resources without a call from their owner. The HDR mode can be set before or after
 * setEnabled, since a change of format rebuilds targets that already exist.
 */
#pragma once
// Deferred shading's G-buffer, light and second full-screen targets, its own
// post-effect renderer, and the deferred lights (templates and active ones).

#include "D3DXMath.h"
#include "DeviceResources.h"
#include "NamedObject.h"
#include "PostEffectRenderer.h"
#include "RenderTypes.h"

#include <string>
#include <vector>

namespace Velkor {

class AttachPoint;
class RenderManager;
class SceneGraph;

class DeferredLight : public NamedObject {
public:
    // Each value is a separate bit, so kinds can be combined in a mask without clashing.
    enum Kind { POINT = 1, DIRECTIONAL = 2, SPOT = 4 };

    DeferredLight(const std::wstring& name, const int& kind);
    ~DeferredLight() override;

    // Each answers a new light holding one reference for the caller.
    static DeferredLight* createPointLight(const std::wstring& name, const D3DXCOLOR& color,
                                           const D3DXVECTOR3& position, const float& radius, const float& intensity);
    static DeferredLight* createDirectionalLight(const std::wstring& name, const D3DXCOLOR& color,
                                                 const D3DXVECTOR3& direction, const float& intensity);
    static DeferredLight* createSpotLight(const std::wstring& name, const D3DXCOLOR& color,
                                          const D3DXVECTOR3& position, const D3DXVECTOR3& direction,
                                          const float& radius, const float& theta, const float& intensity);

    DeferredLight* clone() const;
    void attachTo(AttachPoint* point);
    void releaseResources();
    void onQualityChanged(const MyQuality& quality, const MyQuality& old) { releaseResources(); }

    int kind;
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 direction{0, 1, 0};
    float theta = 45;
    float radius = 1;
    float intensity = 1;
    D3DXCOLOR color{1, 1, 1, 1};
    AttachPoint* attachPoint = nullptr;
    int qualitySizes[4] = {0, 128, 256, 512};
    // Raised again by releaseResources; a new light starts with it set because it has no textures
    // yet.
    bool dirty = true;
    // Device resources sized by quality; nothing here builds them.
    std::vector<platform::TextureId> resources;
    // Holds one reference per child, which the destructor gives back. A light added here must
    // bring a reference that the parent may keep, as the fresh ones from clone do.
    std::vector<DeferredLight*> children;

private:
    void attachPointDestroyed(NamedObject* object);
    // The same object as attachPoint, kept as the type the destroyed signal passes, so the handler
    // can compare the two directly.
    NamedObject* attachPointObject_ = nullptr;
};

class DeferredRenderer : public sigslot::has_slots {
public:
    explicit DeferredRenderer(RenderManager* manager);
    ~DeferredRenderer() override;

    // Answers the resulting enabled flag.
    bool setEnabled(const bool& on);
    bool isEnabled() const { return enabled_; }
    void setHdrMode(const unsigned long& mode);
    unsigned long getHdrMode() const { return hdrMode_; }
    void setSceneGraph(SceneGraph* graph);
    void setBlurLights(const bool& on) { blurLights_ = on; }
    bool getBlurLights() const { return blurLights_; }

    bool addActiveLight(DeferredLight* light);
    DeferredLight* findActiveLight(const std::wstring& name) const;
    bool removeActiveLight(DeferredLight* light);
    DeferredLight* findLight(const std::wstring& name) const;

    // Writes the targets that exist into the folder (made with its parents).
    SaveResult saveAll(const std::wstring& folder);

    void release();
    void onDeviceReset();
    void onRenderSizeChanged(RenderManager&);

    bool isCreated() const { return created_; }
    bool isMrtSupported() const { return mrtSupported_; }
    const ScreenQuad& quad() const { return quad_; }
    const float* halfTexel() const { return halfTexel_; }
    PostEffectRenderer& postEffects() { return postEffects_; }
    const TargetTexture& color() const { return color_; }
    const TargetTexture& normal() const { return normal_; }
    const TargetTexture& depth() const { return depth_; }
    const TargetTexture& misc() const { return misc_; }
    const TargetTexture& light() const { return light_; }
    const TargetTexture& backbuffer() const { return backbuffer_; }
    bool hasQuadBuffer() const { return quadBuffer_.exists(); }

    // Emitted by setEnabled when the resulting flag differs from the earlier one. Rebuilding after
    // a reset or a new size does not emit it.
    sigslot::signal1<const bool&> onEnabledChanged;
    // addActiveLight takes one reference per entry; removeActiveLight or the destructor returns
    // it.
    std::vector<DeferredLight*> activeLights;
    // The destructor drops one reference per entry, so whoever adds a template hands one over.
    std::vector<DeferredLight*> lightTemplates;

private:
    bool apply(bool on);
    // Connected only when no device was ready at construction; the first device then takes the
    // same path as a reset.
    void onDeviceCreated() { onDeviceReset(); }

    // True from a successful apply until release, which does nothing while this is false.
    bool created_ = false;
    ScreenQuad quad_;
    QuadBuffer quadBuffer_;
    float halfTexel_[2] = {0, 0};
    TargetTexture color_, normal_, depth_, misc_, light_, forward_, backbuffer_;
    SceneGraph* sceneGraph_ = nullptr;
    // Set by apply once deferred shading has been requested, so it stays false until then whatever
    // the device can do.
    bool mrtSupported_ = false;
    unsigned long hdrMode_ = 0;
    bool blurLights_ = false;
    bool enabled_ = false;
    PostEffectRenderer postEffects_;
    RenderManager* manager_;
};

} // namespace Velkor
