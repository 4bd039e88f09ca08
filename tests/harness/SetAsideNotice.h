#pragma once
// The notice a card program shows at start when it set a damaged profile aside: it names
// the copy's full path, so how it reads depends on how deep the user folder lies. Both
// programs' tests look at it through these steps.
#include "TestHarness.h"
#include "TextInk.h"
#include "core/TovApplication.h"
#include "gui/TovLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace TovTest {

// A folder under base (which has no '/' at its end), so deep that the folder followed
// by tail is exactly `length` characters long. Its names stay far below a file name's limit.
inline std::string folderForPathLength(std::string base, const std::string& tail, size_t length) {
    const std::string letters = "abcdefghijklmnopqrstuvwxyz0123456789";
    while (base.size() + tail.size() < length) {
        const size_t rest = length - base.size() - tail.size();
        size_t name = std::min(rest - 1, letters.size());
        if (rest - 1 - name == 1) // "/" and one letter more would be needed: leave room for them
            --name;
        base += "/" + letters.substr(0, name);
    }
    return base;
}

struct ShownNotice {
    std::string text;                // the label's text
    double scale = 0.0;              // the label's text size against its font's
    TovEngine::TovRect label;        // the label, in window pixels
    std::vector<InkRun> lines;       // its lines as drawn, in window rows
    InkBox ink;                      // all its letters, in window pixels
};

// The notice's label as the window shows it now.
inline ShownNotice shownNotice(TestHarness& harness, TovEngine::TovLabel& label) {
    TovEngine::TovApplication& app = harness.app();
    const TovEngine::TovRect screen(0.f, 0.f, float(app.getLogicalWidth()), float(app.getLogicalHeight()));
    const double sx = double(app.getWindowWidth()) / app.getLogicalWidth();
    const double sy = double(app.getWindowHeight()) / app.getLogicalHeight();
    ShownNotice seen;
    seen.text = label.getText();
    const TovEngine::TovRect r = label.screenContentRect(screen);
    seen.scale = label.fitScale(*app.getRenderContext(), r);
    seen.label = TovEngine::TovRect(float(r.left * sx), float(r.top * sy), float(r.right * sx), float(r.bottom * sy));
    const auto [shown, without] = harness.framesWithAndWithout({&label});
    if (shown && without) {
        const int x0 = int(std::floor(seen.label.left)), y0 = int(std::floor(seen.label.top));
        const int x1 = int(std::ceil(seen.label.right)), y1 = int(std::ceil(seen.label.bottom));
        seen.lines = inkRows(shown, without, x0, y0, x1, y1);
        seen.ink = inkBox(shown, without, x0, y0, x1, y1);
    }
    SDL_FreeSurface(shown);
    SDL_FreeSurface(without);
    return seen;
}

// The notice of a deep user folder reads as well as that of a shallow one: it names the
// whole path, at the size the shallow one has, its lines as tall as the shallow one's,
// and no letter is cut at the label's edge.
inline void expectAsReadable(const ShownNotice& deep, const ShownNotice& shallow, const std::string& path) {
    EXPECT_NE(deep.text.find(path), std::string::npos) << deep.text;
    ASSERT_FALSE(shallow.lines.empty()) << "the shallow folder's notice shows no text";
    ASSERT_FALSE(deep.lines.empty()) << "the deep folder's notice shows no text";
    int normal = shallow.lines.front().height();
    for (const InkRun& line : shallow.lines)
        normal = std::min(normal, line.height());
    // the same text, the same letters: a line may lack only a descender or a capital
    const int lowest = normal - std::max(2, normal / 8);
    for (const InkRun& line : deep.lines)
        EXPECT_GE(line.height(), lowest) << "a line at row " << line.top << " is " << line.height()
                                         << " px high, the shallow folder's lines at least " << normal;
    EXPECT_GT(deep.lines.size(), shallow.lines.size()) << "the path does not wrap";
    EXPECT_GE(deep.scale, shallow.scale) << "the text is shrunk";
    // The label clips its text: letters cut off, or a text squeezed to fit, reach its edge
    // (the text stands left, centred in height).
    EXPECT_GT(deep.ink.top, int(std::floor(deep.label.top))) << "letters reach the top edge";
    EXPECT_LT(deep.ink.bottom, int(std::ceil(deep.label.bottom))) << "letters reach the bottom edge";
    EXPECT_LT(deep.ink.right, int(std::ceil(deep.label.right))) << "letters reach the right edge";
    std::printf("notice: %zu lines, the lowest %d px high (shallow folder: %zu lines, %d px), scale %.3f\n",
                deep.lines.size(),
                std::min_element(deep.lines.begin(), deep.lines.end(),
                                 [](const InkRun& a, const InkRun& b) { return a.height() < b.height(); })
                    ->height(),
                shallow.lines.size(), normal, deep.scale);
}

} // namespace TovTest
