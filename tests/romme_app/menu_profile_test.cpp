// The profile menus: first start, typed names, five at most, delete, default
// names and the panel entries.
#include "MessageMenusKiv.h"
#include "ProfilMenuKiv.h"
#include "SpielParamsMenuKiv.h"
#include "InputStates.h"
#include "KeyNames.h"
#include "SystemKeyboard.h"
#include "TastaturLayout.h"
#include "menu_fixture.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

using namespace menutest;

namespace {

// The real profile, rules and message menus run here over a tiny layout, and the tests call the
// button handlers directly or emit an entry's click signal. Results are read back from the
// windows, the store and the saved file.
class ProfileMenuTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        // The scan codes in the typing tests stand for letters of the German keyboard, so another
        // mapping would give other names.
        platform::setSystemKeyboard("de");
        // The layout manager is a singleton that outlives a test, so it is emptied before loading
        // and again in TearDown().
        TastaturLayoutManager::instance().clear();
        XMLNode layouts;
        ASSERT_TRUE(loadXMLNode(layouts, L"<L><TASTATUR_LAYOUT NAME=\"Deutsch\"/></L>", 1));
        TastaturLayoutManager::instance().loadLayouts(top(layouts));
        // P_ProfilePanel starts empty and receives one button per profile, while
        // P_ProfilNameVorlage stays outside it. The edit link makes NP_ProfilNameLabel accept keys
        // in the name menu, and with it the first key replaces the suggested text instead of
        // extending it.
        loadLayout(plainWindow(L"P_ProfilePanel") + plainWindow(L"Vorlagen", button(L"P_ProfilNameVorlage")) +
                       button(L"P_NEUButton") + button(L"P_DELButton") + button(L"P_OKButton") +
                       label(L"NP_Hinweis", L"NEUES_PROFIL_HINWEIS") + label(L"NP_ProfilNameLabel") + button(L"NP_OKButton") +
                       button(L"NP_CancelButton"),
                   {L"STARTMENU", L"HAUPTMENU", L"PROFILE_MENU", L"NEUES_PROFILE_MENU"},
                   {{L"NEUES_PROFILE_MENU", L"<GUIMENULINK NAME=\"EINGABE\" TYPE=\"EDIT_LABEL\" FIRST_CLEAR=\"1\" "
                                            L"RESET_CLEAR=\"1\" MAX_LENGTH=\"20\" IGNORE_ATT_CHARS=\"1\"><LABELS>\"|NP_ProfilNameLabel|\""
                                            L"</LABELS></GUIMENULINK>"}});
        menus().activateMenu(L"STARTMENU", -1);
        // The order is fixed by the references: the rules menu takes the messages, and the profile
        // menu takes the rules.
        messages = std::make_unique<MessageMenusKiv>(gui(), menus(), language, textures);
        rules = std::make_unique<SpielParamsMenuKiv>(gui(), language, *messages, NamenManagerKiv::instance());
        profileMenu = std::make_unique<ProfilMenuKiv>(gui(), menus(), language, store(), StyleManagerKiv::instance(),
                                                      *rules);
        profileMenu->connectStore();
        profileMenu->buildProfilPanel();
    }
    // The profile menu was built with the window, menu and store objects of the base fixture, so
    // it goes before the base is torn down. The messages and rules objects stay until the fixture
    // object itself is destroyed.
    void TearDown() override {
        profileMenu.reset();
        MenuFixture::TearDown();
        TastaturLayoutManager::instance().clear();
    }
    // Keys as the German keyboard sends them, each held alone (with shift when asked).
    void typeKeys(std::initializer_list<std::pair<unsigned char, bool>> keys) {
        // A fresh KeyState per key means nothing stays held from the previous one. 0x80 marks a
        // key as down; shift goes into keys alone, because it is held while the letter key is the
        // one newly pressed.
        for (auto [key, shifted] : keys) {
            KeyState state;
            std::memset(state.keys, 0, sizeof state.keys);
            std::memset(state.pressedKeys, 0, sizeof state.pressedKeys);
            if (shifted) state.keys[Keys::LSHIFT] = 0x80;
            state.keys[key] = 0x80;
            state.pressedKeys[key] = 0x80;
            menus().onKey(state, key);
        }
    }
    // Sets the text directly and so bypasses onKey(), including the replacing of the suggested
    // name. It suits tests where the typing itself does not matter.
    void typeName(const std::wstring& name) {
        auto* field = static_cast<GUILabel*>(window(L"NP_ProfilNameLabel"));
        field->setText(name);
    }
    // Follows the way a player takes: open the name menu, enter a name, confirm. The name has to
    // come after onNeuButton(), which puts a pending profile and a suggested name in place.
    void createProfile(const std::wstring& name) {
        profileMenu->onNeuButton();
        typeName(name);
        profileMenu->onNewProfilOkButton();
    }
    // Returns the names in panel order. The cast relies on the panel holding nothing but buttons.
    std::vector<std::wstring> entryNames() {
        std::vector<std::wstring> names;
        for (GUIWindow* child : window(L"P_ProfilePanel")->getChildren())
            names.push_back(static_cast<GUIButton*>(child)->getLabel()->getText());
        return names;
    }
    // Both signs must agree, enabled and fully opaque; a button that is switched off but still
    // drawn at full strength counts as not usable, and so does the reverse.
    bool usable(const std::wstring& name) {
        GUIWindow* found = window(name);
        return found->getOptions().enabled && found->getDrawOptions().alpha == 1.0;
    }
    // Read as raw bytes, because the names are stored with zero bytes between their letters. A
    // file that cannot be opened gives an empty string, so callers check for that first.
    std::string savedFile() {
        std::ifstream in(folder + "/profile.prf", std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Members are destroyed in reverse order, so the rules menu goes before the messages it refers
    // to. Keep this order when adding a member.
    std::unique_ptr<MessageMenusKiv> messages;
    std::unique_ptr<SpielParamsMenuKiv> rules;
    std::unique_ptr<ProfilMenuKiv> profileMenu;
};

} // namespace

