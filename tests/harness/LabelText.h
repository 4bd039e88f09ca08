#pragma once
// Where a label's text lands when drawn in its place on the screen: laid out
// as drawn, without drawing.
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "gui/TovLabel.h"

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

} // namespace TovTest
