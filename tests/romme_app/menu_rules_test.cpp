// The rule settings menus: arrows, clamps, the ace cycle, compatibility
// pinning and its warning, the deck check and the labels.
#include "MessageMenusKiv.h"
#include "SpielParamsMenuKiv.h"
#include "menu_fixture.h"

#include <functional>
#include <memory>

using namespace menutest;

namespace {

// Window names are made from these by adding E_ in front and a suffix behind. HumanPlayer is
// listed although the menu does not offer it, so that its removal has something to remove.
const wchar_t* const kSoloRows[] = {L"HumanPlayer",
                                    L"Decks",
                                    L"Joker",
                                    L"MinPunkteFuerRaus",
                                    L"MinStapelSize",
                                    L"AnzStartKarten",
                                    L"UseJokerAtStart",
                                    L"CPUPlayer",
                                    L"ActivePlayerIfRoundStart",
                                    L"KIDifficulty",
                                    L"ErstmeldungAufEinenStapelBeschraenkt",
                                    L"SequenzenBegrenzt",
                                    L"JokerAbwerfenErlaubt",
                                    L"MehrJokerAlsReineKartenErlaubt",
                                    L"AufeinanderFolgendeJokerErlaubt",
                                    L"AssModus",
                                    L"AssHochWert",
                                    L"AssUmDieEckeWert"};
// The online menu uses the prefix MP_. It lacks the rows for human players, computer players and
// difficulty, and adds the time limit and the compatibility mode.
const wchar_t* const kOnlineRows[] = {L"Decks",
                                      L"Joker",
                                      L"MinPunkteFuerRaus",
                                      L"MinStapelSize",
                                      L"AnzStartKarten",
                                      L"UseJokerAtStart",
                                      L"ActivePlayerIfRoundStart",
                                      L"MPNotifications",
                                      L"ErstmeldungAufEinenStapelBeschraenkt",
                                      L"SequenzenBegrenzt",
                                      L"JokerAbwerfenErlaubt",
                                      L"MehrJokerAlsReineKartenErlaubt",
                                      L"AufeinanderFolgendeJokerErlaubt",
                                      L"AssModus",
                                      L"AssHochWert",
                                      L"AssUmDieEckeWert",
                                      L"CompabilityMode"};

// Picks the text id of the format for a row's value button. MinStapelSize gets a format asking for
// two numbers on purpose, though the row supplies one. A new row that shows words has to join the
// list below, or it falls through to the number format.
std::wstring formatOf(const std::wstring& row) {
    if (row == L"AssUmDieEckeWert") return L"FMT_ECKE";
    if (row == L"MinStapelSize") return L"FMT_BROKEN";
    for (const wchar_t* textRow : {L"UseJokerAtStart", L"ActivePlayerIfRoundStart", L"KIDifficulty",
                                   L"ErstmeldungAufEinenStapelBeschraenkt", L"SequenzenBegrenzt",
                                   L"JokerAbwerfenErlaubt", L"MehrJokerAlsReineKartenErlaubt",
                                   L"AufeinanderFolgendeJokerErlaubt", L"AssModus", L"MPNotifications",
                                   L"CompabilityMode"})
        if (row == textRow) return L"FMT_TEXT";
    return L"FMT_NUM";
}

// Builds the five windows of one row. For "E_" and "Joker" these are E_Joker, E_Joker_LEFT,
// E_Joker_RIGHT, E_JokerFrame and E_Joker_Titel; the frame name has no underscore. The menu code
// finds its windows by these names, so the pattern must match.
std::wstring rowWindows(const std::wstring& prefix, const std::wstring& row) {
    return button(prefix + row, formatOf(row)) + plainWindow(prefix + row + L"_LEFT") +
           plainWindow(prefix + row + L"_RIGHT") + plainWindow(prefix + row + L"Frame") +
           plainWindow(prefix + row + L"_Titel");
}

// Runs the solo and online rule menus side by side on generated rows. Tests set the parameters
// directly, click windows by name and read back parameters, labels and the changed flags.
class RulesMenuTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        std::wstring solo, online;
        // The human-player row sits in a window of its own that start-up removes.
        for (const wchar_t* row : kSoloRows)
            solo += row == std::wstring(L"HumanPlayer") ? plainWindow(row, rowWindows(L"E_", row)) : rowWindows(L"E_", row);
        for (const wchar_t* row : kOnlineRows) online += rowWindows(L"MP_", row);
        // GENERALOKMENU and MPGO_Label are there for the warning that a locked online row raises.
        loadLayout(plainWindow(L"E_EinzelspielerMenue", solo) + plainWindow(L"MehrspielerFenster", online) +
                       label(L"MPGO_Label"),
                   {L"EINZELSPIELER_MENU", L"MEHRSPIELER_MENU", L"GENERALOKMENU", L"HAUPTMENU"});
        // Besides the wording, this supplies the formats named by formatOf(). The German and
        // English texts differ for the values that the language switch is checked with.
        loadTexts({{L"FMT_NUM", L"%d", L"%d"},
                   {L"FMT_TEXT", L"%s", L"%s"},
                   {L"FMT_ECKE", L"%s (%d)", L"%s (%d)"},
                   {L"FMT_BROKEN", L"%d von %d", L"%d of %d"},
                   {L"JA", L"Ja", L"Yes"},
                   {L"NEIN", L"Nein", L"No"},
                   {L"ERLAUBT", L"Erlaubt", L"Allowed"},
                   {L"VERBOTEN", L"Verboten", L"Forbidden"},
                   {L"WINNER", L"Gewinner", L"Winner"},
                   {L"LOOSER", L"Verlierer", L"Loser"},
                   {L"CLOCKWISE", L"Reihum", L"Clockwise"},
                   {L"RANDOM", L"Zufall", L"Random"},
                   {L"NIEDRIG", L"Niedrig", L"Low"},
                   {L"HOCH", L"Hoch", L"High"},
                   {L"AN", L"An", L"On"},
                   {L"AUS", L"Aus", L"Off"},
                   {L"ASS_MODUS_0", L"Nur hoch", L"High only"},
                   {L"ASS_MODUS_1", L"Nur niedrig", L"Low only"},
                   {L"ASS_MODUS_2", L"Beides", L"Both"},
                   {L"DEACTIVATED", L"Deaktiviert", L"Off"},
                   {L"EINHEIT_MINUTE", L"Min.", L"min"},
                   {L"EINHEIT_SEKUNDE", L"Sek.", L"s"},
                   {L"TEXT_WARNING_CANNOT_CHANGE_PARAMS_IN_COMPABILITY_MODE", L"Gesperrt", L"Locked"}});
        messages = std::make_unique<MessageMenusKiv>(gui(), menus(), language, textures);
        rules = std::make_unique<SpielParamsMenuKiv>(gui(), language, *messages, NamenManagerKiv::instance());
        // The row is taken out before the remaining rows are connected, so no click handling is
        // set up for windows that are about to go.
        rules->removeHumanPlayerRow();
        rules->connectSoloRows();
        rules->connectOnlineRows();
    }
    // A locked row draws its frame at 0.5, a free one at 1.0.
    double frameAlpha(const std::wstring& name) { return window(name)->getDrawOptions().alpha; }

    // Declared before the rules, and so destroyed after them, since the rules menu holds a
    // reference to the messages.
    std::unique_ptr<MessageMenusKiv> messages;
    std::unique_ptr<SpielParamsMenuKiv> rules;
};

