#pragma once
// A window's text as the frame shows it: its ink is where the frame with the window
// and the frame without it differ, and its lines are the runs of rows holding ink.
#include "TestFiles.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

namespace TovTest {

struct InkRun {
    int top = 0, bottom = 0; // rows, bottom excluded
    int height() const { return bottom - top; }
};

// The runs of rows y0 <= y < y1 in which the two frames differ somewhere in x0 <= x < x1.
inline std::vector<InkRun> inkRows(SDL_Surface* shown, SDL_Surface* without, int x0, int y0, int x1, int y1) {
    std::vector<InkRun> runs;
    int runStart = -1;
    for (int y = y0; y <= y1; ++y) {
        bool ink = false;
        for (int x = x0; y < y1 && x < x1 && !ink; ++x)
            ink = surfacePixel(shown, x, y) != surfacePixel(without, x, y);
        if (ink && runStart < 0)
            runStart = y;
        if (!ink && runStart >= 0) {
            runs.push_back({runStart, y});
            runStart = -1;
        }
    }
    return runs;
}

// The smallest box x0 <= x < x1, y0 <= y < y1 holding every pixel in which the two frames
// differ (right and bottom excluded); empty (all 0) when they do not differ there.
struct InkBox {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
};
inline InkBox inkBox(SDL_Surface* shown, SDL_Surface* without, int x0, int y0, int x1, int y1) {
    InkBox box{x1, y1, x0, y0};
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (surfacePixel(shown, x, y) != surfacePixel(without, x, y)) {
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
    return box.empty() ? InkBox{} : box;
}

} // namespace TovTest
