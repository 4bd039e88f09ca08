/*
 * Builds a window that shows its children through an inner content panel and moves them with
 * vertical, optional left-hand vertical, and horizontal bars. Buttons and wheel go through
 * requestScroll, which either scrolls at once or fills pending_ for settle to use up frame by
 * frame; dragging a thumb moves the content directly. All movement passes through moveContent,
 * after which updateScrollBars measures the content again, refreshes room_ and places the thumbs.
 * The flags updatingBars_, movingContent_ and scrolling_ keep the resulting rectangle signals from
 * re-entering that cycle. Bar parts must be handled with GUIWindow::addChild and
 * GUIWindow::removeChild, because the overrides here redirect to the content panel.
 */
#include "GUIScrollPanel.h"

#include "GUIButton.h"
#include "GUILayout.h"
#include "GUIWidgetParts.h"
#include "InputStates.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace Velkor {

namespace {

// Each word yields one entry, so positions stay aligned with the markup. A word that is not a
// number, is not finite or reaches 1e30 in size becomes 0; the limit also keeps the cast inside
// the range of a float.
std::vector<float> numbers(const XMLAttribute* attribute) {
    std::vector<float> out;
    if (!attribute) return out;
    for (const std::wstring& word : splitWords(attribute->value)) {
        const double value = std::wcstod(word.c_str(), nullptr);
        out.push_back(std::isfinite(value) && std::fabs(value) < 1e30 ? static_cast<float>(value) : 0.f);
    }
    return out;
}

// A zero divisor gives 0 instead of infinity, so a bad quotient in the markup cannot spread into
// placements.
float over(float value, float divisor) { return divisor != 0 ? value / divisor : 0.f; }

// One number sets both; three divide both by the third; four divide each by its own.
void readPair(const XMLNode& node, const wchar_t* key, float pair[2]) {
    // A missing or empty attribute leaves the pair as it was, which preserves defaults and
    // template values. For example "16" gives 16 and 16, "1 2 4" gives 0.25 and 0.5, and "1 1 20
    // 10" gives 0.05 and 0.1. Numbers after the fourth are ignored.
    const std::vector<float> n = numbers(node.findAttribute(key));
    if (n.empty()) return;
    if (n.size() == 1) pair[0] = pair[1] = n[0];
    else if (n.size() == 2) pair[0] = n[0], pair[1] = n[1];
    else if (n.size() == 3) pair[0] = over(n[0], n[2]), pair[1] = over(n[1], n[2]);
    else pair[0] = over(n[0], n[2]), pair[1] = over(n[1], n[3]);
}

// Reads pixels, then a fraction of the visible length, then an optional divisor for that fraction.
// "10 1 4" means 10 pixels plus a quarter of the view, so 60 pixels in a view 200 high. A single
// number also resets the fraction to 0, while a missing attribute changes nothing.
void readStep(const XMLNode& node, const wchar_t* key, GUIScrollPanel::Step& step) {
    const std::vector<float> n = numbers(node.findAttribute(key));
    if (n.empty()) return;
    step.pixels = n[0];
    step.fraction = n.size() > 1 ? n[1] : 0.f;
    if (n.size() > 2) step.fraction = over(step.fraction, n[2]);
}

// Gives up the caller's reference and clears the slot, so later null checks treat the part as
// absent.
void release(GUIWindow*& window) {
    if (window) window->decRefCount();
    window = nullptr;
}

// Puts a newly made part in its slot and drops the reference to the one it replaces, so a repeated
// element means the last one wins. A null result keeps the earlier part.
template <class Part>
void replacePart(Part*& slot, Part* made) {
    if (!made) return;
    if (slot) slot->decRefCount();
    slot = made;
}

GUIWindow* buildPart(const XMLNode& node) { return createGUIWindow(node); }

}  // namespace

// --- construction ---

GUIScrollPanel::GUIScrollPanel(const XMLNode& node) : GUIWindow(node) {
    // The template is applied before SCROLL_PANEL_PARAMS is read, so that values written in the
    // markup win over those of the template.
    applyTemplateByName(preTemplate());
    if (const XMLNode* params = node.findChild(L"SCROLL_PANEL_PARAMS")) readParams(*params);
    // Must follow readParams, since it fills just the slots the markup left empty and needs the
    // final useLeftRight_ to decide about the left-hand bar. From here on panel_ and the
    // right-hand and horizontal parts are not null, which the code below relies on.
    createMissingParts();
    for (GUIWindow* part : {static_cast<GUIWindow*>(up_), static_cast<GUIWindow*>(down_), verticalThumb_,
                            verticalTrack_, static_cast<GUIWindow*>(upLeft_), static_cast<GUIWindow*>(downLeft_),
                            verticalThumbLeft_, verticalTrackLeft_, static_cast<GUIWindow*>(left_),
                            static_cast<GUIWindow*>(right_), horizontalThumb_, horizontalTrack_, panel_})
        if (part) part->shareTooltipsFrom(*this);
    nameParts();
    // These settings are forced after the PANEL element has been read, so they override whatever
    // it says about the same options.
    GUIOptions& panelOptions = panel_->getOptions();
    panelOptions.layoutParam = L"NULL";
    panelOptions.activateParent = true;
    panelOptions.moveParent = true;
    panelOptions.drawInClientOnly = drawInClientOnly_;
    if (useLayoutManager_) panelOptions.setLayoutManager(layoutManagerName_);
    panel_->captureBaseGoal();
    connectBars();
    // updateScrollBars returns at once while this flag is set. It has to be clear before
    // adoptContentAndPanel, whose layout ends by placing the thumbs.
    updatingBars_ = false;
    // The child list is passed by value, so the callee can empty the window's own list and still
    // walk the old children.
    adoptContentAndPanel(getChildren());
}

