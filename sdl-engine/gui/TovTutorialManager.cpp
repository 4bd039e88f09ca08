/*
 * Runs guided tours in which each step shows a window and swings arrows at other windows. The
 * manager owns the sequences and tutorial windows and keeps one window on screen at a time.
 * Starting a sequence shows its first unseen step; closeTutorialWindow hides that step, marks it
 * seen and goes on to the next, whose window is queued until the old one has gone. update must run
 * regularly, because it moves the arrows, starts deferred tours and brings up the queued window.
 * Seen flags travel to and from the profile as YAML.
 */
#include "gui/TovTutorialManager.h"

#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TovEngine {

namespace {
// Integer flags of the profile; anything that does not convert leaves the value alone.
bool readIntFlag(const YAML::Node& n, bool& out) {
    // The result tells whether out was written.
    if (!n.IsDefined() || !n.IsScalar())
        return false;
    int v = 0;
    if (!YAML::convert<int>::decode(n, v))
        return false;
    out = v != 0;
    return true;
}
} // namespace

// ---- step -------------------------------------------------------------------

TovTutorialStep::TovTutorialStep(const std::string& n, TovTutorialSequence* owner, const std::string& wn,
                                 const std::string& design)
    : showDesign(design), hideDesign(design), name(n), windowName(wn), sequence(owner) {}

TovTutorialStep::~TovTutorialStep() = default;

// A second key for the same widget replaces the first.
void TovTutorialStep::addLabelText(const std::string& widget, const std::string& key) { labelTexts[widget] = key; }

// One arrow per anchor: a second for the same anchor is dropped. Size and offsets are fractions of
// the screen's diagonal, the targets are fractions of the anchor's rectangle.
void TovTutorialStep::addArrow(const std::string& anchor, const TovPoint& target, const TovPoint& targetHori,
                               double size, double startOffset, double endOffset, double period, double speed) {
    for (const TovTutorialArrow& a : arrows)
        if (a.anchorName == anchor)
            return;
    TovTutorialArrow a;
    a.period = period;
    a.speed = speed;
    a.startOffset = startOffset;
    a.endOffset = endOffset;
    a.size = size;
    a.anchorName = anchor;
    a.target = target;
    a.targetHori = targetHori;
    arrows.push_back(a);
}

// Gives the labels their keys, or empties them when clear is set. A widget that is missing or is
// no TovLabel is passed over.
void TovTutorialStep::setLabelKeys(bool clear) {
    TovTutorialManager* m = sequence ? sequence->getManager() : nullptr;
    TovWindow* w = m ? m->findTutorialWindow(windowName) : nullptr;
    if (!w)
        return;
    for (const auto& [widget, key] : labelTexts)
        if (auto* label = dynamic_cast<TovLabel*>(w->findChild(widget, true)))
            label->setKey(clear ? std::string() : key);
}

// A queued window counts as success, since update brings it up later. shown is set even if the
// window failed, so the caller must then call withdraw, as showCurrent does, to clear the labels
// and the flag.
bool TovTutorialStep::show() {
    if (shown)
        return true;
    TovTutorialManager* m = sequence ? sequence->getManager() : nullptr;
    if (!m)
        return false;
    const auto r = m->showWindow(windowName, showUseDesign, showDesign);
    setLabelKeys(false);
    shown = true;
    return r == TovTutorialManager::ShowResult::Shown || r == TovTutorialManager::ShowResult::Queued;
}

// The one way a step becomes seen while the tour runs. It has to come before the next step's show:
// both may use the same window, and clearing the labels afterwards would wipe the new texts.
void TovTutorialStep::hide() {
    if (!shown)
        return;
    if (TovTutorialManager* m = sequence ? sequence->getManager() : nullptr)
        m->hideWindow(windowName, hideUseDesign, hideDesign);
    setLabelKeys(true);
    shown = false;
    seen = true;
}

// Ends the step without marking it seen, so it is shown again next time. The window itself is left
// to the caller.
void TovTutorialStep::withdraw() {
    if (!shown)
        return;
    setLabelKeys(true);
    shown = false;
}

