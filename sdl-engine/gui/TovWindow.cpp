/*
 * Implements a tree of windows whose rectangles are fractions of their parent's area and whose
 * look comes from named designs. A design is either applied at once or set as the target of the
 * animated values, which update advances and render reads on the way down the tree, multiplying
 * colour and opacity. For keep-aspect windows render also stores the content rectangle and
 * fractions that input handling and point mapping use afterwards, so those follow the last drawn
 * state. Keys and mouse events travel from the last child to the first, the reverse of drawing
 * order. Parents own their children and delete them.
 */
#include "gui/TovWindow.h"

#include "core/TovEvents.h"
#include "gfx/TovTexture.h"
#include "gfx/TovRenderContext.h"
#include "gfx/TovSpriteRenderer.h"
#include "gfx/TovTextureDescription.h"
#include "gui/TovMenu.h"

#include <algorithm>

namespace TovEngine {

TovWindow::TovWindow(const std::string& name)
    : rect(TovRect(0.f, 0.f, 1.f, 1.f)), visible(1.0), inputEnabled(1.0), opacity(1.0),
      colour(TovColor(1.0, 1.0, 1.0)), drawPass(0u), crossfade(0.0), clipRect(TovRect(0.f, 0.f, 1.f, 1.f)),
      clipChildren(0.0), clipMouse(0.0), clipKeys(0.0), m_name(name) {
    // Ties the end of a fade to the layer swap in onCrossfadeEnd; without it the faded-in layers
    // would not become the current ones.
    crossfade.finished.connect([this] { onCrossfadeEnd(); });
}

TovWindow::~TovWindow() {
    // A window deleted directly must not stay behind in a menu's registry.
    while (!m_registeredIn.empty())
        m_registeredIn.back()->forgetWindow(this);
    for (TovWindow* child : m_children)
        delete child;
    m_children.clear();
}

void TovWindow::deactivate() { deactivated(); }
void TovWindow::activate() { activated(); }

// ---- tree -------------------------------------------------------------------

bool TovWindow::addChild(TovWindow* child) {
    if (!child || child == this)
        return false;
    // Names must be unique among siblings, since findChild returns the first match. Only direct
    // children are compared; the same name may occur elsewhere in the tree.
    for (const TovWindow* c : m_children)
        if (c->m_name == child->m_name)
            return false;
    // From here on this window owns the child. A subtree built before it was attached receives its
    // menu and manager now, because both setters recurse.
    child->m_parent = this;
    m_children.push_back(child);
    child->setMenu(m_menu);
    child->setManager(m_manager);
    return true;
}

void TovWindow::deleteChildren() {
    while (!m_children.empty()) {
        TovWindow* c = m_children.back();
        // Taken off the list before the delete, so m_children does not hold a dangling pointer
        // while the child's destructor runs.
        m_children.pop_back();
        delete c;
    }
}

void TovWindow::setMenu(TovMenu* menu) {
    m_menu = menu;
    for (TovWindow* c : m_children)
        c->setMenu(menu);
}

void TovWindow::setManager(TovMenuManager* manager) {
    m_manager = manager;
    for (TovWindow* c : m_children)
        c->setManager(manager);
}

bool TovWindow::hasChild(const std::string& name, bool recursive) const { return findChild(name, recursive) != nullptr; }

TovWindow* TovWindow::findChild(const std::string& name, bool recursive) const {
    // Depth first: a child's whole subtree is searched before its next sibling, so with equal
    // names in different branches the earlier branch wins.
    for (TovWindow* c : m_children) {
        if (c->m_name == name)
            return c;
        if (recursive)
            if (TovWindow* f = c->findChild(name, true))
                return f;
    }
    return nullptr;
}

void TovWindow::collectSubtree(std::vector<TovWindow*>& out) {
    // Parents come before their children. The vector is appended to, not cleared, which the
    // recursion relies on.
    out.push_back(this);
    for (TovWindow* c : m_children)
        c->collectSubtree(out);
}

// ---- geometry ---------------------------------------------------------------

TovRect TovWindow::rectInParent(const TovRect& p) const {
    // A relative rectangle from 0.25 to 0.75 in a parent spanning 100 to 500 gives 200 to 400.
    // Where right is less than left, std::max collapses the width to zero instead of letting it
    // turn negative; the same holds for the height.
    const TovRect rel = rect.value();
    const float pw = p.right - p.left, ph = p.bottom - p.top;
    return TovRect(p.left + rel.left * pw, p.top + rel.top * ph, p.left + std::max(rel.left, rel.right) * pw,
                   p.top + std::max(rel.top, rel.bottom) * ph);
}

static TovRect narrowBy(const TovRect& r, const TovRect& f) {
    // Here f holds fractions of r, not pixels: 0.5 to 1 of a span from 200 to 400 is 300 to 400.
    const float w = r.right - r.left, h = r.bottom - r.top;
    return TovRect(r.left + f.left * w, r.top + f.top * h, r.left + f.right * w, r.top + f.bottom * h);
}

TovRect TovWindow::contentRectInParent(const TovRect& p) const {
    const TovRect r = rectInParent(p);
    return narrowBy(r, contentBounds(r));
}

TovRect TovWindow::screenRect(const TovRect& root) const {
    // Uses the full window rectangles of all ancestors and ignores keepAspect; screenContentRect
    // is the variant that narrows to the content at each keep-aspect level.
    if (!m_parent)
        return rectInParent(root);
    return rectInParent(m_parent->screenRect(root));
}

TovRect TovWindow::screenContentRect(const TovRect& root) const {
    const TovRect p = m_parent ? m_parent->screenContentRect(root) : root;
    return keepAspect ? contentRectInParent(p) : rectInParent(p);
}

TovRect TovWindow::contentBounds(const TovRect& w) const {
    // The first layer met with a positive area sets the shape for the whole window. Without one,
    // the content fills the window.
    for (const auto& [name, region] : layers) {
        const TovRect& s = region.rect;
        if ((s.right - s.left) > 0.f && (s.bottom - s.top) > 0.f)
            return fitContent(w, s);
    }
    return TovRect(0.f, 0.f, 1.f, 1.f);
}

TovRect TovWindow::fitContent(const TovRect& w, const TovRect& s) const {
    TovRect f = w.fitKeepingAspect(s);
    const float fw = f.right - f.left, fh = f.bottom - f.top;
    // Alignment 0 means top or left and 2 means bottom or right; other values keep the position
    // fitKeepingAspect chose. If a 200 by 100 window holds a fitted 100 by 100 shape, horizontal 0
    // returns fractions 0 to 0.5 and horizontal 2 returns 0.5 to 1.
    if (verticalAlignment == 0)
        f.set(f.left, w.top, f.right, w.top + fh);
    else if (verticalAlignment == 2)
        f.set(f.left, w.bottom - fh, f.right, w.bottom);
    if (horizontalAlignment == 0)
        f.set(w.left, f.top, w.left + fw, f.bottom);
    else if (horizontalAlignment == 2)
        f.set(w.right - fw, f.top, w.right, f.bottom);
    const double ww = double(w.right) - w.left, wh = double(w.bottom) - w.top;
    // An empty window has no fractions to speak of; the full range is returned rather than
    // dividing by zero.
    if (ww <= 0.0 || wh <= 0.0)
        return TovRect(0.f, 0.f, 1.f, 1.f);
    return TovRect(float((f.left - w.left) / ww), float((f.top - w.top) / wh), float((f.right - w.left) / ww),
                   float((f.bottom - w.top) / wh));
}

TovPoint TovWindow::toLocal(const TovPoint& p) const {
    const TovRect rel = rect.value();
    double l = rel.left, t = rel.top, r = std::max(rel.left, rel.right), b = std::max(rel.top, rel.bottom);
    if (keepAspect) {
        const double w = r - l, h = b - t;
        // The new left and top are kept aside because right and bottom are still measured from the
        // old ones. A window from 0.25 to 0.75 with content fractions 0.5 to 1 becomes 0.5 to
        // 0.75. The fractions are those stored by the last render.
        const double nl = l + contentFractions.left * w, nt = t + contentFractions.top * h;
        r = l + contentFractions.right * w;
        b = t + contentFractions.bottom * h;
        l = nl;
        t = nt;
    }
    const double w = r - l, h = b - t;
    // A collapsed rectangle maps every point outside.
    const double x = w != 0.0 ? (p.x - l) / w : (p.x == l ? 0.0 : -1.0);
    const double y = h != 0.0 ? (p.y - t) / h : (p.y == t ? 0.0 : -1.0);
    return {x, y};
}

TovPoint TovWindow::localPoint(const TovPoint& sp) const {
    // Ancestors are applied from the root down, since each toLocal expects a point in fractions of
    // the parent's area.
    const TovPoint inParent = m_parent ? m_parent->localPoint(sp) : sp;
    return toLocal(inParent);
}

bool TovWindow::containsPoint(const TovPoint& sp) const {
    const TovPoint l = localPoint(sp);
    // The edges count as inside, so two windows that share an edge both contain a point on it.
    return l.x >= 0.0 && l.x <= 1.0 && l.y >= 0.0 && l.y <= 1.0;
}

// For a keep-aspect window the argument is not used: the result is the rectangle stored by render.
TovRect TovWindow::childAreaIn(const TovRect& p) const { return keepAspect ? contentRect : rectInParent(p); }

bool TovWindow::isChildClipped(const TovWindow& child, const TovRect& p, bool forDrawing) const {
    if (!(clipChildren.value() > 0.0))
        return false;
    const TovRect r = childAreaIn(p);
    TovRect k = narrowBy(r, clipRect.value());
    // When the parent clips too, its area p limits this window's clip, so nested clips can only
    // shrink. render builds its clip in the same way, and the two must stay in step.
    if (m_parent && m_parent->clipChildren.value() > 0.0)
        k = k.intersect(p);
    const TovRect c = narrowBy(r, child.rect.value());
    const TovRect i = c.intersect(k);
    const double iw = double(i.right) - i.left, ih = double(i.bottom) - i.top;
    // Drawing needs just a sliver of overlap, as the renderer's clip cuts off the rest.
    if (forDrawing)
        return !(iw > 0.0 && ih > 0.0);
    const double area = (double(c.right) - c.left) * (double(c.bottom) - c.top);
    if (area <= 0.0)
        return false;
    // For input at least 80 percent of the child must show. Of a 100 by 50 child, 30 visible rows
    // give 3000, below 4000, so it is clipped; 45 rows give 4500 and it still takes input.
    return iw * ih < 0.8 * area;
}

bool TovWindow::isIdle(bool withDescendants) const {
    // A new animated member has to be added here as well as in update, or callers would take a
    // moving window for a settled one.
    if (rect.isMoving() || visible.isMoving() || inputEnabled.isMoving() || opacity.isMoving() ||
        colour.isMoving() || drawPass.isMoving() || clipRect.isMoving() || clipChildren.isMoving() ||
        clipMouse.isMoving() || clipKeys.isMoving() || crossfade.isMoving())
        return false;
    if (withDescendants)
        for (const TovWindow* c : m_children)
            if (!c->isIdle(true))
                return false;
    return true;
}

namespace {
bool drawsWithin(const TovWindow& w, const TovRect& screen) {
    if (w.drawsOwnPicture()) {
        // With an empty screen rectangle no position can be judged, so a picture of the window's
        // own is enough.
        if (!(screen.right > screen.left && screen.bottom > screen.top))
            return true;
        const TovRect r = w.screenRect(screen).intersect(screen);
        if (r.right > r.left && r.bottom > r.top)
            return true;
    }
    // Children are checked even if this window lies off the screen, because their rectangles may
    // reach outside their parent's.
    for (const TovWindow* c : w.getChildren())
        if (drawsWithin(*c, screen))
            return true;
    return false;
}

bool drawsAndAnswers(const TovWindow& w, bool& draws, bool& answers) {
    // Both flags are carried by reference through the recursion, so one window may supply the
    // picture and another the control. The walk stops as soon as both are set.
    draws = draws || w.drawsOwnPicture();
    answers = answers || w.answersInput();
    for (const TovWindow* c : w.getChildren())
        if (drawsAndAnswers(*c, draws, answers))
            return true;
    return draws && answers;
}


bool idleOnScreen(const TovWindow& w, const TovRect& screen) {
    // Movement counts only if the window or something below it draws on the screen, as moving a
    // parent carries its children along. Still windows are passed over, but their children are
    // examined for movement of their own.
    if (!w.isIdle(false) && drawsWithin(w, screen))
        return false;
    for (const TovWindow* c : w.getChildren())
        if (!idleOnScreen(*c, screen))
            return false;
    return true;
}

} // namespace

// A tree that draws nothing at all, or holds no control, gives nothing to go by: all of it is waited for.
bool TovWindow::isIdleOnScreen(const TovRect& screen) const {
    bool draws = false, answers = true;
    return drawsAndAnswers(*this, draws, answers) ? idleOnScreen(*this, screen) : isIdle(true);
}


bool TovWindow::drawsOwnPicture() const {
    auto drawn = [](const TovLayerMap& map) {
        // A leading '!' marks a layer that is not painted; drawLayers applies the same test.
        for (const auto& [name, region] : map)
            if (name.empty() || name[0] != '!')
                return true;
        return false;
    };
    return drawn(layers) || drawn(incomingLayers);
}

// ---- drawing ----------------------------------------------------------------

void TovWindow::render(TovRenderContext& ctx, int pass, const TovRect& p, const TovColor& col, double op) {
    // Returning here leaves out the whole subtree, not just this window's own layers.
    if (outOfView || !(visible.value() > 0.0) || !(opacity.value() > 0.0) || !(op > 0.0))
        return;
    TovRect r = rectInParent(p);
    if (keepAspect) {
        // Must be stored before drawLayers and the children run: drawLayer paints into
        // contentRect, and input handling reads it later through childAreaIn.
        contentFractions = contentBounds(r);
        contentRect = narrowBy(r, contentFractions);
    }
    // Own layers are painted only in the pass that equals drawPass, while the children are visited
    // in each pass since theirs may differ. The sign test keeps a negative pass from wrapping to a
    // large unsigned number.
    if (pass >= 0 && uint32_t(pass) == drawPass.value())
        drawLayers(ctx, r, col, op);
    if (keepAspect)
        r = contentRect;
    const TovColor childColour = colour.value().modulated(col);
    // Opacity multiplies down the tree: 0.5 inside 0.5 reaches the children as 0.25. drawLayers
    // above gets the unmultiplied op, because drawLayer applies this window's own opacity itself.
    const double childOpacity = opacity.value() * op;
    TovSpriteRenderer* sr = ctx.spriteRenderer;
    const std::vector<TovWindow*> kids = m_children;
    for (TovWindow* c : kids) {
        // Remembers whether a clip was really pushed, so that popClip stays paired with pushClip
        // even if clipChildren changes while the child renders.
        bool pushed = false;
        if (clipChildren.value() > 0.0) {
            if (isChildClipped(*c, p, true))
                continue;
            TovRect k = narrowBy(r, clipRect.value());
            if (m_parent && m_parent->clipChildren.value() > 0.0)
                k = k.intersect(p);
            if (sr) {
                sr->pushClip(k);
                pushed = true;
            }
        }
        c->render(ctx, pass, r, childColour, childOpacity);
        if (pushed)
            sr->popClip();
    }
}

void TovWindow::drawLayers(TovRenderContext& ctx, const TovRect& r, const TovColor& col, double op) {
    const bool fading = crossfadeLayers && crossfade.isMoving();
    // The old layers stay at full strength while the new ones fade in on top. At 0.5 the new
    // picture covers half of the old one, and the background does not shine through as it would if
    // both were faded.
    for (const auto& [name, region] : layers)
        if (name.empty() || name[0] != '!')
            drawLayer(ctx, r, region, col, 1.0, op);
    if (fading) {
        const double f = std::clamp(crossfade.value(), 0.0, 1.0);
        for (const auto& [name, region] : incomingLayers)
            if (name.empty() || name[0] != '!')
                drawLayer(ctx, r, region, col, f, op);
    }
}

void TovWindow::drawLayer(TovRenderContext& ctx, const TovRect& r, const TovTextureRegion& region,
                          const TovColor& col, double factor, double op) {
    TovTexture* t = region.getTexture();
    TovSpriteRenderer* sr = ctx.spriteRenderer;
    if (!t || !t->isReady() || !sr)
        return;
    const TovRect dst = keepAspect ? contentRect : r;
    const double savedAlpha = sr->getAlpha();
    const TovColor savedColour = sr->getColor();
    const int savedBlend = sr->getBlendMode();
    // Opacity 0.8, inherited 0.5 and a fade share of 0.5 give 0.2; with inheritOpacity off the
    // inherited part drops out and the result is 0.4.
    sr->setAlpha(std::clamp(opacity.value() * (inheritOpacity ? op : 1.0) * factor, 0.0, 1.0));
    const TovColor c = colour.value().modulated(inheritColour ? col : TovColor(1.0, 1.0, 1.0));
    sr->setColor(TovColor(std::clamp(c.r, 0.0, 1.0), std::clamp(c.g, 0.0, 1.0), std::clamp(c.b, 0.0, 1.0)));
    sr->setBlendMode(blendMode);
    drawTexture(ctx, dst, t, region.rect);
    // The renderer is shared by the windows drawn after this one, so its state is put back as it
    // was found.
    sr->setAlpha(savedAlpha);
    sr->setColor(savedColour);
    sr->setBlendMode(savedBlend);
}

void TovWindow::drawTexture(TovRenderContext& ctx, const TovRect& dst, TovTexture* t, const TovRect& src) {
    if (!t || !ctx.spriteRenderer)
        return;
    if (flip == 0)
        ctx.spriteRenderer->drawTexture(t, &dst, &src);
    else
        ctx.spriteRenderer->drawTextureEx(t, &dst, &src, 0.0, TovPoint(0.0, 0.0), flip);
}

// ---- input and update -------------------------------------------------------

bool TovWindow::handleKeyEvent(const TovKeyEvent& ev, const TovKeyState& state, const TovRect& p) {
    // inputEnabled is animated, so keys are refused until it has risen above 0.8. Visibility is
    // not tested here, unlike in acceptsMouse.
    if (!(inputEnabled.value() > 0.8))
        return false;
    const TovRect area = childAreaIn(p);
    // Iterate over a copy: a handler may rebuild the tree.
    const std::vector<TovWindow*> kids = m_children;
    // Later children are drawn over earlier ones, so the topmost is asked first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (clipKeys.value() > 0.0 && isChildClipped(**it, p, false))
            continue;
        if ((*it)->handleKeyEvent(ev, state, area))
            return true;
    }
    return false;
}

