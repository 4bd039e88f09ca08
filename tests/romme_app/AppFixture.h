#pragma once
// The Rummy program headless: fake window, display and clock, the recording
// device, a small menu file of its own (every window a numbered cell of a
// grid, found by user id), run pass by pass inside the program's own start-up
// and shutdown. Clicks go through the mouse signals like the user's.

#include "AppInfo.h"
#include "DisplayAdapter.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "Files.h"
#include "GUILabel.h"
#include "GUIMenu.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "GraphicsSystem.h"
#include "InputStates.h"
#include "KarteKiv.h"
#include "DirectInputInterface.h"
#include "IntroVideo.h"
#include "Logger.h"
#include "NamenManagerKiv.h"
#include "ProfilKiv.h"
#include "RommeKiv.h"
#include "RecordingDevice.h"
#include "RommeProgram.h"
#include "SoundManager.h"
#include "SpielParamsMenuKiv.h"
#include "StandInDisplay.h"
#include "StyleKiv.h"
#include "TastaturLayout.h"
#include "TextCodec.h"
#include "TextureManager.h"
#include "TestFiles.h"
#include "VelkorClock.h"
#include "WindowSystem.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace RommeAppTest {

using namespace Velkor;

// Windows of the fixture's layout: name, kind and, for labels, the text id.
struct FixtureWindow {
    const char* name;
    const char* kind; // BUTTON, LABEL or WINDOW
    const char* textId = "";
    bool ignoresInput = false;
};

inline const std::vector<FixtureWindow>& fixtureWindows() {
    static const std::vector<FixtureWindow> windows = {
        {"H_SpracheDeutsch", "BUTTON"},      {"H_SpracheEnglisch", "BUTTON"},  {"H_Einzelspieler", "BUTTON"},
        {"H_Statistik", "BUTTON"},           {"B_BeendenButton", "BUTTON"},    {"H_Hauptmenue2", "WINDOW"},
        {"H_Hinweis", "WINDOW"},         {"E_Start", "BUTTON"},            {"E_Abbrechen", "BUTTON"},
        {"NP_ProfilNameLabel", "BUTTON", "NEUES_PROFIL"},                      {"NP_OKButton", "BUTTON"},
        {"P_OKButton", "BUTTON"},            {"ST_StatsLabel", "LABEL"},       {"A_AuswertungsLabel", "LABEL"},
        {"A_WeiterButton", "BUTTON"},        {"PB_BeendenButton", "BUTTON"},   {"I_ButtonBar_Hori", "WINDOW"},
        {"I_ButtonBar_Vert", "WINDOW"},      {"I_ButtonSort_Hori", "BUTTON"},  {"I_ButtonUndo_Hori", "BUTTON"},
        {"I_IngameAutoLayoutButton", "BUTTON"}, {"I_IngameKIDenkblase_top", "WINDOW"},
        {"CNC_NameLabel0", "BUTTON"},        {"CNC_NameLabel1", "LABEL"},      {"CNC_OKButton", "BUTTON"},
        {"MP_SpielParamsBack", "BUTTON"},    {"MPAH_WeiterButton", "BUTTON"},  {"C_CreditsLabel", "LABEL", "CREDITS"},
        {"Deko", "BUTTON", "", true},        {"Unbekannt", "BUTTON"},
        {"MPGO_Label", "LABEL"},             {"MPGO_OKButton", "BUTTON"},
        {"I_ButtonArrange_Hori", "BUTTON"},  {"I_ButtonSplit_Hori", "BUTTON"},
    };
    return windows;
}

inline const std::vector<std::string>& fixtureMenus() {
    static const std::vector<std::string> menus = {
        "STARTMENU",          "HAUPTMENU",         "NEUES_PROFILE_MENU", "PROFILE_MENU",     "EINZELSPIELER_MENU",
        "INGAMEMENU",         "AUSWERTUNGSMENUE",  "STATISITKEN_MENU",   "OPTIONEN_MENU",    "CREDITS_MENU",
        "GENERALOKMENU",      "GENERALCANCELMENU", "CHANGE_NAME_CPU_MENU", "MEHRSPIELER_MENU",
        "MULTIPLAYER_HOST_WAITCLIENTS_MENU", "MULTIPLAYERMENU"};
    return menus;
}

