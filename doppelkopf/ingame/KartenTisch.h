#pragma once
// The card table under every in-game window: it takes the mouse events no window
// above it took and lets the user click or drag the cards of the hand.

#include "gui/TovWindow.h"

namespace ingame {

class IngameScreens;

class KartenTisch : public TovEngine::TovWindow {
public:
    explicit KartenTisch(IngameScreens& screens);
    bool handleMouseEvent(const TovEngine::TovMouseEvent& ev, const TovEngine::TovMouseState& state,
                          const TovEngine::TovRect& parentRect) override;

private:
    bool insideNoPickWindow(const TovEngine::TovPoint& p) const;
    void press(const TovEngine::TovPoint& p);
    void release(const TovEngine::TovPoint& p);
    void move(const TovEngine::TovPoint& p);
    void resetDrag();

    IngameScreens& screens;
};

} // namespace ingame
