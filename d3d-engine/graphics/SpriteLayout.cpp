/*
 * Turns a source rectangle and a destination into drawable pieces appended to the caller's list.
 * The destination, a placed box or a plain rectangle, is first reduced to a Frame; a Splitter then
 * measures the source against it and emits pieces through piece(), which maps offsets in the frame
 * to screen positions. The split functions share these rules and differ in how they combine them:
 * two may append the pieces of several rules, the third takes the first that applies. The matrix
 * and quad helpers place a single box.
 */
#include "SpriteLayout.h"

#include <cmath>
#include <cwctype>

namespace Velkor {

// The name is upper-cased before the prefix test, so "sdp_repeat" loses its first four letters,
// matches REPEAT and gives 2. One name is looked up at a time; a combination such as "SCALE|CLAMP"
// matches nothing and gives 0.
unsigned parseSpriteDrawMode(const std::wstring& name) {
    std::wstring upper;
    for (wchar_t c : name) upper += static_cast<wchar_t>(std::towupper(c));
    if (upper.rfind(L"SDP_", 0) == 0) upper.erase(0, 4);
    static const struct {
        const wchar_t* name;
        unsigned value;
    } kModes[] = {{L"SCALE", SDP_SCALE},           {L"REPEAT", SDP_REPEAT},         {L"STRETCH", SDP_STRETCH},
                  {L"ALIGN_FRONT", SDP_ALIGN_FRONT}, {L"ALIGN_BACK", SDP_ALIGN_BACK}, {L"CLAMP", SDP_CLAMP},
                  {L"STRETCH_NUMBER", SDP_STRETCH_NUMBER}, {L"REPEAT_INT", SDP_REPEAT_INT}};
    for (const auto& mode : kModes)
        if (upper == mode.name) return mode.value;
    return 0;
}

SpritePlacement::SpritePlacement(const FloatRect& rect, const float& angleDegrees, const D3DXVECTOR2& pivot,
                                 const unsigned& flags)
    : x(rect.left), y(rect.top), width(rect.right - rect.left), height(rect.bottom - rect.top), pivotX(pivot.x),
      pivotY(pivot.y), angle(angleDegrees), pivotFlags(flags) {}

// Rebuilds a box from a piece: 50 source texels at scale 2 become a width of 100, and a negative
// scale becomes a negative, mirrored width. pivotFlags stay 0, so the pivot counts as an offset
// from the box's own corner.
SpritePlacement SpritePlacement::fromTile(const SpriteTile& tile) {
    SpritePlacement p;
    p.x = tile.position.x;
    p.y = tile.position.y;
    p.width = static_cast<float>(tile.source.right - tile.source.left) * tile.scale.x;
    p.height = static_cast<float>(tile.source.bottom - tile.source.top) * tile.scale.y;
    p.pivotX = tile.pivot.x;
    p.pivotY = tile.pivot.y;
    p.angle = tile.angle * 57.295776f;
    return p;
}

// The flags are applied in this order because a later step uses the pivot left by the earlier
// ones. With x 100, width 50 and a relative pivot of 0.5 the pivot becomes 25;
// PIVOT_POSITION_IS_PIVOT then moves the corner to 75, so that the pivot lands on 100. The box
// turns about the pivot first and is moved last.
D3DXMATRIX* computeSpriteMatrix(D3DXMATRIX* out, const SpritePlacement& p) {
    D3DXVECTOR2 pivot(p.pivotX, p.pivotY);
    D3DXVECTOR2 position(p.x, p.y);
    if (p.pivotFlags & PIVOT_RELATIVE) pivot = D3DXVECTOR2(p.pivotX * p.width, p.pivotY * p.height);
    if (p.pivotFlags & PIVOT_ABSOLUTE) pivot = pivot - position;
    if (p.pivotFlags & PIVOT_POSITION_IS_PIVOT) position = position - pivot;
    return D3DXMatrixTransformation2D(out, nullptr, 0.0f, nullptr, &pivot, p.angle * 0.017453292f, &position);
}

My2DQuad* buildSpriteQuad(My2DQuad* out, const SpritePlacement& p) {
    D3DXMATRIX m;
    computeSpriteMatrix(&m, p);
    // A negative width or height puts these corners on the other side of the origin, which is how
    // mirroring comes out.
    const D3DXVECTOR2 corners[4] = {{0, 0}, {p.width, 0}, {p.width, p.height}, {0, p.height}};
    float points[4][2];
    for (int i = 0; i < 4; ++i) {
        D3DXVECTOR2 v;
        D3DXVec2TransformCoord(&v, &corners[i], &m);
        points[i][0] = v.x;
        points[i][1] = v.y;
    }
    *out = My2DQuad(points);
    return out;
}

namespace {

// The destination as an origin, two unit axes and an extent.
struct Frame {
    D3DXVECTOR2 origin;
    D3DXVECTOR2 axisX{1, 0};
    D3DXVECTOR2 axisY{0, 1};
    float width = 0, height = 0;
    float angle = 0; // radians
};

// The origin is transformed as a point and the axes as directions, so the translation reaches the
// origin alone. Turned by 90 degrees, axisX becomes (0, 1) and axisY (-1, 0). The pivot's effect
// is already in the origin, so the pieces need no pivot of their own.
Frame frameOf(const SpritePlacement& p) {
    D3DXMATRIX m;
    computeSpriteMatrix(&m, p);
    Frame f;
    const D3DXVECTOR2 zero, unitX(1, 0), unitY(0, 1);
    D3DXVec2TransformCoord(&f.origin, &zero, &m);
    D3DXVec2TransformNormal(&f.axisX, &unitX, &m);
    D3DXVec2TransformNormal(&f.axisY, &unitY, &m);
    f.width = p.width;
    f.height = p.height;
    f.angle = p.angle * 0.017453292f;
    return f;
}

Frame frameOf(const FloatRect& r) {
    Frame f;
    f.origin = D3DXVECTOR2(r.left, r.top);
    f.width = r.right - r.left;
    f.height = r.bottom - r.top;
    return f;
}

int truncated(float v) { return static_cast<int>(v); }
int rounded(float v) { return static_cast<int>(v + 0.5f); }

struct Splitter {
    std::vector<SpriteTile>& out;
    const Frame& f;
    const RECT& src;
    float sw, sh;