using Field = std::function<int&(SpielParamsMenuKiv&)>;
// Turns a pointer to a parameter into an accessor, so one table can name fields of different
// menus. The accessor returns a reference: the test writes the starting value through it and reads
// the result from the same place. The explicit int& is needed, as a lambda would otherwise return
// a copy.
Field soloField(int GameParams::*field) {
    return [field](SpielParamsMenuKiv& menu) -> int& { return menu.soloSpielParams.*field; };
}
Field onlineField(int GameParams::*field) {
    return [field](SpielParamsMenuKiv& menu) -> int& { return menu.onlineSpielParams.*field; };
}

} // namespace

// Most rows stop at their ends: jokers run from 0 to 10, start cards from 5 to 20, computer
// players from 1 to 3. Difficulty wraps between 0 and 1, and the high ace value cycles 10, 11, 15.
// A value outside that cycle, such as 12, stays put. The time limit moves in steps of 30 up to
// 600, and a start of 2147483640 must land on 600 rather than overflow, as 30 more would exceed
// the largest int.
TEST_F(RulesMenuTest, ArrowsStepClampAndCycle) {
    struct Case {
        const wchar_t* clicked;
        Field field;
        // Equal numbers stand either for a stop at the end of the range or for a window that must
        // not change the value.
        int before, after;
    } cases[] = {
        {L"E_Decks_RIGHT", soloField(&GameParams::ANZ_DECKS), 2, 2},
        {L"E_Joker_LEFT", soloField(&GameParams::ANZ_JOKER), 0, 0},
        {L"E_Joker_RIGHT", soloField(&GameParams::ANZ_JOKER), 9, 10},
        {L"E_Joker_RIGHT", soloField(&GameParams::ANZ_JOKER), 10, 10},
        {L"E_MinPunkteFuerRaus_RIGHT", soloField(&GameParams::MIN_PUNKTE_FUER_RAUS), 42, 42},
        {L"E_MinStapelSize_LEFT", soloField(&GameParams::MIN_SIZE_STAPEL_TISCH), 2, 2},
        {L"E_AnzStartKarten_LEFT", soloField(&GameParams::ANZ_STARTKARTEN), 5, 5},
        {L"E_AnzStartKarten_RIGHT", soloField(&GameParams::ANZ_STARTKARTEN), 20, 20},
        {L"E_CPUPlayer_RIGHT", [](SpielParamsMenuKiv& m) -> int& { return m.soloCpuPlayers; }, 3, 3},
        {L"E_CPUPlayer_LEFT", [](SpielParamsMenuKiv& m) -> int& { return m.soloCpuPlayers; }, 1, 1},
        {L"E_ActivePlayerIfRoundStart_RIGHT", soloField(&GameParams::SPIELEROEFFNER), 2, 3},
        {L"E_ActivePlayerIfRoundStart_RIGHT", soloField(&GameParams::SPIELEROEFFNER), 3, 3},
        {L"MP_ActivePlayerIfRoundStart_RIGHT", onlineField(&GameParams::SPIELEROEFFNER), 2, 2},
        {L"E_KIDifficulty_LEFT", soloField(&GameParams::KI_DIFFICULTY), 0, 1},
        {L"E_KIDifficulty_RIGHT", soloField(&GameParams::KI_DIFFICULTY), 1, 0},
        {L"E_AssModus_RIGHT", soloField(&GameParams::ASS_MODUS), 2, 2},
        {L"E_AssHochWert_RIGHT", soloField(&GameParams::ASS_HOCHWERT), 10, 11},
        {L"E_AssHochWert_RIGHT", soloField(&GameParams::ASS_HOCHWERT), 11, 15},
        {L"E_AssHochWert_RIGHT", soloField(&GameParams::ASS_HOCHWERT), 15, 10},
        {L"E_AssHochWert_LEFT", soloField(&GameParams::ASS_HOCHWERT), 10, 15},
        {L"E_AssHochWert_LEFT", soloField(&GameParams::ASS_HOCHWERT), 15, 11},
        {L"E_AssHochWert_LEFT", soloField(&GameParams::ASS_HOCHWERT), 11, 10},
        {L"E_AssHochWert_LEFT", soloField(&GameParams::ASS_HOCHWERT), 12, 12},
        {L"MP_AssHochWert_LEFT", onlineField(&GameParams::ASS_HOCHWERT), 10, 15},
        {L"MP_MPNotifications_RIGHT", onlineField(&GameParams::MP_MAX_TIME_PER_PLAYER), 600, 600},
        {L"MP_MPNotifications_RIGHT", onlineField(&GameParams::MP_MAX_TIME_PER_PLAYER), 150, 180},
        {L"MP_MPNotifications_LEFT", onlineField(&GameParams::MP_MAX_TIME_PER_PLAYER), 30, 0},
        {L"MP_MPNotifications_LEFT", onlineField(&GameParams::MP_MAX_TIME_PER_PLAYER), 0, 0},
        {L"MP_MPNotifications_RIGHT", onlineField(&GameParams::MP_MAX_TIME_PER_PLAYER), 2147483640, 600},
        // Value buttons, frames and titles change nothing.
        {L"E_Joker", soloField(&GameParams::ANZ_JOKER), 4, 4},
        {L"E_JokerFrame", soloField(&GameParams::ANZ_JOKER), 4, 4},
        {L"MP_Decks", onlineField(&GameParams::ANZ_DECKS), 1, 1},
    };
    for (const Case& c : cases) {
        const std::wstring name = c.clicked;
        // A search that may match at position 0 alone, in other words a test for the prefix.
        const bool solo = name.rfind(L"E_", 0) == 0;
        const bool arrow = name.find(L"_LEFT") != std::wstring::npos || name.find(L"_RIGHT") != std::wstring::npos;
        // The menu object is shared by the cases, so the flags left by the previous click are
        // cleared first.
        rules->soloParamsChanged = rules->onlineParamsChanged = false;
        // Five start cards keep the deck check quiet: even four players need just 20 cards, so no
        // deck is added behind the test's back. This stands before the starting value is written,
        // because some cases test the start cards themselves.
        rules->soloSpielParams.ANZ_STARTKARTEN = rules->onlineSpielParams.ANZ_STARTKARTEN = 5;
        c.field(*rules) = c.before;
        click(name);
        EXPECT_EQ(c.field(*rules), c.after) << std::string(name.begin(), name.end()) << " from " << c.before;
        // The flag records that an arrow was used, not that a value moved. E_Joker_RIGHT at 10
        // leaves 10 but sets the flag; the value button E_Joker does neither. The other menu's
        // flag is not looked at.
        EXPECT_EQ(solo ? rules->soloParamsChanged : rules->onlineParamsChanged, arrow)
            << std::string(name.begin(), name.end()) << ": an arrow marks the settings changed, even when clamped";
    }
}