GUIScrollPanel::GUIScrollPanel(const GUIScrollPanel& other)
    : GUIWindow(other),
      useLeftRight_(other.useLeftRight_),
      noButtons_(other.noButtons_),
      verticalScroll_(other.verticalScroll_),
      horizontalScroll_(other.horizontalScroll_),
      autoScroll_(other.autoScroll_),
      focusBorder_(other.focusBorder_),
      verticalStep_(other.verticalStep_),
      horizontalStep_(other.horizontalStep_),
      verticalWheel_(other.verticalWheel_),
      horizontalWheel_(other.horizontalWheel_),
      verticalRaster_(other.verticalRaster_),
      horizontalRaster_(other.horizontalRaster_),
      scrollSpeed_(other.scrollSpeed_),
      room_(other.room_),
      focusZone_(other.focusZone_) {
    for (int i = 0; i < 2; ++i) {
        sizeAbsolut_[i] = other.sizeAbsolut_[i];
        sizeRelativ_[i] = other.sizeRelativ_[i];
        scrollSizeRelativ_[i] = other.scrollSizeRelativ_[i];
        scrollOffset_[i] = other.scrollOffset_[i];
    }
    // Parts are cloned one by one so that this panel's pointers refer to its own windows and not
    // to those of the source. Absent parts stay null and are dealt with by createMissingParts.
    const auto copyOf = [](GUIWindow* part) { return part ? part->clone() : nullptr; };
    const auto buttonOf = [](GUIButton* part) { return part ? static_cast<GUIButton*>(part->clone()) : nullptr; };
    panel_ = copyOf(other.panel_);
    up_ = buttonOf(other.up_);
    down_ = buttonOf(other.down_);
    verticalThumb_ = copyOf(other.verticalThumb_);
    verticalTrack_ = copyOf(other.verticalTrack_);
    left_ = buttonOf(other.left_);
    right_ = buttonOf(other.right_);
    horizontalThumb_ = copyOf(other.horizontalThumb_);
    horizontalTrack_ = copyOf(other.horizontalTrack_);
    if (useLeftRight_) {
        upLeft_ = buttonOf(other.upLeft_);
        downLeft_ = buttonOf(other.downLeft_);
        verticalThumbLeft_ = copyOf(other.verticalThumbLeft_);
        verticalTrackLeft_ = copyOf(other.verticalTrackLeft_);
    }
    createMissingParts();
    connectBars();
    updatingBars_ = false;
    adoptContentAndPanel({});
}

GUIScrollPanel::~GUIScrollPanel() {
    // Stays set for the rest of the destruction, so removing the parts below cannot start a bar
    // update on a half-dismantled panel.
    updatingBars_ = true;
    focusTarget_ = nullptr;
    // Buttons and tracks are listed because this object keeps its own reference to them; they are
    // attached without passing ownership so that they can be taken off and put back. Thumbs belong
    // to their tracks and the content panel to this window, so releasing those here as well would
    // be one release too many.
    GUIWindow* parts[] = {up_, down_, verticalTrack_, upLeft_, downLeft_, verticalTrackLeft_,
                          left_, right_, horizontalTrack_};
    for (GUIWindow* part : parts) {
        if (!part) continue;
        part->leftClicked.disconnect(this);
        GUIWindow::removeChild(part);
    }
    // The thumbs may go away together with their tracks, so they are disconnected before the
    // tracks are released below.
    for (GUIWindow* thumb : {verticalThumb_, verticalThumbLeft_, horizontalThumb_})
        if (thumb) thumb->dragMoved.disconnect(this);
    if (panel_) {
        panel_->rectChanged.disconnect(this);
        panel_->childAdded.disconnect(this);
        panel_->childRemoved.disconnect(this);
        for (GUIWindow* content : panel_->getChildren()) content->rectChanged.disconnect(this);
    }
    for (GUIWindow* part : parts)
        if (part) part->decRefCount();
}

// Reads one bar's steps, raster flag and parts. The plain and the _RIGHT element names fill the
// same slot, so if both are present the later one is kept. Left-hand parts are stored whatever
// USE_LEFT_RIGHT says; createMissingParts drops them when the bar is not used.
void GUIScrollPanel::readBar(const XMLNode& params, bool vertical) {
    const auto button = [](const XMLNode& node) { return new GUIButton(node); };
    if (vertical) {
        readStep(params, L"SCROLL_CHANGE", verticalStep_);
        readStep(params, L"SCROLL_CHANGE_WHEEL", verticalWheel_);
        // Just the low byte decides, so a value of 256 reads as off.
        if (const XMLAttribute* a = params.findAttribute(L"SCROLL_RASTER")) verticalRaster_ = (a->asInt() & 0xFF) != 0;
        readFlag(params, L"USE_LEFT_RIGHT", useLeftRight_);
        for (const XMLNode* child : params.children) {
            const std::wstring& name = child->name;
            if (name == L"BUTTON_UP" || name == L"BUTTON_UP_RIGHT") replacePart(up_, button(*child));
            else if (name == L"BUTTON_DOWN" || name == L"BUTTON_DOWN_RIGHT") replacePart(down_, button(*child));
            else if (name == L"SCROLL_BUTTON" || name == L"SCROLL_BUTTON_RIGHT")
                replacePart(verticalThumb_, buildPart(*child));
            else if (name == L"SCROLL_UNDERGROUND" || name == L"SCROLL_UNDERGROUND_RIGHT")
                replacePart(verticalTrack_, buildPart(*child));
            else if (name == L"BUTTON_UP_LEFT") replacePart(upLeft_, button(*child));
            else if (name == L"BUTTON_DOWN_LEFT") replacePart(downLeft_, button(*child));
            else if (name == L"SCROLL_BUTTON_LEFT") replacePart(verticalThumbLeft_, buildPart(*child));
            else if (name == L"SCROLL_UNDERGROUND_LEFT") replacePart(verticalTrackLeft_, buildPart(*child));
        }
    } else {
        readStep(params, L"SCROLL_CHANGE", horizontalStep_);
        readStep(params, L"SCROLL_CHANGE_WHEEL", horizontalWheel_);
        if (const XMLAttribute* a = params.findAttribute(L"SCROLL_RASTER"))
            horizontalRaster_ = (a->asInt() & 0xFF) != 0;
        for (const XMLNode* child : params.children) {
            const std::wstring& name = child->name;
            if (name == L"BUTTON_LEFT") replacePart(left_, button(*child));
            else if (name == L"BUTTON_RIGHT") replacePart(right_, button(*child));
            else if (name == L"SCROLL_BUTTON") replacePart(horizontalThumb_, buildPart(*child));
            else if (name == L"SCROLL_UNDERGROUND") replacePart(horizontalTrack_, buildPart(*child));
        }
    }
}