void TovTutorialStep::updateArrows(double dt) {
    if (!shown)
        return;
    for (TovTutorialArrow& a : arrows) {
        // t runs up to period and back to 0, with any overshoot cut off. With period 1 and speed 2
        // each way takes half a second.
        a.t += a.direction * dt * a.speed;
        if (a.direction == 1 && a.t >= a.period) {
            a.t = a.period;
            a.direction = -1;
        }
        if (a.direction == -1 && a.t <= 0.0) {
            a.t = 0.0;
            a.direction = 1;
        }
    }
}

namespace {
// An arrow at a window nobody sees (a hidden panel, the small twin of a shown
// panel) would point at empty table.
bool isOnScreen(const TovWindow* w) {
    // One hidden or fully transparent ancestor is enough to hide the window, so the walk goes up
    // to the root.
    for (; w; w = w->getParent())
        if (!(w->visible.value() > 0.0) || !(w->opacity.value() > 0.0))
            return false;
    return true;
}
} // namespace

namespace {
// The swing time at which the arrow is drawn: its own, or the nearest of its places when it
// takes a few places a second.
double shownSwingTime(const TovTutorialArrow& a, int stepsPerSecond) {
    if (stepsPerSecond <= 0 || !(a.speed > 0.0) || !(a.period > 0.0))
        return a.t;
    const double place = a.speed / stepsPerSecond;
    // With speed 1 and 10 steps a second a place is 0.1, so t = 0.234 is drawn at 0.2. The clamp
    // matters at the end of the swing: with period 0.28, t = 0.28 would round to 0.3.
    return std::clamp(std::round(a.t / place) * place, 0.0, a.period);
}
} // namespace

void TovTutorialStep::drawArrow(TovRenderContext* ctx, const TovRect& screen) {
    // Cleared before any early return, so secondsToNextChange counts only arrows this pass really
    // drew.
    for (TovTutorialArrow& a : arrows)
        a.drawn = false;
    TovTutorialManager* m = sequence ? sequence->getManager() : nullptr;
    if (!shown || !m || m->isShowingIn() || m->isHiding() || !m->arrowRegion || !ctx || !ctx->spriteRenderer)
        return;
    TovMenuManager* mm = m->getMenuManager();
    if (!mm)
        return;
    const TovTextureRegion& region = *m->arrowRegion;
    const double rw = double(region.rect.right) - region.rect.left;
    const double rh = double(region.rect.bottom) - region.rect.top;
    // The width divides the height below to keep the picture's aspect.
    if (rw <= 0.0)
        return;
    TovPoint c((screen.left + screen.right) / 2.0, (screen.top + screen.bottom) / 2.0);
    // The arrows lie on the line from their target towards the tutorial window's centre, or the
    // screen's centre if that window is not found.
    if (TovWindow* w = mm->findWindow(windowName)) {
        const TovRect r = w->screenContentRect(screen);
        c = TovPoint((r.left + r.right) / 2.0, (r.top + r.bottom) / 2.0);
    }
    TovSpriteRenderer* sr = ctx->spriteRenderer;
    // The renderer is shared with other drawing, so its alpha, colour and blend mode are put back
    // at the end.
    const double savedAlpha = sr->getAlpha();
    const TovColor savedColour = sr->getColor();
    const int savedBlend = sr->getBlendMode();
    sr->setAlpha(1.0);
    sr->setColor(TovColor(1.0, 1.0, 1.0));
    sr->setBlendMode(1);
    const double sw = double(screen.right) - screen.left, sh = double(screen.bottom) - screen.top;
    const double diag = std::sqrt(sw * sw + sh * sh);
    for (TovTutorialArrow& a : arrows) {
        TovWindow* anchor = mm->findWindow(a.anchorName);
        if (!anchor || !isOnScreen(anchor))
            continue;
        // On an 800 x 600 screen the diagonal is 1000, so a size of 0.1 gives 100 pixels; a 200 x
        // 100 region is then 50 thick.
        const int length = int(a.size * diag);
        const int thickness = int(rh / rw * a.size * diag);
        const TovRect ar = anchor->screenContentRect(screen);
        const TovPoint f = m->landscape ? a.targetHori : a.target;
        const TovPoint t(ar.left + (double(ar.right) - ar.left) * f.x, ar.top + (double(ar.bottom) - ar.top) * f.y);
        if (t.x < screen.left || t.x > screen.right || t.y < screen.top || t.y > screen.bottom)
            continue; // its window is slid off the screen
        TovPoint u = c - t;
        const double ulen = std::sqrt(u.x * u.x + u.y * u.y);
        // A target exactly at the centre gives no direction, so the arrow is put straight above
        // it.
        u = ulen > 0.0 ? u / ulen : TovPoint(0.0, -1.0);
        const double phase = a.period != 0.0 ? shownSwingTime(a, m->arrowStepsPerSecond) / a.period : 0.0;
        // Half the length is added so that the offsets measure from the target to the arrow's near
        // end, not its middle. Offsets 0.02 and 0.05 at phase 0.5 give 35 pixels on a diagonal of
        // 1000, plus 50 for an arrow 100 long.
        const double dist = ((a.endOffset - a.startOffset) * phase + a.startOffset) * diag + length / 2.0;
        const TovPoint p = t + u * dist;
        const TovRect dst(float(p.x - length / 2.0), float(p.y - thickness / 2.0), float(p.x + length / 2.0),
                          float(p.y + thickness / 2.0));
        a.drawn = true;
        a.drawnRect = dst;
        // Pixels a second along u: offsets 0.02 and 0.05, period 1, speed 1 and a diagonal of 1000
        // give 30. The sign follows the swing's direction, so this holds only until the arrow
        // turns.
        a.drawnVelocity = a.period > 0.0 ? u * ((a.endOffset - a.startOffset) / a.period * diag * a.speed * a.direction)
                                         : TovPoint(0.0, 0.0);
        // u points away from the target, so half a turn is added to face back to it. For an arrow
        // above its target, u is (0, -1) and the angle is 90 degrees.
        const double angle = (std::atan2(u.y, u.x) + M_PI) / M_PI * 180.0;
        sr->drawTextureEx(region.getTexture(), &dst, &region.rect, angle,
                          TovPoint(length / 2.0, thickness / 2.0), 0);
    }
    // The saved values are clipped to 0..1 when they are put back.
    sr->setAlpha(std::clamp(savedAlpha, 0.0, 1.0));
    sr->setColor(TovColor(std::clamp(savedColour.r, 0.0, 1.0), std::clamp(savedColour.g, 0.0, 1.0),
                          std::clamp(savedColour.b, 0.0, 1.0)));
    sr->setBlendMode(savedBlend);
}

