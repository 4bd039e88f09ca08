/*
 * Turns a value and its maximum into a shown fraction and draws it through two child windows, a
 * progress window and a label. setProgress stores the value, signals listeners, clamps and then
 * calls updateProgressWindow, which moves, fades or animates according to the type. drawSelf
 * paints the parts itself, either as plain windows or, with cutTexture_, by drawing a cropped
 * piece of the progress texture. The constructors must create both parts before prepareParts and
 * attachParts, and lay out the progress window last.
 */
#include "GUIProgressBar.h"

#include "GUIDrawer.h"
#include "GUILabel.h"
#include "GUIWidgetParts.h"
#include "Sprite.h"
#include "SpriteLayout.h"
#include "Texture.h"
#include "TextureAnimation.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

namespace {

// A missing attribute or an unknown word leaves type as it was, so the caller's earlier value
// stands.
bool readType(const XMLNode& node, int32_t& type) {
    const XMLAttribute* attribute = node.findAttribute(L"TYP");
    if (!attribute) return false;
    static const std::pair<const wchar_t*, int32_t> words[] = {
        {L"LEFT_RIGHT", GUIProgressBar::LEFT_RIGHT}, {L"RIGHT_LEFT", GUIProgressBar::RIGHT_LEFT},
        {L"TOP_BOTTOM", GUIProgressBar::TOP_BOTTOM}, {L"BOTTOM_TOP", GUIProgressBar::BOTTOM_TOP},
        {L"MODULATE", GUIProgressBar::MODULATE},     {L"ANIMATION", GUIProgressBar::ANIMATION}};
    for (const auto& word : words)
        if (attribute->value == word.first) {
            type = word.second;
            return true;
        }
    return false;
}

// The comparison is false for NaN, which therefore ends up as 0.
float clamp01(float value) { return value > 0 ? std::min(value, 1.f) : 0.f; }

}  // namespace

// Gives the parts this window's looks and takes them out of layout managers, since
// updateProgressWindow sets the progress window's place itself. It overwrites the parts' draw
// options, so anything specific to a part has to be read afterwards.
void GUIProgressBar::prepareParts() {
    label_->getDrawOptions() = looksWithoutTextures(getDrawOptions());
    label_->getOptions().usableForLayoutManager = false;
    setPlacement(*label_, 0, 0, 0, 0, 1, 1, 0, 0);
    progress_->getDrawOptions() = looksWithoutTextures(getDrawOptions());
    progress_->getOptions().usableForLayoutManager = false;
    getOptions().drawInClientOnly = true;
    getOptions().drawSubwindows = false;
}

void GUIProgressBar::attachParts(bool captureGoals) {
    for (GUIWindow* part : {static_cast<GUIWindow*>(label_), progress_}) {
        GUIOptions& options = part->getOptions();
        options.activateParent = true;
        options.inputIgnore = INPUT_IGNORE_SELF;
        options.moveParent = true;
        if (captureGoals) part->captureBaseGoal();
    }
    // Called on the base class by name because this class's own addChild refuses every window.
    GUIWindow::addChild(label_, true, true);
    GUIWindow::addChild(progress_, true, false);
    GUIProgressBar::setUserId(getUserId());
}

GUIProgressBar::GUIProgressBar(const std::wstring& name) : GUIWindow(name) {
    label_ = new GUILabel(name + L"_LABEL");
    progress_ = new GUIWindow(name + L"_PROGRESS");
    prepareParts();
    finished_ = value_ >= maximum_;
    attachParts(true);
    updateProgressWindow();
}

GUIProgressBar::GUIProgressBar(const XMLNode& node) : GUIWindow(node) {
    label_ = new GUILabel(getName() + L"_LABEL");
    progress_ = new GUIWindow(getName() + L"_PROGRESS");
    label_->shareTooltipsFrom(*this);
    progress_->shareTooltipsFrom(*this);
    applyTemplateByName(preTemplate());
    // Runs after the template, so the parts copy the looks the template left on this window, and
    // before the params, so that DRAW_IN_CLIENT_ONLY, the progress textures and the label settings
    // can override what it sets.
    prepareParts();
    if (const XMLNode* params = node.findChild(L"PROGRESSBAR_PARAMS")) {
        readFinite(*params, L"MAX_WERT", maximum_);
        readFinite(*params, L"AKT_WERT", value_);
        readFinite(*params, L"GRANULARITAET", granularity_);
        readFlag(*params, L"CUT_TEXTURE", cutTexture_);
        readFlag(*params, L"ONLY_1_FINISH_MSG", onlyOneFinish_);
        readFlag(*params, L"DRAW_IN_CLIENT_ONLY", getOptions().drawInClientOnly);
        readFlag(*params, L"USE_MODULATE_COLOR", useModulateColour_);
        readType(*params, type_);
        if (const XMLNode* textures = params->findChild(L"TEXTURES_2D_PROGRESS"))
            progress_->getDrawOptions().read(*textures);
        if (const XMLNode* labelParams = params->findChild(L"LABEL_PARAMS")) label_->readLabelParams(*labelParams);
    }
    finished_ = value_ >= maximum_;
    attachParts(true);
    updateProgressWindow();
}

