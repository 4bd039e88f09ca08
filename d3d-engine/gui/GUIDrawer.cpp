/*
 * Paints a window's stacked texture layers through one shared sprite batch and shifts its
 * rectangle along random paths. XML attributes supply tints, angles, distances and speeds, mostly
 * as ranges from which targets are drawn at random. Time and output are separate: update()
 * advances a drawer's angle or tint or a mover's position, while draw() and apply() use the state
 * it left. Plain animated variants run one interpolated leg after another; the Catmull variants
 * slide a four-point window along a spline. Drawing needs setGuiSprite() first, since without a
 * sprite the layers are skipped.
 */
#include "GUIDrawer.h"

#include "GUIRecords.h"
#include "GUIWindow.h"
#include "Random.h"
#include "Sprite.h"
#include "SpriteLayout.h"
#include "TextureAnimation.h"
#include "XMLNode.h"

#include <cmath>
#include <cwchar>

namespace Velkor {

namespace {

// Borrowed pointer: nothing here deletes it, so the owner must keep the sprite alive until another
// one, or null, is set.
BaseSprite* spriteForGui = nullptr;

// A word that doesn't parse becomes 0 and still takes its place in the list, because wcstod's end
// pointer isn't checked.
std::vector<float> readNumbers(const XMLAttribute& attribute) {
    std::vector<float> numbers;
    for (const std::wstring& word : splitWords(attribute.value))
        numbers.push_back(static_cast<float>(std::wcstod(word.c_str(), nullptr)));
    return numbers;
}

// Reads one or two hexadecimal ARGB words. A single word sets both ends, which pins the colour; a
// missing or empty attribute leaves the caller's defaults alone.
void readColourRange(const XMLNode& node, const wchar_t* key, D3DXCOLOR& first, D3DXCOLOR& second) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    const std::vector<std::wstring> words = splitWords(attribute->value);
    if (words.empty()) return;
    first = colorFromArgb(static_cast<uint32_t>(std::wcstoul(words[0].c_str(), nullptr, 16)));
    second = words.size() > 1 ? colorFromArgb(static_cast<uint32_t>(std::wcstoul(words[1].c_str(), nullptr, 16)))
                              : first;
}

float randomIn(const float range[2]) { return kissRandomRangeF(range[0], range[1]); }

// Runs from p1 at s = 0 to p2 at s = 1; p0 and p3 only bend the curve. At s = 1 the terms of p0,
// p1 and p3 cancel, leaving 2 * p2 * 0.5. Callers rely on this to shift their points by one
// without a visible jump.
template <class T>
T catmullRom(const T& p0, const T& p1, const T& p2, const T& p3, float s) {
    const float s2 = s * s, s3 = s2 * s;
    return (p1 * 2.f + (p2 - p0) * s + (p0 * 2.f - p1 * 5.f + p2 * 4.f - p3) * s2 +
            (p1 * 3.f - p0 - p2 * 3.f + p3) * s3) *
           0.5f;
}

// These two carry a colour through the spline as four independent channels. The curve can swing
// beyond its end points, so a channel may leave 0..1 until packColor clamps it.
D3DXVECTOR4 asVector(const D3DXCOLOR& c) { return D3DXVECTOR4(c.r, c.g, c.b, c.a); }
D3DXCOLOR asColour(const D3DXVECTOR4& v) { return D3DXCOLOR(v.x, v.y, v.z, v.w); }

// A null texture is a normal case and draws nothing, so callers can pass optional layers
// unchecked.
void drawLayer(Texture2D* texture, const SpritePlacement& placement, const GUIDrawType& type, const D3DXCOLOR& colour) {
    BaseSprite* sprite = guiSprite();
    if (!sprite || !texture) return;
    const D3DCOLOR packed = packColor(colour);
    sprite->DrawTexturePlaced(texture, nullptr, &placement, &type.x, &type.y, &packed);
}

// An animation when there is one, else the texture.
void drawLayer(const std::shared_ptr<Texture2DAnimation>& animation, Texture2D* texture,
               const SpritePlacement& placement, const GUIDrawType& type, const D3DXCOLOR& colour) {
    BaseSprite* sprite = guiSprite();
    if (!sprite) return;
    if (animation) animation->drawTiled(*sprite, placement, type.x, type.y, packColor(colour));
    else drawLayer(texture, placement, type, colour);
}

}  // namespace

void setGuiSprite(BaseSprite* sprite) { spriteForGui = sprite; }
BaseSprite* guiSprite() { return spriteForGui; }

