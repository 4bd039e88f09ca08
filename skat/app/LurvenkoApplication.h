#pragma once
// The Skat program's application object outside a match: start-up, the menu
// half of the frame, the two menu looks, the one button slot and the main,
// profile, credits and statistics screens.

#include "app/KnopfTabelle.h"
#include "app/MusikBlende.h"
#include "core/TovApplication.h"
#include "core/TovGeometry.h"
#include "gfx/TovDecodeAhead.h"
#include "view/KartenDecodeAhead.h"

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TovEngine {
class TovButton;
class TovInputLabel;
class TovLabel;
class TovMenu;
class TovMusicPlayer;
class TovRadioGroup;
class TovSlider;
class TovStillLayer;
class TovTexture;
class TovTextureManager;
class TovTextureRegion;
class TovWindow;
struct TovWindowDesign;
} // namespace TovEngine
namespace profile {
class KartenTexturSet;
class SkatProfilDaten;
class SkatSpielstand;
} // namespace profile
namespace model {
class GameEvent;
inline namespace skat {
class HumanPlayer;
class Player;
class SimpleSpielAuswertung;
class SkatPartie;
} // namespace skat
} // namespace model
namespace view {
template <class M> class BasicKarteView;
inline namespace skat {
class IPartieViewHandler;
class PartieView;
struct SkatKartenModell;
} // namespace skat
} // namespace view

class LurvenkoApplication : public TovEngine::TovApplication {
public:
    using ButtonHandler = app::KnopfTabelle::Handler;

    explicit LurvenkoApplication(
        const TovEngine::TovApplicationSettings& settings = TovEngine::TovApplicationSettings::lurvenko());
    ~LurvenkoApplication() override;

    // --- frame ---
    void update(double frameTime) override;
    void render(TovEngine::TovRenderContext* context) override;
    bool handleMouseEvent(const TovEngine::TovMouseEvent& event, const TovEngine::TovMouseState& state) override;
    uint32_t idleWaitMs() const override;
    // Seconds until the running match next acts by itself (the deal's next step, a bubble
    // closing); a large value while it waits for the user or does not run.
    double secondsToNextMatchStep() const;
    void exit() override;

    // --- start-up pieces ---
    void createFonts();
    void buildAllMenus();
    void buildMainMenu();
    void buildHelpMenu();
    static size_t helpBlockCount();
    // The help's pictures of cards show the deck the table deals: German- or French-suited.
    bool helpDeckGerman() const;
    void showHelpDeck();
    // The help page laid out again, its texts measured as the current look draws them.
    void layOutHelpPage();
    // A label with its designs under the plain name and both look variants.
    TovEngine::TovLabel* createDesignTextLabel(const TovEngine::TovRect& normal, const TovEngine::TovRect& hori,
                                               int layer, const std::string& name, const std::string& key);

    // --- menu changes and the two looks ---
    void onMenuBlendInStarted(const TovEngine::TovMenu* from, const TovEngine::TovMenu* to);
    void onMenuSwitchFinished(const TovEngine::TovMenu* from, const TovEngine::TovMenu* to);
    // 0 or 1; values past either end act as that end; the variant in use changes nothing.
    void setDesignVariant(int variant);
    int designVariant() const { return currentDesignIndex; }
    // While the options page is shown, the other look's counterparts of the pictures drawn
    // are decoded off the drawing thread, so a switch of the look draws at once.
    void decodeOtherDesignAhead();
    bool otherDesignAheadPending() const;
    // Entering the table: the pictures of the in-game windows shown are decoded a few a frame
    // while the menus blend, not all in the frame that first draws them.
    void startIngameDecodeAhead();
    void stepIngameDecodeAhead();
    // The chosen cards' pictures are listed for decoding ahead while the main menu stands,
    // so the click that starts a match does not decode them.
    bool cardsAheadMayList() const;
    // The table's card faces are flattened a few cards a frame while it blends in.
    void stepFlatPicturesAhead();
    bool onIdleOptionsPage() const;
    // Leaving the options: the look not chosen gives its pictures back.
    void releaseOtherDesign();
    // The region from the current look's sheet; none (with a log line) when it lacks it.
    TovEngine::TovTextureRegion* findDesignTexture(const std::string& name);
    void setLayer(TovEngine::TovWindowDesign& design, const std::string& layer, const std::string& texture);
    void addGameSymbolDesigns(TovEngine::TovWindow* window, TovEngine::TovWindowDesign design);

    // --- buttons ---
    void onButton(TovEngine::TovButton& button);
    void registerButton(const std::string& name, ButtonHandler handler);
    bool hasButtonHandler(const std::string& name) const { return buttons.has(name); }
    void connectButton(TovEngine::TovButton* button);
    static int clickStep(const TovEngine::TovButton& button);

