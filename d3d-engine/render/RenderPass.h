#pragma once
// Render passes: named off-screen passes (shadow, water, reflection) whose
// targets follow their quality, their users and the device.

#include "DeviceResources.h"
#include "NamedObject.h"
#include "RenderTypes.h"

#include <memory>
#include <vector>

namespace Velkor {

class SceneGraph;

struct PassViewport {
    int x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

class RenderPass : public NamedObject {
public:
    explicit RenderPass(const std::wstring& name) : NamedObject(name) {}
    virtual void setSceneGraph(SceneGraph* graph) { sceneGraph_ = graph; }
    // One more / one less user; the targets exist only while someone uses the pass.
    virtual void acquire();
    virtual void releaseUse();
    virtual int getActiveRefCount() const { return activeUsers_; }

    SceneGraph* sceneGraph() const { return sceneGraph_; }

protected:
    virtual void onFirstUser() {}
    virtual void onLastUserGone() {}

private:
    SceneGraph* sceneGraph_ = nullptr;
    int activeUsers_ = 0;
};

// What the three pass kinds share: quality, square targets, a depth-stencil
// buffer and a viewport, made again after device loss.
class TargetPass : public RenderPass {
public:
    TargetPass(const std::wstring& name, MyQuality quality);
    ~TargetPass() override;

    MyQuality getQuality() const { return quality_; }
    // Sets the quality and makes the targets again at it.
    void changeQuality(MyQuality quality);
    // Nothing while the targets exist or nobody uses the pass; a failing step
    // lowers the quality by one level and starts again (OFF always succeeds).
    void createTargets();
    void releaseTargets();
    bool targetsCreated() const { return created_; }
    const std::vector<std::unique_ptr<TargetTexture>>& targets() const { return textures_; }
    bool hasDepthStencil() const { return depthStencil_.exists(); }
    const PassViewport& viewport() const { return viewport_; }

protected:
    virtual int targetSize() const = 0;
    virtual D3DFORMAT targetFormat() const = 0;
    virtual int textureCount() const = 0;
    void onFirstUser() override { createTargets(); }
    void onLastUserGone() override { releaseTargets(); }

private:
    bool tryCreate();
    void deviceLost() { releaseTargets(); }
    void deviceReset() { createTargets(); }

    MyQuality quality_;
    bool created_ = false;
    std::vector<std::unique_ptr<TargetTexture>> textures_;
    DepthStencilBuffer depthStencil_;
    PassViewport viewport_;
};

class RenderPassShadow : public TargetPass {
public:
    explicit RenderPassShadow(const std::wstring& name, MyQuality quality = MyQuality::OFF)
        : TargetPass(name, quality) {}

protected:
    int targetSize() const override;
    D3DFORMAT targetFormat() const override { return D3DFMT_R32F; }
    int textureCount() const override { return 1; }
};

class RenderPassWater : public TargetPass {
public:
    explicit RenderPassWater(const std::wstring& name, MyQuality quality = MyQuality::OFF)
        : TargetPass(name, quality) {}

protected:
    int targetSize() const override;
    D3DFORMAT targetFormat() const override { return D3DFMT_X8R8G8B8; }
    int textureCount() const override { return 3; }
};

class RenderPassReflection : public TargetPass {
public:
    explicit RenderPassReflection(const std::wstring& name, MyQuality quality = MyQuality::OFF)
        : TargetPass(name, quality) {}

protected:
    int targetSize() const override;
    D3DFORMAT targetFormat() const override { return D3DFMT_X8R8G8B8; }
    int textureCount() const override { return 1; }
};

// Edge of the water and reflection targets for a back buffer and a quality.
int waterTargetSize(unsigned backWidth, unsigned backHeight, MyQuality quality);

} // namespace Velkor
