#pragma once
// High-dynamic-range post-processing: its targets (scene, scaled scene,
// bright pass, bloom and star sources, luminance chain, adapted luminance,
// bloom and star textures), its settings and the glare and star libraries.
// Its mode flags tell the other renderers which targets use floating point.

#include "D3DXMath.h"
#include "DeviceResources.h"
#include "sigslot.h"

#include <cfloat>
#include <string>
#include <vector>

namespace Velkor {

class RenderManager;

struct StarLine {
    int nPasses = 0;
    float sampleLength = 0;
    float attenuation = 0;
    float inclination = 0; // radians
};

struct StarDefinition {
    std::wstring name;
    int lineCount = 0;
    std::vector<StarLine> lines;
    float inclination = 0; // radians
    bool rotation = false;
};

struct GlareDefinition {
    std::wstring name;
    float glareLuminance = 0, bloomLuminance = 0, ghostLuminance = 0, ghostDistortion = 0;
    float starLuminance = 0, starInclination = 0, chromaticAberration = 0;
    float afterimageSensitivity = 0, afterimageRatio = 0, afterimageLuminance = 0;
    StarDefinition star;

    // A copy of library entry type; false (target unchanged) above 11 or below 0.
    bool fromLibrary(int type);
};

constexpr int kStarTypes = 6;
constexpr int kGlareTypes = 12;
const StarDefinition& starLibrary(int type);
const GlareDefinition& glareLibrary(int type);
// The chromatic-aberration colours the star passes tint with.
const D3DXCOLOR* chromaticAberrationColors(); // eight

class HDRRenderer : public sigslot::has_slots {
public:
    explicit HDRRenderer(RenderManager* manager);
    ~HDRRenderer() override;

    void setMode(const unsigned long& mode);
    unsigned long getMode() const { return mode_; }
    void setGlareType(int type);
    int getGlareType() const { return glareType_; }
    const GlareDefinition& getGlare() const { return glare_; }

    void setMiddleGray(float value) { middleGray = value; }
    void setBloomStarScale(float bloom, float star) {
        bloomScale = bloom;
        starScale = star;
    }
    void setBlueShift(bool on) { blueShift = on; }
    void setToneMapping(int op) { toneMapping = op; }
    void setMinMaxLuminance(float minimum, float maximum) {
        minLuminance = minimum;
        maxLuminance = maximum;
    }
    void setBrightPassParams(float threshold, float offset) {
        brightPassThreshold = threshold;
        brightPassOffset = offset;
    }

    SaveResult saveAll(const std::wstring& folder);

    void release();
    void onDeviceReset();
    void onRenderSizeChanged(RenderManager&);

    bool isCreated() const { return created_; }
    unsigned cropWidth() const { return cropWidth_; }
    unsigned cropHeight() const { return cropHeight_; }

    sigslot::signal1<const unsigned long&> onModeChanged;

    float middleGray = 1.0f;
    float bloomScale = 1.0f;
    float starScale = 0.5f;
    bool blueShift = false;
    int toneMapping = 1;
    float minLuminance = 0.0f;
    float maxLuminance = FLT_MAX;
    float brightPassThreshold = 5.0f;
    float brightPassOffset = 10.0f;

    TargetTexture scene, source, scaled, brightPass, adaptedLumCur, adaptedLumLast, starSource, bloomSource;
    TargetTexture toneMap[4];
    TargetTexture bloom[3];
    TargetTexture star[12];

private:
    bool apply(bool on);
    bool createTargets();
    void onDeviceCreated() { onDeviceReset(); }

    unsigned cropWidth_ = 0, cropHeight_ = 0;
    GlareDefinition glare_;
    int glareType_ = 4;
    unsigned long mode_ = 0;
    bool created_ = false;
    RenderManager* manager_;
};

} // namespace Velkor
