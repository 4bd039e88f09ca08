#pragma once
// The menu background and the lowest windows as the card programs' still part of a frame.
#include <functional>

namespace TovEngine {
class TovRect;
class TovRenderContext;
class TovStillLayer;
class TovTextureRegion;
} // namespace TovEngine

namespace view {

// The background is drawn in the layer below `lowest`, stretched to the screen once: stretching
// it anew costs more than the rest of a menu frame while the lowest windows move. The windows
// follow with the renderer's state as the background left it, also when its layer was copied back.
void renderBackgroundAndLowestWindows(TovEngine::TovStillLayer& lowest, TovEngine::TovRenderContext& ctx,
                                      const TovEngine::TovRect& screen, bool reuse,
                                      const std::function<TovEngine::TovTextureRegion*()>& background,
                                      const std::function<void()>& lowestWindows);

} // namespace view