namespace {
// Seconds until an edge moving at velocity (pixels a second) rounds to another whole pixel,
// rounded down (left, top) or up (right, bottom) as a rectangle's pixel bounds are. A
// thousandth of a pixel is left for the edge's float rounding: early rather than late.
double secondsToNextPixel(double edge, double velocity, bool roundsUp) {
    // An edge that stands still never reaches another pixel; this also keeps the division below
    // from blowing up.
    if (std::abs(velocity) < 1e-9)
        return std::numeric_limits<double>::infinity();
    const double whole = roundsUp ? std::ceil(edge) : std::floor(edge);
    // A left edge at 10.3 rounds down to 10: moving right it has 0.7 pixels to go to 11, moving
    // left 0.3 to 10. A right edge at 10.3 rounds up to 11 and changes after the same distances.
    double pixels = velocity > 0.0 ? (roundsUp ? whole - edge : whole + 1.0 - edge)
                                   : (roundsUp ? edge - (whole - 1.0) : edge - whole);
    pixels = std::max(0.0, pixels - 1e-3);
    return pixels / std::abs(velocity);
}
} // namespace

// Tells how long the arrows' picture stays as it is, so a caller can wait that long before drawing
// again. Infinity means that nothing will change by itself.
double TovTutorialStep::secondsToNextChange() const {
    double next = std::numeric_limits<double>::infinity();
    if (!shown)
        return next;
    const TovTutorialManager* m = sequence ? sequence->getManager() : nullptr;
    const int steps = m ? m->arrowStepsPerSecond : 0;
    for (const TovTutorialArrow& a : arrows) {
        // drawnRect and drawnVelocity come from the last draw and mean nothing for an arrow that
        // was left out of it.
        if (!a.drawn || !(a.speed > 0.0) || !(a.period > 0.0))
            continue;
        // it turns at either end of its swing
        next = std::min(next, (a.direction == 1 ? a.period - a.t : a.t) / a.speed);
        if (steps > 0) {
            // the next place: where the nearest place changes
            const double place = a.speed / steps, x = a.t / place;
            // Rounding switches halfway between two places. With place 0.1 and t = 0.234, x is
            // 2.34: going up the switch is at 0.25, going down at 0.15.
            const double boundary = a.direction == 1 ? (std::floor(x - 0.5) + 1.5) * place
                                                     : (std::ceil(x + 0.5) - 1.5) * place;
            next = std::min(next, std::abs(boundary - a.t) / a.speed);
            continue;
        }
        const TovRect& r = a.drawnRect;
        const TovPoint& v = a.drawnVelocity;
        // The first edge to reach a new pixel decides.
        next = std::min({next, secondsToNextPixel(r.left, v.x, false), secondsToNextPixel(r.right, v.x, true),
                         secondsToNextPixel(r.top, v.y, false), secondsToNextPixel(r.bottom, v.y, true)});
    }
    return std::max(0.0, next);
}