bool TovWindow::acceptsMouse() const {
    // A window nobody can see must not swallow clicks meant for what lies beneath.
    return inputEnabled.value() > 0.8 && visible.value() > 0.0 && opacity.value() > 0.0;
}

bool TovWindow::handleMouseEvent(const TovMouseEvent& ev, const TovMouseState& state, const TovRect& p) {
    if (!acceptsMouse())
        return false;
    const bool wheel = ev.type == 3 || ev.type == 4;
    const TovRect area = childAreaIn(p);
    bool handled = false;
    const std::vector<TovWindow*> kids = m_children;
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
        if (clipMouse.value() > 0.0 && isChildClipped(**it, p, false))
            continue;
        if ((*it)->handleMouseEvent(ev, state, area)) {
            handled = true;
            // Events of type 3 or 4 go on to the remaining siblings even after one has handled
            // them; other types stop at the first taker.
            if (!wheel)
                return true;
        }
    }
    return handled;
}

void TovWindow::update(double dt) {
    // Runs for invisible windows too; otherwise one that is blending in from invisible would never
    // advance.
    rect.update(dt);
    visible.update(dt);
    inputEnabled.update(dt);
    opacity.update(dt);
    colour.update(dt);
    drawPass.update(dt);
    clipRect.update(dt);
    clipChildren.update(dt);
    clipMouse.update(dt);
    clipKeys.update(dt);
    crossfade.update(dt);
    const std::vector<TovWindow*> kids = m_children;
    for (TovWindow* c : kids)
        c->update(dt);
}

