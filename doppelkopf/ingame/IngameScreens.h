#pragma once
// The card table's screens: the in-game menu with its bar, the user's button bar,
// the player panels (full and mini), markers and speech bubbles, the question
// panels, the game-type chooser, the evaluation and the match-finished window,
// with their button handlers. One object per application, installed before
// start-up through the application's screen installer.

#include "gui/TovWindowDesign.h"
#include "view/IngameSetup.h"

#include <array>
#include <vector>
#include <memory>
#include <string>

class QuendalDoppelkopfNeuApplication;

namespace TovEngine {
class TovWindow;
class TovLabel;
class TovButton;
class TovMenuManager;
struct TovRenderContext;
} // namespace TovEngine

namespace model {
class HumanPlayer;
}

namespace ingame {

class KartenTisch;

class IngameScreens : public view::IIngameAnwendung {
public:
    explicit IngameScreens(QuendalDoppelkopfNeuApplication& app);
    ~IngameScreens() override;
    IngameScreens(const IngameScreens&) = delete;
    IngameScreens& operator=(const IngameScreens&) = delete;

    // Creates the screens' object for the application and fills its hooks and
    // button handlers; the object lives as long as the application.
    static IngameScreens& install(QuendalDoppelkopfNeuApplication& app);
    // Chains install() into the application's screen installer.
    static void registerInstaller();
    static IngameScreens* of(const QuendalDoppelkopfNeuApplication& app);

    // --- builders ---
    void buildIngameMenu();
    void buildPlayerButtonBar(TovEngine::TovWindow* parent);
    void buildPlayerPanels(TovEngine::TovWindow* parent);
    void buildMiniPlayerPanels(TovEngine::TovWindow* parent);
    void buildJaNeinQuestionWindow();
    void build123QuestionWindow();
    void buildSpielwahlWindow();
    void buildAuswertungWindow();
    void buildPartyFinishedWindow();

    // --- match ---
    void startPartie(const profile::Spielstand* saved, bool restart);
    void endPartie();
    view::IngameSetup& setup();
    model::HumanPlayer* human() const;

    // --- refreshers and slots (IIngameAnwendung) ---
    void setActivePlayer(model::Player* player) override;
    void showDealerMarker(model::Player* dealer) override;
    void onSpielartFestgelegt() override;
    void onParteienGeklaert() override;
    void resetForNewDeal() override;
    bool bildschirmGroesse(int& breite, int& hoehe) const override;
    // Every in-game panel, question and bubble off the table, their flags cleared.
    void resetOverlays() override;
    void registerVoiceOver() override;
    void refreshMenubarText() override;
    void refreshAnnouncementButtons() override;
    void refreshLastTrickButtons() override;
    void refreshSpielMarkers() override;
    void refreshLetzterStich() override;
    void closeSpeechBubble(int seat, bool big) override;
    void onGameEvent(const model::GameEvent* event) override;
    void onSpielAuswertung(const model::SimpleSpielAuswertung& auswertung) override;
    void onHumanQuestion(int frage, model::HumanPlayer& player) override;
    void onPlayerAnnouncementsChanged(model::Player& player) override;

    void openSpeechBubble(int seat, const std::string& text, bool small, double seconds);
    // A big bubble's opened rectangle as laid out (fractions of its player's panel).
    static TovEngine::TovRect bigBubbleOpened(int seat, bool mini, bool landscape);
    // A small bubble's opened rectangle as laid out (fractions of its player's panel).
    static TovEngine::TovRect smallBubbleOpened(int seat, bool mini, bool landscape);
    // The closed rectangles as laid out: the points the bubbles grow from.
    static TovEngine::TovRect bigBubbleClosed(int seat, bool mini, bool landscape);
    static TovEngine::TovRect smallBubbleClosed(int seat, bool mini, bool landscape);
    void showJaNeinQuestion(int id, const std::string& text);
    void show123Question(int id, bool enable1, bool enable2, bool enable3, const std::string& text,
                         const std::string& answer1, const std::string& answer2, const std::string& answer3);
    void refreshSpielartPanel();
    void fillAuswertungTexts();
    void refreshPlayerPanels();
    void resortHumanHand();

