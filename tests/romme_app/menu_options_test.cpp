// The options menu: clamps, check marks, the card preview and the display
// mode trial kept, refused and timed out on a device with a fake adapter.
#include "DisplayAdapter.h"
#include "DisplayDevice.h"
#include "EngineConfig.h"
#include "EngineWindow.h"
#include "KartensetKiv.h"
#include "OptionenMenuKiv.h"
#include "SoundManager.h"
#include "VelkorClock.h"
#include "WindowSystem.h"
#include "menu_fixture.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace menutest;

namespace {

D3DDISPLAYMODE mode(uint32_t width, uint32_t height) {
    D3DDISPLAYMODE m;
    m.Width = width;
    m.Height = height;
    m.RefreshRate = 60;
    m.Format = D3DFMT_X8R8G8B8;
    return m;
}

std::wstring arrows(const std::wstring& row) { return button(L"O_" + row + L"_LEFT") + button(L"O_" + row + L"_RIGHT"); }

class OptionsMenuTest : public MenuFixture {
protected:
    void SetUp() override {
        MenuFixture::SetUp();
        auto adapterOwned = std::make_unique<platform::FakeDisplayAdapter>();
        for (auto [width, height] : {std::pair{1024u, 768u}, {1280u, 720u}, {1920u, 1080u}})
            adapterOwned->allModes.push_back(mode(width, height));
        // Adapter, window backend and clock are replaced before initDevice, so the device starts
        // up on the fakes.
        platform::setDisplayAdapter(std::move(adapterOwned));
        platform::setWindowBackend(std::make_unique<platform::FakeWindowBackend>());
        clock.install();
        config.searchFormats = {L"D3DFMT_X8R8G8B8"};
        config.skipAfterFormats = {};
        config.useIncludeResList = true;
        config.includeRes = {{1024, 768}, {1280, 720}};
        config.trialTimeMs = 15000;
        device.setConfig(&config);
        // Both callbacks report success and do nothing else, so creating or resetting the device
        // touches no graphics hardware.
        device.createBackend = [](DisplayConfig&) { return true; };
        device.resetBackend = [](DisplayConfig&) { return true; };
        ASSERT_TRUE(device.initDevice(config));

        StyleManagerKiv& styles = StyleManagerKiv::instance();
        styles.clear();
        // Seven sets here and six styles below fix the upper ends in the clamp test: index 6 for
        // sets, 5 for styles.
        for (int set = 1; set <= 7; ++set) {
            XMLNode root;
            ASSERT_TRUE(loadXMLNode(root, L"<KARTENSET NAME=\"Satz" + std::to_wstring(set) + L"\"/>", 1));
            auto* kartenset = new KartensetKiv(top(root));
            styles.addKartenset(kartenset);
            // The test gives up a reference once the set is handed over and does not use the
            // pointer again.
            kartenset->decRefCount();
        }
        XMLNode styleRoot;
        ASSERT_TRUE(loadXMLNode(styleRoot,
                                L"<STYLES><STYLE NAME=\"A\"/><STYLE NAME=\"B\"/><STYLE NAME=\"C\"/><STYLE NAME=\"D\"/>"
                                L"<STYLE NAME=\"E\"/><STYLE NAME=\"F\"/></STYLES>",
                                1));
        styles.loadStyles(top(styleRoot));
        styles.cardSignal.connect(&relayouts, &Counter::count);

        std::wstring windows = label(L"O_Resolution_Label") + button(L"O_KartenSet") + label(L"O_KartenSet_Nr") +
                               button(L"O_Kartenstyle") + button(L"O_Backtype") + button(L"O_Background") +
                               button(L"O_Sound", L"FMT_SOUND") + button(L"O_Music", L"FMT_MUSIK") +
                               label(L"US_LABEL", L"FMT_TRIAL") + plainWindow(L"O_ReiterAllgemein") +
                               plainWindow(L"O_ReiterOptik") + button(L"O_ReiterAllgButton") +
                               button(L"O_ReiterOptikButton");
        for (const wchar_t* row : {L"Vollbild", L"Resolution", L"KartenSet", L"Kartenstyle", L"Backtype",
                                   L"Background", L"Sound", L"Music", L"Schatten"})
            windows += arrows(row);
        loadLayout(windows, {L"HAUPTMENU", L"OPTIONEN_MENU", L"USE_SETTINGS_MENU", L"WARNINGMENU"});
        loadTexts({{L"FMT_SOUND", L"Effekte %d%%", L"Effects %d%%"},
                   {L"FMT_MUSIK", L"Musik %d%%", L"Music %d%%"},
                   {L"FMT_TRIAL", L"Noch %.0f Sekunden", L"%.0f seconds left"},
                   {L"KARTEN_SET_NR", L"Kartensatz %d", L"Card set %d"}});
        for (const wchar_t* name : {L"CO_Checkbutton", L"CO_Checkbutton_M"}) addTexture(name);
        for (int style = 1; style <= 6; ++style) addTexture(L"KARTENSTYLE_" + std::to_wstring(style));
        // One fewer than in German: style index 5 has no English picture, which lets the fallback
        // to KARTENSTYLE_6 be tested.
        for (int style = 1; style <= 5; ++style) addTexture(L"KARTENSTYLE_" + std::to_wstring(style) + L"_eng");

        options = std::make_unique<OptionenMenuKiv>(gui(), menus(), language, textures, device, styles, store());
        // Eleven pictures, HG0 to HG10, for background values 0 to 9. The picture shown is one
        // further than the value, 5 giving HG6, so the highest value still has one.
        for (int background = 0; background <= 10; ++background)
            options->backgroundTextures.push_back(addTexture(L"HG" + std::to_wstring(background)));
        options->storeKartenPositions = [this] { ++stored; };
        options->restoreKartenPositions = [this] { ++restored; };
        options->readDisplayState();
        options->connectOptionRows();
        options->connectTrialSignals();
        menus().activateMenu(L"HAUPTMENU", -1);
        menus().activateMenu(L"OPTIONEN_MENU", -1);
    }
    void TearDown() override {
        // Goes first, since options was built on the GUI, the menus, the device and the style
        // manager. The steps after it empty or take away what it works with, ending with the
        // fixture's own TearDown.
        options.reset();
        StyleManagerKiv::instance().clear();
        platform::FakeClock::uninstall();
        window.destroy();
        platform::setWindowBackend(nullptr);
        platform::setDisplayAdapter(nullptr);
        MenuFixture::TearDown();
    }
    std::wstring textureOf(const std::wstring& name, bool background) {
        // The window has to be in the layout, as found is used without a check; a dash means that
        // it has no texture of the kind asked for.
        GUIWindow* found = gui().findWindow(name);
        Texture2D* texture = background ? found->getDrawOptions().getBackgroundTexture()
                                        : found->getDrawOptions().getNormalTexture();
        return texture ? texture->getName() : L"-";
    }
    struct Counter : sigslot::has_slots {
        int calls = 0;
        void count() { ++calls; }
    } relayouts;