void TovWindow::onCrossfadeEnd() {
    if (!crossfadeLayers)
        return;
    // With the fade over, drawLayers paints only layers, so the new set must move there or the old
    // picture would return.
    crossfade.setNow(0.0);
    layers = incomingLayers;
}

// ---- designs ----------------------------------------------------------------

void TovWindow::addDesign(const TovWindowDesign& design, const std::string& name) {
    // The first design under a name wins; later ones are ignored rather than merged.
    if (m_designs.count(name))
        return;
    TovWindowDesign& d = m_designs[name];
    d.assign(design);
    // Set after assign so that the stored name matches the map key.
    d.name = name;
}

bool TovWindow::hasDesign(const std::string& name) const { return m_designs.count(name) != 0; }

TovWindowDesign* TovWindow::findDesign(const std::string& name) {
    auto it = m_designs.find(name);
    // The pointer stays valid when further designs are added, since std::unordered_map does not
    // move its elements on rehashing.
    return it == m_designs.end() ? nullptr : &it->second;
}

void TovWindow::collectDesigns(std::vector<TovWindowDesign*>& out) {
    out.clear();
    for (auto& [n, d] : m_designs)
        out.push_back(&d);
}

void TovWindow::setDesign(const std::string& name) {
    auto it = m_designs.find(name);
    if (it == m_designs.end())
        return;
    // Copy: the design map must not be touched by signal slots while we read it.
    const TovWindowDesign d = it->second;
    rect.restartFrom(d.rect); rect.stop();
    visible.restartFrom(d.visible ? 1.0 : 0.0); visible.stop();
    inputEnabled.restartFrom(d.inputEnabled ? 1.0 : 0.0); inputEnabled.stop();
    opacity.restartFrom(d.opacity); opacity.stop();
    colour.restartFrom(d.colour); colour.stop();
    // A negative pass becomes 0 first; converted directly, -1 would turn into 4294967295 and match
    // no render pass.
    drawPass.restartFrom(uint32_t(std::max(0, d.drawPass))); drawPass.stop();
    clipRect.restartFrom(d.clipRect); clipRect.stop();
    clipChildren.restartFrom(d.clipChildren ? 1.0 : 0.0); clipChildren.stop();
    clipMouse.restartFrom(d.clipMouse ? 1.0 : 0.0); clipMouse.stop();
    clipKeys.restartFrom(d.clipKeys ? 1.0 : 0.0); clipKeys.stop();
    if (crossfadeLayers)
        crossfade.setNow(0.0);
    blendMode = d.blendMode;
    layers = d.layers;
    // Designs without the override leave keepAspect as the builder or an earlier design set it.
    if (d.overrideKeepAspect)
        keepAspect = d.keepAspect;
    flip = d.flip;
    m_designName = name;
}

