/*
 * Shows a text for the hovered window once the mouse has stayed long enough, and fits the
 * tooltip's size and position to text and cursor. Hover and mouse notifications reach every live
 * tooltip through a shared list: onHoverChanged picks the parameter and its text, onMouseMoved
 * tracks the cursor and may restart the delay, and update compares the hovered time with deadline_
 * to blend between the goals AN and AUS. The shown_ flag records which of the two was last asked
 * for, and updatePlacement carries new geometry into that goal.
 */
#include "GUITooltip.h"

#include "GUILabel.h"
#include "GUIText.h"
#include "GUITooltipParam.h"
#include "GUIWidgetParts.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

namespace {

// Holds plain pointers without references: both constructors enter the tooltip and the destructor
// takes it out. Being local to the function, the list exists from the first call on.
std::vector<GUITooltip*>& liveTooltips() {
    static std::vector<GUITooltip*> tooltips;
    return tooltips;
}

template <class Counted>
void retain(Counted*& slot, Counted* value) {
    if (value) value->incRefCount();
    if (slot) slot->decRefCount();
    slot = value;
}

// One word sets both entries, a second overrides the last: "1" gives true, true and "1 0" gives
// true, false. Without the attribute or without words the pair keeps its values.
void readBoolPair(const XMLNode& node, const wchar_t* key, bool pair[2]) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    const std::vector<std::wstring> words = splitWords(attribute->value);
    if (words.empty()) return;
    pair[0] = pair[1] = std::wcstol(words[0].c_str(), nullptr, 10) != 0;
    if (words.size() > 1) pair[1] = std::wcstol(words[1].c_str(), nullptr, 10) != 0;
}

// Spreads a single word over both entries like readBoolPair, but reports whether there was one.
// Values that are not finite or reach 1e6 in size become 0 and still count as read.
bool readFloatPair(const XMLNode& node, const wchar_t* key, float pair[2]) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return false;
    const std::vector<std::wstring> words = splitWords(attribute->value);
    if (words.empty()) return false;
    const auto finite = [](const std::wstring& word) {
        const double value = std::wcstod(word.c_str(), nullptr);
        return std::isfinite(value) && std::fabs(value) < 1e6 ? static_cast<float>(value) : 0.f;
    };
    pair[0] = pair[1] = finite(words[0]);
    if (words.size() > 1) pair[1] = finite(words[1]);
    return true;
}

// Cuts towards zero: 12.9 becomes 12 and -12.9 becomes -12. The negated comparison also catches
// NaN, which ends at the lower limit.
int32_t toPixel(float value) {
    // Clamped before the cast: rectangles may lie far off screen.
    if (!(value > -1e9f)) return -1000000000;
    if (value > 1e9f) return 1000000000;
    return static_cast<int32_t>(value);
}

}  // namespace

namespace {
// A tooltip may release windows that hold other tooltips: all stay alive
// until every one has been told.
template <class Tell>
void tellTooltips(Tell tell) {
    // Walks a copy, since telling one tooltip can create or destroy others and so change the live
    // list.
    const std::vector<GUITooltip*> tooltips = liveTooltips();
    for (GUITooltip* tooltip : tooltips) tooltip->incRefCount();
    for (GUITooltip* tooltip : tooltips) tell(*tooltip);
    for (GUITooltip* tooltip : tooltips) tooltip->decRefCount();
}
}  // namespace

void notifyTooltipsOfHover(GUIWindow* window) {
    tellTooltips([window](GUITooltip& tooltip) { tooltip.onHoverChanged(window); });
}

void notifyTooltipsOfMouse(float x, float y) {
    tellTooltips([x, y](GUITooltip& tooltip) { tooltip.onMouseMoved(x, y); });
}

// Lays the window out first, as the shift is measured from its current rectangle. The shift goes
// into the pixel offsets, leaving the relative parts alone: if moveInside turns left 750 into 700,
// xOff changes by -50. The caller must lay out again for it to take effect.
void keepInsideParent(GUIWindow& window) {
    window.recalcLayout();
    FloatRect bounds(0, 0, guiScreen().width, guiScreen().height);
    if (window.getParent()) window.getParent()->getRect(bounds);
    FloatRect moved = window.rect();
    moved.moveInside(bounds);
    GUIRect& position = window.getWindowParams().position;
    position.xOff += moved.left - window.rect().left;
    position.yOff += moved.top - window.rect().top;
}

