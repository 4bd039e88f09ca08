#pragma once
// Where a label's text lands when drawn in its place on the screen: laid out
// as drawn, without drawing.
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"

#include <string>

namespace TovTest {

inline TovEngine::TovRect measuredTextOf(TovEngine::TovLabel& label, TovEngine::TovRenderContext& context,
                                         const TovEngine::TovRect& screen) {
    const int32_t flags = label.flags;
    label.flags |= TovEngine::TEXT_MEASURE_ONLY;
    label.drawLayers(context, label.screenContentRect(screen), TovEngine::TovColor(1, 1, 1), 1.0);
    label.flags = flags;
    TovEngine::TovRect text = label.textBounds;
    text.normalize();
    return text;
}

// The text of the hint shown over a menu, in the small or the large hint window; "" when
// neither is shown.
inline std::string shownHintText(TovEngine::TovMenuManager& menus, TovEngine::TovMenu* menu) {
    TovEngine::TovWindow* shown = menu ? menu->getShownWindow() : nullptr;
    const std::string window = shown ? shown->getName() : std::string();
    const char* label = window == "WND_OVERLAY_HINT" ? "LABEL_HINT" : window == "WND_OVERLAY_HINTBIG" ? "LABEL_HINTBIG" : nullptr;
    auto* l = label ? dynamic_cast<TovEngine::TovLabel*>(menus.findWindow(label)) : nullptr;
    return l ? l->getText() : std::string();
}

} // namespace TovTest