    // --- labels and overlays the shared screens ask for ---
    TovEngine::TovLabel* createTextLabel(const TovEngine::TovRect& normal, const TovEngine::TovRect& hori, int layer,
                                         const TovEngine::TovColor& colour, const std::string& name,
                                         const std::string& key);
    TovEngine::TovInputLabel* createInputLabel(const TovEngine::TovRect& normal, const TovEngine::TovRect& hori,
                                               const std::string& name, const std::string& key1,
                                               const std::string& key2);
    TovEngine::TovWindow* buildGrayOverlay(TovEngine::TovWindow* overlay, int layer);

    // --- hints ---
    void showHint(const std::string& text, TovEngine::TovMenu* menu, bool isKey);
    // The larger hint window, for a text of several paragraphs (what start-up found).
    void showHintBig(const std::string& text, TovEngine::TovMenu* menu, bool isKey);
    void hideHint(TovEngine::TovMenu* menu);

    // --- helpers ---
    profile::SkatProfilDaten* currentProfil() const;
    bool animateMenus() const;
    void switchToMenu(const std::string& name);
    bool saveProfiles(TovEngine::TovMenu* menu = nullptr);
    void refreshAccountMenu();
    void refreshStatisticsMenu();

    // --- the options' working copy ---
    // A new copy of the current profile (an earlier one is dropped); pages filled where they exist.
    void openOptions();
    // The copy becomes the current profile (written once the menu has been left).
    void commitOptions();
    // The copy is dropped; when it differed, the previews are put back.
    void discardOptions();
    // Design, virtual resolution, card back, set and look of the profile.
    void applyProfileSettings(const profile::SkatProfilDaten& profil);
    // Rule toggle 0-13 checked or not, with the couplings between Ramsch and Spritze rules.
    void setRuleOption(int rule, bool checked);
    void refreshRamschSkatToggles();
    void refreshSpritzeToggles();
    // --- the options screen ---
    void buildOptionsMenu();
    void buildOptionsGeneralPage();
    void buildOptionsGfxPage();
    void buildOptionsRulesPage();
    void buildOptionsPlayersPage();
    // Options from the pause overlay of a running match (general page, match rows locked).
    void openOptionsFromGame();
    // Tab 0-3 (general, graphics, rules, players); rules and players refuse during a match.
    void selectOptionsTab(int tab);
    // The controls show the working copy.
    void refreshOptionsPages();
    void onOptionsSlider(const TovEngine::TovSlider& slider);
    void onOptionsRadio(const TovEngine::TovButton& button);
    void onOptionsNameInput(TovEngine::TovInputLabel& input);
    // Steps the card set, back or background by the click side.
    void stepCardSet(int step);
    void stepCardBack(int step);
    void setBackgroundIndex(int index);
    void stepOpponentPicture(int seat, int step);
    void randomOpponents();
    // The card and background previews show the texture set's choice.
    void refreshOptionsPreviews();
    // Whether a match is running; the in-game screen sets it.
    std::function<bool()> matchRunning = [] { return false; };
    // Lays a running table out again after OK; the in-game screen sets it.
    std::function<void()> tableRelayout;
    // Random numbers of the random opponents (replaceable in tests).
    std::function<int()> optionsRandom;
    static constexpr int kCardNamingStyles = 7;
    std::array<TovEngine::TovWindow*, 4> optionsPages{};
    TovEngine::TovWindow* optionsTabBar = nullptr;
    TovEngine::TovWindow* optionsPanel = nullptr;
    TovEngine::TovMenu* menuOptions = nullptr;
    int backgroundIndex = 0;
    // Set while the pages show the working copy: selections make no click sound.
    bool refreshingOptions = false;

    std::unique_ptr<profile::SkatProfilDaten> editedProfile;
    // How the options are being left: 0 not yet, 1 CANCEL, 2 OK.
    int optionsExit = 0;
    bool optionsFromGame = false;
    void releaseStaleMenuHold();

    // --- the table screen and its windows ---
    void buildIngameMenu();
    void buildIngamePlayer(TovEngine::TovWindow* root, int seat);
    void buildPlayerButtonBar(TovEngine::TovWindow* parent);
    void buildReizenfrageWindow();
    void buildSpielwahlWindow();
    void buildAuswertungWindow();
    void buildPartyFinishedWindow();
    // An in-game label: both designs, the given layer and colour, left-aligned fitting text.
    TovEngine::TovLabel* createIngameTextLabel(const TovEngine::TovRect& normal, const TovEngine::TovRect& hori,
                                               const TovEngine::TovColor& colour, int layer, const std::string& name,
                                               const std::string& key);