// Where each fixture window lies: a grid of 120 x 30 cells over the upper
// middle of the table, clear of the piles and the hands.
inline FloatRect fixtureCell(size_t index) {
    const float x = 300.0f + static_cast<float>(index % 5) * 125.0f;
    const float y = 120.0f + static_cast<float>(index / 5) * 40.0f;
    return FloatRect(x, y, x + 120.0f, y + 30.0f);
}

inline std::string fixtureLayout() {
    std::ostringstream gui;
    gui << "<GUI USE_QUALITY_STENCIL=\"0\">\n";
    const auto& windows = fixtureWindows();
    for (size_t i = 0; i < windows.size(); ++i) {
        const FixtureWindow& w = windows[i];
        const FloatRect cell = fixtureCell(i);
        const std::string type = std::string(w.kind) == "WINDOW" ? "" : std::string(" TYPE=\"") + w.kind + "\"";
        gui << "<WINDOW NAME=\"" << w.name << "\"" << type << "><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"" << cell.left
            << "\" Y_OFF=\"" << cell.top << "\"/><SIZE X_OFF=\"120\" Y_OFF=\"30\"/></GUIRECT>"
            << (w.ignoresInput ? "<OPTIONS INPUT_IGNORE=\"1\"/>" : "") << "</WINDOW_PARAMS>";
        const std::string label = std::string("<LABEL_PARAMS TEXT_ID=\"") + w.textId + "\"/>";
        if (std::string(w.kind) == "BUTTON") gui << "<BUTTON_PARAMS>" << label << "</BUTTON_PARAMS>";
        else if (std::string(w.kind) == "LABEL") gui << label;
        gui << "</WINDOW>\n";
    }
    gui << "</GUI>\n";
    return gui.str();
}

inline std::string fixtureMenuFile() {
    std::ostringstream mnu;
    mnu << "<MENUS><GUI FILE=\"data\\GUI\\fixture.gui\"/><GUIMENUS ACTIVE_MENU=\"STARTMENU\">\n";
    mnu << "<GUIMENULINK NAME=\"ZU_SOLO\"><TRIGGER_WINDOW_LCLICK>\"|H_Einzelspieler|\"</TRIGGER_WINDOW_LCLICK>"
           "<ACTIVATE_MENUS>\"|EINZELSPIELER_MENU|\"</ACTIVATE_MENUS></GUIMENULINK>\n";
    mnu << "<GUIMENULINK NAME=\"ZU_STATISTIK\"><TRIGGER_WINDOW_LCLICK>\"|H_Statistik|\"</TRIGGER_WINDOW_LCLICK>"
           "<ACTIVATE_MENUS>\"|STATISITKEN_MENU|\"</ACTIVATE_MENUS></GUIMENULINK>\n";
    int id = 1;
    for (const std::string& menu : fixtureMenus()) {
        mnu << "<GUIMENU NAME=\"" << menu << "\" MENU_ID=\"" << id++ << "\"";
        if (menu == "HAUPTMENU") mnu << "><GUIMENULINKS>\"|ZU_SOLO|\" \"|ZU_STATISTIK|\"</GUIMENULINKS></GUIMENU>\n";
        else mnu << "/>\n";
    }
    mnu << "</GUIMENUS></MENUS>\n";
    return mnu.str();
}

inline std::string fixtureTexts(const char* language) {
    const bool german = std::string(language) == "GER";
    std::ostringstream lng;
    lng << "<LANGUAGE" << (german ? " DEF_LANGUAGE=\"GER\"" : "") << ">\n";
    auto text = [&](const char* id, const char* value) {
        lng << "<TEXT NAME=\"" << id << "\" LANG=\"" << language << "\"> \"|" << value << "|\" </TEXT>\n";
    };
    text("NEUES_PROFIL", german ? "Neues Profil" : "New profile");
    text("PAUSE", german ? "Pause" : "Paused");
    text("CREDITS", german ? "Mitwirkende" : "Credits");
    text("VERSION", german ? "Version %d.%d" : "Version %d.%d");
    text("AUSWERTUNG", german ? "%s: %d Strafpunkte, insgesamt %d" : "%s: %d penalty points, %d in all");
    text("STATISTIKEN", german ? "Profil %s %d %d %d %d %d %d" : "Profile %s %d %d %d %d %d %d");
    lng << "</LANGUAGE>\n";
    return lng.str();
}

