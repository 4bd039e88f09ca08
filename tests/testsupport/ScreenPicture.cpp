/*
 * Turns images and raw pixel blocks into tightly packed ARGB pictures and measures what such a
 * picture shows. Pictures come in through load or fromPixels. The caption check goes through a
 * ColourSet, which reduces a picture to coarse colour bins and so asks only which colours appear,
 * while the in-place check compares pixel with pixel. The share functions return a fraction, and
 * the two fault functions turn theirs into an empty string or a message at a threshold of one
 * half. Two further counters work on plain RGBA byte blocks instead of pictures. Apart from
 * ColourSet::add nothing here changes its inputs, so the checks can run in any order.
 */
#include "ScreenPicture.h"

#include "TestFiles.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace TovTest {

std::string describe(const PixelRect& rect) {
    return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" + std::to_string(rect.right) +
           "," + std::to_string(rect.bottom) + ")";
}

std::string ScreenPicture::save(const std::string& name) const {
    if (empty()) return std::string();
    // The surface borrows the vector's pixels instead of copying them, so it must not outlive this
    // picture; freeing it leaves the pixels alone. The cast is there because SDL takes a non-const
    // pointer.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(argb.data()), width, height, 32,
                                                              width * 4, SDL_PIXELFORMAT_ARGB8888);
    const std::string path = saveSurface(surface, name);
    SDL_FreeSurface(surface);
    return path;
}

ScreenPicture ScreenPicture::load(const std::string& path) {
    ScreenPicture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return picture;
    // Image files decode to various pixel formats; converting gives each pixel the 0xAARRGGBB
    // layout that the shifts in the checks rely on.
    SDL_Surface* converted = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!converted) return picture;
    SDL_LockSurface(converted);
    // SDL gives the pitch in bytes, fromPixels wants it in pixels of four bytes. The copy must
    // happen before the surface is unlocked and freed.
    picture = fromPixels(static_cast<const uint32_t*>(converted->pixels), converted->w, converted->h,
                         converted->pitch / 4);
    SDL_UnlockSurface(converted);
    SDL_FreeSurface(converted);
    return picture;
}

ScreenPicture ScreenPicture::fromPixels(const uint32_t* pixels, int width, int height, int pitchPixels) {
    ScreenPicture picture;
    if (!pixels || width <= 0 || height <= 0) return picture;
    picture.width = width;
    picture.height = height;
    picture.argb.resize(static_cast<size_t>(width) * height);
    // Copying row by row drops any padding at the row ends. With width 3 and pitch 4, row 1 is
    // read from pixel 4 and stored at index 3, which is where at() looks for it.
    for (int y = 0; y < height; ++y)
        std::memcpy(&picture.argb[static_cast<size_t>(y) * width], pixels + static_cast<size_t>(y) * pitchPixels,
                    static_cast<size_t>(width) * 4);
    return picture;
}