    // a and b run along the frame's axes: in a box turned by 90 degrees, a larger a lies further
    // down the screen. cutRight and cutBottom are texture coordinates, not lengths; -1 leaves that
    // edge of the source alone.
    void piece(float a, float b, float scaleX, float scaleY, int cutRight = -1, int cutBottom = -1) {
        SpriteTile t;
        t.source = src;
        if (cutRight >= 0) t.source.right = cutRight;
        if (cutBottom >= 0) t.source.bottom = cutBottom;
        t.angle = f.angle;
        t.scale = D3DXVECTOR2(scaleX, scaleY);
        t.position = f.origin + f.axisX * a + f.axisY * b;
        out.push_back(t);
    }

    // FRONT wins when both flags are set, and neither means centred: with 40 free the offsets are
    // 0, 40 and 20. For a mirrored extent the free space is negative and the ends swap, so FRONT
    // still means the smaller coordinate on the axis.
    static float alignOffset(unsigned mode, float freeSpace, float extent) {
        if (mode & SDP_ALIGN_FRONT) return extent < 0 ? freeSpace : 0.0f;
        if (mode & SDP_ALIGN_BACK) return extent < 0 ? 0.0f : freeSpace;
        return freeSpace / 2;
    }

    // Keeps the texels at their own size and cuts nothing: a source 80 wide, centred in a box of
    // 50, starts at -15 and hangs over on both sides.
    void clamp(unsigned h, unsigned v) {
        const float fx = (h & SDP_ALIGN_BACK) ? 1.0f : 0.5f;
        const float fy = (v & SDP_ALIGN_BACK) ? 1.0f : 0.5f;
        piece((f.width - sw) * fx, (f.height - sh) * fy, 1, 1);
    }

