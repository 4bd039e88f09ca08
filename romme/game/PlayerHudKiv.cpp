/*
 * Gives a player its own copies of named GUI windows, lays them over screen rectangles, draws
 * them, and draws and measures the player's text. The constructor clones the templates, so these
 * must already be in the GUISystem; a missing one leaves a null pointer that placing, drawing and
 * releasing pass over. place() sets the rectangles, after which turnWindow or dataWindow picks a
 * copy by index for drawInBatch or drawUnder. drawUnder paints just the stretches that covering
 * shapes leave visible if the window is one plain picture, and otherwise falls back to
 * drawInBatch. The free functions at the end read where the menu bars rest and keep no state.
 */
#include "PlayerHudKiv.h"

#include "CardCover.h"
#include "Sprite.h"
#include "FontManager.h"
#include "GUISystem.h"
#include "GUIWindow.h"
#include "GameKiv.h"

#include <cmath>
#include <typeinfo>
#include <vector>

namespace {

// Same index as dataNames. The entries for 2 and 3 repeat those for 0 and 1, and 6 and 7 repeat 4
// and 5: what tells those data windows apart makes no difference here. Index 6, for example, pairs
// PlayerDranTransp with PlayerDataDranRausHori.
const wchar_t* const turnNames[PlayerHudKiv::variantCount] = {
    L"PlayerNDranTransp", L"PlayerNDranTranspVert", L"PlayerNDranTransp", L"PlayerNDranTranspVert",
    L"PlayerDranTransp",  L"PlayerDranTranspVert",  L"PlayerDranTransp",  L"PlayerDranTranspVert"};
const wchar_t* const dataNames[PlayerHudKiv::variantCount] = {
    L"PlayerDataNDranNRausHori", L"PlayerDataNDranNRausVert", L"PlayerDataNDranRausHori",
    L"PlayerDataNDranRausVert",  L"PlayerDataDranNRausHori",  L"PlayerDataDranNRausVert",
    L"PlayerDataDranRausHori",   L"PlayerDataDranRausVert"};

// Null if no window has that name. The caller owns the copy and gives it back through release().
Velkor::GUIWindow* cloneOf(const wchar_t* name) {
    Velkor::GUIWindow* source = Velkor::GUISystem::instance().findWindow(name);
    if (!source)
        return nullptr;
    // The file's windows are hidden templates; the player's copy is shown.
    Velkor::GUIWindow* copy = source->clone();
    copy->getOptions().visible = true;
    return copy;
}

// Takes the pointer by reference and nulls it, so a second call drops no further reference.
void release(Velkor::GUIWindow*& window) {
    if (window)
        window->decRefCount();
    window = nullptr;
}

// Screen rectangles can come from any style; keep the window's numbers finite.
float finiteOr0(float value) { return std::isfinite(value) ? value : 0.0f; }

// Turns a screen rectangle into pixel offsets from the top left corner. Position and size are
// reset first so that nothing of the template's own placement is added to them.
void placeOnto(Velkor::GUIWindow* window, const FloatRectLRTB& rect) {
    if (!window)
        return;
    Velkor::GUIWindowParams& params = window->getWindowParams();
    params.anchor = Velkor::ANCHOR_TOP | Velkor::ANCHOR_LEFT;
    params.position = Velkor::GUIRect{};
    params.position.xOff = finiteOr0(rect.left);
    params.position.yOff = finiteOr0(rect.top);
    params.size = Velkor::GUIRect{};
    params.size.xOff = finiteOr0(rect.right - rect.left);
    params.size.yOff = finiteOr0(rect.bottom - rect.top);
    // A hand reaches past the screen's edges: no size limit of the screen's.
    window->getMaxSize().xRel = -1;
    window->getMaxSize().yRel = -1;
    // Comes last, since the layout is worked out from the values set above.
    window->recalcLayout();
}

// Pixel edges for the text box: truncated, within what an int holds.
int32_t edge(float value) {
    if (!std::isfinite(value))
        return 0;
    // The limits come before the cast because converting a float outside the int range is
    // undefined. At one thousand million either way, even the difference of two edges, at most
    // 2,000,000,000, still fits 32 bits. 12.9 becomes 12 and -3.7 becomes -3.
    return static_cast<int32_t>(std::fmax(-1.0e9f, std::fmin(1.0e9f, value)));
}

} // namespace

PlayerHudKiv::PlayerHudKiv() {
    for (int i = 0; i < variantCount; ++i) {
        turn[i] = cloneOf(turnNames[i]);
        // Two copies of the same template, because place() gives them different rectangles.
        localData[i] = cloneOf(dataNames[i]);
        netData[i] = cloneOf(dataNames[i]);
    }
    undo = cloneOf(L"PlayerUndo");
}

PlayerHudKiv::~PlayerHudKiv() {
    for (int i = 0; i < variantCount; ++i) {
        release(turn[i]);
        release(localData[i]);
        release(netData[i]);
    }
    release(undo);
}

