/*
 * Implements the base window: a reference-counted tree node with layout, input, animated goals,
 * templates and clipped drawing. Each frame update() advances the goal plan, whose blend signal
 * writes placement, options and looks back into the window and lays it out again; drawTree() then
 * marks the clip areas in the stencil and paints from back to front. The order of children_ is the
 * drawing order, so hit tests walk it backwards. Focus and hover are held both in the window and
 * in the host, and the two must change together.
 */
#include "GUIWindow.h"

#include "GUILayout.h"
#include "Logger.h"
#include "Sprite.h"
#include "Texture.h"
#include "TextureAnimation.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace Velkor {

namespace {

// May be null, so each use checks it first.
GUIWindowHost* windowHost = nullptr;
bool qualityStencil = false;
// Limits the stencil warning to one for the whole run, as the shortage would otherwise be logged
// on each frame.
bool stencilShortageLogged = false;
// Whether the tree being drawn has cleared the stencil: a tree clears it only
// when one of its windows clips, as a clear fills the whole target.
bool treeStencilCleared = false;

// The map is built on first use, so makers can be registered before this file's own globals are
// set up.
std::map<std::wstring, GUIWidgetMaker>& widgetMakers() {
    static std::map<std::wstring, GUIWidgetMaker> makers;
    return makers;
}

// Keeps a window alive while its own signals run.
struct Retained {
    explicit Retained(GUIWindow& w) : window(w) { window.incRefCount(); }
    ~Retained() { window.decRefCount(); }
    GUIWindow& window;
};

// All four edges count as inside, so two windows that touch share the points on their common edge
// and the one tested first gets them.
bool pointIn(const float point[2], const FloatRect& area) {
    return point[0] >= area.left && point[0] <= area.right && point[1] >= area.top && point[1] <= area.bottom;
}

// Areas that don't meet give an inverted rectangle: 0..10 and 20..30 become left 20, right 10. No
// point passes pointIn() on that.
FloatRect intersect(const FloatRect& a, const FloatRect& b) {
    FloatRect out(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom));
    return out;
}

// Edges are cut to whole pixels before the comparison, so a sliver inside one pixel doesn't count:
// with mine.right 10.9 and other.left 10.2 the test is 10 < 10, which fails.
bool overlapsTruncated(const FloatRect& mine, const FloatRect& other) {
    const auto t = [](float v) { return static_cast<long>(v); };
    return t(other.left) < t(mine.right) && t(other.top) < t(mine.bottom) && t(other.right) > t(mine.left) &&
           t(other.bottom) > t(mine.top);
}

// Tests the window and its whole subtree, since children may reach outside their parent.
// Visibility isn't looked at, so hidden windows count too.
bool treeOverlaps(const GUIWindow& window, const FloatRect& mine) {
    if (overlapsTruncated(mine, window.rect())) return true;
    for (const GUIWindow* child : window.getChildren())
        if (treeOverlaps(*child, mine)) return true;
    return false;
}

}  // namespace

void setGuiWindowHost(GUIWindowHost* host) { windowHost = host; }
void setUseQualityStencil(bool quality) { qualityStencil = quality; }
bool useQualityStencil() { return qualityStencil; }
GUIWindowHost* guiWindowHost() { return windowHost; }

// The sort has to be stable: windows on the same layer keep their order, which is what moving to
// the front or back relies on.
void sortByLayer(std::vector<GUIWindow*>& windows) {
    std::stable_sort(windows.begin(), windows.end(),
                     [](const GUIWindow* a, const GUIWindow* b) { return a->layer() < b->layer(); });
}

// Registering a word again replaces its earlier maker.
void registerGUIWidget(const std::wstring& type, GUIWidgetMaker maker) { widgetMakers()[type] = maker; }

// A missing or unknown TYPE gives a plain GUIWindow. The caller owns the reference that comes with
// the new window.
GUIWindow* createGUIWindow(const XMLNode& node) {
    const XMLAttribute* type = node.findAttribute(L"TYPE");
    if (type) {
        auto found = widgetMakers().find(type->value);
        if (found != widgetMakers().end()) return found->second(node);
    }
    return new GUIWindow(node);
}

// --- construction ---

void GUIWindow::initialise() {
    if (!drawer_) drawer_ = std::make_unique<GUIWindowDrawer>();
    // The default maximum is the full size of the parent or the screen.
    maxSize_.xRel = 1;
    maxSize_.yRel = 1;
    // The plan reports through these two signals: the first writes each blended step into the
    // window, the second only sets a flag that update() reads.
    plan_.blend.connect(this, &GUIWindow::onGoalBlend);
    plan_.reachedEnd.connect(this, &GUIWindow::onGoalReached);
    plan_.enabled = true;
}

GUIWindow::GUIWindow(const std::wstring& name) : NamedObject(name), userId_(name) { initialise(); }

GUIWindow::GUIWindow(const XMLNode& node) : NamedObject(node) {
    initialise();
    readWindow(node);
}

// The order of reading decides which value wins. The VORLAGE_PRE template is copied first so that
// the node's own settings can replace it, the goals come next, and the children are built last,
// when this window already has its rectangle.
void GUIWindow::readWindow(const XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"IS_VORLAGE_FOR"))
        templateParts_ = parsePartMask(splitWords(a->value), 0, static_cast<size_t>(-1));
    if (const XMLAttribute* a = node.findAttribute(L"VORLAGE_PRE")) {
        preTemplate_ = GUITemplateRef::parse(a->value);
        if (windowHost) {
            if (GUIWindow* source = windowHost->findTemplate(preTemplate_.name))
                copyFromTemplate(*source, preTemplate_.parts);
        }
    }
    if (const XMLAttribute* a = node.findAttribute(L"VORLAGE_POST")) postTemplate_ = GUITemplateRef::parse(a->value);
    const XMLAttribute* userId = node.findAttribute(L"USER_ID");
    userId_ = userId ? userId->value : getName();
    if (const XMLNode* drawer = node.findChild(L"DRAWER")) drawer_.reset(createWindowDrawer(*drawer));

    if (const XMLNode* params = node.findChild(L"WINDOW_PARAMS")) {
        if (const XMLNode* child = params->findChild(L"MIN_SIZE")) minSize_ = GUIRect::read(*child);
        if (const XMLNode* child = params->findChild(L"MAX_SIZE")) maxSize_ = GUIRect::read(*child);
        // The live members, which may hold template values by now, are handed over for the base
        // goal to be built from.
        baseGoal_ = GUIAnimationsGoal(*params, &placement_, &drawOptions_, &options_);
        currentGoal_ = baseGoal_;
        applyGoal(currentGoal_);
        for (const XMLNode* child : params->children) {
            if (child->name != L"ANIMATION_GOAL") continue;
            goals_.push_back(std::make_unique<GUIAnimationsGoal>(*child));
            // A goal named DEFAULT takes over as the base goal, the one findGoal() returns for
            // unknown names.
            if (goals_.back()->name == L"DEFAULT") {
                baseGoal_ = *goals_.back();
                currentGoal_ = baseGoal_;
                applyGoal(currentGoal_);
            }
        }
        for (const XMLNode* child : params->children) {
            if (child->name == L"TOOLTIP") {
                GUITooltipParam* tooltip = new GUITooltipParam(*child);
                tooltip->window = this;
                tooltips_.push_back(tooltip);
            } else if (child->name == L"GUI_MOVER") {
                movers_.emplace_back(createWindowMover(*child));
            }
        }
        // The starting goal can be chosen only after the loop above has collected the goals. An
        // unknown name leads to the base goal.
        if (const XMLAttribute* a = params->findAttribute(L"ANIMATION_GOAL")) jumpToGoal(a->value);
    }

    for (const XMLNode* child : node.children) {
        if (child->name != L"WINDOW") continue;
        GUIWindow* built = createGUIWindow(*child);
        // addChild() takes over the reference from construction. When it refuses the child, that
        // reference is still ours and has to be dropped here.
        if (built && !addChild(built, true, true)) built->decRefCount();
    }
}