void TovWindow::stopAll() {
    // crossfade is left out on purpose of order: completeCrossfade has to see whether it is still
    // moving to decide which layers to keep.
    rect.stop(); visible.stop(); inputEnabled.stop(); opacity.stop(); colour.stop(); drawPass.stop();
    clipRect.stop(); clipChildren.stop(); clipMouse.stop(); clipKeys.stop();
}

void TovWindow::completeCrossfade() {
    if (crossfadeLayers && crossfade.isMoving())
        layers = incomingLayers;
    crossfade.setNow(0.0);
}

void TovWindow::blendToDesign(const std::string& name) {
    auto it = m_designs.find(name);
    if (it == m_designs.end())
        return;
    const TovWindowDesign d = it->second;
    // Ends the previous blend first. completeCrossfade must run before incomingLayers is
    // overwritten below, or an interrupted fade would start again from the picture before last.
    stopAll();
    if (crossfadeLayers)
        completeCrossfade();
    rect.animateTo(d.rect);
    visible.animateTo(d.visible ? 1.0 : 0.0);
    inputEnabled.animateTo(d.inputEnabled ? 1.0 : 0.0);
    clipChildren.animateTo(d.clipChildren ? 1.0 : 0.0);
    clipMouse.animateTo(d.clipMouse ? 1.0 : 0.0);
    clipKeys.animateTo(d.clipKeys ? 1.0 : 0.0);
    opacity.animateTo(d.opacity);
    colour.animateTo(d.colour);
    drawPass.animateTo(uint32_t(std::max(0, d.drawPass)));
    clipRect.animateTo(d.clipRect);
    // Blend mode, flip and aspect switch at once, as they are not animated. m_designName likewise
    // names the target from the start of the blend, not from its end.
    blendMode = d.blendMode;
    if (crossfadeLayers) {
        incomingLayers = d.layers;
        crossfade.animateTo(1.0);
    } else {
        layers = d.layers;
    }
    if (d.overrideKeepAspect)
        keepAspect = d.keepAspect;
    flip = d.flip;
    m_designName = name;
}