TEST_F(ProfileMenuTest, FirstStartAsksForANameAndATypedNameWithUmlautsMakesTheProfile) {
    loadTexts({{L"NEUES_PROFIL", L"Neues Profil", L"New profile"}, {L"PLAYERNAME", L"Spieler %d", L"Player %d"}});
    // The result tells whether a stored profile could be picked. With an empty store it is false
    // and the name menu opens; the second half of this test gets true and the main menu.
    EXPECT_FALSE(profileMenu->selectStartProfil());
    EXPECT_EQ(currentMenu(), L"NEUES_PROFILE_MENU");
    EXPECT_EQ(textOf(L"NP_ProfilNameLabel"), L"Neues Profil");
    // The new profile waits here, outside the store, until the name is confirmed or cancelled.
    ASSERT_NE(profileMenu->pendingProfil, nullptr);
    EXPECT_EQ(profileMenu->pendingProfil->getName(), L"Neues Profil");

    // J, ü, r, g, e, n, blank, Ö, ß on the German keyboard.
    typeKeys({{0x24, true}, {0x1A, false}, {0x13, false}, {0x22, false}, {0x12, false}, {0x31, false},
              {0x39, false}, {0x27, true}, {0x0C, false}});
    // The nine keys stand alone: the twelve characters of "Neues Profil" went with the first key.
    EXPECT_EQ(textOf(L"NP_ProfilNameLabel"), L"Jürgen Öß");
    profileMenu->onNewProfilOkButton();
    EXPECT_EQ(profileMenu->pendingProfil, nullptr);
    ASSERT_NE(store().getActiveProfil(), nullptr);
    EXPECT_EQ(store().getActiveProfil()->getName(), L"Jürgen Öß");
    EXPECT_EQ(currentMenu(), L"PROFILE_MENU");
    EXPECT_EQ(entryNames(), std::vector<std::wstring>{L"Jürgen Öß"});

    // Saved at once: read back, the start picks the stored profile.
    profileMenu.reset();
    // Dropping the manager instance leaves the file as the sole source of the profile. The menu is
    // released beforehand because it refers to the store, and the new instance needs its path
    // before load().
    ProfilManagerKiv::destroyInstance();
    store().setFilePath(std::filesystem::path(folder + "/profile.prf").wstring());
    store().load();
    profileMenu = std::make_unique<ProfilMenuKiv>(gui(), menus(), language, store(), StyleManagerKiv::instance(),
                                                  *rules);
    // Leaves PROFILE_MENU, so that reaching HAUPTMENU below is the work of selectStartProfil().
    menus().activateMenu(L"STARTMENU", -1);
    EXPECT_TRUE(profileMenu->selectStartProfil());
    ASSERT_NE(store().getActiveProfil(), nullptr);
    EXPECT_EQ(store().getActiveProfil()->getName(), L"Jürgen Öß");
    EXPECT_EQ(currentMenu(), L"HAUPTMENU");
}