// An index out of range gives an empty string, not null, so the result can be used as text
// unchecked.
const wchar_t* PlayerHudKiv::turnWindowName(int index) {
    return index >= 0 && index < variantCount ? turnNames[index] : L"";
}

const wchar_t* PlayerHudKiv::dataWindowName(int index) {
    return index >= 0 && index < variantCount ? dataNames[index] : L"";
}

// Moves all variants, not just the one being drawn, so switching to another index needs no new
// layout.
void PlayerHudKiv::place(const FloatRectLRTB& hand, const FloatRectLRTB& data, const FloatRectLRTB& networkData,
                         const FloatRectLRTB& undoRect) {
    for (int i = 0; i < variantCount; ++i) {
        placeOnto(turn[i], hand);
        placeOnto(localData[i], data);
        placeOnto(netData[i], networkData);
    }
    placeOnto(undo, undoRect);
}

Velkor::GUIWindow* PlayerHudKiv::turnWindow(int index) const {
    return index >= 0 && index < variantCount ? turn[index] : nullptr;
}

Velkor::GUIWindow* PlayerHudKiv::dataWindow(bool network, int index) const {
    if (index < 0 || index >= variantCount)
        return nullptr;
    return network ? netData[index] : localData[index];
}

void PlayerHudKiv::drawInBatch(Velkor::GUIWindow* window) {
    if (window)
        window->drawTree(false);
}

namespace {

// A window that paints nothing but its normal picture stretched over its
// rectangle, as the plain drawer does: no other layer, no children, no
// hover, no clipping.
Velkor::Texture2D* plainPicture(Velkor::GUIWindow& window) {
    const Velkor::GUIDrawOptions& options = window.getDrawOptions();
    const Velkor::GUIWindowDrawer& drawer = window.getDrawer();
    // With activateParent set, the hover fade is read from the parent, so the parent's has to be
    // zero as well.
    const Velkor::GUIWindow* fader =
        window.getOptions().activateParent && window.getParent() ? window.getParent() : &window;
    // The drawer's exact class is compared: a derived drawer may paint something else and has to
    // take the ordinary path.
    if (typeid(drawer) != typeid(Velkor::GUIWindowDrawer) || !window.getOptions().visible ||
        window.getOptions().drawInClientOnly || !window.getChildren().empty() || !window.isEnabledUpward() ||
        fader->getHoverFade() != 0 || options.aniNormal || options.aniBackground || options.aniForeground ||
        options.getBackgroundTexture() || options.getForegroundTexture() || options.drawType.x != Velkor::SDP_SCALE ||
        options.drawType.y != Velkor::SDP_SCALE)
        return nullptr;
    return options.getNormalTexture();
}

} // namespace

void PlayerHudKiv::drawUnder(Velkor::BaseSprite& sprite, Velkor::GUIWindow* window, const CoverShape* const* covers,
                             size_t count) {
    if (!window)
        return;
    // Without covers there is nothing to cut away, so the window is drawn whole.
    Velkor::Texture2D* picture = count > 0 ? plainPicture(*window) : nullptr;
    if (!picture || !picture->getNativeTexture()) {
        drawInBatch(window);
        return;
    }
    const Velkor::GUIDrawOptions& options = window->getDrawOptions();
    const Velkor::GUIWindowDrawer& drawer = window->getDrawer();
    const Velkor::FloatRect& rect = window->rect();
    // Unless the window asks for fractional edges they are cut toward zero: 10.7 becomes 10 and
    // -0.5 becomes 0.
    const Velkor::FloatRect area = options.drawUseFrect ? rect
                                                        : Velkor::FloatRect(std::trunc(rect.left), std::trunc(rect.top),
                                                                            std::trunc(rect.right), std::trunc(rect.bottom));
    const Velkor::D3DXCOLOR base = drawer.getColor();
    const Velkor::D3DXCOLOR& modulate = options.modulateColor;
    const Velkor::D3DXCOLOR colour(base.r * modulate.r, base.g * modulate.g, base.b * modulate.b,
                                   static_cast<float>(base.a * modulate.a * window->getAlphaInTree()));
    if (colour.a == 0)
        return;
    const Velkor::SpritePlacement placement(area, drawer.rotation, drawer.rotationCentre, 1);
    std::vector<Velkor::SpriteTile> tiles;
    Velkor::splitSpritePlacement(tiles, placement, picture->getRect(), Velkor::SDP_SCALE, Velkor::SDP_SCALE);
    // The parts below are cut from a single tile; any other split is left to the window's own
    // drawing.
    if (tiles.size() != 1) {
        drawInBatch(window);
        return;
    }
    const Velkor::SpriteTile& tile = tiles.front();
    // A hand is many cards side by side: each hides a stretch of the window.
    thread_local std::vector<Velkor::RECT> parts;
    visibleParts(placeTile(tile), covers, count, parts, count);
    const Velkor::D3DCOLOR packed = Velkor::packColor(colour);
    // Parts share the tile's source, scale, pivot, angle and position and differ only in their
    // rectangle, so the pieces join up as one picture. With no part left, nothing is drawn.
    for (const Velkor::RECT& part : parts)
        sprite.DrawSprite2DPart(picture->getNativeTexture(), tile.source, part, &tile.scale, &tile.pivot, &tile.angle,
                                &tile.position, &packed);
}