void GUIScrollPanel::readParams(const XMLNode& params) {
    readFlag(params, L"IS_USER_LAYOUT", isUserLayout_);
    readFlag(params, L"CLICK_ON_FIRST_IN_PANEL", clickOnFirstInPanel_);
    readFlag(params, L"USE_LAYOUTMANAGER", useLayoutManager_);
    if (const XMLAttribute* a = params.findAttribute(L"LAYOUTMANAGER")) layoutManagerName_ = a->value;
    if (const XMLAttribute* a = params.findAttribute(L"LAYOUTMANAGER_PARAMS")) layoutManagerParams_ = a->value;
    readFlag(params, L"NO_BUTTONS", noButtons_);
    readFlag(params, L"DRAW_IN_CLIENT_ONLY", drawInClientOnly_);
    readFinite(params, L"SCROLL_SPEED", scrollSpeed_);
    readPair(params, L"SIZE_ABSOLUT", sizeAbsolut_);
    readPair(params, L"SIZE_RELATIV", sizeRelativ_);
    readPair(params, L"SCROLL_SIZE_RELATIV", scrollSizeRelativ_);
    readFlag(params, L"VERTICAL_SCROLL", verticalScroll_);
    readFlag(params, L"HORIZONTAL_SCROLL", horizontalScroll_);
    readFlag(params, L"AUTO_SCROLL", autoScroll_);
    readFlag(params, L"AUTO_FOCUS", autoFocus_);
    // Bit 1 stands for the right border and bit 2 for the bottom one. LEFT and TOP clear their
    // axis's bit, so with contradictory words such as "RIGHT LEFT" the last one decides. settle
    // uses the bits when it brings a focus target into view.
    if (const XMLAttribute* a = params.findAttribute(L"FOCUS_BORDER"))
        for (const std::wstring& word : splitWords(a->value)) {
            if (word == L"LEFT") focusBorder_ &= ~1;
            else if (word == L"RIGHT") focusBorder_ |= 1;
            else if (word == L"TOP") focusBorder_ &= ~2;
            else if (word == L"BOTTOM") focusBorder_ |= 2;
        }
    for (const XMLNode* child : params.children) {
        // The first PANEL element wins, unlike the bar parts, where a later element replaces an
        // earlier one.
        if (child->name == L"PANEL" && !panel_) panel_ = new GUIWindow(*child);
        else if (child->name == L"VERTICAL_PARAMS") readBar(*child, true);
        else if (child->name == L"HORIZONTAL_PARAMS") readBar(*child, false);
    }
}

// Fills empty slots with default parts named after this window, so that layout code can use the
// panel, the right-hand bar and the horizontal bar without null checks. The left-hand parts exist
// as a set or not at all; other methods therefore test upLeft_ alone to know whether the whole bar
// is there.
void GUIScrollPanel::createMissingParts() {
    const std::wstring& name = getName();
    const auto button = [&](GUIButton*& slot, const wchar_t* suffix) {
        if (!slot) slot = new GUIButton(name + suffix);
    };
    const auto window = [&](GUIWindow*& slot, const wchar_t* suffix) {
        if (!slot) slot = new GUIWindow(name + suffix);
    };
    // A default thumb is made as a button although its slot holds a plain window, since markup may
    // supply another kind of window there.
    const auto thumb = [&](GUIWindow*& slot, const wchar_t* suffix) {
        if (!slot) slot = new GUIButton(name + suffix);
    };
    window(panel_, L"_Panel");
    button(up_, L"_Hoch");
    button(down_, L"_Runter");
    thumb(verticalThumb_, L"_Scroll_TB");
    window(verticalTrack_, L"_Grenze_TB");
    button(left_, L"_Links");
    button(right_, L"_Rechts");
    thumb(horizontalThumb_, L"_Scroll_RL");
    window(horizontalTrack_, L"_Grenze_RL");
    if (useLeftRight_) {
        button(upLeft_, L"_Hoch_L");
        button(downLeft_, L"_Runter_L");
        thumb(verticalThumbLeft_, L"_Scroll_TB_L");
        window(verticalTrackLeft_, L"_Grenze_TB_L");
    } else {
        // Read from markup but unused without the left-hand bar.
        if (upLeft_) upLeft_->decRefCount();
        if (downLeft_) downLeft_->decRefCount();
        upLeft_ = downLeft_ = nullptr;
        release(verticalThumbLeft_);
        release(verticalTrackLeft_);
    }
}

// Parts read from markup come with names of their own; this gives them the same names that
// createMissingParts gives to default ones. The left-hand entries are null without that bar and
// are skipped.
void GUIScrollPanel::nameParts() {
    const std::wstring& name = getName();
    const std::pair<GUIWindow*, const wchar_t*> parts[] = {
        {panel_, L"_Panel"},          {up_, L"_Hoch"},
        {down_, L"_Runter"},          {verticalThumb_, L"_Scroll_TB"},
        {verticalTrack_, L"_Grenze_TB"}, {upLeft_, L"_Hoch_L"},
        {downLeft_, L"_Runter_L"},    {verticalThumbLeft_, L"_Scroll_TB_L"},
        {verticalTrackLeft_, L"_Grenze_TB_L"}, {left_, L"_Links"},
        {right_, L"_Rechts"},         {horizontalThumb_, L"_Scroll_RL"},
        {horizontalTrack_, L"_Grenze_RL"}};
    for (const auto& part : parts)
        if (part.first) part.first->setName(name + part.second);
}

// Wires the clicks and drags and hands each thumb to its track. Each signal is disconnected before
// it is connected, so a part that already has a connection to this object does not call the
// handler twice for one click.
void GUIScrollPanel::connectBars() {
    // The left-hand bar has no thumb or track when it is unused, in which case nothing is wired.
    const auto bar = [this](GUIButton* first, GUIButton* second, GUIWindow* thumb, GUIWindow* track) {
        if (!thumb || !track) return;
        thumb->getOptions().mouseMove = true;
        for (GUIButton* button : {first, second})
            if (button) {
                button->leftClicked.disconnect(this);
                button->leftClicked.connect(this, &GUIScrollPanel::onButtonClicked);
            }
        thumb->dragMoved.disconnect(this);
        thumb->dragMoved.connect(this, &GUIScrollPanel::onThumbDragged);
        // The window's own addChild: a track read as a button refuses outside
        // children, and a thumb it refused would belong to nobody.
        track->GUIWindow::addChild(thumb, true, true);
    };
    bar(up_, down_, verticalThumb_, verticalTrack_);
    bar(upLeft_, downLeft_, verticalThumbLeft_, verticalTrackLeft_);
    bar(left_, right_, horizontalThumb_, horizontalTrack_);
}

// Moves the given children into the content panel, then makes that panel a child of this window
// and lays out the bars. A child the panel refuses is released here, as it has left the window's
// list and nobody else would do it.
void GUIScrollPanel::adoptContentAndPanel(std::vector<GUIWindow*> content) {
    // The window's construction made the markup's children ours; they move into the panel.
    std::vector<GUIWindow*>& children = childList();
    for (GUIWindow* child : children) child->layerChanged.disconnect(this);
    children.clear();
    // The panel is not placed yet: no clamping against its empty rectangle.
    movingContent_ = true;
    for (GUIWindow* child : content) {
        // Detached first, because the window's list that held the child has just been cleared and
        // the child still names this window as its parent.
        child->setParent(nullptr);
        if (!addChild(child, true, true)) child->decRefCount();
    }
    GUIWindow::addChild(panel_, true, true);
    movingContent_ = false;
    layoutScrollBars(horizontalScroll_, verticalScroll_);
    connectPanel();
}

