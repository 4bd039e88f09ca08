/*
 * Reads and evaluates the data records behind GUI windows: rectangles, placement, options, draw
 * options and template references. The read methods mostly overwrite just the fields whose
 * attributes are present, so a record can be filled in layers, a template first and the node after
 * it. GUIWindowParams::read reduces two placement elements to one position and size, which
 * computeRect later turns into pixels using the parent rect and the shared guiScreen. Textures are
 * held by reference count and animations as clones. The texture manager and language have to be
 * set before records that need them are read.
 */
#include "GUIRecords.h"

#include "GUILayout.h"
#include "Language.h"
#include "SpriteLayout.h"
#include "Texture.h"
#include "TextureAnimation.h"
#include "TextureManager.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>
#include <cwchar>

namespace Velkor {

// One screen record shared by all callers, built on first use. computeRect takes its width and
// height for the screen-relative parts, so a changed size takes effect at the next computation.
GUIScreen& guiScreen() {
    static GUIScreen screen;
    return screen;
}

namespace {
// Both pointers are borrowed and may be null: without a language guiText returns an empty string,
// and without a texture manager a named texture slot is cleared.
TextureManager* textureManagerForGui = nullptr;
const LanguageManager* languageForGui = nullptr;

const XMLAttribute* attribute(const XMLNode& node, const wchar_t* key) { return node.findAttribute(key); }

void readBoolInto(const XMLNode& node, const wchar_t* key, bool& out) {
    if (const XMLAttribute* a = attribute(node, key)) out = a->asBool();
}

void readDouble(const XMLNode& node, const wchar_t* key, double& out) {
    if (const XMLAttribute* a = attribute(node, key)) out = a->asDouble();
}

// One number, or the first over the second; a zero divisor gives 0.
float readQuotient(const std::wstring& value) {
    // "1 3" gives 0.333 and "5" gives 5. A word that is not a number reads as 0, so as a divisor
    // it also makes the result 0.
    const std::vector<std::wstring> words = splitWords(value);
    if (words.empty()) return 0;
    double result = std::wcstod(words[0].c_str(), nullptr);
    if (words.size() >= 2) {
        const double divisor = std::wcstod(words[1].c_str(), nullptr);
        if (divisor == 0) return 0;
        result /= divisor;
    }
    // Endless or huge values from a file would give edges of inf - inf.
    if (!std::isfinite(result)) return 0;
    // Values are cut to a million either way: "3000000" becomes 1000000.
    constexpr double limit = 1e6;
    return static_cast<float>(std::max(-limit, std::min(result, limit)));
}

// An axis without its attribute keeps the default of GUIDrawType.
GUIDrawType readDrawType(const XMLNode& node) {
    GUIDrawType type;
    if (const XMLAttribute* x = attribute(node, L"X")) type.x = parseDrawTypeWords(x->value);
    if (const XMLAttribute* y = attribute(node, L"Y")) type.y = parseDrawTypeWords(y->value);
    return type;
}

}  // namespace

void setGuiTextureManager(TextureManager* manager) { textureManagerForGui = manager; }
TextureManager* guiTextureManager() { return textureManagerForGui; }
void setGuiLanguage(const LanguageManager* languages) { languageForGui = languages; }
std::wstring guiText(const std::wstring& id) { return languageForGui ? languageForGui->getText(id) : std::wstring(); }

// Runs of blanks, tabs and line ends count as one separator, so no word is ever empty; blank text
// gives an empty list, which callers must check before taking the first word.
std::vector<std::wstring> splitWords(const std::wstring& text) {
    std::vector<std::wstring> words;
    std::wstring word;
    for (wchar_t c : text) {
        if (c == L' ' || c == L'\t' || c == L'\n' || c == L'\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(word);
    return words;
}

// --- GUIRect ---

GUIRect GUIRect::fromPairs(float relX, float relY, float offX, float offY, float screenX, float screenY) {
    GUIRect rect;
    rect.xRel = relX;
    rect.yRel = relY;
    rect.xOff = offX;
    rect.yOff = offY;
    rect.xRelScreen = screenX;
    rect.yRelScreen = screenY;
    return rect;
}

GUIRect GUIRect::operator+(const GUIRect& o) const {
    return fromPairs(xRel + o.xRel, yRel + o.yRel, xOff + o.xOff, yOff + o.yOff, xRelScreen + o.xRelScreen,
                     yRelScreen + o.yRelScreen);
}

// Exact comparison without tolerance, so rects reached by different arithmetic may differ in the
// last bit.
bool GUIRect::operator==(const GUIRect& o) const {
    return xRel == o.xRel && yRel == o.yRel && xOff == o.xOff && yOff == o.yOff && xRelScreen == o.xRelScreen &&
           yRelScreen == o.yRelScreen;
}

// Even indexes are x parts and odd ones y parts, in the order relative, offset, screen-relative;
// resolveAxis depends on this numbering. The index must be 0 to 5, as it is not checked.
float& GUIRect::component(int index) {
    float* values[] = {&xRel, &yRel, &xOff, &yOff, &xRelScreen, &yRelScreen};
    return *values[index];
}
// Casting const away is harmless here because the value is only read and returned by copy.
float GUIRect::component(int index) const { return const_cast<GUIRect*>(this)->component(index); }

GUIRect GUIRect::read(const XMLNode& node) {
    GUIRect rect;
    const std::pair<const wchar_t*, float GUIRect::*> keys[] = {
        {L"X_OFF", &GUIRect::xOff},          {L"X_REL", &GUIRect::xRel},
        {L"Y_OFF", &GUIRect::yOff},          {L"Y_REL", &GUIRect::yRel},
        {L"X_REL_SCREEN", &GUIRect::xRelScreen}, {L"Y_REL_SCREEN", &GUIRect::yRelScreen}};
    for (const auto& key : keys)
        if (const XMLAttribute* a = attribute(node, key.first)) rect.*key.second = readQuotient(a->value);
    return rect;
}

// --- placement ---

int32_t placementCode(const std::wstring& name) {
    // Each position code adds a vertical bit (1, 2 or 4 for top, centre, bottom) and a horizontal
    // one (8, 16 or 32 for left, centre, right): POS_TL is 1 + 8 = 9 and POS_BR is 4 + 32 = 36.
    // The letters may come in either order. An unknown name gives 0, which the reader takes as
    // "keep the default code".
    static const std::pair<const wchar_t*, int32_t> codes[] = {
        {L"POS_TL", 9},  {L"POS_LT", 9},  {L"POS_TR", 33}, {L"POS_RT", 33}, {L"POS_TC", 17}, {L"POS_CT", 17},
        {L"POS_CL", 10}, {L"POS_LC", 10}, {L"POS_CR", 34}, {L"POS_RC", 34}, {L"POS_CC", 18}, {L"POS_BL", 12},
        {L"POS_LB", 12}, {L"POS_BR", 36}, {L"POS_RB", 36}, {L"POS_BC", 20}, {L"POS_CB", 20}, {L"SIZE", 64}};
    for (const auto& code : codes)
        if (name == code.first) return code.second;
    return 0;
}

namespace {

// One axis of the two-element placement: first/centre/last bits of that axis.
void resolveAxis(GUIWindowParams& params, int32_t firstCode, int32_t secondCode, const GUIRect& first,
                 const GUIRect& second, const int components[3], int32_t near, int32_t centre, int32_t far) {
    // The first element pins the near edge, centre or far edge of the axis; the second gives
    // another of these points or the size. Either way the result is a near-edge position plus a
    // size.
    const bool secondIsSize = secondCode == PLACEMENT_SIZE;
    // Relative, offset and screen parts are solved separately. That works because every formula is
    // linear, so the parts still add up to the right pixel value.
    for (int n = 0; n < 3; ++n) {
        const int c = components[n];
        const float p1 = first.component(c);
        const float p2 = second.component(c);
        float size = params.size.component(c);
        float position = params.position.component(c);
        if (firstCode & near) {
            position = p1;
            // The centre lies half a size away: a left edge at 0.2 and a centre at 0.5 give a size
            // of 0.6. A second element naming the same point keeps the size the record already
            // had.
            if (secondCode & centre) size = 2 * (p2 - p1);
            else if (secondCode & far) size = p2 - p1;
        } else if (firstCode & centre) {
            if (secondCode & near) size = 2 * (p1 - p2);
            else if (secondCode & far) size = 2 * (p2 - p1);
            if (secondIsSize) size = p2;
            // Uses the size just found: a centre at 0.5 and a near edge at 0.1 give a size of 0.8
            // and a position of 0.1.
            position = p1 - size / 2;
        } else if (firstCode & far) {
            if (secondCode & near) size = p1 - p2;
            else if (secondCode & centre) size = 2 * (p1 - p2);
            if (secondIsSize) size = p2;
            // A far edge at 1 with a size of 0.3 puts the near edge at 0.7.
            position = p1 - size;
        } else {
            continue;
        }
        params.position.component(c) = position;
        params.size.component(c) = size;
    }
    // The near branch sets only the position, so this is where a SIZE element reaches it; for
    // centre and far the same value is written again.
    if (secondIsSize && (firstCode & (near | centre | far))) {
        for (int n = 0; n < 3; ++n) params.size.component(components[n]) = second.component(components[n]);
    }
}

}  // namespace

void GUIWindowParams::read(const XMLNode& node) {
    // Any word but AS_VERH switches the aspect rule for the axis off, and a missing attribute
    // keeps it.
    if (const XMLAttribute* a = attribute(node, L"PARAMS_X")) aspectX = a->value == L"AS_VERH" ? 1 : 0;
    if (const XMLAttribute* a = attribute(node, L"PARAMS_Y")) aspectY = a->value == L"AS_VERH" ? 1 : 0;
    // The slots start with the current position and size, copied because resolveAxis writes to the
    // originals. A lone POS_TL element therefore moves the window and keeps its size.
    GUIRect slots[2] = {position, size};
    int32_t codes[2] = {ANCHOR_TOP | ANCHOR_LEFT, PLACEMENT_SIZE};
    size_t used = 0;
    for (const XMLNode* child : node.children) {
        if (child->name == L"PARAMS") {
            aspect = GUIRect::read(*child);
            continue;
        }
        // A third placement element is ignored: two fix a rectangle.
        if (used >= 2) continue;
        slots[used] = GUIRect::read(*child);
        if (const int32_t code = placementCode(child->name)) codes[used] = code;
        // The last position element wins: POS_TL followed by POS_BR leaves the bottom right as the
        // anchor, the corner that stays fixed when an aspect rule changes a length.
        if (child->name != L"SIZE") anchor = codes[used];
        ++used;
    }
    // Without a placement element the rectangle stays as it was, though the aspect values may have
    // been read.
    if (used == 0) return;
    static const int vertical[3] = {1, 3, 5};   // Y_REL, Y_OFF, Y_REL_SCREEN
    static const int horizontal[3] = {0, 2, 4}; // X_REL, X_OFF, X_REL_SCREEN
    resolveAxis(*this, codes[0], codes[1], slots[0], slots[1], vertical, ANCHOR_TOP, ANCHOR_VCENTER, ANCHOR_BOTTOM);
    resolveAxis(*this, codes[0], codes[1], slots[0], slots[1], horizontal, ANCHOR_LEFT, ANCHOR_HCENTER,
                ANCHOR_RIGHT);
}

namespace {

// Moves the edges of one axis to the given length, keeping the anchored edge.
void setLength(float& low, float& high, float length, float halfLength, bool anchorLow, bool anchorCentre,
               bool anchorHigh) {
    // The low edge is tested first, then the high one, then the centre; without a matching bit
    // nothing moves. With the centre anchored, edges 10 and 30 and a half length of 15 become 5
    // and 35.
    if (anchorLow) {
        high = low + length;
    } else if (anchorHigh) {
        low = high - length;
    } else if (anchorCentre) {
        const float middle = (low + high) / 2;
        high = middle + halfLength;
        low = middle - halfLength;
    }
}

void adjustAspect(const GUIWindowParams& params, FloatRect& rect, float screenWidth, float screenHeight) {
    bool adjustX = params.aspectX == 1;
    bool adjustY = params.aspectY == 1;
    bool skipWidth = false;
    // With both rules on, the actual proportions pick the side to change. For an aspect of 1 to 1,
    // a 200 by 100 rect gets a new width and becomes 100 by 100, while a 100 by 200 one gets a new
    // height instead. The zero checks guard the divisions.
    if (adjustX && adjustY) {
        const float width = rect.right - rect.left;
        const float height = rect.bottom - rect.top;
        if (height != 0 && width / height > params.aspect.xOff + params.aspect.xRel) adjustY = false;
        if (width != 0 && height / width > params.aspect.yOff + params.aspect.yRel) skipWidth = true;
    }
    const GUIRect& a = params.aspect;
    if (adjustX && !skipWidth) {
        const float height = rect.bottom - rect.top;
        // The width comes from the height, and its screen part from the screen's height; the
        // vertical rule below mirrors this.
        const float length = a.xRelScreen * screenHeight + a.xRel * height + a.xOff;
        const float half = a.xRelScreen * screenHeight / 2 + a.xRel * height / 2 + a.xOff;
        setLength(rect.left, rect.right, length, half, params.anchor & ANCHOR_LEFT, params.anchor & ANCHOR_HCENTER,
                  params.anchor & ANCHOR_RIGHT);
    }
    if (adjustY) {
        // Measured after the horizontal change, so the height follows the new width.
        const float width = rect.right - rect.left;
        const float length = a.yRelScreen * screenWidth + a.yRel * width + a.yOff;
        const float half = a.yRelScreen * screenWidth / 2 + a.yRel * width / 2 + a.yOff;
        setLength(rect.top, rect.bottom, length, half, params.anchor & ANCHOR_TOP, params.anchor & ANCHOR_VCENTER,
                  params.anchor & ANCHOR_BOTTOM);
    }
}

}  // namespace

void GUIWindowParams::computeRect(FloatRect& out, const FloatRect& parent) const {
    const float parentWidth = parent.right - parent.left;
    const float parentHeight = parent.bottom - parent.top;
    const float screenWidth = guiScreen().width;
    const float screenHeight = guiScreen().height;
    // For a parent from 100 to 300, xRel 0.5 and xOff 10 give 100 + 10 + 100 = 210. The right and
    // bottom edges are measured from the finished left and top ones, so those come first.
    out.left = position.xRelScreen * screenWidth + position.xRel * parentWidth + position.xOff + parent.left;
    out.top = position.yRelScreen * screenHeight + position.yRel * parentHeight + position.yOff + parent.top;
    out.right = size.xRelScreen * screenWidth + size.xRel * parentWidth + size.xOff + out.left;
    out.bottom = size.yRelScreen * screenHeight + size.yRel * parentHeight + size.yOff + out.top;
    adjustAspect(*this, out, screenWidth, screenHeight);
    // A negative length collapses to a point in the middle, so left 50 and right 30 both become 40
    // and callers never get crossed edges from finite input.
    if (out.left > out.right) out.left = out.right = (out.left + out.right) / 2;
    if (out.top > out.bottom) out.top = out.bottom = (out.top + out.bottom) / 2;
}

// Tells arrangeFill how much room a child takes once its aspect rules have acted, still as
// relative and offset parts. Only the relative and offset parts enter the calculation. A width of
// 0.5 in a 200 pixel reference is 100; if the rule makes it 60, xOff drops by 40 and xRel stays
// 0.5.
void GUIWindowParams::effectiveSize(GUIRect& out, const FloatRect& reference) const {
    out = size;
    const float width = reference.right - reference.left;
    const float height = reference.bottom - reference.top;
    FloatRect rect;
    rect.left = position.xRel * width + position.xOff + reference.left;
    rect.top = position.yRel * height + position.yOff + reference.top;
    rect.right = size.xRel * width + size.xOff + rect.left;
    rect.bottom = size.yRel * height + size.yOff + rect.top;
    const float oldWidth = rect.right - rect.left;
    const float oldHeight = rect.bottom - rect.top;
    GUIWindowParams plain = *this;
    plain.aspect.xRelScreen = plain.aspect.yRelScreen = 0;
    if (aspectX == 1) {
        const float length = plain.aspect.xRel * oldHeight + plain.aspect.xOff;
        setLength(rect.left, rect.right, length, plain.aspect.xRel * oldHeight / 2 + plain.aspect.xOff,
                  anchor & ANCHOR_LEFT, anchor & ANCHOR_HCENTER, anchor & ANCHOR_RIGHT);
    }
    if (aspectY == 1) {
        // Taken after the width rule, so with both rules set the height follows the new width.
        const float w = rect.right - rect.left;
        const float length = plain.aspect.yRel * w + plain.aspect.yOff;
        setLength(rect.top, rect.bottom, length, plain.aspect.yRel * w / 2 + plain.aspect.yOff, anchor & ANCHOR_TOP,
                  anchor & ANCHOR_VCENTER, anchor & ANCHOR_BOTTOM);
    }
    out.xOff += (rect.right - rect.left) - oldWidth;
    out.yOff += (rect.bottom - rect.top) - oldHeight;
}

// --- options ---

GUIOptions::GUIOptions() = default;
GUIOptions::~GUIOptions() = default;

// The members are default-built first, so the assignment finds a valid object to overwrite.
GUIOptions::GUIOptions(const GUIOptions& other) { *this = other; }

GUIOptions& GUIOptions::operator=(const GUIOptions& other) {
    // Assigning to itself would replace the layout manager with a fresh one and lose its offsets.
    if (this == &other) return *this;
    copyFlagsFrom(other);
    layoutParam = other.layoutParam;
    // Managers are not shared: the copy gets a new one of the same kind, with its own offsets back
    // at zero.
    setLayoutManagerLike(other.layoutManager.get());
    return *this;
}

// Leaves layoutParam and the layout manager alone; the assignment operator copies those itself. A
// new flag must be added here, or copies will lack it.
void GUIOptions::copyFlagsFrom(const GUIOptions& o) {
    visible = o.visible;
    enabled = o.enabled;
    drawSubwindows = o.drawSubwindows;
    useTextureCheck = o.useTextureCheck;
    textureCheckValue = o.textureCheckValue;
    activateParent = o.activateParent;
    canBringParentToFront = o.canBringParentToFront;
    canBringToFront = o.canBringToFront;
    mouseMove = o.mouseMove;
    moveParent = o.moveParent;
    drawInClientOnly = o.drawInClientOnly;
    usableForLayoutManager = o.usableForLayoutManager;
    inputToParent = o.inputToParent;
    inputIgnore = o.inputIgnore;
}

// A name that makeLayoutManager does not know, such as "NULL", leaves the window with no manager
// and destroys the one it had.
void GUIOptions::setLayoutManager(const std::wstring& name) {
    layoutManager = makeLayoutManager(name);
}

void GUIOptions::setLayoutManagerLike(const GUILayoutManager* other) {
    setLayoutManager(other ? other->kindName() : L"NULL");
}

void GUIOptions::read(const XMLNode& node) {
    readBoolInto(node, L"VISIBLE", visible);
    readBoolInto(node, L"ENABLED", enabled);
    readBoolInto(node, L"DRAW_SUBWINDOWS", drawSubwindows);
    readBoolInto(node, L"USE_TEXTURE_CHECK", useTextureCheck);
    // The cast keeps the low 8 bits, so 300 is stored as 44.
    if (const XMLAttribute* a = attribute(node, L"TEXTURE_CHECK_VALUE"))
        textureCheckValue = static_cast<uint8_t>(a->asInt());
    readBoolInto(node, L"ACTIVATE_PARENT", activateParent);
    readBoolInto(node, L"CAN_BRING_PARENT_TO_FRONT", canBringParentToFront);
    readBoolInto(node, L"CAN_BRING_TO_FRONT", canBringToFront);
    readBoolInto(node, L"MOUSE_MOVE", mouseMove);
    readBoolInto(node, L"MOVE_PARENT", moveParent);
    readBoolInto(node, L"DRAW_IN_CLIENT_ONLY", drawInClientOnly);
    readBoolInto(node, L"USABLE_FOR_LAYOUTMANAGER", usableForLayoutManager);
    if (const XMLAttribute* a = attribute(node, L"LAYOUTMANAGER")) setLayoutManager(a->value);
    if (const XMLAttribute* a = attribute(node, L"LAYOUT_PARAM")) layoutParam = a->value;
    readBoolInto(node, L"INPUT_TO_PARENT", inputToParent);
    if (const XMLAttribute* a = attribute(node, L"INPUT_IGNORE")) inputIgnore = a->asUnsigned();
}

// --- textures ---

GUITextureRef::GUITextureRef(Texture2D* texture) { reset(texture); }
GUITextureRef::GUITextureRef(const GUITextureRef& other) { reset(other.texture_); }
GUITextureRef& GUITextureRef::operator=(const GUITextureRef& other) {
    reset(other.texture_);
    return *this;
}
GUITextureRef::~GUITextureRef() { reset(); }

void GUITextureRef::reset(Texture2D* texture) {
    // Setting the same texture again leaves the count untouched.
    if (texture == texture_) return;
    // The new reference is taken before the old one is dropped, and texture_ is switched in
    // between, so the member does not point to a released texture while decRefCount runs.
    if (texture) texture->incRefCount();
    Texture2D* old = texture_;
    texture_ = texture;
    if (old) old->decRefCount();
}

// Takes alpha from the top byte: 0x80FF0000 is full red with an alpha of 128 / 255, about 0.5.
// D3DXCOLOR expects alpha last.
D3DXCOLOR colorFromArgb(uint32_t argb) {
    return D3DXCOLOR(((argb >> 16) & 0xFF) / 255.f, ((argb >> 8) & 0xFF) / 255.f, (argb & 0xFF) / 255.f,
                     ((argb >> 24) & 0xFF) / 255.f);
}

// The words combine as bits, and a blank string gives 0.
unsigned parseDrawTypeWords(const std::wstring& words) {
    unsigned modes = 0;
    for (const std::wstring& word : splitWords(words)) modes |= parseSpriteDrawMode(word);
    return modes;
}

void GUIDrawOptions::read(const XMLNode& node) {
    readDouble(node, L"ALPHA", alpha);
    readDouble(node, L"ACTIVE_BLEND", activeBlend);
    readDouble(node, L"INACTIVE_BLEND", inactiveBlend);
    if (const XMLAttribute* a = attribute(node, L"MODULATE_COLOR")) modulateColor = colorFromArgb(a->asHex());
    if (const XMLAttribute* a = attribute(node, L"EBENE")) layer = a->asUnsigned();
    readBoolInto(node, L"CROSSBLEND", crossBlend);
    readBoolInto(node, L"PLAY_ANI_ON_FOCUS", playAniOnFocus);
    readBoolInto(node, L"DRAW_USE_FRECT", drawUseFrect);
    if (const XMLNode* child = node.findChild(L"DRAW_TYPE")) drawType = readDrawType(*child);
    if (const XMLNode* child = node.findChild(L"SHAPE_DRAW_TYPE")) shapeDrawType = readDrawType(*child);
    if (const XMLNode* child = node.findChild(L"BACK_DRAW_TYPE")) backDrawType = readDrawType(*child);
    if (const XMLNode* child = node.findChild(L"FORE_DRAW_TYPE")) foreDrawType = readDrawType(*child);

    TextureManager* textures = guiTextureManager();
    // The node's own texture list is loaded first, so the slots below can name textures from it.
    if (textures) {
        if (const XMLNode* list = node.findChild(L"TEXTURE_2D_NODE")) textures->loadTextureList(*list);
    }
    const std::pair<const wchar_t*, GUITextureRef GUIDrawOptions::*> slots[] = {
        {L"TEX_NORMAL", &GUIDrawOptions::texNormal},         {L"TEX_MARK", &GUIDrawOptions::texMark},
        {L"TEX_PRESS", &GUIDrawOptions::texPress},           {L"TEX_PRESS_MARK", &GUIDrawOptions::texPressMark},
        {L"TEX_DISABLE", &GUIDrawOptions::texDisable},       {L"TEX_SHAPE", &GUIDrawOptions::texShape},
        {L"TEX_BACKGROUND", &GUIDrawOptions::texBackground}, {L"TEX_FOREGROUND", &GUIDrawOptions::texForeground}};
    // A missing attribute keeps the slot's texture, while a name that is not found clears it.
    for (const auto& slot : slots) {
        const XMLAttribute* a = attribute(node, slot.first);
        if (!a) continue;
        Texture2D* texture = textures ? textures->findTexture2D(a->value) : nullptr;
        (this->*slot.second).reset(texture);
    }
    const std::pair<const wchar_t*, std::shared_ptr<Texture2DAnimation> GUIDrawOptions::*> animations[] = {
        {L"ANI_NORMAL", &GUIDrawOptions::aniNormal},
        {L"ANI_MARK", &GUIDrawOptions::aniMark},
        {L"ANI_BACKGROUND", &GUIDrawOptions::aniBackground},
        {L"ANI_FOREGROUND", &GUIDrawOptions::aniForeground}};
    // The found animation is cloned, so setting frames through this record, as the progress bar
    // does, leaves other users of the name alone.
    for (const auto& slot : animations) {
        const XMLAttribute* a = attribute(node, slot.first);
        if (!a) continue;
        // An unknown name keeps the animation the record had.
        if (Texture2DAnimation* found = findTextureAnimation(Texture2DAnimation::sharedTextureManager(), a->value))
            this->*slot.second = ownAnimation(found->clone());
    }
}

// Copying a record copies only the shared pointers, so both records would step the same animation.
// This gives the record its own clones.
void GUIDrawOptions::cloneAnimations() {
    for (std::shared_ptr<Texture2DAnimation>* slot : {&aniNormal, &aniMark, &aniBackground, &aniForeground})
        if (*slot) *slot = ownAnimation((*slot)->clone());
}

// Takes over a reference the caller already holds, without adding one, and gives it back through
// decRefCount instead of delete. The null check is needed because a shared_ptr built with a
// deleter runs it even for a null pointer.
std::shared_ptr<Texture2DAnimation> ownAnimation(Texture2DAnimation* animation) {
    return std::shared_ptr<Texture2DAnimation>(animation, [](Texture2DAnimation* held) {
        if (held) held->decRefCount();
    });
}

// --- part masks ---

int32_t parsePartMask(const std::vector<std::wstring>& words, size_t first, size_t limit) {
    static const std::pair<const wchar_t*, int32_t> parts[] = {
        {L"POSITION", PART_POSITION}, {L"SIZE", PART_SIZE},         {L"TEXTURES", PART_TEXTURES},
        {L"TIMES", PART_TIMES},       {L"COLORS", PART_COLORS},     {L"TEXTIDS", PART_TEXTIDS},
        {L"OPTIONS", PART_OPTIONS},   {L"ANIMATION_GOALS", PART_ANIMATION_GOALS},
        {L"FONTSTYLES", PART_FONTSTYLES}, {L"DRAWTYPES", PART_DRAWTYPES}};
    // Words act from left to right: "ALL !SIZE" gives every bit but the size, whereas "!SIZE ALL"
    // gives all of them. Unknown words, "!ALL" among them, change nothing. The limit is an index
    // into words, not a count from first.
    uint32_t mask = 0;
    for (size_t i = first; i < words.size() && i < limit; ++i) {
        const std::wstring& word = words[i];
        if (word == L"ALL") {
            mask = 0xFFFFFFFFu;
            continue;
        }
        const bool clear = !word.empty() && word[0] == L'!';
        const std::wstring bare = clear ? word.substr(1) : word;
        for (const auto& part : parts) {
            if (bare != part.first) continue;
            if (clear) mask &= ~static_cast<uint32_t>(part.second);
            else mask |= static_cast<uint32_t>(part.second);
        }
    }
    return static_cast<int32_t>(mask);
}

// The first word is the template's name and the rest its part mask: "Frame ALL !SIZE" names Frame
// without its size. A name alone gives the mask 0, and blank text returns the default reference.
GUITemplateRef GUITemplateRef::parse(const std::wstring& value) {
    GUITemplateRef reference;
    const std::vector<std::wstring> words = splitWords(value);
    if (words.empty()) return reference;
    reference.name = words[0];
    reference.parts = parsePartMask(words, 1, words.size());
    return reference;
}

}  // namespace Velkor
