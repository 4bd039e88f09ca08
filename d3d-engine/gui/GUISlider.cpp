/*
 * Builds a slider from a track window, a knob inside it, two optional step buttons and an optional
 * label, and keeps a number and the knob's position in agreement. Button clicks and knob drags
 * both end in changeValue, which limits and snaps the number, signals a real change and then calls
 * updateKnob to place the knob. A change of the track's rectangle goes straight to updateKnob and
 * leaves the number alone. Both constructors create and connect the parts before buildTree
 * attaches them, and place the knob last, since its position depends on the track's size.
 */
#include "GUISlider.h"

#include "GUIButton.h"
#include "GUILabel.h"
#include "GUIWidgetParts.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

namespace {

// Accepts null so that the constructor can run through the optional parts without testing them.
void takeTooltips(GUIWindow* part, const GUIWindow& from) {
    if (part) part->shareTooltipsFrom(from);
}

}  // namespace

GUISlider::GUISlider(const XMLNode& node) : GUIWindow(node) {
    if (const XMLNode* params = node.findChild(L"SLIDER_PARAMS")) {
        readFlag(*params, L"SHOW_BUTTONS", showButtons_);
        readFlag(*params, L"ALTERNATE_MODE", alternateMode_);
        readFlag(*params, L"HORIZONTAL", horizontal_);
        readFlag(*params, L"SHOW_LABEL", showLabel_);
        readFlag(*params, L"SHOW_LABEL_ON_SLIDER_INNEN", showLabelOnKnob_);
        readFinite(*params, L"GRANULARITAET", granularity_);
        readFlag(*params, L"USE_LOADED_SLIDER_POS", useLoadedLabelPosition_);
        if (const XMLAttribute* range = params->findAttribute(L"VALUE_RANGE")) {
            const std::vector<std::wstring> words = splitWords(range->value);
            // The first word sets minimum, maximum and value together, and the second then
            // replaces the maximum. "0 100" gives 0 to 100 with value 0, while "5" alone gives the
            // fixed range 5 to 5. A word that is not a number parses as 0; an infinite, NaN or
            // huge one is ignored.
            float number = 0;
            if (!words.empty()) {
                const double first = std::wcstod(words[0].c_str(), nullptr);
                if (std::isfinite(first) && std::fabs(first) < 1e30) {
                    number = static_cast<float>(first);
                    minValue_ = maxValue_ = value_ = number;
                }
            }
            if (words.size() > 1) {
                const double second = std::wcstod(words[1].c_str(), nullptr);
                if (std::isfinite(second) && std::fabs(second) < 1e30) maxValue_ = static_cast<float>(second);
            }
        }
        // Read after the range, because the range also sets the value and would overwrite it. It
        // may still lie outside the range here; the setValue call at the end of the constructor
        // limits it.
        readFinite(*params, L"VALUE", value_);
        readFinite(*params, L"VALUE_CHANGE", valueChange_);
        // The null tests make the first element of each kind win, so a duplicate neither replaces
        // nor leaks the window already created.
        for (const XMLNode* child : params->children) {
            if (child->name == L"BUTTON_LEFT" && !leftButton_) {
                leftButton_ = new GUIButton(*child);
                connectButton(leftButton_);
            } else if (child->name == L"BUTTON_RIGHT" && !rightButton_) {
                rightButton_ = new GUIButton(*child);
                connectButton(rightButton_);
            } else if (child->name == L"SLIDER_AUSSEN" && !track_) {
                track_ = new GUIWindow(*child);
            } else if (child->name == L"SLIDER_INNEN" && !knob_) {
                knob_ = new GUIWindow(*child);
            } else if (child->name == L"LABEL" && !label_) {
                label_ = new GUILabel(*child);
            }
        }
    }
    // Knob and track are mandatory: buildTree and the handlers use them without a null test,
    // whereas buttons and label may stay null.
    if (!knob_) knob_ = new GUIWindow(std::wstring(L"_INNEN"));
    if (!track_) track_ = new GUIWindow(std::wstring(L"_AUSSEN"));
    connectKnob();
    connectTrack();
    applyTemplateByName(preTemplate());
    // Remembers the knob's placement before updateKnob overwrites it. The part across the
    // direction of travel is restored from here on every update. It has to follow the template
    // call, which may alter the knob.
    knobHome_ = knob_->getWindowParams().position;
    if (showLabel_ && !label_) label_ = new GUILabel(getName() + L"_LABEL");
    if (label_ && showLabel_ && !useLoadedLabelPosition_) setPlacement(*label_, 0, 0, 0, 0, 1, 1, 0, 0);
    // The label lies on the track or the knob, so it is set to ignore input itself rather than
    // take the mouse from the part below.
    if (label_) {
        GUIOptions& options = label_->getOptions();
        options.canBringParentToFront = true;
        options.activateParent = true;
        options.enabled = false;
        options.inputIgnore = INPUT_IGNORE_SELF;
    }
    knob_->getOptions().mouseMove = true;
    knob_->getOptions().canBringToFront = false;
    buildTree();
    for (GUIWindow* part : {knob_, track_, static_cast<GUIWindow*>(leftButton_),
                            static_cast<GUIWindow*>(rightButton_), static_cast<GUIWindow*>(label_)})
        takeTooltips(part, *this);
    // Limits and snaps the loaded number. It also places the knob when the number is already
    // valid, because changeValue updates the knob in either case.
    setValue(value_);
}