// Each channel keeps its upper four bits, which gives 16 * 16 * 16 = 4096 bins. Counting starts
// afresh for each picture, so a small picture added to a large one is judged by its own size.
void ColourSet::add(const ScreenPicture& picture) {
    // Colours of a few stray pixels (antialiased rims) do not make the set.
    std::vector<int> counts(4096, 0);
    int opaque = 0;
    for (uint32_t pixel : picture.argb) {
        if ((pixel >> 24) < 200) continue;
        ++opaque;
        ++counts[bin((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF)];
    }
    // A bin needs one in 2000 of the opaque pixels: 50 of 100000. Below 4000 opaque pixels the
    // division gives 0 or 1, and the floor of 1 keeps bins without a single pixel out.
    const int least = std::max(1, opaque / 2000);
    for (int i = 0; i < 4096; ++i)
        if (counts[i] >= least && !present_[i]) {
            present_[i] = true;
            ++count_;
        }
}

bool ColourSet::holds(uint32_t argb) const {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    // A step of 16 is exactly one bin, so this visits the colour's own bin and its direct
    // neighbours: red 0x2F tries bins 1, 2 and 3. Alpha plays no part.
    for (int dr = -16; dr <= 16; dr += 16)
        for (int dg = -16; dg <= 16; dg += 16)
            for (int db = -16; db <= 16; db += 16) {
                const int rr = r + dr, gg = g + dg, bb = b + db;
                // Without this check a channel past 255 would spill into the next one's bits, or
                // for red past the end of the table: 266 >> 4 is 16, and 16 << 8 is 4096.
                if (rr < 0 || gg < 0 || bb < 0 || rr > 255 || gg > 255 || bb > 255) continue;
                if (present_[bin(rr, gg, bb)]) return true;
            }
    return false;
}

size_t changedOutside(const ScreenPicture& before, const ScreenPicture& after, const PixelRect& except) {
    // Past this point both pictures have the same size, so one pair of coordinates is valid in
    // each.
    if (before.width != after.width || before.height != after.height)
        return std::max(before.argb.size(), after.argb.size());
    size_t changed = 0;
    for (int y = 0; y < after.height; ++y)
        for (int x = 0; x < after.width; ++x) {
            const bool inside = x >= except.left && x < except.right && y >= except.top && y < except.bottom;
            changed += !inside && before.at(x, y) != after.at(x, y);
        }
    return changed;
}

double shareShowing(const ScreenPicture& screen, const PixelRect& rect, const ColourSet& picture,
                    const ColourSet& behind) {
    // The total is taken before clipping: a rectangle with half its area off the screen can reach
    // 0.5 at most.
    const long total = static_cast<long>(rect.width()) * rect.height();
    if (total <= 0) return 0.0;
    long showing = 0;
    for (int y = std::max(0, rect.top); y < std::min(screen.height, rect.bottom); ++y)
        for (int x = std::max(0, rect.left); x < std::min(screen.width, rect.right); ++x) {
            const uint32_t pixel = screen.at(x, y);
            // A colour that both sets hold counts against the picture. As holds() also accepts
            // neighbouring bins, a picture coloured much like its background scores low even when
            // it is drawn correctly.
            if (picture.holds(pixel) && !behind.holds(pixel)) ++showing;
        }
    return static_cast<double>(showing) / static_cast<double>(total);
}

std::string pictureUnderCaptionFault(const ScreenPicture& screen, const std::string& button, const PixelRect& caption,
                                     const ColourSet& own, const ColourSet& behind) {
    const double share = shareShowing(screen, caption, own, behind);
    if (share >= 0.5) return std::string();
    return button + ": only " + std::to_string(share) + " of its caption " + describe(caption) +
           " shows the button's picture";
}

std::string pictureInPlaceFault(const ScreenPicture& screen, const std::string& what, const PixelRect& place,
                                const ScreenPicture& picture, int tolerance) {
    // This also keeps the divisions by the place's width and height below from dividing by zero.
    if (picture.empty() || place.width() <= 0 || place.height() <= 0) return what + ": no picture to look for";
    long opaque = 0, matching = 0;
    for (int y = place.top; y < place.bottom; ++y)
        for (int x = place.left; x < place.right; ++x) {
            // Nearest pixel scaling: with a place 50 wide and a picture 100 wide, offset 10 reads
            // picture column 20. The offset stays below the place's width, so the result stays
            // inside the picture.
            const int px = (x - place.left) * picture.width / place.width();
            const int py = (y - place.top) * picture.height / place.height();
            const uint32_t wanted = picture.at(px, py);
            if ((wanted >> 24) < 230) continue;
            ++opaque;
            // The pixel has already been counted as opaque, so a part lying off the screen lowers
            // the share.
            if (x < 0 || y < 0 || x >= screen.width || y >= screen.height) continue;
            const uint32_t shown = screen.at(x, y);
            bool close = true;
            for (int shift : {16, 8, 0})
                close = close && std::abs(static_cast<int>((shown >> shift) & 0xFF) -
                                          static_cast<int>((wanted >> shift) & 0xFF)) <= tolerance;
            matching += close;
        }
    if (opaque == 0) return std::string(); // a clear picture shows nothing to find
    const double share = static_cast<double>(matching) / static_cast<double>(opaque);
    if (share >= 0.5) return std::string();
    return what + ": only " + std::to_string(share) + " of its picture shows at " + describe(place);
}

double EdgeBlack::worst() const { return std::max(std::max(left, top), std::max(right, bottom)); }

EdgeBlack blackAlongEdges(const ScreenPicture& screen, int depth) {
    const auto black = [&](int x, int y) {
        const uint32_t pixel = screen.at(x, y);
        return ((pixel >> 16) & 0xFF) < 12 && ((pixel >> 8) & 0xFF) < 12 && (pixel & 0xFF) < 12;
    };
    // A strip without pixels counts as wholly black, as does an empty screen below, so having
    // nothing to measure never looks like a filled window.
    const auto share = [&](int x0, int y0, int x1, int y1) {
        long count = 0, all = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x, ++all) count += black(x, y);
        return all ? static_cast<double>(count) / static_cast<double>(all) : 1.0;
    };
    EdgeBlack edges;
    if (screen.empty()) return {1, 1, 1, 1};
    // The strips are not clipped and at() does not check its range, so depth must not exceed the
    // screen's width or height. Corner pixels belong to two strips.
    edges.left = share(0, 0, depth, screen.height);
    edges.right = share(screen.width - depth, 0, screen.width, screen.height);
    edges.top = share(0, 0, screen.width, depth);
    edges.bottom = share(0, screen.height - depth, screen.width, screen.height);
    return edges;
}