// Clones both parts instead of sharing them, and attaches them without capturing base goals anew.
// The signals start with no listeners, as connections are not copied.
GUIProgressBar::GUIProgressBar(const GUIProgressBar& other)
    : GUIWindow(other),
      maximum_(other.maximum_),
      value_(other.value_),
      cutTexture_(other.cutTexture_),
      type_(other.type_),
      granularity_(other.granularity_),
      useModulateColour_(other.useModulateColour_) {
    label_ = static_cast<GUILabel*>(other.label_->clone());
    progress_ = other.progress_->clone();
    attachParts(false);
    updateProgressWindow();
    finished_ = value_ >= maximum_;
}

GUIProgressBar::~GUIProgressBar() {
    progressChanged.disconnectAll();
    progressFinished.disconnectAll();
}

float GUIProgressBar::getShownProgress() const {
    // A maximum of 0 shows nothing rather than 0 / 0.
    float shown = maximum_ != 0 ? value_ / maximum_ : 0.f;
    if (!std::isfinite(shown)) shown = 0;
    if (granularity_ > 0) {
        // Rounds to the nearest step: with granularity 0.25, a fraction of 0.37 gives trunc(1.98)
        // = 1 step, so 0.25 is shown. The result can pass 1, as a full bar with granularity 0.6
        // gives two steps or 1.2, which is why geometry and cropping clamp it again.
        const double steps = std::trunc(static_cast<double>(shown) / granularity_ + 0.5);
        shown = static_cast<float>(steps * granularity_);
    }
    return shown;
}

void GUIProgressBar::setProgress(float fraction) {
    if (!std::isfinite(fraction)) return;
    // Members are still read and written after the two emits, so the bar has to outlive whatever
    // the listeners do.
    RetainedWidget hold(*this);
    value_ = maximum_ * fraction;
    // Taken before the clamp below: setProgress(1.5) without granularity reports 1.5 to the
    // listeners, while value_ ends at the maximum.
    const float shown = getShownProgress();
    progressChanged.emit(*this, shown);
    // finished_ still holds the state before this call. With onlyOneFinish_ the message therefore
    // comes when the bar reaches its maximum and not again until it has dropped below; without it,
    // each call that reaches the maximum sends one.
    if (value_ >= maximum_ && !(onlyOneFinish_ && finished_)) progressFinished.emit(*this);
    value_ = std::max(0.f, std::min(value_, maximum_));
    finished_ = value_ >= maximum_;
    updateProgressWindow();
}

void GUIProgressBar::updateProgressWindow() {
    const float shown = getShownProgress();
    const float part = clamp01(shown);
    switch (type_) {
    case LEFT_RIGHT: setPlacement(*progress_, 0, 0, 0, 0, part, 1, 0, 0); break;
    // The left edge moves so that the right one stays put: a part of 0.3 starts at 0.7 and is 0.3
    // wide. BOTTOM_TOP does the same vertically.
    case RIGHT_LEFT: setPlacement(*progress_, 1 - part, 0, 0, 0, part, 1, 0, 0); break;
    case TOP_BOTTOM: setPlacement(*progress_, 0, 0, 0, 0, 1, part, 0, 0); break;
    case BOTTOM_TOP: setPlacement(*progress_, 0, 1 - part, 0, 0, 1, part, 0, 0); break;
    case MODULATE:
        setPlacement(*progress_, 0, 0, 0, 0, 1, 1, 1, 1);
        progress_->getDrawOptions().alpha = shown;
        break;
    // Steps this window's own animations, not the progress window's: a shown fraction of 0.5 on 8
    // frames sets frame 4. drawSelf accordingly stops after the base drawing for this type.
    case ANIMATION:
        for (auto* animation : {getDrawOptions().aniNormal.get(), getDrawOptions().aniMark.get()})
            if (animation) animation->setFrame(shown * static_cast<float>(animation->getFrameCount()));
        break;
    default: break;
    }
    progress_->recalcLayout();
}

void GUIProgressBar::setUserId(const std::wstring& id) {
    GUIWindow::setUserId(id);
    if (progress_) progress_->setUserId(id);
    if (label_) label_->setUserId(id);
}

// The flag makes drawSelf return after the base window's part, so progress window and label stay
// out of the shape.
void GUIProgressBar::drawShape() {
    drawingShape_ = true;
    drawSelf();
    drawingShape_ = false;
}