GUISlider::GUISlider(const GUISlider& other)
    : GUIWindow(other),
      horizontal_(other.horizontal_),
      showButtons_(other.showButtons_),
      showLabel_(other.showLabel_),
      showLabelOnKnob_(other.showLabelOnKnob_),
      alternateMode_(other.alternateMode_),
      useLoadedLabelPosition_(true),
      minValue_(other.minValue_),
      maxValue_(other.maxValue_),
      value_(other.value_),
      valueChange_(other.valueChange_),
      granularity_(other.granularity_),
      knobHome_(other.knobHome_) {
    // The clones are connected to this slider, whose onStep compares the sender with its own
    // button pointers.
    if (other.leftButton_) {
        leftButton_ = static_cast<GUIButton*>(other.leftButton_->clone());
        connectButton(leftButton_);
    }
    if (other.rightButton_) {
        rightButton_ = static_cast<GUIButton*>(other.rightButton_->clone());
        connectButton(rightButton_);
    }
    if (other.label_) label_ = static_cast<GUILabel*>(other.label_->clone());
    knob_ = other.knob_->clone();
    track_ = other.track_->clone();
    // A copy follows drags and track changes, and owns its parts through the tree.
    connectKnob();
    connectTrack();
    buildTree();
    // Calls updateKnob rather than setValue: the number was copied as it stands, so only the knob
    // needs placing and no change is signalled.
    updateKnob();
}

GUISlider::~GUISlider() {
    // The parts go with the tree; their signals must not reach a half-destroyed slider.
    for (GUIWindow* part : {knob_, track_, static_cast<GUIWindow*>(leftButton_),
                            static_cast<GUIWindow*>(rightButton_)})
        if (part) {
            part->leftClicked.disconnect(this);
            part->dragMoved.disconnect(this);
            part->rectChanged.disconnect(this);
        }
    // The qualified name selects the base version explicitly. The label is absent from the loop
    // above because this slider connects nothing to it.
    GUIWindow::removeAllChildren();
}

void GUISlider::connectButton(GUIButton* button) {
    button->getOptions().usableForLayoutManager = true;
    // Disconnecting first keeps a single connection however often this runs, so one click stays
    // one step.
    button->leftClicked.disconnect(this);
    button->leftClicked.connect(this, &GUISlider::onStep);
}

void GUISlider::connectKnob() {
    knob_->dragMoved.disconnect(this);
    knob_->dragMoved.connect(this, &GUISlider::onKnobDragged);
}

void GUISlider::connectTrack() {
    track_->getOptions().usableForLayoutManager = true;
    track_->rectChanged.disconnect(this);
    track_->rectChanged.connect(this, &GUISlider::onTrackChanged);
}

