// The pixel checks the program tests rely on tell a picture drawn in place
// from one drawn shifted by its own size, and a filled window from a framed one.
#include "ScreenPicture.h"

#include <gtest/gtest.h>

namespace {

using TovTest::ColourSet;
using TovTest::PixelRect;
using TovTest::ScreenPicture;

// Rows follow one another without padding, so pixel (x, y) sits at y * width + x, the index the
// other helpers use. The cast widens the product before it is taken.
ScreenPicture filled(int width, int height, uint32_t argb) {
    ScreenPicture picture;
    picture.width = width;
    picture.height = height;
    picture.argb.assign(static_cast<size_t>(width) * height, argb);
    return picture;
}

// A button picture with a light rim and a darker shaded face.
ScreenPicture buttonPicture() {
    // Three colours come out of this: a rim 3 pixels wide, the plain fill in rows 3 to 22 and the
    // darker shade in rows 23 to 40, since only rows above 44 / 2 = 22 get it.
    ScreenPicture button = filled(180, 44, 0xFF8A5A2Cu);
    for (int y = 0; y < button.height; ++y)
        for (int x = 0; x < button.width; ++x)
            if (x < 3 || y < 3 || x >= button.width - 3 || y >= button.height - 3)
                button.argb[static_cast<size_t>(y) * button.width + x] = 0xFFE0C080u;
            else if (y > button.height / 2)
                button.argb[static_cast<size_t>(y) * button.width + x] = 0xFF6A4020u;
    return button;
}

// Copies pixels as they are, without blending, so a see-through source pixel would overwrite too.
// Each pixel is clipped on its own: without the column test, one past the right edge would land at
// the start of the next row.
void paste(ScreenPicture& screen, const ScreenPicture& picture, int left, int top) {
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x)
            if (left + x >= 0 && top + y >= 0 && left + x < screen.width && top + y < screen.height)
                screen.argb[static_cast<size_t>(top + y) * screen.width + left + x] =
                    picture.argb[static_cast<size_t>(y) * picture.width + x];
}

TEST(PixelChecks, AButtonPictureShiftedByItsOwnSizeLeavesItsCaptionOnThePanel) {
    const ScreenPicture panel = filled(64, 64, 0xFF1F4A6Au);
    const ScreenPicture button = buttonPicture();
    // Right and bottom are excluded, so this is 180 by 44, exactly the button's size.
    const PixelRect caption{400, 300, 580, 344};
    // White caption text over the middle of the button.
    ScreenPicture inPlace = filled(1024, 768, panel.argb[0]);
    paste(inPlace, button, caption.left, caption.top);
    // The text block covers 90 * 14 = 1260 of the caption's 7920 pixels in a colour neither the
    // button nor the panel has, so the check must bear that share of foreign pixels.
    paste(inPlace, filled(90, 14, 0xFFFFFFFFu), caption.left + 45, caption.top + 15);
    ScreenPicture shifted = filled(1024, 768, panel.argb[0]);
    // The button now covers x 220 to 399 and y 256 to 299. It meets the caption only at a corner,
    // and behind the text there is nothing but panel.
    paste(shifted, button, caption.left - button.width, caption.top - button.height);
    paste(shifted, filled(90, 14, 0xFFFFFFFFu), caption.left + 45, caption.top + 15);

    const ColourSet own(button), behind(panel);
    EXPECT_EQ(TovTest::pictureUnderCaptionFault(inPlace, "button", caption, own, behind), "");
    EXPECT_NE(TovTest::pictureUnderCaptionFault(shifted, "button", caption, own, behind), "");
    // A caption partly off the screen counts what is missing as not shown.
    EXPECT_NE(TovTest::pictureUnderCaptionFault(inPlace, "button", caption.moved(-500, 0), own, behind), "");
}

TEST(PixelChecks, AButtonPictureIsFoundInItsPlaceEvenStretchedAndNotWhenShifted) {
    const ScreenPicture button = buttonPicture();
    ScreenPicture clearFace = button; // a picture whose middle is see-through
    for (int y = 10; y < 34; ++y)
        for (int x = 10; x < 170; ++x) clearFace.argb[static_cast<size_t>(y) * clearFace.width + x] = 0;
    const PixelRect place{500, 300, 860, 388}; // drawn at twice its size
    const ScreenPicture* pictures[] = {&button, &clearFace};
    for (const ScreenPicture* picture : pictures) {
        ScreenPicture inPlace = filled(1024, 768, 0xFF1F4A6Au), shifted = inPlace;
        for (int y = place.top; y < place.bottom; ++y)
            for (int x = place.left; x < place.right; ++x) {
                // Halving the offset maps each 2 by 2 block of the screen to one picture pixel,
                // for example x 503 to column 1.
                const uint32_t pixel = picture->at((x - place.left) / 2, (y - place.top) / 2);
                // Skipped pixels keep the panel colour on the screen, as a see-through middle
                // would when drawn.
                if ((pixel >> 24) == 0) continue;
                inPlace.argb[static_cast<size_t>(y) * 1024 + x] = pixel;
                // The shifted copy starts at x 500 - 360 = 140 and y 300 - 88 = 212, so the index
                // stays inside the screen without a bounds test.
                shifted.argb[static_cast<size_t>(y - place.height()) * 1024 + x - place.width()] = pixel;
            }
        EXPECT_EQ(TovTest::pictureInPlaceFault(inPlace, "button", place, *picture), "");
        EXPECT_NE(TovTest::pictureInPlaceFault(shifted, "button", place, *picture), "");
        EXPECT_NE(TovTest::pictureInPlaceFault(inPlace, "button", place.moved(800, 0), *picture), "")
            << "a place off the screen shows nothing";
    }
}

TEST(PixelChecks, ACardIsFoundAmongStrayPixelsAndAFrameAlongAnEdgeIsSeen) {
    ScreenPicture table = filled(1024, 768, 0xFF206020u);
    paste(table, filled(116, 172, 0xFFF4F4F4u), 10, 10);
    // The strays all lie in row 50, level with the card, one to a column. The right edge must
    // still come out as 10 + 116 = 126 and not be drawn out towards x 966.
    for (int x = 300; x < 1000; x += 37) table.argb[static_cast<size_t>(50) * table.width + x] = 0xFFFFFFFFu;
    // Alpha is masked off, and the strays' white counts as paper as well, so colour alone cannot
    // keep them out of the extent.
    const auto paper = [](uint32_t pixel) { return (pixel & 0xFFFFFF) == 0xF4F4F4u || (pixel & 0xFFFFFF) == 0xFFFFFFu; };
    const PixelRect card = TovTest::extentOf(table, {0, 0, 1024, 384}, paper, 0.2);
    EXPECT_EQ(card.left, 10);
    EXPECT_EQ(card.top, 10);
    EXPECT_EQ(card.right, 126);
    EXPECT_EQ(card.bottom, 182);
    EXPECT_EQ(TovTest::extentOf(table, {200, 400, 1024, 768}, paper, 0.2).width(), 0);

    EXPECT_LT(TovTest::blackAlongEdges(table).worst(), 0.01);
    // The bar fills rows 728 to 767. The left and right edges cross it too, which leaves the top
    // as the edge it does not touch.
    paste(table, filled(1024, 40, 0xFF000000u), 0, 728);
    const TovTest::EdgeBlack framed = TovTest::blackAlongEdges(table);
    EXPECT_EQ(framed.bottom, 1.0);
    EXPECT_LT(framed.top, 0.01);
}

} // namespace
