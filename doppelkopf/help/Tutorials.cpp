// The guided tours: their table, the four overlay windows, what starts them, and the
// show of card display options on the table.

#include "help/HilfeUndTutorials.h"

#include "app/QuendalDoppelkopfNeuApplication.h"
#include "app/TutorialManager.h"
#include "gfx/TovFont.h"
#include "gui/TovButton.h"
#include "gui/TovLabel.h"
#include "gui/TovMenuManager.h"
#include "gui/TovTutorialManager.h"
#include "model/KartenStapel.h"
#include "model/Partie.h"
#include "view/PartieView.h"

#include <SDL.h>

#include <memory>
#include <unordered_map>

using namespace TovEngine;

namespace help {

namespace {

// Shared start of the overlay window names. buildTutorialOverlays appends its argument s,
// registerTutorials appends a step's fenster, and onTutorialWindowShown cuts the prefix off again.
// A step therefore finds its window only if s and fenster are the same text, e.g. "WND_CENTER"
// gives "WND_OVERLAY_TUTORIAL_WND_CENTER".
const char* const kFensterPrefix = "WND_OVERLAY_TUTORIAL_";
// Stack id that onKarteMoved compares with the target of a moved card.
constexpr int kTrickStapel = 20;

// The other fields keep the defaults of PfeilZeile: both anchors at 0.5/0.5, size 0.1, start
// distance 0.05.
PfeilZeile pfeil(const std::string& w) { return PfeilZeile{w}; }
PfeilZeile pfeil(const std::string& w, TovPoint a, TovPoint aH, double size = 0.1, double start = 0.05) {
    return PfeilZeile{w, a, aH, size, start};
}
// Changes only the start distance. The remaining values repeat the defaults of PfeilZeile, so a
// changed default has to be changed here as well.
PfeilZeile pfeilStart(const std::string& w, double start) { return PfeilZeile{w, {0.5, 0.5}, {0.5, 0.5}, 0.1, start}; }

// Builds eight arrows, seats 0 to 3 first for the normal panels and then for the "_MINI" ones;
// "_GEBER" gives PANEL_INGAME_PLAYER0_GEBER up to PANEL_INGAME_PLAYER3_MINI_GEBER. Both sets are
// named because the tour table is built once, while the set in use follows a profile option.
std::vector<PfeilZeile> spielerPfeile(const std::string& suffix) {
    std::vector<PfeilZeile> v;
    for (const char* mini : {"", "_MINI"})
        for (int i = 0; i < 4; ++i)
            v.push_back(pfeilStart("PANEL_INGAME_PLAYER" + std::to_string(i) + mini + suffix, 0.01));
    return v;
}

// Maps each application to its help object without owning it: the constructor enters the object
// and the destructor removes it. As a function-local static the map is built on first use, so
// callers do not depend on the order of static initialisation.
std::unordered_map<const QuendalDoppelkopfNeuApplication*, HilfeUndTutorials*>& registry() {
    static std::unordered_map<const QuendalDoppelkopfNeuApplication*, HilfeUndTutorials*> r;
    return r;
}

} // namespace

// The names in this table are keys used elsewhere too. Sequence names are passed to startTutorial
// and compared in onTutorialStarted and onTutorialFinished, step names select the shown values in
// KartenDemo::schritt and form the text keys, and arrow names must match the widgets' names.
// Renaming one means changing those places with it.
const std::vector<SequenzZeile>& tutorialTabelle() {
    // Built by the lambda on the first call and kept until the program ends, so the returned
    // reference stays valid.
    static const std::vector<SequenzZeile> t = [] {
        const std::string C = "WND_CENTER", S = "WND_CENTER_SMALL", B = "WND_BOTTOM", U = "WND_UP";
        std::vector<SequenzZeile> v;
        v.push_back({"TUTSEQ_INTRO", {{"TUT_INTRO0", C, {}}}});
        v.push_back({"TUTSEQ_HELPMENU",
                     {{"TUT_HELPMENU0", S, {}},
                      {"TUT_HELPMENU1", S, {pfeil("TOGGLEBUTTON_HELP_TUTORIAL_ENABLE")}},
                      {"TUT_HELPMENU2", S, {pfeil("BUTTON_HELP_TUTORIAL_RESET")}}}});
        v.push_back({"TUTSEQ_PROFILMENU",
                     {{"TUT_PROFILMENU0", B,
                       {pfeil("BUTTON_ACCOUNT_PLAYERS_PLAYER0_FRAME", {0.5, 0.5}, {0.5, 0.2}, 0.07),
                        pfeil("WND_ACCOUNT_PLAYERS_PLAYER0_NAME", {0.5, 0.5}, {0.5, 0.5}, 0.07)}},
                      {"TUT_PROFILMENU1", S, {pfeil("BUTTON_ACCOUNT_DELETE")}}}});
        v.push_back({"TUTSEQ_STATSMENU",
                     {{"TUT_STATSMENU0", S, {}}, {"TUT_STATSMENU1", S, {pfeil("BUTTON_STATS_DELETE")}}}});
        const PfeilZeile panel = pfeil("PANEL_OPTIONS", {0.5, 0.6}, {0.5, 0.6});
        v.push_back({"TUTSEQ_OPTIONSMENU",
                     {{"TUT_OPTIONSMENU0", S, {}},
                      {"TUT_OPTIONSMENU1", B,
                       {pfeil("BUTTON_OPTIONS_TABBAR_GENERAL"), pfeil("BUTTON_OPTIONS_TABBAR_GFX"),
                        pfeil("BUTTON_OPTIONS_TABBAR_RULES"), pfeil("BUTTON_OPTIONS_TABBAR_PLAYER")}},
                      {"TUT_OPTIONSMENU2", U, {panel}},
                      // below, so the tab bar it points at stays in sight
                      {"TUT_OPTIONSMENU3", B, {pfeil("BUTTON_OPTIONS_TABBAR_RULES")}},
                      {"TUT_OPTIONSMENU5", S, {pfeil("BUTTON_OPTIONS_CANCEL")}},
                      {"TUT_OPTIONSMENU6", S, {pfeil("BUTTON_OPTIONS_OK")}}}});
        // Eight arrows again, but with start distances by seat: seat 0 keeps the usual 0.05, seat
        // 2 gets 0.02, seats 1 and 3 get 0.01.
        std::vector<PfeilZeile> spieler;
        for (const char* mini : {"", "_MINI"})
            for (int i = 0; i < 4; ++i) {
                const std::string w = "WND_INGAME_PLAYER" + std::to_string(i) + mini;
                // the side seats' panels are narrow strips in landscape: their arrows end
                // close to the centre so they stop on the panel, not on the cards beside it
                spieler.push_back(i == 0 ? pfeil(w) : pfeilStart(w, i == 2 ? 0.02 : 0.01));
            }
        v.push_back({"TUTSEQ_INGAMEMENU0",
                     {{"TUT_INGAME0_0", S, {}},
                      {"TUT_INGAME0_1", S, {pfeil("BUTTON_INGAME_MENUBAR_MENU")}},
                      {"TUT_INGAME0_2", S, {pfeil("BUTTON_INGAME_MENUBAR_HELP")}},
                      {"TUT_INGAME0_3", S, {pfeil("BUTTON_INGAME_MENUBAR_POINTS")}},
                      {"TUT_INGAME0_4", S, {pfeil("BUTTON_INGAME_MENUBAR_CHAT")}},
                      {"TUT_INGAME0_5", S, {pfeil("LABEL_INGAME_MENUBAR", {0.2, 0.5}, {0.15, 0.5})}},
                      {"TUT_INGAME0_6", S, spieler},
                      {"TUT_INGAME0_7", S,
                       {pfeil("BUTTON_INGAME_PLAYER0_BUTTONBAR_OPEN")}}}});
        v.push_back({"TUTSEQ_INGAMEMENU1",
                     {{"TUT_INGAME1_0", B,
                       {pfeil("BUTTON_INGAME_SPIELWAHL_RIGHT"), pfeil("BUTTON_INGAME_SPIELWAHL_LEFT")}},
                      {"TUT_INGAME1_1", B, {pfeil("BUTTON_INGAME_SPIELWAHL_START")}}}});
        // Points at the "_WRAP" window around a button, the one whose design the in-game screens
        // switch between normal and disabled. The steps below group the buttons as those screens
        // use them: 2 and 3 make the announcements checked by canAnsagen, 4 to 7 those checked by
        // canAbsagen(1) to canAbsagen(4).
        auto knopf = [](int i) {
            return pfeil("BUTTON_INGAME_PLAYER0_BUTTONBAR_BUTTON" + std::to_string(i) + "_WRAP");
        };
        v.push_back({"TUTSEQ_INGAMEMENU2",
                     {{"TUT_INGAME2_0", U, {pfeil("PANEL_INGAME_PLAYER0_BUTTONBAR")}},
                      {"TUT_INGAME2_1", U, {knopf(0)}},
                      {"TUT_INGAME2_2", U, {knopf(1)}},
                      {"TUT_INGAME2_3", U, {knopf(2), knopf(3)}},
                      {"TUT_INGAME2_4", U, {knopf(4), knopf(5), knopf(6), knopf(7)}}}});
        const PfeilZeile auswertung = pfeil("PANEL_INGAME_AUSWERTUNG", {0.5, 0.5}, {0.5, 0.3});
        v.push_back({"TUTSEQ_INGAMEMENU3",
                     {{"TUT_INGAME3_0", B, {auswertung}},
                      {"TUT_INGAME3_1", B, {auswertung}},
                      {"TUT_INGAME3_2", B, {pfeil("BUTTON_INGAME_AUSWERTUNG_SAVE")}},
                      {"TUT_INGAME3_3", B, {pfeil("BUTTON_INGAME_AUSWERTUNG_CLOSE")}}}});
        v.push_back({"TUTSEQ_INGAMEMENU4",
                     {{"TUT_INGAME4_0", S, {}},
                      {"TUT_INGAME4_1", S, spielerPfeile("_SPIEL")},
                      {"TUT_INGAME4_2", S, spielerPfeile("_SPIEL")}}});
        v.push_back({"TUTSEQ_INGAMEMENU5", {{"TUT_INGAME5_0", S, spielerPfeile("_GEBER")}}});
        const PfeilZeile tisch6 = pfeil("WND_INGAME", {0.5, 0.75}, {0.5, 0.75});
        SequenzZeile s6{"TUTSEQ_INGAMEMENU6", {}};
        // There is no step 3. Steps 1, 2, 4, 5, 7 and 8 change the cards on the table through
        // KartenDemo::schritt, while 0 and 6 only show their text. The window sits at the top
        // because the arrow points at the lower part of the table.
        for (const char* n : {"0", "1", "2", "4", "5", "6", "7", "8"})
            s6.schritte.push_back({std::string("TUT_INGAME6_") + n, U, {tisch6}});
        s6.schritte.push_back({"TUT_INGAME6_9", S, {}});
        v.push_back(s6);
        const PfeilZeile tisch7 = pfeil("WND_INGAME", {0.5, 0.4}, {0.5, 0.3});
        v.push_back({"TUTSEQ_INGAMEMENU7",
                     {{"TUT_INGAME7_0", B, {tisch7}}, {"TUT_INGAME7_1", B, {tisch7}}, {"TUT_INGAME7_2", B, {tisch7}}}});
        v.push_back({"TUTSEQ_INGAMEMENU8", {{"TUT_INGAME8_0", S, {}}, {"TUT_INGAME8_1", S, {}}}});
        return v;
    }();
    return t;
}

// --- the shown card options -------------------------------------------------------------

bool KartenDemo::schritt(const std::string& step) {
    // Each step sets one field and leaves the others, so values add up during a tour: at
    // TUT_INGAME6_5 kartenAusrichtung is still 3 from TUT_INGAME6_2. Only a fresh KartenDemo takes
    // them back.
    if (step == "TUT_INGAME6_1") kartenAusrichtung = 2;
    else if (step == "TUT_INGAME6_2") kartenAusrichtung = 3;
    else if (step == "TUT_INGAME6_4") zurHaelfte = true;
    else if (step == "TUT_INGAME6_5") zurHaelfte = false;
    else if (step == "TUT_INGAME6_7") anzahlAbhSpreizen = true;
    else if (step == "TUT_INGAME6_8") anzahlAbhSpreizen = false;
    else if (step == "TUT_INGAME7_1") stichAusrichtung = 0;
    else if (step == "TUT_INGAME7_2") stichAusrichtung = 1;
    else return false;
    return true;
}

void KartenDemo::anwenden(view::TischLayoutOptionen& o) const {
    // Tests whether a value is set, not what it is. False and 0 are values to show as well: after
    // TUT_INGAME6_5 zurHaelfte holds false and must override a user's true.
    if (kartenAusrichtung) o.kartenAusrichtung = *kartenAusrichtung;
    if (zurHaelfte) o.zurHaelfte = *zurHaelfte;
    if (anzahlAbhSpreizen) o.anzahlAbhSpreizen = *anzahlAbhSpreizen;
    if (stichAusrichtung) o.stichAusrichtung = *stichAusrichtung;
}

// --- installation -----------------------------------------------------------------------

HilfeUndTutorials::HilfeUndTutorials(QuendalDoppelkopfNeuApplication& a) : app(a) { registry()[&a] = this; }

HilfeUndTutorials::~HilfeUndTutorials() {
    auto it = registry().find(&app);
    // A second object made for the same application would have replaced the entry, so only an
    // entry that still points to this object is removed.
    if (it != registry().end() && it->second == this)
        registry().erase(it);
}

// Returns null if no object is registered for this application.
HilfeUndTutorials* HilfeUndTutorials::of(const QuendalDoppelkopfNeuApplication& a) {
    auto it = registry().find(&a);
    return it == registry().end() ? nullptr : it->second;
}

// Can be called repeatedly: an application that already has its object gets that one back, and its
// hooks are not wrapped a second time.
HilfeUndTutorials& HilfeUndTutorials::install(QuendalDoppelkopfNeuApplication& a) {
    if (HilfeUndTutorials* h = of(a))
        return *h;
    // The hooks keep the object alive exactly as long as the application.
    auto owner = std::make_shared<HilfeUndTutorials>(a);
    // This lambda holds the owning pointer, whereas the hooks set by fillHooks capture a plain
    // this. Removing or replacing this builder entry would end the object's life while those hooks
    // still point to it.
    a.hooks.builders["buildHelpMenu"] = [owner] { owner->buildHelpMenu(); };
    owner->fillHooks();
    return *owner;
}

void HilfeUndTutorials::registerInstaller() {
    static bool done = false;
    // Without this guard each further call would wrap the installer in another layer.
    if (done)
        return;
    done = true;
    auto& installer = QuendalDoppelkopfNeuApplication::screenInstaller();
    // Copied before the reference is overwritten below; the new installer would otherwise lose the
    // ones registered earlier.
    auto previous = installer;
    installer = [previous](QuendalDoppelkopfNeuApplication& a) {
        if (previous)
            previous(a);
        install(a);
    };
}

// Must run after the in-game screens have filled their hooks. They assign startIngame and endMatch
// outright, while this method wraps whatever is there, so in the other order the wrappers would be
// overwritten and bindPartie would not run.
void HilfeUndTutorials::fillHooks() {
    ScreenHooks& h = app.hooks;
    h.registerTutorials = [this] { registerTutorials(); };
    h.buildTutorialOverlays = [this](const std::string& s, double a, double b, double c, TovPoint p, TovPoint l) {
        buildTutorialOverlays(s, a, b, c, p, l);
    };
    h.showHelpImagePage = [this] { showHelpImagePage(); };
    h.layOutHelpPage = [this] { layOutHelpPage(); };
    h.onTutorialWindowShown = [this](TovWindow* w) { onTutorialWindowShown(w); };
    h.onTutorialStarted = [this](const std::string& s) { onTutorialStarted(s); };
    h.onTutorialStep = [this](const std::string& s) { onTutorialStepShown(s); };
    h.onTutorialEnded = [this](const std::string& s) { onTutorialFinished(s); };
    // Each new match gets the two tour triggers of the card play.
    auto start = h.startIngame;
    h.startIngame = [this, start](const profile::Spielstand* saved, bool fresh) {
        if (start)
            start(saved, fresh);
        // Comes after the wrapped hook because that one sets app.partie to the new match, which
        // bindPartie reads.
        bindPartie();
    };
    auto end = h.endMatch;
    h.endMatch = [this, end] {
        // Disconnected first, while the match still exists, so that taking it down cannot start a
        // tour.
        partieConnections.clear();
        if (end)
            end();
    };
}

void HilfeUndTutorials::bindPartie() {
    // Destroying a scoped_connection disconnects it, so handlers bound to an earlier match go
    // before new ones are added.
    partieConnections.clear();
    model::Partie* p = app.partie;
    if (!p)
        return;
    // A plain callback, not a signal connection, so clearing partieConnections does not remove it.
    // It looks up the tour manager at each call and answers false when there is none.
    p->angehalten = [this] { return app.tutorialManager && app.tutorialManager->holdsMatch(); };
    // The connection has to be stored: a scoped_connection that goes out of scope disconnects at
    // once.
    partieConnections.emplace_back(p->kartenAufgenommen.connect([this] { onCardsPickedUp(); }));
    partieConnections.emplace_back(p->karteBewegt.connect(
        [this](model::Karte* k, model::KartenStapel* from, model::KartenStapel* to) { onKarteMoved(k, from, to); }));
}

// --- registration and windows -----------------------------------------------------------

void HilfeUndTutorials::registerTutorials() {
    TovTutorialManager* tm = app.tutorialManager;
    if (!tm)
        return;
    for (const SequenzZeile& s : tutorialTabelle()) {
        auto* seq = new TovTutorialSequence(s.name, tm);
        seq->replay = false;
        seq->forced = false;
        for (const SchrittZeile& z : s.schritte) {
            // Window, label and text key all derive from the table row. TUT_INTRO0 with
            // "WND_CENTER" uses the window WND_OVERLAY_TUTORIAL_WND_CENTER, the label
            // LABEL_TUTORIAL_WND_CENTER and the text TEXT_TUT_INTRO0.
            auto* step = new TovTutorialStep(z.name, seq, kFensterPrefix + z.fenster, "");
            step->addLabelText("LABEL_TUTORIAL_" + z.fenster, "TEXT_" + z.name);
            for (const PfeilZeile& p : z.pfeile)
                step->addArrow(p.widget, p.anker, p.ankerHori, p.groesse, p.startAbstand, 0.0, 1.0, 1.0);
            seq->addStep(step);
        }
        tm->addSequence(seq);
    }
}

// Builds one overlay window, with s as its name suffix. The sizes are in units of a 768 x 1024
// portrait or 1024 x 768 landscape screen: a is the height in portrait, where the width is fixed
// at 700, and b and c are width and height in landscape. All three are divisors further down and
// must not be zero.
void HilfeUndTutorials::buildTutorialOverlays(const std::string& s, double a, double b, double c, TovPoint pc,
                                              TovPoint lc) {
    TovTutorialManager* tm = app.tutorialManager;
    if (!tm)
        return;
    const float d = float(pc.x), e = float(pc.y), f = float(lc.x), g = float(lc.y);
    const float fa = float(a), fb = float(b), fc = float(c);

    auto* panel = new TovWindow(kFensterPrefix + s);
    {
        TovWindowDesign dsg;
        dsg.drawPass = 5;
        app.setLayer(dsg, "normal", "PANEL_MENU_OVERLAY");
        // Half the size on either side of the centre: with a = 512 the panel reaches 512 / 2048 =
        // 0.25 up and down, half the screen height in all.
        const TovRect n(d - 350.f / 768.f, e - fa / 2048.f, d + 350.f / 768.f, e + fa / 2048.f);
        const TovRect h(f - fb / 2048.f, g - fc / 1536.f, f + fb / 2048.f, g + fc / 1536.f);
        dsg.rect = n;
        panel->addDesign(dsg, "normal");
        dsg.rect = h;
        panel->addDesign(dsg, "normal_hori");
        // The same place moved left by a whole screen width. With the centre at 0.5 the right edge
        // lands at about 0.956 - 1 = -0.044, just outside the screen, and the panel starts there.
        dsg.rect = TovRect(n.left - 1.f, n.top, n.right - 1.f, n.bottom);
        panel->addDesign(dsg, "blendout");
        dsg.rect = TovRect(h.left - 1.f, h.top, h.right - 1.f, h.bottom);
        panel->addDesign(dsg, "blendout_hori");
        panel->setDesign("blendout");
    }
    TovFontRecord* font = app.getFontManager() ? app.getFontManager()->findFont("FONT_TEXT2_SMALL_DESIGN0") : nullptr;
    const TovColor schwarz(0.0, 0.0, 0.0);

    // Children are placed in fractions of the panel, so unit margins are divided by its size. The
    // 100 units at the bottom leave room for the toggle and the OK button: with a = 400 the text
    // runs from 0.075 to 0.75 of the height.
    TovLabel* text = app.createTextLabel(TovRect(30.f / 700.f, 30.f / fa, 670.f / 700.f, 1.f - 100.f / fa),
                                         TovRect(30.f / fb, 30.f / fc, 1.f - 30.f / fb, 1.f - 100.f / fc), 5,
                                         schwarz, "LABEL_TUTORIAL_" + s, "");
    text->font = font;
    text->flags = 161;
    text->shrinkOnly = true;
    panel->addChild(text);

    // onTutorialWindowShown rebuilds this name to find the button, so both places must change
    // together.
    auto* toggle = new TovButton("TOGGLEBUTTON_TUTORIAL_" + s + "_ENABLE", TovButton::Toggle);
    {
        TovWindowDesign dsg;
        dsg.drawPass = 5;
        const TovRect n(30.f / 700.f, 1.f - 80.f / fa, 0.5f, 1.f - 30.f / fa);
        const TovRect h(30.f / fb, 1.f - 80.f / fc, 0.5f, 1.f - 30.f / fc);
        // One design record serves all four designs. The normal picture has to be set again in the
        // second round because the first one ends with the pressed picture.
        for (bool hori : {false, true}) {
            dsg.rect = hori ? h : n;
            app.setLayer(dsg, "normal", "RADIOBUTTON_OPTIONS");
            toggle->addDesign(dsg, hori ? "normal_hori" : "normal");
            app.setLayer(dsg, "normal", "RADIOBUTTON_OPTIONS_P");
            toggle->addDesign(dsg, hori ? "pressed_hori" : "pressed");
        }
        toggle->setContentAlignment(0, 1);
        toggle->setDesign("normal");
    }
    panel->addChild(toggle);
    app.connectButton(toggle);

    // reaches to the OK button, so the words need not shrink in the narrower windows
    TovLabel* caption = app.createTextLabel(TovRect(100.f / 700.f, 1.f - 80.f / fa, 590.f / 700.f, 1.f - 30.f / fa),
                                            TovRect(100.f / fb, 1.f - 80.f / fc, 1.f - 110.f / fb, 1.f - 30.f / fc), 5,
                                            schwarz, "LABEL_TUTORIAL_" + s + "_ENABLE", "TEXT_SHOW_TUTORIALS");
    caption->font = font;
    caption->flags = 33;
    caption->shrinkOnly = true;
    panel->addChild(caption);

    auto* ok = new TovButton("BUTTON_TUTORIAL_" + s + "_OK", TovButton::Push);
    {
        TovWindowDesign dsg;
        dsg.drawPass = 5;
        // A square of 70 x 70 units in both orientations, starting 10 units to the right of the
        // caption's end.
        const TovRect n(600.f / 700.f, 1.f - 90.f / fa, 670.f / 700.f, 1.f - 20.f / fa);
        const TovRect h(1.f - 100.f / fb, 1.f - 90.f / fc, 1.f - 30.f / fb, 1.f - 20.f / fc);
        for (bool hori : {false, true}) {
            dsg.rect = hori ? h : n;
            app.setLayer(dsg, "normal", "BUTTON_INGAME_YES");
            ok->addDesign(dsg, hori ? "normal_hori" : "normal");
            app.setLayer(dsg, "normal", "BUTTON_INGAME_YES_P");
            ok->addDesign(dsg, hori ? "pressed_hori" : "pressed");
        }
        ok->setDesign("normal");
    }
    panel->addChild(ok);
    app.connectButton(ok);

    // Registered last, once all designs and children are in place.
    tm->registerWindow(panel);
}

// --- slots -------------------------------------------------------------------------------

void HilfeUndTutorials::onTutorialWindowShown(TovWindow* window) {
    if (!window || !app.tutorialManager)
        return;
    const std::string name = window->name();
    const std::string prefix = kFensterPrefix;
    // Windows other than the tour overlays are ignored.
    if (name.compare(0, prefix.size(), prefix) != 0)
        return;
    // WND_OVERLAY_TUTORIAL_WND_UP leaves "WND_UP", which leads to the button
    // TOGGLEBUTTON_TUTORIAL_WND_UP_ENABLE.
    const std::string rest = name.substr(prefix.size());
    auto* toggle = dynamic_cast<TovButton*>(window->findChild("TOGGLEBUTTON_TUTORIAL_" + rest + "_ENABLE", false));
    if (!toggle)
        return;
    // Each overlay has its own toggle but they stand for one setting, so the button takes over the
    // manager's current state whenever its window is shown.
    toggle->checked = app.tutorialManager->enabled;
    toggle->applyStateDesign();
}

void HilfeUndTutorials::onTutorialStarted(const std::string& sequence) {
    if (sequence == "TUTSEQ_INGAMEMENU6" || sequence == "TUTSEQ_INGAMEMENU7") {
        // The show starts from the user's own options and never writes to the profile.
        demo = KartenDemo{};
    } else if (sequence == "TUTSEQ_INGAMEMENU4") {
        if (TovMenuManager* m = app.getMenuManager())
            m->setHorizontalLayout(m->isLandscape());
    }
}

void HilfeUndTutorials::onTutorialStepShown(const std::string& step) {
    // Steps that set no value skip the new layout, and the table keeps what the step before them
    // showed.
    if (demo.schritt(step))
        relayoutTable();
}

void HilfeUndTutorials::onTutorialFinished(const std::string& sequence) {
    // Only these two tours change the table, so the end of another one needs no new layout.
    if (sequence != "TUTSEQ_INGAMEMENU6" && sequence != "TUTSEQ_INGAMEMENU7")
        return;
    // Only the shown values go; whatever the user set meanwhile stays.
    demo = KartenDemo{};
    // Has to follow the reset: with an empty demo, anwenden changes nothing and the table returns
    // to the profile's options.
    relayoutTable();
}

void HilfeUndTutorials::relayoutTable() {
    view::PartieView* v = app.partieView;
    if (!v)
        return;
    // Starts from the profile's options every time instead of the last layout, so options changed
    // during a tour are picked up and no shown value outlives the demo.
    view::TischLayoutOptionen o = view::PartieView::profilOptionen();
    demo.anwenden(o);
    v->applyLayout(o);
    v->syncAllStapel();
    v->layoutAllStapel();
    if (app.hooks.refreshLetzterStich)
        app.hooks.refreshLetzterStich();
}

// Asks for the tour at every pick-up; whether it has already run is not checked here.
void HilfeUndTutorials::onCardsPickedUp() {
    if (app.tutorialManager)
        app.tutorialManager->startTutorial("TUTSEQ_INGAMEMENU6");
}

// Asks for the tour when a card has moved to the stack with id kTrickStapel and that stack holds
// four cards. The moved card and the stack it came from play no part, and a null target is
// ignored.
void HilfeUndTutorials::onKarteMoved(model::Karte*, model::KartenStapel*, model::KartenStapel* to) {
    if (!app.tutorialManager)
        return;
    // How to play a card starts when the user's turn first comes (the in-game screens).
    if (to && to->getStapelId() == kTrickStapel && to->size() == 4)
        app.tutorialManager->startTutorial("TUTSEQ_INGAMEMENU7");
}

} // namespace help
