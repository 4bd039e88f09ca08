// The switch of the menu look on the options page, as the player makes it: with nothing of the
// other look decoded yet and with it decoded ahead. The pictures both looks hold as the same file
// are taken over, not decoded again, and the page then shows what the look's own files show.

#include "SkatProgramTest.h"

#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"

#include <cstring>
#include <memory>
#include <vector>

using namespace TovEngine;

namespace {

using DrawnFrame = std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>;

class SkatDesignSwitch : public SkatProgram, public ::testing::WithParamInterface<bool> {
protected:
    void selectDesign(int look) {
        auto* b = dynamic_cast<TovButton*>(
            menus().findWindow(look ? "RADIOBUTTON_OPTIONS_DESIGN_NICE" : "RADIOBUTTON_OPTIONS_DESIGN_NORMAL"));
        ASSERT_TRUE(b && b->getRadioGroup());
        b->checked = true;
        b->getRadioGroup()->select(b);
        settle();
        ASSERT_EQ(app->designVariant(), look);
    }
    DrawnFrame frame() {
        app->requestRedraw();
        harness->frame(16);
        return DrawnFrame(harness->readFrame(), SDL_FreeSurface);
    }
    // The page drawn again with every picture of both looks decoded from its own file.
    DrawnFrame frameFromOwnFiles() {
        std::vector<TovTexture*> loaded;
        app->currentDesignSheet->collectLoadedTextures(loaded);
        for (TovTextureManager* sheet : app->designSheets)
            sheet->unloadAllTextures();
        for (TovTexture* t : loaded)
            t->create(nullptr, true);
        return frame();
    }
    static int differingRows(const DrawnFrame& a, const DrawnFrame& b) {
        if (!a || !b || a->w != b->w || a->h != b->h)
            return -1;
        int rows = 0;
        for (int y = 0; y < a->h; ++y)
            rows += std::memcmp(static_cast<const uint8_t*>(a->pixels) + y * a->pitch,
                                static_cast<const uint8_t*>(b->pixels) + y * b->pitch, size_t(a->w) * 4) != 0;
        return rows;
    }
    // Each picture the look in use has drawn is the look left's own texture exactly when both
    // files hold the same bytes.
    void expectSameFilesShared(int left) {
        std::vector<TovTexture*> drawn;
        app->currentDesignSheet->collectDecodedTextures(drawn);
        ASSERT_FALSE(drawn.empty());
        int shared = 0, own = 0;
        for (TovTexture* t : drawn) {
            auto* mine = dynamic_cast<TovImageTexture*>(t);
            auto* theirs = dynamic_cast<TovImageTexture*>(app->designSheets[size_t(left)]->counterpartOf(*t));
            if (!mine || !theirs || !theirs->isDecoded())
                continue;
            std::vector<uint8_t> myBytes, theirBytes;
            ASSERT_TRUE(mine->readEncoded(myBytes) && theirs->readEncoded(theirBytes)) << t->getName();
            const bool same = myBytes == theirBytes;
            EXPECT_EQ(mine->getSDLTexture() == theirs->getSDLTexture(), same) << t->getName();
            (same ? shared : own) += 1;
        }
        // The options page shows pictures of both kinds.
        EXPECT_GT(shared, 0);
        EXPECT_GT(own, 0);
    }
};

} // namespace

TEST_P(SkatDesignSwitch, TakesOverTheSameFilesAndShowsWhatTheLooksOwnFilesShow) {
    const bool landscape = GetParam();
    start(landscape ? 1024 : 768, landscape ? 768 : 1024);
    click("BUTTON_MAIN_OPTIONS");
    ASSERT_EQ(current(), "MENU_OPTIONS");
    ASSERT_EQ(app->designVariant(), 1);

    // Nothing of the other look decoded: the switch takes over what it can and decodes the rest.
    app->releaseOtherDesign();
    selectDesign(0);
    expectSameFilesShared(1);
    const DrawnFrame switched = frame();
    EXPECT_EQ(differingRows(switched, frameFromOwnFiles()), 0);

    // The other look decoded ahead while the page stands, then the switch back.
    for (int i = 0; i < 1000 && app->otherDesignAheadPending(); ++i) {
        harness->frame(16);
        SDL_Delay(1);
    }
    ASSERT_FALSE(app->otherDesignAheadPending());
    EXPECT_GT(app->otherDesignAhead.readCounts().shared, 0u);
    selectDesign(1);
    expectSameFilesShared(0);
    const DrawnFrame back = frame();
    EXPECT_EQ(differingRows(back, frameFromOwnFiles()), 0);
    click("BUTTON_OPTIONS_CANCEL");
}

INSTANTIATE_TEST_SUITE_P(Orientation, SkatDesignSwitch, ::testing::Bool());