void TovWindow::changeDesign(bool animated, const std::string& name) {
    if (animated)
        blendToDesign(name);
    else
        setDesign(name);
}

void TovWindow::skipUnseenPartOfSlide() {
    if (!rect.isMoving())
        return;
    const TovRect from = rect.start(), to = rect.target();
    // The progress from which the rectangle overlaps the unit area, and up to which it does.
    double enters = 0.0, leaves = 1.0;
    // Narrows the progress range in which one edge is on the right side of its limit. For a slide
    // from -2..-1 to 0..1 the right edge passes 0 at (0 - -1) / 2 = 0.5, so enters becomes 0.5.
    auto mustPass = [&](double start, double end, double limit, bool above) {
        const double d = end - start;
        if (d == 0.0) {
            if (above ? start <= limit : start >= limit)
                enters = 2.0;
            return;
        }
        const double p = (limit - start) / d;
        if ((d > 0.0) == above)
            enters = std::max(enters, p);
        else
            leaves = std::min(leaves, p);
    };
    mustPass(from.right, to.right, 0.0, true);
    mustPass(from.left, to.left, 1.0, false);
    mustPass(from.bottom, to.bottom, 0.0, true);
    mustPass(from.top, to.top, 1.0, false);
    // Nothing to skip if the window is already past the entry point, or if it never overlaps the
    // area at all.
    if (enters <= rect.progress() || enters >= leaves)
        return;
    const double firstShown = enters + rect.progressIn(1.0 / 60.0);
    if (firstShown < std::min(leaves, 1.0))
        rect.skipTo(firstShown);
}

