/*
 * Implements a two-state button that cross-fades between its looks, and a checkbox window that
 * combines such a button with a label. A press reaches the button directly or through the
 * checkbox, changes the checked state, emits the change signal and, when the button became
 * checked, unchecks the members of its group. Updates then move a timer towards the new state, and
 * drawing turns that timer into the weights of the two looks. Group links are kept on both sides,
 * so a destroyed button vanishes from the lists of the others. Group names from XML become links
 * only in the post-template step, when the windows are looked up.
 */
#include "GUICheckbox.h"

#include "GUILabel.h"
#include "GUISystem.h"
#include "GUIWidgetParts.h"
#include "TextureAnimation.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

namespace {

// Leaves side untouched when the attribute is missing or its word unknown, so callers set their
// default beforehand. The words must match in upper case.
bool readSide(const XMLNode& node, const wchar_t* key, GUIStripSide& side) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return false;
    const std::wstring& word = attribute->value;
    if (word == L"LEFT") side = GUIStripSide::Left;
    else if (word == L"RIGHT") side = GUIStripSide::Right;
    else if (word == L"TOP") side = GUIStripSide::Top;
    else if (word == L"BOTTOM") side = GUIStripSide::Bottom;
    else if (word == L"CENTER") side = GUIStripSide::Center;
    else return false;
    return true;
}

// The box strip: relative size s plus o pixels along the given side.
void placeBox(GUIWindow& box, GUIStripSide side, float s, float o) {
    // The arguments are relative position, pixel position, relative size, pixel size, each as x
    // and y. Right with s 0.25 and o 10 in a parent 200 wide: width 0.25 * 200 + 10 = 60, left
    // edge 0.75 * 200 - 10 = 140, so the strip ends exactly at 200. Center ignores s and o and
    // fills the parent.
    switch (side) {
    case GUIStripSide::Left: setPlacement(box, 0, 0, 0, 0, s, 1, o, 0); break;
    case GUIStripSide::Right: setPlacement(box, 1 - s, 0, -o, 0, s, 1, o, 0); break;
    case GUIStripSide::Top: setPlacement(box, 0, 0, 0, 0, 1, s, 0, o); break;
    case GUIStripSide::Bottom: setPlacement(box, 0, 1 - s, 0, -o, 1, s, 0, o); break;
    case GUIStripSide::Center: setPlacement(box, 0, 0, 0, 0, 1, 1, 0, 0); break;
    }
}

// The label takes the rest beside a strip on the given side.
void placeLabel(GUIWindow& label, GUIStripSide side, float s, float o) {
    // Exact counterpart of placeBox for the same side, s and o: with Left, 0.25 and 10 in a width
    // of 200, the box covers 0 to 60 and the label starts at 60 with width 0.75 * 200 - 10 = 140.
    // Change both together, or the parts overlap or leave a gap. With Center both fill the parent.
    switch (side) {
    case GUIStripSide::Left: setPlacement(label, s, 0, o, 0, 1 - s, 1, -o, 0); break;
    case GUIStripSide::Right: setPlacement(label, 0, 0, 0, 0, 1 - s, 1, -o, 0); break;
    case GUIStripSide::Top: setPlacement(label, 0, s, 0, o, 1, 1 - s, 0, -o); break;
    case GUIStripSide::Bottom: setPlacement(label, 0, 0, 0, 0, 1, 1 - s, 0, -o); break;
    case GUIStripSide::Center: setPlacement(label, 0, 0, 0, 0, 1, 1, 0, 0); break;
    }
}

bool animationPlaysOnFocus(const GUIDrawOptions& options) { return options.aniNormal && options.playAniOnFocus; }

}  // namespace

// --- checkbox button ---

GUICheckboxButton::GUICheckboxButton(const std::wstring& name) : GUIWindow(name) {}

GUICheckboxButton::GUICheckboxButton(const XMLNode& node) : GUIWindow(node) {
    if (const XMLNode* params = node.findChild(L"CHECKBOX_BUTTON_PARAMS")) readParams(*params, false);
    // A new button fades in from the other look.
    fadeTimer_ = checked_ ? 0 : fadeTime_;
}