// A step the profile does not mention keeps its flag.
void TovTutorialStep::readYaml(const YAML::Node& sequenceMap) {
    const YAML::Node n = sequenceMap[name];
    if (n.IsDefined() && n.IsMap())
        readIntFlag(n["seen"], seen);
}

void TovTutorialStep::writeYaml(YAML::Node& sequenceMap) const {
    YAML::Node n(YAML::NodeType::Map);
    n["seen"] = seen ? 1 : 0;
    sequenceMap[name] = n;
}

// ---- sequence ---------------------------------------------------------------

TovTutorialSequence::TovTutorialSequence(const std::string& n, TovTutorialManager* m) : name(n), manager(m) {}

// The sequence owns its steps.
TovTutorialSequence::~TovTutorialSequence() {
    for (TovTutorialStep* s : steps)
        delete s;
}

// Takes ownership in every case: a step whose name is already taken is deleted, so the caller must
// not use the pointer afterwards.
void TovTutorialSequence::addStep(TovTutorialStep* step) {
    if (!step)
        return;
    if (hasStep(step->getName())) {
        delete step;
        return;
    }
    steps.push_back(step);
}

bool TovTutorialSequence::hasStep(const std::string& n) const {
    return std::any_of(steps.begin(), steps.end(), [&](const TovTutorialStep* s) { return s->getName() == n; });
}

// Moves index to the first unseen step from where it stands; a replay shows them all. With none
// left the tour ends here and false tells the caller to show nothing. The manager's finish runs
// before finished is set.
bool TovTutorialSequence::skipSeen() {
    if (replay)
        return true;
    while (index < int32_t(steps.size()) && steps[size_t(index)]->seen)
        ++index;
    if (index >= int32_t(steps.size())) {
        if (manager)
            manager->finish();
        finished = true;
        return false;
    }
    return true;
}

// index must point at a step. On failure it goes back to -1, so a later start begins afresh.
bool TovTutorialSequence::showCurrent() {
    TovTutorialStep* s = steps[size_t(index)];
    if (!s->show()) {
        // The window cannot come on screen: no step may count as shown without it.
        s->withdraw();
        index = -1;
        return false;
    }
    if (manager)
        manager->stepShown(s->getName());
    return true;
}

bool TovTutorialSequence::start() {
    // An empty sequence must stop here, as showCurrent would read a step that does not exist.
    // replay lets a finished tour run again, forced ignores the manager's enabled switch.
    if (steps.empty() || (finished && !replay))
        return false;
    if (!forced && manager && !manager->enabled)
        return false;
    if (isRunning())
        return false;
    index = 0;
    if (!skipSeen())
        return false;
    return showCurrent();
}

void TovTutorialSequence::advance() {
    if (steps.empty() || (finished && !replay))
        return;
    if (index < 0) {
        start();
        return;
    }
    if (index < int32_t(steps.size())) {
        // Hide first, while index still points at the old step; this also frees the window slot or
        // starts its blend out.
        steps[size_t(index)]->hide();
        ++index;
        // Tutorials switched off in the middle of a tour end it after the current step, as if the
        // last one had been reached.
        if (!forced && manager && !manager->enabled)
            index = int32_t(steps.size());
        if (index < int32_t(steps.size())) {
            if (!skipSeen())
                return;
            // finished stays false here, so a tour whose window could not be shown can be started
            // again.
            if (!showCurrent() && manager)
                manager->finish();
            return;
        }
    }
    if (manager)
        manager->finish();
    finished = true;
}

// Drops the tour where it stands. Neither the step nor the sequence is marked, so the next start
// comes back to this step.
void TovTutorialSequence::abandon() {
    if (TovTutorialStep* s = currentStep())
        s->withdraw();
    index = -1;
}