void GUIProgressBar::drawSelf() {
    GUIWindow::drawSelf();
    if (type_ == ANIMATION || drawingShape_) return;
    const FloatRect& clip = rect();
    if (!cutTexture_) {
        progress_->draw(clip);
        label_->draw(clip);
        return;
    }
    // updateProgressWindow has already shrunk this rect to the fraction, and the source is cropped
    // by the same fraction below, so the picture is revealed and not squeezed. At 0.25, a 200
    // pixel bar with a 100 pixel texture draws 25 source pixels over 50, the same scale as when
    // full.
    FloatRect area = progress_->rect();
    if (!getDrawOptions().drawUseFrect)
        area = FloatRect(std::trunc(area.left), std::trunc(area.top), std::trunc(area.right), std::trunc(area.bottom));
    D3DXCOLOR colour = getDrawer().getColor();
    colour.a = static_cast<float>(colour.a * progress_->getAlphaInTree());
    GUIDrawOptions& looks = progress_->getDrawOptions();
    // Fading needs no cropping, so the progress window draws itself in the drawer's colour, with
    // the alpha of its tree applied.
    if (type_ == MODULATE) {
        looks.modulateColor = colour;
        progress_->draw(clip);
        label_->draw(clip);
        return;
    }
    if (useModulateColour_) {
        const D3DXCOLOR& tint = looks.modulateColor;
        colour = D3DXCOLOR(colour.r * tint.r, colour.g * tint.g, colour.b * tint.b, colour.a * tint.a);
    }
    Texture2D* texture = nullptr;
    RECT source{0, 0, 0, 0};
    // An animation takes precedence over the still texture. With neither, the source stays empty
    // and only the label is drawn.
    if (looks.aniNormal) {
        const AnimationFrame& frame = looks.aniNormal->getCurrentFrame();
        texture = frame.texture.get();
        source = frame.rect;
    } else if (looks.texNormal) {
        texture = looks.texNormal.get();
        source = RECT{0, 0, static_cast<int32_t>(texture->getWidth()), static_cast<int32_t>(texture->getHeight())};
    }
    BaseSprite* sprite = guiSprite();
    if (texture && sprite && drawableRect(area) && area.right > area.left && area.bottom > area.top) {
        const float shown = getShownProgress();
        const auto kept = [shown](int32_t length) {
            // Clamped before the cast: the fraction may lie outside 0..1.
            const double cut = std::trunc(static_cast<double>(clamp01(shown)) * length);
            return static_cast<int32_t>(cut);
        };
        const int32_t width = source.right - source.left, height = source.bottom - source.top;
        switch (type_) {
        case LEFT_RIGHT: source.right = source.left + kept(width); break;
        case RIGHT_LEFT: source.left = source.right - kept(width); break;
        case TOP_BOTTOM: source.bottom = source.top + kept(height); break;
        case BOTTOM_TOP: source.top = source.bottom - kept(height); break;
        default: break;
        }
        const SpritePlacement placement(area, 0.f, D3DXVECTOR2(0.5f, 0.5f), 1u);
        const unsigned scale = 1;
        const D3DCOLOR packed = packColor(colour);
        sprite->DrawTexturePlaced(texture, &source, &placement, &scale, &scale, &packed);
    }
    // Last, so the caption lies over the bar.
    label_->draw(clip);
}

// In cut mode drawSelf has already painted the progress window's picture.
bool GUIProgressBar::shouldDrawChild(size_t, GUIWindow* child) { return !(cutTexture_ && child == progress_); }

void GUIProgressBar::removeAllChildren() {
    std::vector<GUIWindow*>& children = childList();
    // Runs backwards so that erasing an entry does not shift those still to be visited. The two
    // parts stay, as the rest of the class uses them without checking.
    for (size_t i = children.size(); i-- > 0;) {
        GUIWindow* child = children[i];
        if (child == label_ || child == progress_) continue;
        children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
        detachChild(child);
    }
}

void GUIProgressBar::copyFromTemplate(const GUIWindow& source, int32_t parts) {
    GUIWindow::copyFromTemplate(source, parts);
    const auto* from = dynamic_cast<const GUIProgressBar*>(&source);
    if (!from) return;
    // Copies only what both the caller asks for and the source offers. The parts get the same
    // narrowed mask.
    const int32_t mask = parts & source.getTemplateParts();
    if (mask & PART_OPTIONS) {
        maximum_ = from->maximum_;
        value_ = from->value_;
        cutTexture_ = from->cutTexture_;
        granularity_ = from->granularity_;
        type_ = from->type_;
        onlyOneFinish_ = from->onlyOneFinish_;
    }
    if (progress_ && from->progress_) progress_->copyFromTemplate(*from->progress_, mask);
    if (label_ && from->label_) label_->copyFromTemplate(*from->label_, mask);
}

}  // namespace Velkor