    // Fits the whole source into the box with one factor, the smaller of the two. A 100 by 50
    // source in a 200 by 200 box has factors 2 and 4: drawn at 2 it fills the width, and the 100
    // left over vertically goes to alignOffset.
    void stretch(unsigned h, unsigned v) {
        const float kx = std::fabs(f.width / sw), ky = std::fabs(f.height / sh);
        const float s = ky < kx ? ky : kx;
        const float scaleX = f.width < 0 ? -s : s, scaleY = f.height < 0 ? -s : s;
        if (ky < kx)
            piece(alignOffset(h, f.width - sw * scaleX, f.width), 0, scaleX, scaleY);
        else
            piece(0, alignOffset(v, f.height - sh * scaleY, f.height), scaleX, scaleY);
    }

    // Rules for numbers of pieces along both axes; false when no pair matched.
    bool pairRule(unsigned h, unsigned v) {
        const float wR = f.width / sw, hR = f.height / sh;
        const int nx = truncated(wR), ny = truncated(hR);
        // The rest is in texels and is raised to 1 when below one half. That keeps its rounded
        // value at 1 or more, which the divisions for cutScaleX and cutScaleY need.
        auto cut = [](float fraction, float size) {
            float rest = fraction * size;
            if (rest < 0.5f) rest = 1;
            return rest;
        };
        const float rw = cut(wR - nx, sw), rh = cut(hR - ny, sh);
        const int cutRight = src.left + rounded(rw), cutBottom = src.top + rounded(rh);
        // The cut falls on whole texels and the scale makes up the difference: a rest of 33.4
        // takes 33 texels at about 1.012, so the strip still ends at the box's edge.
        const float cutScaleX = rw / rounded(rw), cutScaleY = rh / rounded(rh);
        if ((h & SDP_SCALE) && (v & SDP_SCALE)) {
            piece(0, 0, wR, hR);
        } else if ((h & SDP_REPEAT) && (v & SDP_REPEAT)) {
            // Whole pieces come first, then the cut right column, the cut bottom row and the
            // corner. A 250 by 120 box over a 100 by 100 source gives 2 + 1 + 2 + 1 = 6 pieces.
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) piece(i * sw, j * sh, 1, 1);
            for (int j = 0; j < ny; ++j) piece(nx * sw, j * sh, cutScaleX, 1, cutRight);
            for (int i = 0; i < nx; ++i) piece(i * sw, ny * sh, 1, cutScaleY, -1, cutBottom);
            piece(nx * sw, ny * sh, cutScaleX, cutScaleY, cutRight, cutBottom);
        } else if ((h & SDP_SCALE) && (v & SDP_REPEAT)) {
            for (int j = 0; j < ny; ++j) piece(0, j * sh, wR, 1);
            piece(0, ny * sh, wR, cutScaleY, -1, cutBottom);
        } else if ((h & SDP_REPEAT) && (v & SDP_SCALE)) {
            for (int i = 0; i < nx; ++i) piece(i * sw, 0, 1, hR);
            piece(nx * sw, 0, cutScaleX, hR, cutRight);
        } else if ((h & SDP_REPEAT_INT) && (v & SDP_REPEAT_INT)) {
            // The count is rounded and the pieces are resized to fill the box exactly: 250 over
            // 100 gives 3 pieces of 83.3. A count of 0 draws nothing although the rule has
            // matched, and leaving early avoids dividing by it.
            const int mx = rounded(wR), my = rounded(hR);
            if (mx == 0 || my == 0) return true;
            const float stepX = f.width / mx, stepY = f.height / my;
            for (int j = 0; j < my; ++j)
                for (int i = 0; i < mx; ++i) piece(i * stepX, j * stepY, stepX / sw, stepY / sh);
        } else if ((h & SDP_SCALE) && (v & SDP_REPEAT_INT)) {
            const int my = rounded(hR);
            if (my == 0) return true;
            const float stepY = f.height / my;
            for (int j = 0; j < my; ++j) piece(0, j * stepY, wR, stepY / sh);
        } else if ((h & SDP_REPEAT_INT) && (v & SDP_SCALE)) {
            const int mx = rounded(wR);
            if (mx == 0) return true;
            const float stepX = f.width / mx;
            for (int i = 0; i < mx; ++i) piece(i * stepX, 0, stepX / sw, hR);
        } else {
            return false;
        }
        return true;
    }