// Leaves a window that is on screen alone; closeTutorialWindow deals with one that no step holds
// any more.
void TovTutorialSequence::resetSeen() {
    index = -1;
    finished = false;
    for (TovTutorialStep* s : steps)
        s->resetFlags();
}

// Reads the steps' flags only, not the sequence's own "seen" entry. If all steps are seen,
// skipSeen sets finished at the next start.
void TovTutorialSequence::readYaml(const YAML::Node& tutorialsMap) {
    const YAML::Node n = tutorialsMap[name];
    if (!n.IsDefined() || !n.IsMap())
        return;
    for (TovTutorialStep* s : steps)
        s->readYaml(n);
}

void TovTutorialSequence::writeYaml(YAML::Node& tutorialsMap) const {
    YAML::Node n(YAML::NodeType::Map);
    // This key shares the map with the step names, so no step may be called "seen".
    n["seen"] = finished ? 1 : 0;
    for (const TovTutorialStep* s : steps)
        s->writeYaml(n);
    tutorialsMap[name] = n;
}

// ---- manager ----------------------------------------------------------------

TovTutorialManager::TovTutorialManager(TovMenuManager* mm, TovTextureManager* sheet)
    : menuManager(mm), designSheet(sheet) {
    // A menu change can take the tutorial window away, so it is checked at once and not only in
    // the next update.
    if (menuManager)
        menuChangedConnection =
            menuManager->menuChanged.connect([this](const TovMenu*, const TovMenu*) { checkWindowStillShown(); });
}

TovTutorialManager::~TovTutorialManager() {
    // Disconnected first, so that hiding windows below cannot call back into a manager being taken
    // apart.
    menuChangedConnection.disconnect();
    currentSequence = nullptr;
    for (const std::string& n : sequenceOrder)
        delete sequences[n];
    sequences.clear();
    for (const std::string& n : windowOrder) {
        TovWindow* w = windows[n];
        // Take back every menu registration before the window goes.
        const std::vector<TovMenu*> menus = w->registeredMenus();
        // Runs over its own copy of the list, so unregistering cannot disturb the loop.
        for (TovMenu* m : menus) {
            if (m->getShownWindow() == w)
                m->hideWindow(false, "");
            if (m->findRegisteredWindow(w->name()) == w)
                m->unregisterWindow(w->name());
        }
        delete w;
    }
    windows.clear();
}

bool TovTutorialManager::isAnimated() { return true; }

// Takes ownership; a window whose name is taken is deleted at once. The destructor deletes the
// others, which is why menus are told that they are owned elsewhere.
void TovTutorialManager::registerWindow(TovWindow* w) {
    if (!w)
        return;
    if (windows.count(w->name())) {
        delete w;
        return;
    }
    w->setOwnedOutsideMenus(true);
    windows[w->name()] = w;
    windowOrder.push_back(w->name());
}

// Takes ownership, deleting a sequence with a name already known. sequenceOrder fixes the order
// for saving, loading and resetting.
void TovTutorialManager::addSequence(TovTutorialSequence* s) {
    if (!s)
        return;
    if (sequences.count(s->getName())) {
        delete s;
        return;
    }
    sequences[s->getName()] = s;
    sequenceOrder.push_back(s->getName());
}

TovTutorialSequence* TovTutorialManager::findSequence(const std::string& n) const {
    auto it = sequences.find(n);
    return it == sequences.end() ? nullptr : it->second;
}

TovWindow* TovTutorialManager::findTutorialWindow(const std::string& n) const {
    auto it = windows.find(n);
    return it == windows.end() ? nullptr : it->second;
}

bool TovTutorialManager::startTutorial(const std::string& n) {
    if (isShowing())
        return false;
    TovTutorialSequence* s = findSequence(n);
    if (!s)
        return false;
    if (menuManager && menuManager->isSwitching()) {
        // Shown in the menu being left, the window would vanish with it at once:
        // the sequence waits for the new menu.
        if (s->getSteps().empty() || (s->finished && !s->replay) || (!s->forced && !enabled))
            return false;
        // Only the first tour asked for during a switch is kept.
        if (deferredSequence.empty())
            deferredSequence = n;
        return true;
    }
    // Set before start, because start may call finish, which does nothing without a current
    // sequence.
    currentSequence = s;
    if (s->start()) {
        tutorialStarted(n);
        return true;
    }
    currentSequence = nullptr;
    return false;
}