// Copies settings, goals, movers and tooltip sets, but neither children nor the parent link, so
// the copy stands alone until it is added somewhere.
GUIWindow::GUIWindow(const GUIWindow& other)
    : NamedObject(other),
      placement_(other.placement_),
      minSize_(other.minSize_),
      maxSize_(other.maxSize_),
      drawOptions_(other.drawOptions_),
      options_(other.options_),
      baseGoal_(other.baseGoal_),
      currentGoal_(other.currentGoal_),
      preTemplate_(other.preTemplate_),
      postTemplate_(other.postTemplate_),
      templateParts_(other.templateParts_),
      userId_(other.userId_) {
    // The plan's copy would still report to the source window.
    plan_.waypoints = other.plan_.waypoints;
    // The length is derived from the waypoints, so it is worked out again once they are in place.
    plan_.recomputeLength();
    plan_.position = other.plan_.position;
    plan_.timeFactor = other.plan_.timeFactor;
    initialise();
    // initialise() has just switched the plan on, so the source's setting must be restored after
    // it.
    plan_.enabled = other.plan_.enabled;
    for (const auto& goal : other.goals_) goals_.push_back(std::make_unique<GUIAnimationsGoal>(*goal));
    drawer_.reset(other.drawer_->clone());
    drawOptions_.cloneAnimations();
    for (const auto& mover : other.movers_) movers_.emplace_back(mover->clone());
    for (const GUITooltipParam* tooltip : other.tooltips_) {
        GUITooltipParam* copy = new GUITooltipParam(*tooltip);
        copy->window = this;
        tooltips_.push_back(copy);
    }
}

GUIWindow::~GUIWindow() {
    // The last child is fetched anew in each round, because slots of the removal signals may
    // change the list.
    while (!children_.empty()) {
        GUIWindow* child = children_.back();
        if (!removeChild(child)) {
            children_.pop_back();
            child->decRefCount();
        }
    }
    for (GUITooltipParam* tooltip : tooltips_) {
        // Sets can be shared through shareTooltipsFrom() and outlive this window. Their back
        // pointer is cleared only if it names this window, so a sharer that goes first leaves the
        // owner's link intact.
        if (tooltip->window == this) tooltip->window = nullptr;
        tooltip->decRefCount();
    }
    if (windowHost) {
        // The host must not keep a pointer to a destroyed window.
        if (windowHost->getFocusWindow() == this) windowHost->setFocusWindow(nullptr);
        if (windowHost->getHoverWindow() == this) windowHost->setHoverWindow(nullptr);
    }
}

// --- tree ---

bool GUIWindow::addChild(GUIWindow* child, bool ownershipPassed, bool append) {
    // A null child counts as success. A false result means the child was already here, and then no
    // reference is taken over, even with ownershipPassed.
    if (!child) return true;
    // Slots and the removal from a former parent may drop references, so the child is held until
    // the end.
    Retained hold(*child);
    childAdding.emit(*child);
    if (std::find(children_.begin(), children_.end(), child) != children_.end()) {
        childAdded.emit(*child, false);
        return false;
    }
    // Our reference must exist before the former parent lets go of its own further down.
    if (!ownershipPassed) child->incRefCount();
    if (append) children_.push_back(child);
    else children_.insert(children_.begin(), child);
    sortChildren();
    child->layerChanged.connect(this, &GUIWindow::onChildLayerChanged);
    // This runs before the new link is set, because the former parent's removeChild() resets
    // parent_ to null.
    if (child->parent_ && child->parent_ != this) child->parent_->removeChild(child);
    child->parent_ = this;
    child->recalcLayout();
    // The whole window is laid out again, so that a layout manager can take the new child into
    // account.
    recalcLayout();
    childAdded.emit(*child, true);
    return true;
}

bool GUIWindow::removeChild(GUIWindow* child) {
    if (!child) return false;
    // Dropping the list's reference may be the last release, yet the child is still needed for the
    // signals below.
    Retained hold(*child);
    childRemoving.emit(*child);
    bool removed = false;
    for (size_t i = children_.size(); i-- > 0;) {
        if (children_[i] != child) continue;
        children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
        child->decRefCount();
        if (child->parent_ && child->parent_ != this) child->parent_->removeChild(child);
        child->parent_ = nullptr;
        removed = true;
    }
    child->layerChanged.disconnect(this);
    // Sent even when the child wasn't found; the flag tells slots whether anything was removed.
    childRemoved.emit(*child, removed);
    return removed;
}

void GUIWindow::detachChild(GUIWindow* child) {
    child->layerChanged.disconnect(this);
    child->decRefCount();
}

void GUIWindow::removeAllChildren() {
    std::vector<GUIWindow*> released;
    released.swap(children_);
    for (GUIWindow* child : released) {
        child->layerChanged.disconnect(this);
        child->decRefCount();
    }
}

// Sets the link only: the window isn't entered in the parent's children_ and no reference is
// taken. That is up to the caller. Leaving the old parent comes first, since removeChild() clears
// parent_.
void GUIWindow::setParent(GUIWindow* parent) {
    if (parent_ && parent_ != parent) parent_->removeChild(this);
    parent_ = parent;
    if (parent) recalcLayout();
}

void GUIWindow::sortChildren() { sortByLayer(children_); }
void GUIWindow::onChildLayerChanged() { sortChildren(); }

void GUIWindow::moveChildToFront(GUIWindow* child) {
    const auto end = std::remove(children_.begin(), children_.end(), child);
    const bool found = end != children_.end();
    children_.erase(end, children_.end());
    // Placing the child last and then sorting by layer puts it in front of its own layer but not
    // past a higher one. With A and B on layer 0 and C on layer 1, moving A forward gives B, C, A
    // and after the sort B, A, C.
    if (found) children_.push_back(child);
    sortChildren();
    // The move then climbs the tree, raising this window among its siblings, and ends at the first
    // ancestor that may not be raised or at the host.
    if (!options_.canBringToFront) return;
    if (parent_) parent_->moveChildToFront(this);
    else if (windowHost) windowHost->bringToFront(this);
}