    // One axis scaled exactly, the other repeated with the same factor.
    void stretchNumberAcross() {
        // The width sets the factor for both axes. A 100 by 50 source in a 200 by 250 box is drawn
        // at 2, so a piece is 100 tall and q is 2.5: whole pieces at 0 and 100, then one cut to 25
        // source rows at 200.
        const float sx = f.width / sw, sy = sx;
        const float q = (f.height / sh) / sy;
        const int n = truncated(q);
        const float step = sh * sy;
        for (int k = 0; k < n; ++k) piece(0, k * step, sx, sy);
        piece(0, n * step, sx, sy, -1, src.top + truncated((q - n) * sh));
    }

    void stretchNumberDown() {
        const float sy = f.height / sh, sx = sy;
        const float q = (f.width / sw) / sx;
        const int n = truncated(q);
        const float step = sw * sx;
        for (int k = 0; k < n; ++k) piece(k * step, 0, sx, sy);
        piece(n * step, 0, sx, sy, src.left + truncated((q - n) * sw));
    }
};

// Guards the divisions by the source's width and height in Splitter.
bool emptySource(const RECT& source) { return source.right == source.left || source.bottom == source.top; }

} // namespace

// The rules are tested one after another and several may add pieces: CLAMP together with SCALE on
// both axes yields the unscaled piece and then the scaled one.
void splitSpritePlacement(std::vector<SpriteTile>& out, const SpritePlacement& placement, const RECT& source,
                          const unsigned& h, const unsigned& v) {
    if (emptySource(source)) return;
    const Frame f = frameOf(placement);
    Splitter s{out, f, source, static_cast<float>(source.right - source.left),
               static_cast<float>(source.bottom - source.top)};
    if ((h | v) & SDP_CLAMP) s.clamp(h, v);
    if ((h & SDP_STRETCH_NUMBER) && (v & SDP_REPEAT)) s.stretchNumberAcross();
    if ((h & SDP_REPEAT) && (v & SDP_STRETCH_NUMBER))
        s.stretchNumberDown();
    else if ((h | v) & SDP_STRETCH)
        s.stretch(h, v);
    s.pairRule(h, v);
}

// Matching rules add up here too, but there is no rule for SDP_STRETCH_NUMBER.
void splitSpriteRect(std::vector<SpriteTile>& out, const RECT& source, const FloatRect& destination, unsigned h,
                     unsigned v) {
    if (emptySource(source)) return;
    const Frame f = frameOf(destination);
    Splitter s{out, f, source, static_cast<float>(source.right - source.left),
               static_cast<float>(source.bottom - source.top)};
    if ((h | v) & SDP_CLAMP) s.clamp(h, v);
    if ((h | v) & SDP_STRETCH) s.stretch(h, v);
    s.pairRule(h, v);
}

// A flag on either axis is enough for the first two rules: SCALE across with STRETCH down is drawn
// as STRETCH.
void splitSpriteRectFirstRule(std::vector<SpriteTile>& out, const RECT& source, const FloatRect& destination,
                              unsigned h, unsigned v) {
    if (emptySource(source)) return;
    const Frame f = frameOf(destination);
    Splitter s{out, f, source, static_cast<float>(source.right - source.left),
               static_cast<float>(source.bottom - source.top)};
    if ((h | v) & SDP_CLAMP)
        s.clamp(h, v);
    else if ((h | v) & SDP_STRETCH)
        s.stretch(h, v);
    else
        s.pairRule(h, v);
}

} // namespace Velkor