    // --- a match at the table ---
    void startIngame(const profile::SkatSpielstand* saved);
    void registerIngameButtons();
    void updateMatch(double dt);
    // The table's stacks drawn with the still part, its lower layer's other stacks (above
    // the still part) and its upper layer's other stacks (above the question panels).
    enum class TablePart { Still, LowerMoving, Upper };
    void renderTable(TovEngine::TovRenderContext& ctx, const TovEngine::TovRect& screen, TablePart part);
    // A new match after this one: the same deals again unless fresh ones are asked for.
    void newMatch(bool sameDeals);
    void leaveMatch();
    // Stores the match in the current profile at an evaluation; overwrite replaces a saved one.
    void saveMatch(bool overwrite);
    void resetIngamePanels();
    void refreshIngameMarkers();
    void endIngame();
    void refreshMenuBar();
    std::string menuBarText() const;
    void showDealerMarker(model::Player* dealer);
    void showActivePlayer(model::Player* player);
    void showGameMarker(model::Player* player);
    void onDeclarerFixed(model::Player* declarer);
    void onGameEvent(const model::GameEvent* event);
    void showSpeechBubble(int seat, const std::string& text, double seconds);
    void closeSpeechBubble(int seat, bool big);
    void showEvaluation(const model::SimpleSpielAuswertung& auswertung);
    void showBidQuestion(int value, bool hold);
    void answerBidQuestion(bool yes);
    void showSpielwahl();
    void refreshSpielwahl();
    // Keeps a chosen level and Ouvert flag within what the game choice allows.
    static void normalisiereSpielwahl(int& stufe, bool& ouvert, int spielart, bool skatBeruehrt);
    void startSpielwahl();
    void closeEvaluation();
    void refreshSpritzeButton();
    void refreshLetzterStichButton();
    // Shows the deal's last complete trick in its window while lastTrickOpen; else
    // turns the cards shown back and lets every stack take its cards again.
    void refreshLetzterStich();
    void toggleLetzterStich();
    void closeLetzterStich();
    // Back to the start of the running deal, its cards dealt again.
    void restartDeal();
    void announceSpritze();
    // Seat 0's player when it is the user's human seat, else none.
    model::HumanPlayer* humanPlayer() const;
    // The design name for the orientation in use.
    std::string designFor(const std::string& design) const;
    // German, four-colour or plain suit symbols for the current profile's card set.
    enum class SymbolStil { Deutsch, Vierfarben, Franzoesisch };
    static SymbolStil symbolStil(int kartenSetIndex, int kartenBezeichnerIndex);
    static std::string spielSymbol(int spielart, SymbolStil stil);

    // --- card input at the table ---
    void tablePress(const TovEngine::TovPoint& p);
    void tableMove(const TovEngine::TovPoint& p);
    void tableRelease(const TovEngine::TovPoint& p);
    bool tableTakesInput() const;
    bool inZone(const TovEngine::TovRect* zones, const TovEngine::TovPoint& p) const;
    // A card taken out of the hand while dragging goes back where it was.
    void putDraggedCardBack();

    bool inGame = false;
    // The table music: fades in with a match, out after it.
    skattisch::MusikBlende tableMusic;
    bool gamePaused = false;
    bool markersPending = true;
    bool bidQuestionOpen = false;
    bool gameChoiceOpen = false;
    bool evaluationOpen = false;
    bool scoreTableOpen = false;
    bool lastTrickOpen = false;
    bool chatOpen = false;
    bool helpFromGame = false;
    bool buttonBarOpen = false;
    model::SkatPartie* partie = nullptr;
    view::PartieView* partieView = nullptr;
    view::IPartieViewHandler* tableHandler = nullptr; // owned; lives as long as the table
    std::array<double, 3> smallBubbleTimer{{-1.0, -1.0, -1.0}};
    std::array<double, 3> bigBubbleTimer{{-1.0, -1.0, -1.0}};
    double spritzePollTimer = -1.0;
    // The music was paused because the program went to the background.
    bool musicInBackground = false;
    // Seconds the program has run (frame time), and when the game choice came up.
    double runSeconds = 0.0;
    double gameChoiceShownAt = -1.0;
    // The game choice takes presses only once it has stood this long and come to rest.
    static constexpr double kFreshWindowSeconds = 0.4;
    bool gameChoiceSettled = true;
    void watchGameChoiceSettling();
    bool pressOnFreshGameChoice(const TovEngine::TovMouseEvent& event) const;
    // How long trick play has stood where it cannot go on by itself.
    static constexpr double kStuckTrickSeconds = 10.0;
    double stuckTrickSeconds = 0.0;
    bool stuckTrickLogged = false;
    void watchTrickPlay(double dt);
    TovEngine::TovPoint pointerPosition{-1.0, -1.0};
    view::BasicKarteView<view::SkatKartenModell>* draggedCard = nullptr;
    int dragStartIndex = -1;
    // The stack the held card was pressed in: only a press on the Skat is a click on it.
    int dragStartStapel = -1;
    bool dragMoved = false;
    bool pointerHeld = false;
    TovEngine::TovPoint pressPoint, cardStartPoint;
    bool playZoneHighlight = false;
    bool skatZoneHighlight = false;
    std::array<view::BasicKarteView<view::SkatKartenModell>*, 3> lastTrickCards{};
    // Whether each shown card lay face up before it was shown.
    std::array<bool, 3> lastTrickFaceUp{};
    TovEngine::TovMenu* menuIngame = nullptr;
    std::vector<boost::signals2::scoped_connection> matchConnections;

