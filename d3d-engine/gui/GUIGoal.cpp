/*
 * Reads named window states from XML and computes the state between two of them for a given
 * weight. blendGoals is the entry point for one step: it decides separately for placement, looks
 * and options whether to keep the live record, take one side whole or mix both, and leaves the
 * mixing to the three narrower blend functions. Numbers glide, while textures, flags and modes
 * switch at a threshold that differs from field to field. makeOvershootGoal derives a further
 * target beyond the real one. These functions keep no state between calls, so the caller supplies
 * the previous goal and the live records.
 */
#include "GUIGoal.h"

#include "XMLNode.h"

#include <algorithm>

namespace Velkor {

namespace {

// An unknown word returns the fallback, so a misspelt mode leaves the earlier setting in force.
int32_t textureModeFromWord(const std::wstring& word, int32_t fallback) {
    if (word == L"STATIC") return TEXTURE_STATIC;
    if (word == L"START_GOAL") return TEXTURE_START_GOAL;
    if (word == L"STATIC_GOAL") return TEXTURE_STATIC_GOAL;
    if (word == L"START_STATIC") return TEXTURE_START_STATIC;
    return fallback;
}

float lerp(float from, float to, float weight) { return from + (to - from) * weight; }

GUIRect lerpRect(const GUIRect& from, const GUIRect& to, float weight) {
    GUIRect out;
    for (int c = 0; c < 6; ++c) out.component(c) = lerp(from.component(c), to.component(c), weight);
    return out;
}

// The interpolate flags and speed weight the other way from every other part.
bool blendFlag(bool from, bool to, double weight) {
    return ((from ? 1 : 0) - (to ? 1 : 0)) * weight + (to ? 1 : 0) > 0.5;
}

template <class T>
void pickByMode(T& out, const T& from, const T& to, int32_t mode, double weight) {
    const bool early = weight <= 0.5;
    switch (mode) {
    case TEXTURE_START_GOAL: out = early ? from : to; break;
    case TEXTURE_STATIC_GOAL:
        if (!early) out = to;
        break;
    case TEXTURE_START_STATIC:
        if (early) out = from;
        break;
    default: break;
    }
}

}  // namespace

GUIAnimationsGoal::GUIAnimationsGoal(const XMLNode& node, const GUIWindowParams* defaultPlacement,
                                     const GUIDrawOptions* defaultDrawOptions, const GUIOptions* defaultOptions) {
    // Defaults go in before the child elements are read, so that values an element leaves out can
    // keep them.
    if (defaultPlacement) placement = *defaultPlacement;
    if (defaultDrawOptions) drawOptions = *defaultDrawOptions;
    if (defaultOptions) options = *defaultOptions;
    if (const XMLAttribute* a = node.findAttribute(L"NAME")) name = a->value;
    if (const XMLAttribute* a = node.findAttribute(L"INTERPOLATE_DRAWOPTIONS")) interpolateDrawOptions = a->asBool();
    if (const XMLAttribute* a = node.findAttribute(L"INTERPOLATE_GUIRECTS")) interpolateRects = a->asBool();
    if (const XMLAttribute* a = node.findAttribute(L"INTERPOLATE_GUIRECT_MODE")) {
        // Naming a mode replaces the initial -1, which has every bit set. "POS SIZE" gives 1 | 2 =
        // 3, an unknown word adds nothing, and NONE clears what came before it, so "POS NONE SIZE"
        // leaves just SIZE.
        rectMode = 0;
        for (const std::wstring& word : splitWords(a->value)) {
            if (word == L"POS") rectMode |= RECT_MODE_POS;
            else if (word == L"SIZE") rectMode |= RECT_MODE_SIZE;
            else if (word == L"PARAM") rectMode |= RECT_MODE_PARAM;
            else if (word == L"ALL") rectMode |= RECT_MODE_ALL;
            else if (word == L"NONE") rectMode = 0;
        }
    }
    if (const XMLAttribute* a = node.findAttribute(L"INTERPOLATE_OPTIONS")) interpolateOptions = a->asBool();
    if (const XMLAttribute* a = node.findAttribute(L"SPEED")) speed = a->asDouble();
    if (const XMLAttribute* a = node.findAttribute(L"UEBERSCHWING_PERC")) overshootPercent = a->asFloat();
    if (const XMLAttribute* a = node.findAttribute(L"UEBERSCHWING_TIME")) overshootTime = a->asFloat();
    // Clamped to the range 0 to 1.
    if (const XMLAttribute* a = node.findAttribute(L"UEBERSCHWING_TIME_VERH"))
        overshootRatio = std::max(std::min(a->asFloat(), 1.f), 0.f);
    if (const XMLAttribute* a = node.findAttribute(L"INTERPOLATE_TEXTURES")) {
        // The first word is for the main textures and the second for background and foreground; a
        // single word leaves the second mode as it was.
        const std::vector<std::wstring> words = splitWords(a->value);
        if (words.size() > 0) textureMode[0] = textureModeFromWord(words[0], textureMode[0]);
        if (words.size() > 1) textureMode[1] = textureModeFromWord(words[1], textureMode[1]);
    }
    if (const XMLNode* child = node.findChild(L"GUIRECT")) placement.read(*child);
    if (const XMLNode* child = node.findChild(L"OPTIONS")) options.read(*child);
    if (const XMLNode* child = node.findChild(L"DRAWOPTIONS")) drawOptions.read(*child);
}

GUIWindowParams blendWindowParams(const GUIWindowParams& from, const GUIWindowParams& to,
                                  const GUIWindowParams& base, double weight, int32_t mode) {
    // base supplies the parts whose mode bit is missing. With RECT_MODE_POS alone, the size and
    // aspect rectangles stay those of base.
    GUIWindowParams out = base;
    const float w = static_cast<float>(weight);
    if (mode & RECT_MODE_SIZE) out.size = lerpRect(from.size, to.size, w);
    if (mode & RECT_MODE_POS) out.position = lerpRect(from.position, to.position, w);
    if (mode & RECT_MODE_PARAM) out.aspect = lerpRect(from.aspect, to.aspect, w);
    // The aspect flags and the anchor follow no mode bit and cannot be mixed, so they switch over
    // whole. At exactly 0.5 they already come from to, unlike the picks in pickByMode.
    const GUIWindowParams& flags = w < 0.5f ? from : to;
    out.aspectX = flags.aspectX;
    out.aspectY = flags.aspectY;
    out.anchor = flags.anchor;
    return out;
}

GUIDrawOptions blendDrawOptions(const GUIDrawOptions& from, const GUIDrawOptions& to, const GUIDrawOptions& current,
                                double weight, int32_t mainMode, int32_t backMode) {
    // Starts from current so that fields not blended below, and textures in a static mode, keep
    // their present value.
    GUIDrawOptions out = current;
    const float w = static_cast<float>(weight);
    out.alpha = from.alpha + (to.alpha - from.alpha) * weight;
    out.modulateColor.r = lerp(from.modulateColor.r, to.modulateColor.r, w);
    out.modulateColor.g = lerp(from.modulateColor.g, to.modulateColor.g, w);
    out.modulateColor.b = lerp(from.modulateColor.b, to.modulateColor.b, w);
    out.modulateColor.a = lerp(from.modulateColor.a, to.modulateColor.a, w);
    out.activeBlend = from.activeBlend + (to.activeBlend - from.activeBlend) * weight;
    out.inactiveBlend = from.inactiveBlend + (to.inactiveBlend - from.inactiveBlend) * weight;
    // Worked out in double because the layers are unsigned and a falling difference would wrap
    // around. From 10 to 4 at weight 0.25 gives 8.5, which is cut to layer 8.
    const double layer = static_cast<double>(from.layer) +
                         (static_cast<double>(to.layer) - static_cast<double>(from.layer)) * weight;
    out.layer = static_cast<uint32_t>(static_cast<int64_t>(layer));

    // Textures, animations and draw types cannot be mixed, so they are picked whole. mainMode
    // governs this group, and backMode the background and foreground fields below.
    pickByMode(out.texNormal, from.texNormal, to.texNormal, mainMode, weight);
    pickByMode(out.texPress, from.texPress, to.texPress, mainMode, weight);
    pickByMode(out.texMark, from.texMark, to.texMark, mainMode, weight);
    pickByMode(out.texPressMark, from.texPressMark, to.texPressMark, mainMode, weight);
    pickByMode(out.texDisable, from.texDisable, to.texDisable, mainMode, weight);
    pickByMode(out.texShape, from.texShape, to.texShape, mainMode, weight);
    pickByMode(out.aniNormal, from.aniNormal, to.aniNormal, mainMode, weight);
    pickByMode(out.aniMark, from.aniMark, to.aniMark, mainMode, weight);
    pickByMode(out.playAniOnFocus, from.playAniOnFocus, to.playAniOnFocus, mainMode, weight);
    pickByMode(out.crossBlend, from.crossBlend, to.crossBlend, mainMode, weight);
    pickByMode(out.drawUseFrect, from.drawUseFrect, to.drawUseFrect, mainMode, weight);
    pickByMode(out.drawType.x, from.drawType.x, to.drawType.x, mainMode, weight);
    pickByMode(out.drawType.y, from.drawType.y, to.drawType.y, mainMode, weight);
    pickByMode(out.shapeDrawType.x, from.shapeDrawType.x, to.shapeDrawType.x, mainMode, weight);
    pickByMode(out.shapeDrawType.y, from.shapeDrawType.y, to.shapeDrawType.y, mainMode, weight);

    pickByMode(out.texBackground, from.texBackground, to.texBackground, backMode, weight);
    pickByMode(out.texForeground, from.texForeground, to.texForeground, backMode, weight);
    pickByMode(out.aniBackground, from.aniBackground, to.aniBackground, backMode, weight);
    pickByMode(out.aniForeground, from.aniForeground, to.aniForeground, backMode, weight);
    pickByMode(out.backDrawType.x, from.backDrawType.x, to.backDrawType.x, backMode, weight);
    pickByMode(out.backDrawType.y, from.backDrawType.y, to.backDrawType.y, backMode, weight);
    pickByMode(out.foreDrawType.x, from.foreDrawType.x, to.foreDrawType.x, backMode, weight);
    pickByMode(out.foreDrawType.y, from.foreDrawType.y, to.foreDrawType.y, backMode, weight);
    return out;
}

GUIOptions blendOptions(const GUIOptions& from, const GUIOptions& to, const GUIOptions& current, double weight) {
    GUIOptions out = current;
    // Strictly between the ends, visibility holds if either side has it, so a window fading in or
    // out is shown during the whole transition. The flags joined with && need both sides, so such
    // a behaviour is off until the transition ends unless both goals allow it.
    if (weight > 0 && weight < 1) {
        out.visible = from.visible || to.visible;
        out.useTextureCheck = from.useTextureCheck || to.useTextureCheck;
        const GUIOptions& half = weight < 0.5 ? from : to;
        out.enabled = half.enabled;
        out.inputIgnore = half.inputIgnore;
        // This value changes over at 0.6, later than the enabled and inputIgnore flags, which
        // change at 0.5.
        out.textureCheckValue = (weight < 0.6 ? from : to).textureCheckValue;
        out.drawSubwindows = from.drawSubwindows && to.drawSubwindows;
        out.activateParent = from.activateParent && to.activateParent;
        out.canBringParentToFront = from.canBringParentToFront && to.canBringParentToFront;
        out.canBringToFront = from.canBringToFront && to.canBringToFront;
        out.mouseMove = from.mouseMove && to.mouseMove;
        out.moveParent = from.moveParent && to.moveParent;
        out.drawInClientOnly = from.drawInClientOnly && to.drawInClientOnly;
        out.usableForLayoutManager = from.usableForLayoutManager && to.usableForLayoutManager;
        out.inputToParent = from.inputToParent && to.inputToParent;
    } else {
        // Weight 0 takes the flags of from; anything else that lands here takes those of to.
        out.copyFlagsFrom(weight == 0 ? from : to);
    }
    return out;
}

GUIAnimationsGoal blendGoals(const GUIAnimationsGoal& from, const GUIAnimationsGoal& to,
                             const GUIAnimationsGoal& current, const GUIAnimationsGoal& live, double weight) {
    // The overshoot fields are not filled in, so a blended goal keeps their defaults and
    // hasOvershoot is false for it.
    GUIAnimationsGoal out;
    const bool early = weight <= 0.5;
    out.name = early ? from.name : to.name;
    out.rectMode = early ? from.rectMode : to.rectMode;

    // If just one side interpolates rectangles, its placement applies at once: weight 1 goes the
    // full way from live. rectMode still filters this, so a part whose bit is missing stays live.
    if (!from.interpolateRects && !to.interpolateRects) out.placement = live.placement;
    else if (!from.interpolateRects) out.placement = blendWindowParams(live.placement, to.placement, live.placement, 1, out.rectMode);
    else if (!to.interpolateRects) out.placement = blendWindowParams(live.placement, from.placement, live.placement, 1, out.rectMode);
    else out.placement = blendWindowParams(from.placement, to.placement, live.placement, weight, out.rectMode);
    out.interpolateRects = blendFlag(from.interpolateRects, to.interpolateRects, weight);
    // Weighted in reverse like blendFlag: with from 2 and to 4, weight 0.25 gives 4 + (2 - 4) *
    // 0.25 = 3.5.
    out.speed = to.speed + (from.speed - to.speed) * weight;

    // Same four cases as for the placement, except that a single interpolating side is copied
    // whole. When both take part, from's texture modes steer the entire blend, even past the half
    // where out.textureMode switches to those of to.
    if (!from.interpolateDrawOptions && !to.interpolateDrawOptions) out.drawOptions = live.drawOptions;
    else if (!from.interpolateDrawOptions) out.drawOptions = to.drawOptions;
    else if (!to.interpolateDrawOptions) out.drawOptions = from.drawOptions;
    else out.drawOptions = blendDrawOptions(from.drawOptions, to.drawOptions, current.drawOptions, weight,
                                            from.textureMode[0], from.textureMode[1]);
    out.interpolateDrawOptions = blendFlag(from.interpolateDrawOptions, to.interpolateDrawOptions, weight);
    out.textureMode[0] = early ? from.textureMode[0] : to.textureMode[0];
    out.textureMode[1] = early ? from.textureMode[1] : to.textureMode[1];

    // The mixed case builds on current, the goal before this step, while the case without
    // interpolation returns the live options.
    if (!from.interpolateOptions && !to.interpolateOptions) out.options = live.options;
    else if (!from.interpolateOptions) out.options = to.options;
    else if (!to.interpolateOptions) out.options = from.options;
    else out.options = blendOptions(from.options, to.options, current.options, weight);
    out.interpolateOptions = blendFlag(from.interpolateOptions, to.interpolateOptions, weight);
    return out;
}

GUIAnimationsGoal makeOvershootGoal(const GUIAnimationsGoal& start, const GUIAnimationsGoal& target) {
    // Every position and size value travels on, screen fractions included, and
    // the target's flags, anchor and aspect stay, so windows placed by screen
    // fractions or by aspect do not jump when the overshoot starts.
    GUIAnimationsGoal out = target;
    // With 10 percent the factor is 1.1, so a value going from 100 to 200 ends at 210. A negative
    // percentage stops short: -10 gives 190.
    const float factor = 1 + target.overshootPercent / 100;
    for (int c = 0; c < 6; ++c) {
        const float fromPosition = start.placement.position.component(c);
        const float fromSize = start.placement.size.component(c);
        out.placement.position.component(c) =
            fromPosition + factor * (target.placement.position.component(c) - fromPosition);
        out.placement.size.component(c) = fromSize + factor * (target.placement.size.component(c) - fromSize);
    }
    return out;
}

}  // namespace Velkor