    // The order of these members matters. config takes the address of window, and device is given
    // the address of config in SetUp. Members are destroyed in reverse, so options and device go
    // before what they point to.
    platform::FakeClock clock;
    EngineWindow window;
    DisplayConfig config{&window};
    DisplayDevice device;
    std::unique_ptr<OptionenMenuKiv> options;
    int stored = 0;
    int restored = 0;
};

} // namespace

// Each row puts a value in place, clicks an arrow and reads the outcome. Sound and music move by
// 10, so 95 to the right would be 105 and ends at 100, and 5 to the left ends at 0, not -5. The
// card rows set the style manager but read the profile, so they also check that a click reaches
// the profile.
TEST_F(OptionsMenuTest, OptionsStepAndClampWithoutWrapping) {
    auto* profile = new ProfilKiv(L"Anna");
    store().addProfil(profile);
    StyleManagerKiv& styles = StyleManagerKiv::instance();
    struct Case {
        const wchar_t* clicked;
        std::function<void()> before;
        std::function<int()> value;
        int expected;
    } cases[] = {
        {L"O_Sound_RIGHT", [&] { profile->setSound(95); }, [&] { return profile->getSound(); }, 100},
        {L"O_Sound_LEFT", [&] { profile->setSound(5); }, [&] { return profile->getSound(); }, 0},
        {L"O_Music_RIGHT", [&] { profile->setMusic(95); }, [&] { return profile->getMusic(); }, 100},
        {L"O_Music_LEFT", [&] { profile->setMusic(50); }, [&] { return profile->getMusic(); }, 40},
        {L"O_Background_RIGHT", [&] { profile->setBG(9); }, [&] { return int(profile->getBG()); }, 9},
        {L"O_Background_LEFT", [&] { profile->setBG(0); }, [&] { return int(profile->getBG()); }, 0},
        {L"O_Background_RIGHT", [&] { profile->setBG(4); }, [&] { return int(profile->getBG()); }, 5},
        {L"O_KartenSet_RIGHT", [&] { styles.setKartenset(6); }, [&] { return profile->getKartenset(); }, 6},
        {L"O_KartenSet_LEFT", [&] { styles.setKartenset(0); }, [&] { return profile->getKartenset(); }, 0},
        {L"O_Kartenstyle_RIGHT", [&] { styles.setStyle(5); }, [&] { return profile->getKartenanordnung(); }, 5},
        {L"O_Kartenstyle_LEFT", [&] { styles.setStyle(3); }, [&] { return profile->getKartenanordnung(); }, 2},
        {L"O_Backtype_RIGHT", [&] { styles.setBackType(3); }, [&] { return profile->getDeckblatt(); }, 3},
        {L"O_Backtype_LEFT", [&] { styles.setBackType(0); }, [&] { return profile->getDeckblatt(); }, 0},
        {L"O_Resolution_RIGHT", [&] { options->pendingDisplayMode = 2; }, [&] { return options->pendingDisplayMode; },
         2},
        {L"O_Resolution_LEFT", [&] { options->pendingDisplayMode = 0; }, [&] { return options->pendingDisplayMode; },
         0},
    };
    ASSERT_EQ(options->displayModes.size(), 3u); // the two listed and the desktop
    for (const Case& c : cases) {
        c.before();
        click(c.clicked);
        EXPECT_EQ(c.value(), c.expected) << std::string(c.clicked, c.clicked + wcslen(c.clicked));
    }
    // These checks rest on the last row that touched each setting: mode 0, music 40, sound 0, set
    // 0, style 2 and background 5. Card set and style are shown counting from 1, hence Kartensatz
    // 1 and KARTENSTYLE_3. Adding or moving rows can change what is expected here.
    EXPECT_EQ(textOf(L"O_Resolution_Label"), L"1024x768 60 Hz");
    EXPECT_EQ(textOf(L"O_Music"), L"Musik 40%");
    EXPECT_DOUBLE_EQ(SoundManager::instance().getSoundVolume(), profile->getSound() / 100.0) << "applied at once";
    EXPECT_EQ(textOf(L"O_KartenSet_Nr"), L"Kartensatz 1");
    EXPECT_EQ(textureOf(L"O_Kartenstyle", false), L"KARTENSTYLE_3");
    // English shows the previews named in English; a missing one falls back to the German picture.
    ASSERT_TRUE(language.setLanguage(L"ENG"));
    for (const auto& [style, expected] : {std::pair{2, L"KARTENSTYLE_3_eng"}, {5, L"KARTENSTYLE_6"}}) {
        // Setting the style directly passes by the click handler, so the labels have to be
        // refreshed by hand.
        styles.setStyle(style);
        options->refreshOptionLabels();
        EXPECT_EQ(textureOf(L"O_Kartenstyle", false), expected);
    }
    ASSERT_TRUE(language.setLanguage(L"GER"));
    styles.setStyle(2);
    options->refreshOptionLabels();
    EXPECT_EQ(textureOf(L"O_Background", false), L"HG6");
    EXPECT_GE(relayouts.calls, 2) << "a style change re-lays the cards";

    // With an empty mode list the index stays put.
    options->displayModes.clear();
    options->pendingDisplayMode = 0;
    click(L"O_Resolution_RIGHT");
    EXPECT_EQ(options->pendingDisplayMode, 0);
}

