// What of a card picture the cards over it leave to be seen: the opaque
// inside of a picture reads opaque everywhere under bilinear filtering, and
// the parts left to draw hold every pixel a cover does not.
#include "CardCover.h"
#include "Texels.h"
#include "Texture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace Velkor;

namespace {

using Alpha = std::function<float(int x, int y)>;

std::shared_ptr<NativeTexture> picture(int width, int height, const Alpha& alpha) {
    auto texture = std::make_shared<NativeTexture>(width, height, D3DFMT_A8R8G8B8);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const float rgba[4] = {1, 1, 1, alpha(x, y)};
            writeTexelAs(D3DFMT_A8R8G8B8, &texture->bits[static_cast<size_t>(y) * texture->pitch + x * 4u], rgba);
        }
    return texture;
}

// A card: corners rounded with the radius, a soft outermost ring.
Alpha roundedCard(int width, int height, float radius) {
    return [=](int x, int y) {
        const float cx = std::clamp(x + 0.5f, radius, width - radius), cy = std::clamp(y + 0.5f, radius, height - radius);
        const float outside = std::hypot(x + 0.5f - cx, y + 0.5f - cy) - (radius - 1.0f);
        return std::clamp(1.0f - outside, 0.0f, 1.0f);
    };
}

bool insideOctagon(const OpaqueInside& in, double x, double y) {
    return x >= in.left && x <= in.right && y >= in.top && y <= in.bottom && (x - in.left) + (y - in.top) >= in.cut &&
           (in.right - x) + (y - in.top) >= in.cut && (in.right - x) + (in.bottom - y) >= in.cut &&
           (x - in.left) + (in.bottom - y) >= in.cut;
}

} // namespace

TEST(CardCover, TheOpaqueInsideReadsOpaqueWhereverBilinearFilteringReadsIt) {
    const int width = 48, height = 64;
    struct Case {
        const char* name;
        Alpha alpha;
        double leastShare; // of the picture the inside must keep
    };
    const Case cases[] = {
        {"rounded card", roundedCard(width, height, 9), 0.6},
        {"opaque to the edge", [](int, int) { return 1.0f; }, 0.8},
        {"one texel short of opaque in a corner", [](int x, int y) { return x + y < 12 ? 0.99f : 1.0f; }, 0.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In an atlas beside a transparent neighbour: reads past the source see it.
        const auto atlas = picture(width + 8, height + 8, [&](int x, int y) {
            return x >= 4 && y >= 4 && x < width + 4 && y < height + 4 ? c.alpha(x - 4, y - 4) : 0.0f;
        });
        const RECT source{4, 4, width + 4, height + 4};
        const OpaqueInside inside = findOpaqueInside(*atlas, source);
        ASSERT_FALSE(inside.empty());
        EXPECT_GE((inside.right - inside.left) * (inside.bottom - inside.top), c.leastShare * width * height);
        for (double y = 0; y <= height; y += 0.25)
            for (double x = 0; x <= width; x += 0.25) {
                if (!insideOctagon(inside, x, y)) continue;
                const int column = static_cast<int>(std::floor(x - 0.5)), row = static_cast<int>(std::floor(y - 0.5));
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        ASSERT_EQ(c.alpha(column + dx, row + dy), 1.0f) << "read at " << x << ", " << y;
            }
    }
    // A hole in the middle leaves no convex inside around it.
    const auto holed = picture(width, height, [](int x, int y) { return x == 24 && y == 32 ? 0.0f : 1.0f; });
    const OpaqueInside around = findOpaqueInside(*holed, RECT{0, 0, width, height});
    for (double y = 31; y <= 34; y += 0.25)
        for (double x = 23; x <= 26; x += 0.25) EXPECT_FALSE(insideOctagon(around, x, y)) << x << ", " << y;
}

TEST(CardCover, ThePartsLeftHoldEveryPixelNoCoverHolds) {
    // A 64 x 96 picture drawn at half size, turned by the angle, and a cover
    // of the same kind shifted along the picture's rows.
    auto place = [](double angle, double shiftX, double shiftY, double scale) {
        PlacedPicture placed;
        placed.source = RECT{100, 50, 164, 146};
        placed.originX = 200 + shiftX;
        placed.originY = 150 + shiftY;
        placed.acrossX = scale * std::cos(angle);
        placed.acrossY = scale * std::sin(angle);
        placed.downX = -scale * std::sin(angle);
        placed.downY = scale * std::cos(angle);
        return placed;
    };
    const OpaqueInside wholeInside{2, 2, 62, 94, 6};
    struct Case {
        const char* name;
        double angle, coverShiftX, coverShiftY, coverScale;
        bool anyLeft, someHidden;
    };
    const Case cases[] = {
        {"cover far away", 0.0, 300, 0, 0.5, true, false},
        {"cover on the same place: the rim shows", 0.3, 0, 0, 0.5, true, true},
        {"a larger cover over all of it", 0.0, -8, -8, 0.75, false, true},
        {"cover over the right half", 0.0, 16, 0, 0.5, true, true},
        {"cover turned and shifted down", 0.05, 1, 6, 0.5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PlacedPicture drawn = place(c.angle, 0, 0, 0.5);
        const CoverShape cover = placeCover(place(c.angle, c.coverShiftX, c.coverShiftY, c.coverScale), wholeInside);
        const CoverShape* covers[] = {&cover};
        std::vector<RECT> parts;
        visibleParts(drawn, covers, 1, parts);
        EXPECT_EQ(!parts.empty(), c.anyLeft);
        long drawnTexels = 0;
        for (const RECT& part : parts) {
            EXPECT_GE(part.left, drawn.source.left);
            EXPECT_LE(part.right, drawn.source.right);
            EXPECT_GE(part.top, drawn.source.top);
            EXPECT_LE(part.bottom, drawn.source.bottom);
            drawnTexels += static_cast<long>(part.right - part.left) * (part.bottom - part.top);
        }
        EXPECT_EQ(drawnTexels < 64 * 96, c.someHidden);
        // Every texel the cover does not hold lies in a part.
        for (int y = 0; y < 96; ++y)
            for (int x = 0; x < 64; ++x) {
                const double sx = drawn.screenX(x + 0.5, y + 0.5), sy = drawn.screenY(x + 0.5, y + 0.5);
                if (cover.holds(sx, sy, 0.0)) continue;
                bool inPart = false;
                for (const RECT& part : parts)
                    inPart = inPart || (x + 100 >= part.left && x + 100 < part.right && y + 50 >= part.top &&
                                        y + 50 < part.bottom);
                ASSERT_TRUE(inPart) << "texel " << x << ", " << y;
            }
    }
}