void GUIWindow::moveChildToBack(GUIWindow* child) {
    const auto end = std::remove(children_.begin(), children_.end(), child);
    const bool found = end != children_.end();
    children_.erase(end, children_.end());
    // The mirror image of moving to the front: first place, then the stable sort, so the child
    // ends up behind the others of its layer.
    if (found) children_.insert(children_.begin(), child);
    sortChildren();
    if (!options_.canBringToFront) return;
    if (parent_) parent_->moveChildToBack(this);
    else if (windowHost) windowHost->sendToBack(this);
}

void GUIWindow::bringToFront() {
    if (!options_.canBringToFront) return;
    if (parent_) {
        // With canBringParentToFront the parent is raised instead, and this window keeps its place
        // among its siblings.
        if (options_.canBringParentToFront) parent_->bringToFront();
        else parent_->moveChildToFront(this);
    } else if (windowHost) {
        windowHost->bringToFront(this);
    }
}

void GUIWindow::sendToBack() {
    if (!options_.canBringToFront) return;
    if (parent_) {
        if (options_.canBringParentToFront) parent_->sendToBack();
        else parent_->moveChildToBack(this);
    } else if (windowHost) {
        windowHost->sendToBack(this);
    }
}

// Searches depth first and starts with the window itself, so with duplicate names the first one
// met in list order is returned.
GUIWindow* GUIWindow::findChild(const std::wstring& name) {
    if (getName() == name) return this;
    for (GUIWindow* child : children_)
        if (GUIWindow* found = child->findChild(name)) return found;
    return nullptr;
}

void GUIWindow::collectDescendants(std::vector<GUIWindow*>& out) const {
    for (GUIWindow* child : children_) {
        out.push_back(child);
        child->collectDescendants(out);
    }
}

void GUIWindow::appendChildrenTo(std::vector<GUIWindow*>& out) const {
    out.insert(out.end(), children_.begin(), children_.end());
}

// One disabled ancestor disables the whole branch.
bool GUIWindow::isEnabledUpward() const {
    return options_.enabled && (!parent_ || parent_->isEnabledUpward());
}

// Only this window's own visible flag is checked, not those of its ancestors.
bool GUIWindow::isEnabledInTree() const { return isEnabledUpward() && options_.visible; }

// --- focus and hover ---

void GUIWindow::setFocus(bool on) {
    // With activateParent the request moves up until it reaches a window that handles focus
    // itself, so a part of a composite widget never holds it.
    if (options_.activateParent && parent_) {
        parent_->setFocus(on);
        return;
    }
    GUIWindow* current = windowHost ? windowHost->getFocusWindow() : nullptr;
    GUIWindow* next = nullptr;
    if (on) {
        if (state_.focused && current == this) return;
        // The old holder is switched off first, so its focusLost runs before our focusGained and
        // the host's entry is cleared before it is set again.
        if (current && current != this) current->setFocus(false);
        // Slots run before the flag changes and still see the window as unfocused.
        focusGained.emit(*this);
        state_.focused = true;
        next = this;
    } else {
        // Switching off does nothing unless the window has focus or the host still names it as the
        // holder.
        if (!state_.focused && current != this) return;
        focusLost.emit(*this);
        state_.focused = false;
    }
    state_.focusedTime = state_.unfocusedTime = 0;
    if (windowHost) {
        // Turning off a window that is not the stored focus leaves the stored one alone.
        if (on || windowHost->getFocusWindow() == this) windowHost->setFocusWindow(next);
    }
}

void GUIWindow::playFocusAnimation(bool forward) {
    Texture2DAnimation* animation = drawOptions_.aniNormal.get();
    if (!drawOptions_.playAniOnFocus || !animation) return;
    // The sign is set from the absolute speed, so repeated calls don't flip it: a speed of 2 or -2
    // becomes 2 going forward and -2 going back.
    const float speed = std::fabs(animation->getSpeed());
    animation->setSpeed(forward ? speed : -speed);
    animation->play();
}

// When hover passes from one window to another, the new one is given as successor. The old window
// then leaves the host's entry alone, and the new one overwrites it a moment later, so the host
// isn't told in between that nothing is hovered.
void GUIWindow::setHover(bool on, GUIWindow* successor) {
    if (options_.activateParent && parent_) {
        parent_->setHover(on, successor);
        return;
    }
    GUIWindow* current = windowHost ? windowHost->getHoverWindow() : nullptr;
    if (on) {
        if (state_.hovered && current == this) return;
        // The previous window gets its mouseLeft before this one sends mouseEntered.
        if (current && current != this) current->setHover(false, this);
        playFocusAnimation(true);
        mouseEntered.emit(*this);
        state_.hovered = true;
        state_.hoveredTime = state_.unhoveredTime = 0;
        if (windowHost) windowHost->setHoverWindow(this);
    } else {
        if (!state_.hovered && current != this) return;
        mouseLeft.emit(*this);
        state_.hovered = false;
        state_.hoveredTime = state_.unhoveredTime = 0;
        playFocusAnimation(false);
        if (!successor && windowHost && windowHost->getHoverWindow() == this) windowHost->setHoverWindow(nullptr);
    }
}

// --- input ---

void GUIWindow::onLeftButtonDown(const MouseState* mouse) {
    // A window that ignores input still sends the signal, with false, but neither its timers nor
    // its focus change.
    if (options_.inputIgnore & INPUT_IGNORE_SELF) {
        Retained hold(*this);
        leftButtonDown.emit(*this, false);
        return;
    }
    if (options_.inputToParent && parent_) {
        parent_->onLeftButtonDown(mouse);
        return;
    }
    leftButtonDown.emit(*this, true);
    if (isOverlappedFromFront()) setFocus(true);
    state_.pressedOnce = true;
    // pressTime restarts here and grows in update(), so it has the resolution of a frame. Both
    // buttons share it.
    state_.pressTime = state_.prePressTime = 0;
}

void GUIWindow::onRightButtonDown(const MouseState* mouse) {
    if (options_.inputIgnore & INPUT_IGNORE_SELF) {
        Retained hold(*this);
        rightButtonDown.emit(*this, false);
        return;
    }
    if (options_.inputToParent && parent_) {
        parent_->onRightButtonDown(mouse);
        return;
    }
    rightButtonDown.emit(*this, true);
    if (isOverlappedFromFront()) setFocus(true);
    state_.pressedOnce = true;
    state_.pressTime = state_.prePressTime = 0;
}