// The links in group_ and listedBy_ are not copied: they hold in pairs, and the other buttons do
// not know the copy. It therefore starts outside any group.
GUICheckboxButton::GUICheckboxButton(const GUICheckboxButton& other)
    : GUIWindow(other),
      oneWayClick_(other.oneWayClick_),
      drawCheckedFull_(other.drawCheckedFull_),
      checked_(other.checked_),
      fadeTimer_(other.fadeTimer_),
      fadeTime_(other.fadeTime_) {}

GUICheckboxButton::~GUICheckboxButton() {
    // Done here, while every button involved is still whole: a member's own
    // destruction has already taken it out of this button's lists.
    for (GUICheckboxButton* member : group_) {
        auto& listers = member->listedBy_;
        listers.erase(std::remove(listers.begin(), listers.end(), this), listers.end());
    }
    for (GUICheckboxButton* lister : listedBy_) {
        auto& entries = lister->group_;
        entries.erase(std::remove(entries.begin(), entries.end(), this), entries.end());
    }
    group_.clear();
    listedBy_.clear();
}

// With announce the state goes through setChecked, with signal and group handling; without it only
// the flag is set. Settings absent from the node keep their values, while group names are added to
// those already read.
void GUICheckboxButton::readParams(const XMLNode& params, bool announce) {
    bool checked = checked_;
    if (readFlag(params, L"ENABLED", checked)) {
        if (announce) setChecked(checked);
        else checked_ = checked;
    }
    float fadeTime = static_cast<float>(fadeTime_);
    // A negative time becomes 0, which checkedShare treats as switching at once.
    if (readFinite(params, L"ENABLE_TIMER", fadeTime)) fadeTime_ = std::max(0.f, fadeTime);
    if (const XMLAttribute* a = params.findAttribute(L"ONE_WAY_CLICK")) oneWayClick_ = a->asInt();
    readFlag(params, L"DRAW_ENABLED_FULL", drawCheckedFull_);
    if (const XMLNode* names = params.findChild(L"GROUP_NAMES"))
        for (const XMLProperty* item : names->properties)
            if (!item->value.empty()) groupNames_.push_back(item->value);
}

// The animation is restarted even when the state stays the same, forwards for checked and
// backwards for unchecked. The signal and the group handling follow only on a real change.
void GUICheckboxButton::setChecked(bool checked) {
    const bool changed = checked_ != checked;
    checked_ = checked;
    GUIDrawOptions& looks = getDrawOptions();
    if (animationPlaysOnFocus(looks)) {
        const float speed = std::fabs(looks.aniNormal->getSpeed());
        looks.aniNormal->setSpeed(checked ? speed : -speed);
        looks.aniNormal->play();
    }
    if (!changed) return;
    // A handler may let go of this button, so it is held until the group has been dealt with.
    RetainedWidget hold(*this);
    stateChanged.emit(*this);
    // The flag is read again because a handler may have unchecked the button meanwhile. The check
    // also ends the recursion: with two buttons in each other's groups, checking one unchecks the
    // other, and that call returns here without touching the first.
    if (!checked_) return;
    // Members may leave the group while they answer.
    const std::vector<GUICheckboxButton*> members = group_;
    // Walks the copy but looks each member up in the live list first. A member destroyed by a
    // handler has removed itself there, so its stale pointer is skipped.
    for (GUICheckboxButton* member : members)
        if (std::find(group_.begin(), group_.end(), member) != group_.end()) member->setChecked(false);
}

void GUICheckboxButton::addToGroup(GUICheckboxButton* member) {
    // Refuses null, the button itself, which would otherwise uncheck itself on being checked, and
    // duplicates. The link goes one way: checking this button unchecks the member, but the reverse
    // needs a second call on the member.
    if (!member || member == this || std::find(group_.begin(), group_.end(), member) != group_.end()) return;
    member->listedBy_.push_back(this);
    group_.push_back(member);
}

void GUICheckboxButton::removeFromGroup(GUICheckboxButton* member) {
    // Returns after the first match, which suffices because addToGroup admits no duplicates. The
    // member is dereferenced only once found, so null or a stranger does nothing.
    for (size_t i = group_.size(); i-- > 0;) {
        if (group_[i] != member) continue;
        group_.erase(group_.begin() + static_cast<std::ptrdiff_t>(i));
        auto& listers = member->listedBy_;
        listers.erase(std::remove(listers.begin(), listers.end(), this), listers.end());
        return;
    }
}