bool TovTutorialManager::isShowing() const { return currentSequence && currentSequence->isRunning(); }

TovTutorialStep* TovTutorialManager::currentStep() const {
    return isShowing() ? currentSequence->currentStep() : nullptr;
}

// advance may end the tour and clear currentSequence, so the state is asked again afterwards.
// Usually the step's hide has already set hiding, and nothing more happens.
void TovTutorialManager::closeTutorialWindow() {
    if (currentSequence)
        currentSequence->advance();
    // A window no step holds (the tours were reset under it) goes when no tour starts over on it.
    if (!isShowing() && shownWindow && !hiding && !pendingWindow)
        hideWindow(shownWindow->name(), false, std::string());
}

void TovTutorialManager::finish() {
    if (!currentSequence)
        return;
    // The name is kept and the sequence cleared before tutorialEnded, so the manager already
    // counts as free when it runs. A second call does nothing.
    const std::string n = currentSequence->getName();
    currentSequence = nullptr;
    tutorialEnded(n);
}

// Shown means the window is up or blending in, Queued that it follows once the present one is
// gone, Failed that it will not come.
TovTutorialManager::ShowResult TovTutorialManager::showWindow(const std::string& n, bool useDesign,
                                                              const std::string& design) {
    TovWindow* w = findTutorialWindow(n);
    if (!w)
        return ShowResult::Failed;
    if (shownWindow && !hiding) {
        if (shownWindow == w)
            return ShowResult::Shown; // on screen already
        // Another tutorial window stands without a step that could close it: it makes room.
        hideWindow(shownWindow->name(), false, std::string());
    }
    // hideWindow above may have freed the slot at once, in which case the new window goes straight
    // on. There is one waiting place: a later request replaces an earlier one.
    if (shownWindow) {
        // A window that is going away (also one cut off while appearing) makes room for the next.
        pendingWindow = w;
        pendingUseDesign = useDesign;
        pendingDesign = design;
        return ShowResult::Queued;
    }
    if (!menuManager || !designSheet)
        return ShowResult::Failed;
    const bool animated = isAnimated();
    // The window may still belong to a menu it was shown in before; it is taken out of there
    // before it joins the current one.
    if (TovMenu* old = w->getMenu()) {
        if (old->getShownWindow() == w)
            old->hideWindow(animated, "");
        if (old != menuManager->getCurrentMenu() && old->hasWindow(w->name()))
            old->unregisterWindow(w->name());
    }
    TovMenu* cm = menuManager->getCurrentMenu();
    if (!cm)
        return ShowResult::Failed;
    w->setHorizontalLayout(landscape);
    w->preloadTextures(designSheet);
    if (!cm->hasWindow(w->name()))
        cm->registerWindow(w);
    if (cm->findRegisteredWindow(w->name()) != w)
        return ShowResult::Failed; // another overlay of that name holds the slot
    // In landscape "normal" becomes "normal_hori".
    const std::string dn = landscape ? design + "_hori" : design;
    if (animated)
        cm->blendInWindow(w->name(), useDesign, dn);
    else
        cm->showWindow(w->name(), useDesign, dn);
    shownWindow = w;
    // Stays set until update finds the window idle; no arrows are drawn until then.
    showingIn = true;
    windowShown(w);
    return ShowResult::Shown;
}

// Acts only on the window now on screen. Even without animation the slot is not freed here: hiding
// stays set until update sees the window idle or dropped by its menu, and then the waiting window
// follows.
void TovTutorialManager::hideWindow(const std::string& n, bool useDesign, const std::string& design) {
    TovWindow* w = findTutorialWindow(n);
    if (!w || w != shownWindow || !menuManager)
        return;
    TovMenu* m = w->getMenu();
    if (!m || m->getShownWindow() != w) {
        // Its menu took it away already; the slot is free for the next window.
        shownWindow = nullptr;
        showingIn = false;
        hiding = false;
        return;
    }
    const std::string dn = landscape ? design + "_hori" : design;
    if (isAnimated())
        m->blendOutWindow(useDesign, dn);
    else
        m->hideWindow(useDesign, dn);
    hiding = true;
    showingIn = false;
}