void GUIWindow::onLeftButtonUp(const MouseState* mouse) {
    if (options_.inputIgnore & INPUT_IGNORE_SELF) {
        Retained hold(*this);
        leftButtonUp.emit(*this, false);
        return;
    }
    if (options_.inputToParent && parent_) {
        parent_->onLeftButtonUp(mouse);
        return;
    }
    Retained hold(*this);
    // pressTime runs from the latest button event, so a release counts as a click only when it
    // comes neither too soon nor too late after that. Both limits are included here.
    if (state_.pressTime >= clickMinTime && state_.pressTime <= clickMaxTime) leftClicked.emit(*this);
    leftButtonUp.emit(*this, true);
    state_.pressedOnce = true;
    // The release restarts the timer as well, so a second release without a press in between is
    // timed from the first.
    state_.pressTime = state_.prePressTime = 0;
}

void GUIWindow::onRightButtonUp(const MouseState* mouse) {
    if (options_.inputIgnore & INPUT_IGNORE_SELF) {
        Retained hold(*this);
        rightButtonUp.emit(*this, false);
        return;
    }
    if (options_.inputToParent && parent_) {
        parent_->onRightButtonUp(mouse);
        return;
    }
    // A click slot may release the window, which must last until rightButtonUp has been sent and
    // the timers are reset.
    Retained hold(*this);
    if (state_.pressTime > clickMinTime && state_.pressTime < clickMaxTime) rightClicked.emit(*this);
    rightButtonUp.emit(*this, true);
    state_.pressedOnce = true;
    state_.pressTime = state_.prePressTime = 0;
}

void GUIWindow::onMouseAxis(const MouseState* mouse, int axis) {
    // Axis movement isn't used here but handed upwards; at a top-level window it ends without
    // effect.
    if (parent_) parent_->onMouseAxis(mouse, axis);
}

// Climbs from the window to its top-level ancestor. On each level the siblings listed after the
// current branch lie in front of it, so the loop runs from the end of the list back to that
// branch. The host's top-level windows are checked last in the same way.
bool GUIWindow::isOverlappedFromFront() const {
    const GUIWindow* on = this;
    while (on->parent_) {
        const std::vector<GUIWindow*>& siblings = on->parent_->children_;
        for (size_t i = siblings.size(); i-- > 0 && siblings[i] != on;)
            if (treeOverlaps(*siblings[i], rect_)) return true;
        on = on->parent_;
    }
    if (windowHost) {
        const std::vector<GUIWindow*>& tops = windowHost->topLevelWindows();
        for (size_t i = tops.size(); i-- > 0 && tops[i] != on;)
            if (treeOverlaps(*tops[i], rect_)) return true;
    }
    return false;
}

// Finds the frontmost window at the point. Children are asked before the window itself and from
// last to first, the reverse of the drawing order. With QUERY_INPUT the input-ignore flags and
// activateParent are respected as well.
GUIWindow* GUIWindow::windowAt(const float point[2], const FloatRect& clip, int flags) {
    const bool input = (flags & QUERY_INPUT) != 0;
    if (options_.drawSubwindows && options_.visible && !(input && (options_.inputIgnore & INPUT_IGNORE_CHILDREN))) {
        // A window that clips its children also limits where they can be hit, so a part that isn't
        // drawn can't be clicked.
        const FloatRect childClip = options_.drawInClientOnly ? intersect(clip, rect_) : clip;
        for (size_t i = children_.size(); i-- > 0;) {
            GUIWindow* hit = children_[i]->windowAt(point, childClip, flags);
            // A child with activateParent answers with its parent, which is this window. Such an
            // answer isn't final: the remaining children are tried, and then the window's own
            // tests below decide.
            if (hit && hit != this) return hit;
        }
    }
    if (input && (options_.inputIgnore & INPUT_IGNORE_SELF)) return nullptr;
    if (!options_.visible || !pointIn(point, intersect(rect_, clip))) return nullptr;
    if (options_.useTextureCheck) {
        Texture2D* texture = drawOptions_.texShape.get();
        // An animation frame names its rectangle inside its texture.
        const RECT* frameRect = nullptr;
        if (!texture) {
            for (const auto* slot : {&drawOptions_.aniNormal, &drawOptions_.aniForeground, &drawOptions_.aniBackground}) {
                if (!*slot) continue;
                const AnimationFrame& frame = (*slot)->getCurrentFrame();
                if (!frame.texture.get()) continue;
                texture = frame.texture.get();
                frameRect = &frame.rect;
                break;
            }
        }
        if (!texture) texture = drawOptions_.texNormal.get();
        if (!texture) texture = drawOptions_.texForeground.get();
        if (!texture) texture = drawOptions_.texBackground.get();
        // With the texture check on, a window that has no texture at all can't be hit.
        if (!texture) return nullptr;
        const float width = rect_.right - rect_.left;
        const float height = rect_.bottom - rect_.top;
        // The position inside the window as a fraction from 0 to 1; an empty side gives 0 instead
        // of a division by zero.
        const float u = width > 0 ? (point[0] - rect_.left) / width : 0;
        const float v = height > 0 ? (point[1] - rect_.top) / height : 0;
        // Parts of a texture address their rectangle inside the shared texels.
        const RECT source = texture->sourceRect;
        const bool hasSource = source.right > source.left && source.bottom > source.top;
        float sourceLeft = hasSource ? static_cast<float>(source.left) : 0.f;
        float sourceTop = hasSource ? static_cast<float>(source.top) : 0.f;
        float sourceWidth =
            hasSource ? static_cast<float>(source.right - source.left) : static_cast<float>(texture->getWidth());
        float sourceHeight =
            hasSource ? static_cast<float>(source.bottom - source.top) : static_cast<float>(texture->getHeight());
        // A frame's rectangle is relative to its texture's own part, so its corner is added to the
        // source corner while its size replaces the source size.
        if (frameRect) {
            sourceLeft += static_cast<float>(frameRect->left);
            sourceTop += static_cast<float>(frameRect->top);
            sourceWidth = static_cast<float>(frameRect->right - frameRect->left);
            sourceHeight = static_cast<float>(frameRect->bottom - frameRect->top);
        }
        // The right and bottom edges hit the last texel row and column.
        const float texelX = sourceLeft + std::min(u * sourceWidth, std::max(sourceWidth - 1, 0.f));
        // The fraction is scaled to texels and kept below the far edge. For a part 64 texels high
        // that starts at 128, the middle gives 128 + 32 = 160, and the bottom edge gives 128 + 63
        // = 191 instead of 192.
        const float texelY = sourceTop + std::min(v * sourceHeight, std::max(sourceHeight - 1, 0.f));
        float rgba[4];
        if (!texture->readTexel(rgba, static_cast<unsigned>(texelX), static_cast<unsigned>(texelY))) return nullptr;
        // textureCheckValue is on a scale of 0 to 255: an alpha of 0.5 gives 127.5, which misses a
        // value of 128 but meets 127.
        if (rgba[3] * 255.f < static_cast<float>(options_.textureCheckValue)) return nullptr;
    }
    if (input && options_.activateParent && parent_) return parent_;
    return this;
}