TEST_F(RulesMenuTest, FlagsToggleAndASoloClickResetsTheHumanCount) {
    // With two states, left and right do the same thing: one click goes from yes to no, and the
    // opposite arrow goes back.
    rules->soloSpielParams.USE_JOKER_AT_START = true;
    click(L"E_UseJokerAtStart_LEFT");
    EXPECT_FALSE(rules->soloSpielParams.USE_JOKER_AT_START);
    EXPECT_EQ(textOf(L"E_UseJokerAtStart"), L"Nein");
    click(L"E_UseJokerAtStart_RIGHT");
    EXPECT_TRUE(rules->soloSpielParams.USE_JOKER_AT_START);
    EXPECT_EQ(textOf(L"E_UseJokerAtStart"), L"Ja");

    // Three is a count that the menu no longer offers. A click on a mere title is enough to put it
    // back to 1, and it does so without marking the settings as changed.
    rules->soloHumanPlayers = 3;
    rules->soloParamsChanged = false;
    click(L"E_Joker_Titel");
    EXPECT_EQ(rules->soloHumanPlayers, 1);
    EXPECT_FALSE(rules->soloParamsChanged);
    EXPECT_EQ(gui().findWindow(L"E_HumanPlayer"), nullptr) << "the solo menu offers no human-player row";
}