// The two arrows work as one switch: a click on either flips the value, and the _M texture marks
// the side that now holds. With fullscreen off that is LEFT, after one click RIGHT. The pending
// fullscreen value sits in the options object and works without a profile, while sound and shadows
// are kept in the profile.
TEST_F(OptionsMenuTest, TogglesSwapTheirCheckMarksAndNeedAProfileForItsRows) {
    EXPECT_FALSE(options->pendingFullscreen);
    EXPECT_EQ(textureOf(L"O_Vollbild_LEFT", false), L"CO_Checkbutton_M");
    click(L"O_Vollbild_LEFT");
    EXPECT_TRUE(options->pendingFullscreen) << "either arrow toggles";
    EXPECT_EQ(textureOf(L"O_Vollbild_LEFT", false), L"CO_Checkbutton");
    EXPECT_EQ(textureOf(L"O_Vollbild_RIGHT", false), L"CO_Checkbutton_M");
    EXPECT_EQ(gui().findWindow(L"O_Vollbild_RIGHT")->getDrawOptions().getMarkTexture()->getName(), L"CO_Checkbutton_M")
        << "hovering shows the same state";
    click(L"O_Vollbild_LEFT");
    EXPECT_FALSE(options->pendingFullscreen);

    // No profile: the profile rows neither change nor show anything.
    click(L"O_Sound_RIGHT");
    click(L"O_Schatten_RIGHT");
    EXPECT_EQ(textOf(L"O_Sound"), L"Effekte %d%%") << "still the layout's text";
    EXPECT_EQ(textureOf(L"O_Schatten_LEFT", false), L"-");

    auto* profile = new ProfilKiv(L"Anna");
    store().addProfil(profile);
    // Set without a click. The click on RIGHT then turns true into false although RIGHT is the
    // side for shadows, so the arrow flips the value rather than choosing its own side.
    profile->setSchatten(true);
    click(L"O_Schatten_RIGHT");
    EXPECT_FALSE(profile->getSchatten());
    EXPECT_EQ(textureOf(L"O_Schatten_LEFT", false), L"CO_Checkbutton_M") << "LEFT stands for no shadows";
    click(L"O_Schatten_LEFT");
    EXPECT_TRUE(profile->getSchatten());
    EXPECT_EQ(textureOf(L"O_Schatten_RIGHT", false), L"CO_Checkbutton_M");
}