// Skips the windows that pass dragging on to their parent. The first one that doesn't is the
// window that really moves, and its parent is returned: null for a top-level window or when the
// chain runs out.
GUIWindow* GUIWindow::getDragContainer() {
    GUIWindow* on = this;
    while (on && on->options_.moveParent) on = on->parent_;
    return on ? on->parent_ : nullptr;
}

bool GUIWindow::setPosition(float x, float y) {
    GUIWindow* moving = this;
    while (moving->options_.moveParent && moving->parent_) moving = moving->parent_;
    // The screen terms stay, so the offsets make up for them: a window placed
    // by screen fractions lands where it is dragged instead of jumping.
    GUIRect& position = moving->placement_.position;
    // At a screen width of 800 with xRelScreen 0.5, a wanted x of 300 stores -100, and the layout
    // adds the 400 back.
    position.xOff = x - position.xRelScreen * guiScreen().width;
    position.yOff = y - position.yRelScreen * guiScreen().height;
    position.xRel = 0;
    position.yRel = 0;
    // Going through the parent gives its layout manager a chance to arrange the moved window and
    // its siblings.
    if (moving->parent_) moving->parent_->recalcLayout();
    else moving->recalcLayout();
    moving->dragMoved.emit(*moving);
    return true;
}

// --- per frame ---

void GUIWindow::advanceAnimations(double seconds) {
    // The foreground plays along: a still foreground animation would never show its frames.
    Texture2DAnimation* advanced[4] = {};
    int count = 0;
    for (const auto* slot : {&drawOptions_.aniNormal, &drawOptions_.aniMark, &drawOptions_.aniBackground,
                             &drawOptions_.aniForeground}) {
        Texture2DAnimation* animation = slot->get();
        // A goal may put one animation in two slots; it advances once.
        if (!animation || std::find(advanced, advanced + count, animation) != advanced + count) continue;
        animation->advance(seconds);
        advanced[count++] = animation;
    }
}

void GUIWindow::update(double seconds) {
    // A window released during its own step completes the step first.
    Retained hold(*this);
    // The plan runs first, so the movers, animations and children below work with this frame's
    // blended goal.
    if (plan_.enabled) plan_.advance(static_cast<float>(seconds * plan_.timeFactor));
    // The signal waits until the plan has finished its step, because a slot may well start another
    // goal and replace the waypoints.
    if (goalReachedPending_) {
        goalReachedPending_ = false;
        goalReached.emit(*this, currentGoal_);
    }
    for (auto& mover : movers_) mover->update(seconds);
    // Movers take effect only inside recalcLayout(), so their new state needs a new layout.
    if (!movers_.empty()) recalcLayout();
    drawer_->update(seconds);
    advanceAnimations(seconds);
    if (state_.focused) state_.focusedTime += seconds;
    else state_.unfocusedTime += seconds;
    if (state_.pressedOnce) state_.pressTime += seconds;
    else state_.prePressTime += seconds;
    if (state_.hovered) {
        state_.hoveredTime += seconds;
        const double rise = drawOptions_.activeBlend;
        // The fade grows by the elapsed share of the blend time: with 0.5 seconds and a step of
        // 0.1 it rises by 0.2 and stops at 1. Without a blend time it jumps there.
        state_.hoverFade = rise > 0 ? std::min(1.0, state_.hoverFade + seconds / rise) : 1.0;
    } else {
        state_.unhoveredTime += seconds;
        const double fall = drawOptions_.inactiveBlend;
        state_.hoverFade = fall > 0 ? std::max(0.0, state_.hoverFade - seconds / fall) : 0.0;
    }
    // Children may remove themselves while updating.
    std::vector<GUIWindow*> children = children_;
    // The extra reference keeps a child alive that a sibling removes during the loop; it still
    // gets this frame's update.
    for (GUIWindow* child : children) child->incRefCount();
    for (GUIWindow* child : children) child->update(seconds);
    for (GUIWindow* child : children) child->decRefCount();
}

// Tells for how many seconds the window's picture will stay as it is: 0 means it changes with the
// next step, infinity that nothing is under way.
double GUIWindow::stillSeconds(bool shown) const {
    constexpr double never = std::numeric_limits<double>::infinity();
    if (!shown) return never;
    // The plan still moves if it has at least two waypoints and either is marked dirty or hasn't
    // reached the end it is heading for, which is the start when timeFactor is negative.
    const bool planMoves = plan_.enabled && plan_.timeFactor != 0 && plan_.waypoints.size() > 1 &&
                           (plan_.dirty || (plan_.timeFactor > 0 ? plan_.position < plan_.totalLength
                                                                 : plan_.position > 0));
    if (!options_.visible) {
        // A hidden window blending in shows at its plan's next step.
        GUIAnimationsGoal target;
        return planMoves && getTargetGoal(target).options.visible ? 0 : never;
    }
    const bool fading = state_.hovered ? state_.hoverFade < 1.0 : state_.hoverFade > 0.0;
    if (planMoves || fading || goalReachedPending_ || !movers_.empty()) return 0;
    // The earliest frame change counts: animations due in 0.2 and 0.05 seconds give 0.05.
    double still = never;
    for (const auto* slot : {&drawOptions_.aniNormal, &drawOptions_.aniMark, &drawOptions_.aniBackground,
                             &drawOptions_.aniForeground})
        if (const Texture2DAnimation* animation = slot->get()) still = std::min(still, animation->secondsToNextFrame());
    return still;
}

// Takes the smallest value of the whole subtree and stops early at 0, since nothing can be sooner.
// Children of a hidden window are asked as not shown.
double GUIWindow::stillSecondsInTree(bool shown) const {
    double still = stillSeconds(shown);
    const bool childrenShown = shown && options_.visible;
    for (const GUIWindow* child : children_) {
        if (still <= 0) break;
        still = std::min(still, child->stillSecondsInTree(childrenShown));
    }
    return still;
}

// --- layout ---