TEST_F(RulesMenuTest, LabelsShowValuesTextsAndFallBackOnABrokenFormat) {
    // A reference to the menu's own parameters. Writing through it does not touch the labels, so
    // showSpielParams() has to follow before they are read.
    GameParams& solo = rules->soloSpielParams;
    solo.ANZ_DECKS = 2;
    solo.SPIELEROEFFNER = OPENER_CLOCKWISE;
    solo.JOKER_ABWERFEN_ERLAUBT = false;
    solo.ASS_UM_DIE_ECKE_NIEDRIG = false;
    solo.ASS_HOCHWERT = 15;
    rules->showSpielParams();
    // The row shows cards rather than decks: two decks of 52 make 104.
    EXPECT_EQ(textOf(L"E_Decks"), L"104");
    EXPECT_EQ(textOf(L"E_ActivePlayerIfRoundStart"), L"Reihum");
    EXPECT_EQ(textOf(L"E_JokerAbwerfenErlaubt"), L"Verboten");
    // The number in brackets follows the choice: high shows ASS_HOCHWERT, here 15, while low shows
    // 1 further down, whatever ASS_HOCHWERT holds.
    EXPECT_EQ(textOf(L"E_AssUmDieEckeWert"), L"Hoch (15)");
    EXPECT_EQ(textOf(L"E_MinStapelSize"), L"%d von %d") << "a format that does not fit shows its plain text";
    solo.ASS_UM_DIE_ECKE_NIEDRIG = true;
    // No opener has the number 7, so there is no text for it and the label keeps "Reihum" from the
    // earlier call.
    solo.SPIELEROEFFNER = 7;
    rules->showSpielParams();
    EXPECT_EQ(textOf(L"E_AssUmDieEckeWert"), L"Niedrig (1)");
    EXPECT_EQ(textOf(L"E_ActivePlayerIfRoundStart"), L"Reihum") << "a value outside the list keeps the label";
    rules->onlineSpielParams.SPIELEROEFFNER = OPENER_RANDOM; // beyond the online arrows, still in the list
    rules->showMpSpielParams();
    EXPECT_EQ(textOf(L"MP_ActivePlayerIfRoundStart"), L"Zufall");

    struct Case {
        int seconds;
        // Seconds are split by 60: 180 gives 3 and 0, and 90 gives 1 and 30. Zero stands for no
        // limit and has a word of its own.
        const wchar_t* shown;
    } times[] = {{180, L"3 Min. 0 Sek."}, {90, L"1 Min. 30 Sek."}, {0, L"Deaktiviert"}};
    for (const Case& c : times) {
        rules->onlineSpielParams.MP_MAX_TIME_PER_PLAYER = c.seconds;
        rules->showMpSpielParams();
        EXPECT_EQ(textOf(L"MP_MPNotifications"), c.shown) << c.seconds;
    }
    // Switching the language and clicking once is enough: 30 goes down to 0, and the label is
    // written anew with the English word.
    language.setLanguage(L"ENG");
    rules->onlineSpielParams.MP_MAX_TIME_PER_PLAYER = 30;
    click(L"MP_MPNotifications_LEFT");
    EXPECT_EQ(textOf(L"MP_MPNotifications"), L"Off");
}

