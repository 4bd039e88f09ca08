#pragma once
// The Doppelkopf program's application object: start-up, the frame, menu changes,
// music and the one button-click dispatcher. Screens of the program are built by
// builder methods; screens that live elsewhere plug in through ScreenHooks.

#include "app/KnopfTabelle.h"
#include "core/TovApplication.h"
#include "core/TovGeometry.h"
#include "gui/TovWindowDesign.h"
#include "view/KartenDecodeAhead.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace TovEngine {
class TovTextureManager;
class TovTextureRegion;
class TovMenu;
class TovWindow;
class TovButton;
class TovLabel;
class TovInputLabel;
class TovMusicPlayer;
class TovRadioGroup;
class TovStillLayer;
} // namespace TovEngine
namespace profile {
class ProfilDaten;
class KartenTexturSet;
class Spielstand;
} // namespace profile
namespace model {
class Partie;
class Player;
class SimpleSpielAuswertung;
} // namespace model
namespace view {
class PartieView;
struct DkKartenModell;
template <class M> class BasicKarteView;
} // namespace view

class TutorialManager;

using TovEngine::TovColor;
using TovEngine::TovPoint;
using TovEngine::TovRect;

// Operations of screens built outside the application core. An unset entry is
// logged once per call and skipped, so the program runs without those screens.
struct ScreenHooks {
    // Builders by their method name ("buildIngameMenu", "buildOptionsMenu", ...).
    std::unordered_map<std::string, std::function<void()>> builders;

    std::function<void(const profile::Spielstand*, bool)> startIngame;
    std::function<void()> endMatch;
    // (text or key, menu, whether it is a key, literal text)
    using HintShower = std::function<void(const std::string&, TovEngine::TovMenu*, bool, const std::string&)>;
    HintShower showHint;
    HintShower showHintBig;
    std::function<void(TovEngine::TovMenu*)> closeHint;
    std::function<void()> refreshIngameMarkers;
    std::function<void()> refreshLetzterStich;
    std::function<void()> refreshSpielartPanel;
    std::function<void()> refreshPlayerPanels;
    // Takes every in-game panel, question and bubble off the table (one routine).
    std::function<void()> resetIngameOverlays;
    // Told after that routine ran (the last trick gives its cards back).
    std::function<void()> onOverlaysReset;
    std::function<void()> refreshIngameTexts;
    std::function<void()> fillAuswertungTexts;
    std::function<void(int, bool)> closeSpeechBubble;
    // The open speech bubbles laid out again (the centre message came or went).
    std::function<void()> refitSpeechBubbles;
    std::function<void(bool)> refreshOptionsTexts;
    std::function<void()> saveEditedOptions;
    std::function<void()> discardEditedOptions;
    std::function<void()> refreshRuleToggles;
    std::function<void()> showHelpImagePage;
    // The help page laid out again as the applied look draws it.
    std::function<void()> layOutHelpPage;
    std::function<void()> registerTutorials;
    std::function<void(const std::string&, double, double, double, TovPoint, TovPoint)> buildTutorialOverlays;
    std::function<void(TovEngine::TovWindow*)> onTutorialWindowShown;
    std::function<void(const std::string&)> onTutorialStarted;
    std::function<void(const std::string&)> onTutorialStep;
    std::function<void(const std::string&)> onTutorialEnded;
    // The options players page's name fields (the account field is handled here).
    std::function<void(TovEngine::TovInputLabel&)> onOptionsPlayerNameInput;
};

class QuendalDoppelkopfNeuApplication : public TovEngine::TovApplication {
public:
    using ButtonHandler = app::KnopfTabelle::Handler;

    // Installs screens of other parts of the program before start-up runs
    // (set by them once, before the application object is made).
    static std::function<void(QuendalDoppelkopfNeuApplication&)>& screenInstaller();

    explicit QuendalDoppelkopfNeuApplication(
        const TovEngine::TovApplicationSettings& settings = TovEngine::TovApplicationSettings::doppelkopf());
    ~QuendalDoppelkopfNeuApplication() override;

    // --- frame (loop overrides) ---
    void update(double frameTime) override;
    void render(TovEngine::TovRenderContext* context) override;
    uint32_t idleWaitMs() const override;
    // The deal waits for nothing but the user's card: no seat thinks, no card flies.
    bool matchWaitsForTheUsersCard() const;
    // A question to the user is open and nothing at the table moves.
    bool matchWaitsForTheUsersAnswer() const;
    // The message in the table's middle: the text of key, or hidden without one.
    void showCentreMessage(const char* key);
    bool handleMouseEvent(const TovEngine::TovMouseEvent& event, const TovEngine::TovMouseState& state) override;
    void exit() override;
    void onOrientationChanged(bool landscape);

    // --- start-up steps ---
    void loadFonts();
    void loadSounds();
    void registerVoiceOver();
    void loadNameLists();
    void buildAllMenus();
    void buildTutorialWindows();
    static std::string voiceFileName(const std::string& path);

