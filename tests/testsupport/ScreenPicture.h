#pragma once
// A picture of the screen as the user sees it, and the pixel checks the
// program tests share: whether a picture (a button's texture, a card) lies
// in a rectangle, whether the window is filled to its edges.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace TovTest {

struct PixelRect {
    int left = 0, top = 0, right = 0, bottom = 0; // right and bottom exclusive
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    PixelRect shrunk(int by) const { return {left + by, top + by, right - by, bottom - by}; }
    PixelRect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
};
std::string describe(const PixelRect& rect);

struct ScreenPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> argb; // row by row, 0xAARRGGBB

    bool empty() const { return argb.empty(); }
    uint32_t at(int x, int y) const { return argb[static_cast<size_t>(y) * width + x]; }
    // Writes $CG_TEST_OUTPUT/<name>.png; returns the path or "".
    std::string save(const std::string& name) const;
    // A PNG file or an ARGB8888 pixel block; empty when unreadable.
    static ScreenPicture load(const std::string& path);
    static ScreenPicture fromPixels(const uint32_t* pixels, int width, int height, int pitchPixels);
    bool operator==(const ScreenPicture& other) const = default;
};

// The colours a picture is made of: its opaque pixels, coarsely quantised.
class ColourSet {
public:
    ColourSet() : present_(4096, false) {}
    explicit ColourSet(const ScreenPicture& picture) : ColourSet() { add(picture); }
    // The colours of another picture join (a button's picture under the mouse).
    void add(const ScreenPicture& picture);
    // A colour of the set, or one within a step of one (filtered edges, blends).
    bool holds(uint32_t argb) const;
    bool empty() const { return count_ == 0; }

private:
    static int bin(int r, int g, int b) { return (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4); }
    std::vector<bool> present_;
    int count_ = 0;
};

// The share of the rectangle's pixels (clipped to the screen; a rectangle
// off the screen counts as not matching) whose colour the set holds and the
// other set does not: how much of the rectangle shows the picture rather than
// what lies behind it.
double shareShowing(const ScreenPicture& screen, const PixelRect& rect, const ColourSet& picture,
                    const ColourSet& behind = ColourSet());

// "" when at least half the caption's rectangle shows the button's own
// picture rather than what lies behind it, else what is wrong. A picture
// drawn away from its button (shifted by its own size) leaves the caption on
// the background and fails.
std::string pictureUnderCaptionFault(const ScreenPicture& screen, const std::string& button, const PixelRect& caption,
                                     const ColourSet& own, const ColourSet& behind);

// "" when the picture, stretched over the rectangle, is what the screen shows
// there: at least half of its opaque pixels match within the tolerance. For a
// button whose caption lies beside its picture, or whose picture leaves the
// caption clear; a picture drawn away from its place fails.
std::string pictureInPlaceFault(const ScreenPicture& screen, const std::string& what, const PixelRect& place,
                                const ScreenPicture& picture, int tolerance = 40);

// The share of pixels in a strip of the given depth along each edge that are
// black (every channel below 12): a window that does not fill the screen
// leaves such a frame.
struct EdgeBlack {
    double left = 0, top = 0, right = 0, bottom = 0;
    double worst() const;
};
EdgeBlack blackAlongEdges(const ScreenPicture& screen, int depth = 4);

// How many pixels differ between two pictures of one size outside the rectangle (a
// pressed button's own change); all of them when the sizes differ.
size_t changedOutside(const ScreenPicture& before, const ScreenPicture& after, const PixelRect& except);

// The share of the rectangle's pixels (clipped) that differ from the
// reference picture of the same size by more than the tolerance per channel.
double shareDiffering(const ScreenPicture& screen, const ScreenPicture& reference, const PixelRect& rect,
                      int tolerance = 24);

// How many pixels of two RGBA blocks read from the device differ at all; a
// pixel that only one block has counts as differing.
size_t differingRgbaPixels(const std::vector<uint8_t>& one, const std::vector<uint8_t>& other);
// How many pixels of two such blocks differ by more than the given steps in
// a colour channel (red, green or blue); a pixel only one has counts.
size_t rgbPixelsBeyond(const std::vector<uint8_t>& one, const std::vector<uint8_t>& other, int steps);

// The smallest rectangle holding the region's columns (clipped to the
// screen) in which at least the given share of pixels pass, and within them
// the rows of which that share passes; empty (zero size) when none does.
// Finds a drawn card among stray pixels.
PixelRect extentOf(const ScreenPicture& screen, const PixelRect& region, const std::function<bool(uint32_t)>& passes,
                   double share);

} // namespace TovTest
