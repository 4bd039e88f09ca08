// The options screen end to end: which page opens, tabs locked during a match,
// each control writing only its own field of the working copy, OK and CANCEL,
// random opponents, name fields and the previews.

#include "SkatProgramTest.h"
#include "ScrollPage.h"

#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovButton.h"
#include "gui/TovInputLabel.h"
#include "gui/TovScrollView.h"
#include "gui/TovSlider.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovTextTexture.h"
#include "profile/KartenTexturSet.h"
#include "sound/TovMusicPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <sstream>

using namespace TovEngine;

namespace {

// Drives the options screen of the running program and checks what each action leaves behind in
// the working copy, the saved profile, the program's own state and the drawn picture. A test
// starts the program, opens the options from the main menu or out of a match, and then acts by
// clicks or by direct calls into the program. Changes land in app->editedProfile first, and only
// OK carries them into the profile, while CANCEL must also undo what the program already shows.
// The derived fixtures share these helpers and measure window rectangles and text bounds instead
// of stored values.
class SkatOptions : public SkatProgram {
protected:
    // The options' tabs and the pages they show, in the same order.
    static constexpr const char* kTabs[4] = {"BUTTON_OPTIONS_TABBAR_GENERAL", "BUTTON_OPTIONS_TABBAR_GFX",
                                             "BUTTON_OPTIONS_TABBAR_RULES", "BUTTON_OPTIONS_TABBAR_PLAYER"};
    // Tests use one index for both arrays, so the entries must keep the same order.
    // EveryPageScrolledToItsEnd also relies on it, with its own list of page names and its check
    // for page 1, the graphics page.
    static constexpr const char* kViews[4] = {"SCROLLVIEW_OPTIONS_GENERAL", "SCROLLVIEW_OPTIONS_GFX",
                                              "SCROLLVIEW_OPTIONS_RULES", "SCROLLVIEW_OPTIONS_PLAYERS"};
    template <class T = TovWindow>
    T* find(const std::string& name) {
        // A missing window and a window of another type both end as null here. The expectation
        // records the failure but does not stop the test, so a caller that goes on to use the
        // pointer has to assert it first.
        auto* w = dynamic_cast<T*>(menus().findWindow(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    std::string design(const std::string& name) {
        TovWindow* w = menus().findWindow(name);
        // A missing window gives an empty name instead of a failure of its own. Comparing it with
        // a real design name such as "normal" then fails at the caller's line.
        return w ? w->getDesignName() : "";
    }
    void openFromMainMenu() {
        click("BUTTON_MAIN_OPTIONS");
        // An ASSERT in a helper leaves only the helper. After a failed opening the calling test
        // still runs on, so its later failures can be mere consequences of this one.
        ASSERT_EQ(current(), "MENU_OPTIONS");
    }
    // Scrolls the page so that the window's top stands at the view's top.
    void scrollToTop(TovScrollView* view, TovWindow* w) {
        const TovRect v = view->screenContentRect(screen());
        // scrollBy is given a share of the view's height, and a negative amount moves towards the
        // end of the page. With the view from 200 to 800 and the window's top at 500 the call gets
        // -(500 - 200) / 600 = -0.5, which lifts the window by half a view.
        view->scrollBy(0.0, -(w->screenContentRect(screen()).top - v.top) / (v.bottom - v.top));
        settle();
    }
    // Key: value lines of the profile as it would be written.
    static std::set<std::string> lines(const profile::SkatProfilDaten& p) {
        // Being a set, the result ignores the order of the lines and holds equal lines once. A
        // changed value therefore shows as one line missing and another one added.
        std::set<std::string> out;
        std::istringstream in(profile::SkatProfilManager::writeProfileText(p));
        for (std::string line; std::getline(in, line);)
            out.insert(line);
        return out;
    }
    // The keys whose lines differ between two versions.
    static std::set<std::string> changedKeys(const std::set<std::string>& a, const std::set<std::string>& b) {
        std::set<std::string> keys;
        auto add = [&keys](const std::set<std::string>& from, const std::set<std::string>& other) {
            for (const std::string& line : from)
                if (!other.count(line)) {
                    const size_t first = line.find_first_not_of(' ');
                    // The key is cut out between the indentation and the colon: for "  MaxRunden:
                    // 36" the first letter is at 2 and the colon at 11, so nine letters from 2
                    // give "MaxRunden". A line without a colon is taken to its end, and a line of
                    // blanks alone gives an empty key.
                    keys.insert(line.substr(first == std::string::npos ? 0 : first, line.find(':') - first));
                }
        };
        // Both directions are needed, since a key written in only one version would be missed by
        // one of them. A changed value is found twice, but the set keeps its key once.
        add(a, b);
        add(b, a);
        return keys;
    }
    void selectRadio(const std::string& name) {
        auto* b = find<TovButton>(name);
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->getRadioGroup(), nullptr) << name;
        // The choice is made through the button's radio group rather than by a click, so the row
        // need not be scrolled into view. The button is marked as checked before the group is
        // told.
        b->checked = true;
        b->getRadioGroup()->select(b);
    }
    void pressToggle(const std::string& name) {
        auto* b = find<TovButton>(name);
        ASSERT_NE(b, nullptr);
        // The flip comes first, so onButton sees the new state. The program may still overrule it:
        // a press on a disabled rule row has to be turned back by onButton, which the rule test
        // checks.
        b->checked = !b->checked;
        app->onButton(*b);
    }
    void moveSlider(const std::string& name, double to) {
        auto* s = find<TovSlider>(name);
        ASSERT_NE(s, nullptr);
        // The value is in the slider's own units, between its minimum and maximum, and not a share
        // of its length. It has to be set and applied before the program is told, because
        // onOptionsSlider receives only the slider.
        s->value = to;
        s->applyValue();
        app->onOptionsSlider(*s);
    }
};

TEST_F(SkatOptions, OpensOnTheGeneralPageAndLocksMatchRowsDuringAMatch) {
    start();
    openFromMainMenu();
    EXPECT_EQ(design("SCROLLVIEW_OPTIONS_GENERAL"), "normal");
    click("BUTTON_OPTIONS_TABBAR_GFX");
    EXPECT_EQ(design("SCROLLVIEW_OPTIONS_GFX"), "normal");
    EXPECT_EQ(design("SCROLLVIEW_OPTIONS_GENERAL"), "hidden");
    EXPECT_EQ(design("TABBAR_OPTIONS"), "gfx");
    click("BUTTON_OPTIONS_TABBAR_RULES");
    EXPECT_EQ(design("SCROLLVIEW_OPTIONS_RULES"), "normal");
    EXPECT_EQ(design("SCROLLVIEW_OPTIONS_GFX"), "hidden");
    click("BUTTON_OPTIONS_CANCEL");
    EXPECT_EQ(current(), "MENU_MAIN");

    // The options were left on the rules page. Opening them again must start on the general page,
    // with the tab bar agreeing, so the last page shown is not remembered.
    openFromMainMenu();
    EXPECT_EQ(design("SCROLLVIEW_OPTIONS_GENERAL"), "normal");
    EXPECT_EQ(design("SCROLLVIEW_OPTIONS_RULES"), "hidden");
    EXPECT_EQ(design("TABBAR_OPTIONS"), "general");
    EXPECT_EQ(design("SLIDER_OPTIONS_ROUNDLIMIT"), "normal");
    click("BUTTON_OPTIONS_CANCEL");

    // From the pause overlay of a running match.
    app->matchRunning = [] { return true; };
    // No match is dealt for this part. The replaced matchRunning answer alone makes the program
    // treat one as running, and it has to be in place before the page opens, as the rows are
    // expected disabled right after that.
    app->openOptionsFromGame();
    settle();
    ASSERT_EQ(current(), "MENU_OPTIONS");
    EXPECT_EQ(design("SCROLLVIEW_OPTIONS_GENERAL"), "normal");
    EXPECT_EQ(design("SLIDER_OPTIONS_ROUNDLIMIT"), "disabled");
    EXPECT_EQ(design("WND_OPTIONS_DIFFICULTY_WRAP"), "disabled");
    // Only what would change the running match is locked. The music slider on the same page stands
    // for the settings that stay open to the player.
    EXPECT_EQ(design("SLIDER_OPTIONS_MUSIC"), "normal");
    const std::pair<const char*, const char*> locked[] = {{"BUTTON_OPTIONS_TABBAR_RULES", "TEXT_NOACCESS_WARNING2"},
                                                          {"BUTTON_OPTIONS_TABBAR_PLAYER", "TEXT_NOACCESS_WARNING1"}};
    for (const auto& [tab, warning] : locked) {
        click(tab);
        EXPECT_EQ(hint(), text(warning)) << tab;
        // Without this line the comparison above would also pass if the hint and the looked-up
        // text were both empty.
        EXPECT_FALSE(text(warning).empty());
        EXPECT_EQ(design("SCROLLVIEW_OPTIONS_GENERAL"), "normal") << tab;
        EXPECT_EQ(design("TABBAR_OPTIONS"), "general") << tab;
        // The hint is closed before the next tab is tried, so that the next click meets the page
        // and the next warning is a new one.
        click("BUTTON_HINT_OK");
    }
    click("BUTTON_OPTIONS_TABBAR_GFX");
    EXPECT_EQ(design("SCROLLVIEW_OPTIONS_GFX"), "normal");
    // A click on the greyed difficulty row changes nothing.
    const int difficulty = app->editedProfile->regelOptionen.Difficulty;
    click("BUTTON_OPTIONS_TABBAR_GENERAL");
    // The choice that is not set is the one clicked. Had the click gone to the choice already in
    // use, the value would stay the same even with the row unlocked, and the check below would
    // prove nothing.
    click(difficulty ? "RADIOBUTTON_OPTIONS_DIFFICULTY_NORMAL" : "RADIOBUTTON_OPTIONS_DIFFICULTY_HARD", 0.1);
    EXPECT_EQ(app->editedProfile->regelOptionen.Difficulty, difficulty);
    app->matchRunning = [] { return false; };
}

TEST_F(SkatOptions, EachControlWritesOnlyItsOwnField) {
    start();
    // Both values are stored before the options open, because the working copy is filled from the
    // profile at that moment. Starting at background 4 leaves room for the step down to 3 further
    // below.
    profil().kartenOptionen.KartenSetIndex = 3;
    profil().allgemeineOptionen.bgIndex = 4;
    openFromMainMenu();
    // Clicks on what the portrait page shows first.
    {
        const auto before = lines(*app->editedProfile);
        // Only a click on the other choice changes a line. The expected set is compared as a
        // whole, so a control that writes nothing fails just like one that writes a second field.
        click(app->editedProfile->regelOptionen.Difficulty ? "RADIOBUTTON_OPTIONS_DIFFICULTY_NORMAL"
                                                           : "RADIOBUTTON_OPTIONS_DIFFICULTY_HARD",
              0.1);
        EXPECT_EQ(changedKeys(before, lines(*app->editedProfile)), std::set<std::string>{"Difficulty"});
    }
    {
        const auto before = lines(*app->editedProfile);
        // The step up needs a stored round limit below its maximum of 36. At the maximum the arrow
        // could not move the value and no key would change.
        click("BUTTON_RIGHT_SLIDER_OPTIONS_ROUNDLIMIT");
        EXPECT_EQ(changedKeys(before, lines(*app->editedProfile)), std::set<std::string>{"MaxRunden"});
    }

    struct Case {
        const char* what;
        std::function<void()> act;
        std::set<std::string> keys;
    };
    // The cases run in this order on one working copy, and none of them is undone. That works
    // because the loop takes a new snapshot before each act. An act must really change the value
    // it finds: moving the music to 20 when it already stands at 20 would give an empty set of
    // keys and fail.
    const Case cases[] = {
        {"music", [&] { moveSlider("SLIDER_OPTIONS_MUSIC", 20); }, {"MusikVolume"}},
        {"sound", [&] { moveSlider("SLIDER_OPTIONS_SOUND", 30); }, {"SoundVolume"}},
        {"resolution", [&] { moveSlider("SLIDER_OPTIONS_VIRTUALRESOLUTION", 70); }, {"VirtualResolutionPercent"}},
        {"design", [&] { selectRadio("RADIOBUTTON_OPTIONS_DESIGN_NORMAL"); }, {"GUIDesign"}},
        {"back", [&] { app->stepCardBack(1); }, {"DeckblattIndex"}},
        {"background", [&] { app->setBackgroundIndex(app->backgroundIndex - 1); }, {"BGIndex"}},
        {"hand", [&] { selectRadio("RADIOBUTTON_OPTIONS_CARDALIGNMENT_STRAIGHT"); }, {"KartenAusrichtung"}},
        {"trick", [&] { selectRadio("RADIOBUTTON_OPTIONS_TRICKALIGNMENT_STRAIGHT"); }, {"StichAusrichung"}},
        {"look", [&] { selectRadio("RADIOBUTTON_OPTIONS_CARDLOOK_OLD"); }, {"KartenAlter"}},
        {"naming", [&] { selectRadio("RADIOBUTTON_OPTIONS_CARDNAME_4"); }, {"KartenBezeichnerIndex"}},
        {"picture", [&] { app->stepOpponentPicture(1, 1); }, {"PlayerImageIndex1"}},
    };
    for (const Case& c : cases) {
        const auto before = lines(*app->editedProfile);
        c.act();
        EXPECT_EQ(changedKeys(before, lines(*app->editedProfile)), c.keys) << c.what;
    }
    // Rule rows without couplings: one key each.
    const char* const ruleKeys[] = {"RamschNachAlleWeg",       "RamschRundeNachGrandHand", "RamschRundeNach6060",
                                    "RamschRundeNachSpritzeErfolg", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                    "SpritzenFairness",        "BockRundeNachGrandHand",   "BockRundeNach6060",
                                    "BockRundeNachSpritzeErfolg"};
    // The count matches the length of ruleKeys. Rows 4 to 9 have null there and are skipped, since
    // pressing one of them can move or depend on other rows;
    // RuleRowsKeepTheirCouplingsAndDisabledAnswers covers those six.
    for (int rule = 0; rule < 14; ++rule) {
        if (!ruleKeys[rule])
            continue;
        const auto before = lines(*app->editedProfile);
        pressToggle("TOGGLEBUTTON_OPTIONS_RULE_" + std::to_string(rule));
        EXPECT_EQ(changedKeys(before, lines(*app->editedProfile)), std::set<std::string>{ruleKeys[rule]}) << rule;
    }
    click("BUTTON_OPTIONS_CANCEL");
}

TEST_F(SkatOptions, RuleRowsKeepTheirCouplingsAndDisabledAnswers) {
    // The window is lying, which is why the row designs are expected with the ending "_hori"
    // below.
    start(1024, 768);
    // Row 4 and the three Spritze rows have to start switched off. The first checks need row 4 off
    // to find its answers disabled, and the pull of row 9 shows only if rows 7 and 8 are not on
    // already.
    profil().regelOptionen.RamschSkatZaehltMit = false;
    profil().regelOptionen.Spritzen = profil().regelOptionen.SpritzeBock = profil().regelOptionen.SpritzeZippe = false;
    openFromMainMenu();
    click("BUTTON_OPTIONS_TABBAR_RULES");
    auto checked = [&](int rule) { return find<TovButton>("TOGGLEBUTTON_OPTIONS_RULE_" + std::to_string(rule))->checked; };
    auto wrap = [&](int rule) { return design("TOGGLEBUTTON_OPTIONS_RULE_" + std::to_string(rule) + "_WRAP"); };
    // This is a reference into the working copy and not a copy, so each check below reads what the
    // press just before it has written. It must not be used once the options are closed.
    const model::SkatRegelOptionen& r = app->editedProfile->regelOptionen;
    // Rows 5 and 6 answer row 4: greyed and unchangeable while it is off.
    EXPECT_EQ(wrap(5), "disabled_hori");
    const bool mode = r.RamschSkatEmpfaengerMode;
    pressToggle("TOGGLEBUTTON_OPTIONS_RULE_5");
    EXPECT_EQ(r.RamschSkatEmpfaengerMode, mode);
    // pressToggle has flipped row 5 although it is disabled. If row 5 was on and row 6 off, both
    // would now be off, so the two rows differ only if the program has put row 5 back.
    EXPECT_NE(checked(5), checked(6));
    pressToggle("TOGGLEBUTTON_OPTIONS_RULE_4");
    EXPECT_EQ(wrap(5), "normal_hori");
    EXPECT_EQ(wrap(6), "normal_hori");
    pressToggle("TOGGLEBUTTON_OPTIONS_RULE_6");
    // One field stands behind two rows: it is true when row 5 is the chosen answer and false when
    // row 6 is. Choosing either must therefore clear the other, which the next line checks.
    EXPECT_EQ(r.RamschSkatEmpfaengerMode, !checked(6));
    EXPECT_NE(checked(5), checked(6));
    // Spritze family: Zippe pulls the others on, Spritze off clears them.
    pressToggle("TOGGLEBUTTON_OPTIONS_RULE_9");
    // Rows 7, 8 and 9 belong to Spritzen, SpritzeBock and SpritzeZippe. All three were off, so a
    // single press on row 9 has to set three fields, and the rows on screen must follow the
    // fields.
    EXPECT_TRUE(r.Spritzen && r.SpritzeBock && r.SpritzeZippe);
    EXPECT_TRUE(checked(7) && checked(8) && checked(9));
    // Switching off the middle row works upwards only: row 9 cannot stay on without row 8, while
    // row 7 keeps its value.
    pressToggle("TOGGLEBUTTON_OPTIONS_RULE_8");
    EXPECT_TRUE(r.Spritzen);
    EXPECT_FALSE(r.SpritzeBock || r.SpritzeZippe);
    EXPECT_FALSE(checked(9));
    pressToggle("TOGGLEBUTTON_OPTIONS_RULE_7");
    EXPECT_FALSE(r.Spritzen || checked(7));
    // A real click on the first row.
    const bool first = r.RamschNachAlleWeg;
    // The other presses in this test call onButton directly. This one goes through the mouse, so
    // it also covers the way from the pointer to the field.
    click("TOGGLEBUTTON_OPTIONS_RULE_0", 0.05);
    EXPECT_EQ(r.RamschNachAlleWeg, !first);
    click("BUTTON_OPTIONS_CANCEL");
}

TEST_F(SkatOptions, StoredValuesShowClampedOrNormalisedAndAreWrittenBack) {
    start();
    // Each case stores an odd value, names the radio button that must then be selected, or null
    // where no radio button belongs to the value, and checks what the working copy holds after
    // opening.
    struct Case {
        const char* what;
        std::function<void(profile::SkatProfilDaten&)> store;
        const char* selected;
        std::function<bool(const profile::SkatProfilDaten&)> writtenBack;
    };
    // Numbers outside a range move to its nearest end: 50 rounds become 36, 0 becomes 1, volume
    // 250 becomes 100 and resolution 3 becomes 10. The two alignment and look values have no radio
    // button of their own and become 2, the value of the button that is shown as selected.
    const Case cases[] = {
        {"round limit 50", [](auto& p) { p.regelOptionen.MaxRunden = 50; }, nullptr,
         [](const auto& p) { return p.regelOptionen.MaxRunden == 36; }},
        {"round limit 0", [](auto& p) { p.regelOptionen.MaxRunden = 0; }, nullptr,
         [](const auto& p) { return p.regelOptionen.MaxRunden == 1; }},
        {"trick 1", [](auto& p) { p.kartenOptionen.StichAusrichung = 1; }, "RADIOBUTTON_OPTIONS_TRICKALIGNMENT_UNORDERED",
         [](const auto& p) { return p.kartenOptionen.StichAusrichung == 2; }},
        {"look 7", [](auto& p) { p.kartenOptionen.KartenAlter = 7; }, "RADIOBUTTON_OPTIONS_CARDLOOK_OLD",
         [](const auto& p) { return p.kartenOptionen.KartenAlter == 2; }},
        {"music 250", [](auto& p) { p.soundOptionen.musikVolume = 250; }, nullptr,
         [](const auto& p) { return p.soundOptionen.musikVolume == 100; }},
        {"resolution 3", [](auto& p) { p.allgemeineOptionen.virtualResolutionPercent = 3; }, nullptr,
         [](const auto& p) { return p.allgemeineOptionen.virtualResolutionPercent == 10; }},
    };
    for (const Case& c : cases) {
        // The profile is not reset between the cases, so odd values of earlier cases can still be
        // in it. Each case looks only at its own field, which keeps them independent.
        c.store(profil());
        app->openOptions();
        if (c.selected) {
            auto* b = find<TovButton>(c.selected);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->getRadioGroup()->getSelected(), b) << c.what;
            EXPECT_EQ(b->getDesignName(), "pressed") << c.what;
        }
        // No control has been touched since the opening. The corrected value must therefore come
        // from opening the options itself, not from a later change by the player.
        EXPECT_TRUE(c.writtenBack(*app->editedProfile)) << c.what;
        app->discardOptions();
    }
    // The last part goes on to commitOptions. It shows that 50 reaches the profile as 36 even if
    // the player changes nothing and only confirms.
    profil().regelOptionen.MaxRunden = 50;
    app->openOptions();
    EXPECT_EQ(find<TovSlider>("SLIDER_OPTIONS_ROUNDLIMIT")->value, 36.0);
    app->commitOptions();
    EXPECT_EQ(profil().regelOptionen.MaxRunden, 36);
}

TEST_F(SkatOptions, CardSetStepsSetTheNamingStyleWithTheGermanInterface) {
    start();
    profil().kartenOptionen.KartenSetIndex = 1;
    // The stored set index alone does not move the program. Applying the settings brings the card
    // set in use to 1 as well, so that the first step down arrives at set 0.
    app->applyProfileSettings(profil());
    openFromMainMenu();
    profile::KartenOptionen& k = app->editedProfile->kartenOptionen;
    auto* radio0 = find<TovButton>("RADIOBUTTON_OPTIONS_CARDNAME_0");
    auto* radio1 = find<TovButton>("RADIOBUTTON_OPTIONS_CARDNAME_1");
    // German: the German-suited set names German, every other set French.
    app->stepCardSet(-1);
    EXPECT_EQ(k.KartenSetIndex, 0);
    EXPECT_EQ(k.KartenBezeichnerIndex, 1);
    EXPECT_EQ(radio1->getRadioGroup()->getSelected(), radio1);
    app->stepCardSet(-1); // past the first set: nothing moves
    EXPECT_EQ(k.KartenSetIndex, 0);
    app->stepCardSet(1);
    EXPECT_EQ(k.KartenSetIndex, 1);
    EXPECT_EQ(k.KartenBezeichnerIndex, 0);
    EXPECT_EQ(radio0->getRadioGroup()->getSelected(), radio0);
    // English: the style stays.
    selectRadio("RADIOBUTTON_OPTIONS_CARDNAME_6");
    app->getLocalization()->setLanguage(1);
    // Style 6 is neither of the two values that a step sets with the German interface, which are 1
    // for set 0 and 0 for the others. Finding 6 again after the step shows that the style was left
    // alone.
    app->stepCardSet(-1);
    EXPECT_EQ(k.KartenSetIndex, 0);
    EXPECT_EQ(k.KartenBezeichnerIndex, 6);
    // German comes back before the preview checks, as the language belongs to the program and not
    // to this part of the test.
    app->getLocalization()->setLanguage(0);

    // The previews follow: a seven and an eight of the chosen set, the back, the table.
    app->stepCardSet(1);
    app->stepCardBack(1);
    app->setBackgroundIndex(2);
    auto layer = [&](const std::string& window) {
        TovWindow* w = menus().findWindow(window);
        EXPECT_NE(w, nullptr) << window;
        TovWindowDesign* d = w ? w->findDesign("normal") : nullptr;
        // The layer is looked up with count before the brackets are used, because the brackets
        // would add an empty layer to the design when the name is missing. A missing window,
        // design or layer gives an empty string.
        return d && d->layers.count("normal") ? d->layers["normal"].getName() : std::string();
    };
    profile::KartenTexturSet& set = *app->kartenTexturSet;
    ASSERT_NE(set.getKartenTextur(3), nullptr);
    EXPECT_EQ(layer("WND_OPTIONS_GFX_CARDSETS_CARD0"), set.getKartenTextur(3)->getName());  // Kreuz seven
    EXPECT_EQ(layer("WND_OPTIONS_GFX_CARDSETS_CARD1"), set.getKartenTextur(5)->getName());  // Herz eight
    // Two missing pictures would both have empty names and compare as equal above. This line rules
    // that out for the first card.
    EXPECT_NE(set.getKartenTextur(3)->getName(), std::string());
    EXPECT_EQ(layer("WND_OPTIONS_GFX_CARDBACK_CARD"), set.getDeckblatt()->region->getName());
    EXPECT_EQ(set.getSelectedDeckblattIndex(), app->editedProfile->kartenOptionen.DeckblattIndex);
    EXPECT_EQ(layer("WND_OPTIONS_GFX_BACKGROUND"), app->ingameBackgroundRegionHori->getName());
    EXPECT_EQ(app->editedProfile->allgemeineOptionen.bgIndex, 2);
    click("BUTTON_OPTIONS_CANCEL");
}

// The background chosen on the graphics page is the one the table draws, upright and lying;
// the one it replaced is given back.
TEST_F(SkatOptions, TheChosenBackgroundIsTheTablesBackground) {
    for (const auto& [w, h] : {std::pair{1280, 1024}, {1024, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start(w, h);
        const bool lying = w > h;
        // The same background has one picture for each orientation: number 2 is INGAME_BG2 upright
        // and INGAME_BG2_HORI lying.
        auto region = [&](int index, bool hori) {
            return app->ingameSheet->findRegion("INGAME_BG" + std::to_string(index) + (hori ? "_HORI" : ""), true);
        };
        // The table's window and the picture its design draws.
        auto drawnRegion = [&]() -> std::string {
            TovWindow* table = find("WND_INGAME");
            // The design is looked up by the name the window currently uses. That way the check
            // reads the picture for the orientation on screen and not that of a fixed design.
            TovWindowDesign* shown = table ? table->findDesign(table->getDesignName()) : nullptr;
            return shown && shown->layers.count("normal") ? shown->layers["normal"].getName() : "";
        };
        click("BUTTTON_MAIN_SINGLEPLAYER");
        settle();
        ASSERT_EQ(current(), "MENU_INGAME");
        // A fresh program has to draw background 0. The two steps further down count on that
        // start, as they must end at index 2.
        EXPECT_EQ(drawnRegion(), region(0, lying)->getName());
        app->leaveMatch();
        settle();

        openFromMainMenu();
        click(kTabs[1]);
        auto* view = find<TovScrollView>(kViews[1]);
        TovWindow* arrows = find("BUTTON_OPTIONS_GFX_BACKGROUND_FRAME");
        ASSERT_TRUE(view && arrows);
        // A click reaches only what the page shows, so the arrows are scrolled to the top of the
        // view before they are pressed.
        scrollToTop(view, arrows);
        click("BUTTON_OPTIONS_GFX_BACKGROUND_FRAME", 0.9);
        // The first press goes from 0 to 1 and the second from 1 to 2. Background 1 is thus shown
        // in the preview only in passing, which gives the last check a picture that was used but
        // not chosen.
        click("BUTTON_OPTIONS_GFX_BACKGROUND_FRAME", 0.9);
        ASSERT_EQ(app->editedProfile->allgemeineOptionen.bgIndex, 2);
        click("BUTTON_OPTIONS_OK");
        ASSERT_EQ(current(), "MENU_MAIN");
        click("BUTTTON_MAIN_SINGLEPLAYER");
        settle();
        ASSERT_EQ(current(), "MENU_INGAME");

        TovTextureRegion* chosen = region(2, lying);
        ASSERT_TRUE(chosen && chosen->getTexture());
        EXPECT_EQ(drawnRegion(), chosen->getName());
        EXPECT_TRUE(chosen->getTexture()->isReady()) << "the chosen background is not drawn";
        // Both the background used before and the one stepped over must have given up their
        // textures, in both orientations. Regions are still found by name after that; only the
        // texture behind them is gone.
        for (const int passed : {0, 1})
            for (const bool hori : {false, true})
                EXPECT_FALSE(region(passed, hori)->getTexture()->isCreated())
                    << "background " << passed << (hori ? " lying" : " upright") << " is still kept";
        app->leaveMatch();
        settle();
        // gtest runs SetUp and TearDown once around the whole test, so the change to the next
        // screen size is done by hand with a new program. The last round also ends with SetUp,
        // which leaves the fixture ready for the TearDown that gtest calls itself.
        harness.reset();
        app.reset();
        TearDown();
        SetUp();
    }
}

// The graphics page's table preview shows the table, upright and lying, from the main menu
// and after a match: most of its pixels differ from those drawn without it (its frame stood
// empty, the table's picture not made while the options were open).
TEST_F(SkatOptions, TheTablePreviewShowsTheTable) {
    for (const auto& [w, h] : {std::pair{1280, 1024}, {1024, 1280}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        start(w, h);
        // Both states are checked in one program, one after the other. The second round enters a
        // match and leaves it first, since that can change whether the table's picture is loaded.
        for (const bool afterAMatch : {false, true}) {
            SCOPED_TRACE(afterAMatch ? "after a match" : "from the start");
            if (afterAMatch) {
                click("BUTTTON_MAIN_SINGLEPLAYER");
                settle();
                app->leaveMatch();
                settle();
                ASSERT_EQ(current(), "MENU_MAIN");
            }
            openFromMainMenu();
            click(kTabs[1]);
            auto* view = find<TovScrollView>(kViews[1]);
            TovWindow* preview = find("WND_OPTIONS_GFX_BACKGROUND");
            ASSERT_TRUE(view && preview);
            scrollToTop(view, preview);
            const TovRect v = view->screenContentRect(screen());
            const TovRect r = preview->screenContentRect(screen());
            const double sx = double(app->getWindowWidth()) / app->getLogicalWidth();
            const double sy = double(app->getWindowHeight()) / app->getLogicalHeight();
            // The two frames should differ only by the preview window, so a pixel that differs is
            // one the preview has drawn. Both surfaces belong to the caller and are freed below.
            const auto [shown, without] = harness->framesWithAndWithout({preview});
            ASSERT_TRUE(shown && without);
            // Window rectangles are in logical units and are scaled to window pixels. The edges
            // are rounded inwards so that partly covered pixels are left out: 100.3 to 299.8
            // becomes 101 up to, but not including, 299. The next line also cuts the height to the
            // view, as the preview can reach beyond the page's visible part.
            const int x0 = int(std::ceil(r.left * sx)), x1 = int(std::floor(r.right * sx));
            const int y0 = int(std::ceil(std::max(r.top, v.top) * sy)), y1 = int(std::floor(std::min(r.bottom, v.bottom) * sy));
            int differ = 0;
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    differ += TovTest::surfacePixel(shown, x, y) != TovTest::surfacePixel(without, x, y);
            SDL_FreeSurface(shown);
            SDL_FreeSurface(without);
            // The share of drawn pixels means something only on an area of real size. If the
            // preview were scrolled away or collapsed, these two lines say so before the share is
            // judged.
            ASSERT_GT(x1 - x0, 20);
            ASSERT_GT(y1 - y0, 20);
            // More than half of the area must differ: of 200 by 100 pixels that is more than
            // 10000. Not all can be asked for, as the table may happen to have the colour behind
            // it in places.
            EXPECT_GT(differ, (x1 - x0) * (y1 - y0) / 2) << "the preview draws " << differ << " of "
                                                          << (x1 - x0) * (y1 - y0) << " pixels";
            click("BUTTON_OPTIONS_CANCEL");
            settle();
        }
        harness.reset();
        app.reset();
        TearDown();
        SetUp();
    }
}

TEST_F(SkatOptions, OkWritesAfterLeavingAndCancelRestoresTheProgram) {
    start();
    // Saving first makes the file agree with the profile in memory. Its text can then be compared
    // as a whole later to show that nothing was written.
    app->saveProfiles();
    const std::string stored = profileFile();
    openFromMainMenu();
    // A full copy is needed here. A reference would follow the profile, and the comparison after
    // CANCEL would then compare it with itself.
    const profile::SkatProfilDaten before = profil();
    // Changes on the page take effect in the program at once, before OK. These values are
    // therefore noted apart from the profile, because CANCEL has to restore them too and not just
    // drop the working copy.
    const int setBefore = app->kartenTexturSet->getSelectedSetIndex();
    const int backBefore = app->kartenTexturSet->getSelectedDeckblattIndex();
    const int lookBefore = app->kartenTexturSet->getAlterStufe();
    const int bgBefore = app->backgroundIndex;
    const double resolutionBefore = app->virtualResolutionPercent;
    selectRadio("RADIOBUTTON_OPTIONS_DESIGN_NORMAL");
    EXPECT_EQ(app->designVariant(), 0);
    app->stepCardSet(1);
    app->stepCardBack(1);
    selectRadio("RADIOBUTTON_OPTIONS_CARDLOOK_OLD");
    app->setBackgroundIndex(bgBefore + 1);
    moveSlider("SLIDER_OPTIONS_VIRTUALRESOLUTION", 60);
    moveSlider("SLIDER_OPTIONS_MUSIC", 10);
    // This shows that the slider really reached the program. Without it the check after CANCEL
    // would also pass if the resolution had never changed.
    EXPECT_EQ(app->virtualResolutionPercent, 60.0);
    click("BUTTON_OPTIONS_CANCEL");
    EXPECT_EQ(current(), "MENU_MAIN");
    EXPECT_EQ(profileFile(), stored);
    EXPECT_TRUE(profil().equals(before));
    EXPECT_EQ(app->designVariant(), before.allgemeineOptionen.guiDesign);
    EXPECT_EQ(app->kartenTexturSet->getSelectedSetIndex(), setBefore);
    EXPECT_EQ(app->kartenTexturSet->getSelectedDeckblattIndex(), backBefore);
    EXPECT_EQ(app->kartenTexturSet->getAlterStufe(), lookBefore);
    EXPECT_EQ(app->backgroundIndex, bgBefore);
    EXPECT_EQ(app->virtualResolutionPercent, resolutionBefore);
    // The program can run without a music player, and then there is no volume to compare.
    if (app->musicPlayer)
        EXPECT_EQ(app->musicPlayer->volume(), before.soundOptionen.musikVolume);

    // OK: the file is written once the menu has been left, and the card choice stays in use.
    int relayouts = 0;
    app->tableRelayout = [&relayouts] { ++relayouts; };
    openFromMainMenu();
    // CANCEL was pressed in look 0: no control under it keeps repeating.
    settle();
    EXPECT_EQ(app->virtualResolutionPercent, resolutionBefore);
    app->stepCardSet(1);
    // The step has already changed the card set in use, yet the file still holds the old text.
    // Until OK the choice lives only in the working copy and in the program.
    EXPECT_EQ(profileFile(), stored);
    const int chosen = app->kartenTexturSet->getSelectedSetIndex();
    click("BUTTON_OPTIONS_OK");
    EXPECT_EQ(current(), "MENU_MAIN");
    EXPECT_NE(profileFile().find("KartenSetIndex: " + std::to_string(chosen)), std::string::npos);
    EXPECT_EQ(profil().kartenOptionen.KartenSetIndex, chosen);
    EXPECT_EQ(app->kartenTexturSet->getSelectedSetIndex(), chosen);
    EXPECT_EQ(relayouts, 0); // no match: no table to lay out
}

// The other look is decoded ahead on a worker while the page is shown, its files read a few a
// frame: the switch to it draws what a switch decoding on drawing draws, switching back decodes
// nothing again, and the look not chosen gives its pictures back once the options close.
TEST_F(SkatOptions, TheOtherLookDecodedAheadDrawsAsDecodedOnDrawing) {
    start();
    openFromMainMenu();
    settle();
    // The worker runs in real time, so each round draws a frame for the reading and then sleeps
    // briefly to let the worker go on. The limit of 1000 rounds ends the wait if the decoding
    // never finishes, and the assertion below reports it.
    for (int i = 0; i < 1000 && app->otherDesignAheadPending(); ++i) {
        harness->frame(16);
        SDL_Delay(2);
    }
    ASSERT_FALSE(app->otherDesignAheadPending());
    // The files were read over several frames, never the whole look in one.
    const auto& reads = app->otherDesignAhead.readCounts();
    EXPECT_GT(reads.files, 1u);
    // If the largest single step holds fewer files than the total, at least two steps took part in
    // the reading. The same comparison for the bytes rules out that one step carried all the data.
    EXPECT_LT(reads.mostFilesInOneStep, reads.files);
    EXPECT_LT(reads.mostBytesInOneStep, reads.bytes);
    std::vector<TovTexture*> drawn;
    // The index into designSheets is the look's number, so this collects what look 1 has drawn on
    // the page so far. Those are the pictures whose counterparts in look 0 should be ready; a
    // picture without a counterpart is passed over.
    app->designSheets[1]->collectDecodedTextures(drawn);
    ASSERT_FALSE(drawn.empty());
    for (TovTexture* t : drawn)
        if (TovTexture* counterpart = app->designSheets[0]->counterpartOf(*t))
            EXPECT_TRUE(counterpart->isDecoded()) << t->getName();

    // The frame is read only after settle, when the switch has come to rest. The returned pointer
    // owns the surface and frees it with SDL_FreeSurface.
    auto frameAfterSwitch = [&] {
        selectRadio("RADIOBUTTON_OPTIONS_DESIGN_NORMAL");
        settle();
        return std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>(harness->readFrame(), SDL_FreeSurface);
    };
    const auto ahead = frameAfterSwitch();
    selectRadio("RADIOBUTTON_OPTIONS_DESIGN_NICE");
    settle();
    for (TovTexture* t : drawn)
        EXPECT_TRUE(t->isDecoded()) << t->getName();
    // Everything look 0 has decoded is thrown away here, while look 1 is on screen. The second
    // switch thus has to decode its pictures as it draws them, which gives the frame that the
    // first one is compared with.
    app->designSheets[0]->unloadAllTextures();
    const auto onDrawing = frameAfterSwitch();
    ASSERT_TRUE(ahead && onDrawing);
    ASSERT_EQ(ahead->w, onDrawing->w);
    ASSERT_EQ(ahead->h, onDrawing->h);
    int differingRows = 0;
    // Rows are compared one by one because the pitch can be larger than the row, and the bytes
    // after the last pixel carry no picture. Only the width times four bytes per pixel counts.
    for (int y = 0; y < ahead->h; ++y)
        differingRows += std::memcmp(static_cast<const uint8_t*>(ahead->pixels) + y * ahead->pitch,
                                     static_cast<const uint8_t*>(onDrawing->pixels) + y * onDrawing->pitch,
                                     size_t(ahead->w) * 4) != 0;
    EXPECT_EQ(differingRows, 0);

    click("BUTTON_OPTIONS_CANCEL");
    EXPECT_EQ(current(), "MENU_MAIN");
    EXPECT_EQ(app->designVariant(), 1);
    std::vector<TovTexture*> notChosen;
    // CANCEL has gone back to look 1, so look 0 is the one not chosen. Its sheet must hold no
    // decoded picture any more, although it was on screen a moment ago.
    app->designSheets[0]->collectDecodedTextures(notChosen);
    EXPECT_TRUE(notChosen.empty());
}

TEST_F(SkatOptions, RandomOpponentsAreDistinctAndMatchTheirLists) {
    start();
    openFromMainMenu();
    struct Case {
        const char* what;
        std::vector<std::string> men, women;
        std::function<int()> random;
    };
    int counter = 0;
    // The random source is replaced to reach the hard cases. One that always answers 0 would never
    // end a draw that simply repeats until two names differ, and with one name in each list the
    // draw has to use both. Empty lists must still give two different names that are not empty.
    const Case cases[] = {
        {"program lists", app->menNames, app->womenNames, [] { return std::rand(); }},
        {"stuck random", {"Anton", "Bruno"}, {"Clara"}, [] { return 0; }},
        {"one name each", {"Anton"}, {"Berta"}, [&counter] { return counter++; }},
        {"empty lists", {}, {}, [] { return 4; }},
    };
    for (const Case& c : cases) {
        app->menNames = c.men;
        app->womenNames = c.women;
        app->optionsRandom = c.random;
        // Only the first case uses all 20 rounds, as its draws really vary. The others leave the
        // loop after one round.
        for (int round = 0; round < 20; ++round) {
            click("BUTTON_OPTIONS_TABBAR_PLAYER");
            app->randomOpponents();
            const profile::SpielerOptionen& s = app->editedProfile->spielerOptionen;
            const std::string n1 = s.getPlayerName(1), n2 = s.getPlayerName(2);
            const int p1 = s.playerImageIndex[1], p2 = s.playerImageIndex[2];
            EXPECT_NE(n1, n2) << c.what;
            EXPECT_NE(p1, p2) << c.what;
            EXPECT_FALSE(n1.empty() || n2.empty()) << c.what;
            for (const auto& [name, picture] : {std::pair{n1, p1}, std::pair{n2, p2}}) {
                EXPECT_TRUE(picture >= 0 && picture < 12) << c.what;
                // Pictures 0 to 5 belong to men and 6 to 11 to women. A name found in both lists
                // or in neither, as with the empty lists, says nothing about the picture, so only
                // the general range applies to it.
                const bool man = std::find(c.men.begin(), c.men.end(), name) != c.men.end();
                const bool woman = std::find(c.women.begin(), c.women.end(), name) != c.women.end();
                if (man && !woman)
                    EXPECT_LT(picture, 6) << c.what << " " << name;
                if (woman && !man)
                    EXPECT_GE(picture, 6) << c.what << " " << name;
            }
            // The page must show what was drawn: the picture window carries the picture's number
            // in its design name, and the input field holds the new name. One player is checked
            // for each.
            EXPECT_EQ(design("WND_OPTIONS_PLAYERS_PLAYER1_IMAGE"), "IMAGE_PROFILBILD" + std::to_string(p1));
            EXPECT_EQ(find<TovInputLabel>("INPUTLABEL_OPTIONS_PLAYERS_PLAYER2")->getText(), n2);
            if (c.random && std::string(c.what) == "program lists")
                continue;
            break; // the fixed sequences give the same draw every round
        }
    }
    // Picture steps stop at both ends.
    app->editedProfile->spielerOptionen.playerImageIndex[1] = 0;
    app->stepOpponentPicture(1, -1);
    EXPECT_EQ(app->editedProfile->spielerOptionen.playerImageIndex[1], 0);
    app->editedProfile->spielerOptionen.playerImageIndex[2] = 11;
    app->stepOpponentPicture(2, 1);
    EXPECT_EQ(app->editedProfile->spielerOptionen.playerImageIndex[2], 11);
    click("BUTTON_OPTIONS_CANCEL");
}

TEST_F(SkatOptions, NameFieldsTrimKeepAndCut) {
    start();
    openFromMainMenu();
    click("BUTTON_OPTIONS_TABBAR_PLAYER");
    auto* input = find<TovInputLabel>("INPUTLABEL_OPTIONS_PLAYERS_PLAYER1");
    ASSERT_NE(input, nullptr);
    // The first case types only blanks and expects the name that was there before, so it has to be
    // noted ahead of the loop.
    const std::string old = app->editedProfile->spielerOptionen.getPlayerName(1);
    struct Case {
        std::string typed, stored;
    };
    // Each case starts from the name the one before it has stored: the empty entry keeps "Heinz"
    // only because that was typed just before it. Control characters are dropped, 25 letters are
    // cut to 20, and the two bytes of the umlaut in UTF-8 must pass unchanged. The literal
    // "Ab\x01" is closed before the c because the c would otherwise be read as part of the hex
    // number.
    const Case cases[] = {
        {"   ", old},
        {"  Heinz  ", "Heinz"},
        {"", "Heinz"},
        {"Ab\x01" "c\x7f", "Abc"},
        {std::string(25, 'x'), std::string(20, 'x')},
        {"J\xC3\xBCrgen", "J\xC3\xBCrgen"},
    };
    for (const Case& c : cases) {
        input->setText(c.typed);
        app->onOptionsNameInput(*input);
        EXPECT_EQ(app->editedProfile->spielerOptionen.getPlayerName(1), c.stored) << c.typed;
        // The field has to show the cleaned name as well, or the player would see something other
        // than what is stored.
        EXPECT_EQ(input->getText(), c.stored);
    }
    // Typed into the field, then OK at once: the name is stored.
    input->setText("Magda");
    // The text was put into the field without calling onOptionsNameInput, as if the player had not
    // left the field yet. OK therefore has to fetch it itself before the working copy is stored.
    click("BUTTON_OPTIONS_OK");
    EXPECT_EQ(profil().spielerOptionen.getPlayerName(1), "Magda");
    EXPECT_NE(profileFile().find("Magda"), std::string::npos);
    // The next opening shows the stored name.
    openFromMainMenu();
    click("BUTTON_OPTIONS_TABBAR_PLAYER");
    EXPECT_EQ(find<TovInputLabel>("INPUTLABEL_OPTIONS_PLAYERS_PLAYER1")->getText(), "Magda");
    click("BUTTON_OPTIONS_CANCEL");
}

// Every page in both looks, both languages and both orientations, scrolled to its end.
class SkatOptionsScreens : public SkatOptions, public ::testing::WithParamInterface<bool> {};

TEST_P(SkatOptionsScreens, EveryPageScrolledToItsEnd) {
    const bool landscape = GetParam();
    start(landscape ? 1024 : 768, landscape ? 768 : 1024);
    openFromMainMenu();
    const char* const names[] = {"general", "gfx", "rules", "players"};
    for (int look : {1, 0})
        for (int language : {0, 1}) {
            app->setDesignVariant(look);
            app->getLocalization()->setLanguage(language);
            for (int page = 0; page < 4; ++page) {
                click(kTabs[page]);
                auto* view = find<TovScrollView>(kViews[page]);
                ASSERT_NE(view, nullptr);
                // The tag keeps the pictures of all combinations apart. The general page in
                // landscape with look 1 in German is saved as
                // skatoptions_general_landscape_design1_de.
                const std::string tag = std::string(landscape ? "_landscape" : "_portrait") + "_design" +
                                        std::to_string(look) + (language ? "_en" : "_de");
                // The previews of the graphics page are out of sight once it is scrolled to its
                // end, so the page is saved a second time from its top.
                if (page == 1) // the previews
                    harness->saveFrame(std::string("skatoptions_gfx_top") + tag);
                // Ten view heights are far more than needed to pass the end of a page.
                // clampContent then brings the page back to its last valid place before the
                // picture is taken.
                view->scrollBy(0, -10.0);
                view->clampContent();
                settle();
                harness->saveFrame(std::string("skatoptions_") + names[page] + tag);
            }
            // Every label of the pages has its text in this language.
            std::vector<TovWindow*> windows;
            // The whole window tree of the menu is collected, including the pages that are hidden
            // at this moment. One pass per language is enough for the labels of all four pages,
            // and labels without a key are left out.
            menus().findMenu("MENU_OPTIONS")->getRootWindow()->collectSubtree(windows);
            for (TovWindow* w : windows)
                if (auto* label = dynamic_cast<TovLabel*>(w))
                    if (!label->getKey().empty())
                        EXPECT_FALSE(text(label->getKey().c_str()).empty()) << label->getName() << " " << language;
        }
    app->getLocalization()->setLanguage(0);
    click("BUTTON_OPTIONS_CANCEL");
}

INSTANTIATE_TEST_SUITE_P(Orientation, SkatOptionsScreens, ::testing::Bool());


// What the user sees of the frame and its pages, in both orientations: each page's view
// reaches down to the panel's bottom without running under CANCEL or OK, every row of a
// page scrolls wholly into view, the wheel steps by rows to the last one, the gold rings lie round their buttons, the headline
// inside the frame, a slider's value clear of its knob, and a wheel notch moves one row.
class SkatOptionsLayout : public SkatOptions {
protected:
    // The pointer over the middle of the list v (screen coordinates), in window pixels.
    void pointAt(const TovRect& v) {
        const TovRect s = screen();
        // Screen coordinates are scaled to window pixels by the ratio of the two widths and
        // heights. The middle 512 of a screen 1024 wide lies at pixel 640 in a window of 1280. The
        // division uses right and bottom alone and so counts on a screen that begins at 0.
        harness->mouseMove(int((v.left + v.right) / 2 * app->getWindowWidth() / s.right),
                           int((v.top + v.bottom) / 2 * app->getWindowHeight() / s.bottom));
    }
    // One notch of the wheel towards the list's end, and the frames it takes.
    void wheelStep() {
        harness->wheel(-1);
        harness->frames(2, 100);
    }
    TovRect rectOf(const std::string& name) {
        TovWindow* w = menus().findWindow(name);
        // A name that is not found gives a default rectangle and no failure, so a misspelt name
        // shows up only as odd numbers in the checks that use it.
        return w ? w->screenContentRect(screen()) : TovRect();
    }
    static bool overlap(const TovRect& a, const TovRect& b) {
        // Rectangles that only touch do not overlap: one ending at 100 and another starting at 100
        // are clear of each other.
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }
    static bool drawn(TovWindow* w, TovWindow* top) {
        // A window is hidden by any invisible or nearly transparent parent, so the walk goes up
        // the chain. It stops before top, whose own state is not looked at.
        for (TovWindow* x = w; x && x != top; x = x->getParent())
            if (!(x->visible.value() > 0.0) || !(x->opacity.value() > 0.01))
                return false;
        return true;
    }
    // The part of a window its picture covers (a picture that keeps its aspect fills less).
    TovRect drawnRect(const std::string& name) {
        TovWindow* w = menus().findWindow(name);
        const TovRect r = rectOf(name);
        if (!w || !w->keepAspect)
            return r;
        const TovRect& f = w->contentFractions;
        const float width = r.right - r.left, height = r.bottom - r.top;
        // The fractions give the picture's edges as shares of the window. A window from 100 to 300
        // with fractions 0.25 and 0.75 has its picture from 150 to 250.
        return TovRect(r.left + f.left * width, r.top + f.top * height, r.left + f.right * width,
                       r.top + f.bottom * height);
    }
    TovWindow* content(TovWindow* view) {
        for (TovWindow* c : view->getChildren())
            if (c->hasDesign("normal_hori"))
                return c;
        return nullptr;
    }
};

TEST_F(SkatOptionsLayout, PagesRingsHeadlineSlidersAndWheelAsSeen) {
    start();
    openFromMainMenu();
    for (const auto& [width, height] : {std::pair{1024, 768}, {768, 1024}, {1280, 1024}, {1080, 1920}}) {
        const bool landscape = width > height;
        SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
        // One program goes through all sizes. Each rectangle below has to be read after the resize
        // and settle, because the windows move with the new layout.
        harness->resizeWindow(width, height);
        settle();
        const TovRect panel = rectOf("PANEL_OPTIONS"), ok = rectOf("BUTTON_OPTIONS_OK"),
                      cancel = rectOf("BUTTON_OPTIONS_CANCEL"), frame = rectOf("WND_OPTIONS_2");
        for (int page = 0; page < 4; ++page) {
            SCOPED_TRACE(kViews[page]);
            click(kTabs[page]);
            auto* view = find<TovScrollView>(kViews[page]);
            ASSERT_NE(view, nullptr);
            const TovRect v = rectOf(kViews[page]);
            TovTest::checkViewFillsItsPanel(v, panel, {ok, cancel}, kViews[page]);
            TovWindow* c = content(view);
            ASSERT_NE(c, nullptr);
            std::vector<TovWindow*> all;
            c->collectSubtree(all);
            // scrolled to the end
            view->scrollBy(0.0, -100.0);
            for (TovWindow* w : all) {
                // The page itself, pieces that are not drawn and windows without a picture layer
                // have no edge the player could miss, so they are left out.
                if (w == c || !drawn(w, c) || w->layers.empty())
                    continue;
                const TovRect r = w->screenContentRect(screen());
                EXPECT_LE(r.bottom, v.bottom + 1.f) << w->getName() << " never scrolls wholly into view";
            }
            // The page goes back to its start because the wheel check has to begin at the first
            // row. The check is repeated for each language, and the page returns to its start
            // after each.
            view->scrollBy(0.0, 100.0);
            // wheeled to its end: row by row, no row cut at the top, the last row whole
            const TovRect s = screen();
            pointAt(v);
            harness->frames(2, 100);
            // The wheel step is kept as a share of the view's height, with its own value for the
            // lying screen. Multiplied by the height it gives the row in pixels: 0.1 of a view 600
            // high is 60.
            const float row = float((landscape ? view->wheelStepHori : view->wheelStep) * (v.bottom - v.top));
            for (int language : {0, 1}) {
                app->getLocalization()->setLanguage(language);
                harness->frames(2, 100);
                TovTest::checkWheeledToItsEnd(*view, s, [&] { wheelStep(); },
                                              std::string(kViews[page]) + (language ? " en" : " de"), row);
                view->scrollBy(0.0, 100.0);
            }
            app->getLocalization()->setLanguage(0);
        }

        // the rings round CANCEL and OK
        const std::pair<const char*, TovRect> rings[] = {{"WND_OPTIONS_GAP_LEFT", drawnRect("BUTTON_OPTIONS_CANCEL")},
                                                         {"WND_OPTIONS_GAP_RIGHT", drawnRect("BUTTON_OPTIONS_OK")}};
        for (const auto& [ring, button] : rings) {
            TovWindow* w = menus().findWindow(ring);
            // A look or orientation may show no ring here. A ring that is missing or fully
            // transparent has no place to be checked.
            if (!w || !(w->opacity.value() > 0.01))
                continue;
            // the ring fills x 27..155, y 13..141 of its 182 x 209 picture
            const TovRect pic = drawnRect(ring);
            const float pw = pic.right - pic.left, ph = pic.bottom - pic.top;
            // The ring is not centred in its picture. Across, its middle is (27 + 155) / 2 = 91,
            // half of 182, but downwards it is (13 + 141) / 2 = 77 of 209, well above the middle.
            // The ring's own edges are used for that reason, not those of the picture.
            const TovRect r(pic.left + pw * 27 / 182, pic.top + ph * 13 / 209, pic.left + pw * 155 / 182,
                            pic.top + ph * 141 / 209);
            const float dx = (r.left + r.right - button.left - button.right) / 2,
                        dy = (r.top + r.bottom - button.top - button.bottom) / 2;
            // The distance between the two middles may be up to a tenth of the button's width, so
            // 10 pixels for a button 100 wide.
            EXPECT_LT(std::hypot(dx, dy), 0.1f * (button.right - button.left))
                << ring << " lies " << dx << "," << dy << " px off its button";
        }

        // the headline inside the frame, clear of its border
        auto* headline = find<TovLabel>("LABEL_OPTIONS_HEADLINE");
        ASSERT_NE(headline, nullptr);
        const TovRect t = textBoundsOf(*headline);
        // The border is taken as 2.5 % of the frame's width, so a frame 1000 wide keeps 25 pixels
        // free at the left and at the top.
        const float border = 0.025f * (frame.right - frame.left);
        EXPECT_TRUE(t.left >= frame.left + border && t.top >= frame.top + border)
            << "headline at " << t.left << "," << t.top << ", frame at " << frame.left << "," << frame.top;

        // a slider's value clear of its knob (at either end and in the middle) and of its
        // row's heading, in both languages
        click(kTabs[0]);
        const std::pair<const char*, const char*> sliders[] = {
            {"SLIDER_OPTIONS_ROUNDLIMIT", "LABEL_OPTIONS_GENERAL_ROUNDLIMIT"},
            {"SLIDER_OPTIONS_MUSIC", "LABEL_OPTIONS_GENERAL_MUSIC"},
            {"SLIDER_OPTIONS_SOUND", "LABEL_OPTIONS_GENERAL_SOUND"},
            {"SLIDER_OPTIONS_VIRTUALRESOLUTION", "LABEL_OPTIONS_GENERAL_VIRTUALRESOLUTION"}};
        for (const int language : {0, 1}) {
            app->getLocalization()->setLanguage(language);
            for (const auto& [name, heading] : sliders) {
                SCOPED_TRACE(std::string(name) + (language ? " English" : " German"));
                auto* slider = find<TovSlider>(name);
                ASSERT_NE(slider, nullptr);
                const double old = slider->value;
                // the resolution's value changes the screen: it is looked at where it stands
                const bool resolution = std::strcmp(name, "SLIDER_OPTIONS_VIRTUALRESOLUTION") == 0;
                for (const double at : {0.0, 0.5, 1.0}) {
                    // The other sliders are set to their start, middle and end. The resolution
                    // slider keeps its value in all three rounds, so it is checked only where it
                    // stands.
                    if (!resolution)
                        slider->value = slider->minimum + at * (slider->maximum - slider->minimum);
                    slider->applyValue();
                    harness->frames(3, 100);
                    // The parts of a slider are found by names built from its own: the knob has
                    // "SLIDABLE_" in front, the value's label just "LABEL" without an underscore.
                    const TovRect knob = rectOf(std::string("SLIDABLE_") + name);
                    const TovRect value = textBoundsOf(*find<TovLabel>(std::string("LABEL") + name));
                    const TovRect title = textBoundsOf(*find<TovLabel>(heading));
                    EXPECT_FALSE(overlap(knob, value)) << "at " << slider->value << ": the value under the knob";
                    EXPECT_FALSE(overlap(title, value)) << "at " << slider->value << ": the value on the heading";
                }
                // The old value is put back and applied, so that the next language and the next
                // window size start from the same sliders.
                slider->value = old;
                slider->applyValue();
            }
        }
        app->getLocalization()->setLanguage(0);

        // one wheel notch over the general page moves it by one row
        const TovRect v = rectOf(kViews[0]);
        const float before = rectOf("LABEL_OPTIONS_GENERAL_ROUNDLIMIT").top;
        // The row's height is measured on the page as the distance between two neighbouring
        // headings, independently of the wheel step stored in the view. A wrong step can then not
        // confirm itself.
        const float row = before - rectOf("LABEL_OPTIONS_GENERAL_DIFFICULTY").top;
        pointAt(v);
        harness->wheel(-1);
        harness->frames(3, 100);
        const float moved = std::fabs(before - rectOf("LABEL_OPTIONS_GENERAL_ROUNDLIMIT").top);
        // A page that fits into its view has nothing to scroll, and the wheel rightly moves it by
        // nothing. Only a page more than 1 % longer than its view is held to the row step, with a
        // tenth of a row allowed either way.
        if (content(find<TovScrollView>(kViews[0]))->relativeRect().bottom > 1.01f) {
            EXPECT_NEAR(moved, row, 0.1f * row) << "a notch moves " << moved << " px, a row is " << row;
        }
        find<TovScrollView>(kViews[0])->scrollBy(0.0, 100.0);
    }
}


// The two buttons at the foot of the options, statistics and account panels stand level
// with each other, inside the panel: in the look the program starts with, CANCEL and the
// delete button stood lower than OK, on the frame's border.
TEST_F(SkatOptionsLayout, FootButtonsStandLevelInsideThePanel) {
    start();
    struct Panel { const char* open; const char* frame; const char* left; const char* right; const char* leave; };
    // The way out is named separately because the left button leaves only the options. On the
    // statistics and account panels it deletes, so those are left with the right one.
    const Panel panels[] = {
        {"BUTTON_MAIN_OPTIONS", "WND_OPTIONS_2", "BUTTON_OPTIONS_CANCEL", "BUTTON_OPTIONS_OK", "BUTTON_OPTIONS_CANCEL"},
        {"BUTTON_MAIN_STATS", "WND_STATS_2", "BUTTON_STATS_DELETE", "BUTTON_STATS_OK", "BUTTON_STATS_OK"},
        {"BUTTON_MAIN_ACCOUNT", "WND_ACCOUNT_2", "BUTTON_ACCOUNT_DELETE", "BUTTON_ACCOUNT_OK", "BUTTON_ACCOUNT_OK"}};
    for (const auto& [width, height] : {std::pair{1280, 1024}, {1024, 768}, {768, 1024}}) {
        harness->resizeWindow(width, height);
        settle();
        for (const Panel& p : panels) {
            SCOPED_TRACE(std::string(p.left) + " at " + std::to_string(width) + "x" + std::to_string(height));
            click(p.open);
            const TovRect left = drawnRect(p.left), right = drawnRect(p.right), frame = drawnRect(p.frame);
            // The middles are compared and not the edges, so two buttons of different height can
            // still count as level. The allowance is 1 % of the frame's height, 9 pixels for a
            // frame 900 high.
            const float middleLeft = (left.top + left.bottom) / 2, middleRight = (right.top + right.bottom) / 2;
            EXPECT_NEAR(middleLeft, middleRight, 0.01f * (frame.bottom - frame.top))
                << p.left << " stands " << middleLeft - middleRight << " px lower than " << p.right;
            // clear of the frame's border (its gold line lies 1.5 % inside the picture)
            EXPECT_LE(left.bottom, frame.bottom - 0.015f * (frame.bottom - frame.top)) << p.left << " on the border";
            click(p.leave);
            // The next panel is opened from the main menu, so the loop cannot go on from anywhere
            // else.
            ASSERT_EQ(current(), "MENU_MAIN");
        }
    }
}

// The card-naming choices share one size with each other and with the page's headings, in
// both orientations and languages (the longest one was set smaller than the rest, and lying
// in two columns all of them shrank to half the headings' size).
TEST_F(SkatOptionsLayout, CardNamingChoicesShareOneTextSize) {
    start();
    openFromMainMenu();
    click("BUTTON_OPTIONS_TABBAR_GFX");
    for (const bool landscape : {true, false})
        for (const int language : {0, 1}) {
            SCOPED_TRACE(std::string(landscape ? "landscape" : "portrait") + (language ? " English" : " German"));
            harness->resizeWindow(landscape ? 1024 : 768, landscape ? 768 : 1024);
            app->getLocalization()->setLanguage(language);
            settle();
            std::vector<float> heights;
            for (int i = 0; i < 7; ++i) {
                auto* l = find<TovLabel>("LABEL_OPTIONS_GFX_CARDNAME_" + std::to_string(i));
                ASSERT_NE(l, nullptr) << i;
                const TovRect t = textBoundsOf(*l);
                heights.push_back(t.bottom - t.top);
            }
            const auto [low, high] = std::minmax_element(heights.begin(), heights.end());
            // The smallest text has to exceed nine tenths of the largest: with the tallest at 20
            // pixels none may be 18 or less. The margin is there because text bounds also depend
            // on which letters a caption holds.
            EXPECT_GT(*low, 0.9f * *high) << "a card naming set smaller than the others: " << *low << " to " << *high;
            // and at the size of the other option rows (their heading's)
            const TovRect heading = textBoundsOf(*find<TovLabel>("LABEL_OPTIONS_GFX_CARDNAMES"));
            EXPECT_GT(*low, 0.8f * (heading.bottom - heading.top))
                << "card namings at " << *low << " px, the heading at " << heading.bottom - heading.top << " px";
        }
}

// The rules page's rows end at 0.9 of the page, each rule's text starting at 0.2 of its row
// upright and 0.1 lying; a rule too long for its row shrinks alone, so upright the longest
// rule stands smaller than a short one.
TEST_F(SkatOptionsLayout, RuleRowsStandAtTheirPlacesAndShrinkAlone) {
    start();
    openFromMainMenu();
    click("BUTTON_OPTIONS_TABBAR_RULES");
    for (const bool landscape : {true, false})
        for (const int language : {0, 1}) {
            SCOPED_TRACE(std::string(landscape ? "landscape" : "portrait") + (language ? " English" : " German"));
            harness->resizeWindow(landscape ? 1024 : 768, landscape ? 768 : 1024);
            app->getLocalization()->setLanguage(language);
            settle();
            const TovRect page = rectOf("SCROLLABLE_OPTIONS_RULES");
            std::vector<float> heights;
            for (int i = 0; i < model::SkatRegelOptionen::kAnzahlSchalter; ++i) {
                const std::string n = std::to_string(i);
                const TovRect row = rectOf("TOGGLEBUTTON_OPTIONS_RULE_" + n + "_WRAP");
                // Rows are measured against the scrolled page, whose rectangle was read after
                // settle. One pixel either way is left for rounding.
                EXPECT_NEAR(row.right, page.left + 0.9f * (page.right - page.left), 1.f) << "row " << i;
                auto* l = find<TovLabel>("LABEL_OPTIONS_RULES_RULE_" + n);
                ASSERT_NE(l, nullptr) << i;
                // For a row from 100 to 600 the text begins at 200 upright and at 150 lying. The
                // label's edge must be exactly there within a pixel, while the drawn text may
                // start further right but not further left.
                const float from = row.left + (landscape ? 0.1f : 0.2f) * (row.right - row.left);
                EXPECT_NEAR(rectOf("LABEL_OPTIONS_RULES_RULE_" + n).left, from, 1.f) << "rule " << i;
                const TovRect t = textBoundsOf(*l);
                EXPECT_GE(t.left, from - 1.f) << "rule " << i;
                heights.push_back(t.bottom - t.top);
            }
            // rule 10 is the longest, rule 7 a short one
            if (!landscape)
                EXPECT_GT(heights[7], 1.05f * heights[10]) << heights[7] << " against " << heights[10] << " px";
        }
    app->getLocalization()->setLanguage(0);
}

// The difficulty's two choices are set at the size of the page's headings, in both
// orientations and languages.
TEST_F(SkatOptionsLayout, DifficultyChoicesAtTheHeadingsSize) {
    start();
    openFromMainMenu();
    for (const bool landscape : {true, false})
        for (const int language : {0, 1}) {
            SCOPED_TRACE(std::string(landscape ? "landscape" : "portrait") + (language ? " English" : " German"));
            harness->resizeWindow(landscape ? 1024 : 768, landscape ? 768 : 1024);
            app->getLocalization()->setLanguage(language);
            settle();
            auto heightOf = [&](const char* name) {
                auto* l = find<TovLabel>(name);
                EXPECT_NE(l, nullptr) << name;
                // A missing label gives a height of 0 after the recorded failure, so the test goes
                // on without using a null pointer.
                const TovRect t = l ? textBoundsOf(*l) : TovRect();
                return t.bottom - t.top;
            };
            const float heading = heightOf("LABEL_OPTIONS_GENERAL_DIFFICULTY");
            for (const char* choice : {"LABEL_OPTIONS_GENERAL_DIFF_NORMAL", "LABEL_OPTIONS_GENERAL_DIFF_HARD"})
                EXPECT_GT(heightOf(choice), 0.9f * heading) << choice << " set smaller than the heading";
        }
    app->getLocalization()->setLanguage(0);
}

// The players page shows the random button's caption readable on its light face and,
// above each picture, whose seat it is.
TEST_F(SkatOptionsLayout, PlayersPageShowsItsCaptionAndSeatTitles) {
    start();
    openFromMainMenu();
    for (const bool landscape : {true, false}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        harness->resizeWindow(landscape ? 1024 : 768, landscape ? 768 : 1024);
        settle();
        click("BUTTON_OPTIONS_TABBAR_PLAYER");
        auto* caption = find<TovLabel>("LABEL_OPTIONS_PLAYERS_RANDOM_PLAYER");
        ASSERT_NE(caption, nullptr);
        // The text as displayed is compared with the text table's entry, so the check follows the
        // language and would notice a bare key on the button.
        EXPECT_EQ(caption->displayString(*app->getRenderContext()), text("TEXT_RANDOM"));
        const TovColor c = caption->colour.value();
        // The three weights add up to 1 and give the brightness as the eye sees it: white comes to
        // 1.0 and black to 0. Anything below 0.45 counts as dark enough for the light face.
        EXPECT_LT(0.3 * c.r + 0.59 * c.g + 0.11 * c.b, 0.45) << "light text on the light button";
        const TovRect random = rectOf("FRAMEBUTTON_OPTIONS_PLAYERS_RANDOM"), view = rectOf("SCROLLVIEW_OPTIONS_PLAYERS");
        for (int seat = 1; seat <= 2; ++seat) {
            const std::string name = "LABEL_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_TITLE";
            auto* title = dynamic_cast<TovLabel*>(menus().findWindow(name));
            ASSERT_NE(title, nullptr) << name;
            EXPECT_EQ(title->displayString(*app->getRenderContext()),
                      text(seat == 1 ? "TEXT_PLAYER1" : "TEXT_PLAYER2"));
            const TovRect t = textBoundsOf(*title), frame = rectOf("BUTTON_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_FRAME");
            EXPECT_LE(t.bottom, frame.top + 2.f) << name << " not above its picture";
            EXPECT_FALSE(overlap(t, random)) << name << " under the random button";
            // Upright, the second seat may lie below the first view of the page and be reached by
            // scrolling, so only the first seat has to be in view there. Lying, both must be.
            if (seat == 1 || landscape)
                EXPECT_TRUE(t.top >= view.top && t.bottom <= view.bottom) << name << " not in view";
        }
    }
}

// The seat titles read as headings: at least the size of the page's row text (its heading
// "Ihre Mitspieler"), on common screens in both orientations and languages, and inside
// their picture's width.
TEST_F(SkatOptionsLayout, SeatTitlesAtLeastAtTheRowTextSize) {
    start();
    openFromMainMenu();
    for (const auto& [width, height] : {std::pair{1024, 768}, {1280, 1024}, {768, 1024}})
        for (const int language : {0, 1}) {
            SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height) + (language ? " English" : " German"));
            harness->resizeWindow(width, height);
            app->getLocalization()->setLanguage(language);
            settle();
            click("BUTTON_OPTIONS_TABBAR_PLAYER");
            const TovRect row = textBoundsOf(*find<TovLabel>("LABEL_OPTIONS_PLAYERS"));
            for (int seat = 1; seat <= 2; ++seat) {
                const std::string name = "LABEL_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_TITLE";
                const TovRect t = textBoundsOf(*find<TovLabel>(name));
                const TovRect frame = rectOf("BUTTON_OPTIONS_PLAYERS_PLAYER" + std::to_string(seat) + "_FRAME");
                // The title may be up to 5 % lower than the row text, which allows for different
                // letters in the two captions. The check after it keeps a larger title from
                // growing beyond its picture, with one pixel of play on each side.
                EXPECT_GE(t.bottom - t.top, 0.95f * (row.bottom - row.top))
                    << name << " at " << t.bottom - t.top << ", the row text at " << row.bottom - row.top;
                EXPECT_TRUE(t.left >= frame.left - 1.f && t.right <= frame.right + 1.f)
                    << name << " " << t.left << "-" << t.right << " wider than its picture " << frame.left << "-"
                    << frame.right;
            }
        }
    app->getLocalization()->setLanguage(0);
}

// Every page at every resting place of the wheel, in both looks, on common screens in both
// orientations and languages, as the user sees it: each row's text, control and picture whole
// in the page's shown area or not shown at all, no text on another piece, none set smaller
// than the rows'.
TEST_F(SkatOptionsLayout, EveryPlaceOfEveryPageShowsWholeRows) {
    start();
    openFromMainMenu();
    int places = 0;
    for (const auto& [width, height] : {std::pair{1024, 768}, {1280, 1024}, {768, 1024}})
        for (const int look : {1, 0})
            for (const int language : {0, 1}) {
                harness->resizeWindow(width, height);
                app->setDesignVariant(look);
                app->getLocalization()->setLanguage(language);
                settle();
                const TovRect s = screen();
                for (int page = 0; page < 4; ++page) {
                    click(kTabs[page]);
                    auto* view = find<TovScrollView>(kViews[page]);
                    ASSERT_NE(view, nullptr);
                    // The page may still stand where an earlier round left it. It is taken back to
                    // its start so that the wheel passes all resting places.
                    view->scrollBy(0.0, 100.0);
                    const TovRect v = rectOf(kViews[page]);
                    pointAt(v);
                    harness->frames(2, 100);
                    // Each page adds one for its starting place and whatever the check returns for
                    // the wheel's steps. The wheel goes to the window under the pointer, which is
                    // why pointAt comes first.
                    places += 1 + TovTest::checkEveryPlaceShownWhole(
                                      *view, s, *app->getRenderContext(), [&] { wheelStep(); },
                                      std::to_string(width) + "x" + std::to_string(height) + " look " +
                                          std::to_string(look) + (language ? " en " : " de ") + kViews[page]);
                }
            }
    app->getLocalization()->setLanguage(0);
    // Three sizes, two looks, two languages and four pages make 48 starting places. A larger sum
    // proves that the wheel moved at least one page; if it never did, the checks would have seen
    // only the page starts.
    EXPECT_GT(places, 48);
}

} // namespace

// A press on a slider's arrow let go far from it (the release taken by the page below)
// must not keep the arrow held: its repeat would keep the knob blending and OK could
// never finish the way back to the table.
TEST_F(SkatOptions, ASliderArrowLetGoElsewhereLetsOkReturnToTheTable) {
    start();
    // A real match is started here, unlike the replaced matchRunning answer used elsewhere,
    // because OK has to find its way back to an actual table.
    app->startIngame(nullptr);
    settle();
    click("BUTTON_INGAME_MENUBAR_MENU");
    click("BUTTON_INGAME_PAUSE_BUTTON5");
    ASSERT_EQ(current(), "MENU_OPTIONS");
    auto* arrow = find<TovButton>("BUTTON_LEFT_SLIDER_OPTIONS_VIRTUALRESOLUTION");
    ASSERT_NE(arrow, nullptr);
    const TovRect r = arrow->screenContentRect(screen());
    const double sx = double(app->getWindowWidth()) / app->getLogicalWidth();
    const double sy = double(app->getWindowHeight()) / app->getLogicalHeight();
    const int x = int((r.left + r.right) / 2 * sx), y = int((r.top + r.bottom) / 2 * sy);
    harness->mouseMove(x, y);
    harness->mouseButton(x, y, true);
    harness->frame(40);
    for (int i = 1; i <= 4; ++i) {
        // The pointer leaves in four quarters with a frame after each, so the program sees it move
        // off the arrow while the button is held. From 400 in a window 1024 wide the first step
        // goes to 400 + 622 / 4 = 555 and the last to 1022.
        harness->mouseMove(x + (app->getWindowWidth() - 2 - x) * i / 4, y);
        harness->frame(40);
    }
    harness->mouseButton(app->getWindowWidth() - 2, y, false);
    harness->frames(3, 100);
    // The release happened at the window's right edge, far from the arrow. The arrow must have let
    // go all the same, before OK is pressed.
    EXPECT_FALSE(arrow->isPressed());
    click("BUTTON_OPTIONS_OK");
    // The change of menus has to be finished and not merely begun. A knob still moving would hold
    // it up, and the menu would not yet be the table.
    EXPECT_FALSE(menus().isSwitching());
    EXPECT_EQ(current(), "MENU_INGAME");
}