// Called after the first layout, so that building the panel does not run the change handlers. Both
// this window's and the inner panel's rectangle lead to onRectChanged, since either one changes
// what is visible.
void GUIScrollPanel::connectPanel() {
    panel_->rectChanged.disconnect(this);
    panel_->childAdded.disconnect(this);
    panel_->childRemoved.disconnect(this);
    rectChanged.disconnect(this);
    panel_->rectChanged.connect(this, &GUIScrollPanel::onRectChanged);
    panel_->childAdded.connect(this, &GUIScrollPanel::onContentAdded);
    panel_->childRemoved.connect(this, &GUIScrollPanel::onContentRemoved);
    rectChanged.connect(this, &GUIScrollPanel::onRectChanged);
}

// --- children go to the content panel ---

bool GUIScrollPanel::addChild(GUIWindow* child, bool ownershipPassed, bool append) {
    if (!child || !panel_) return false;
    // Keeps the child alive across the call, because its position and signal are still touched
    // afterwards if the panel refuses it.
    RetainedWidget hold(*child);
    if (useLayoutManager_) {
        child->getOptions().usableForLayoutManager = true;
        child->getOptions().layoutParam = layoutManagerParams_;
    }
    GUIRect& position = child->getWindowParams().position;
    position.xOff -= scrollOffset_[0];
    position.yOff -= scrollOffset_[1];
    child->rectChanged.disconnect(this);
    child->rectChanged.connect(this, &GUIScrollPanel::onRectChanged);
    const bool added = panel_->addChild(child, ownershipPassed, append);
    // A refused child goes back to the caller with its offsets as they were and without a
    // connection to this panel.
    if (!added) {
        position.xOff += scrollOffset_[0];
        position.yOff += scrollOffset_[1];
        child->rectChanged.disconnect(this);
    }
    return added;
}

// The clean-up, such as dropping the rectangle connection and the focus target, happens in
// onContentRemoved, which the panel's childRemoved signal calls. Bar parts are not found this way
// and need GUIWindow::removeChild.
bool GUIScrollPanel::removeChild(GUIWindow* child) { return panel_ ? panel_->removeChild(child) : false; }

void GUIScrollPanel::removeAllChildren() {
    if (!panel_) return;
    // onContentRemoved does not run on this path, so its clean-up is repeated here for each child
    // before the panel lets them go.
    for (GUIWindow* child : panel_->getChildren()) {
        child->rectChanged.disconnect(this);
        if (child == focusTarget_) focusTarget_ = nullptr;
    }
    // The window's own removal tells nobody: the bars are updated here.
    panel_->removeAllChildren();
    updateScrollBars();
}

void GUIScrollPanel::setUserId(const std::wstring& id) {
    for (GUIWindow* part : {panel_, static_cast<GUIWindow*>(up_), static_cast<GUIWindow*>(down_), verticalThumb_,
                            static_cast<GUIWindow*>(upLeft_), static_cast<GUIWindow*>(downLeft_), verticalThumbLeft_,
                            static_cast<GUIWindow*>(left_), static_cast<GUIWindow*>(right_), horizontalThumb_})
        if (part) part->setUserId(id);
}

// --- templates ---

void GUIScrollPanel::applyPostTemplate() {
    // Automatic bars are switched off for the duration, otherwise updateScrollBars could take away
    // again the bars that are put in place below.
    const bool keptAutoScroll = autoScroll_;
    autoScroll_ = false;
    const bool keptVertical = verticalShown_, keptHorizontal = horizontalShown_;
    const bool hidden = !verticalShown_ || !horizontalShown_;
    // Hidden bars are no children of this window, so both are attached while the base class
    // applies the templates and the former state is laid out afterwards.
    if (hidden) layoutScrollBars(true, true);
    GUIWindow::applyPostTemplate();
    // Bars that are not children now still take their templates.
    for (GUIWindow* part : {static_cast<GUIWindow*>(upLeft_), static_cast<GUIWindow*>(downLeft_),
                            verticalTrackLeft_})
        if (part && !part->getParent()) part->applyPostTemplate();
    if (hidden) layoutScrollBars(keptHorizontal, keptVertical);
    autoScroll_ = keptAutoScroll;
}

void GUIScrollPanel::copyFromTemplate(const GUIWindow& source, int32_t parts) {
    GUIWindow::copyFromTemplate(source, parts);
    const auto* from = dynamic_cast<const GUIScrollPanel*>(&source);
    if (!from) return;
    // A part is copied if the caller asks for it and the source offers it. Asking for
    // PART_POSITION and PART_OPTIONS (65) from a source that offers PART_SIZE and PART_OPTIONS
    // (66) leaves 64, so the options alone are taken.
    const int32_t mask = parts & source.getTemplateParts();
    // Either side may lack a part, for instance when a template is applied before this panel's
    // parts have been made.
    const auto copy = [mask](GUIWindow* mine, const GUIWindow* theirs) {
        if (mine && theirs) mine->copyFromTemplate(*theirs, mask);
    };
    copy(panel_, from->panel_);
    copy(up_, from->up_);
    copy(down_, from->down_);
    copy(verticalThumb_, from->verticalThumb_);
    copy(verticalTrack_, from->verticalTrack_);
    copy(left_, from->left_);
    copy(right_, from->right_);
    copy(horizontalThumb_, from->horizontalThumb_);
    copy(horizontalTrack_, from->horizontalTrack_);
    if (upLeft_ && from->upLeft_) {
        copy(upLeft_, from->upLeft_);
        copy(downLeft_, from->downLeft_);
        copy(verticalThumbLeft_, from->verticalThumbLeft_);
        copy(verticalTrackLeft_, from->verticalTrackLeft_);
    }
    // What follows are scroll settings, which count as options; without that bit just the looks
    // and placements of the parts have been taken.
    if (!(mask & PART_OPTIONS)) return;
    layoutManagerName_ = from->layoutManagerName_;
    useLayoutManager_ = from->useLayoutManager_;
    layoutManagerParams_ = from->layoutManagerParams_;
    scrollSpeed_ = from->scrollSpeed_;
    for (int i = 0; i < 2; ++i) {
        sizeAbsolut_[i] = from->sizeAbsolut_[i];
        sizeRelativ_[i] = from->sizeRelativ_[i];
        scrollSizeRelativ_[i] = from->scrollSizeRelativ_[i];
        scrollOffset_[i] = from->scrollOffset_[i];
    }
    verticalScroll_ = from->verticalScroll_;
    horizontalScroll_ = from->horizontalScroll_;
    // Left-hand parts exist only when they were made: the flag follows them.
    useLeftRight_ = from->useLeftRight_ && upLeft_;
    verticalStep_ = from->verticalStep_;
    horizontalStep_ = from->horizontalStep_;
    verticalWheel_ = from->verticalWheel_;
    horizontalWheel_ = from->horizontalWheel_;
    verticalRaster_ = from->verticalRaster_;
    horizontalRaster_ = from->horizontalRaster_;
    autoScroll_ = from->autoScroll_;
    noButtons_ = from->noButtons_;
    autoFocus_ = from->autoFocus_;
    room_ = from->room_;
    isUserLayout_ = from->isUserLayout_;
    clickOnFirstInPanel_ = from->clickOnFirstInPanel_;
}

