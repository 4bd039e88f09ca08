// Speech bubbles as a player reads them: a short answer fills the small bubble's body
// at a readable size, and a big bubble is about as wide as its text, in both
// orientations and languages.

#include "ScreenWalk.h"

#include "core/TovLocalization.h"

using namespace dkscreens;

class SpeechBubbles : public ScreenWalk {};

TEST_P(SpeechBubbles, BubblesAreSizedToTheirTexts) {
    start();
    tours().enabled = false;
    auto* screens = ingame::IngameScreens::of(*app);
    ASSERT_NE(screens, nullptr);
    app->startIngame(nullptr, true);
    settle(20);
    TovLocalization* loc = app->getLocalization();
    const std::string answer = loc->getText("TEXT_GESUND");
    const std::string shortCall = loc->getText("TEXT_RE");
    const std::string longCall = loc->getText("TEXT_KEINE90") + ", " + loc->getText("TEXT_KONTRA");
    profile::ProfilDaten* profil = profile::ProfilManager::instance()->current;
    ASSERT_NE(profil, nullptr);
    const std::string mini = profil->spielerOptionen.showProfilBilder ? "" : "_MINI";
    auto label = [&](int seat, const char* size) {
        return dynamic_cast<TovLabel*>(
            menus().findWindow("LABEL_INGAME_PLAYER" + std::to_string(seat) + mini + "_SPEACHBUBBLE_" + size));
    };
    auto rect = [&](const std::string& name) { return menus().findWindow(name)->screenContentRect(screen()); };

    // The small bubble of the own seat: the answer's text is at least a fifth of the bubble high.
    screens->openSpeechBubble(0, answer, true, 1000.0);
    settle(40);
    TovLabel* small = label(0, "SMALL");
    ASSERT_NE(small, nullptr);
    const TovRect bubble = rect("WND_INGAME_PLAYER0" + mini + "_SPEACHBUBBLE_SMALL");
    const TovRect text = small->measureText(screen(), *app->getRenderContext());
    EXPECT_GT(text.bottom - text.top, 0.2f * (bubble.bottom - bubble.top)) << answer;
    EXPECT_TRUE(text.left >= bubble.left && text.right <= bubble.right) << answer;

    // Big bubbles of every seat: a short call gives a narrower bubble than a long one, and
    // the text keeps inside with no more than two lines' height of air beside it.
    for (int seat = 0; seat < 4; ++seat) {
        SCOPED_TRACE("seat " + std::to_string(seat));
        const std::string frame = "FRAME_INGAME_PLAYER" + std::to_string(seat) + mini + "_SPEACHBUBBLE_BIG";
        float widths[2] = {0.f, 0.f};
        for (int i = 0; i < 2; ++i) {
            const std::string& said = i ? longCall : shortCall;
            screens->openSpeechBubble(seat, said, false, 1000.0);
            settle(40);
            const TovRect b = rect(frame);
            const TovRect t = label(seat, "BIG")->measureText(screen(), *app->getRenderContext());
            const float line = t.bottom - t.top;
            EXPECT_TRUE(t.left >= b.left && t.right <= b.right) << said;
            EXPECT_LT((b.right - b.left) - (t.right - t.left), 2.f * line + 0.1f * (b.right - b.left)) << said;
            widths[i] = b.right - b.left;
        }
        EXPECT_LT(widths[0], widths[1]);
        screens->closeSpeechBubble(seat, true);
        settle(40);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SpeechBubbles, ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)),
                         variantName);