    // --- answers (the button handlers call these) ---
    void answerJaNein(bool yes);
    // false when the answer failed its re-check: the panel stays open
    bool answer123(int n);
    void stepSpielart(int d);
    void startSpielart();
    void closeAuswertung();

    // The Einmischen answer: a card of the revealed hand released after the delay.
    void onRevealedCardReleased();

    // Composed caption of the menu bar (empty without a match).
    std::string menubarText() const;

    // The scroll rectangles measured by the last fill, landscape then portrait.
    std::array<TovEngine::TovRect, 2> rechnungRects{};

    QuendalDoppelkopfNeuApplication& app;

    // Draw passes: the table's windows (question panels, the chooser), and the speech
    // bubbles over them.
    static constexpr int kWindowsPass = 2;
    static constexpr int kBubblesPass = 3;

private:
    void registerButtons();
    void fillHooks();
    TovEngine::TovMenuManager* menus() const;
    TovEngine::TovWindow* find(const std::string& name) const;
    TovEngine::TovLabel* label(const std::string& name) const;
    bool landscape() const;
    std::string hori(const std::string& design) const;
    void setNow(const std::string& window, const std::string& design);
    void change(const std::string& window, const std::string& design);
    void setText(const std::string& name, const std::string& text);
    std::string text(const std::string& key) const;
    bool animate() const;
    bool showProfilBilder() const;
    std::string kartenStil() const;
    void refreshBars();
    // Narrows a big bubble to its text, keeping the side its tail points from.
    void fitBigBubble(int seat, const std::string& mini, const std::string& text);
    // The screen rectangle a seat's big bubble keeps within (logical pixels); `line` is the
    // size a line of its text takes in it at full size.
    TovEngine::TovRect bigBubbleArea(int seat, const std::string& mini, const TovEngine::TovPoint& line) const;
    bool bigBubbleOpen(int seat, const std::string& mini) const;
    void refitTopBubble();
    std::vector<TovEngine::TovRect> openQuestionRects() const;
    std::vector<TovEngine::TovRect> chooserControlRects() const;
    std::vector<TovEngine::TovRect> centreMessageRects() const;
    std::vector<TovEngine::TovRect> othersOpenBubbleRects(const std::string& mini) const;
    // Where the top of the user's hand comes to rest (logical pixels); none: the screen's bottom.
    float userHandTop() const;
    // The user's small bubble keeps its designed place unless that reaches into his hand
    // (then it stands just above it) or covers what he reads (then it moves beside or above,
    // where it still reads as his; where no such place is free, it is drawn under the window).
    void fitUsersSmallBubble(const std::string& mini);
    // Where the user's small bubble is drawn: over the table's windows, under them, or not at
    // all while it would lie on the message in the table's middle, which every window covers.
    enum class UsersCallDrawn { OverTheWindows, UnderTheWindows, UnderTheMessage };
    void drawUsersSmallBubble(const std::string& mini, UsersCallDrawn how);
    void refitUsersSmallBubble();
    // Where the user's bubble was moved, it grows from and shrinks back to its tail's end
    // in its new place, not across the hand from the designed one.
    void keepUsersBubbleClosedAtTail(TovEngine::TovWindow* bubble, const TovEngine::TovRect& designedOpened,
                                     const TovEngine::TovRect& designedClosed);
    void refitOpenBubbles();
    void refitBigBubble(int seat);
    void tutorial(const std::string& sequence);
    void layer(TovEngine::TovWindowDesign& d, const std::string& texture, const std::string& layerName = "normal");
    TovEngine::TovLabel* ingameLabel(TovEngine::TovWindow* parent, const std::string& name, const TovEngine::TovRect& r,
                                     const TovEngine::TovColor& colour, const std::string& key, const char* font,
                                     int flags, bool literal, int pass = 2);
    void buildSeat(TovEngine::TovWindow* parent, int seat, bool mini);

    std::unique_ptr<view::IngameSetup> ingameSetup;
    const profile::KartenTexturSet* setupTexturSet = nullptr;
    KartenTisch* kartenTisch = nullptr; // owned by the window tree
};

} // namespace ingame