// --- bars ---

void GUIScrollPanel::detachBarParts() {
    // The parent check skips parts of a bar that is not shown at the moment. Thumbs are not
    // listed, as they come and go with their tracks.
    for (GUIWindow* part : {static_cast<GUIWindow*>(up_), static_cast<GUIWindow*>(down_), verticalTrack_,
                            static_cast<GUIWindow*>(upLeft_), static_cast<GUIWindow*>(downLeft_), verticalTrackLeft_,
                            static_cast<GUIWindow*>(left_), static_cast<GUIWindow*>(right_), horizontalTrack_})
        if (part && part->getParent() == this) GUIWindow::removeChild(part);
}

// Places everything from one button size, given as a relative and an absolute share. With 16 by 16
// pixels, both bars shown and a height of 200, the panel is 184 high, the up button takes 0 to 16,
// the track 16 to 168 and the down button 168 to 184, which leaves 184 to 200 for the horizontal
// bar.
void GUIScrollPanel::placeBarParts(bool h, bool v) {
    const float Wa = sizeAbsolut_[0], Ha = sizeAbsolut_[1], Wr = sizeRelativ_[0], Hr = sizeRelativ_[1];
    const bool LR = useLeftRight_ && upLeft_, NB = noButtons_;
    // These count button sizes to subtract: kL the vertical bars beside the panel, kV and kH the
    // distance of the last button's near edge from the far side, kV3 and kH3 what the track loses
    // to both buttons. The latter four grow by one when the other bar takes the corner.
    const float kL = LR ? 2.f : 1.f, kV = h ? 2.f : 1.f, kV3 = h ? 3.f : 2.f, kH = v ? 2.f : 1.f, kH3 = v ? 3.f : 2.f;
    setPlacement(*panel_, v && LR ? Wr : 0, 0, v && LR ? Wa : 0, 0, v ? 1 - kL * Wr : 1, h ? 1 - Hr : 1,
                 v ? -kL * Wa : 0, h ? -Ha : 0);
    if (NB) setPlacement(*up_, 1 - Wr, 0, -Wa, 0, 0, 0, 0, 0);
    else setPlacement(*up_, 1 - Wr, 0, -Wa, 0, Wr, Hr, Wa, Ha);
    setPlacement(*down_, 1 - Wr, 1 - kV * Hr, -Wa, -kV * Ha, Wr, NB ? 0 : Hr, Wa, NB ? 0 : Ha);
    setPlacement(*verticalTrack_, 1 - Wr, NB ? 0 : Hr, -Wa, NB ? 0 : Ha, Wr, NB ? 1 : 1 - kV3 * Hr, Wa,
                 NB ? 1 : -kV3 * Ha);
    // The thumb fills its track until updateScrollBars gives it a length and position.
    setPlacement(*verticalThumb_, 0, 0, 0, 0, 1, 1, 0, 0);
    if (LR) {
        setPlacement(*upLeft_, 0, 0, 0, 0, Wr, NB ? 0 : Hr, Wa, NB ? 0 : Ha);
        setPlacement(*downLeft_, 0, 1 - kV * Hr, 0, -kV * Ha, Wr, NB ? 0 : Hr, Wa, NB ? 0 : Ha);
        setPlacement(*verticalTrackLeft_, 0, Hr, 0, Ha, Wr, NB ? 1 : 1 - kV3 * Hr, Wa, NB ? 1 : -kV3 * Ha);
        setPlacement(*verticalThumbLeft_, 0, 0, 0, 0, 1, 1, 0, 0);
    }
    setPlacement(*left_, 0, 1 - Hr, 0, -Ha, NB ? 0 : Wr, Hr, NB ? 0 : Wa, Ha);
    setPlacement(*right_, 1 - kH * Wr, 1 - Hr, -kH * Wa, -Ha, NB ? 0 : Wr, Hr, NB ? 0 : Wa, Ha);
    setPlacement(*horizontalTrack_, Wr, 1 - Hr, Wa, -Ha, NB ? 1 : 1 - kH3 * Wr, Hr, NB ? 1 : -kH3 * Wa, Ha);
    setPlacement(*horizontalThumb_, 0, 0, 0, 0, 1, 1, 0, 0);
}

void GUIScrollPanel::layoutScrollBars(bool horizontal, bool vertical) {
    // Besides saving work, this return ends the mutual calls with updateScrollBars, which asks for
    // a layout when automatic bars should change and is itself called at the end of this method.
    if (shown_ == SHOWN_LAID_OUT && horizontal == horizontalShown_ && vertical == verticalShown_) return;
    if (!panel_) return;
    detachBarParts();
    // With a user layout the placements from the markup are left alone and the parts are just
    // attached or detached.
    if (!isUserLayout_) placeBarParts(horizontal, vertical);
    shown_ = SHOWN_LAID_OUT;
    horizontalShown_ = horizontal;
    verticalShown_ = vertical;
    if (vertical) {
        // Ownership is not passed, so this object's own reference keeps a part alive while its bar
        // is hidden.
        for (GUIWindow* part : {static_cast<GUIWindow*>(up_), static_cast<GUIWindow*>(down_), verticalTrack_})
            GUIWindow::addChild(part, false, false);
        if (useLeftRight_ && upLeft_)
            for (GUIWindow* part : {static_cast<GUIWindow*>(upLeft_), static_cast<GUIWindow*>(downLeft_),
                                    verticalTrackLeft_})
                GUIWindow::addChild(part, false, false);
    }
    if (horizontal)
        for (GUIWindow* part : {static_cast<GUIWindow*>(left_), static_cast<GUIWindow*>(right_), horizontalTrack_})
            GUIWindow::addChild(part, false, false);
    panel_->captureBaseGoal();
    panel_->recalcLayout();
    updateScrollBars();
}

// Gives the panel's rectangle and the smallest one around all its children. Without children it
// returns false and leaves content untouched, so callers must not use content then, though panel
// is still set.
bool GUIScrollPanel::contentBounds(FloatRect& panel, FloatRect& content) const {
    panel = panel_->rect();
    const std::vector<GUIWindow*>& children = panel_->getChildren();
    if (children.empty()) return false;
    content = children.front()->rect();
    for (const GUIWindow* child : children) {
        const FloatRect& r = child->rect();
        content.left = std::min(content.left, r.left);
        content.top = std::min(content.top, r.top);
        content.right = std::max(content.right, r.right);
        content.bottom = std::max(content.bottom, r.bottom);
    }
    return true;
}