// The negated test also sends NaN to 0, which would otherwise reach the integer cast. Rounding
// example: 0.5 gives 127.5 + 0.5 = 128, or 0x80.
uint32_t packColor(const D3DXCOLOR& c) {
    const auto channel = [](float v) -> uint32_t {
        if (v >= 1) return 255;
        if (!(v > 0)) return 0;
        return static_cast<uint32_t>(v * 255 + 0.5f);
    };
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

// Leaves range untouched when the key is absent or empty, so callers must fill in defaults first.
// The single number 5 gives 5..5, and numbers after the second are ignored.
void readRange(const XMLNode& node, const wchar_t* key, float range[2]) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    const std::vector<float> numbers = readNumbers(*attribute);
    if (numbers.empty()) return;
    range[0] = numbers[0];
    range[1] = numbers.size() > 1 ? numbers[1] : numbers[0];
}

// --- drawers ---

GUIWindowDrawer::GUIWindowDrawer(const XMLNode& node) {
    if (const XMLAttribute* a = node.findAttribute(L"ROTATION")) rotation = a->asFloat();
    if (const XMLAttribute* a = node.findAttribute(L"COLOR")) colour = colorFromArgb(a->asHex());
    // The centre is a fraction of the rectangle. One number serves both axes and two are taken as
    // they stand; a third divides both, and a fourth divides y on its own. So 16, 8, 32 gives
    // (0.5, 0.25), while 16, 8, 32, 64 gives (0.5, 0.125).
    if (const XMLAttribute* a = node.findAttribute(L"ROT_CENTER_REL")) {
        const std::vector<float> n = readNumbers(*a);
        // Divisors of 0 leave the fraction undivided.
        const auto over = [](float value, float divisor) { return divisor != 0 ? value / divisor : value; };
        if (n.size() == 1) rotationCentre = D3DXVECTOR2(n[0], n[0]);
        else if (n.size() == 2) rotationCentre = D3DXVECTOR2(n[0], n[1]);
        else if (n.size() == 3) rotationCentre = D3DXVECTOR2(over(n[0], n[2]), over(n[1], n[2]));
        else if (n.size() >= 4) rotationCentre = D3DXVECTOR2(over(n[0], n[2]), over(n[1], n[3]));
    }
}

void GUIWindowDrawer::draw(GUIWindow& window, const FloatRect& rect) {
    const GUIDrawOptions& options = window.getDrawOptions();
    const double alpha = window.getAlphaInTree();
    // Goes through the virtual getColor(), so an animated tint is picked up here. Drawer tint,
    // window modulation and the alpha inherited through the tree all multiply.
    const D3DXCOLOR base = getColor();
    const D3DXCOLOR& modulate = options.modulateColor;
    const D3DXCOLOR c(base.r * modulate.r, base.g * modulate.g, base.b * modulate.b,
                      static_cast<float>(base.a * modulate.a * alpha));
    // One placement serves all layers, which keeps them aligned while the window rotates.
    const SpritePlacement placement(rect, rotation, rotationCentre, 1);

    // Background first: the batch draws in submission order, later on top.
    drawLayer(options.aniBackground, options.getBackgroundTexture(), placement, options.backDrawType, c);
    if (window.isEnabledUpward()) {
        // With activateParent the parent's hover fade is used, so parts of a composite window
        // light up together with it.
        const GUIWindow* fader = window.getOptions().activateParent && window.getParent() ? window.getParent() : &window;
        const float hover = static_cast<float>(fader->getHoverFade());
        // With crossBlend the normal look fades out as the mark fades in: alpha 0.8 and hover 0.25
        // give 0.6 and 0.2. Without it the normal look keeps its full alpha and the mark is laid
        // over it.
        const float normalAlpha = options.crossBlend ? c.a * (1 - hover) : c.a;
        if (normalAlpha != 0)
            drawLayer(options.aniNormal, options.getNormalTexture(), placement, options.drawType,
                      D3DXCOLOR(c.r, c.g, c.b, normalAlpha));
        const float markAlpha = c.a * hover;
        if (markAlpha != 0)
            drawLayer(options.aniMark, options.getMarkTexture(), placement, options.drawType,
                      D3DXCOLOR(c.r, c.g, c.b, markAlpha));
    } else {
        // A disabled window shows no hover mark. Its own disabled texture wins even over a normal
        // animation; lacking one, it keeps the normal look.
        if (options.texDisable) drawLayer(options.texDisable.get(), placement, options.drawType, c);
        else drawLayer(options.aniNormal, options.getNormalTexture(), placement, options.drawType, c);
    }
    drawLayer(options.aniForeground, options.getForegroundTexture(), placement, options.foreDrawType, c);
}