    // --- members ---
    std::array<TovEngine::TovTextureManager*, 2> designSheets{{nullptr, nullptr}};
    int currentDesignIndex = 1;
    TovEngine::TovTextureManager* currentDesignSheet = nullptr;
    // The other look's pictures still to decode ahead.
    TovEngine::TovDecodeAhead otherDesignAhead;
    size_t otherDesignAheadListed = 0; // the current look's pictures drawn when last listed
    std::vector<TovEngine::TovTexture*> ingameAhead; // the next one last
    view::KartenDecodeAhead cardsAhead;
    TovEngine::TovTextureManager* ingameSheet = nullptr;
    TovEngine::TovTextureManager* miscSheet = nullptr;
    TovEngine::TovTextureRegion* mouseRegion = nullptr;
    TovEngine::TovTextureRegion* ingameBackgroundRegion = nullptr;
    TovEngine::TovTextureRegion* ingameBackgroundRegionHori = nullptr;
    // The table's window draws the kept background, upright and lying.
    void showIngameBackground();
    profile::KartenTexturSet* kartenTexturSet = nullptr;
    TovEngine::TovMusicPlayer* musicPlayer = nullptr;
    std::array<std::unique_ptr<TovEngine::TovRadioGroup>, 6> optionGroups;

    TovEngine::TovMenu* menuMain = nullptr;
    TovEngine::TovMenu* menuAccount = nullptr;
    TovEngine::TovMenu* menuStatistics = nullptr;

    std::vector<std::string> menNames, womenNames;

    // Drag regions as fractions of the window (trick and Skat, portrait and landscape).
    TovEngine::TovRect trickRegion, trickRegionHori, skatRegion, skatRegionHori;

    // Start-up record, for checks of the fixed order.
    std::vector<std::string> startupSteps;
    // Texture groups loaded by menu changes, in order (checks).
    std::vector<std::string> loadedGroups;
    // The time step the last frame ran with (0 after loading).
    double lastUpdateTime = -1.0;
    // Profile problems, shown once the main menu is in.
    std::string pendingProblemText;
    // "_ENG" when the help's pictures were built in English.
    std::string helpPictureLanguage;
    // Set by exit(): the profiles are saved and gone.
    bool exited = false;
    bool exitSaveFailed = false;
    int exitSaves = 0;
    // The frame's still layer (null before the first frame), for benchmarks and tests.
    TovEngine::TovStillLayer* getStillLayer() const { return stillLayer.get(); }
    // Whether the last frame drew this stack of the table with the still part.
    bool stapelDrawnStill(int nr) const {
        return std::find(stillStapel.begin(), stillStapel.end(), nr) != stillStapel.end();
    }

private:
    void showHintIn(const std::string& overlay, const std::string& label, const std::string& text,
                    TovEngine::TovMenu* menu, bool isKey);
    void registerMenuButtons();
    void renderMenuLayer(TovEngine::TovRenderContext& ctx, int layer, const TovEngine::TovRect& screen);
    bool tableShown() const;
    // Background, window layer 0 and the table's resting stacks that nothing drawn later
    // but below them reaches: drawn, or copied from the still layer while unchanged.
    void renderStillPart(TovEngine::TovRenderContext& ctx, const TovEngine::TovRect& screen);
    // Picks the table's stacks that this frame are drawn with the still part.
    void chooseStillStapel(TovEngine::TovRenderContext& ctx, const TovEngine::TovRect& screen,
                           bool cardsBelowWindows);
    std::vector<int> stillStapel; // in drawing order
    // The Skat zone lit while a discard is held over it, and one lit zone.
    void renderSkatZone(TovEngine::TovRenderContext& ctx, const TovEngine::TovRect& screen);
    void fillZone(TovEngine::TovRenderContext& ctx, const TovEngine::TovRect& screen, const TovEngine::TovRect& zone);
    std::unique_ptr<TovEngine::TovStillLayer> stillLayer;
    void showSplash();
    // Layers take the look in use's regions; fonts of the old look's name follow.
    void rebindDesignTextures(int oldVariant);
    app::KnopfTabelle buttons;
    std::vector<boost::signals2::scoped_connection> connections;
};
