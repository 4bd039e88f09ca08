#pragma once
// Helpers the composite widgets share: looks without textures for built-in
// parts, placements written from plain numbers, quotient keys, white draws.

#include "GUIRecords.h"
#include "Shapes.h"

#include <string>

namespace Velkor {

class GUIWindow;
class Texture2D;
class XMLNode;

// The looks of a built-in part: everything but the textures and animations.
GUIDrawOptions looksWithoutTextures(const GUIDrawOptions& from);

// Writes position and size rectangles (relative and pixel values, no screen terms).
void setPlacement(GUIWindow& window, float posXRel, float posYRel, float posXOff, float posYOff, float sizeXRel,
                  float sizeYRel, float sizeXOff, float sizeYOff);

// "a" or "a b" (a / b; a divisor of 0 reads 0). False when absent, empty or not finite.
bool readQuotient(const XMLNode& node, const wchar_t* key, float& out);
// A finite number; false leaves out as it was.
bool readFinite(const XMLNode& node, const wchar_t* key, float& out);
bool readFlag(const XMLNode& node, const wchar_t* key, bool& out);

// Finite and within a few million pixels: safe to hand to the sprite batch.
bool drawableRect(const FloatRect& rect);
// A texture drawn whole (or from source) into rect, white with the given alpha.
void drawTextureWhite(Texture2D* texture, const FloatRect& rect, const GUIDrawType& type, double alpha,
                      const RECT* source = nullptr);

// Keeps a window alive while its own signals run.
struct RetainedWidget {
    explicit RetainedWidget(GUIWindow& w);
    ~RetainedWidget();
    RetainedWidget(const RetainedWidget&) = delete;
    RetainedWidget& operator=(const RetainedWidget&) = delete;
    GUIWindow& window;
};

// Makes the factory build the widgets of this library (TYPE words).
void registerWidgetTypes();

}  // namespace Velkor