// Without a renderer or a matching font, the label's own area is returned instead of an empty box.
RECT measureLabelText(GUILabel& label) {
    const FloatRect& area = label.rect();
    RECT box{toPixel(area.left), toPixel(area.top), toPixel(area.right), toPixel(area.bottom)};
    GUITextRenderer* renderer = guiTextRenderer();
    if (!renderer) return box;
    const GUIFontHandle font = renderer->findFont(label.getFontName());
    if (!font) return box;
    return renderer->drawTextWithFont(font, label.getText(), box, label.getFlags() | TEXT_CALCRECT | TEXT_NOCLIP,
                                      label.currentStyle());
}

GUITooltip::GUITooltip(const XMLNode& node) : GUIWindow(node) {
    positionOffset_.xOff = positionOffset_.yOff = 50;
    sizeOffset_.xOff = sizeOffset_.yOff = 20;
    // Runs before TOOLTIP_PARAMS is read, so the node's own values win over the template's and
    // LABEL can name a child that came from the template.
    applyTemplateByName(preTemplate());
    if (const XMLNode* params = node.findChild(L"TOOLTIP_PARAMS")) {
        float timer = static_cast<float>(delay_);
        if (readFinite(*params, L"TIMER", timer)) deadline_ = delay_ = timer;
        readFlag(*params, L"USE_DEFAULT_TIP", useDefaultTip_);
        if (const XMLAttribute* a = params->findAttribute(L"TOOLTIP_ID")) tooltipId_ = a->asUnsigned();
        readFlag(*params, L"ONLY_STATIC", onlyStatic_);
        readFinite(*params, L"ONLY_STATIC_MAX_DIST", maximumDistance_);
        readBoolPair(*params, L"STATIC_POSITION", staticPosition_);
        readBoolPair(*params, L"STATIC_SIZE", staticSize_);
        if (const XMLAttribute* a = params->findAttribute(L"LABEL")) {
            // A name that is missing or belongs to something other than a label leaves label_
            // unset; margins and label parameters are then skipped, and no parameter is looked up
            // on hover.
            if (auto* label = dynamic_cast<GUILabel*>(findChild(a->value))) retain(label_, label);
        }
        if (label_) {
            if (const XMLNode* margins = params->findChild(L"RAND_SIZE")) {
                GUIWindowParams& placement = label_->getWindowParams();
                float pair[2];
                if (readFloatPair(*margins, L"REL", pair)) {
                    placement.position.xRel = pair[0];
                    placement.position.yRel = pair[1];
                    // Leaves the same margin on the far side: REL 0.1 starts the label at 0.1 and
                    // makes it 0.8 wide. OFF works alike in pixels: 5 gives position 5 and size
                    // -10.
                    placement.size.xRel = 1 - 2 * pair[0];
                    placement.size.yRel = 1 - 2 * pair[1];
                }
                if (readFloatPair(*margins, L"OFF", pair)) {
                    placement.position.xOff = pair[0];
                    placement.position.yOff = pair[1];
                    placement.size.xOff = -2 * pair[0];
                    placement.size.yOff = -2 * pair[1];
                }
            }
            if (const XMLNode* labelParams = params->findChild(L"LABEL_PARAMS")) label_->readLabelParams(*labelParams);
            // Comes after margins and label parameters so that the captured goal includes them.
            label_->captureBaseGoal();
        }
        if (const XMLNode* child = params->findChild(L"POS_OFFSET")) positionOffset_ = GUIRect::read(*child);
        if (const XMLNode* child = params->findChild(L"SIZE_OFFSET")) sizeOffset_ = GUIRect::read(*child);
        if (const XMLNode* child = params->findChild(L"DEFAULT_SIZE")) defaultSize_ = GUIRect::read(*child);
    }
    GUIWindow::setUserId(getUserId());
    liveTooltips().push_back(this);
}