void GUIScrollPanel::updateScrollBars() {
    // The recalculations below move windows whose signals can lead back here; the flag turns such
    // nested calls into no-ops. Each way out has to clear it again.
    if (updatingBars_ || !panel_) return;
    updatingBars_ = true;
    // Without content the thumbs fill their tracks, and automatic bars are hidden. The flag is
    // cleared before that layout because it calls this method again.
    if (panel_->getChildren().empty()) {
        for (GUIWindow* thumb : {verticalThumb_, verticalThumbLeft_, horizontalThumb_})
            if (thumb) {
                setPlacement(*thumb, 0, 0, 0, 0, 1, 1, 0, 0);
                thumb->recalcLayout();
            }
        updatingBars_ = false;
        if (autoScroll_) layoutScrollBars(false, false);
        return;
    }
    // This layout manager positions the children itself, so it has to be told how far they are
    // scrolled before the panel is laid out and measured.
    if (auto* offsets = dynamic_cast<GUILayoutFILL_WOffset*>(panel_->getOptions().layoutManager.get())) {
        offsets->offsetX = scrollOffset_[0];
        offsets->offsetY = scrollOffset_[1];
    }
    panel_->recalcLayout();
    FloatRect P, C;
    contentBounds(P, C);
    // Each value is the length of content hidden past that edge, hence how far one can scroll that
    // way. A negative value means a gap between the content and the edge.
    room_ = Room{P.left - C.left, P.top - C.top, C.right - P.right, C.bottom - P.bottom};
    float contentW = C.right - C.left, contentH = C.bottom - C.top;
    // Sizes of 0 become 1 because the thumb computation divides by them.
    if (contentW == 0) contentW = 1;
    if (contentH == 0) contentH = 1;
    const float panelW = P.right - P.left, panelH = P.bottom - P.top;
    if (autoScroll_) {
        // Starting from the present state means that content exactly as long as the view leaves
        // its bar as it is.
        bool newH = horizontalShown_, newV = verticalShown_;
        if (panelW < contentW) newH = true;
        else if (contentW < panelW) newH = false;
        if (panelH < contentH) newV = true;
        else if (contentH < panelH) newV = false;
        if (newH != horizontalShown_ || newV != verticalShown_) {
            // layoutScrollBars ends in a fresh call of this method, which must not be stopped by
            // the guard. That call measures against the new panel size, so this one stops here.
            updatingBars_ = false;
            layoutScrollBars(newH && horizontalScroll_, newV && verticalScroll_);
            return;
        }
    }
    const auto placeAlong = [](GUIWindow* thumb, bool vertical, float visible, float whole, float beyond,
                               float across) {
        if (!thumb) return;
        // The thumb's length is the visible share and its start the share of content hidden before
        // the view. With 100 visible of 400 and 200 still below, the share is 0.25 and the start 1
        // - 300 / 400 = 0.25. The start is held between 0 and 1 - share, so the thumb cannot leave
        // the track even when the content is out of bounds.
        const float share = visible / whole < 1 ? visible / whole : 1.f;
        float start = 1 - (beyond + visible) / whole;
        start = std::max(0.f, std::min(start, 1 - share));
        if (!std::isfinite(start)) start = 0;
        if (vertical) setPlacement(*thumb, 0.5f - across / 2, start, 0, 0, across, share, 0, 0);
        else setPlacement(*thumb, start, 0.5f - across / 2, 0, 0, share, across, 0, 0);
        thumb->recalcLayout();
    };
    placeAlong(verticalThumb_, true, panelH, contentH, room_.down, scrollSizeRelativ_[0]);
    if (useLeftRight_) placeAlong(verticalThumbLeft_, true, panelH, contentH, room_.down, scrollSizeRelativ_[0]);
    placeAlong(horizontalThumb_, false, panelW, contentW, room_.right, scrollSizeRelativ_[1]);
    updatingBars_ = false;
}

// --- scrolling ---

void GUIScrollPanel::moveContent(float dx, float dy) {
    // One bar update afterwards instead of one per moved window.
    const bool wasMoving = movingContent_;
    // Stops onRectChanged from reacting to each moved child; the old value is put back so that
    // nested use works. room_ is stale after this method, and callers follow it with
    // updateScrollBars.
    movingContent_ = true;
    // A copy of the list, since a handler run by recalcLayout may add or remove children during
    // the walk.
    const std::vector<GUIWindow*> content = panel_->getChildren();
    for (GUIWindow* child : content) {
        GUIRect& position = child->getWindowParams().position;
        position.xOff += dx;
        position.yOff += dy;
        child->recalcLayout();
    }
    // The total shift is kept alongside the positions, because a layout manager with offsets is
    // given it in updateScrollBars.
    scrollOffset_[0] += dx;
    scrollOffset_[1] += dy;
    movingContent_ = wasMoving;
}

void GUIScrollPanel::scrollBy(int direction, float amount) { scrollStep(direction, amount, false); }

// Moves the content by at most the room left in one direction and reports it. Of several direction
// bits just the first one found in the table acts, in the order up, down, left, right. Amounts
// that are not finite are dropped before anything changes.
void GUIScrollPanel::scrollStep(int direction, float amount, bool animated) {
    if (!panel_ || !std::isfinite(amount)) return;
    // Signal handlers and the click run inside this call and members are used after them, so the
    // panel is held until the end.
    RetainedWidget hold(*this);
    scrolling_ = true;
    struct Way {
        int bit;
        float Room::*room;
        int pendingIndex;
        float dx, dy;
        sigslot::signal1<GUIScrollPanel&> GUIScrollPanel::*own;
        sigslot::signal1<GUIScrollPanel&> GUIScrollPanel::*axis;
    };
    // The content moves against the scroll direction: scrolling down shifts it up, hence -1. The
    // third column is the index into pending_, which counts left, right, up, down and so differs
    // from the row order here.
    static const Way ways[] = {
        {SCROLL_UP, &Room::up, 2, 0, 1, &GUIScrollPanel::scrolledUp, &GUIScrollPanel::scrolledVertically},
        {SCROLL_DOWN, &Room::down, 3, 0, -1, &GUIScrollPanel::scrolledDown, &GUIScrollPanel::scrolledVertically},
        {SCROLL_LEFT, &Room::left, 0, 1, 0, &GUIScrollPanel::scrolledLeft, &GUIScrollPanel::scrolledHorizontally},
        {SCROLL_RIGHT, &Room::right, 1, -1, 0, &GUIScrollPanel::scrolledRight, &GUIScrollPanel::scrolledHorizontally},
    };
    bool acted = false, ended = false;
    for (const Way& way : ways) {
        if (!(direction & way.bit)) continue;
        const float room = room_.*way.room;
        if (room > 0) {
            // With 30 pixels of room a request for 80 moves 30 and clears the pending distance, as
            // the edge has been reached.
            const float step = amount < room ? amount : room;
            if (amount >= room) pending_[way.pendingIndex] = 0;
            moveContent(way.dx * step, way.dy * step);
        }
        // Read after the edge case above may have cleared it. The signals are sent even when there
        // was no room or the amount was 0, so listeners learn of the attempt as well.
        ended = pending_[way.pendingIndex] < 1;
        (this->*way.own).emit(*this);
        (this->*way.axis).emit(*this);
        scrolled.emit(*this);
        acted = true;
        break;
    }
    // Animated scrolling clicks once, on the step that ends it.
    if (acted && clickOnFirstInPanel_ && (!animated || ended)) clickFirstInPanel();
    scrolling_ = false;
    updateScrollBars();
}