void GUIWindow::recalcLayout() {
    // Computes rect_ from the placement, applies the size limits, then the movers, and passes the
    // result down the tree. Children measure themselves against this rect_, so it has to be final
    // before they are visited.
    const FloatRect old = rect_;
    FloatRect reference(0, 0, guiScreen().width, guiScreen().height);
    if (parent_) reference = parent_->rect_;
    placement_.computeRect(rect_, reference);
    const float referenceWidth = reference.right - reference.left;
    const float referenceHeight = reference.bottom - reference.top;
    const auto limit = [](float& low, float& high, float minimum, float maximum, bool unlimited) {
        const float length = high - low;
        if (length < minimum) {
            // The window grows evenly around its centre: 100..120 with a minimum of 50 lacks 30
            // and becomes 85..135.
            const float grow = (minimum - length) / 2;
            low -= grow;
            high += grow;
        } else if (!unlimited && length > maximum) {
            const float shrink = (length - maximum) / 2;
            low += shrink;
            high -= shrink;
        }
    };
    // A negative relative maximum switches the limit off for that axis.
    limit(rect_.left, rect_.right, minSize_.xRel * referenceWidth + minSize_.xOff,
          maxSize_.xRel * referenceWidth + maxSize_.xOff, maxSize_.xRel < 0);
    limit(rect_.top, rect_.bottom, minSize_.yRel * referenceHeight + minSize_.yOff,
          maxSize_.yRel * referenceHeight + maxSize_.yOff, maxSize_.yRel < 0);
    // Movers come after the limits and can therefore take the window beyond them.
    for (const auto& mover : movers_) mover->apply(rect_, reference);
    if (old.left != rect_.left || old.right != rect_.right || old.top != rect_.top || old.bottom != rect_.bottom)
        rectChanged.emit(*this);
    // The manager runs before the children's own pass, so a placement it gives them is used in the
    // same layout.
    if (options_.layoutManager) options_.layoutManager->arrange(*this);
    for (GUIWindow* child : children_) child->recalcLayout();
}

// --- goals ---

GUIAnimationsGoal GUIWindow::liveGoal() const {
    // The name isn't filled in, as the live values may be halfway between two goals.
    GUIAnimationsGoal live;
    live.placement = placement_;
    live.options = options_;
    live.drawOptions = drawOptions_;
    return live;
}

// Overwrites all live placement, options and looks. Changes made directly to those members last
// only until the next goal step unless they are captured into a goal.
void GUIWindow::applyGoal(const GUIAnimationsGoal& goal) {
    placement_ = goal.placement;
    options_ = goal.options;
    drawOptions_ = goal.drawOptions;
    recalcLayout();
}

// Falls back to the base goal for an unknown name; hasGoal() tells the two cases apart. The
// reference points into the window's own goals and ends when they are replaced.
const GUIAnimationsGoal& GUIWindow::findGoal(const std::wstring& name) const {
    for (const auto& goal : goals_)
        if (goal->name == name) return *goal;
    return baseGoal_;
}

bool GUIWindow::hasGoal(const std::wstring& name) const {
    for (const auto& goal : goals_)
        if (goal->name == name) return true;
    return false;
}

GUIAnimationsGoal& GUIWindow::getTargetGoal(GUIAnimationsGoal& out) const {
    // The last waypoint is where a running blend will end, even while an overshoot lies before it.
    out = plan_.waypoints.empty() ? currentGoal_ : plan_.waypoints.back().goal;
    return out;
}

void GUIWindow::jumpToGoal(const std::wstring& name) {
    const GUIAnimationsGoal found = findGoal(name);
    // A blend still under way is dropped first, or its next step would overwrite the goal set
    // here.
    plan_.clearWaypoints();
    currentGoal_ = blendGoals(currentGoal_, found, currentGoal_, liveGoal(), 1.0);
    applyGoal(currentGoal_);
    Retained hold(*this);
    goalStarted.emit(*this, currentGoal_);
    goalReached.emit(*this, currentGoal_);
}

void GUIWindow::blendToGoal(const std::wstring& name, double speed, bool force) {
    const GUIAnimationsGoal target = findGoal(name);
    if (!force) {
        GUIAnimationsGoal planned;
        getTargetGoal(planned);
        // Asking again for the goal already planned changes nothing, so callers may repeat the
        // request each frame without restarting the blend. A goal without a name can't be
        // recognised and starts anew.
        if (!target.name.empty() && planned.name == target.name) return;
    }
    const double timeFactor = speed * target.speed;
    // At factor 0 the plan would never advance, so the goal is taken at once. With speed 2 and a
    // target speed of 0.5 the factor is 1, and update() moves the plan by one unit per second.
    if (timeFactor == 0) {
        jumpToGoal(name);
        return;
    }
    plan_.clearWaypoints();
    plan_.addWaypoint(currentGoal_, 0, true);
    plan_.addWaypoint(target, 1, true);
    if (target.hasOvershoot()) {
        // The path runs to the target, beyond it and back. The two extra stretches share
        // overshootTime: 0.4 at a ratio of 0.25 gives 0.1 for going beyond and 0.3 for the return.
        plan_.addWaypoint(makeOvershootGoal(currentGoal_, target), target.overshootTime * target.overshootRatio, true);
        plan_.addWaypoint(target, (1 - target.overshootRatio) * target.overshootTime, true);
    }
    plan_.setPosition(0);
    plan_.timeFactor = static_cast<float>(timeFactor);
    Retained hold(*this);
    GUIAnimationsGoal started = target;
    goalStarted.emit(*this, started);
}

// Changes where a running blend ends while its position is left alone, so the movement doesn't
// start over. Without a plan the goal applies at once.
void GUIWindow::retargetGoal(const GUIAnimationsGoal& goal) {
    std::vector<GUIGoalPlan::Waypoint> waypoints = plan_.getWaypoints();
    if (waypoints.empty()) {
        currentGoal_ = goal;
        applyGoal(currentGoal_);
        return;
    }
    waypoints.back().goal = goal;
    // Four waypoints are the overshoot path from blendToGoal(): start, target, overshoot, target.
    // Both target entries must change, and the overshoot is worked out again from the start and
    // the new target.
    if (waypoints.size() == 4) {
        waypoints[1].goal = goal;
        waypoints[2].goal = makeOvershootGoal(waypoints[0].goal, goal);
        waypoints[3].goal = goal;
    }
    plan_.waypoints = waypoints;
    plan_.recomputeLength();
}

// Makes the live values the new base goal and the current one. The base goal keeps its name and
// other fields, and currentGoal_ takes those over too.
void GUIWindow::captureBaseGoal() {
    baseGoal_.placement = placement_;
    baseGoal_.options = options_;
    baseGoal_.drawOptions = drawOptions_;
    currentGoal_ = baseGoal_;
}

// Unlike captureBaseGoal(), this leaves the base goal and the current goal's name alone.
void GUIWindow::captureCurrentGoal() {
    currentGoal_.placement = placement_;
    currentGoal_.options = options_;
    currentGoal_.drawOptions = drawOptions_;
}

void GUIWindow::onGoalBlend(GUIGoalPlan*, const GUIAnimationsGoal& from, const GUIAnimationsGoal& to, float weight,
                            GUIAnimationsGoal& out) {
    // The layer is remembered before the goal is applied, because applyGoal() replaces the draw
    // options without telling the parent.
    const uint32_t oldLayer = drawOptions_.layer;
    const GUIAnimationsGoal blended = blendGoals(from, to, currentGoal_, liveGoal(), weight);
    currentGoal_ = blended;
    out = blended;
    applyGoal(currentGoal_);
    // The parent re-sorts its children_ in response. That may happen in the middle of its
    // update(), which is why the loop there walks a copy of the list.
    if (drawOptions_.layer != oldLayer) layerChanged.emit();
}