void GUICheckboxButton::onLeftButtonDown(const MouseState* mouse) {
    if (getOptions().inputIgnore != 0) return;
    if (getOptions().inputToParent && getParent()) {
        getParent()->onLeftButtonDown(mouse);
        return;
    }
    RetainedWidget hold(*this);
    // A oneWayClick_ of 0 toggles, a positive value can only check and a negative one only
    // uncheck. Pressing a checked button with a positive value thus changes nothing, though the
    // press is still recorded below.
    setChecked(oneWayClick_ == 0 ? !checked_ : oneWayClick_ > 0);
    GUIWindowState& state = getInteractionState();
    state.pressedOnce = true;
    state.pressTime = state.prePressTime = 0;
}

void GUICheckboxButton::update(double seconds) {
    GUIWindow::update(seconds);
    // A NaN would pass through the clamp and stay in the timer for good, so steps that are not
    // finite are dropped.
    if (!std::isfinite(seconds)) return;
    // The timer runs up while checked and down while unchecked, within 0 and the fade time.
    // Reversing in the middle of a fade therefore continues from the mix reached so far.
    fadeTimer_ += checked_ ? seconds : -seconds;
    fadeTimer_ = std::clamp(fadeTimer_, 0.0, fadeTime_);
}

double GUICheckboxButton::checkedShare() const {
    // A fade time of 0 switches at once.
    if (!(fadeTime_ > 0)) return checked_ ? 1.0 : 0.0;
    // Gives the weight of the checked look: 0.1 seconds into a fade of 0.5 it is 0.2.
    return std::clamp(fadeTimer_ / fadeTime_, 0.0, 1.0);
}

void GUICheckboxButton::applyPostTemplate() {
    GUIWindow::applyPostTemplate();
    if (GUIWindowHost* host = guiWindowHost()) {
        for (const std::wstring& name : groupNames_) {
            // A name that is not found, or belongs to another kind of window, ends as null and is
            // ignored by addToGroup. Running this step again is harmless to the group, because
            // duplicates are refused there.
            GUIWindow* found = nullptr;
            if (auto* system = dynamic_cast<GUISystem*>(host)) found = system->findWindow(name);
            else
                for (GUIWindow* top : host->topLevelWindows())
                    if ((found = top->getName() == name ? top : top->findChild(name))) break;
            addToGroup(dynamic_cast<GUICheckboxButton*>(found));
        }
    }
    // Disconnecting first keeps a repeated call from connecting the leave handler twice.
    mouseEntered.disconnect(this);
    mouseLeft.disconnect(this);
    mouseLeft.connect(this, &GUICheckboxButton::onMouseLeft);
}

void GUICheckboxButton::onMouseLeft(GUIWindow&) {
    // The window runs the animation backwards on leaving; a checked button keeps it forwards.
    GUIDrawOptions& looks = getDrawOptions();
    if (!checked_ || !animationPlaysOnFocus(looks)) return;
    looks.aniNormal->setSpeed(std::fabs(looks.aniNormal->getSpeed()));
    looks.aniNormal->play();
}

void GUICheckboxButton::copyFromTemplate(const GUIWindow& source, int32_t parts) {
    GUIWindow::copyFromTemplate(source, parts);
    const auto* from = dynamic_cast<const GUICheckboxButton*>(&source);
    if (!from) return;
    const uint32_t mask = static_cast<uint32_t>(parts) & static_cast<uint32_t>(source.getTemplateParts());
    // State and times are written directly, so copying a template emits no signal and unchecks no
    // group member.
    if (mask & PART_TIMES) {
        fadeTimer_ = from->fadeTimer_;
        fadeTime_ = from->fadeTime_;
    }
    if (mask & PART_OPTIONS) {
        checked_ = from->checked_;
        oneWayClick_ = from->oneWayClick_;
        drawCheckedFull_ = from->drawCheckedFull_;
    }
}