// A markup character ("=" or a quotation mark) typed into a name is kept
// out without a word: the hint over the field stays as it was. The hint
// named the refused character.
TEST_F(ProfileMenuTest, AMarkupCharacterIsKeptOutWithoutAWord) {
    // NP_Hinweis was laid out with the text id NEUES_PROFIL_HINWEIS, so loading that text gives
    // the hint a known wording to compare with after every key.
    loadTexts({{L"NEUES_PROFIL", L"Neues Profil", L"New profile"},
               {L"NEUES_PROFIL_HINWEIS", L"Tippe deinen Namen ein.", L"Type your name."}});
    EXPECT_FALSE(profileMenu->selectStartProfil());
    EXPECT_EQ(textOf(L"NP_Hinweis"), L"Tippe deinen Namen ein.");
    // A, 1, then = (shift and 0 on the German keyboard) and " (shift and 2)
    typeKeys({{0x1E, true}, {0x02, false}});
    EXPECT_EQ(textOf(L"NP_ProfilNameLabel"), L"A1");
    EXPECT_EQ(textOf(L"NP_Hinweis"), L"Tippe deinen Namen ein.");
    typeKeys({{0x0B, true}});
    EXPECT_EQ(textOf(L"NP_ProfilNameLabel"), L"A1");
    EXPECT_EQ(textOf(L"NP_Hinweis"), L"Tippe deinen Namen ein.");
    typeKeys({{0x03, true}});
    EXPECT_EQ(textOf(L"NP_ProfilNameLabel"), L"A1");
    EXPECT_EQ(textOf(L"NP_Hinweis"), L"Tippe deinen Namen ein.");
    // The refused keys leave the field in working order: the name "A1" is confirmed as usual.
    profileMenu->onNewProfilOkButton();
    ASSERT_NE(store().getActiveProfil(), nullptr);
    EXPECT_EQ(store().getActiveProfil()->getName(), L"A1");
}

