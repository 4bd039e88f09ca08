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

// All four seats speak at once with the longest calls of the game: no two open big bubbles
// meet, whichever seat opened first, each stays on the screen, and each text wraps inside
// its bubble at the size it is drawn alone (not shrunk).
class OpenBubbles : public ScreenWalk {};

TEST_P(OpenBubbles, NoTwoOpenBubblesMeet) {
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
    settle(25);
    const TovRect shortText = bigLabel(1)->measureText(screen(), *app->getRenderContext());
    const float lineHeight = shortText.bottom - shortText.top;
    ASSERT_GT(lineHeight, 0.f);
    screens->closeSpeechBubble(1, true);
    auto meet = [](const TovRect& a, const TovRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };

    // The calls are made by the players themselves, as in a deal; the seats speak in the
    // order given, each bubble opening while the earlier ones are still open.
    const std::string keine30 = loc->getText("TEXT_KEINE30") + ", " + loc->getText("TEXT_KONTRA");
    const struct {
        const char* name;
        std::function<void(model::Player&)> call;
        std::vector<int> order;
    } cases[] = {
        {"both_pigs", [](model::Player& p) { p.announceSchweine(3); }, {0, 1, 2, 3}},
        {"second_pig_top_first", [](model::Player& p) { p.announceSchweine(2); }, {2, 0, 3, 1}},
        {"no30_kontra_sides_first",
         [&](model::Player& p) { screens->openSpeechBubble(p.getSeat(), keine30, false, 1000.0); }, {1, 3, 0, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int seat : c.order) {
            c.call(*partie->getPlayer(seat));
            settle(2);
        }
        settle(25);
        TovRect bubbles[4];
        for (int seat = 0; seat < 4; ++seat) {
            SCOPED_TRACE("seat " + std::to_string(seat));
            bubbles[seat] = rect(frame(seat));
            const TovRect& b = bubbles[seat];
            EXPECT_TRUE(b.left >= 0.f && b.top >= 0.f && b.right <= screen().right && b.bottom <= screen().bottom);
            TovLabel* l = bigLabel(seat);
            const TovRect t = l->measureText(screen(), *app->getRenderContext());
            EXPECT_GT(t.right - t.left, 0.f) << l->getText();
            EXPECT_TRUE(t.left >= b.left && t.right <= b.right && t.top >= b.top && t.bottom <= b.bottom)
                << l->getText();
            // Wrapped, barely shrunk; only the top seat's bubble, squeezed above the side
            // seats' ones, may draw its text clearly smaller, still at a readable size.
            const double scale = l->fitScale(*app->getRenderContext(), l->screenRect(screen()));
            if (seat == 2)
                EXPECT_GE(scale * lineHeight, 16.0) << l->getText();
            else
                EXPECT_GE(scale, 0.8) << l->getText();
        }
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                EXPECT_FALSE(meet(bubbles[a], bubbles[b])) << "seats " << a << " and " << b;
        harness->saveFrame("bubbles_all_seats_" + std::string(landscape ? "landscape_" : "portrait_") +
                           std::to_string(language) + "_" + c.name);
        for (int seat = 0; seat < 4; ++seat)
            screens->closeSpeechBubble(seat, true);
        settle(25);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, SpeechBubbles, ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)),
                         variantName);
INSTANTIATE_TEST_SUITE_P(Screens, OpenBubbles, ::testing::Combine(::testing::Bool(), ::testing::Values(0, 1)),
                         variantName);
