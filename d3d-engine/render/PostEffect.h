#pragma once
// What the render manager and the post-effect renderer rely on of a post
// effect and of the objects that provide post effects by name.

#include "D3DXMath.h"
#include "NamedObject.h"

#include <string>
#include <vector>

namespace Velkor {

// Type codes of post-effect parameters: 1 vector, 12 matrix, any other a float.
constexpr int kParamVector = 1;
constexpr int kParamMatrix = 12;

struct PostEffectParamInfo {
    std::wstring name;
    int type = 0;
};

class PostEffect : public NamedObject {
public:
    explicit PostEffect(const std::wstring& name) : NamedObject(name) {}
    virtual bool needsOwnTargets() { return false; }
    virtual void deactivate() {}
    virtual void activate() {}
    virtual void onRenderSizeChanged() {}
    virtual bool setParamFloat(const std::wstring& ownName, const float& value) { return false; }
    virtual bool setParamVector(const std::wstring& ownName, const D3DXVECTOR4& value) { return false; }
    virtual float getParamFloat(const std::wstring& ownName) { return 0.0f; }
    virtual D3DXVECTOR4 getParamVector(const std::wstring& ownName) { return {}; }
    virtual void setSkipLevel(const int& level) {}
    virtual void setDeferred(const bool& on) {}

    int priority = 0;
    std::vector<PostEffectParamInfo> params;
};

class PostEffectProvider : public NamedObject {
public:
    explicit PostEffectProvider(const std::wstring& name) : NamedObject(name) {}
    virtual PostEffect* findPostEffect(const std::wstring& name) = 0;
    virtual void setDeferred(const bool& on) {}
};

} // namespace Velkor