// Clicks the child whose top left corner lies nearest to that of the view. Squared distances
// suffice for comparing: a child 40 above the edge scores 1600 and loses to one 10 below it with
// 100. On a tie the earlier child stays.
void GUIScrollPanel::clickFirstInPanel() {
    const std::vector<GUIWindow*> content = panel_->getChildren();
    if (content.empty()) return;
    const FloatRect& P = panel_->rect();
    GUIWindow* nearest = nullptr;
    float best = 0;
    for (GUIWindow* child : content) {
        const float dx = child->rect().left - P.left, dy = child->rect().top - P.top;
        const float distance = dx * dx + dy * dy;
        if (!nearest || distance < best) {
            nearest = child;
            best = distance;
        }
    }
    // The press may lead to the child being removed, and the release still has to reach a living
    // object.
    RetainedWidget hold(*nearest);
    nearest->onLeftButtonDown(nullptr);
    nearest->onLeftButtonUp(nullptr);
}

// Entry for buttons and wheel; direction must be a single bit. A negative speed scrolls at once.
// Otherwise the distance is added to what is still pending, so quick clicks add up, and settle
// works it off.
void GUIScrollPanel::requestScroll(int direction, float amount) {
    if (scrollSpeed_ < 0) {
        scrollBy(direction, amount);
        return;
    }
    const int index = direction == SCROLL_LEFT ? 0 : direction == SCROLL_RIGHT ? 1 : direction == SCROLL_UP ? 2 : 3;
    // Flipping the lowest bit pairs 0 with 1 and 2 with 3, that is left with right and up with
    // down. Turning round thus cancels what was left of the opposite movement.
    const int opposite = index ^ 1;
    pending_[opposite] = 0;
    if (std::isfinite(amount)) pending_[index] += amount;
    // An amount of 0 shifts nothing but sends the scroll signals right away, before the animation
    // starts.
    scrollBy(direction, 0);
}

void GUIScrollPanel::onButtonClicked(GUIWindow& button) {
    const float panelW = panel_->rect().right - panel_->rect().left;
    const float panelH = panel_->rect().bottom - panel_->rect().top;
    // A step combines a part of the visible length with fixed pixels: a view 200 high with
    // fraction 0.25 and 10 pixels gives 60.
    const float vertical = panelH * verticalStep_.fraction + verticalStep_.pixels;
    const float horizontal = panelW * horizontalStep_.fraction + horizontalStep_.pixels;
    if (&button == up_ || (useLeftRight_ && &button == upLeft_)) requestScroll(SCROLL_UP, vertical);
    else if (&button == down_ || (useLeftRight_ && &button == downLeft_)) requestScroll(SCROLL_DOWN, vertical);
    else if (&button == left_) requestScroll(SCROLL_LEFT, horizontal);
    else if (&button == right_) requestScroll(SCROLL_RIGHT, horizontal);
    updateScrollBars();
}

void GUIScrollPanel::onMouseAxis(const MouseState* mouse, int axis) {
    RetainedWidget hold(*this);
    if (panel_ && (axis == ACHSE_WHEEL_NEG || axis == ACHSE_WHEEL_POS)) {
        const float panelW = panel_->rect().right - panel_->rect().left;
        const float panelH = panel_->rect().bottom - panel_->rect().top;
        const bool negative = axis == ACHSE_WHEEL_NEG;
        // The wheel drives the vertical bar if it is shown and the horizontal one just in its
        // absence. The parent gets the event below in either case.
        if (verticalShown())
            requestScroll(negative ? SCROLL_DOWN : SCROLL_UP, panelH * verticalWheel_.fraction + verticalWheel_.pixels);
        else if (horizontalShown())
            requestScroll(negative ? SCROLL_LEFT : SCROLL_RIGHT,
                          panelW * horizontalWheel_.fraction + horizontalWheel_.pixels);
    }
    if (getParent()) getParent()->onMouseAxis(mouse, axis);
}

// Turns the thumb's position on its track into a content position, the inverse of the placement in
// updateScrollBars, and moves the content by the difference.
void GUIScrollPanel::onThumbDragged(GUIWindow& thumb) {
    RetainedWidget hold(*this);
    const auto truncated = [](const FloatRect& r) {
        return FloatRect(std::trunc(r.left), std::trunc(r.top), std::trunc(r.right), std::trunc(r.bottom));
    };
    FloatRect P, C;
    const bool hasContent = contentBounds(P, C);
    // Both rectangles are cut to whole pixels, and room_ is taken from them again so that the
    // difference below is computed from matching values.
    P = truncated(P);
    C = truncated(C);
    if (hasContent) room_ = Room{P.left - C.left, P.top - C.top, C.right - P.right, C.bottom - P.bottom};
    const size_t count = panel_->getChildren().size();
    const bool vertical = &thumb == verticalThumb_ || (useLeftRight_ && &thumb == verticalThumbLeft_);
    const bool horizontal = &thumb == horizontalThumb_;
    if (vertical || horizontal) {
        const GUIWindow* track = thumb.getParent();
        const FloatRect T = track ? track->rect() : thumb.rect();
        const FloatRect& K = thumb.rect();
        float offset = vertical ? K.top - T.top : K.left - T.left;
        const float trackLength = vertical ? T.bottom - T.top : T.right - T.left;
        const float len = trackLength != 0 ? trackLength : 1.f;
        // Raster mode snaps to as many steps as there are children. On a track of 200 with 4
        // children an offset of 70 gives 1.4, cut to 1, hence 50.
        if ((vertical ? verticalRaster_ : horizontalRaster_) && count > 0) {
            const float items = static_cast<float>(count);
            offset = std::trunc(offset / len * items) / items * len;
        }
        const float thumbLength = vertical ? K.bottom - K.top : K.right - K.left;
        float rel = offset / len;
        // The start can reach at most the track less the thumb's own length: a thumb of 50 on a
        // track of 200 stops at 0.75.
        rel = std::min(rel, 1 - (trackLength != 0 ? thumbLength / trackLength : 0.f));
        rel = std::max(rel, 0.f);
        if (hasContent) {
            const float contentLength = vertical ? C.bottom - C.top : C.right - C.left;
            const float panelLength = vertical ? P.bottom - P.top : P.right - P.left;
            const float beyond = vertical ? room_.down : room_.right;
            // The bracket is the length that should remain past the far edge. With content 400,
            // view 100 and the thumb at 0.5 that is 100; if 200 remain now, the content moves back
            // by 100.
            const float delta = beyond - ((1 - rel) * contentLength - panelLength);
            if (delta != 0 && contentLength > panelLength) {
                if (vertical) moveContent(0, -delta);
                else moveContent(-delta, 0);
            }
        }
        (vertical ? scrolledVertically : scrolledHorizontally).emit(*this);
        scrolled.emit(*this);
    }
    // A drag sets the position outright, so an animation still under way must not carry on from
    // there. The update afterwards also puts the thumb where the content really ended up.
    for (float& distance : pending_) distance = 0;
    updateScrollBars();
}

