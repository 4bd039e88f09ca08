#pragma once
// The engine's 3D rendering set-up: the forward, deferred, HDR and post-effect
// renderers, the render size, shadow and water quality, the render passes,
// the active post effects with their published parameters, and the RP_
// console commands. Nothing here draws: targets and settings follow the
// device and the commands.

#include "ConsoleCommand.h"
#include "D3DXMath.h"
#include "DeferredRenderer.h"
#include "ForwardRenderer.h"
#include "HDRRenderer.h"
#include "PostEffectRenderer.h"
#include "RenderTypes.h"

#include <list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velkor {

class PostEffect;
class PostEffectProvider;
class RenderPass;
class SceneGraph;

struct PostEffectParamRecord {
    std::wstring publicName;
    std::wstring effectName;
    std::wstring ownName;
    int type = 0;
};

class RenderManager : public ConsoleCommandReceiver {
public:
    RenderManager(const int& width, const int& height);
    ~RenderManager() override;

    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    void completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) override;

    void setSceneGraph(SceneGraph* graph);
    SceneGraph* getSceneGraph() const { return sceneGraph_; }
    void getRenderSize(int& width, int& height) const;
    RenderPass* findRenderPass(const std::wstring& name) const;
    PostEffect* findPostEffect(const std::wstring& name) const;
    void addActiveEffect(PostEffect* effect);
    void removeActiveEffect(PostEffect* effect);
    void setPostEffectSkip(const int& level);
    void setShadowQuality(const MyQuality& quality);
    void setWaterQuality(const MyQuality& quality);
    std::vector<PostEffectParamRecord> getPostEffectParams() const;
    bool setParamFloat(const std::wstring& publicName, const float& value);
    bool setParamVector(const std::wstring& publicName, const D3DXVECTOR4& value);
    bool getParamFloat(const std::wstring& publicName, float& value);
    bool getParamVector(const std::wstring& publicName, D3DXVECTOR4& value);

    int getPostEffectSkip() const { return postEffectSkip_; }
    MyQuality getShadowQuality() const { return shadowQuality_; }
    MyQuality getWaterQuality() const { return waterQuality_; }

    ForwardRenderer& getForwardRenderer() { return forward_; }
    DeferredRenderer& getDeferredRenderer() { return deferred_; }
    HDRRenderer& getHDRRenderer() { return hdr_; }
    PostEffectRenderer& getPostEffectRenderer() { return postEffects_; }

    void onResolutionChanged(const unsigned long& width, const unsigned long& height);
    void onDeferredChanged(const bool& enabled);
    void onHdrModeChanged(const unsigned long& mode);

    sigslot::signal1<const unsigned long&> onPostEffectSkipChanged;
    sigslot::signal1<const MyQuality&> onShadowQualityChanged;
    sigslot::signal1<const MyQuality&> onWaterQualityChanged;
    sigslot::signal1<RenderManager&> onRenderSizeChanged;

    // Filled by whoever registers passes and effects; each entry retained.
    std::vector<RenderPass*> renderPasses;
    std::vector<PostEffectProvider*> postEffectProviders;
    // Public name to every (effect, the effect's own parameter name).
    std::unordered_map<std::wstring, std::list<std::pair<PostEffect*, std::wstring>>> postEffectParams;

private:
    void registerCommands();
    std::wstring addLightReply(DeferredLight* light);

    int renderWidth_, renderHeight_;
    SceneGraph* sceneGraph_ = nullptr;
    int postEffectSkip_ = 0;
    MyQuality shadowQuality_ = kNoQuality;
    MyQuality waterQuality_ = kNoQuality;
    // Built after the signals and the size, which their constructors use.
    ForwardRenderer forward_;
    DeferredRenderer deferred_;
    HDRRenderer hdr_;
    PostEffectRenderer postEffects_;
};

} // namespace Velkor