// Takes over the settings but not the hovered window, parameter or label, which are counted
// references of the source.
GUITooltip::GUITooltip(const GUITooltip& other)
    : GUIWindow(other),
      tooltipId_(other.tooltipId_),
      deadline_(other.deadline_),
      delay_(other.delay_),
      positionOffset_(other.positionOffset_),
      sizeOffset_(other.sizeOffset_),
      defaultSize_(other.defaultSize_),
      useDefaultTip_(other.useDefaultTip_),
      maximumDistance_(other.maximumDistance_),
      onlyStatic_(other.onlyStatic_) {
    for (int i = 0; i < 2; ++i) {
        staticPosition_[i] = other.staticPosition_[i];
        staticSize_[i] = other.staticSize_[i];
    }
    liveTooltips().push_back(this);
}

GUITooltip::~GUITooltip() {
    // Leaves the live list before releasing anything, so a notification set off by a release
    // cannot reach a tooltip under destruction.
    auto& tooltips = liveTooltips();
    tooltips.erase(std::remove(tooltips.begin(), tooltips.end(), this), tooltips.end());
    retain(parameter_, static_cast<GUITooltipParam*>(nullptr));
    retain(hovered_, static_cast<GUIWindow*>(nullptr));
    retain(label_, static_cast<GUILabel*>(nullptr));
}

void GUITooltip::setHovered(GUIWindow* window) { retain(hovered_, window); }
void GUITooltip::setParameter(GUITooltipParam* parameter) { retain(parameter_, parameter); }

void GUITooltip::restartDelay() {
    const double wait = parameter_ && parameter_->hasTimer() ? parameter_->getTimer() : delay_;
    deadline_ = wait + (hovered_ ? hovered_->getInteractionState().hoveredTime : 0.0);
}

// Starts the blend only; shown_ is left for the caller to clear.
void GUITooltip::hide() { blendToGoal(L"AUS", 1.0, false); }

void GUITooltip::onHoverChanged(GUIWindow* window) {
    RetainedWidget hold(*this);
    // Holding itself (or a part of itself) would keep the tooltip alive for ever.
    for (GUIWindow* up = window; up; up = up->getParent())
        if (up == this) window = nullptr;
    GUITooltipParam* old = parameter_;
    // Kept alive past setParameter(nullptr), because it is compared with the new parameter further
    // down.
    if (old) old->incRefCount();
    setParameter(nullptr);
    setHovered(window);
    if (hovered_ && label_) {
        // The parameter with this tooltip's id comes first; the window's first one is a fallback
        // if useDefaultTip_ allows it. A disabled or empty result is dropped again.
        GUITooltipParam* found = hovered_->getTooltipById(static_cast<int32_t>(tooltipId_));
        if (!found && useDefaultTip_) found = hovered_->getFirstTooltip();
        setParameter(found);
        if (parameter_ && (!parameter_->isEnabled() || parameter_->getText().empty())) {
            hide();
            setParameter(nullptr);
        }
        // Moving between windows whose parameters count as the same tooltip keeps the display as
        // it is, with no new delay or jump.
        if (parameter_ != old && !(parameter_ && old && old->sameTooltip(*parameter_))) {
            anchor_[0] = cursor_[2];
            anchor_[1] = cursor_[3];
            deadline_ = delay_;
            if (!parameter_) {
                hide();
            } else {
                restartDelay();
                label_->setText(parameter_->getText());
                shown_ = false;
                // Jumps rather than blends, since the label already carries the new text and a
                // fade would show it before the delay is over.
                jumpToGoal(L"AUS");
            }
            updatePlacement(PLACE_POSITION | PLACE_SIZE);
        }
    }
    if (old) old->decRefCount();
}

void GUITooltip::onMouseMoved(float x, float y) {
    RetainedWidget hold(*this);
    const GUIScreen& screen = guiScreen();
    // The first two entries hold the cursor as a fraction of the screen, the last two in pixels: x
    // 400 on a width of 800 gives 0.5 and 400. A screen without size gives 0 instead of a division
    // by zero.
    cursor_[0] = screen.width > 0 ? x / screen.width : 0;
    cursor_[1] = screen.height > 0 ? y / screen.height : 0;
    cursor_[2] = x;
    cursor_[3] = y;
    if (onlyStatic_) {
        const float dx = x - anchor_[0], dy = y - anchor_[1];
        // Small moves around the anchor are tolerated. With a limit of 10, a move by 6 and 8 has
        // distance 10 and already hides the tooltip, restarts the delay and sets a new anchor.
        if (std::sqrt(dx * dx + dy * dy) >= maximumDistance_) {
            shown_ = false;
            if (!parameter_) return;
            restartDelay();
            hide();
            updatePlacement(PLACE_POSITION | PLACE_SIZE);
            anchor_[0] = x;
            anchor_[1] = y;
            return;
        }
    } else if (!shown_ && parameter_) {
        // Every move before the tooltip appears pushes the deadline back, so the mouse has to rest
        // first. Once shown, it follows the cursor instead.
        restartDelay();
    }
    updatePlacement(PLACE_POSITION);
}