// After a click the cards to deal are compared with the cards in play. Solo needs one human plus
// the computer players, times the start cards. With 14 start cards, three computer players need 56
// cards and force a second deck, while one needs 28 and leaves a single deck.
TEST_F(RulesMenuTest, DeckCheckRaisesDecksWhenOneCannotDealTheStartHands) {
    // Ranks 0..12, suits 0..3, no jokers: one deck holds 52 cards.
    struct Case {
        bool solo;
        int cpuPlayers, startCards, decks;
    } cases[] = {
        {true, 3, 12, 1},  // 4 x 12 = 48
        {true, 3, 14, 2},  // 4 x 14 = 56
        {true, 1, 14, 1},  // 2 x 14 = 28
        {false, 1, 12, 1}, // online counts a full table of four
        {false, 1, 14, 2},
    };
    for (const Case& c : cases) {
        GameParams& params = c.solo ? rules->soloSpielParams : rules->onlineSpielParams;
        // Without jokers a deck is exactly 52 cards, which the expected numbers build on.
        params.ANZ_JOKER = 0;
        // Starting at 2 makes the left arrow go down to 1; where that is too few, the check puts
        // the 2 back within the same click.
        params.ANZ_DECKS = 2;
        params.ANZ_STARTKARTEN = c.startCards;
        // Set for the online cases too, where it must make no difference: one computer player and
        // 14 cards still need two decks, since 4 x 14 is 56.
        rules->soloCpuPlayers = c.cpuPlayers;
        click(c.solo ? L"E_Decks_LEFT" : L"MP_Decks_LEFT");
        EXPECT_EQ(params.ANZ_DECKS, c.decks) << (c.solo ? "solo " : "online ") << c.cpuPlayers << " cpu, "
                                             << c.startCards << " cards";
        // The argument selects the solo or the online parameters, and the count has to agree with
        // the decks after the correction.
        EXPECT_EQ(rules->countSpielKarten(c.solo), 52 * c.decks);
    }
}

