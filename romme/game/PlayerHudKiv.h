#pragma once
// A player's windows on the table: the turn backgrounds under the hand, the
// data backgrounds behind the name and total (one set for local, one for
// network players) and the undo button. Each is a clone of the window of that
// name the menu file defines; a name the GUI does not know leaves its slot
// empty and that step draws nothing.

#include "Win32Types.h"

#include <cstddef>
#include <string>

namespace Velkor {
class BaseSprite;
class GUIWindow;
}
struct FloatRectLRTB;
struct CoverShape;

class PlayerHudKiv {
public:
    static constexpr int variantCount = 8;

    PlayerHudKiv();
    ~PlayerHudKiv();
    PlayerHudKiv(const PlayerHudKiv&) = delete;
    PlayerHudKiv& operator=(const PlayerHudKiv&) = delete;

    // Which of the eight windows a state shows: side seat, come out, on turn.
    static int variantIndex(bool vertical, bool hasComeOut, bool onTurn) {
        return (vertical ? 1 : 0) + (hasComeOut ? 2 : 0) + (onTurn ? 4 : 0);
    }
    static const wchar_t* turnWindowName(int index);
    static const wchar_t* dataWindowName(int index);

    void place(const FloatRectLRTB& hand, const FloatRectLRTB& data, const FloatRectLRTB& netData,
               const FloatRectLRTB& undo);
    Velkor::GUIWindow* turnWindow(int index) const;
    Velkor::GUIWindow* dataWindow(bool network, int index) const;
    Velkor::GUIWindow* undoButton() const { return undo; }
    // Drawn inside the caller's sprite batch.
    static void drawInBatch(Velkor::GUIWindow* window);
    // The same for a window under cards: a plain stretched picture leaves
    // out the parts the covers hide; any other window is drawn whole.
    static void drawUnder(Velkor::BaseSprite& sprite, Velkor::GUIWindow* window, const CoverShape* const* covers,
                          size_t count);

private:
    Velkor::GUIWindow* turn[variantCount] = {};
    Velkor::GUIWindow* localData[variantCount] = {};
    Velkor::GUIWindow* netData[variantCount] = {};
    Velkor::GUIWindow* undo = nullptr;
};

// The player's name and total in one line, centred in its data rectangle,
// with the on-turn style while it is the player's turn; nothing without the
// font. A side seat's plate stands upright, so its line is turned to run
// along it: up on the left seat, down on the right one.
void drawPlayerText(const std::wstring& text, const FloatRectLRTB& rect, bool onTurn, int seat);
// Where drawPlayerText puts that text on the screen; an empty box without the font.
Velkor::RECT playerTextBox(const std::wstring& text, const FloatRectLRTB& rect, int seat);
// Whether the text fits along the plate; without the font, whatever it is.
bool playerTextFits(const std::wstring& text, const FloatRectLRTB& rect, int seat);

// The lowest edge, where their menus show them, of the game's menu bars that
// reach over the columns left to right; 0 without such a bar. Melds keep below it.
float menuBarBottomOver(float left, float right, float screenWidth, float screenHeight);
// The top edge, where it comes to rest, of the user's button bar at the
// screen's bottom; the screen's height without the bar. The hand keeps above it.
float buttonBarTop(float screenWidth, float screenHeight);
