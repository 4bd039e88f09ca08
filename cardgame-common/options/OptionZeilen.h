#pragma once
// Option rows shared by the card programs' options pages: a slider row (bar, knob,
// arrows and value text) and a spinner row (a text between two arrows). The program
// supplies its label maker, texture lookup and click wiring; the geometry differs
// per program and is a parameter.

#include "core/TovGeometry.h"

#include <functional>
#include <string>

namespace TovEngine {
class TovButton;
class TovLabel;
class TovSlider;
class TovWindow;
struct TovWindowDesign;
struct TovFontRecord;
} // namespace TovEngine

namespace options {

struct ZeilenUmgebung {
    // A label (layer 0, white, empty key) with designs "normal" / "normal_hori"; not attached.
    std::function<TovEngine::TovLabel*(const TovEngine::TovRect& normal, const TovEngine::TovRect& hori,
                                       const std::string& name)>
        makeLabel;
    // Puts the named texture into a design's layer (or leaves the layer empty).
    std::function<void(TovEngine::TovWindowDesign&, const std::string& layer, const std::string& texture)> setLayer;
    // Wires a spinner arrow to the program's click slot.
    std::function<void(TovEngine::TovButton*)> connectButton;
    std::function<TovEngine::TovFontRecord*(const std::string&)> findFont;

    std::string valueFont = "FONT_TEXT2_SMALL_DESIGN0";
    std::string labelPrefix = "LABEL_";
    // The slider's value text, relative to the row (above the bar by default).
    TovEngine::TovRect sliderLabel{0.4f, -0.3f, 0.6f, 0.1f};
    // Horizontal extent of a row in portrait and landscape.
    float left = 0.25f, right = 0.75f;
    float leftHori = 0.45f, rightHori = 0.8f;
};

// Row position and scale: portrait p with scale s, landscape q with scale t.
// The row spans p..p+0.1 (times s) vertically.
struct ZeilenLage {
    double p = 0.0, q = 0.0, s = 1.0, t = 1.0;
};

// The row's rectangle in the parent for portrait (false) or landscape (true).
TovEngine::TovRect zeilenRect(const ZeilenUmgebung& env, const ZeilenLage& lage, bool hori);

// Unattached slider row named name; range and steps keep the slider's defaults.
TovEngine::TovSlider* createSliderRow(const ZeilenUmgebung& env, const std::string& name, const ZeilenLage& lage);
// Unattached spinner row; its arrows go to the program's click slot.
TovEngine::TovWindow* createSpinnerRow(const ZeilenUmgebung& env, const std::string& name, const ZeilenLage& lage);

// Steps a spinner value by d within lo..hi (clamped, never wrapping).
int spinnerSchritt(int value, int d, int lo, int hi);

} // namespace options