// Without a shape texture the full look stands in for the shape. With one, the drawer's own tint
// is left out and only modulation and tree alpha apply.
void GUIWindowDrawer::drawShape(GUIWindow& window, const FloatRect& rect) {
    const GUIDrawOptions& options = window.getDrawOptions();
    if (!options.texShape) {
        draw(window, rect);
        return;
    }
    const SpritePlacement placement(rect, rotation, rotationCentre, 1);
    D3DXCOLOR c = options.modulateColor;
    c.a = static_cast<float>(c.a * window.getAlphaInTree());
    drawLayer(options.texShape.get(), placement, options.shapeDrawType, c);
}

// The base constructor has already read the starting angle. The ranges must be read before the
// first pick, which draws from minRange because useMax starts false.
GUIWindowDrawerRotation::GUIWindowDrawerRotation(const XMLNode& node) : GUIWindowDrawer(node) {
    readRange(node, L"ROTATION_MIN", minRange);
    readRange(node, L"ROTATION_MAX", maxRange);
    if (const XMLAttribute* a = node.findAttribute(L"ROTATION_SPEED")) motion.speed = a->asFloat();
    motion.active = true;
    motion.start = motion.end = motion.current = rotation;
    motion.progress = 1;
    pickNextRotation();
}

// A copy starts from the source's present angle but picks its own target, so clones drift apart
// instead of turning in step. The ranges must be copied before that pick, or it would draw from
// the 0..0 defaults.
GUIWindowDrawerRotation::GUIWindowDrawerRotation(const GUIWindowDrawerRotation& other)
    : GUIWindowDrawer(other), motion(other.motion), useMax(other.useMax) {
    for (int i = 0; i < 2; ++i) {
        minRange[i] = other.minRange[i];
        maxRange[i] = other.maxRange[i];
    }
    pickNextRotation();
}

// Each leg starts at the present angle, so changing target causes no jump. Flipping useMax makes
// targets alternate between the two ranges, giving a swing to and fro.
void GUIWindowDrawerRotation::pickNextRotation() {
    const float target = randomIn(useMax ? maxRange : minRange);
    motion.start = motion.current;
    motion.progress = 0;
    motion.end = target;
    motion.setProgress(0);
    useMax = !useMax;
}

void GUIWindowDrawerRotation::update(double seconds) {
    motion.update(static_cast<float>(seconds));
    if (motion.progress >= 1) pickNextRotation();
    rotation = motion.current;
}

// The configured angle becomes path[0], which only shapes the curve's entry; after the first
// update the angle lies on the stretch from path[1] to path[2]. The three random points come from
// the min, max and min ranges in turn.
GUIWindowDrawerRotationCatmull::GUIWindowDrawerRotationCatmull(const XMLNode& node) : GUIWindowDrawer(node) {
    readRange(node, L"ROTATION_MIN", minRange);
    readRange(node, L"ROTATION_MAX", maxRange);
    float speed[2] = {1, 1};
    readRange(node, L"ROTATION_SPEED", speed);
    // Speed is drawn once and kept for the drawer's lifetime.
    pathSpeed = speed[0] == speed[1] ? speed[0] : randomIn(speed);
    path[0] = rotation;
    for (int i = 1; i < 4; ++i) path[i] = randomRotation();
}

float GUIWindowDrawerRotationCatmull::randomRotation() {
    const float value = randomIn(useMax ? maxRange : minRange);
    useMax = !useMax;
    return value;
}

void GUIWindowDrawerRotationCatmull::update(double seconds) {
    pathParameter += pathSpeed * static_cast<float>(seconds);
    // After the shift, path[1] is the old path[2], exactly where the finished stretch ended, so
    // the motion stays continuous. Surplus time is dropped: 0.95 + 0.1 restarts at 0, not 0.05,
    // and a long frame advances by one stretch at most.
    if (pathParameter >= 1) {
        path[0] = path[1];
        path[1] = path[2];
        path[2] = path[3];
        path[3] = randomRotation();
        pathParameter = 0;
    }
    rotation = catmullRom(path[0], path[1], path[2], path[3], pathParameter);
}

