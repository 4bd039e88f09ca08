#pragma once
// Quality levels, pass technique names and the renderers' module-wide
// settings that the RP_ commands write and the renderers read when they
// create their targets.

#include "sigslot.h"

#include <string>

namespace Velkor {

enum class MyQuality : int { OFF = 0, LOW = 1, MED = 2, HIGH = 3 };
// The managers start at a value that is no level, so the first setting counts as a change.
constexpr MyQuality kNoQuality = static_cast<MyQuality>(4);

// One level lower (HIGH to MED ... LOW to OFF); OFF and unknown levels give OFF.
MyQuality lowerQuality(MyQuality quality);
// "off", "low", "med", "high" in any case; any other word is OFF.
MyQuality qualityFromWord(const std::wstring& word);

// The technique a world object selects for a pass kind (0 to 11) at a quality.
std::wstring passTechnique(int passKind, MyQuality quality);

// Written by "RP_DEF" and "RP_HDR".
bool& deferredRequested();
int& hdrRequestedMode();

// Quality of the deferred lights' resources (HIGH at start); the signal
// carries (new, old) when it changes.
MyQuality lightQuality();
void setLightQuality(MyQuality quality);
sigslot::signal2<const MyQuality&, const MyQuality&>& lightQualityChanged();

// Tests: back to the start values of the three settings.
void resetRenderSettings();

} // namespace Velkor