// Passes a copy, because setDesign and blendToDesign assign m_designName and would otherwise be
// reading their argument from that same string.
void TovWindow::reapplyDesign(bool animated) { changeDesign(animated, std::string(m_designName)); }

// A window in this design is left alone by the four blend and show functions below, though their
// recursion still reaches its children.
bool TovWindow::inHiddenDesign() const { return m_designName == withHori("hidden"); }

void TovWindow::setHorizontalLayout(bool l) {
    landscape = l;
    if (!m_designName.empty()) {
        // Going to landscape turns "normal" into "normal_hori", and going back removes the suffix.
        // If the counterpart does not exist, the current design stays.
        if (l) {
            if (hasDesign(m_designName + "_hori"))
                setDesign(m_designName + "_hori");
        } else {
            std::string base = m_designName;
            const auto pos = base.rfind("_hori");
            if (pos != std::string::npos)
                base.erase(pos, 5);
            if (hasDesign(base))
                setDesign(base);
        }
    }
    for (TovWindow* c : m_children)
        c->setHorizontalLayout(l);
}

void TovWindow::blendIn() {
    if (!inHiddenDesign()) {
        // Jumps to the blended-out look first so that the animation has a defined start, whatever
        // the window showed before. blendOut does the reverse.
        if (hasDesign(withHori("blendout")))
            setDesign(withHori("blendout"));
        if (hasDesign(withHori("normal")))
            blendToDesign(withHori("normal"));
    }
    for (TovWindow* c : m_children)
        c->blendIn();
}

