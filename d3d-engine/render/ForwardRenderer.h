#pragma once
// Forward shading's full-screen colour target (floating point under HDR mode
// bit 0) and the passes it needs in forward and in deferred mode.

#include "DeviceResources.h"
#include "sigslot.h"

#include <vector>

namespace Velkor {

class RenderManager;
class RenderPass;
class SceneGraph;

class ForwardRenderer : public sigslot::has_slots {
public:
    explicit ForwardRenderer(RenderManager* manager);
    ~ForwardRenderer() override;

    void setSceneGraph(SceneGraph* graph) { sceneGraph_ = graph; }
    SceneGraph* getSceneGraph() const { return sceneGraph_; }
    void setHdrMode(const unsigned long& mode);
    unsigned long getHdrMode() const { return hdrMode_; }
    void setDeferred(const bool& on);
    bool isDeferred() const { return deferred_; }
    // 0: the forward list, 1: the deferred list.
    void clearPassList(const int& which);

    void createTarget();
    void onDeviceLost();
    void onRenderSizeChanged(RenderManager&);

    const TargetTexture& target() const { return color_; }
    bool isTargetCreated() const { return targetCreated_; }

    // Not retained: whoever adds passes keeps the acquire / releaseUse balance.
    std::vector<RenderPass*> forwardPasses;
    std::vector<RenderPass*> deferredPasses;
    float clearColor[4] = {0.5019608f, 0.5019608f, 0.5019608f, 1.0f};
    bool targetEnabled = true;
    bool targetHasAlpha = true;

private:
    void releaseTarget();

    unsigned long hdrMode_ = 0;
    bool deferred_ = false;
    TargetTexture color_;
    SceneGraph* sceneGraph_ = nullptr;
    bool targetCreated_ = false;
    RenderManager* manager_;
};

} // namespace Velkor