void GUITooltip::update(double seconds) {
    GUIWindow::update(seconds);
    RetainedWidget hold(*this);
    if (!hovered_) {
        if (shown_) {
            shown_ = false;
            hide();
            updatePlacement(0);
        }
        return;
    }
    // The time must exceed the deadline; reaching it exactly is not enough.
    const bool want = hovered_->getInteractionState().hoveredTime > deadline_ && parameter_ &&
                      !parameter_->getText().empty();
    if (!want && shown_) {
        shown_ = false;
        hide();
        updatePlacement(0);
    } else if (want && !shown_) {
        // From here on, onlyStatic_ measures the distance from where the tooltip appeared.
        anchor_[0] = cursor_[2];
        anchor_[1] = cursor_[3];
        shown_ = true;
        blendToGoal(L"AN", 1.0, false);
        updatePlacement(0);
    }
    if (parameter_ && label_) {
        // The parameter's text may change while it is shown, so it is fetched each frame; the
        // costlier measuring runs only if the label's text really differs.
        const std::wstring before = label_->getText();
        label_->setText(parameter_->getText());
        if (label_->getText() != before) updatePlacement(PLACE_SIZE);
    }
}

double GUITooltip::stillSeconds(bool shown) const {
    double still = GUIWindow::stillSeconds(shown);
    // Hidden until its delay is over, then shown.
    if (hovered_ && parameter_ && !shown_ && !parameter_->getText().empty())
        still = std::min(still, std::max(0.0, deadline_ - hovered_->getInteractionState().hoveredTime));
    return still;
}

// With flags 0 no geometry is computed, but the goal just chosen by a blend still receives the
// current position and size.
void GUITooltip::updatePlacement(int flags) {
    GUIWindowParams& placement = getWindowParams();
    // Copies each axis on its own, so a tooltip can be fixed horizontally and still follow
    // vertically.
    const auto take = [](GUIRect& into, const GUIRect& from, const bool fixed[2]) {
        if (!fixed[0]) {
            into.xRel = from.xRel;
            into.xOff = from.xOff;
            into.xRelScreen = from.xRelScreen;
        }
        if (!fixed[1]) {
            into.yRel = from.yRel;
            into.yOff = from.yOff;
            into.yRelScreen = from.yRelScreen;
        }
    };
    if (flags & PLACE_POSITION)
        take(placement.position, GUIRect::fromPairs(cursor_[0], cursor_[1], 0, 0) + positionOffset_, staticPosition_);
    if ((flags & PLACE_SIZE) && label_) {
        GUIRect& labelSize = label_->getWindowParams().size;
        const GUIRect saved = labelSize;
        // The text is measured inside the default size, not the present one, which stems from an
        // earlier text and would influence the result. The label's real size is restored
        // afterwards.
        labelSize = defaultSize_;
        label_->recalcLayout();
        RECT box{0, 0, 0, 0};
        if (!label_->getText().empty()) box = measureLabelText(*label_);
        labelSize = saved;
        // A text box of 120 by 16 with the constructor's offset of 20 gives 140 by 36. For an
        // empty text the size offset alone remains.
        const GUIRect measured = GUIRect::fromPairs(0, 0, static_cast<float>(box.right - box.left),
                                                    static_cast<float>(box.bottom - box.top)) +
                                 sizeOffset_;
        take(placement.size, measured, staticSize_);
    }
    if (flags) keepInsideParent(*this);
    GUIAnimationsGoal target;
    getTargetGoal(target);
    // The goal must carry the new geometry, or a running blend would end at the old position and
    // size.
    target.placement.position = placement.position;
    target.placement.size = placement.size;
    retargetGoal(target);
    captureCurrentGoal();
    // Needed once more because keepInsideParent changed the offsets after its own layout pass.
    if (flags) recalcLayout();
}

}  // namespace Velkor
