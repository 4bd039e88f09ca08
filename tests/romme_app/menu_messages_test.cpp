// The general message menus with their targets, and the help pages.
#include "MessageMenusKiv.h"
#include "menu_fixture.h"

#include <memory>

using namespace menutest;

namespace {

class MessageMenuTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // MPGC_Label, MPGO_Label and MPGW_Label are a label, a button and a plain window, so the
        // message code meets three window kinds in one layout.
        loadLayout(label(L"MPGC_Label") + button(L"MPGO_Label") + plainWindow(L"MPGW_Label") +
                       label(L"H_HilfeLabel") + label(L"H_HilfeSeiteLabel", L"HILFE_SEITE") + button(L"H_NextButton") +
                       button(L"H_PrevButton"),
                   {L"HAUPTMENU", L"MULTIPLAYERMENU", L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU", L"MEHRSPIELER_MENU",
                    L"GENERALCANCELMENU", L"GENERALOKMENU", L"GENERALWAITMENU", L"HILFE_MENU"});
        loadTexts({{L"WARTE_AUF_RELAY", L"Warte auf den Server", L"Waiting for the server"},
                   {L"FETCH_SERVERLIST", L"Hole Tische", L"Fetching tables"},
                   {L"HILFE_SEITE", L"Seite %d von %d", L"Page %d of %d"}});
        // Texture names count from 1 while help pages count from 0, and each page gets a German
        // and an _eng picture.
        for (int page = 1; page <= MessageMenusKiv::kHelpPageCount; ++page) {
            addTexture(L"Hilfe_Seite_" + std::to_wstring(page));
            addTexture(L"Hilfe_Seite_" + std::to_wstring(page) + L"_eng");
        }
        messages = std::make_unique<MessageMenusKiv>(gui(), menus(), language, textures);
        // The hooks answer or record but change no menu, so a test can tell a menu reached
        // directly from one handed to leaveMultiplayer.
        messages->actions.onlineHasTrace = [this] { return onlineTrace; };
        messages->actions.leaveMultiplayer = [this](const std::wstring& menu) { leftFor = menu; };
        messages->actions.resetServerSelection = [this] { ++serverResets; };
        messages->actions.giveUpGameScreen = [this] { ++gameGiveUps; };
        menus().menuChanged.connect(&relay, &Relay::changed);
        // Set after connecting, which works because no menu is activated in between.
        relay.messages = messages.get();
    }
    // The program forwards menu changes; this stands in for it.
    struct Relay : sigslot::has_slots {
        MessageMenusKiv* messages = nullptr;
        void changed(GUIMenuN& now, GUIMenuN* before) {
            // The first menu has none before it, hence an empty name for a null pointer.
            messages->onMenuChanged(now.getName(), before ? before->getName() : L"");
        }
    } relay;

    // Still alive while TearDown clears the menus, so a change signalled then would find a valid
    // object behind relay.
    std::unique_ptr<MessageMenusKiv> messages;
    bool onlineTrace = false;
    std::wstring leftFor;
    int serverResets = 0;
    int gameGiveUps = 0;
};

} // namespace