// Markup written as the engine's own files (UTF-16LE), so umlauts survive.
// A PROFIL element as the program saves it: every key, the given ones with
// the given values, the others as a new profile has them.
inline std::string savedProfileMarkup(const std::wstring& name,
                                      const std::vector<std::pair<std::wstring, std::wstring>>& values = {}) {
    ProfilKiv profile(name);
    XMLNode element(L"PROFIL");
    profile.writeToXml(element);
    std::wstring text = L"<PROFIL";
    for (const XMLAttribute* attribute : element.attributes) {
        std::wstring value = attribute->getValue();
        for (const auto& [key, given] : values)
            if (key == attribute->name) value = given;
        text += L" " + attribute->name + L"=\"" + value + L"\"";
    }
    return wideToUtf8(text + L"/>");
}

inline void writeMarkup(const std::string& path, const std::string& text) {
    XMLNode root;
    ASSERT_TRUE(loadXMLNode(root, utf8ToWide(text), 1)) << path;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const XMLNode& top = root.name.empty() && !root.children.empty() ? *root.children.front() : root;
    ASSERT_TRUE(saveXMLNode(top, utf8ToWide(path))) << path;
}

// One white 300 x 300 picture as "RECTS": every box cell is plain white.
inline void writeRectsTexture(const std::string& folder) {
    std::filesystem::create_directories(folder + "/Data/textures");
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 300, 300, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, 0xFFFFFFFFu);
    IMG_SavePNG(surface, (folder + "/Data/textures/rects.png").c_str());
    SDL_FreeSurface(surface);
    writeMarkup(folder + "/Data/textures/rects.tex",
                "<TEXTURES><TEXTUR2D NAME=\"RECTS\"><FILE FILENAME=\"Data\\textures\\rects.png\"/>"
                "<FILE_INFO Format=\"A8R8G8B8\"/></TEXTUR2D></TEXTURES>");
}

class AppFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        oldDir = std::filesystem::current_path().string();
        dir = TovTest::makeTempDir("romme_app");
        ASSERT_EQ(chdir(dir.c_str()), 0);
        userFolder = dir + "/home/Romme";
        setenv("XDG_DATA_HOME", (dir + "/home").c_str(), 1);
        AppInfo::instance().refreshWorkingFolder();
        GOBRegistry::instance().reset();
        writeMarkup(dir + "/data/GUI/fixture.gui", fixtureLayout());
        writeMarkup(dir + "/data/GUI/menus.mnu", fixtureMenuFile());
        writeMarkup(dir + "/data/texte.lng", fixtureTexts("GER"));
        writeMarkup(dir + "/data/texte_eng.lng", fixtureTexts("ENG"));
        writeMarkup(dir + "/data/Namen.nam",
                    "<NAMEN ANZ_NAMEN_CPU=\"3\" ANZ_NAMEN_HUMAN=\"3\"><VORNAMEN> \"|Anna|\" \"|Bernd|\" </VORNAMEN>"
                    "<NACHNAMEN> \"|Vogel|\" </NACHNAMEN><NAMEN_CPU> \"|Rita|\" \"|Bruno|\" \"|Hilde|\" </NAMEN_CPU>"
                    "<NAMEN_HUMAN> \"|Spieler 1|\" \"|Spieler 2|\" \"|Spieler 3|\" </NAMEN_HUMAN></NAMEN>");
        writeRectsTexture(dir);

        useDisplayOfSize(1024, 768);
        platform::setWindowBackend(std::make_unique<platform::FakeWindowBackend>());
        clock.install();
        engine().resetForTests();
        // A texture list keeps the first texture of a name: an earlier test's
        // would shadow this one's files.
        D3DInterface::instance().getTextureManager().clear();
        GraphicsSystem::instance().useRecordingDevice(true);
        IntroVideo::setPlayerFactory([] { return std::make_unique<FakeIntroPlayer>(1); });
        resetSingletons();
    }

    void TearDown() override {
        resetSingletons();
        engine().resetForTests();
        IntroVideo::setPlayerFactory(nullptr);
        platform::setRenderDevice(nullptr);
        platform::FakeClock::uninstall();
        platform::setWindowBackend(nullptr);
        GOBRegistry::instance().reset();
        ASSERT_EQ(chdir(oldDir.c_str()), 0);
        AppInfo::instance().refreshWorkingFolder();
        std::filesystem::remove_all(dir);
        Logger::instance().setQuiet(false);
    }

    static void resetSingletons() {
        GUIMenuManagerN::instance().clear();
        GUISystem::instance().clear();
        NamenManagerKiv::instance().clear();
        StyleManagerKiv::instance().clear();
        TastaturLayoutManager::instance().clear();
        ProfilManagerKiv::destroyInstance();
        // A program's process starts its sounds once; started again in this
        // process, the engine would add the same sounds to the last start's.
        SoundManager::instance().shutdown();
    }

    static VelkorEngine& engine() { return VelkorEngine::instance(); }

    // The user's profile file with one profile, the active one.
    void writeProfile(const std::string& name, const std::string& attributes = "") {
        std::filesystem::create_directories(userFolder);
        writeMarkup(userFolder + "/profile.prf", "<PROFILE ACTIVE_PROFIL=\"" + name + "\"><PROFIL NAME=\"" + name +
                                                     "\"" + attributes + "/></PROFILE>");
    }

    // A display whose desktop and only mode have that size.
    static void useDisplayOfSize(unsigned width, unsigned height) {
        TovTest::useStandInAdapter({{width, height}}, width, height);
    }

    // The program started again in this process on the same user folder.
    void prepareRestart() {
        resetSingletons();
        engine().resetForTests();
        GOBRegistry::instance().reset();
        platform::setWindowBackend(std::make_unique<platform::FakeWindowBackend>());
        D3DInterface::instance().getTextureManager().clear();
        GraphicsSystem::instance().useRecordingDevice(true);
    }

    // A second start from the same program files, in the same process, with
    // a fresh user folder.
    void startAgain() {
        std::filesystem::remove_all(userFolder);
        resetSingletons();
        engine().resetForTests();
        GOBRegistry::instance().reset();
        platform::setWindowBackend(std::make_unique<platform::FakeWindowBackend>());
        GraphicsSystem::instance().useRecordingDevice(true);
    }

    // The program's packed data in place of the fixture's files; false when
    // the build packed none.
    bool usePackedData() {
        const std::string archive = CG_BINARY_DIR "/bin/romme/romme.gob";
        if (!std::filesystem::exists(archive)) return false;
        std::filesystem::remove_all(dir + "/data");
        std::filesystem::remove_all(dir + "/Data");
        std::filesystem::copy_file(archive, dir + "/romme.gob");
        return true;
    }

    // Runs the program; body runs inside the loop and may quit it.
    int runProgram(const std::function<void(QuendalRommeKiv&)>& body) {
        RommeProgramOptions options;
        options.app.slideshowMs = 10;
        options.app.seed = seed;
        options.drive = [&](QuendalRommeKiv& running) {
            app = &running;
            if (!engine().beginRun()) return -1;
            pass();
            body(running);
            if (engine().isRunning()) engine().requestExit(0);
            while (engine().runPass()) {
            }
            app = nullptr;
            return engine().endRun();
        };
        return runRommeProgram("", options);
    }

    // How a case opens on the program's packed menus: the user's profile
    // written first, then, on the main menu, a press on a language's button
    // and the solo rules' computer players set (0: as they are).
    struct Opening {
        const char* profile = nullptr;
        const wchar_t* language = nullptr;
        int computerPlayers = 0;
    };

    // Runs the program opened so, body after the opening; false, with body not
    // run, when the archive holds no menus yet (the case is then skipped).
    bool runFromTheMainMenu(const Opening& opening, const std::function<void(QuendalRommeKiv&)>& body) {
        if (opening.profile) writeProfile(opening.profile);
        bool menusLoaded = false;
        runProgram([&](QuendalRommeKiv& running) {
            menusLoaded = GUIMenuManagerN::instance().findMenu(L"HAUPTMENU") != nullptr;
            if (!menusLoaded) return;
            if (opening.language) press(opening.language);
            if (opening.computerPlayers > 0) running.rules().soloCpuPlayers = opening.computerPlayers;
            body(running);
        });
        return menusLoaded;
    }

    // One loop pass, 20 ms on.
    void pass(int count = 1) {
        for (int i = 0; i < count; ++i) {
            clock.now += 20;
            engine().runPass();
        }
    }

    // As pass(count), but done once the program tells that nothing but input changes
    // the picture for longer than the passes left: those would leave everything as it is.
    void passUntilAtRest(int count) {
        for (int left = count; left > 0; --left) {
            if (app && app->stillSeconds() > left * 0.020) return;
            pass();
        }
    }

    static bool anyCardMoving(RommeKiv& game) {
        for (KarteKiv* card : game.karteList())
            if (card->isMoving()) return true;
        return false;
    }

    // Starts a solo game and passes until its dealt cards are in flight;
    // null when no game came or no card moved.
    RommeKiv* dealtTableInFlight(QuendalRommeKiv& running) {
        running.startSoloGame();
        RommeKiv* game = running.getGame();
        if (!game) return nullptr;
        for (int i = 0; i < 400 && !anyCardMoving(*game); ++i) pass();
        pass(3);
        return anyCardMoving(*game) ? game : nullptr;
    }

    // The screen as it stands, drawn anew and read back from the device.
    static std::vector<uint8_t> drawnAnew(QuendalRommeKiv& app) {
        engine().requestRedraw();
        app.onRender();
        std::vector<uint8_t> pixels;
        platform::RenderDevice* device = D3DInterface::instance().getDevice();
        EXPECT_TRUE(device && device->readPixels(pixels));
        return pixels;
    }

    // Passes until the user is to play and no card moves.
    void passUntilTheUsersTurn(RommeKiv& game) {
        for (int i = 0; i < 4000; ++i) {
            PlayerKiv* current = game.getCurrentPlayer();
            if (current && current->isHuman() && !anyCardMoving(game)) break;
            pass();
        }
    }

    static GUIWindow* windowById(const std::wstring& userId) {
        std::vector<GUIWindow*> windows;
        GUISystem::instance().collectAllWindows(windows);
        for (GUIWindow* window : windows)
            if (window->getUserId() == userId) return window;
        return nullptr;
    }

    // Presses and releases the primary button at the window's centre.
    void click(const std::wstring& userId) { clickCentre(userId, true); }
    // The same click by the mouse's signals alone: the loop runs no pass for it.
    void clickWithoutPass(const std::wstring& userId) { clickCentre(userId, false); }
    void clickCentre(const std::wstring& userId, bool passes) {
        GUIWindow* window = windowById(userId);
        ASSERT_NE(window, nullptr) << wideToUtf8(userId);
        const FloatRect& rect = window->rect();
        MouseState& mouse = DirectInputInterface::instance().getInputStates().mouse;
        mouse.x = (rect.left + rect.right) / 2;
        mouse.y = (rect.top + rect.bottom) / 2;
        mouse.onAxis.emit(mouse, ACHSE_X);
        mouse.onButtonPressed.emit(mouse, MB_LEFT);
        if (passes) pass();
        mouse.onButtonReleased.emit(mouse, MB_LEFT);
        if (passes) pass();
    }

    // A click on the window with that user id as the GUI reports it, without
    // waiting for the menus' blends to bring the window in place.
    void press(const std::wstring& userId) {
        GUIWindow* window = windowById(userId);
        ASSERT_NE(window, nullptr) << wideToUtf8(userId);
        window->leftClicked.emit(*window);
        pass();
    }

    static std::wstring activeMenu() {
        GUIMenuN* menu = GUIMenuManagerN::instance().getActiveMenu();
        return menu ? menu->getName() : L"";
    }

    static std::wstring labelText(const std::wstring& name) {
        GUIWindow* window = GUISystem::instance().findWindow(name);
        if (auto* label = dynamic_cast<GUILabel*>(window)) return label->getText();
        return L"<none>";
    }

    std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }

    platform::FakeClock clock;
    std::string oldDir, dir, userFolder;
    QuendalRommeKiv* app = nullptr;
    unsigned seed = 4711; // the random sequence, and with it every deal
};

} // namespace RommeAppTest
