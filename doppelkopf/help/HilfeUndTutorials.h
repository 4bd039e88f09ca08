#pragma once
// The help screen and the guided tours: the tour table, the four tour overlay
// windows, the moments that start tours, and the live show of card display options.
// Plugs into the application through its screen hooks.

#include "core/TovGeometry.h"
#include "menu/HilfeMenu.h"

#include <boost/signals2/connection.hpp>

#include <optional>
#include <string>
#include <vector>

class QuendalDoppelkopfNeuApplication;
namespace TovEngine {
class TovWindow;
class TovLabel;
} // namespace TovEngine
namespace model {
class Karte;
class KartenStapel;
} // namespace model
namespace view {
struct TischLayoutOptionen;
}

namespace help {

using TovEngine::TovPoint;
using TovEngine::TovRect;

// One arrow of a tour step: the widget and what differs from the usual arrow.
struct PfeilZeile {
    std::string widget;
    TovPoint anker{0.5, 0.5};
    TovPoint ankerHori{0.5, 0.5};
    double groesse = 0.1;
    double startAbstand = 0.05;
};

struct SchrittZeile {
    std::string name;
    std::string fenster; // window suffix, e.g. "WND_CENTER"
    std::vector<PfeilZeile> pfeile;
};

struct SequenzZeile {
    std::string name;
    std::vector<SchrittZeile> schritte;
};

// Every tour of the program, in registration order.
const std::vector<SequenzZeile>& tutorialTabelle();

// Card display values a tour shows on the table while one of its steps is up.
// Only the fields a step has set differ from the user's own options.
struct KartenDemo {
    std::optional<int> kartenAusrichtung;
    std::optional<bool> zurHaelfte;
    std::optional<bool> anzahlAbhSpreizen;
    std::optional<int> stichAusrichtung;
    bool aktiv() const { return kartenAusrichtung || zurHaelfte || anzahlAbhSpreizen || stichAusrichtung; }
    // The user's options with the shown values laid over them.
    void anwenden(view::TischLayoutOptionen& o) const;
    // Sets the value shown by a step; false for steps that show nothing.
    bool schritt(const std::string& step);
};

// One help page block: heading, text or picture, in page order.
using HilfeBlock = menu::HilfeBlock;
const std::vector<HilfeBlock>& hilfeInhalt();

class HilfeUndTutorials {
public:
    explicit HilfeUndTutorials(QuendalDoppelkopfNeuApplication& app);
    ~HilfeUndTutorials();
    HilfeUndTutorials(const HilfeUndTutorials&) = delete;
    HilfeUndTutorials& operator=(const HilfeUndTutorials&) = delete;

    // Fills the application's hooks (once per application).
    static HilfeUndTutorials& install(QuendalDoppelkopfNeuApplication& app);
    // Chains install into the application's screen installer.
    static void registerInstaller();
    static HilfeUndTutorials* of(const QuendalDoppelkopfNeuApplication& app);

    // --- tours ---
    void registerTutorials();
    void buildTutorialOverlays(const std::string& s, double a, double b, double c, TovPoint portraitCentre,
                               TovPoint landscapeCentre);
    void onTutorialWindowShown(TovEngine::TovWindow* window);
    void onTutorialStarted(const std::string& sequence);
    void onTutorialStepShown(const std::string& step);
    void onTutorialFinished(const std::string& sequence);
    void onCardsPickedUp();
    void onKarteMoved(model::Karte* card, model::KartenStapel* from, model::KartenStapel* to);

    // --- help screen ---
    void buildHelpMenu();
    void createHelpTextLabel(const TovRect& rectPortrait, const TovRect& rectLandscape, double& heightPortraitOut,
                             double& heightLandscapeOut, int drawPass, const std::string& name,
                             const std::string& textKey);
    void showHelpImagePage();
    // Lays the help page out again, its texts measured as the current look and language draw them.
    void layOutHelpPage();

    const KartenDemo& kartenDemo() const { return demo; }

private:
    void fillHooks();
    void bindPartie();
    void relayoutTable();

    QuendalDoppelkopfNeuApplication& app;
    KartenDemo demo;
    TovEngine::TovWindow* helpRoot = nullptr;
    TovEngine::TovWindow* helpPage = nullptr;
    int helpMeasuredLanguage = -1; // the language the page's text blocks were measured in
    std::vector<boost::signals2::scoped_connection> partieConnections;
};

} // namespace help