    // --- menu changes, designs, backgrounds, music ---
    void onMenuChanged(const TovEngine::TovMenu* from, const TovEngine::TovMenu* to);
    void onMenuEntered(const TovEngine::TovMenu* from, const TovEngine::TovMenu* to);
    void applyGuiDesign();
    void rebindDesignTextures();
    TovEngine::TovTextureRegion* findDesignTexture(const std::string& name);
    void applyIngameBackground(int index);
    void applyOptions(const profile::ProfilDaten& profil);
    void onFocusChanged(int type);
    void onPlayerCardPlayed(model::Player& player);
    void updateSoundVolume();
    void updateMusic(double dt);

    // --- buttons ---
    void onButtonClicked(TovEngine::TovButton& button);
    // First registration of a name wins; later ones are listed in shadowedButtons().
    void registerButton(const std::string& name, ButtonHandler handler);
    // Names starting with prefix that have no exact handler.
    void registerButtonPrefix(const std::string& prefix, ButtonHandler handler);
    bool hasButtonHandler(const std::string& name) const;
    // Set by checks that walk every screen: a click is reported here (with whether a
    // handler is registered for it) instead of running that handler.
    std::function<void(TovEngine::TovButton&, bool)> clickProbe;
    void connectButton(TovEngine::TovButton* button);
    // Click point on the right half: +1, else -1.
    static int clickStep(const TovEngine::TovButton& button);

    // --- screen construction (menu/) ---
    TovEngine::TovLabel* createTextLabel(const TovRect& normal, const TovRect& normalHori, int layer,
                                         const TovColor& colour, const std::string& name, const std::string& key);
    TovEngine::TovLabel* createIngameTextLabel(const TovRect& normal, const TovRect& normalHori,
                                               const TovColor& colour, int layer, const std::string& name,
                                               const std::string& key);
    TovEngine::TovInputLabel* createInputLabel(const TovRect& normal, const TovRect& normalHori,
                                               const std::string& name, const std::string& key1,
                                               const std::string& key2);
    // A texture layer "normal" of the named region (none when the sheet lacks it).
    void setLayer(TovEngine::TovWindowDesign& design, const std::string& layer, const std::string& texture);
    TovEngine::TovWindow* buildGrayOverlay(TovEngine::TovWindow* overlay, int layer);

    void buildMainMenu();
    void buildAccountMenu();
    void buildAccountDeleteOverlay();
    void buildCreditsMenu();
    void buildStatisticsMenu();
    void buildStatisticsDeleteOverlay();
    void refreshMainBackground();
    void refreshAccountPlayersPanel();
    void refreshStatisticsText();
    void onPlayerNameInput(TovEngine::TovInputLabel& label);

    // --- operations of other screens (through the hooks) ---
    void startIngame(const profile::Spielstand* saved, bool fresh);
    void endMatch();
    void showHint(const std::string& text, TovEngine::TovMenu* menu, bool isKey, const std::string& literal);
    // The larger hint window, for a text of several paragraphs (what start-up found).
    void showHintBig(const std::string& text, TovEngine::TovMenu* menu, bool isKey, const std::string& literal);
    void closeHint(TovEngine::TovMenu* menu);

    // --- helpers ---
    profile::ProfilDaten* currentProfil() const;
    bool animateMenus() const;
    std::string hori(const std::string& design) const { return landscape ? design + "_hori" : design; }
    // Switch with the current profile's AnimateMenus.
    void switchToMenu(const std::string& name);
    void openOverlay(TovEngine::TovMenu* menu, const std::string& window);
    void closeOverlay(TovEngine::TovMenu* menu);
    // Writes the profiles; a failure is shown to the user (in menu, else the
    // current menu, else the main menu) and returned.
    bool saveProfiles(TovEngine::TovMenu* menu = nullptr);
    // Tells the user what loading the profiles found (a file set aside, one
    // that cannot be read, an unusable folder).
    void showProfileProblems();
    // A message outside the menus (no fonts, or the loop has ended): standard
    // error, and a system message box when a real display is open.
    void showSystemMessage(const std::string& text) const;
    void moveWindow(const std::string& window, const std::string& design);
    void setLabelKey(const std::string& label, const std::string& key);

    // --- members (roles as in the start-up order) ---
    std::array<TovEngine::TovTextureManager*, 2> designSheets{{nullptr, nullptr}};
    int designSheetCount = 1;
    int currentDesignIndex = 0;
    TovEngine::TovTextureManager* currentDesignSheet = nullptr;
    TovEngine::TovTextureManager* ingameSheet = nullptr;
    TovEngine::TovTextureManager* splashSheet = nullptr;

    int backgroundCount = 13;
    int backgroundIndex = 0;
    TovEngine::TovTextureRegion* ingameBackgroundRegion = nullptr;
    TovEngine::TovTextureRegion* ingameBackgroundRegionHori = nullptr;
    int ruleCount = 49;

