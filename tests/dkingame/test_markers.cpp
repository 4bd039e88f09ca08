// What the table shows around the cards: the menu bar's caption with the
// forced-solo note, the dealer marker, the English announcement pictures and the
// game-type chooser's wrap-around over the allowed types.

#include "IngameFixture.h"

#include "core/TovLocalization.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovLabel.h"
#include "gui/TovWindowDesign.h"
#include "model/HumanPlayer.h"
#include "model/Partie.h"
#include "model/Spiel.h"

using dkingame::IngameApp;

namespace {

// A window that is not found gives an empty string, so the comparisons below fail with a readable
// message rather than dereference null.
std::string design(IngameApp& a, const std::string& window) {
    TovEngine::TovWindow* w = a.window(window);
    return w ? w->getDesignName() : "";
}

} // namespace

// The note appears once the deals left are no more than the seats still owing
// their compulsory solo.
TEST(IngameMarkers, CaptionCountsDealsAndNotesTheForcedSolos) {
    // A round has four deals, one for each seat. One round leaves 4 deals for 4 solos still owed,
    // so the note must show; two rounds leave 8, so it must not.
    const struct {
        int runden;
        bool note;
    } cases[] = {{1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.runden);
        // Each case gets its own application, and the round count is set before the match starts,
        // so nothing carries over from the case before.
        IngameApp a(768, 1024);
        a.profil()->regelOptionen.MaxRunden = c.runden;
        a.app->startIngame(nullptr, true);
        a.settle(5);
        const std::string caption = a.screens->menubarText();
        const std::string& spiel = a.app->getLocalization()->getText("TEXT_GAME");
        // rfind with position 0 can match only at the very start, so this is a prefix test. With
        // one round the caption must begin with the word for a deal and 1/4, with two rounds 1/8.
        EXPECT_EQ(caption.rfind(spiel + " 1/" + std::to_string(4 * c.runden), 0), 0u) << caption;
        const std::string& note = a.app->getLocalization()->getText("TEXT_VORFUEHRUNG");
        // An empty note would be found in any caption, and the search below would then prove
        // nothing.
        ASSERT_FALSE(note.empty());
        EXPECT_EQ(caption.find(note) != std::string::npos, c.note) << caption;
        // The note stands in blank-padded parentheses, a blank after them.
        if (c.note)
            EXPECT_EQ(caption, spiel + " 1/4  ( " + note + " ) ");
        auto* label = dynamic_cast<TovEngine::TovLabel*>(a.window("LABEL_INGAME_MENUBAR"));
        ASSERT_NE(label, nullptr);
        // The label on screen must hold the very text that menubarText builds, not just a similar
        // one.
        EXPECT_EQ(label->getText(), caption);
    }
}

// The marker is moved through all four seats, and after each move all eight panels are looked at.
// This shows that it arrives at the new dealer and also that it has left the previous one.
TEST(IngameMarkers, DealerMarkerSitsAtTheDealerOnBothPanelSets) {
    IngameApp a(1024, 768);
    a.app->startIngame(nullptr, true);
    a.settle(5);
    for (int dealer = 0; dealer < 4; ++dealer) {
        a.screens->showDealerMarker(a.app->partie->getPlayer(dealer));
        for (int seat = 0; seat < 4; ++seat)
            for (const char* set : {"", "_MINI"}) {
                const std::string w = "PANEL_INGAME_PLAYER" + std::to_string(seat) + set + "_GEBER";
                // In landscape the design names end in _hori; the portrait test at the end of the
                // file expects the plain names. Both panel sets must agree, whichever of them the
                // table is showing.
                EXPECT_EQ(design(a, w), seat == dealer ? "normal_hori" : "hidden_hori") << w;
            }
    }
    a.screens->showDealerMarker(nullptr);
    EXPECT_EQ(design(a, "PANEL_INGAME_PLAYER2_GEBER"), "hidden_hori");
}

TEST(IngameMarkers, AnnouncementButtonsShowTheLanguagesPictures) {
    IngameApp a(768, 1024);
    a.app->startIngame(nullptr, true);
    a.settle(5);
    // Language 1 is the one with the _ENG pictures. Going back to 0 afterwards shows that a
    // refresh also takes the English pictures off again.
    for (int language : {1, 0}) {
        a.app->getLocalization()->setLanguage(language);
        // The refresh has to follow setLanguage, as it picks the pictures for the language set at
        // that moment.
        a.screens->refreshAnnouncementButtons();
        for (int i = 2; i <= 7; ++i) {
            TovEngine::TovWindow* b = a.window("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON" + std::to_string(i));
            ASSERT_NE(b, nullptr);
            TovEngine::TovWindowDesign* d = b->findDesign("normal");
            ASSERT_NE(d, nullptr);
            // The layer is checked before it is read with [] below, since on a map that operator
            // would create a missing entry and hide the gap.
            ASSERT_TRUE(d->layers.count("normal")) << i;
            const std::string want =
                "BUTTON_INGAME_PLAYER_BUTTONBAR_BUTTON" + std::to_string(i) + (language == 1 ? "_ENG" : "");
            TovEngine::TovTextureRegion* region = a.app->findDesignTexture(want);
            ASSERT_NE(region, nullptr) << want;
            // The wanted name serves only as the key for the lookup. What is compared is the name
            // of the region found with the name of the region the button really uses.
            EXPECT_EQ(d->layers["normal"].getName(), region->getName()) << want;
        }
    }
}