TEST_F(RulesMenuTest, CompatibilityModePinsLocksAndWarns) {
    GameParams& online = rules->onlineSpielParams;
    // The five values are set to differ from what the mode pins, so the checks below cannot pass
    // by chance.
    online.ASS_HOCHWERT = 15;
    online.ASS_MODUS = 0;
    online.JOKER_ABWERFEN_ERLAUBT = false;
    online.ASS_UM_DIE_ECKE_NIEDRIG = true;
    online.SEQUENZEN_BEGRENZT = false;
    // In this row the value button acts as a switch. In others, such as MP_Decks, a click on it
    // changes nothing.
    click(L"MP_CompabilityMode");
    ASSERT_TRUE(online.MP_COMPABILITY_MODE) << "the value button toggles like the arrows";
    EXPECT_TRUE(rules->onlineParamsChanged);
    EXPECT_EQ(online.ASS_HOCHWERT, 11);
    EXPECT_EQ(online.ASS_MODUS, 2);
    EXPECT_TRUE(online.JOKER_ABWERFEN_ERLAUBT);
    EXPECT_FALSE(online.ASS_UM_DIE_ECKE_NIEDRIG);
    EXPECT_TRUE(online.SEQUENZEN_BEGRENZT);
    EXPECT_EQ(textOf(L"MP_CompabilityMode"), L"An");
    // Just the pinned rows are dimmed; the joker row stays free.
    EXPECT_DOUBLE_EQ(frameAlpha(L"MP_AssHochWertFrame"), 0.5);
    EXPECT_DOUBLE_EQ(frameAlpha(L"MP_JokerFrame"), 1.0);

    // One window of each kind: right arrow, left arrow, frame and value button. In a locked row a
    // click on any of the four brings the warning, even on those that do nothing in a free row.
    for (const wchar_t* lockedWindow : {L"MP_AssHochWert_RIGHT", L"MP_AssModus_LEFT", L"MP_SequenzenBegrenztFrame",
                                        L"MP_JokerAbwerfenErlaubt"}) {
        // Each round starts from the rules menu, so that arriving at GENERALOKMENU is caused by
        // this click.
        menus().activateMenu(L"MEHRSPIELER_MENU", -1);
        rules->onlineParamsChanged = false;
        click(lockedWindow);
        EXPECT_EQ(online.ASS_HOCHWERT, 11);
        EXPECT_EQ(online.ASS_MODUS, 2);
        EXPECT_TRUE(online.SEQUENZEN_BEGRENZT);
        // A refused arrow does not count as a change, unlike one that is merely stopped at the end
        // of its range.
        EXPECT_FALSE(rules->onlineParamsChanged);
        EXPECT_EQ(currentMenu(), L"GENERALOKMENU");
        EXPECT_EQ(textOf(L"MPGO_Label"), L"Gesperrt");
        // The message menu remembers where its OK button leads. OK goes back to the online rules
        // and then clears the target, so a later message does not inherit it.
        EXPECT_EQ(messages->okTarget, MessageMenusKiv::OK_TO_ONLINE_RULES);
        messages->onOkButton();
        EXPECT_EQ(currentMenu(), L"MEHRSPIELER_MENU");
        EXPECT_EQ(messages->okTarget, MessageMenusKiv::OK_NONE);
    }
    // Unlocked rows still move; switching off keeps the pinned values and frees the rows.
    click(L"MP_Joker_LEFT");
    EXPECT_EQ(currentMenu(), L"MEHRSPIELER_MENU");
    // The row of the mode itself is not locked, or there would be no way out of it.
    click(L"MP_CompabilityMode_LEFT");
    EXPECT_FALSE(online.MP_COMPABILITY_MODE);
    // Switching off does not bring back the 15 from before; the next arrow continues from the
    // pinned 11 to 15.
    EXPECT_EQ(online.ASS_HOCHWERT, 11);
    EXPECT_DOUBLE_EQ(frameAlpha(L"MP_AssHochWertFrame"), 1.0);
    click(L"MP_AssHochWert_RIGHT");
    EXPECT_EQ(online.ASS_HOCHWERT, 15);
    EXPECT_EQ(currentMenu(), L"MEHRSPIELER_MENU");
}