TEST_F(OptionsMenuTest, PreviewStepsOnceASecondThroughValuesAndSuits) {
    // 0.6 stays below a second; 0.5 more makes 1.1 and moves the value on by one.
    options->updatePreview(0.6);
    EXPECT_EQ(options->previewValue, 0);
    options->updatePreview(0.5);
    EXPECT_EQ(options->previewValue, 1);
    // Added to the elapsed time, NaN would make later comparisons false and stop the preview for
    // good, and -5 would hold it up for five seconds.
    options->updatePreview(std::numeric_limits<double>::quiet_NaN());
    options->updatePreview(-5.0);
    EXPECT_EQ(options->previewValue, 1) << "a broken frame time is ignored";
    // A suit has fourteen values, 0 to 13. From 1, thirteen steps arrive at 14, which becomes
    // value 0 of the next suit.
    for (int second = 0; second < 13; ++second) options->updatePreview(1.0);
    EXPECT_EQ(options->previewValue, 0);
    EXPECT_EQ(options->previewSuit, 1);
    // Three more rounds of fourteen steps take the suit from 1 to 4, which wraps to 0.
    for (int second = 0; second < 14 * 3; ++second) options->updatePreview(1.0);
    EXPECT_EQ(options->previewValue, 0);
    EXPECT_EQ(options->previewSuit, 0) << "after the fourth suit the first comes again";
}

// The arrow click changes just the pending mode; applyDisplayMode then switches the device and
// opens USE_SETTINGS_MENU, and an answer or the clock ends the trial. Keeping it leads to mode 1
// and the main menu, while refusal and timeout both go back to mode 0 and the options menu.
TEST_F(OptionsMenuTest, ModeTrialKeptRefusedAndTimedOut) {
    ASSERT_EQ(options->currentDisplayMode, 0);
    // Nothing changed: the menu is left without a trial.
    options->applyDisplayMode();
    EXPECT_EQ(currentMenu(), L"HAUPTMENU");
    EXPECT_EQ(stored, 0);

    struct Case {
        const char* label;
        std::function<void()> answer;
        int mode;
        const wchar_t* menu;
    } cases[] = {
        {"kept", [&] { options->endModeTrial(true); }, 1, L"HAUPTMENU"},
        {"refused", [&] { options->endModeTrial(false); }, 0, L"OPTIONEN_MENU"},
        {"timed out",
         [&] {
             // With the 3000 ms already spent the total is 18001, beyond the trial time of 15000.
             // Moving the clock is not enough: updateModeTrial has to be called to notice it.
             clock.now += 15001;
             device.updateModeTrial();
         },
         0, L"OPTIONEN_MENU"},
    };
    for (const Case& c : cases) {
        // The kept row leaves the device at 1280x720, so each row ends the trial, goes back to
        // 1024x768 and has options read that state again. The counters are cleared after these
        // steps, so hook calls made by them do not count.
        device.endModeTrial(false);
        device.changeDisplayMode(mode(1024, 768), 0, false);
        options->readDisplayState();
        menus().activateMenu(L"OPTIONEN_MENU", -1);
        stored = restored = 0;

        click(L"O_Resolution_RIGHT");
        options->applyDisplayMode();
        EXPECT_EQ(currentMenu(), L"USE_SETTINGS_MENU") << c.label;
        EXPECT_EQ(device.getScreenWidth(), 1280u) << c.label;
        // Already the new mode while the question is still open, so a refusal has to put the old
        // index back.
        EXPECT_EQ(options->currentDisplayMode, 1) << c.label;
        EXPECT_EQ(stored, 1) << c.label;
        clock.now += 3000;
        device.updateModeTrial();
        // 15000 minus 3000 leaves 12000 ms, which the format prints as 12 whole seconds.
        EXPECT_EQ(textOf(L"US_LABEL"), L"Noch 12 Sekunden") << c.label;

        c.answer();
        EXPECT_EQ(currentMenu(), c.menu) << c.label;
        EXPECT_EQ(options->currentDisplayMode, c.mode) << c.label;
        // Pending has to follow current, or the next apply would see a difference and start
        // another trial.
        EXPECT_EQ(options->pendingDisplayMode, c.mode) << c.label;
        EXPECT_EQ(textOf(L"O_Resolution_Label"), c.mode ? L"1280x720 60 Hz" : L"1024x768 60 Hz") << c.label;
        EXPECT_EQ(restored, 2) << c.label << ": after the change and after the trial";
    }
}