// Queens and jacks solos carry the face letters of the language shown (Q/J in
// English) on both kinds of cards; the suits follow the cards.
TEST(IngameMarkers, ChooserSymbolsCarryTheLanguagesFaceLetters) {
    IngameApp a(1024, 768);
    a.app->startIngame(nullptr, true);
    a.settle(5);
    a.app->paused = true;
    model::HumanPlayer* h = a.screens->human();
    ASSERT_NE(h, nullptr);
    // The card set decides between _deu (set 0) and _frz (set 5), and language 1 adds _eng.
    // Language 1 with set 5 and type 9 must therefore give SYMBOL_INGAME_SPIELART9_frz_eng.
    const struct {
        int language, kartenSet;
        const char* style;
    } cases[] = {{0, 0, "_deu"}, {0, 5, "_frz"}, {1, 0, "_deu_eng"}, {1, 5, "_frz_eng"}};
    for (const auto& c : cases)
        for (int spielart : {9, 10}) {
            SCOPED_TRACE(std::to_string(c.language) + c.style + " " + std::to_string(spielart));
            a.app->getLocalization()->setLanguage(c.language);
            a.profil()->kartenOptionen.KartenSetIndex = c.kartenSet;
            // The type is written straight into the player and the panel refreshed by hand, so the
            // chooser need not be reached through the questions of a deal.
            h->spielart = spielart;
            a.screens->refreshSpielartPanel();
            TovEngine::TovWindow* chooser = a.window("PANEL_INGAME_SPIELWAHL_SPIELART");
            ASSERT_NE(chooser, nullptr);
            // The symbol is read from the design the chooser has at this moment, so the check does
            // not depend on whether the panel is on or off the table.
            TovEngine::TovWindowDesign* d = chooser->findDesign(chooser->getDesignName());
            ASSERT_NE(d, nullptr) << chooser->getDesignName();
            ASSERT_TRUE(d->layers.count("normal"));
            const std::string want = "SYMBOL_INGAME_SPIELART" + std::to_string(spielart) + c.style;
            TovEngine::TovTextureRegion* region = a.app->findDesignTexture(want);
            ASSERT_NE(region, nullptr) << want;
            EXPECT_EQ(d->layers["normal"].getName(), region->getName()) << want;
        }
}

// The chooser's arrows run round the list of solos and skip the types the rules forbid.
TEST(IngameMarkers, ChooserWrapsAroundAndSkipsForbiddenTypes) {
    IngameApp a(768, 1024);
    a.app->startIngame(nullptr, true);
    a.settle(5);
    a.app->paused = true;
    model::HumanPlayer* h = a.screens->human();
    ASSERT_NE(h, nullptr);
    model::RegelOptionen& regeln = a.profil()->regelOptionen;
    // The solos are the types 4 to 21. Searching inwards from both ends gives the first and last
    // allowed one; the loops have no other bound, so the rules must allow at least one type in
    // that range.
    int first = 4, last = 21;
    while (!regeln.isSpielArtErlaubt(first))
        ++first;
    while (!regeln.isSpielArtErlaubt(last))
        --last;
    h->spielart = first;
    a.screens->stepSpielart(-1);
    EXPECT_EQ(h->spielart, last) << "left of the first allowed solo is the last";
    a.screens->stepSpielart(1);
    EXPECT_EQ(h->spielart, first);
    // These 18 steps are as many as there are types from 4 to 21, so they are enough for a full
    // lap including the wrap-around, even if every type is allowed.
    for (int t = 4; t <= 21; ++t) {
        a.screens->stepSpielart(1);
        EXPECT_TRUE(regeln.isSpielArtErlaubt(h->spielart)) << h->spielart;
    }
}

// After options OK mid-match the panels follow the new settings at once: the seat
// to play is highlighted on the panel set now chosen, the dealer marked.
TEST(IngameMarkers, PlayerPanelsFollowTheOptionsMidMatch) {
    IngameApp a(768, 1024);
    a.profil()->spielerOptionen.showProfilBilder = true;
    a.profil()->allgemeineOptionen.skipKartenMischenGebenAnimation = true;
    a.profil()->allgemeineOptionen.gameplaySpeed = 3;
    a.app->startIngame(nullptr, true);
    ASSERT_TRUE(a.bisZumZug());
    model::Spiel* spiel = a.app->partie->getSpiel();
    ASSERT_TRUE(spiel && spiel->getAktuellerSpieler() && spiel->getGeber());
    // The pause keeps the seat to play from changing between the search below and the checks after
    // the panels have settled.
    a.app->paused = true;
    // Players are matched to seats by comparing pointers, because the panel names need the seat
    // number.
    int active = 0, dealer = 0;
    for (int s = 0; s < 4; ++s) {
        if (a.app->partie->getPlayer(s) == spiel->getAktuellerSpieler())
            active = s;
        if (a.app->partie->getPlayer(s) == spiel->getGeber())
            dealer = s;
    }
    // The match began with profile pictures on. Turning them off makes the _MINI panels the chosen
    // set, so highlight and dealer marker have to move over to those.
    a.profil()->spielerOptionen.showProfilBilder = false;
    // The hook is called directly, without going through the options page. Checking it first stops
    // the test here if no handler was installed, rather than calling an empty function.
    ASSERT_TRUE(a.app->hooks.refreshPlayerPanels);
    a.app->hooks.refreshPlayerPanels();
    a.settle(5);
    EXPECT_EQ(design(a, "WND_INGAME_PLAYER" + std::to_string(active) + "_MINI"), "active");
    EXPECT_EQ(design(a, "PANEL_INGAME_PLAYER" + std::to_string(dealer) + "_MINI_GEBER"), "normal");
}