void GUICheckboxButton::drawSelf() {
    const GUIDrawOptions& looks = getDrawOptions();
    const FloatRect& area = rect();
    if (!drawableRect(area)) return;
    const double alpha = getAlphaInTree();
    const double share = checkedShare();
    // At alpha 1 and share 0.25 the checked look is drawn with 0.25 and the unchecked one with
    // 0.75. With drawCheckedFull_ the checked look keeps the full 1.0, and the unchecked one fades
    // on top of it, since it is drawn later.
    const double onAlpha = alpha * (drawCheckedFull_ ? 1.0 : share);
    const double offAlpha = alpha * (1.0 - share);
    const double hover = getHoverFade();
    BaseSprite* sprite = guiSprite();
    const SpritePlacement placement(area, 0.f, D3DXVECTOR2(0.5f, 0.5f), 1u);
    const uint32_t white = packColor(D3DXCOLOR(1, 1, 1, static_cast<float>(alpha)));

    // Back to front, as the window's drawer does.
    if (looks.aniBackground && sprite)
        looks.aniBackground->drawTiled(*sprite, placement, looks.backDrawType.x, looks.backDrawType.y, white);
    else drawTextureWhite(looks.texBackground.get(), area, looks.backDrawType, alpha);

    // A normal animation replaces all four state textures, so the cross-fade and the hover look
    // appear only without one.
    if (looks.aniNormal) {
        if (alpha != 0 && sprite)
            looks.aniNormal->drawTiled(*sprite, placement, looks.drawType.x, looks.drawType.y, white);
    } else {
        drawTextureWhite(looks.texPress.get(), area, looks.drawType, onAlpha);
        drawTextureWhite(looks.texNormal.get(), area, looks.drawType, offAlpha);
        drawTextureWhite(looks.texPressMark.get(), area, looks.drawType, hover * onAlpha);
        drawTextureWhite(looks.texMark.get(), area, looks.drawType, hover * offAlpha);
    }

    // The foreground animation keeps the background's fill mode.
    if (looks.aniForeground && sprite)
        looks.aniForeground->drawTiled(*sprite, placement, looks.backDrawType.x, looks.backDrawType.y, white);
    else drawTextureWhite(looks.texForeground.get(), area, looks.foreDrawType, alpha);
}

// --- checkbox ---

GUICheckbox::GUICheckbox(const std::wstring& name) : GUIWindow(name) {
    label_ = new GUILabel(name + L"_LABEL");
    box_ = new GUICheckboxButton(name + L"_BUTTON");
    label_->getDrawOptions() = looksWithoutTextures(getDrawOptions());
    box_->getDrawOptions() = looksWithoutTextures(getDrawOptions());
    label_->getOptions().inputIgnore = INPUT_IGNORE_SELF;
    box_->getOptions().moveParent = true;
    label_->captureBaseGoal();
    box_->captureBaseGoal();
    attachParts(true);
    GUICheckbox::setUserId(getUserId());
}

GUICheckbox::GUICheckbox(const XMLNode& node) : GUIWindow(node) {
    label_ = new GUILabel(getName() + L"_LABEL");
    box_ = new GUICheckboxButton(getName() + L"_BUTTON");
    label_->shareTooltipsFrom(*this);
    box_->shareTooltipsFrom(*this);
    // Both parts must exist by now, because copyFromTemplate passes a template's settings only to
    // parts that are there. The looks are taken over afterwards, so they include what the template
    // gave the checkbox.
    applyTemplateByName(preTemplate());
    label_->getDrawOptions() = looksWithoutTextures(getDrawOptions());
    box_->getDrawOptions() = looksWithoutTextures(getDrawOptions());
    label_->getOptions().inputIgnore = INPUT_IGNORE_SELF;
    box_->getOptions().moveParent = true;

    bool labelFirst = true;
    if (const XMLNode* params = node.findChild(L"CHECKBOX_PARAMS")) {
        float stripShare = 0.25f, stripPixels = 0;
        readFinite(*params, L"CHECKBOX_SIZE", stripShare);
        GUIStripSide boxSide = GUIStripSide::Left;
        readSide(*params, L"CHECKBOX_LOC", boxSide);
        // Without LABEL_LOC the label uses the box's side and so takes the space the box leaves.
        GUIStripSide labelSide = boxSide;
        readSide(*params, L"LABEL_LOC", labelSide);
        readFlag(*params, L"SEND_TO_BOX", sendToBox_);
        readFlag(*params, L"LABEL_FIRST", labelFirst);
        if (const XMLNode* boxParams = params->findChild(L"CHECKBOX_BUTTON_PARAMS")) {
            box_->readParams(*boxParams, true);
            if (const XMLNode* size = boxParams->findChild(L"CHECKBOX_SIZE")) {
                // These values override the strip share read above. The label's placement further
                // down uses the same two variables, so the box has to be read first.
                readQuotient(*size, L"OFF", stripPixels);
                readQuotient(*size, L"REL", stripShare);
            }
            if (const XMLNode* minimum = boxParams->findChild(L"MIN_SIZE")) box_->getMinSize() = GUIRect::read(*minimum);
            if (const XMLNode* maximum = boxParams->findChild(L"MAX_SIZE")) box_->getMaxSize() = GUIRect::read(*maximum);
            placeBox(*box_, boxSide, stripShare, stripPixels);
            if (const XMLNode* textures = boxParams->findChild(L"TEXTURES_2D")) box_->getDrawOptions().read(*textures);
        }
        if (const XMLNode* labelParams = params->findChild(L"LABEL_PARAMS")) {
            label_->readLabelParams(*labelParams);
            placeLabel(*label_, labelSide, stripShare, stripPixels);
            if (const XMLNode* textures = labelParams->findChild(L"TEXTURES_2D"))
                label_->getDrawOptions().read(*textures);
        }
    }
    label_->captureBaseGoal();
    box_->captureBaseGoal();
    attachParts(labelFirst);
    GUICheckbox::setUserId(getUserId());
}