// Only sets a flag, because the plan is still in its own step; update() sends goalReached
// afterwards.
void GUIWindow::onGoalReached(GUIGoalPlan*) { goalReachedPending_ = true; }

// --- templates ---

void GUIWindow::applyPostTemplate() {
    // This template is copied over the window's finished settings, whereas the VORLAGE_PRE one is
    // copied before they are read.
    applyTemplateByName(postTemplate_);
    for (GUIWindow* child : children_) child->applyPostTemplate();
}

void GUIWindow::applyTemplateByName(const GUITemplateRef& reference) {
    if (!windowHost || reference.name.empty()) return;
    if (GUIWindow* source = windowHost->findTemplate(reference.name)) copyFromTemplate(*source, reference.parts);
}

void GUIWindow::copyFromTemplate(const GUIWindow& source, int32_t parts) {
    // A part is copied only if the request asks for it and the template offers it: 0110 with 0011
    // leaves 0010. The live members are written directly, and rect_ follows only at the next
    // recalcLayout().
    const uint32_t mask = static_cast<uint32_t>(parts) & static_cast<uint32_t>(source.templateParts_);
    const GUIDrawOptions& from = source.drawOptions_;
    if (mask & PART_POSITION) placement_.position = source.placement_.position;
    if (mask & PART_SIZE) {
        placement_.size = source.placement_.size;
        minSize_ = source.minSize_;
        maxSize_ = source.maxSize_;
    }
    if (mask & PART_TEXTURES) {
        drawOptions_.texNormal = from.texNormal;
        drawOptions_.texPress = from.texPress;
        drawOptions_.texMark = from.texMark;
        drawOptions_.texPressMark = from.texPressMark;
        drawOptions_.texDisable = from.texDisable;
        drawOptions_.texShape = from.texShape;
        drawOptions_.drawType = from.drawType;
        drawOptions_.shapeDrawType = from.shapeDrawType;
        drawOptions_.crossBlend = from.crossBlend;
        drawOptions_.playAniOnFocus = from.playAniOnFocus;
        drawOptions_.aniNormal = from.aniNormal;
        drawOptions_.aniMark = from.aniMark;
        // Background and foreground are taken only when the template has them, so a template
        // without them doesn't wipe out the window's own.
        if (from.texBackground) {
            drawOptions_.texBackground = from.texBackground;
            drawOptions_.backDrawType = from.backDrawType;
        }
        if (from.texForeground) {
            drawOptions_.texForeground = from.texForeground;
            drawOptions_.foreDrawType = from.foreDrawType;
        }
    }
    if (mask & PART_TIMES) {
        // The blend times also go into the goals, because applying a goal replaces the draw
        // options and would bring back the old times.
        const auto copyTimes = [&](GUIDrawOptions& into) {
            into.activeBlend = from.activeBlend;
            into.inactiveBlend = from.inactiveBlend;
        };
        copyTimes(drawOptions_);
        copyTimes(baseGoal_.drawOptions);
        for (auto& goal : goals_) copyTimes(goal->drawOptions);
    }
    if (mask & PART_COLORS) {
        drawOptions_.alpha = from.alpha;
        drawOptions_.modulateColor = from.modulateColor;
    }
    if (mask & PART_OPTIONS) {
        options_ = source.options_;
        // The copies are appended behind the sets already here. As getTooltipById() returns the
        // first match, an existing set with the same id wins.
        for (const GUITooltipParam* tooltip : source.tooltips_) {
            GUITooltipParam* copy = new GUITooltipParam(*tooltip);
            copy->window = this;
            tooltips_.push_back(copy);
        }
    }
    if (mask & PART_ANIMATION_GOALS) {
        // The window's own goals are replaced, not merged.
        goals_.clear();
        for (const auto& goal : source.goals_) goals_.push_back(std::make_unique<GUIAnimationsGoal>(*goal));
        baseGoal_ = source.baseGoal_;
        currentGoal_ = source.currentGoal_;
    }
    if (mask & PART_DRAWTYPES) {
        drawOptions_.drawType = from.drawType;
        drawOptions_.backDrawType = from.backDrawType;
        drawOptions_.shapeDrawType = from.shapeDrawType;
    }
}

// --- tooltips ---

GUITooltipParam* GUIWindow::getTooltipById(int32_t id) const {
    for (GUITooltipParam* tooltip : tooltips_)
        if (tooltip->tooltipId == id) return tooltip;
    return nullptr;
}

// Both windows hold the same sets, each with its own reference, so a change shows in both. The
// sets' window pointer still names the other window.
void GUIWindow::shareTooltipsFrom(const GUIWindow& other) {
    for (GUITooltipParam* tooltip : other.tooltips_) {
        tooltip->incRefCount();
        tooltips_.push_back(tooltip);
    }
}

// --- drawing ---

namespace {

platform::RenderDevice* device() { return platform::renderDevice(); }

// Sends the queued sprites so a state change applies between them.
void flushBatch() {
    BaseSprite* sprite = guiSprite();
    if (sprite && sprite->IsInBegin()) {
        sprite->End();
        sprite->Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    }
}

void setState(const platform::DrawState& state) {
    flushBatch();
    if (platform::RenderDevice* d = device()) d->setState(state);
}

platform::DrawState currentState() {
    platform::RenderDevice* d = device();
    return d ? d->state() : platform::DrawState();
}

// Lets pixels pass where the bits chosen by readMask are all set, because both sides of the
// comparison are masked. With mask 4 a stencil value of 5 passes (4 equals 4), while 3 fails (0
// against 4).
platform::DrawState stencilTest(uint8_t readMask) {
    platform::DrawState state = currentState();
    state.stencilEnabled = true;
    state.stencilFunc = platform::CompareFunc::Equal;
    state.stencilRef = 0xFF;
    state.stencilReadMask = readMask;
    state.stencilFail = state.stencilDepthFail = state.stencilPass = platform::StencilOp::Keep;
    return state;
}

}  // namespace

// Alpha multiplies up the tree: 0.5 inside a parent of 0.5 gives 0.25.
double GUIWindow::getAlphaInTree() const {
    return drawOptions_.alpha * (parent_ ? parent_->getAlphaInTree() : 1.0);
}

// An empty window meets nothing, and merely touching the clip's edge isn't enough, unlike in
// pointIn().
bool GUIWindow::meets(const FloatRect& clip) const {
    if (rect_.right - rect_.left == 0 || rect_.bottom - rect_.top == 0) return false;
    return !(rect_.right <= clip.left || rect_.left >= clip.right || rect_.bottom <= clip.top ||
             rect_.top >= clip.bottom);
}