// The waiting window belongs to the tour being dropped, so it must not appear afterwards. The step
// stays unseen, and finish reports the end.
void TovTutorialManager::abandonCurrent() {
    pendingWindow = nullptr;
    if (!currentSequence)
        return;
    currentSequence->abandon();
    finish();
}

void TovTutorialManager::checkWindowStillShown() {
    // A window on its way out is left to update, which notices itself when its menu drops it.
    if (!shownWindow || hiding)
        return;
    TovMenu* m = shownWindow->getMenu();
    // All three must hold: the window has a menu, is the one shown there, and that menu is active.
    // Otherwise the slot is freed and a running tour is abandoned.
    if (m && m->getShownWindow() == shownWindow && m->isActive())
        return;
    shownWindow = nullptr;
    showingIn = false;
    if (isShowing())
        abandonCurrent();
}

// The order matters: a deferred tour starts first, then a lost window ends its tour before its
// arrows are moved, and last the slot is passed on.
void TovTutorialManager::update(double dt) {
    if (!deferredSequence.empty() && !(menuManager && menuManager->isSwitching())) {
        std::string n;
        // Emptied before the start, so the request is tried once and not again in each update.
        n.swap(deferredSequence);
        startTutorial(n);
    }
    checkWindowStillShown();
    if (TovTutorialStep* s = currentStep())
        s->updateArrows(dt);
    if (shownWindow) {
        if (showingIn && shownWindow->isIdle(true))
            showingIn = false;
        // A window its menu dropped while it blended out (the menu was left) is gone too: its
        // blend no longer runs, and the next window must not wait for it.
        const TovMenu* m = shownWindow->getMenu();
        const bool dropped = !m || !m->isActive() ||
                             (m->getShownWindow() != shownWindow && m->getFadingWindow() != shownWindow);
        if (hiding && (shownWindow->isIdle(true) || dropped)) {
            hiding = false;
            shownWindow = nullptr;
            if (TovWindow* p = pendingWindow) {
                // Cleared first, because showWindow may queue a window again.
                pendingWindow = nullptr;
                const ShowResult r = showWindow(p->name(), pendingUseDesign, pendingDesign);
                // A step whose window fails to come up after waiting would leave the tour running
                // with nothing to close, so it is abandoned.
                if (r != ShowResult::Shown && r != ShowResult::Queued && isShowing())
                    abandonCurrent();
            }
        }
    } else {
        // Without a window neither state can hold; a flag left over would keep the arrows hidden
        // and ask for constant redrawing.
        showingIn = false;
        hiding = false;
    }
}

void TovTutorialManager::resetSeen() {
    for (const std::string& n : sequenceOrder)
        sequences[n]->resetSeen();
}

void TovTutorialManager::drawArrows(TovRenderContext* ctx, const TovRect& screenRect) {
    if (TovTutorialStep* s = currentStep())
        s->drawArrow(ctx, screenRect);
}

// 0 while a window blends in or out, as each frame differs then; otherwise the arrows decide, and
// infinity means nothing moves.
double TovTutorialManager::secondsToNextChange() const {
    if (showingIn || hiding)
        return 0.0;
    const TovTutorialStep* step = currentStep();
    return step ? step->secondsToNextChange() : std::numeric_limits<double>::infinity();
}

void TovTutorialManager::readYaml(const YAML::Node& profile) {
    try {
        if (!profile.IsDefined() || !profile.IsMap())
            return;
        // A profile without this entry, or with one that is no integer, leaves enabled as it was.
        readIntFlag(profile["TutorialsEnabled"], enabled);
        const YAML::Node tut = profile["Tutorials"];
        if (!tut.IsDefined() || !tut.IsMap())
            return;
        for (const std::string& n : sequenceOrder)
            sequences[n]->readYaml(tut);
    } catch (const YAML::Exception&) {
        // A damaged profile keeps the flags read so far.
    }
}

void TovTutorialManager::writeYaml(YAML::Node& profile) const {
    profile["TutorialsEnabled"] = enabled ? 1 : 0;
    YAML::Node tut(YAML::NodeType::Map);
    // The new map replaces the old "Tutorials" entry whole, so flags of sequences not registered
    // here are not kept. at() is used because operator[] is not available on a const map.
    for (const std::string& n : sequenceOrder)
        sequences.at(n)->writeYaml(tut);
    profile["Tutorials"] = tut;
}

} // namespace TovEngine