// Takes the direct children out and attaches the parts again according to the current flags, so it
// can run for a new slider and again after a template has changed the flags. A child that is not
// one of the parts is removed without being kept.
void GUISlider::buildTree() {
    // Afterwards this slider holds exactly one reference to every part.
    const auto isPart = [this](GUIWindow* window) {
        return window == knob_ || window == track_ || window == label_ || window == leftButton_ ||
               window == rightButton_;
    };
    // A copy of the list, since removeChild changes the original during the loop.
    const std::vector<GUIWindow*> previous = getChildren();
    for (GUIWindow* child : previous) {
        // The extra reference keeps the part alive through removeChild. Adding it again with
        // ownership passed hands that same reference to the new parent, so the count comes out
        // even.
        if (isPart(child)) child->incRefCount();
        GUIWindow::removeChild(child);
    }
    // A knob already in this track stays where it is; otherwise it is moved with the same extra
    // reference as above.
    if (knob_->getParent() != track_) {
        if (GUIWindow* holder = knob_->getParent()) {
            knob_->incRefCount();
            holder->removeChild(knob_);
        }
        track_->addChild(knob_, true, true);
    }
    if (label_ && showLabel_) {
        // The label's holder can differ from the last run if the flag has changed, which is why
        // its current parent is compared before moving it.
        GUIWindow* holder = showLabelOnKnob_ ? knob_ : track_;
        if (label_->getParent() != holder) {
            if (GUIWindow* parent = label_->getParent()) {
                label_->incRefCount();
                parent->removeChild(label_);
            }
            holder->addChild(label_, true, true);
        }
    }
    if (showButtons_) {
        const wchar_t* sides[2] = {horizontal_ ? L"LEFT" : L"TOP", horizontal_ ? L"RIGHT" : L"BOTTOM"};
        GUIButton* buttons[2] = {leftButton_, rightButton_};
        for (int i = 0; i < 2; ++i) {
            if (!buttons[i]) continue;
            // In alternate mode the buttons keep their own placement; otherwise they are docked to
            // the two ends of the slider.
            if (!alternateMode_) {
                buttons[i]->getOptions().setLayoutManager(L"DEFAULT");
                buttons[i]->getOptions().layoutParam = sides[i];
            }
            GUIWindow::addChild(buttons[i], true, true);
        }
    }
    GUIWindowParams& placement = track_->getWindowParams();
    // Here the track's horizontal placement is computed from the button sizes. With buttons 20 and
    // 30 pixels wide in a slider 200 wide, the track starts at 20 and its size is the full width
    // minus 50, so 150. A missing button contributes a default-constructed rectangle.
    if (alternateMode_) {
        const GUIRect none;
        const GUIRect& left = leftButton_ ? leftButton_->getWindowParams().size : none;
        const GUIRect& right = rightButton_ ? rightButton_->getWindowParams().size : none;
        placement.position.xOff = left.xOff;
        placement.position.xRel = left.xRel;
        placement.size.xOff = -(left.xOff + right.xOff);
        placement.size.xRel = 1 - (left.xRel + right.xRel);
    } else {
        track_->getOptions().setLayoutManager(L"DEFAULT");
        // FILL takes the space the docked buttons leave, so the track has to be added after them.
        track_->getOptions().layoutParam = L"FILL";
        track_->getOptions().canBringToFront = false;
        track_->getOptions().activateParent = true;
    }
    GUIWindow::addChild(track_, true, true);
    // Parts that were not re-attached (a label no longer shown, buttons hidden) are released.
    for (GUIWindow* part : {static_cast<GUIWindow*>(label_), static_cast<GUIWindow*>(leftButton_),
                            static_cast<GUIWindow*>(rightButton_)})
        if (part && !part->getParent()) {
            // The field is cleared before the reference is dropped, so later null tests do not
            // meet a dangling pointer.
            if (part == label_) label_ = nullptr;
            if (part == leftButton_) leftButton_ = nullptr;
            if (part == rightButton_) rightButton_ = nullptr;
            part->decRefCount();
        }
}