// useMin starts false, so the first target comes from the COLOR_MAX pair, the reverse of the
// rotation drawer's order.
GUIWindowDrawerColor::GUIWindowDrawerColor(const XMLNode& node) : GUIWindowDrawer(node) {
    readColourRange(node, L"COLOR_MIN", minColourA, minColourB);
    readColourRange(node, L"COLOR_MAX", maxColourA, maxColourB);
    if (const XMLAttribute* a = node.findAttribute(L"SPEED")) motion.speed = a->asFloat();
    motion.active = true;
    motion.start = motion.end = motion.current = colour;
    motion.progress = 1;
    pickNextColor();
}

// As with rotation, the copy keeps the present colour and heads for a target of its own.
GUIWindowDrawerColor::GUIWindowDrawerColor(const GUIWindowDrawerColor& other)
    : GUIWindowDrawer(other),
      minColourA(other.minColourA),
      minColourB(other.minColourB),
      maxColourA(other.maxColourA),
      maxColourB(other.maxColourB),
      motion(other.motion),
      useMin(other.useMin) {
    pickNextColor();
}

void GUIWindowDrawerColor::pickNextColor() {
    // One t blends the whole pair, so the target is a mix of the two given colours rather than a
    // separate random value per channel.
    const float t = kissRandomRangeF(0, 1);
    const D3DXCOLOR target = useMin ? interpolateValue(minColourA, minColourB, t)
                                    : interpolateValue(maxColourA, maxColourB, t);
    motion.start = motion.current;
    motion.progress = 0;
    motion.end = target;
    motion.setProgress(0);
    useMin = !useMin;
}

void GUIWindowDrawerColor::update(double seconds) {
    motion.update(static_cast<float>(seconds));
    if (motion.progress >= 1) pickNextColor();
    colour = motion.current;
}

// Same scheme as the rotation spline: the configured colour is path[0] and only bends the start,
// and the random points alternate between the max and min pairs, max first.
GUIWindowDrawerColorCatmull::GUIWindowDrawerColorCatmull(const XMLNode& node) : GUIWindowDrawer(node) {
    readColourRange(node, L"COLOR_MIN", minColourA, minColourB);
    readColourRange(node, L"COLOR_MAX", maxColourA, maxColourB);
    float speed[2] = {1, 1};
    readRange(node, L"SPEED", speed);
    pathSpeed = speed[0] == speed[1] ? speed[0] : randomIn(speed);
    path[0] = colour;
    for (int i = 1; i < 4; ++i) path[i] = randomPathColor();
}

D3DXCOLOR GUIWindowDrawerColorCatmull::randomPathColor() {
    const float t = kissRandomRangeF(0, 1);
    const D3DXCOLOR value = useMin ? interpolateValue(minColourA, minColourB, t)
                                   : interpolateValue(maxColourA, maxColourB, t);
    useMin = !useMin;
    return value;
}

void GUIWindowDrawerColorCatmull::update(double seconds) {
    pathParameter += pathSpeed * static_cast<float>(seconds);
    if (pathParameter >= 1) {
        path[0] = path[1];
        path[1] = path[2];
        path[2] = path[3];
        path[3] = randomPathColor();
        pathParameter = 0;
    }
    colour = asColour(catmullRom(asVector(path[0]), asVector(path[1]), asVector(path[2]), asVector(path[3]),
                                 pathParameter));
}

// The match is exact and case-sensitive. The result comes from new, and the caller must take
// ownership.
GUIWindowDrawer* createWindowDrawer(const XMLNode& node) {
    const XMLAttribute* type = node.findAttribute(L"TYPE");
    const std::wstring kind = type ? type->value : std::wstring();
    if (kind == L"ROTATION") return new GUIWindowDrawerRotation(node);
    if (kind == L"ROTATION_CATMULL") return new GUIWindowDrawerRotationCatmull(node);
    if (kind == L"COLOR") return new GUIWindowDrawerColor(node);
    if (kind == L"COLOR_CATMULL") return new GUIWindowDrawerColorCatmull(node);
    return new GUIWindowDrawer(node);
}

// --- movers ---

GUIWindowMover::GUIWindowMover(const XMLNode& node) {
    readRange(node, L"TIME_FAKTOR", timeFactorRange);
    readRange(node, L"WINKEL_START", startAngleRange);
    readRange(node, L"WINKEL_DELTA", angleDeltaRange);
    readRange(node, L"DISTANCE", distanceRange);
    readRange(node, L"DISTANCE_REL", relativeDistanceRange);
    offset.active = true;
    startWandering();
}

