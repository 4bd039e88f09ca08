/*
 * Builds a button as a window with one label child that shows its caption. The constructors create
 * or clone the label, strip it of the button's textures and animations where it takes over the
 * button's looks, and attach it through the base window, because the button's own child methods
 * refuse outside windows. User ids and template copies are passed on to the label, so both stay in
 * step. The label has to exist before a template is applied, or the template's caption part is
 * skipped.
 */
#include "GUIButton.h"

#include "XMLNode.h"

#include <algorithm>
#include <cwchar>

namespace Velkor {

// Two numbers mean left and right, then top and bottom: "10 5" gives 10, 5, 10, 5. With three, the
// middle one serves top and bottom: "1 2 3" gives 1, 2, 3, 2. Empty text gives zeros, a word that
// is no number counts as 0, and numbers after the fourth are ignored.
void expandMargins(const std::wstring& value, float margins[4]) {
    std::vector<float> numbers;
    for (const std::wstring& word : splitWords(value))
        numbers.push_back(static_cast<float>(std::wcstod(word.c_str(), nullptr)));
    switch (std::min<size_t>(numbers.size(), 4)) {
    case 0: margins[0] = margins[1] = margins[2] = margins[3] = 0; break;
    case 1: margins[0] = margins[1] = margins[2] = margins[3] = numbers[0]; break;
    case 2:
        margins[0] = margins[2] = numbers[0];
        margins[1] = margins[3] = numbers[1];
        break;
    case 3:
        margins[0] = numbers[0];
        margins[1] = margins[3] = numbers[1];
        margins[2] = numbers[2];
        break;
    default:
        for (int i = 0; i < 4; ++i) margins[i] = numbers[static_cast<size_t>(i)];
    }
}

namespace {

// The caption draws none of the button's textures but keeps its looks otherwise.
void takeLooksWithoutTextures(GUILabel& label, const GUIDrawOptions& from) {
    // Works on a copy, so the resets leave the button's own textures and animations in place.
    GUIDrawOptions looks = from;
    for (GUITextureRef* texture : {&looks.texNormal, &looks.texPress, &looks.texMark, &looks.texPressMark,
                                   &looks.texDisable, &looks.texShape, &looks.texBackground, &looks.texForeground})
        texture->reset();
    // Nor its animations: the button alone draws and advances them.
    for (auto* animation : {&looks.aniNormal, &looks.aniMark, &looks.aniBackground, &looks.aniForeground})
        animation->reset();
    label.getDrawOptions() = looks;
}

void fillParent(GUILabel& label) {
    GUIWindowParams& placement = label.getWindowParams();
    placement.position = GUIRect();
    placement.size = GUIRect::fromPairs(1, 1, 0, 0);
}

}  // namespace

void GUIButton::attachLabel() {
    // The window's own addChild: the button's refuses outside children.
    GUIWindow::addChild(label_, true, true);
}

GUIButton::GUIButton(const XMLNode& node) : GUIWindow(node) {
    label_ = new GUILabel(getName() + L"_LABEL");
    label_->shareTooltipsFrom(*this);
    applyTemplateByName(preTemplate());
    GUIOptions& labelOptions = label_->getOptions();
    labelOptions.mouseMove = getOptions().mouseMove;
    labelOptions.moveParent = true;
    labelOptions.inputToParent = true;
    // Comes after the template, so the label inherits the looks the template gave the button, and
    // before LABEL_PARAMS, so that the entry's own label settings are applied last.
    takeLooksWithoutTextures(*label_, getDrawOptions());
    fillParent(*label_);
    attachLabel();
    if (const XMLNode* params = node.findChild(L"BUTTON_PARAMS")) {
        if (const XMLNode* margins = params->findChild(L"RAND_SIZE")) {
            GUIWindowParams& placement = label_->getWindowParams();
            float edge[4];
            if (const XMLAttribute* rel = margins->findAttribute(L"REL")) {
                expandMargins(rel->value, edge);
                placement.position.xRel = edge[0];
                placement.position.yRel = edge[1];
                // The size shrinks by both margins of an axis. REL "0.1 0.2" puts the label at
                // 0.1, 0.2 with size 0.8, 0.6; OFF "4" adds 4 to the position and takes 8 off the
                // size. The two attributes work independently and may be combined.
                placement.size.xRel = 1 - (edge[0] + edge[2]);
                placement.size.yRel = 1 - (edge[1] + edge[3]);
            }
            if (const XMLAttribute* off = margins->findAttribute(L"OFF")) {
                expandMargins(off->value, edge);
                placement.position.xOff = edge[0];
                placement.position.yOff = edge[1];
                placement.size.xOff = -(edge[0] + edge[2]);
                placement.size.yOff = -(edge[1] + edge[3]);
            }
            label_->recalcLayout();
        }
        if (const XMLNode* labelParams = params->findChild(L"LABEL_PARAMS")) label_->readLabelParams(*labelParams);
    }
    label_->captureBaseGoal();
    // The label did not exist while the base constructor ran, so the button's id is handed to it
    // here.
    GUIButton::setUserId(getUserId());
}

GUIButton::GUIButton(const std::wstring& name) : GUIWindow(name) {
    label_ = new GUILabel(name + L"_LABEL");
    label_->getOptions().inputToParent = true;
    takeLooksWithoutTextures(*label_, getDrawOptions());
    fillParent(*label_);
    attachLabel();
    label_->captureBaseGoal();
    GUIButton::setUserId(getUserId());
}

// The label is cloned, not shared. It needs no new placement or looks, as the clone brings those
// of the source's label.
GUIButton::GUIButton(const GUIButton& other) : GUIWindow(other) {
    label_ = static_cast<GUILabel*>(other.label_->clone());
    attachLabel();
    label_->captureBaseGoal();
    GUIButton::setUserId(getUserId());
}

void GUIButton::setUserId(const std::wstring& id) {
    GUIWindow::setUserId(id);
    if (label_) label_->setUserId(id);
}

// The refused window is left untouched, so it stays with the caller even when ownership was
// offered.
bool GUIButton::addChild(GUIWindow*, bool, bool) { return false; }
bool GUIButton::removeChild(GUIWindow*) { return false; }

void GUIButton::removeAllChildren() {
    std::vector<GUIWindow*>& children = childList();
    // Runs from the back, so erasing an entry does not shift those still to be visited. The label
    // stays in the list.
    for (size_t i = children.size(); i-- > 0;) {
        GUIWindow* child = children[i];
        if (child == label_) continue;
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        detachChild(child);
    }
}

void GUIButton::copyFromTemplate(const GUIWindow& source, int32_t parts) {
    GUIWindow::copyFromTemplate(source, parts);
    const GUIButton* from = dynamic_cast<const GUIButton*>(&source);
    if (!from || !label_ || !from->label_) return;
    // The caption takes the parts that are both asked for and offered by the source, but position
    // and size in any case, since the margins are stored in the label's placement.
    const int32_t captionParts = (parts & source.getTemplateParts()) | PART_POSITION | PART_SIZE;
    label_->copyFromTemplate(*from->label_, captionParts);
}

}  // namespace Velkor