// The single path by which steps, drags and setValue change the number. The minimum is applied
// last, so it wins if the range is reversed.
void GUISlider::changeValue(float candidate) {
    // Comparisons with NaN are false, so without this test a NaN would come out of the next lines
    // as the maximum.
    if (std::isnan(candidate)) return;
    const float old = value_;
    float v = candidate < maxValue_ ? candidate : maxValue_;
    v = v > minValue_ ? v : minValue_;
    if (granularity_ > 0) {
        // Multiples are counted from zero, not from the minimum. With step 5, 12 gives 2.9,
        // truncated to 2, hence 10; 13 gives 3.1 and hence 15. In a range of 0 to 10 with step 4,
        // the value 10 snaps to 12 and is brought back to 10 below.
        v = static_cast<float>(std::trunc(static_cast<double>(v) / granularity_ + 0.5) * granularity_);
        // Snapping may step past an end that is no multiple of the step.
        v = std::max(minValue_, std::min(v, maxValue_));
    }
    // Stored before the signal, so a listener that asks the slider sees the new number.
    value_ = v;
    if (value_ != old) {
        RetainedWidget hold(*this);
        valueChanged.emit(*this, value_);
    }
    // Needed even when the number is unchanged: a drag too short to reach the next step has
    // already moved the knob, and this puts it back.
    updateKnob();
}

void GUISlider::setValue(float value) { changeValue(value); }

// Turns the number into a pixel offset along the track. With a track 200 long, a knob 20 long and
// a range of 0 to 50, the travel is 180, and value 25 gives share 0.5 and offset 90.
void GUISlider::updateKnob() {
    if (!knob_ || !track_) return;
    const FloatRect& trackRect = track_->rect();
    const FloatRect& knobRect = knob_->rect();
    const float travel = horizontal_ ? (trackRect.right - trackRect.left) - (knobRect.right - knobRect.left)
                                     : (trackRect.bottom - trackRect.top) - (knobRect.bottom - knobRect.top);
    const float range = maxValue_ - minValue_;
    // An empty range or no room to travel keeps the knob at the start.
    float share = range != 0 && travel > 0 ? (value_ - minValue_) / range : 0.f;
    if (!std::isfinite(share)) share = 0;
    share = std::max(0.f, std::min(share, 1.f));
    const float along = travel > 0 ? share * travel : 0.f;
    GUIRect& position = knob_->getWindowParams().position;
    // Along the direction of travel the relative part is set to zero, so the pixel offset alone
    // decides the place. The other axis gets back its original placement.
    position.xRel = knobHome_.xRel;
    position.yRel = knobHome_.yRel;
    if (horizontal_) {
        position.xOff = along;
        position.yOff = knobHome_.yOff;
        position.xRel = 0;
    } else {
        position.xOff = knobHome_.xOff;
        position.yOff = along;
        position.yRel = 0;
    }
    knob_->recalcLayout();
}

// Both buttons share this handler and are told apart by address. A step past either end is limited
// in changeValue.
void GUISlider::onStep(GUIWindow& button) {
    if (&button == leftButton_) changeValue(value_ - valueChange_);
    else if (&button == rightButton_) changeValue(value_ + valueChange_);
}

// The inverse of updateKnob. With travel 180 and range 0 to 50, a knob at 45 gives share 0.25 and
// value 12.5; with step 5 that snaps to 15, and updateKnob then moves the knob to 54. An offset
// outside the track is limited by changeValue, and without travel the result is the minimum.
void GUISlider::onKnobDragged(GUIWindow& knob) {
    if (&knob != knob_) return;
    const FloatRect& trackRect = track_->rect();
    const FloatRect& knobRect = knob_->rect();
    const float length = horizontal_ ? trackRect.right - trackRect.left : trackRect.bottom - trackRect.top;
    const float knobLength = horizontal_ ? knobRect.right - knobRect.left : knobRect.bottom - knobRect.top;
    const float offset = horizontal_ ? knobRect.left - trackRect.left : knobRect.top - trackRect.top;
    const float travel = length - knobLength;
    const float share = travel > 0 ? offset / travel : 0.f;
    changeValue((maxValue_ - minValue_) * share + minValue_);
}

// A resized track changes the travel, so the same number needs a new pixel offset.
void GUISlider::onTrackChanged(GUIWindow& track) {
    if (&track == track_) updateKnob();
}