TEST_F(RulesMenuTest, StoringNeedsChangesAndAnActiveProfile) {
    NamenManagerKiv& names = NamenManagerKiv::instance();
    // The arrow sets the changed flag, whatever the joker count was. Storing depends on that flag.
    click(L"E_Joker_RIGHT");
    names.setCpuName(1, L"Bärbel");
    EXPECT_FALSE(rules->storeSoloSettings(nullptr)) << "without a profile nothing is stored";
    // A failed attempt keeps the flag, so the same changes can still be stored once a profile
    // exists.
    EXPECT_TRUE(rules->soloParamsChanged);

    auto* profile = new ProfilKiv(L"Anna");
    store().addProfil(profile);
    // Read after addProfil(), so the comparison uses what the menu holds when it stores.
    const int joker = rules->soloSpielParams.ANZ_JOKER;
    // Written directly, which does not set the flag; the flag still comes from the joker arrow
    // above.
    rules->soloCpuPlayers = 3;
    // One call writes three things into the profile: the solo parameters, the number of computer
    // players and their names from the name manager. It then clears the flag, so a second call
    // returns false.
    EXPECT_TRUE(rules->storeSoloSettings(profile));
    EXPECT_FALSE(rules->soloParamsChanged);
    EXPECT_EQ(profile->soloParams.ANZ_JOKER, joker);
    EXPECT_EQ(profile->getCpuCount(), 3);
    EXPECT_EQ(profile->getCpuName(1), L"Bärbel");
    EXPECT_FALSE(rules->storeSoloSettings(profile)) << "nothing changed since";

    // A direct write leaves the online flag unset, so there is nothing to store yet. The arrow
    // below moves 0 to 30 and sets it.
    rules->onlineSpielParams.MP_MAX_TIME_PER_PLAYER = 0;
    EXPECT_FALSE(rules->storeOnlineParams(profile));
    click(L"MP_MPNotifications_RIGHT");
    // As with the solo settings, the attempt without a profile must not use up the flag, or the
    // next call would fail.
    EXPECT_FALSE(rules->storeOnlineParams(nullptr));
    EXPECT_TRUE(rules->storeOnlineParams(profile));
    EXPECT_EQ(profile->onlineParams.MP_MAX_TIME_PER_PLAYER, 30);
}