// Label and box are cloned, so the copy shares neither with its source, and the cloned box belongs
// to no group.
GUICheckbox::GUICheckbox(const GUICheckbox& other) : GUIWindow(other), sendToBox_(other.sendToBox_) {
    label_ = static_cast<GUILabel*>(other.label_->clone());
    box_ = static_cast<GUICheckboxButton*>(other.box_->clone());
    GUIWindow::addChild(label_, true, true);
    GUIWindow::addChild(box_, true, true);
    GUICheckbox::setUserId(getUserId());
}

void GUICheckbox::attachParts(bool labelFirst) {
    // The box may come to the front only where it is the later child anyway; otherwise that would
    // undo the order asked for.
    box_->getOptions().canBringToFront = labelFirst;
    if (labelFirst) {
        GUIWindow::addChild(label_, true, true);
        GUIWindow::addChild(box_, true, true);
    } else {
        GUIWindow::addChild(box_, true, true);
        GUIWindow::addChild(label_, true, true);
    }
}

void GUICheckbox::setUserId(const std::wstring& id) {
    GUIWindow::setUserId(id);
    if (label_) label_->setUserId(id);
    if (box_) box_->setUserId(id);
}

void GUICheckbox::onLeftButtonDown(const MouseState* mouse) {
    // With sendToBox_ a press anywhere on the checkbox acts on the box. The box must not have
    // inputToParent set then, or the two would pass the press back and forth without end.
    if (sendToBox_ && box_) box_->onLeftButtonDown(mouse);
    else GUIWindow::onLeftButtonDown(mouse);
}

void GUICheckbox::removeAllChildren() {
    std::vector<GUIWindow*>& children = childList();
    for (size_t i = children.size(); i-- > 0;) {
        GUIWindow* child = children[i];
        // Both built-in parts stay, as label_ and box_ keep pointing at them.
        if (child == label_ || child == box_) continue;
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        detachChild(child);
    }
}

void GUICheckbox::copyFromTemplate(const GUIWindow& source, int32_t parts) {
    GUIWindow::copyFromTemplate(source, parts);
    const auto* from = dynamic_cast<const GUICheckbox*>(&source);
    if (!from) return;
    const int32_t mask = parts & source.getTemplateParts();
    // Position and size are copied to the parts whatever was asked for, so the split between label
    // and box follows the template. The other settings depend on the mask.
    if (label_ && from->label_) label_->copyFromTemplate(*from->label_, mask | PART_POSITION | PART_SIZE);
    if (box_ && from->box_) box_->copyFromTemplate(*from->box_, mask | PART_POSITION | PART_SIZE);
    if (mask & PART_OPTIONS) sendToBox_ = from->sendToBox_;
}

}  // namespace Velkor