void GUISlider::update(double seconds) {
    GUIWindow::update(seconds);
    if (!showButtons_ || !leftButton_ || !rightButton_) return;
    std::vector<GUIWindow*>& children = childList();
    // Guards the three fixed indexes read below.
    if (children.size() < 3) return;
    GUIWindow* const order[3] = {leftButton_, rightButton_, track_};
    // The usual case ends here, so the layout is recalculated only after the order was disturbed.
    if (children[0] == order[0] && children[1] == order[1] && children[2] == order[2]) return;
    // The layout manager docks in child order: buttons before the track.
    for (int i = 0; i < 3; ++i) {
        // Moves each part to its index in turn: track, left, right becomes left, track, right
        // after the first pass and left, right, track after the second.
        auto found = std::find(children.begin(), children.end(), order[i]);
        if (found == children.end()) return;
        children.erase(found);
        children.insert(children.begin() + i, order[i]);
    }
    recalcLayout();
}

void GUISlider::setUserId(const std::wstring& id) {
    // All existing parts get the same id, so the id alone does not tell the knob from a button.
    for (GUIWindow* part : {static_cast<GUIWindow*>(leftButton_), static_cast<GUIWindow*>(rightButton_),
                            static_cast<GUIWindow*>(label_), track_, knob_})
        if (part) part->setUserId(id);
}

// Fills in parts this slider lacks by cloning the template's, then copies settings onto the parts
// both have. A source that is not a slider contributes only what the base class copies.
void GUISlider::copyFromTemplate(const GUIWindow& source, int32_t parts) {
    GUIWindow::copyFromTemplate(source, parts);
    const auto* from = dynamic_cast<const GUISlider*>(&source);
    if (!from) return;
    const int32_t mask = parts & source.getTemplateParts();
    if (from->label_ && !label_) {
        label_ = static_cast<GUILabel*>(from->label_->clone());
        label_->shareTooltipsFrom(*this);
    }
    if (from->leftButton_ && !leftButton_) {
        leftButton_ = static_cast<GUIButton*>(from->leftButton_->clone());
        leftButton_->shareTooltipsFrom(*this);
        // The clone needs its own connection to this slider; buildTree is what later puts it into
        // the tree.
        connectButton(leftButton_);
    }
    if (from->rightButton_ && !rightButton_) {
        rightButton_ = static_cast<GUIButton*>(from->rightButton_->clone());
        rightButton_->shareTooltipsFrom(*this);
        connectButton(rightButton_);
    }
    // Position and size are added for the parts even if the caller left them out, so their
    // arrangement follows the template although the slider's own placement may not.
    const int32_t partMask = mask | PART_POSITION | PART_SIZE;
    if (label_ && from->label_) label_->copyFromTemplate(*from->label_, partMask);
    if (leftButton_ && from->leftButton_) leftButton_->copyFromTemplate(*from->leftButton_, partMask);
    if (rightButton_ && from->rightButton_) rightButton_->copyFromTemplate(*from->rightButton_, partMask);
    if (track_ && from->track_) track_->copyFromTemplate(*from->track_, partMask);
    if (knob_ && from->knob_) knob_->copyFromTemplate(*from->knob_, partMask);
    // Taken from the stored home, because the template knob's current position has been shifted by
    // the template's own value.
    knobHome_ = from->knobHome_;
    // The numbers are assigned directly, bypassing changeValue, so no change is signalled here.
    if (mask & PART_TEXTIDS) {
        minValue_ = from->minValue_;
        maxValue_ = from->maxValue_;
        value_ = from->value_;
        valueChange_ = from->valueChange_;
        granularity_ = from->granularity_;
    }
    if (mask & PART_OPTIONS) {
        horizontal_ = from->horizontal_;
        showLabel_ = from->showLabel_;
        showLabelOnKnob_ = from->showLabelOnKnob_;
        showButtons_ = from->showButtons_;
        alternateMode_ = from->alternateMode_;
        // These flags decide docking sides, the label's holder and whether buttons are attached,
        // so the tree is arranged again.
        if (knob_ && track_) buildTree();
    }
}

}  // namespace Velkor
