/*
 * Builds a bordered window out of nine child windows and keeps them in step with the frame that
 * holds them. Each constructor fills parts_ first, then attaches the parts and hands down the user
 * id, because most other methods use parts_ without a null check. Margins travel from XML through
 * finiteNumbers and expandFrameMargins into relative_ and pixels_, and placeParts turns them into
 * placements. Drawing goes straight to the parts, while shouldDrawChild tells them apart from
 * ordinary children.
 */
#include "GUIFrame.h"

#include "GUIWidgetParts.h"
#include "XMLNode.h"

#include <cmath>
#include <cwchar>
#include <vector>

namespace Velkor {

namespace {

// Indexed by Part, so the order must match the enum. Corners reuse the side suffixes: in a frame
// named X, the parts LEFT, TOP_LEFT and BOTTOM_LEFT are all called X_LEFT, so a part is identified
// by its index and not by its name.
const wchar_t* const partSuffix[GUIFrame::PART_COUNT] = {L"_TOP",   L"_BOTTOM", L"_RIGHT", L"_LEFT", L"_LEFT",
                                                         L"_RIGHT", L"_RIGHT",  L"_LEFT",  L"_FILL"};
// Also in Part order: entry i names the FRAME_PARAMS child whose looks are read into parts_[i].
const wchar_t* const partTextures[GUIFrame::PART_COUNT] = {
    L"TEXTURES_2D_TOP",       L"TEXTURES_2D_BOTTOM",       L"TEXTURES_2D_RIGHT",
    L"TEXTURES_2D_LEFT",      L"TEXTURES_2D_TOP_LEFT",     L"TEXTURES_2D_TOP_RIGHT",
    L"TEXTURES_2D_BOTTOM_RIGHT", L"TEXTURES_2D_BOTTOM_LEFT", L"TEXTURES_2D_FILL"};

// A word with no leading number, or one that is not finite or reaches 1e30 in size, becomes 0 but
// keeps its place, because expandFrameMargins chooses its layout by how many numbers there are.
std::vector<float> finiteNumbers(const XMLAttribute* attribute) {
    std::vector<float> numbers;
    if (!attribute) return numbers;
    for (const std::wstring& word : splitWords(attribute->value)) {
        const double value = std::wcstod(word.c_str(), nullptr);
        numbers.push_back(std::isfinite(value) && std::fabs(value) < 1e30 ? static_cast<float>(value) : 0.f);
    }
    return numbers;
}

float over(float value, float divisor) { return divisor != 0 ? value / divisor : 0.f; }

// One to four numbers spread over left, top, right, bottom; five and six divide.
void expandFrameMargins(const std::vector<float>& n, float out[4], bool divisors) {
    // Surplus numbers are ignored: past the sixth with divisors, past the fourth without. For
    // example, REL "16 8 16 8 64 32" divides the x values by 64 and the y values by 32, which
    // gives 0.25 on all four sides.
    switch (divisors ? std::min<size_t>(n.size(), 6) : std::min<size_t>(n.size(), 4)) {
    // No numbers leave out untouched, so a missing attribute keeps the margins already there.
    case 0: return;
    case 1: out[0] = out[1] = out[2] = out[3] = n[0]; return;
    case 2:
        out[0] = out[2] = n[0];
        out[1] = out[3] = n[1];
        return;
    case 3:
        out[0] = n[0];
        out[1] = out[3] = n[1];
        out[2] = n[2];
        return;
    case 4:
        for (int i = 0; i < 4; ++i) out[i] = n[static_cast<size_t>(i)];
        return;
    case 5:
        for (int i = 0; i < 4; ++i) out[i] = over(n[static_cast<size_t>(i)], n[4]);
        return;
    default:
        out[0] = over(n[0], n[4]);
        out[1] = over(n[1], n[5]);
        out[2] = over(n[2], n[4]);
        out[3] = over(n[3], n[5]);
    }
}

}  // namespace

void GUIFrame::createParts() {
    for (int i = 0; i < PART_COUNT; ++i) parts_[i] = new GUIWindow(getName() + partSuffix[i]);
}

// Overwrites these three options whatever the part held before, so cloned and newly made parts end
// up alike.
void GUIFrame::attachPart(GUIWindow* part) {
    GUIOptions& options = part->getOptions();
    options.activateParent = true;
    options.inputIgnore = INPUT_IGNORE_SELF;
    options.moveParent = true;
    GUIWindow::addChild(part, true, false);
}

GUIFrame::GUIFrame(const std::wstring& name) : GUIWindow(name) {
    createParts();
    for (GUIWindow* part : parts_) {
        part->getDrawOptions() = looksWithoutTextures(getDrawOptions());
        part->getOptions().usableForLayoutManager = false;
    }
    // Made in code: the default 20-pixel border is placed at once.
    placeParts();
    // The base goal is captured once looks and placement are written, so changes to either belong
    // above this loop.
    for (GUIWindow* part : parts_) {
        part->captureBaseGoal();
        attachPart(part);
    }
    // The parts did not exist while the base constructor ran, so the id is set again to reach
    // them.
    GUIFrame::setUserId(getUserId());
}

GUIFrame::GUIFrame(const XMLNode& node) : GUIWindow(node) {
    createParts();
    applyTemplateByName(preTemplate());
    // Read after the template, so that a draw type set there counts.
    const GUIDrawType own = getDrawOptions().drawType;
    for (GUIWindow* part : parts_) {
        GUIDrawOptions looks = looksWithoutTextures(getDrawOptions());
        looks.drawType = looks.shapeDrawType = looks.backDrawType = GUIDrawType{1, 1};
        part->getDrawOptions() = looks;
        part->getOptions().usableForLayoutManager = false;
    }
    constexpr unsigned repeat = 2, scale = 1;
    // An edge takes the frame's type only along its length. With own {2, 1} the top, bottom and
    // fill get {2, 1}, while the left, right and corners get {1, 1}.
    if (own.x == repeat || own.y == repeat) {
        parts_[TOP]->getDrawOptions().setDrawType(own.x, scale);
        parts_[BOTTOM]->getDrawOptions().setDrawType(own.x, scale);
        parts_[RIGHT]->getDrawOptions().setDrawType(scale, own.y);
        parts_[LEFT]->getDrawOptions().setDrawType(scale, own.y);
        for (Part corner : {TOP_LEFT, TOP_RIGHT, BOTTOM_RIGHT, BOTTOM_LEFT})
            parts_[corner]->getDrawOptions().setDrawType(scale, scale);
        parts_[FILL]->getDrawOptions().setDrawType(own.x, own.y);
    }
    if (const XMLNode* params = node.findChild(L"FRAME_PARAMS")) {
        if (const XMLNode* margins = params->findChild(L"RAND_SIZE")) {
            expandFrameMargins(finiteNumbers(margins->findAttribute(L"REL")), relative_, true);
            expandFrameMargins(finiteNumbers(margins->findAttribute(L"OFF")), pixels_, false);
        }
        // Runs after both margin attributes are in. A RAND_SIZE with REL but no OFF still has the
        // default 20 pixels added to its relative margins.
        placeParts();
        for (int i = 0; i < PART_COUNT; ++i)
            if (const XMLNode* textures = params->findChild(partTextures[i])) parts_[i]->getDrawOptions().read(*textures);
    }
    // Inserted at the front one by one: the fill ends first, the top edge last.
    for (GUIWindow* part : parts_) {
        part->captureBaseGoal();
        attachPart(part);
    }
    for (GUIWindow* part : parts_) part->shareTooltipsFrom(*this);
    GUIFrame::setUserId(getUserId());
}

GUIFrame::GUIFrame(const GUIFrame& other) : GUIWindow(other) {
    for (int i = 0; i < 4; ++i) {
        relative_[i] = other.relative_[i];
        pixels_[i] = other.pixels_[i];
    }
    // The copy needs its own parts: sharing the source's pointers would tie two frames to the same
    // windows.
    for (int i = 0; i < PART_COUNT; ++i) {
        parts_[i] = other.parts_[i]->clone();
        attachPart(parts_[i]);
    }
    GUIFrame::setUserId(getUserId());
}

// Arguments run as relative position, pixel position, relative size, pixel size. With the default
// margins in a 200 by 100 frame, the top edge starts at 20, 0 and measures 160 by 20, and the fill
// starts at 20, 20 and measures 160 by 60.
void GUIFrame::placeParts() {
    const float l = relative_[0], t = relative_[1], r = relative_[2], b = relative_[3];
    const float L = pixels_[0], T = pixels_[1], R = pixels_[2], B = pixels_[3];
    setPlacement(*parts_[TOP], l, 0, L, 0, 1 - (l + r), t, -(L + R), T);
    setPlacement(*parts_[BOTTOM], l, 1 - b, L, -B, 1 - (l + r), b, -(L + R), B);
    setPlacement(*parts_[RIGHT], 1 - r, t, -R, T, r, 1 - (t + b), R, -(T + B));
    setPlacement(*parts_[LEFT], 0, t, 0, T, l, 1 - (t + b), L, -(T + B));
    setPlacement(*parts_[TOP_LEFT], 0, 0, 0, 0, l, t, L, T);
    setPlacement(*parts_[TOP_RIGHT], 1 - r, 0, -R, 0, r, t, R, T);
    setPlacement(*parts_[BOTTOM_RIGHT], 1 - r, 1 - b, -R, -B, r, b, R, B);
    setPlacement(*parts_[BOTTOM_LEFT], 0, 1 - b, 0, -B, l, b, L, B);
    setPlacement(*parts_[FILL], l, t, L, T, 1 - (l + r), 1 - (t + b), -(L + R), -(T + B));
    for (GUIWindow* part : parts_) part->recalcLayout();
}

void GUIFrame::setUserId(const std::wstring& id) {
    GUIWindow::setUserId(id);
    for (GUIWindow* part : parts_)
        if (part) part->setUserId(id);
}

void GUIFrame::drawShape() {
    for (GUIWindow* part : parts_) part->drawShape();
}

// GUIWindow::drawSelf is not called for the frame itself; its looks reach the screen through the
// parts.
void GUIFrame::drawSelf() {
    for (GUIWindow* part : parts_) part->drawSelf();
}

// Parts answer false because drawShape and drawSelf already draw them; as children they would be
// drawn a second time.
bool GUIFrame::shouldDrawChild(size_t, GUIWindow* child) {
    for (GUIWindow* part : parts_)
        if (part == child) return false;
    return true;
}

void GUIFrame::removeAllChildren() {
    std::vector<GUIWindow*>& children = childList();
    // Walks backwards so that an erase does not shift the entries still to be visited. The
    // built-in parts stay in the list, since parts_ goes on pointing at them.
    for (size_t i = children.size(); i-- > 0;) {
        GUIWindow* child = children[i];
        if (!shouldDrawChild(i, child)) continue;
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        detachChild(child);
    }
}

void GUIFrame::copyFromTemplate(const GUIWindow& source, int32_t parts) {
    GUIWindow::copyFromTemplate(source, parts);
    const auto* from = dynamic_cast<const GUIFrame*>(&source);
    if (!from) return;
    // Position and size are added even if the template does not offer them, so the parts take over
    // the source's border layout along with its looks.
    const int32_t mask = (parts & source.getTemplateParts()) | PART_POSITION | PART_SIZE;
    for (int i = 0; i < PART_COUNT; ++i)
        if (parts_[i] && from->parts_[i]) parts_[i]->copyFromTemplate(*from->parts_[i], mask);
}

}  // namespace Velkor