    TovEngine::TovMenu* menuMain = nullptr;
    TovEngine::TovMenu* menuIngame = nullptr;
    TovEngine::TovMenu* menuAccount = nullptr;
    TovEngine::TovMenu* menuStatistics = nullptr;
    TovEngine::TovMenu* menuOptions = nullptr;
    TovEngine::TovMenu* menuHelp = nullptr;
    std::array<TovEngine::TovWindow*, 4> optionsPages{{nullptr, nullptr, nullptr, nullptr}};
    TovEngine::TovWindow* optionsTabWindow = nullptr;
    std::unique_ptr<TovEngine::TovRadioGroup> radioGroup1;
    std::unique_ptr<TovEngine::TovRadioGroup> radioGroup2;

    model::Partie* partie = nullptr;
    view::PartieView* partieView = nullptr;
    profile::KartenTexturSet* kartenTexturSet = nullptr;
    std::unique_ptr<model::SimpleSpielAuswertung> lastAuswertung;
    TutorialManager* tutorialManager = nullptr;

    TovEngine::TovMusicPlayer* musicPlayer = nullptr;
    double musicLevel = 0.0;
    int musicFadeState = 0;
    int musicTrack = 2;
    bool musicPausedByFocus = false;
    bool musicSituationKnown = false;
    bool musicSituation = false;

    std::vector<std::string> menNames;
    std::vector<std::string> womenNames;
    bool active = true;

    // In-game, options and tutorial state kept for the screens.
    bool inGame = false;
    bool paused = false;
    bool optionsOpen = false;
    bool helpOpen = false;
    bool letzterStichShown = false;
    bool punkteTabelleShown = false;
    bool auswertungShown = false;
    bool spielwahlShown = false;
    bool chatShown = false;
    bool buttonBarOpen = false;
    bool spielwahlForChoose = false;
    int pendingFrageJaNein = 0;
    int pendingFrage123 = 0;
    int optionsResult = 0;
    profile::ProfilDaten* editedProfil = nullptr;
    std::array<std::array<double, 4>, 2> speechBubbleTimers{{{-1.0, -1.0, -1.0, -1.0}, {-1.0, -1.0, -1.0, -1.0}}};
    // Of a pass's frame time, the seconds that passed before the timer's bubble was first
    // drawn (infinite from its opening to its first pass): a bubble's time counts from the
    // frame that first shows it, not from a computer's search that held the loop meanwhile.
    std::array<std::array<double, 4>, 2> speechBubbleUnshownTime{};
    double redealCountdown = -1.0;

    // Drag state of the card table (ingame::KartenTisch).
    bool mouseHeld = false;
    TovPoint mousePosition{-1.0, -1.0};
    view::BasicKarteView<view::DkKartenModell>* grabbedKarteView = nullptr;
    int grabbedIndex = -1;
    bool dragging = false;
    TovPoint pressPosition{0.0, 0.0};
    TovPoint grabbedStartPosition{0.0, 0.0};
    bool overDropZone = false;
    TovRect dropZone{0.1f, 0.3f, 0.9f, 0.6f};
    TovRect dropZoneHori{0.27f, 0.15f, 0.73f, 0.48f};

    ScreenHooks hooks;

    // Set by exit(): the profiles are saved and gone; nothing may make them again.
    bool exited = false;

    // Start-up record, for checks of the fixed order.
    std::vector<std::string> startupSteps;
    // Names registered again after their first handler (each button has one handler).
    const std::vector<std::string>& shadowedButtons() const { return buttons.doppelt(); }
    // Set when start-up could not finish (no usable archive); the program ends non-zero.
    std::string startupError;
    // The profiles could not be written at exit.
    bool exitSaveFailed = false;
    // Start-up problems waiting for the main menu to be in view.
    std::string pendingProblemText;

private:
    void showHintThrough(const ScreenHooks::HintShower& shower, const std::string& text, TovEngine::TovMenu* menu,
                         bool isKey, const std::string& literal);
    void registerCoreButtons();
    void stepMatch(double dt);
    void countSpeechBubbleTimers(double dt);
    // Engine tick at the start of the pass's update.
    uint32_t updateStartedAt = 0;
    void renderMenuLayer(TovEngine::TovRenderContext& ctx, int layer, const TovRect& screen);
    // Decodes the chosen in-game background (first entry to the table or the options).
    void ensureIngameBackground();
    bool ingameBackgroundShown = false;
    // The chosen cards' pictures are decoded while the main menu or the options stand, so
    // that neither the options' card previews nor the table decode them in a click's frame.
    bool cardsAheadMayList() const;
    view::KartenDecodeAhead cardsAhead;
    bool tableShown() const;
    // Background, window layer 0 and the table's lower layer: drawn, or copied from the
    // still layer while unchanged.
    void renderStillPart(TovEngine::TovRenderContext& ctx, const TovRect& screen);
    std::unique_ptr<TovEngine::TovStillLayer> stillLayer;
    void logMissing(const char* what) const;
    bool archiveUsable();
    TovEngine::TovMenu* hintMenu(TovEngine::TovMenu* preferred) const;

    app::KnopfTabelle buttons;
    std::vector<boost::signals2::scoped_connection> connections;
};