void TovWindow::blendOut() {
    if (!inHiddenDesign()) {
        if (hasDesign(withHori("normal")))
            setDesign(withHori("normal"));
        if (hasDesign(withHori("blendout")))
            blendToDesign(withHori("blendout"));
    }
    for (TovWindow* c : m_children)
        c->blendOut();
}

void TovWindow::showInstantly() {
    if (!inHiddenDesign() && hasDesign(withHori("normal")))
        setDesign(withHori("normal"));
    for (TovWindow* c : m_children)
        c->showInstantly();
}

void TovWindow::hideInstantly() {
    if (!inHiddenDesign() && hasDesign(withHori("blendout")))
        setDesign(withHori("blendout"));
    for (TovWindow* c : m_children)
        c->hideInstantly();
}

void TovWindow::applyDesignVariant(int n) {
    const std::string suffix = "_DESIGN" + std::to_string(n);
    std::vector<std::string> variants;
    // For n = 2, "normal_DESIGN2" is picked but "normal_DESIGN12" is not, because the underscore
    // belongs to the compared suffix.
    for (const auto& [key, d] : m_designs)
        if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
            variants.push_back(key);
    for (const std::string& key : variants) {
        std::string base = key;
        base.erase(base.rfind(suffix), suffix.size());
        // A base that still carries a variant marker is not a plain design and is skipped.
        if (base.find("_DESIGN") != std::string::npos)
            continue;
        auto it = m_designs.find(base);
        if (it == m_designs.end())
            continue;
        // Overwrites the base design for good, so later lookups of the plain name get the variant.
        // The name is restored afterwards to match its key.
        it->second.assign(m_designs[key]);
        it->second.name = base;
    }
    // The window still shows values taken from the old contents, so the current design is applied
    // again.
    if (!m_designName.empty())
        setDesign(std::string(m_designName));
    for (TovWindow* c : m_children)
        c->applyDesignVariant(n);
}

void TovWindow::preloadTextures(TovTextureManager* textures) {
    if (!textures)
        return;
    auto load = [textures](const TovTextureRegion& region) {
        TovTexture* t = region.getTexture();
        // Textures that are ready are passed over, so a picture shared by several designs need not
        // be created again once it is loaded.
        if (!t || t->isReady())
            return;
        if (TovTexture* found = textures->findTexture(t->getName()))
            found->create(nullptr, true);
    };
    for (auto& [n, d] : m_designs)
        for (auto& [ln, region] : d.layers)
            load(region);
    for (auto& [ln, region] : layers)
        load(region);
    for (TovWindow* c : m_children)
        c->preloadTextures(textures);
}

} // namespace TovEngine
