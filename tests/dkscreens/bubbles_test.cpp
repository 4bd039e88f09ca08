// Speech bubbles as a player reads them: a short answer fills the small bubble's body
// at a readable size, and a big bubble is about as wide as its text, in both
// orientations and languages.

#include "ScreenWalk.h"

#include "core/TovLocalization.h"
#include "model/Partie.h"
#include "model/Player.h"

#include <functional>
#include <vector>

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

// All four seats speak at once with the longest calls of the game: in portrait the side
// seats' big bubbles do not overlap, and each text wraps inside its bubble at the size a
// short call is drawn.
class SideBubbles : public ScreenWalk {};

TEST_P(SideBubbles, PeterAndAndiNeverOverlapInPortrait) {
    start();
    tours().enabled = false;
    auto* screens = ingame::IngameScreens::of(*app);
    ASSERT_NE(screens, nullptr);
    app->startIngame(nullptr, true);
    settle(20);
    model::Partie* partie = app->partie;
    ASSERT_NE(partie, nullptr);
    TovLocalization* loc = app->getLocalization();
    profile::ProfilDaten* profil = profile::ProfilManager::instance()->current;
    ASSERT_NE(profil, nullptr);
    const std::string mini = profil->spielerOptionen.showProfilBilder ? "" : "_MINI";
    auto rect = [&](const std::string& name) { return menus().findWindow(name)->screenContentRect(screen()); };
    auto bigLabel = [&](int seat) {
        return dynamic_cast<TovLabel*>(
            menus().findWindow("LABEL_INGAME_PLAYER" + std::to_string(seat) + mini + "_SPEACHBUBBLE_BIG"));
    };
    auto frame = [&](int seat) { return "FRAME_INGAME_PLAYER" + std::to_string(seat) + mini + "_SPEACHBUBBLE_BIG"; };

    // One line's height as a short call draws it.
    screens->openSpeechBubble(1, loc->getText("TEXT_RE"), false, 1000.0);
    settle(40);
    const TovRect shortText = bigLabel(1)->measureText(screen(), *app->getRenderContext());
    const float lineHeight = shortText.bottom - shortText.top;
    ASSERT_GT(lineHeight, 0.f);

    // The calls are made by the players themselves, as in a deal.
    const std::vector<std::function<void(model::Player&)>> calls = {
        [](model::Player& p) { p.announceSchweine(3); },
        [](model::Player& p) { p.announceSchweine(2); },
        [&](model::Player& p) {
            screens->openSpeechBubble(p.getSeat(), loc->getText("TEXT_KEINE30") + ", " + loc->getText("TEXT_KONTRA"),
                                      false, 1000.0);
        },
    };
    for (size_t c = 0; c < calls.size(); ++c) {
        SCOPED_TRACE("call " + std::to_string(c));
        for (int seat = 0; seat < 4; ++seat)
            calls[c](*partie->getPlayer(seat));
        settle(40);
        TovRect bubbles[4];
        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE("seat " + std::to_string(seat));
            bubbles[seat] = rect(frame(seat));
            TovLabel* l = bigLabel(seat);
            const TovRect t = l->measureText(screen(), *app->getRenderContext());
            EXPECT_TRUE(t.left >= bubbles[seat].left && t.right <= bubbles[seat].right && t.top >= bubbles[seat].top &&
                        t.bottom <= bubbles[seat].bottom)
                << l->getText();
            // Wrapped, not shrunk: the text is at least one full line high.
            EXPECT_GT(t.bottom - t.top, 0.95f * lineHeight) << l->getText();
            EXPECT_GT(t.right - t.left, 0.f) << l->getText();
        }
        // Peter and Andi face each other at one height.
        const TovRect& left = bubbles[1];
        const TovRect& right = bubbles[3];
        EXPECT_FALSE(left.left < right.right && right.left < left.right && left.top < right.bottom &&
                     right.top < left.bottom);
        harness->saveFrame("bubbles_all_seats_" + std::string(landscape ? "landscape_" : "portrait_") +
                           std::to_string(language) + "_" + std::to_string(c));
        for (int seat = 0; seat < 4; ++seat)
            screens->closeSpeechBubble(seat, true);
        settle(40);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SpeechBubbles, ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)),
                         variantName);
INSTANTIATE_TEST_SUITE_P(Screens, SideBubbles, ::testing::Combine(::testing::Values(false), ::testing::Values(0, 1)),
                         variantName);
