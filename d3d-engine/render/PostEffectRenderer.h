#pragma once
// Full-screen resources of a post-processing chain: the screen quad, two
// ping-pong colour targets and the named extra targets post effects ask for,
// each tied to a render pass; plus the active effects in priority order.

#include "DeviceResources.h"
#include "sigslot.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Velkor {

class PostEffect;
class RenderManager;

struct EffectTarget {
    std::wstring passName;
    D3DFORMAT format = D3DFMT_A8R8G8B8;
    std::unique_ptr<TargetTexture> texture = std::make_unique<TargetTexture>();
    int neededForward = 0;
    int neededDeferred = 0;
    bool passAcquired = false; // this record holds one use of its pass
};

class PostEffectRenderer : public sigslot::has_slots {
public:
    explicit PostEffectRenderer(RenderManager* manager);
    ~PostEffectRenderer() override;

    void setEnabled(const bool& on);
    bool isEnabled() const { return enabled_; }
    void setDeferred(const bool& on);
    void setHdrMode(const unsigned long& mode);
    unsigned long getHdrMode() const { return hdrMode_; }

    void create();
    void release();
    void rebuildEffectTargets();
    void releaseEffectTargets();
    void onRenderSizeChanged(RenderManager&);

    bool isCreated() const { return created_; }
    const ScreenQuad& quad() const { return quad_; }
    bool hasQuadBuffer() const { return quadBuffer_.exists(); }
    const TargetTexture& ping() const { return ping_; }
    const TargetTexture& pong() const { return pong_; }

    std::vector<PostEffect*> activeEffects;
    std::unordered_map<std::wstring, EffectTarget> effectTargets;

private:
    void onDeviceReady() { create(); }

    bool created_ = false;
    ScreenQuad quad_;
    QuadBuffer quadBuffer_;
    TargetTexture ping_, pong_;
    unsigned long hdrMode_ = 0;
    bool deferred_ = false;
    RenderManager* manager_;
    bool enabled_ = true;
};

} // namespace Velkor
