/*
 * Loads layouts into reference-counted window lists and drives them with mouse events, frame steps
 * and drawing. The top-level list runs from back to front: draw walks it forwards, while hit tests
 * walk it from the end so that the frontmost window answers first. A press stores the window in
 * pressed_, moves then drag it, and a release ends the press; meanwhile hover is not re-evaluated.
 * Hovered, focused and pressed windows are held by counted references, as window handlers can drop
 * others while a call is still running.
 */
#include "GUISystem.h"

#include "EngineManagers.h"
#include "GUILabel.h"
#include "GUITooltip.h"
#include "GUIWidgetParts.h"
#include "Sprite.h"
#include "Texture.h"
#include "TextureAnimation.h"
#include "TextureManager.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <limits>

namespace Velkor {

namespace {

// Counts the new window before releasing the old one, so storing the same window again cannot
// destroy it. The slot is already updated when the release runs, so code called from there sees
// the new value.
void retainSlot(GUIWindow*& slot, GUIWindow* window) {
    if (window) window->incRefCount();
    GUIWindow* old = slot;
    slot = window;
    if (old) old->decRefCount();
}

// Does nothing without a texture manager, with an empty path or when loading fails. A nameless
// root counts as a wrapper, and its first child is taken as the list.
void loadTextureListFile(const std::wstring& path) {
    TextureManager* textures = guiTextureManager();
    if (!textures || path.empty()) return;
    XMLNode tree;
    if (!loadXMLNode(tree, path, 0)) return;
    textures->loadTextureList(tree.name.empty() && !tree.children.empty() ? *tree.children.front() : tree);
}

}  // namespace

GUISystem& GUISystem::instance() {
    static GUISystem gui;
    return gui;
}

void installGuiSystem() {
    setGuiSystemHook([] {
        GUISystem& gui = GUISystem::instance();
        // A reset may change the screen size; once, however often the engine asks.
        textureDeviceReset().disconnect(&gui);
        textureDeviceReset().connect(&gui, &GUISystem::onDeviceReset);
        return &gui;
    });
    // Constructs the system now rather than at the hook's first call, so the widget types and the
    // window host are registered by the time this returns.
    GUISystem::instance();
}

GUISystem::GUISystem() {
    registerTextWidgets();
    registerWidgetTypes();
    setGuiWindowHost(this);
}

GUISystem::~GUISystem() {
    clear();
    // Another instance may have made itself host since; its registration must stay.
    if (guiWindowHost() == this) setGuiWindowHost(nullptr);
}

// Drops the shared references first, without emitting hoverChanged or focusChanged. Each list is
// swapped into a local before its windows are released, so code running from a release finds the
// member list already empty and cannot disturb the loop.
void GUISystem::clear() {
    setPressed(nullptr);
    retainSlot(hover_, nullptr);
    retainSlot(focus_, nullptr);
    std::vector<GUIWindow*> windows;
    windows.swap(topLevel_);
    for (GUIWindow* window : windows) window->decRefCount();
    // Must be empty before the next swap, or templates_ would receive the pointers just released.
    windows.clear();
    windows.swap(templates_);
    for (GUIWindow* window : windows) window->decRefCount();
}

// Adds no reference: the caller's passes to the list and is given up in clear(). Null is ignored.
void GUISystem::addTopLevelWindow(GUIWindow* window) {
    if (!window) return;
    topLevel_.push_back(window);
    sortByLayer(topLevel_);
    window->recalcLayout();
}

// Adds to what is already loaded, so several layouts can be loaded in turn. Texture lists and
// animations come first, then templates, then windows; this way findTemplate already knows the
// layout's templates while its windows are created.
void GUISystem::loadLayout(const XMLNode& root) {
    if (const XMLNode* files = root.findChild(L"TEXTURE_2DFILES")) {
        for (const XMLNode* file : files->children) {
            if (file->name != L"TEXTURE_2D_FILE") continue;
            const XMLAttribute* name = file->findAttribute(L"FILENAME");
            // A missing FILENAME becomes an empty path, which the helper skips.
            loadTextureListFile(name ? name->value : std::wstring());
        }
    }
    for (const XMLNode* child : root.children) {
        if (child->name != L"ANIMATION") continue;
        const XMLAttribute* file = child->findAttribute(L"FILE");
        if (!file) continue;
        // A missing file reads as a list without entries.
        XMLNode tree;
        loadXMLNode(tree, file->value, 0);
        loadTextureAnimations(Texture2DAnimation::sharedTextureManager(),
                              tree.name.empty() && !tree.children.empty() ? *tree.children.front() : tree);
    }
    for (const XMLNode* child : root.children) {
        if (child->name != L"TEXTURES") continue;
        if (const XMLAttribute* file = child->findAttribute(L"FILE")) loadTextureListFile(file->value);
    }
    if (const XMLNode* templates = root.findChild(L"VORLAGEN")) {
        for (const XMLNode* child : templates->children) {
            if (child->name != L"WINDOW") continue;
            if (GUIWindow* window = createGUIWindow(*child)) {
                window->applyPostTemplate();
                // Entered one by one, so a template can be found by those that follow it in the
                // file.
                templates_.push_back(window);
            }
        }
    }
    for (const XMLNode* child : root.children) {
        if (child->name != L"WINDOW") continue;
        GUIWindow* window = createGUIWindow(*child);
        if (!window) continue;
        // Unlike a template, the window is listed before applyPostTemplate, so findWindow already
        // reaches it during that call. Sorting waits until the whole layout is in.
        topLevel_.push_back(window);
        window->applyPostTemplate();
        window->recalcLayout();
    }
    if (const XMLAttribute* quality = root.findAttribute(L"USE_QUALITY_STENCIL"))
        setUseQualityStencil(quality->asBool());
    sortByLayer(topLevel_);
}

// --- order ---

void GUISystem::bringToFront(GUIWindow* window) {
    // Moves the pointer together with the list's reference, so no count changes. A window that is
    // not top-level is not added. The sort afterwards restores layer order, so the move matters
    // only among windows of the same layer.
    const auto end = std::remove(topLevel_.begin(), topLevel_.end(), window);
    const bool found = end != topLevel_.end();
    topLevel_.erase(end, topLevel_.end());
    if (found) topLevel_.push_back(window);
    sortByLayer(topLevel_);
}

void GUISystem::sendToBack(GUIWindow* window) {
    const auto end = std::remove(topLevel_.begin(), topLevel_.end(), window);
    const bool found = end != topLevel_.end();
    topLevel_.erase(end, topLevel_.end());
    if (found) topLevel_.insert(topLevel_.begin(), window);
    sortByLayer(topLevel_);
}

// --- shared windows ---

void GUISystem::setHoverWindow(GUIWindow* window) {
    // Compared before the slot is overwritten. The signal goes out on a change only, whereas the
    // tooltips are told on every call.
    const bool changed = window != hover_;
    retainSlot(hover_, window);
    if (changed) hoverChanged.emit(window);
    notifyTooltipsOfHover(window);
}

void GUISystem::setFocusWindow(GUIWindow* window) {
    const bool changed = window != focus_;
    retainSlot(focus_, window);
    if (changed) focusChanged.emit(window);
}

void GUISystem::setPressed(GUIWindow* window) { retainSlot(pressed_, window); }

// --- lookups ---

GUIWindow* GUISystem::findWindow(const std::wstring& name) const {
    // Searches from back to front, so among equal names the tree drawn first wins.
    for (GUIWindow* window : topLevel_)
        if (GUIWindow* found = window->findChild(name)) return found;
    return nullptr;
}

GUIWindow* GUISystem::findTemplate(const std::wstring& name) const {
    for (GUIWindow* window : templates_)
        if (GUIWindow* found = window->findChild(name)) return found;
    return nullptr;
}

void GUISystem::collectAllWindows(std::vector<GUIWindow*>& out) const {
    for (GUIWindow* window : topLevel_) {
        out.push_back(window);
        window->collectDescendants(out);
    }
}

void GUISystem::getTopLevelWindows(std::vector<GUIWindow*>& out) const {
    out.insert(out.end(), topLevel_.begin(), topLevel_.end());
}

GUIWindow* GUISystem::windowAt(float x, float y, int flags) const {
    const float point[2] = {x, y};
    const FloatRect screen(0, 0, guiScreen().width, guiScreen().height);
    // The index is tested before it is decremented: three windows are visited as 2, 1, 0, and an
    // empty list skips the body without wrapping round.
    for (size_t i = topLevel_.size(); i-- > 0;)
        if (GUIWindow* hit = topLevel_[i]->windowAt(point, screen, flags)) return hit;
    return nullptr;
}

// --- mouse ---

void GUISystem::onMouseButtonDown(MouseState& mouse, const VelkorMouseButton& button) {
    pressAt(mouse.x, mouse.y, button, &mouse);
}

void GUISystem::onMouseButtonUp(MouseState& mouse, const VelkorMouseButton& button) {
    releaseAt(mouse.x, mouse.y, button, &mouse);
}

void GUISystem::onMouseAxis(MouseState& mouse, const VelkorAchse& axis) {
    moveTo(mouse.x, mouse.y, mouse.isButtonDown(MB_LEFT), &mouse, axis);
}

// Ends an earlier press even when nothing is hit. The hovered or focused window can veto the new
// press by refusing the change. A disabled window still gets the hover but no button call and no
// drag.
void GUISystem::pressAt(float x, float y, int button, const MouseState* mouse) {
    GUIWindow* hit = windowAt(x, y, QUERY_INPUT);
    setPressed(nullptr);
    if (!hit) return;
    if (hover_ && !hover_->allowsHoverChange()) return;
    if (focus_ && !focus_->allowsFocusChange()) return;
    if (!hit->acceptsMouseDown()) return;
    // The handlers below may drop every other reference to the window.
    hit->incRefCount();
    hit->setHover(true, nullptr);
    if (hit->isEnabledInTree()) {
        hit->bringToFront();
        if (button == MB_LEFT) hit->onLeftButtonDown(mouse);
        else if (button == MB_RIGHT) hit->onRightButtonDown(mouse);
        // Set after the button handler, so getPressedWindow() is still null inside it. The
        // rectangle is read afterwards too, so the drag offset fits a window the handler has
        // moved.
        setPressed(hit);
        FloatRect rect;
        hit->getRect(rect);
        dragOffset_[0] = rect.left - x;
        dragOffset_[1] = rect.top - y;
        lastDragPosition_[0] = x;
        lastDragPosition_[1] = y;
    }
    hit->decRefCount();
}

// The window gets its button-up call only if the pointer is still over it; released elsewhere, the
// press just ends.
void GUISystem::releaseAt(float x, float y, int button, const MouseState* mouse) {
    GUIWindow* hit = windowAt(x, y, QUERY_INPUT);
    if (pressed_ && hit == pressed_) {
        GUIWindow* window = pressed_;
        window->incRefCount();
        if (button == MB_LEFT) window->onLeftButtonUp(mouse);
        else if (button == MB_RIGHT) window->onRightButtonUp(mouse);
        window->decRefCount();
    }
    setPressed(nullptr);
}

// Remembers the position so that update() can repeat the hover test without a new event. While a
// window is pressed with the primary button down, the function returns before that test, even if
// the window may not be moved.
void GUISystem::moveTo(float x, float y, bool primaryDown, const MouseState* mouse, int axis) {
    lastMousePosition_[0] = x;
    lastMousePosition_[1] = y;
    notifyTooltipsOfMouse(x, y);
    if (hover_) hover_->onMouseAxis(mouse, axis);
    if (primaryDown && pressed_) {
        if (!pressed_->getOptions().mouseMove) return;
        if (x == lastDragPosition_[0] && y == lastDragPosition_[1]) return;
        float origin[2] = {0, 0};
        if (GUIWindow* container = pressed_->getDragContainer()) {
            FloatRect rect;
            container->getRect(rect);
            origin[0] = rect.left;
            origin[1] = rect.top;
        }
        // Keeps the grabbed point under the pointer and converts to container coordinates. Left
        // edge 100 pressed at x 130 gives offset -30; at x 150 in a container starting at 40, the
        // new x is -30 + 150 - 40 = 80.
        pressed_->setPosition(dragOffset_[0] + x - origin[0], dragOffset_[1] + y - origin[1]);
        lastDragPosition_[0] = x;
        lastDragPosition_[1] = y;
        return;
    }
    evaluateHover(x, y);
}

void GUISystem::evaluateHover(float x, float y) {
    GUIWindow* hit = windowAt(x, y, QUERY_INPUT | QUERY_HOVER);
    if (hit) {
        if (hover_ && !hover_->allowsHoverChange()) return;
        hit->setHover(true, nullptr);
    } else if (hover_ && hover_->allowsHoverChange()) {
        hover_->setHover(false, nullptr);
    }
}

// --- per frame ---

void GUISystem::update(double seconds) {
    // Steps a referenced copy, since a window's update may reorder or change the list.
    std::vector<GUIWindow*> windows = topLevel_;
    for (GUIWindow* window : windows) window->incRefCount();
    for (GUIWindow* window : windows) window->update(seconds);
    for (GUIWindow* window : windows) window->decRefCount();
    // Windows may have moved under a resting mouse, so hover is tested again each frame unless a
    // press is active.
    if (!pressed_) evaluateHover(lastMousePosition_[0], lastMousePosition_[1]);
}

double GUISystem::stillSeconds() const {
    // Takes the smallest time of the trees: 2.5 and 0.4 give 0.4. Without windows it stays
    // infinite.
    double still = std::numeric_limits<double>::infinity();
    for (const GUIWindow* window : topLevel_) {
        if (still <= 0) break;
        still = std::min(still, window->stillSecondsInTree(true));
    }
    return still;
}

void GUISystem::draw() {
    BaseSprite* sprite = guiSprite();
    platform::RenderDevice* device = platform::renderDevice();
    // Whatever is drawn after the GUI must not inherit its stencil test.
    const platform::DrawState before = device ? device->state() : platform::DrawState();
    if (sprite) sprite->Begin(D3DXSPRITE_ALPHABLEND, nullptr);
    for (GUIWindow* window : topLevel_) window->drawTree(false);
    // Comes before the state is put back, because ending the batch may still submit sprites.
    if (sprite) sprite->End();
    if (device) device->setState(before);
}

void GUISystem::onDeviceReset() {
    for (GUIWindow* window : topLevel_) window->recalcLayout();
}

}  // namespace Velkor