void GUIWindow::drawTree(bool ownBatch) {
    BaseSprite* sprite = guiSprite();
    if (ownBatch && sprite) sprite->Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    const FloatRect screen(0, 0, guiScreen().width, guiScreen().height);
    int counter = 0;
    // The stencil pass covers the whole tree before anything is painted, because draw() relies on
    // the stencilBit and scissorClip_ values it leaves behind.
    stencilPass(counter, 0, screen, true);
    draw(screen);
    if (ownBatch && sprite) sprite->End();
}

void GUIWindow::stencilPass(int& counter, int parentBit, const FloatRect& clip, bool create) {
    // The results of the previous frame are dropped first, so a window that no longer clips isn't
    // drawn with an old bit.
    stencilBit = -1;
    scissorClip_ = false;
    if (!options_.visible) return;
    if (create) treeStencilCleared = false;
    int bitForChildren = parentBit;
    if (options_.drawInClientOnly && meets(clip)) {
        // In quality mode each clipping window gets a bit of its own; otherwise the bit follows
        // the nesting depth and siblings share it. Two clipping siblings in an unclipped parent
        // get bits 1 and 2 in the first case and both bit 1 in the second, which uses up the bits
        // more slowly.
        const int nextBit = qualityStencil ? counter + 1 : parentBit + 1;
        if (nextBit > maxStencilBit) {
            // Out of stencil bits: the children clip to this window's rectangle.
            scissorClip_ = true;
            if (!stencilShortageLogged) {
                stencilShortageLogged = true;
                Logger::instance().write(50, LogLevel::Warning,
                                         L"GUI: too many clipping windows for the stencil; \"" + getName() +
                                             L"\" and later ones clip to their rectangles\n");
            }
        } else {
            if (!treeStencilCleared) {
                BaseSprite* sprite = guiSprite();
                // Queued sprites are sent before the clear and a new batch begins after it. The
                // clear value 1 sets bit 0 everywhere, which is the parent bit the top window
                // starts with.
                if (sprite && sprite->IsInBegin()) sprite->End();
                if (platform::RenderDevice* d = device()) d->clear(platform::CLEAR_STENCIL, 0xff646464, 1.0f, 1);
                if (sprite) sprite->Begin(D3DXSPRITE_ALPHABLEND, nullptr);
                treeStencilCleared = true;
            }
            platform::DrawState write = currentState();
            write.stencilEnabled = true;
            write.stencilFunc = platform::CompareFunc::Equal;
            write.stencilRef = 0xFF;
            // The shape is written only where the parent's bit is set, so a clip area can't reach
            // beyond those around it. With parent bit 1 and next bit 2 the masks are 2 and 4, and
            // a pixel holding 3 becomes 7.
            write.stencilReadMask = static_cast<uint8_t>(1u << parentBit);
            write.stencilWriteMask = static_cast<uint8_t>(1u << nextBit);
            write.stencilFail = write.stencilDepthFail = platform::StencilOp::Keep;
            write.stencilPass = platform::StencilOp::Replace;
            // The shape should mark the stencil only and leave no colour on the screen.
            write.colourWrite = false;
            setState(write);
            drawShape();
            // The shape must go out while this state is set, before a child sets its own.
            flushBatch();
            ++counter;
            stencilBit = nextBit;
            bitForChildren = nextBit;
        }
    }
    if (options_.drawSubwindows) {
        const FloatRect childClip = options_.drawInClientOnly ? intersect(clip, rect_) : clip;
        for (size_t i = 0; i < children_.size(); ++i)
            if (shouldDrawChild(i, children_[i])) children_[i]->stencilPass(counter, bitForChildren, childClip, false);
    }
    if (create) {
        // The top window ends the pass by restoring normal colour drawing for the whole tree.
        platform::DrawState colour = stencilTest(1);
        colour.stencilWriteMask = 0xFF;
        colour.colourWrite = true;
        // Without a clip in the tree the test on the cleared bit would pass everywhere.
        colour.stencilEnabled = treeStencilCleared;
        setState(colour);
    }
}

void GUIWindow::draw(const FloatRect& clip) {
    if (!options_.visible) return;
    const bool restrict = stencilBit >= 0 || scissorClip_;
    if (restrict) {
        savedState_ = currentState();
        // Testing the window's own bit is enough, since stencilPass() set it only inside the
        // parent's area.
        platform::DrawState state = stencilBit >= 0 ? stencilTest(static_cast<uint8_t>(1u << stencilBit)) : savedState_;
        if (scissorClip_) {
            // Edges are rounded outwards so that partly covered pixels stay visible: 10.4..20.2
            // becomes 10..21.
            int left = static_cast<int>(std::floor(rect_.left)), top = static_cast<int>(std::floor(rect_.top));
            int right = static_cast<int>(std::ceil(rect_.right)), bottom = static_cast<int>(std::ceil(rect_.bottom));
            // A scissor rectangle already active belongs to an outer window, so the new one may
            // only narrow it.
            if (state.scissorEnabled) {
                left = std::max(left, state.scissorLeft);
                top = std::max(top, state.scissorTop);
                right = std::min(right, state.scissorRight);
                bottom = std::min(bottom, state.scissorBottom);
            }
            state.scissorEnabled = true;
            state.scissorLeft = left;
            state.scissorTop = top;
            // Areas that don't meet would give a right edge left of the left one; this makes the
            // rectangle empty instead.
            state.scissorRight = std::max(left, right);
            state.scissorBottom = std::max(top, bottom);
        }
        setState(state);
    }
    bool drawChildren = options_.drawSubwindows;
    const bool inside = meets(clip);
    if (inside) {
        bool paint = true, handled = false;
        // A slot can clear paint to draw the window itself, or clear drawChildren to leave out the
        // subtree for this frame.
        beforeDrawSelf.emit(*this, paint, handled, drawChildren);
        if (paint) drawSelf();
    }
    afterDrawSelf.emit(*this, inside);
    // Children are visited even if the window itself lies outside the clip, as they may reach into
    // it.
    if (options_.drawSubwindows && drawChildren) {
        const FloatRect childClip = options_.drawInClientOnly ? intersect(clip, rect_) : clip;
        for (size_t i = 0; i < children_.size(); ++i)
            if (shouldDrawChild(i, children_[i])) children_[i]->draw(childClip);
    }
    afterDrawChildren.emit(*this, inside);
    // The state returns only after the children, which draw under this window's clip. setState()
    // sends the queued sprites first, so they are still clipped.
    if (restrict) setState(savedState_);
}

void GUIWindow::drawSelf() {
    FloatRect area = rect_;
    if (!drawOptions_.drawUseFrect) {
        // Whole pixels keep the picture from being smeared across two: 10.7 becomes 10. With
        // drawUseFrect the exact edges are used, which suits smooth movement.
        area = FloatRect(std::trunc(rect_.left), std::trunc(rect_.top), std::trunc(rect_.right),
                         std::trunc(rect_.bottom));
    }
    drawer_->draw(*this, area);
}

void GUIWindow::drawShape() { drawer_->drawShape(*this, rect_); }

}  // namespace Velkor