// The copied angle is replaced at once by startWandering(), so a clone wanders its own way. The
// ranges must be in place before that call, since it draws from them.
GUIWindowMover::GUIWindowMover(const GUIWindowMover& other)
    : offset(other.offset),
      angle(other.angle) {
    for (int i = 0; i < 2; ++i) {
        distanceRange[i] = other.distanceRange[i];
        relativeDistanceRange[i] = other.relativeDistanceRange[i];
        angleDeltaRange[i] = other.angleDeltaRange[i];
        startAngleRange[i] = other.startAngleRange[i];
        timeFactorRange[i] = other.timeFactorRange[i];
    }
    startWandering();
}

// The angle must be chosen before randomOffset(), which reads it. offset.start is left alone, so a
// copy keeps the one it took over. The speed drawn here holds for all later legs.
void GUIWindowMover::startWandering() {
    angle = randomIn(startAngleRange);
    offset.speed = randomIn(timeFactorRange);
    offset.setProgress(0);
    offset.end = randomOffset();
}

// Returns pixels in x and y, and fractions of the reference size in z and w, both turned by the
// same angle. The factor converts degrees to radians. Angle 0 with distance 10 gives (0, 10);
// angle 90 gives about (-10, 0).
D3DXVECTOR4 GUIWindowMover::randomOffset() const {
    const float distance = randomIn(distanceRange);
    const float relative = randomIn(relativeDistanceRange);
    D3DXMATRIX turn;
    D3DXMatrixRotationZ(&turn, angle * 0.017453292f);
    D3DXVECTOR2 pixels(0, distance), fractions(0, relative);
    D3DXVec2TransformCoord(&pixels, &pixels, &turn);
    D3DXVec2TransformCoord(&fractions, &fractions, &turn);
    return D3DXVECTOR4(pixels.x, pixels.y, fractions.x, fractions.y);
}

void GUIWindowMover::update(double seconds) {
    offset.update(static_cast<float>(seconds));
    if (offset.progress >= 1) {
        offset.start = offset.current;
        offset.progress = 0;
        offset.setProgress(0);
        // Turn first, then draw the new end, because randomOffset() uses the current angle. The
        // default delta of 135 to 225 degrees points roughly back the other way, which keeps the
        // window swinging around home.
        angle += randomIn(angleDeltaRange);
        offset.end = randomOffset();
    }
}

// Both edges of an axis move by the same amount, so the size is kept. An offset of 4 pixels plus
// 0.1 of a 200 wide reference shifts the rectangle by 24.
void GUIWindowMover::apply(FloatRect& rect, const FloatRect& reference) const {
    const D3DXVECTOR4& o = offset.current;
    const float dx = o.x + o.z * (reference.right - reference.left);
    const float dy = o.y + o.w * (reference.bottom - reference.top);
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

// The base constructor has already read the ranges and drawn the start angle used for path[0].
// From here on path replaces the inherited offset, which this class's update() and apply() don't
// touch. A clone copies the path and so follows the same curve until new points are drawn.
GUIWindowMoverCatmull::GUIWindowMoverCatmull(const XMLNode& node) : GUIWindowMover(node) {
    path[0] = randomOffset();
    for (int i = 1; i < 4; ++i) {
        angle += randomIn(angleDeltaRange);
        path[i] = randomOffset();
    }
    pathSpeed = randomIn(timeFactorRange);
    pathParameter = 0;
}

void GUIWindowMoverCatmull::update(double seconds) {
    pathParameter += pathSpeed * static_cast<float>(seconds);
    if (pathParameter >= 1) {
        pathParameter = 0;
        // Only the newest point depends on the angle, so it has to be advanced before path[3] is
        // drawn; the older points just move down.
        angle += randomIn(angleDeltaRange);
        path[0] = path[1];
        path[1] = path[2];
        path[2] = path[3];
        path[3] = randomOffset();
    }
}

// The spline is evaluated here, not in update(), so repeated calls between updates give the same
// shift.
void GUIWindowMoverCatmull::apply(FloatRect& rect, const FloatRect& reference) const {
    const D3DXVECTOR4 o = catmullRom(path[0], path[1], path[2], path[3], pathParameter);
    const float dx = o.x + o.z * (reference.right - reference.left);
    const float dy = o.y + o.w * (reference.bottom - reference.top);
    rect.left += dx;
    rect.right += dx;
    rect.top += dy;
    rect.bottom += dy;
}

// As with drawers, the caller owns the returned object.
GUIWindowMover* createWindowMover(const XMLNode& node) {
    const XMLAttribute* type = node.findAttribute(L"TYPE");
    if (type && type->value == L"CATMULL") return new GUIWindowMoverCatmull(node);
    return new GUIWindowMover(node);
}

}  // namespace Velkor
