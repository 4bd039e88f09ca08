#pragma once
// A named target state of a window (placement, options, looks) and how a
// transition towards it runs; blending two goals gives the state in between.

#include "GUIRecords.h"

#include <string>

namespace Velkor {

class XMLNode;

enum GUIRectMode : int32_t {
    RECT_MODE_POS = 1,
    RECT_MODE_SIZE = 2,
    RECT_MODE_PARAM = 4,
    RECT_MODE_ALL = 7,
};

enum GUITextureMode : int32_t {
    TEXTURE_STATIC = 0,
    TEXTURE_START_GOAL = 1,
    TEXTURE_STATIC_GOAL = 2,
    TEXTURE_START_STATIC = 3,
};

class GUIAnimationsGoal {
public:
    GUIWindowParams placement;
    GUIDrawOptions drawOptions;
    GUIOptions options;
    double speed = 1.0;
    bool interpolateRects = true;
    int32_t rectMode = -1;
    bool interpolateDrawOptions = true;
    bool interpolateOptions = true;
    int32_t textureMode[2] = {TEXTURE_STATIC, TEXTURE_STATIC};
    float overshootPercent = 0;
    float overshootTime = 0;
    float overshootRatio = 0.5f;
    std::wstring name;

    GUIAnimationsGoal() = default;
    // Each default, when given, is the start of its record before the element is read.
    explicit GUIAnimationsGoal(const XMLNode& node, const GUIWindowParams* defaultPlacement = nullptr,
                               const GUIDrawOptions* defaultDrawOptions = nullptr,
                               const GUIOptions* defaultOptions = nullptr);

    const std::wstring& getName() const { return name; }
    bool hasOvershoot() const { return overshootPercent != 0 && overshootTime > 0; }
};

GUIWindowParams blendWindowParams(const GUIWindowParams& from, const GUIWindowParams& to,
                                  const GUIWindowParams& base, double weight, int32_t mode);
GUIDrawOptions blendDrawOptions(const GUIDrawOptions& from, const GUIDrawOptions& to, const GUIDrawOptions& current,
                                double weight, int32_t mainMode, int32_t backMode);
GUIOptions blendOptions(const GUIOptions& from, const GUIOptions& to, const GUIOptions& current, double weight);
// from at w 0, to at w 1; current is the window's goal before the step, live its records.
GUIAnimationsGoal blendGoals(const GUIAnimationsGoal& from, const GUIAnimationsGoal& to,
                             const GUIAnimationsGoal& current, const GUIAnimationsGoal& live, double weight);
// The target carried overshootPercent further along the way from start.
GUIAnimationsGoal makeOvershootGoal(const GUIAnimationsGoal& start, const GUIAnimationsGoal& target);

}  // namespace Velkor