// The character comes from Shift and AltGr alone: Ctrl and the left Alt change
// nothing, so Ctrl+A types the plain "a" into the name.
TEST_F(ProfileMenuTest, CtrlAndLeftAltAreIgnoredWhenTyping) {
    loadTexts({{L"NEUES_PROFIL", L"Neues Profil", L"New profile"}});
    EXPECT_FALSE(profileMenu->selectStartProfil());
    typeKeys({{0x1E, true}}); // A: the suggested name goes, the typed name begins
    // The cases build on one another: each key adds one character to the same field, and "after"
    // is the whole text so far. Inserting or moving a case therefore changes the expected text of
    // those behind it.
    const struct {
        const char* held;
        std::vector<unsigned char> modifiers;
        unsigned char key;
        const wchar_t* after;
    } cases[] = {{"left Ctrl", {Keys::LCONTROL}, 0x1E, L"Aa"},
                 {"right Ctrl", {Keys::RCONTROL}, 0x1E, L"Aaa"},
                 {"left Alt", {Keys::LMENU}, 0x1E, L"Aaaa"},
                 {"Ctrl and Shift", {Keys::LCONTROL, Keys::LSHIFT}, 0x1E, L"AaaaA"},
                 {"AltGr", {Keys::RMENU}, 0x10, L"AaaaA@"},
                 {"AltGr sent with Ctrl", {Keys::LCONTROL, Keys::RMENU}, 0x10, L"AaaaA@@"}};
    for (const auto& each : cases) {
        SCOPED_TRACE(each.held);
        KeyState state;
        std::memset(state.keys, 0, sizeof state.keys);
        std::memset(state.pressedKeys, 0, sizeof state.pressedKeys);
        // Modifiers are marked as held but not as newly pressed, as in typeKeys(). The last case
        // holds left Ctrl together with right Alt, which is how Windows reports AltGr, and must
        // still give "@".
        for (unsigned char modifier : each.modifiers) state.keys[modifier] = 0x80;
        state.keys[each.key] = 0x80;
        state.pressedKeys[each.key] = 0x80;
        menus().onKey(state, each.key);
        EXPECT_EQ(textOf(L"NP_ProfilNameLabel"), each.after);
    }
}

TEST_F(ProfileMenuTest, FiveAtMostAndDeletingLeavesNoProfileActive) {
    loadTexts({{L"NEUES_PROFIL", L"Neues Profil", L"New profile"}, {L"PLAYERNAME", L"Spieler %d", L"Player %d"}});
    // Nothing is active yet, so there is nothing to delete.
    EXPECT_FALSE(usable(L"P_DELButton"));
    // The new button is checked before each creation, with zero to four profiles present, so it
    // may go off only once the fifth exists.
    for (const wchar_t* name : {L"Anna", L"Bert", L"Cora", L"Dora", L"Emil"}) {
        EXPECT_TRUE(usable(L"P_NEUButton"));
        createProfile(name);
    }
    EXPECT_EQ(entryNames(), (std::vector<std::wstring>{L"Anna", L"Bert", L"Cora", L"Dora", L"Emil"}));
    EXPECT_FALSE(usable(L"P_NEUButton"));
    EXPECT_DOUBLE_EQ(window(L"P_NEUButton")->getDrawOptions().alpha, 0.5);
    // Calling the handler directly goes past the disabled button, which shows that the handler
    // enforces the limit itself.
    profileMenu->onNeuButton();
    EXPECT_EQ(currentMenu(), L"PROFILE_MENU") << "a sixth is refused";
    EXPECT_EQ(profileMenu->pendingProfil, nullptr);

    // The active entry is styled apart from the others.
    const auto styleOf = [this](size_t index) {
        // The child is looked up at call time, so the helper still works after the panel entries
        // have changed. The index is not checked and must lie within the panel.
        return static_cast<GUIButton*>(window(L"P_ProfilePanel")->getChildren()[index])->getLabel()->getStyleName(0);
    };
    // Emil was created last, and confirming a new profile makes it the active one.
    EXPECT_EQ(styleOf(4), L"ACTIVE_PROFIL_NORMAL");
    EXPECT_EQ(styleOf(0), L"INACTIVE_PROFIL_NORMAL");

    // Removes the active profile, Emil, and no neighbour takes its place: four remain and none is
    // active. That frees the new button and switches the delete button off.
    profileMenu->onDelButton();
    EXPECT_EQ(store().getProfilCount(), 4);
    EXPECT_EQ(store().getActiveProfil(), nullptr);
    EXPECT_TRUE(usable(L"P_NEUButton"));
    EXPECT_FALSE(usable(L"P_DELButton"));
    const std::string saved = savedFile();
    // An empty or unreadable file would also contain no "Emil", so the search below means
    // something only after this check.
    EXPECT_FALSE(saved.empty());
    // Each letter is followed by a zero byte in the file. The length 7 covers four letters and the
    // three zeros between them; without it the search would stop at the first zero and look for
    // "E" alone.
    EXPECT_EQ(saved.find("E\0m\0i\0l", 0, 7), std::string::npos) << "the deletion is saved";
    // Dora must still be there, which proves that the search pattern fits the file format.
    EXPECT_NE(saved.find("D\0o\0r\0a", 0, 7), std::string::npos);

    // P_OKButton only saves while profiles exist and none is active.
    profileMenu->onOkButton();
    EXPECT_EQ(currentMenu(), L"PROFILE_MENU");
    profileMenu->onProfilEntryClicked(*window(L"Vorlagen")->findChild(L"P_ProfilNameVorlage")); // no profile on it
    EXPECT_EQ(store().getActiveProfil(), nullptr);
    // The order is still Anna, Bert, Cora, Dora, so index 1 is Bert.
    GUIWindow* bert = window(L"P_ProfilePanel")->getChildren()[1];
    // Emitting the signal, rather than calling the handler, also tests that the panel entry was
    // wired when it was made.
    bert->leftClicked.emit(*bert);
    ASSERT_NE(store().getActiveProfil(), nullptr);
    EXPECT_EQ(store().getActiveProfil()->getName(), L"Bert");
    EXPECT_TRUE(usable(L"P_DELButton"));
    EXPECT_EQ(styleOf(1), L"ACTIVE_PROFIL_NORMAL");
    // The same handler as above, but now a profile is active and the main menu opens.
    profileMenu->onOkButton();
    EXPECT_EQ(currentMenu(), L"HAUPTMENU");
}

