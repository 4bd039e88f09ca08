/*
 * Gives the composite widgets shared helpers for reading numbers from XML, rewriting a window's
 * placement and drawing a texture in plain white. The readers return false and leave the output
 * alone when an attribute is missing or unusable, so a caller can set its default first and ignore
 * the result. Numbers pass through parseFinite, which keeps endless and undefined values out of
 * the layout.
 */
#include "GUIWidgetParts.h"

#include "GUIDrawer.h"
#include "GUIWindow.h"
#include "Sprite.h"
#include "SpriteLayout.h"
#include "XMLNode.h"

#include <cmath>
#include <cwchar>

namespace Velkor {

RetainedWidget::RetainedWidget(GUIWindow& w) : window(w) { window.incRefCount(); }
RetainedWidget::~RetainedWidget() { window.decRefCount(); }

GUIDrawOptions looksWithoutTextures(const GUIDrawOptions& from) {
    GUIDrawOptions looks = from;
    for (GUITextureRef* texture : {&looks.texNormal, &looks.texPress, &looks.texMark, &looks.texPressMark,
                                   &looks.texDisable, &looks.texShape, &looks.texBackground, &looks.texForeground})
        texture->reset();
    for (auto* animation : {&looks.aniNormal, &looks.aniMark, &looks.aniBackground, &looks.aniForeground})
        animation->reset();
    return looks;
}

void setPlacement(GUIWindow& window, float posXRel, float posYRel, float posXOff, float posYOff, float sizeXRel,
                  float sizeYRel, float sizeXOff, float sizeYOff) {
    GUIWindowParams& placement = window.getWindowParams();
    // The old rectangles are copied before either is overwritten, because their screen fractions
    // are carried over into the new ones.
    const GUIRect position = placement.position, size = placement.size;
    placement.position = GUIRect::fromPairs(posXRel, posYRel, posXOff, posYOff, position.xRelScreen,
                                            position.yRelScreen);
    placement.size = GUIRect::fromPairs(sizeXRel, sizeYRel, sizeXOff, sizeYOff, size.xRelScreen, size.yRelScreen);
}

namespace {
bool parseFinite(const std::wstring& word, float& out) {
    // A word that doesn't start with a number reads as 0 and counts as success.
    const double value = std::wcstod(word.c_str(), nullptr);
    // The bound lies well inside the float range, so the cast below can't overflow.
    if (!std::isfinite(value) || std::fabs(value) > 1e30) return false;
    out = static_cast<float>(value);
    return true;
}
}  // namespace

bool readQuotient(const XMLNode& node, const wchar_t* key, float& out) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return false;
    const std::vector<std::wstring> words = splitWords(attribute->value);
    float numerator = 0, divisor = 1;
    if (words.empty() || !parseFinite(words[0], numerator)) return false;
    if (words.size() > 1 && !parseFinite(words[1], divisor)) return false;
    // "3 4" gives 0.75, "3" alone keeps the divisor 1 and gives 3, and "3 0" gives 0.
    const float value = divisor != 0 ? numerator / divisor : 0.f;
    // Two accepted numbers can still overflow when divided: 1e30 by 1e-30 is beyond float, and out
    // then keeps its value.
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

bool readFinite(const XMLNode& node, const wchar_t* key, float& out) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return false;
    const std::vector<std::wstring> words = splitWords(attribute->value);
    // Words after the first are ignored.
    return !words.empty() && parseFinite(words[0], out);
}

bool readFlag(const XMLNode& node, const wchar_t* key, bool& out) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return false;
    out = attribute->asBool();
    return true;
}

bool drawableRect(const FloatRect& rect) {
    // Layout values from files can overflow to endless or undefined edges.
    for (float edge : {rect.left, rect.top, rect.right, rect.bottom})
        if (!std::isfinite(edge) || std::fabs(edge) > 1e7f) return false;
    return true;
}

void drawTextureWhite(Texture2D* texture, const FloatRect& rect, const GUIDrawType& type, double alpha,
                      const RECT* source) {
    BaseSprite* sprite = guiSprite();
    if (!sprite || !texture || !drawableRect(rect)) return;
    const SpritePlacement placement(rect, 0.f, D3DXVECTOR2(0.5f, 0.5f), 1u);
    const D3DCOLOR colour = packColor(D3DXCOLOR(1, 1, 1, static_cast<float>(alpha)));
    sprite->DrawTexturePlaced(texture, source, &placement, &type.x, &type.y, &colour);
}

}  // namespace Velkor
