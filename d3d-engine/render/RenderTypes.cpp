/*
 * Maps quality levels and pass kinds to lower levels, words and technique names, and holds the
 * settings shared by the renderers. Each setting is a static inside a function, built on first
 * call, so code running during static initialisation can use it. The deferred and HDR settings are
 * handed out as plain references and change silently; light quality goes through a setter that
 * signals changes.
 */
#include "RenderTypes.h"

#include <cwctype>

namespace Velkor {

MyQuality lowerQuality(MyQuality quality) {
    switch (quality) {
    case MyQuality::HIGH: return MyQuality::MED;
    case MyQuality::MED: return MyQuality::LOW;
    default: return MyQuality::OFF;
    }
}

MyQuality qualityFromWord(const std::wstring& word) {
    std::wstring lower = word;
    // Folding each character makes "High" match, but spaces are not trimmed, so " high" gives OFF.
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    if (lower == L"low") return MyQuality::LOW;
    if (lower == L"med") return MyQuality::MED;
    if (lower == L"high") return MyQuality::HIGH;
    return MyQuality::OFF;
}

std::wstring passTechnique(int passKind, MyQuality quality) {
    switch (passKind) {
    case 0: return L"Render";
    case 1: return L"RenderDepth";
    case 2: return L"RenderDepthLinear";
    case 3: return L"RenderWaterDepth";
    // Only this kind depends on the quality; at OFF it falls back to the plain technique.
    case 4:
        switch (quality) {
        case MyQuality::LOW: return L"RenderShadowLOW";
        case MyQuality::MED: return L"RenderShadowMED";
        case MyQuality::HIGH: return L"RenderShadowHIGH";
        default: return L"Render";
        }
    case 5:
    case 9: return L"Render_Deferred_3Rts";
    case 6: return L"RenderNormal";
    case 7: return L"RenderMask";
    case 8: return L"RenderSSOA";
    case 10: return L"Render_Deferred_1Rt";
    case 11: return L"RenderDistance";
    default: return L"Render";
    }
}

namespace {
MyQuality& storedLightQuality() {
    static MyQuality quality = MyQuality::HIGH;
    return quality;
}
} // namespace

bool& deferredRequested() {
    static bool requested = false;
    return requested;
}

int& hdrRequestedMode() {
    static int mode = 0;
    return mode;
}

MyQuality lightQuality() { return storedLightQuality(); }

void setLightQuality(MyQuality quality) {
    // The old level is copied first because the signal carries it. The new one is stored before
    // emitting, so a listener calling lightQuality() already sees it.
    const MyQuality old = storedLightQuality();
    storedLightQuality() = quality;
    if (quality != old) lightQualityChanged().emit(quality, old);
}

sigslot::signal2<const MyQuality&, const MyQuality&>& lightQualityChanged() {
    static sigslot::signal2<const MyQuality&, const MyQuality&> signal;
    return signal;
}

void resetRenderSettings() {
    deferredRequested() = false;
    hdrRequestedMode() = 0;
    // Writes the store directly, so listeners of lightQualityChanged are not told.
    storedLightQuality() = MyQuality::HIGH;
}

} // namespace Velkor