// The number starts at the profile count plus one and rises until the name is free. With "Spieler
// 3" and "Spieler 4" stored, it starts at 3, finds 3 and 4 taken and ends at 5. A missing text, or
// a pattern that gives the same taken name for each number, falls back to "Player" with the
// number; a pattern that cannot be formatted is returned as it stands.
TEST_F(ProfileMenuTest, DefaultNamesSkipTakenOnes) {
    struct Case {
        const char* label;
        std::vector<LanguageText> texts;
        std::vector<std::wstring> existing;
        std::wstring expected;
    } cases[] = {
        {"first profile", {{L"PLAYERNAME", L"Spieler %d", L"Player %d"}}, {}, L"Spieler 1"},
        {"count plus one", {{L"PLAYERNAME", L"Spieler %d", L"Player %d"}}, {L"Anna"}, L"Spieler 2"},
        {"taken 3 and 4", {{L"PLAYERNAME", L"Spieler %d", L"Player %d"}}, {L"Spieler 3", L"Spieler 4"}, L"Spieler 5"},
        {"without the text", {{L"NEUES_PROFIL", L"Neu", L"New"}}, {}, L"Player1"},
        {"pattern without its number", {{L"PLAYERNAME", L"Spieler", L"Player"}}, {L"Spieler"}, L"Player2"},
        {"broken pattern", {{L"PLAYERNAME", L"Spieler %s %d", L"Player %s %d"}}, {}, L"Spieler %s %d"},
    };
    for (Case& c : cases) {
        // A new store per case, with a path but without load(), makes the profile count start at
        // zero.
        ProfilManagerKiv::destroyInstance();
        store().setFilePath(std::filesystem::path(folder + "/profile.prf").wstring());
        // A language manager of its own keeps texts from one case out of the next; otherwise
        // "without the text" would still find PLAYERNAME.
        LanguageManager fresh;
        setGuiLanguage(&fresh);
        std::wstring markup = L"<LANGUAGE DEF_LANGUAGE=\"GER\">";
        // Just the German column is written, because the language is set to GER below.
        for (const LanguageText& text : c.texts)
            markup += std::wstring(L"<TEXT NAME=\"") + text.id + L"\" LANG=\"GER\"> \"|" + text.german + L"|\" </TEXT>";
        XMLNode root;
        ASSERT_TRUE(loadXMLNode(root, markup + L"</LANGUAGE>", 1));
        fresh.loadLanguageFile(top(root));
        fresh.setLanguage(L"GER");
        ProfilMenuKiv menu(gui(), menus(), fresh, store(), StyleManagerKiv::instance(), *rules);
        for (const std::wstring& name : c.existing) store().addProfil(new ProfilKiv(name));
        EXPECT_EQ(menu.makeUniqueProfilName(), c.expected) << c.label;
    }
    // The managers made in the loop are gone by now, so the global pointer has to go back to the
    // fixture's manager before anything asks for a text.
    setGuiLanguage(&language);
}