double shareDiffering(const ScreenPicture& screen, const ScreenPicture& reference, const PixelRect& rect,
                      int tolerance) {
    long differing = 0, all = 0;
    // Clipping here also shrinks the total, unlike in shareShowing: pixels outside either picture
    // are ignored, and a rectangle entirely outside yields 0.0, the same as no difference.
    for (int y = std::max(0, rect.top); y < std::min({screen.height, reference.height, rect.bottom}); ++y)
        for (int x = std::max(0, rect.left); x < std::min({screen.width, reference.width, rect.right}); ++x) {
            ++all;
            const uint32_t a = screen.at(x, y), b = reference.at(x, y);
            for (int shift : {16, 8, 0})
                if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
                    tolerance) {
                    ++differing;
                    // One channel is enough; leaving the loop keeps a pixel from being counted up
                    // to three times.
                    break;
                }
        }
    return all ? static_cast<double>(differing) / static_cast<double>(all) : 0.0;
}

size_t differingRgbaPixels(const std::vector<uint8_t>& one, const std::vector<uint8_t>& other) {
    const size_t common = std::min(one.size(), other.size()) / 4;
    // Starts with the pixels only the longer block has: 40 and 48 bytes share 10 pixels, so the
    // count begins at 2.
    size_t differing = std::max(one.size(), other.size()) / 4 - common;
    for (size_t pixel = 0; pixel < common; ++pixel)
        differing += std::memcmp(&one[pixel * 4], &other[pixel * 4], 4) != 0 ? 1 : 0;
    return differing;
}

size_t rgbPixelsBeyond(const std::vector<uint8_t>& one, const std::vector<uint8_t>& other, int steps) {
    const size_t common = std::min(one.size(), other.size()) / 4;
    size_t beyond = std::max(one.size(), other.size()) / 4 - common;
    // Alpha, the fourth byte, is left out, and a channel differing by exactly the given steps
    // still passes.
    for (size_t pixel = 0; pixel < common; ++pixel)
        for (size_t channel = 0; channel < 3; ++channel)
            if (std::abs(static_cast<int>(one[pixel * 4 + channel]) - static_cast<int>(other[pixel * 4 + channel])) >
                steps) {
                ++beyond;
                break;
            }
    return beyond;
}

PixelRect extentOf(const ScreenPicture& screen, const PixelRect& region, const std::function<bool(uint32_t)>& passes,
                   double share) {
    const PixelRect clipped{std::max(0, region.left), std::max(0, region.top), std::min(screen.width, region.right),
                            std::min(screen.height, region.bottom)};
    if (clipped.width() <= 0 || clipped.height() <= 0) return {};
    // Columns first, against the region's height; then rows, against the
    // width those columns span, so a narrow card in a wide region counts.
    PixelRect found{clipped.right, clipped.top, clipped.left, clipped.bottom};
    // The rectangle starts inside out, left at the far right and right at the far left, so the
    // first passing column sets both sides. If none passes it stays inverted, which the check
    // after the loop detects.
    for (int x = clipped.left; x < clipped.right; ++x) {
        int count = 0;
        for (int y = clipped.top; y < clipped.bottom; ++y) count += passes(screen.at(x, y));
        if (count >= share * clipped.height()) {
            found.left = std::min(found.left, x);
            found.right = std::max(found.right, x + 1);
        }
    }
    if (found.right <= found.left) return {};
    found.top = clipped.bottom;
    found.bottom = clipped.top;
    for (int y = clipped.top; y < clipped.bottom; ++y) {
        int count = 0;
        for (int x = found.left; x < found.right; ++x) count += passes(screen.at(x, y));
        // In a 10 by 10 region with share 0.5, a card 4 wide and 8 high passes by columns (8 of
        // 10) and then by rows (4 of 4). Against the region's width its rows would fail, 4 being
        // less than 5.
        if (count >= share * found.width()) {
            found.top = std::min(found.top, y);
            found.bottom = std::max(found.bottom, y + 1);
        }
    }
    if (found.bottom <= found.top) return {};
    return found;
}

} // namespace TovTest