namespace {

// Seats 2 and 3 have their text turned, in opposite directions; other seats read upright.
unsigned plateFlags(int seat) {
    constexpr unsigned centred = 5; // horizontally and vertically
    if (seat == 2)
        return centred | Velkor::DT_TURN_ANTICLOCKWISE;
    if (seat == 3)
        return centred | Velkor::DT_TURN_CLOCKWISE;
    return centred;
}

Velkor::RECT plateBox(const FloatRectLRTB& rect) {
    return Velkor::RECT{edge(rect.left), edge(rect.top), edge(rect.right), edge(rect.bottom)};
}

// Shared by drawing and measuring: a different font in either would make playerTextFits judge text
// that isn't the one drawn.
const wchar_t* const plateFont = L"INGAME_PLAYER_SENKRECHT";

} // namespace

void drawPlayerText(const std::wstring& text, const FloatRectLRTB& rect, bool onTurn, int seat) {
    if (text.empty())
        return;
    Velkor::RECT box = plateBox(rect);
    Velkor::FontManager::instance().drawTextByFontName(plateFont, text, box, plateFlags(seat),
                                                       onTurn ? L"INGAME_PLAYER_AKTIV" : L"INGAME_PLAYER");
}

// Empty text or a missing font gives a box of no size at the plate's top left corner. Measuring
// uses the INGAME_PLAYER style even for a player on turn.
Velkor::RECT playerTextBox(const std::wstring& text, const FloatRectLRTB& rect, int seat) {
    Velkor::RECT box = plateBox(rect);
    Velkor::RECT measured{box.left, box.top, box.left, box.top};
    if (text.empty())
        return measured;
    Velkor::FontManager& fonts = Velkor::FontManager::instance();
    if (Velkor::Font* font = fonts.findFont(plateFont))
        measured = fonts.measureText(font, text, box, plateFlags(seat) | Velkor::DT_NOCLIP,
                                     fonts.findFontStyle(L"INGAME_PLAYER"));
    return measured;
}

bool playerTextFits(const std::wstring& text, const FloatRectLRTB& rect, int seat) {
    const Velkor::RECT box = playerTextBox(text, rect, seat);
    // An empty box counts as fitting; tested against the rim it would fail, as it sits right on
    // the plate's corner.
    if (box.right <= box.left)
        return true;
    // The plate's rim takes a few pixels at each end.
    const float rim = 4;
    // Only the direction the text runs in is tested, which is vertical for the turned seats. On a
    // plate from 100 to 200 a box from 104 to 196 fits, and one from 103 to 190 does not.
    if (seat == 2 || seat == 3)
        return static_cast<float>(box.top) >= rect.top + rim && static_cast<float>(box.bottom) <= rect.bottom - rim;
    return static_cast<float>(box.left) >= rect.left + rim && static_cast<float>(box.right) <= rect.right - rim;
}

// The lowest bottom edge among the bars that overlap the span from left to right, or 0 if none
// does.
float menuBarBottomOver(float left, float right, float screenWidth, float screenHeight) {
    float bottom = 0;
    for (const wchar_t* name : {L"PB_PauseLeiste", L"MPPB_PauseLeiste"}) {
        Velkor::GUIWindow* bar = Velkor::GUISystem::instance().findWindow(name);
        if (!bar || !bar->hasGoal(L"AN"))
            continue;
        // Where the bar comes to rest, whether or not its menu shows now.
        Velkor::FloatRect shown;
        bar->findGoal(L"AN").placement.computeRect(shown, Velkor::FloatRect(0, 0, screenWidth, screenHeight));
        // Strict on both sides: a bar that merely touches the span's edge does not count.
        if (shown.right > left && shown.left < right)
            bottom = std::fmax(bottom, shown.bottom);
    }
    return bottom;
}

// Without the bar or its goal the whole height is free, so the screen's bottom is returned.
float buttonBarTop(float screenWidth, float screenHeight) {
    Velkor::GUIWindow* bar = Velkor::GUISystem::instance().findWindow(L"I_ButtonBar_Hori");
    if (!bar || !bar->hasGoal(L"BOTTOM_HUMAN_NO_HOTSEAT"))
        return screenHeight;
    // Where the bar comes to rest, whether or not it shows now.
    Velkor::FloatRect shown;
    bar->findGoal(L"BOTTOM_HUMAN_NO_HOTSEAT")
        .placement.computeRect(shown, Velkor::FloatRect(0, 0, screenWidth, screenHeight));
    // A bar resting below the screen must not push the limit past it: a top of 800 on a height of
    // 768 gives 768.
    return std::fmin(shown.top, screenHeight);
}