TEST_F(ProfileMenuTest, ConfirmingWithoutTypingOrWithNoProfileGivesTheDefaultName) {
    loadTexts({{L"NEUES_PROFIL", L"Neues Profil", L"New profile"}, {L"PLAYERNAME", L"Spieler %d", L"Player %d"}});
    // P_OKButton without any profile creates the first one and opens the main menu.
    menus().activateMenu(L"PROFILE_MENU", -1);
    // The store is empty, so the count plus one gives "Spieler 1".
    profileMenu->onOkButton();
    ASSERT_NE(store().getActiveProfil(), nullptr);
    EXPECT_EQ(store().getActiveProfil()->getName(), L"Spieler 1");
    EXPECT_EQ(currentMenu(), L"HAUPTMENU");

    // The empty string means that the field is left alone with its suggested text; the blanks are
    // really put into the field. Both ways end in a default name, numbered 2 and 3 after the one
    // or two profiles already there.
    for (const wchar_t* typed : {L"", L"   "}) {
        profileMenu->onNeuButton();
        EXPECT_EQ(currentMenu(), L"NEUES_PROFILE_MENU");
        if (*typed) typeName(typed);
        profileMenu->onNewProfilOkButton();
    }
    EXPECT_EQ(entryNames(), (std::vector<std::wstring>{L"Spieler 1", L"Spieler 2", L"Spieler 3"}));

    // Cancelling drops the pending profile: the count stays at 3 although the name menu was open.
    profileMenu->onNeuButton();
    profileMenu->onNewProfilCancelButton();
    EXPECT_EQ(profileMenu->pendingProfil, nullptr);
    EXPECT_EQ(currentMenu(), L"PROFILE_MENU");
    EXPECT_EQ(store().getProfilCount(), 3);
}

TEST_F(ProfileMenuTest, ClickingTheActiveEntryAppliesItsSettingsAgain) {
    auto* profile = new ProfilKiv(L"Anna");
    profile->soloParams.ANZ_JOKER = 3;
    profile->setCpuCount(2);
    profile->setCpuName(0, L"Zoë");
    profile->onlineParams.MP_MAX_TIME_PER_PLAYER = 60;
    // Adding the profile is enough to bring its settings into the rules menu and the name manager,
    // as the four checks below show; no entry is clicked for it.
    store().addProfil(profile);
    EXPECT_EQ(rules->soloSpielParams.ANZ_JOKER, 3);
    EXPECT_EQ(rules->soloCpuPlayers, 2);
    EXPECT_EQ(NamenManagerKiv::instance().getCpuName(0), L"Zoë");
    EXPECT_EQ(rules->onlineSpielParams.MP_MAX_TIME_PER_PLAYER, 60);

    // This changes the menu's working copy, while the profile keeps 3. Clicking the entry that is
    // already active must copy the 3 back and not be skipped as "no change".
    rules->soloSpielParams.ANZ_JOKER = 9; // edited, not stored
    GUIWindow* entry = window(L"P_ProfilePanel")->getChildren().at(0);
    entry->leftClicked.emit(*entry);
    EXPECT_EQ(rules->soloSpielParams.ANZ_JOKER, 3);
}