// Presses the buttons with different target numbers, with and without a trace of online play.
// Where online play has to end first, as for cancel target 1 with a trace, the message menu stays
// up and HAUPTMENU goes to leaveMultiplayer; without a trace the menu is activated at once. Cancel
// target 0 goes to the server search even with a trace. An unknown target such as 7 leads nowhere
// but is still reset to -1.
TEST_F(MessageMenuTest, MessageTargetsLeadWhereTheyShould) {
    struct Case {
        const char* label;
        bool cancel; // the cancel button, else the OK button
        int target;
        bool trace;
        const wchar_t* menu;     // reached
        const wchar_t* leftFor;  // leaving online play for this menu, or ""
        int serverResets, gameGiveUps;
    } cases[] = {
        {"cancel a server list fetch", true, 0, true, L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU", L"", 1, 1},
        {"cancel to the main menu, offline", true, 1, false, L"HAUPTMENU", L"", 0, 1},
        {"cancel to the main menu, online", true, 1, true, L"GENERALCANCELMENU", L"HAUPTMENU", 0, 1},
        {"cancel to the multiplayer menu", true, 2, false, L"MULTIPLAYERMENU", L"", 0, 1},
        {"cancel, online", true, 2, true, L"GENERALCANCELMENU", L"MULTIPLAYERMENU", 0, 1},
        {"cancel without a target", true, -1, true, L"GENERALCANCELMENU", L"", 0, 0},
        {"cancel, unknown target", true, 7, true, L"GENERALCANCELMENU", L"", 0, 0},
        {"OK after losing the relay", false, 0, true, L"GENERALOKMENU", L"HAUPTMENU", 0, 1},
        {"OK, no trace of online play", false, 0, false, L"HAUPTMENU", L"", 0, 1},
        {"OK to the server search", false, 1, false, L"MULTIPLAYER_CLIENT_SEARCHSERVERS_MENU", L"", 1, 1},
        {"OK back to the online rules", false, 4, false, L"MEHRSPIELER_MENU", L"", 0, 0},
        {"OK, unknown target", false, 3, false, L"GENERALOKMENU", L"", 0, 0},
    };
    for (const Case& c : cases) {
        // The rows share one messages object and one set of records, so what the row before left
        // has to be emptied.
        leftFor.clear();
        serverResets = gameGiveUps = 0;
        onlineTrace = c.trace;
        if (c.cancel) {
            messages->showCancelMessage(L"FETCH_SERVERLIST", L"", true);
            messages->cancelTarget = c.target;
            messages->onCancelButton();
        } else {
            messages->showOkMessage(L"", L"Keine Verbindung", false);
            messages->okTarget = c.target;
            messages->onOkButton();
        }
        EXPECT_EQ(currentMenu(), c.menu) << c.label;
        EXPECT_EQ(leftFor, c.leftFor) << c.label;
        EXPECT_EQ(serverResets, c.serverResets) << c.label;
        EXPECT_EQ(gameGiveUps, c.gameGiveUps) << c.label;
        // Checked in each row: pressing the button uses the target up, whether it led anywhere or
        // not.
        EXPECT_EQ(messages->cancelTarget, -1) << c.label;
        EXPECT_EQ(messages->okTarget, -1) << c.label;
    }
}

TEST_F(MessageMenuTest, TextsGoToLabelsAndLeavingAMessageForgetsItsTarget) {
    // With true the first argument is looked up as a text id; with false, as in the OK message
    // below, the second is shown as it stands.
    messages->showCancelMessage(L"WARTE_AUF_RELAY", L"", true);
    EXPECT_EQ(currentMenu(), L"GENERALCANCELMENU");
    EXPECT_EQ(textOf(L"MPGC_Label"), L"Warte auf den Server");
    messages->showOkMessage(L"", L"Tisch voll", false);
    EXPECT_EQ(textOf(L"MPGO_Label"), L"Tisch voll") << "a button's label takes the text";
    messages->showWaitMessage(L"WARTE_AUF_RELAY", L"", true);
    EXPECT_EQ(currentMenu(), L"GENERALWAITMENU") << "a plain text window shows no text but the menu changes";

    messages->showOkMessage(L"FETCH_SERVERLIST", L"", true);
    messages->okTarget = MessageMenusKiv::OK_TO_MAIN_MENU;
    menus().activateMenu(L"MULTIPLAYERMENU", -1); // left through a link, not by OK
    EXPECT_EQ(messages->okTarget, -1);
    // With the target gone the button has nothing to do. Had it survived, this late press would go
    // to the main menu and give up the game screen.
    messages->onOkButton();
    EXPECT_EQ(currentMenu(), L"MULTIPLAYERMENU");
    EXPECT_EQ(gameGiveUps, 0);

    messages->showCancelMessage(L"FETCH_SERVERLIST", L"", true);
    messages->cancelTarget = MessageMenusKiv::CANCEL_TO_MAIN_MENU;
    menus().activateMenu(L"HILFE_MENU", -1);
    EXPECT_EQ(messages->cancelTarget, -1);
}

// The page asked for counts from 0 and is clamped to 0 to 33: 40 becomes 33 and shows picture 34,
// -3 becomes 0 and shows picture 1.
TEST_F(MessageMenuTest, HelpPagesClampAndShowTheLanguagesPictures) {
    struct Case {
        const wchar_t* language;
        int asked, page;
        const wchar_t* picture;
        const wchar_t* counter;
        bool next, prev;
    } cases[] = {
        {L"GER", 0, 0, L"Hilfe_Seite_1", L"Seite 1 von 34", true, false},
        {L"ENG", 0, 0, L"Hilfe_Seite_1_eng", L"Page 1 of 34", true, false},
        {L"ENG", 33, 33, L"Hilfe_Seite_34_eng", L"Page 34 of 34", false, true},
        {L"GER", 40, 33, L"Hilfe_Seite_34", L"Seite 34 von 34", false, true},
        {L"GER", -3, 0, L"Hilfe_Seite_1", L"Seite 1 von 34", true, false},
        {L"GER", 16, 16, L"Hilfe_Seite_17", L"Seite 17 von 34", true, true},
    };
    for (const Case& c : cases) {
        // Picture and counter are chosen when the page is shown, so the language has to be set
        // first.
        language.setLanguage(c.language);
        messages->showHelpPage(c.asked);
        EXPECT_EQ(messages->helpPage, c.page) << c.asked;
        Texture2D* shown = window(L"H_HilfeLabel")->getDrawOptions().getBackgroundTexture();
        EXPECT_EQ(shown ? shown->getName() : L"-", c.picture) << c.asked;
        EXPECT_EQ(textOf(L"H_HilfeSeiteLabel"), c.counter) << c.asked;
        // At either end the button that would lead past it is both hidden and disabled.
        for (auto [name, shownNow] : {std::pair{L"H_NextButton", c.next}, std::pair{L"H_PrevButton", c.prev}}) {
            EXPECT_EQ(window(name)->getOptions().visible, shownNow) << c.asked;
            EXPECT_EQ(window(name)->getOptions().enabled, shownNow) << c.asked;
        }
    }
    // The table ends on page 16, so one step back gives 15 and two forward give 17.
    messages->onHelpPrevButton();
    EXPECT_EQ(messages->helpPage, 15);
    messages->onHelpNextButton();
    messages->onHelpNextButton();
    EXPECT_EQ(messages->helpPage, 17);
    menus().activateMenu(L"HILFE_MENU", -1);
    EXPECT_EQ(messages->helpPage, 0) << "entering the help starts on the first page";
}