void GUIScrollPanel::onRectChanged(GUIWindow&) {
    // Changes made by this class's own scrolling, moving and bar updates are ignored here, as
    // those methods refresh the bars themselves.
    if (useLayoutManager_ || scrolling_ || updatingBars_ || movingContent_) return;
    for (float& distance : pending_) distance = 0;
    updateScrollBars();
    // Zero seconds corrects the position and handles a focus target without advancing the
    // animation.
    settle(0);
}

void GUIScrollPanel::onContentAdded(GUIWindow& window, const bool& added) {
    if (!added) return;
    // The target is just noted; settle scrolls to it later. When several children are added before
    // that, the last one is used.
    if (autoFocus_) focusTarget_ = &window;
    updateScrollBars();
}

void GUIScrollPanel::onContentRemoved(GUIWindow& window, const bool& removed) {
    if (!removed) return;
    window.rectChanged.disconnect(this);
    // A removed target may be gone before the next update.
    if (focusTarget_ == &window) focusTarget_ = nullptr;
    updateScrollBars();
}

void GUIScrollPanel::update(double seconds) {
    GUIWindow::update(seconds);
    settle(seconds);
}

// Works in a fixed order: pull stray content back to the edges, then bring the focus target into
// view, then advance the animation. It runs each update and after rectangle changes.
void GUIScrollPanel::settle(double seconds) {
    if (!panel_) return;
    RetainedWidget hold(*this);
    float dx = 0, dy = 0;
    FloatRect P, C;
    if (contentBounds(P, C)) {
        room_ = Room{P.left - C.left, P.top - C.top, C.right - P.right, C.bottom - P.bottom};
        // Returns how far to scroll to close a gap. Content shorter than the view is aligned to
        // its start. Longer content with a gap of 30 before it and 50 hidden after it yields 30,
        // since closing the gap must not open one at the other end.
        const auto clampAxis = [](float panelLength, float contentLength, float before, float after) {
            if (panelLength > contentLength) return -before;
            if (before < 0 && after > 0) return std::min(-before, after);
            if (after < 0 && before > 0) return -std::min(-after, before);
            return 0.f;
        };
        dx = clampAxis(P.right - P.left, C.right - C.left, room_.left, room_.right);
        dy = clampAxis(P.bottom - P.top, C.bottom - C.top, room_.up, room_.down);
    }
    float fx = 0, fy = 0;
    // The focus waits until the content sits within a pixel of where it belongs, as distances
    // measured before that correction would be off.
    if (std::fabs(dx) < 1 && std::fabs(dy) < 1 && focusTarget_) {
        const FloatRect& T = focusTarget_->rect();
        const float w = T.right - T.left, h = T.bottom - T.top;
        // The zone is given in fractions of the target. A target at 300 with height 40 and a zone
        // from 0 to 0.5 covers 300 to 320; for a view ending at 310 that asks for 10 pixels down,
        // or 30 with the bottom border bit.
        const FloatRect Z(T.left + focusZone_.left * w, T.top + focusZone_.top * h, T.left + focusZone_.right * w,
                          T.top + focusZone_.bottom * h);
        // Below or right of the view a border bit keeps one more zone visible;
        // above or left the zone's own edge is aligned.
        if (Z.bottom > P.bottom) fy = Z.bottom - P.bottom + ((focusBorder_ & 2) ? Z.bottom - Z.top : 0);
        if (Z.top < P.top) fy += Z.top - P.top;
        if (Z.right > P.right) fx = Z.right - P.right + ((focusBorder_ & 1) ? Z.right - Z.left : 0);
        if (Z.left < P.left) fx += Z.left - P.left;
        // Cleared whether or not scrolling is needed, so the user can scroll away without being
        // pulled back.
        focusTarget_ = nullptr;
    }
    // Corrections below one pixel are left alone, so rounding does not cause endless tiny moves. A
    // correction cancels the pending animation on its axis, which would otherwise push the content
    // out again.
    if (std::fabs(dx) >= 1 || std::fabs(dy) >= 1) {
        if (dx != 0) pending_[0] = pending_[1] = 0;
        if (dy != 0) pending_[2] = pending_[3] = 0;
        moveContent(-dx, -dy);
        updateScrollBars();
    } else if (std::fabs(fx) >= 1 || std::fabs(fy) >= 1) {
        // With a positive speed the distance joins the pending ones and is animated like a click;
        // otherwise the content jumps, and no scroll signals are sent.
        if (scrollSpeed_ > 0) {
            if (fx < 0) pending_[0] += -fx;
            if (fx > 0) pending_[1] += fx;
            if (fy < 0) pending_[2] += -fy;
            if (fy > 0) pending_[3] += fy;
        } else {
            moveContent(-fx, -fy);
            updateScrollBars();
        }
    }
    if (scrollSpeed_ > 0 && seconds > 0 && std::isfinite(seconds)) {
        // The order has to match the indices of pending_.
        static const int order[4] = {SCROLL_LEFT, SCROLL_RIGHT, SCROLL_UP, SCROLL_DOWN};
        for (int index = 0; index < 4; ++index) {
            if (!(pending_[index] >= 1)) continue;
            // Each frame takes a share of what is left, so the movement slows down towards its
            // end. At speed 5 and 0.1 seconds, 100 pending gives a step of 50, then 25, and it
            // stops once less than 1 remains.
            const float step = static_cast<float>(static_cast<double>(pending_[index]) * seconds * scrollSpeed_);
            // Subtracted before the call because scrollStep looks at the remainder to tell whether
            // this is the last step, and may set it to 0 at an edge.
            pending_[index] -= step;
            scrollStep(order[index], step, true);
        }
    }
}

}  // namespace Velkor
