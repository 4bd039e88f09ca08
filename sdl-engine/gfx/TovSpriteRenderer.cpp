#include "gfx/TovSpriteRenderer.h"

#include "gfx/TovPixelFormat.h"
#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gfx/TovTurnedRect.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <array>
#include <memory>
#include <utility>
#include <vector>

namespace TovEngine {

namespace {

SDL_Rect pixelRect(const TovRect& r) { return SDL_Rect{r.x, r.y, r.w, r.h}; }

double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// A rectangle with no area (a window closed to a point) covers no pixel, though its
// outward-rounded pixel bounds may be one pixel wide.
bool coversNoPixel(const TovRect* dst) { return dst && !(dst->width() > 0.f && dst->height() > 0.f); }

// Upper bound of tiles per draw, so a degenerate tile size cannot stall a frame.
constexpr double kMaxTiles = 65536.0;

} // namespace

TovSpriteRenderer::~TovSpriteRenderer() = default;

void TovSpriteRenderer::resetState() {
    m_alpha = 1.0;
    m_motionDraw = false;
    m_color = TovColor(1.0, 1.0, 1.0);
    m_blendMode = 0;
    clearClipRect();
    m_clipStack.clear();
}

void TovSpriteRenderer::endFrame() {
    clearClipRect();
    m_clipStack.clear();
}

void TovSpriteRenderer::setClipRect(const TovRect& rect) { m_clipRect = std::make_unique<TovRect>(rect); }

void TovSpriteRenderer::clearClipRect() { m_clipRect.reset(); }

void TovSpriteRenderer::setColor(const TovColor& color) {
    m_color = TovColor(clamp01(color.r), clamp01(color.g), clamp01(color.b));
}

void TovSpriteRenderer::pushClip(const TovRect& rect) {
    TovRect r(rect);
    if (!m_clipStack.empty()) r = r.intersect(m_clipStack.front());
    m_clipStack.push_front(r);
    setClipRect(r);
}

void TovSpriteRenderer::popClip() {
    clearClipRect();
    if (m_clipStack.empty()) return;
    m_clipStack.pop_front();
    if (!m_clipStack.empty()) setClipRect(m_clipStack.front());
}

void TovSpriteRenderer::beginSignature() {
    m_signing = true;
    m_signature = kSignatureSeed;
}

void TovSpriteRenderer::beginRecording(int targetWidth, int targetHeight) {
    m_recording = true;
    m_targetWidth = targetWidth;
    m_targetHeight = targetHeight;
    m_draws.clear();
}

void TovSpriteRenderer::endDraw(uint64_t outer, double left, double top, double right, double bottom, bool exact) {
    const uint64_t own = m_signature;
    m_signature = outer;
    sign(own);
    for (uint64_t& part : m_partSignatures) fold(part, own);
    if (!m_recording) return;
    // The pixels the draw may touch: its bounds, cut to the clip and the target.
    double l = std::floor(left), t = std::floor(top), r = std::ceil(right), b = std::ceil(bottom);
    if (m_clipRect) {
        const TovRect& c = *m_clipRect;
        l = std::max(l, double(c.x));
        t = std::max(t, double(c.y));
        r = std::min(r, double(c.x) + c.w);
        b = std::min(b, double(c.y) + c.h);
    }
    l = std::max(l, 0.0);
    t = std::max(t, 0.0);
    r = std::min(r, double(m_targetWidth));
    b = std::min(b, double(m_targetHeight));
    if (!(l < r && t < b)) return;  // touches no pixel (or bounds not numbers)
    m_draws.push_back(SignedDraw{own, int(l), int(t), int(r), int(b), exact});
}

void TovSpriteRenderer::replaceRecordedSince(size_t mark, const SignedDraw& draw) {
    if (!m_recording || mark > m_draws.size()) return;
    m_draws.resize(mark);
    m_draws.push_back(draw);
}

uint64_t TovSpriteRenderer::endSignature() {
    m_signing = false;
    return m_signature;
}

void TovSpriteRenderer::signDouble(double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    sign(bits);
}

void TovSpriteRenderer::signClip() {
    if (!m_clipRect) {
        sign(0);
        return;
    }
    sign(1);
    signDouble(m_clipRect->left);
    signDouble(m_clipRect->top);
    signDouble(m_clipRect->right);
    signDouble(m_clipRect->bottom);
}

bool TovSpriteRenderer::clipIsEmpty() const {
    return m_clipRect && (m_clipRect->right - m_clipRect->left) * (m_clipRect->bottom - m_clipRect->top) <= 0.f;
}

void TovSpriteRenderer::drawTexture(TovTexture* texture, const TovRect* dst, const TovRect* src) {
    if (!texture || !texture->isReady() || clipIsEmpty() || coversNoPixel(dst)) return;
    applyModulation(texture);
    SDL_Rect s, d;
    if (src) s = pixelRect(*src);
    if (dst) d = pixelRect(*dst);
    copy(texture, src ? &s : nullptr, dst ? &d : nullptr);
}

void TovSpriteRenderer::drawTextureEx(TovTexture* texture, const TovRect* dst, const TovRect* src, double angle,
                                      const TovPoint& center, int flags) {
    if (!texture || !texture->isReady() || clipIsEmpty() || coversNoPixel(dst)) return;
    applyModulation(texture);
    SDL_Rect s, d;
    if (src) s = pixelRect(*src);
    if (dst) d = pixelRect(*dst);
    SDL_Point c{static_cast<int>(center.x), static_cast<int>(center.y)};
    copyEx(texture, src ? &s : nullptr, dst ? &d : nullptr, angle, &c, flags & 3);
}

void TovSpriteRenderer::drawTextureWithCore(TovTexture* texture, SDL_Texture* core, int inset, const TovRect* dst,
                                            double angle, const TovPoint& center) {
    if (!texture || !texture->isReady() || clipIsEmpty() || !dst || coversNoPixel(dst)) return;
    applyModulation(texture);
    const SDL_Rect d = pixelRect(*dst);
    const SDL_Point c{static_cast<int>(center.x), static_cast<int>(center.y)};
    copyExWithCore(texture, core, inset, &d, angle, &c);
}

void TovSpriteRenderer::drawTiled(TovTexture* texture, const TovRect& dst, const TovRect* src, bool stretchX,
                                  bool stretchY) {
    if (!texture || !texture->isReady() || clipIsEmpty()) return;
    TovRect s = src ? *src : texture->getRect();
    if (s.width() * s.height() > 1.f) s = TovRect(s.left + 1.f, s.top + 1.f, s.right - 1.f, s.bottom - 1.f);
    const float tileW = s.width();
    const float tileH = s.height();
    if ((!stretchX && tileW <= 0.f) || (!stretchY && tileH <= 0.f)) return;
    const double cols = stretchX ? 1.0 : std::ceil(dst.width() / tileW);
    const double rows = stretchY ? 1.0 : std::ceil(dst.height() / tileH);
    if (cols * rows > kMaxTiles) return;

    applyModulation(texture);
    for (int row = 0; row < static_cast<int>(rows); ++row) {
        for (int col = 0; col < static_cast<int>(cols); ++col) {
            float l = stretchX ? dst.left : dst.left + col * tileW;
            float r = stretchX ? dst.right : l + tileW;
            float t = stretchY ? dst.top : dst.top + row * tileH;
            float b = stretchY ? dst.bottom : t + tileH;
            TovRect d = TovRect(l, t, r, b).intersect(dst);
            if (coversNoPixel(&d)) continue;
            TovRect sr(s.left, s.top, s.left + (stretchX ? tileW : d.width()), s.top + (stretchY ? tileH : d.height()));
            SDL_Rect sp = pixelRect(sr), dp = pixelRect(d);
            copy(texture, &sp, &dp);
        }
    }
}

void TovSpriteRenderer::drawNinePatch(TovTexture* texture, const TovRect& dst, const TovRect* src, bool stretchEdges,
                                      double dstBorderX, double dstBorderY, double srcBorderX, double srcBorderY) {
    if (!texture) return;
    const TovRect s = src ? *src : texture->getRect();

    struct Frac { double l, t, r, b; };
    auto parts = [](double fx, double fy, Frac out[9]) {
        const double a[9][4] = {
            {0, 0, fx, fy},          {fx, 0, 1 - fx, fy},          {1 - fx, 0, 1, fy},
            {0, fy, fx, 1 - fy},     {fx, fy, 1 - fx, 1 - fy},     {1 - fx, fy, 1, 1 - fy},
            {0, 1 - fy, fx, 1},      {fx, 1 - fy, 1 - fx, 1},      {1 - fx, 1 - fy, 1, 1},
        };
        for (int i = 0; i < 9; ++i) {
            double l = std::max(0.0, a[i][0]), t = std::max(0.0, a[i][1]);
            double r = std::max(l, a[i][2]), b = std::max(t, a[i][3]);
            out[i] = Frac{l, t, r, b};
        }
    };
    Frac sp[9], dp[9];
    parts(srcBorderX, srcBorderY, sp);
    parts(dstBorderX, dstBorderY, dp);

    const double sw = s.width(), sh = s.height(), dw = dst.width(), dh = dst.height();
    for (int i = 0; i < 9; ++i) {
        if ((dp[i].r - dp[i].l) * (dp[i].b - dp[i].t) <= 0.0) continue;
        TovRect sr(static_cast<float>(s.left + sp[i].l * sw), static_cast<float>(s.top + sp[i].t * sh),
                   static_cast<float>(s.left + sp[i].r * sw), static_cast<float>(s.top + sp[i].b * sh));
        TovRect dr(static_cast<float>(dst.left + dp[i].l * dw), static_cast<float>(dst.top + dp[i].t * dh),
                   static_cast<float>(dst.left + dp[i].r * dw), static_cast<float>(dst.top + dp[i].b * dh));
        bool corner = i == 0 || i == 2 || i == 6 || i == 8;
        bool horizontalEdge = i == 1 || i == 7;
        bool verticalEdge = i == 3 || i == 5;
        bool stretchX = stretchEdges || corner || verticalEdge;
        bool stretchY = stretchEdges || corner || horizontalEdge;
        drawTiled(texture, dr, &sr, stretchX, stretchY);
    }
}

// --- TovSDLSpriteRenderer ---

TovSDLSpriteRenderer::TovSDLSpriteRenderer(SDL_Renderer* renderer) : m_renderer(renderer) {
    SDL_RendererInfo info;
    m_softwareRaster = renderer && SDL_GetRendererInfo(renderer, &info) == 0 && info.name &&
                       std::strcmp(info.name, "software") == 0;
}

TovSDLSpriteRenderer::~TovSDLSpriteRenderer() {
    if (m_cutPicture) SDL_DestroyTexture(m_cutPicture);
    for (Stretched& s : m_stretched)
        if (s.picture) SDL_DestroyTexture(s.picture);
}

void TovSDLSpriteRenderer::resetState() {
    drawHeld();
    TovSpriteRenderer::resetState();
}

void TovSDLSpriteRenderer::endFrame() {
    endBatch();
    m_frameFirstUse = m_stretchUses + 1;
    TovSpriteRenderer::endFrame();
}

// SDL's software renderer rotates a copy by scaling the source into a new surface, rotating
// that into another and blitting the result, every call. Two textured triangles sample the
// source once per covered pixel instead: nearest texel, not filtered, so edges differ by a
// pixel or so from SDL's copy. Used for things in motion, where nobody sees that.
void TovSDLSpriteRenderer::copyRotated(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst, double angle,
                                       const SDL_Point* center, int flip) {
    int textureW = 0, textureH = 0;
    if (SDL_QueryTexture(texture, nullptr, nullptr, &textureW, &textureH) != 0 || textureW <= 0 || textureH <= 0)
        return;
    const SDL_Rect s = src ? *src : SDL_Rect{0, 0, textureW, textureH};
    const float pivotX = float(dst->x) + (center ? float(center->x) : float(dst->w) * 0.5f);
    const float pivotY = float(dst->y) + (center ? float(center->y) : float(dst->h) * 0.5f);
    const double radians = angle * (M_PI / 180.0);
    const float cosA = float(std::cos(radians)), sinA = float(std::sin(radians));
    // The texture's modulation rides on the vertices; the texture's own stays as set.
    SDL_Color modulation{255, 255, 255, 255};
    SDL_GetTextureColorMod(texture, &modulation.r, &modulation.g, &modulation.b);
    SDL_GetTextureAlphaMod(texture, &modulation.a);

    const float left = float(dst->x), top = float(dst->y), right = left + float(dst->w), bottom = top + float(dst->h);
    float u0 = float(s.x) / float(textureW), u1 = float(s.x + s.w) / float(textureW);
    float v0 = float(s.y) / float(textureH), v1 = float(s.y + s.h) / float(textureH);
    if (flip & SDL_FLIP_HORIZONTAL) std::swap(u0, u1);
    if (flip & SDL_FLIP_VERTICAL) std::swap(v0, v1);
    const float corners[4][4] = {{left, top, u0, v0}, {right, top, u1, v0}, {right, bottom, u1, v1}, {left, bottom, u0, v1}};
    SDL_Vertex vertices[4];
    for (int i = 0; i < 4; ++i) {
        const float dx = corners[i][0] - pivotX, dy = corners[i][1] - pivotY;
        vertices[i].position = SDL_FPoint{pivotX + dx * cosA - dy * sinA, pivotY + dx * sinA + dy * cosA};
        vertices[i].color = modulation;
        vertices[i].tex_coord = SDL_FPoint{corners[i][2], corners[i][3]};
    }
    static const int kQuad[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(m_renderer, texture, vertices, 4, kQuad, 6);
}

// The opaque core of a turned copy goes as two triangles that SDL copies texel for texel
// (same format, no blending, no modulation); only the rim of eight quads is blended. All
// quads share the corners of one 4 x 4 grid, so SDL's fill rule covers each pixel once.
// Each quad samples its own texel range, so a pixel may take its neighbour texel where
// one quad over the whole would not.
void TovSDLSpriteRenderer::copyExWithCore(TovTexture* texture, SDL_Texture* core, int inset, const SDL_Rect* dst,
                                          double angle, const SDL_Point* center) {
    if (copiesNothing(texture)) return;
    SDL_Texture* picture = texture->getSDLTexture();
    int pictureW = 0, pictureH = 0, coreW = 0, coreH = 0;
    Uint8 r = 0, g = 0, b = 0, a = 0;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    const bool coreFits = !m_signing && m_softwareRaster && m_motionDraw && core && inset >= 0 &&
                          SDL_QueryTexture(picture, nullptr, nullptr, &pictureW, &pictureH) == 0 &&
                          SDL_QueryTexture(core, nullptr, nullptr, &coreW, &coreH) == 0 && coreW == pictureW &&
                          coreH == pictureH && 2 * inset < std::min(pictureW, pictureH) &&
                          SDL_GetTextureColorMod(picture, &r, &g, &b) == 0 && SDL_GetTextureAlphaMod(picture, &a) == 0 &&
                          (r & g & b & a) == 255 && SDL_GetTextureBlendMode(picture, &mode) == 0 &&
                          mode == SDL_BLENDMODE_BLEND;
    const double radians = angle * (M_PI / 180.0);
    const float cosA = float(std::cos(radians)), sinA = float(std::sin(radians));
    // Unturned or upside down, SDL copies each quad as a rectangle at whole pixels, and
    // rectangles cut at fractions of a pixel leave gaps between them: one copy of the whole.
    if (!coreFits || std::fabs(sinA) < 1e-6f) {
        copyEx(texture, nullptr, dst, angle, center, 0);
        return;
    }
    if (missesTarget(*dst, angle, center)) return;
    const float pivotX = float(dst->x) + (center ? float(center->x) : float(dst->w) * 0.5f);
    const float pivotY = float(dst->y) + (center ? float(center->y) : float(dst->h) * 0.5f);
    // SDL samples the texel a vertex falls in: the inner cuts lie a hair inside the core,
    // so rounding never lets the core reach a rim texel.
    constexpr float kInside = 1e-3f;
    const float insetU = (float(inset) + kInside) / float(pictureW), insetV = (float(inset) + kInside) / float(pictureH);
    HeldCopy held;
    held.picture = picture;
    held.core = core;
    const float gridU[4] = {0.f, insetU, 1.f - insetU, 1.f}, gridV[4] = {0.f, insetV, 1.f - insetV, 1.f};
    for (int k = 0; k < 4; ++k) {
        held.u[k] = gridU[k];
        held.v[k] = gridV[k];
    }
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            const float dx = float(dst->x) + gridU[col] * float(dst->w) - pivotX;
            const float dy = float(dst->y) + gridV[row] * float(dst->h) - pivotY;
            held.x[row * 4 + col] = pivotX + dx * cosA - dy * sinA;
            held.y[row * 4 + col] = pivotY + dx * sinA + dy * cosA;
        }
    if (holds()) {
        // the cuts are worked out pair by pair: a bounded batch keeps that cheap
        if (m_held.size() >= kMostHeld) drawHeld();
        m_held.push_back(held);
        return;
    }
    drawHeldCopy(held, nullptr);
}

namespace {

// The grid's quads: the core is the middle one, the rim the eight around it.
constexpr int kCoreQuad = 5;
constexpr int kRimQuads[8] = {0, 1, 2, 4, 6, 8, 9, 10};

// Rows of pixels per band when held copies are cut around what covers them.
constexpr int kBandRows = 24;
// Pixels kept between a cut and a turned edge: SDL cuts vertices to whole pixels.
constexpr int kMargin = 2;

struct Quad {
    float x[4], y[4];
};

Quad quadOf(const float* x, const float* y, int corner) {
    const int at[4] = {corner, corner + 1, corner + 5, corner + 4};
    Quad q;
    for (int k = 0; k < 4; ++k) {
        q.x[k] = x[at[k]];
        q.y[k] = y[at[k]];
    }
    return q;
}

// The least and greatest x of the convex quad's part between the rows top and bottom
// (one row when equal); false when no part of it lies there.
bool extentBetweenRows(const Quad& q, float top, float bottom, float& left, float& right) {
    left = 1e30f;
    right = -1e30f;
    for (int k = 0; k < 4; ++k) {
        float ax = q.x[k], ay = q.y[k], bx = q.x[(k + 1) % 4], by = q.y[(k + 1) % 4];
        if (ay > by) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        if (by < top || ay > bottom) continue;
        const float span = by - ay;
        auto xAt = [&](float y) { return span > 0.f ? ax + (bx - ax) * (y - ay) / span : ax; };
        const float x0 = ay < top ? xAt(top) : ax, x1 = by > bottom ? xAt(bottom) : bx;
        left = std::min({left, x0, x1});
        right = std::max({right, x0, x1});
    }
    return left <= right;
}

// Bounds far off any target (or not numbers) are left alone: no cut is worked out for them.
bool measurable(const std::array<float, 4>& bounds) {
    for (float edge : bounds)
        if (!(std::fabs(edge) < 1e6f)) return false;
    return true;
}

void boundsOf(const Quad& q, float& left, float& top, float& right, float& bottom) {
    left = std::min({q.x[0], q.x[1], q.x[2], q.x[3]});
    right = std::max({q.x[0], q.x[1], q.x[2], q.x[3]});
    top = std::min({q.y[0], q.y[1], q.y[2], q.y[3]});
    bottom = std::max({q.y[0], q.y[1], q.y[2], q.y[3]});
}

// Whether a triangle's pixels may fall inside piece.
bool triangleMeets(const SDL_Vertex* grid, const int* corners, const SDL_Rect& piece) {
    float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
    for (int k = 0; k < 3; ++k) {
        const SDL_FPoint& p = grid[corners[k]].position;
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    return right + kMargin >= float(piece.x) && left - kMargin <= float(piece.x + piece.w) &&
           bottom + kMargin >= float(piece.y) && top - kMargin <= float(piece.y + piece.h);
}

} // namespace

// One held copy, or of it only the triangles that may reach piece (the clip then set).
void TovSDLSpriteRenderer::drawHeldCopy(const HeldCopy& held, const SDL_Rect* piece) {
    SDL_Vertex grid[16];
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            SDL_Vertex& vertex = grid[row * 4 + col];
            vertex.position = SDL_FPoint{held.x[row * 4 + col], held.y[row * 4 + col]};
            vertex.color = SDL_Color{255, 255, 255, 255};
            vertex.tex_coord = SDL_FPoint{held.u[col], held.v[row]};
        }
    auto addQuad = [&](int* out, int& count, int corner) {
        const int quadCorners[6] = {0, 1, 5, 0, 5, 4};
        for (int half = 0; half < 2; ++half) {
            int triangle[3];
            for (int k = 0; k < 3; ++k) triangle[k] = corner + quadCorners[half * 3 + k];
            if (piece && !triangleMeets(grid, triangle, *piece)) continue;
            for (int k = 0; k < 3; ++k) out[count++] = triangle[k];
        }
    };
    int middle[6], rim[48];
    int middleCount = 0, rimCount = 0;
    addQuad(middle, middleCount, kCoreQuad);
    for (int corner : kRimQuads) addQuad(rim, rimCount, corner);
    if (middleCount > 0) SDL_RenderGeometry(m_renderer, held.core, grid, 16, middle, middleCount);
    if (rimCount > 0) SDL_RenderGeometry(m_renderer, held.picture, grid, 16, rim, rimCount);
}

void TovSDLSpriteRenderer::beginBatch() {
    drawHeld();
    m_batching = true;
}

void TovSDLSpriteRenderer::endBatch() {
    drawHeld();
    m_batching = false;
}

// The held copies in their order. Of each, the pixels that the core of a later one writes
// anyway (unblended, so whatever lay there before is gone) are left out: the copy is drawn
// under clips that cut it, band of rows by band, around the parts those cores cover.
void TovSDLSpriteRenderer::drawHeld() {
    if (m_held.empty()) return;
    std::vector<HeldCopy> held;
    held.swap(m_held);
    SDL_Rect area{0, 0, 0, 0};
    SDL_RenderGetViewport(m_renderer, &area);
    area.x = area.y = 0;
    const bool clipped = SDL_RenderIsClipEnabled(m_renderer);
    SDL_Rect clip{0, 0, 0, 0};
    if (clipped) {
        SDL_RenderGetClipRect(m_renderer, &clip);
        if (!SDL_IntersectRect(&area, &clip, &area)) area = SDL_Rect{0, 0, 0, 0};
    }
    const size_t count = held.size();
    std::vector<Quad> outline(count), core(count);
    std::vector<std::array<float, 4>> outlineBounds(count), coreBounds(count);
    for (size_t i = 0; i < count; ++i) {
        if (held[i].whole) continue;
        outline[i].x[0] = held[i].x[0], outline[i].y[0] = held[i].y[0];
        outline[i].x[1] = held[i].x[3], outline[i].y[1] = held[i].y[3];
        outline[i].x[2] = held[i].x[15], outline[i].y[2] = held[i].y[15];
        outline[i].x[3] = held[i].x[12], outline[i].y[3] = held[i].y[12];
        core[i] = quadOf(held[i].x, held[i].y, kCoreQuad);
        auto& o = outlineBounds[i];
        boundsOf(outline[i], o[0], o[1], o[2], o[3]);
        auto& c = coreBounds[i];
        boundsOf(core[i], c[0], c[1], c[2], c[3]);
    }

    SDL_BlendMode pictureMode = SDL_BLENDMODE_NONE;
    bool clipChanged = false;
    std::vector<size_t> later;
    std::vector<std::pair<int, int>> covered;
    std::vector<SDL_Rect> pieces, open, growing;
    for (size_t i = 0; i < count; ++i) {
        // a copy with no core is drawn whole in its turn; what later cores cover of it goes anyway
        if (held[i].whole) {
            if (clipChanged) SDL_RenderSetClipRect(m_renderer, clipped ? &clip : nullptr);
            clipChanged = false;
            drawHeldWhole(held[i]);
            continue;
        }
        const auto& o = outlineBounds[i];
        later.clear();
        for (size_t j = i + 1; j < count && measurable(o); ++j) {
            const auto& c = coreBounds[j];
            if (!held[j].whole && measurable(c) && c[0] < o[2] && c[2] > o[0] && c[1] < o[3] && c[3] > o[1])
                later.push_back(j);
        }
        // as it was held: blended plainly, whatever was drawn with the picture since
        SDL_GetTextureBlendMode(held[i].picture, &pictureMode);
        SDL_SetTextureBlendMode(held[i].picture, SDL_BLENDMODE_BLEND);
        if (later.empty() || area.w <= 0 || area.h <= 0) {
            if (clipChanged) SDL_RenderSetClipRect(m_renderer, clipped ? &clip : nullptr);
            clipChanged = false;
            drawHeldCopy(held[i], nullptr);
            SDL_SetTextureBlendMode(held[i].picture, pictureMode);
            continue;
        }
        pieces.clear();
        open.clear();
        const int rowBegin = std::max(area.y, int(std::floor(o[1])) - kMargin);
        const int rowEnd = std::min(area.y + area.h, int(std::ceil(o[3])) + kMargin + 1);
        for (int bandTop = rowBegin; bandTop < rowEnd; bandTop += kBandRows) {
            const int bandEnd = std::min(rowEnd, bandTop + kBandRows);
            // pieces of the band above with the same columns grow by this band
            growing.clear();
            auto addPiece = [&](int x0, int x1) {
                if (x0 >= x1) return;
                for (SDL_Rect& upper : open)
                    if (upper.w > 0 && upper.x == x0 && upper.w == x1 - x0) {
                        growing.push_back(SDL_Rect{x0, upper.y, x1 - x0, bandEnd - upper.y});
                        upper.w = 0;
                        return;
                    }
                growing.push_back(SDL_Rect{x0, bandTop, x1 - x0, bandEnd - bandTop});
            };
            float outLeft = 0.f, outRight = 0.f;
            if (extentBetweenRows(outline[i], float(bandTop - kMargin), float(bandEnd + kMargin), outLeft, outRight)) {
                const int from = std::max(area.x, int(std::floor(outLeft)) - kMargin);
                const int to = std::min(area.x + area.w, int(std::ceil(outRight)) + kMargin + 1);
                // Columns that a later core writes in every row of the band, with a margin all
                // round: a convex core's left edge lies furthest right, its right edge furthest
                // left, in the band's first or last row.
                covered.clear();
                const float firstRow = float(bandTop) + 0.5f - float(kMargin);
                const float lastRow = float(bandEnd) - 0.5f + float(kMargin);
                for (size_t j : later) {
                    float left0, right0, left1, right1;
                    if (!extentBetweenRows(core[j], firstRow, firstRow, left0, right0) ||
                        !extentBetweenRows(core[j], lastRow, lastRow, left1, right1))
                        continue;
                    const float left = std::max(left0, left1) + float(kMargin);
                    const float right = std::min(right0, right1) - float(kMargin);
                    const int firstColumn = int(std::ceil(left - 0.5f)), endColumn = int(std::floor(right - 0.5f)) + 1;
                    if (firstColumn < endColumn) covered.emplace_back(firstColumn, endColumn);
                }
                std::sort(covered.begin(), covered.end());
                int x = from;
                for (const auto& [start, end] : covered) {
                    if (x >= to) break;
                    if (start > x) addPiece(x, std::min(start, to));
                    x = std::max(x, end);
                }
                if (x < to) addPiece(x, to);
            }
            for (const SDL_Rect& upper : open)
                if (upper.w > 0) pieces.push_back(upper);
            open.swap(growing);
        }
        pieces.insert(pieces.end(), open.begin(), open.end());
        for (const SDL_Rect& piece : pieces) {
            SDL_RenderSetClipRect(m_renderer, &piece);
            clipChanged = true;
            drawHeldCopy(held[i], &piece);
        }
        SDL_SetTextureBlendMode(held[i].picture, pictureMode);
    }
    if (clipChanged) SDL_RenderSetClipRect(m_renderer, clipped ? &clip : nullptr);
}

void TovSDLSpriteRenderer::applyModulation(TovTexture* texture) {
    SDL_Texture* t = texture ? texture->getSDLTexture() : nullptr;
    if (!t) return;
    SDL_SetTextureColorMod(t, to8(m_color.r), to8(m_color.g), to8(m_color.b));
    SDL_SetTextureAlphaMod(t, to8(m_alpha));
    SDL_SetTextureBlendMode(t, static_cast<SDL_BlendMode>(m_blendMode));
}

namespace {

uint64_t rectBits(const SDL_Rect* r) {
    if (!r) return 0x8000000000000000ull;
    return (uint64_t(uint16_t(r->x)) << 48) ^ (uint64_t(uint16_t(r->y)) << 32) ^ (uint64_t(uint16_t(r->w)) << 16) ^
           uint64_t(uint16_t(r->h)) ^ (uint64_t(r->w >> 16) << 40) ^ (uint64_t(r->h >> 16) << 24);
}

// What a copy to dst turned by angle about center (dst's middle when null) may
// touch, with a margin for SDL rounding a turned copy's corners to whole pixels.
TurnedBounds turnedCopyBounds(const SDL_Rect& dst, double angle, const SDL_Point* center) {
    constexpr double kTurnMargin = 2.0;
    const TovPoint turn = center ? TovPoint(center->x, center->y) : TovPoint(dst.w * 0.5, dst.h * 0.5);
    const TurnedBounds box = turnedBounds(dst.x, dst.y, dst.w, dst.h, angle, turn);
    return {box.left - kTurnMargin, box.top - kTurnMargin, box.right + kTurnMargin, box.bottom + kTurnMargin};
}

} // namespace

bool TovSDLSpriteRenderer::copiesNothing(TovTexture* texture) const {
    // Blended or added at no opacity, a copy leaves every pixel as it is; a frame that only
    // starts a cross-fade then signs as the frame before it.
    SDL_Texture* t = texture->getSDLTexture();
    Uint8 alpha = 255;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    return t && SDL_GetTextureAlphaMod(t, &alpha) == 0 && alpha == 0 && SDL_GetTextureBlendMode(t, &mode) == 0 &&
           (mode == SDL_BLENDMODE_BLEND || mode == SDL_BLENDMODE_ADD);
}

void TovSDLSpriteRenderer::signTexture(TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
    SDL_Texture* t = texture->getSDLTexture();
    sign(reinterpret_cast<uintptr_t>(t));
    sign(texture->getContentVersion());
    // The modulation the texture holds now is what a real copy would use.
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureColorMod(t, &r, &g, &b);
    SDL_GetTextureAlphaMod(t, &a);
    SDL_GetTextureBlendMode(t, &mode);
    sign((uint64_t(r) << 24) | (uint64_t(g) << 16) | (uint64_t(b) << 8) | a | (uint64_t(mode) << 32));
    sign(rectBits(src));
    sign(rectBits(dst));
    signClip();
}

void TovSDLSpriteRenderer::copy(TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst) {
    if ((!m_signing && frameShut()) || copiesNothing(texture)) return;
    if (!m_signing && dst && copyStretchedBefore(texture, src, *dst)) return;
    if (!m_signing && dst && copyCutScaled(texture->getSDLTexture(), src, *dst)) return;
    if (holds()) {
        holdWhole(texture->getSDLTexture(), src, dst, false, 0.0, nullptr, 0);
        return;
    }
    drawHeld();
    if (m_signing) {
        const uint64_t outer = beginDraw();
        signTexture(texture, src, dst);
        int textureW = 0, textureH = 0;
        SDL_QueryTexture(texture->getSDLTexture(), nullptr, nullptr, &textureW, &textureH);
        const SDL_Rect to = dst ? *dst : SDL_Rect{0, 0, m_targetWidth, m_targetHeight};
        const bool ownSize = (src ? src->w : textureW) == to.w && (src ? src->h : textureH) == to.h;
        endDraw(outer, to.x, to.y, double(to.x) + to.w, double(to.y) + to.h, ownSize || m_softwareRaster);
        return;
    }
    SDL_RenderCopy(m_renderer, texture->getSDLTexture(), src, dst);
}

namespace {

// The pixels of the stretched pictures kept (four full screens), and how many copies are
// remembered (a menu frame has some dozens of scaled copies).
constexpr int64_t kMostStretchedPixels = int64_t(4) * 1280 * 1024;
constexpr size_t kMostStretchedSeen = 256;

} // namespace

bool TovSDLSpriteRenderer::copyStretchedBefore(TovTexture* texture, const SDL_Rect* src, const SDL_Rect& dst) {
    if (!m_softwareRaster || m_signing || holds() || dst.w <= 0 || dst.h <= 0 || dst.w > 4096 || dst.h > 4096) return false;
    SDL_Texture* source = texture->getSDLTexture();
    std::weak_ptr<SDL_Texture> owner = texture->sdlTextureOwner();
    if (!source || owner.expired()) return false;
    Uint32 format = 0;
    int access = 0, textureW = 0, textureH = 0;
    SDL_ScaleMode scaleMode = SDL_ScaleModeNearest;
    // A target's pixels change whenever it is drawn into: it is stretched as it is.
    if (SDL_QueryTexture(source, &format, &access, &textureW, &textureH) != 0 ||
        access == SDL_TEXTUREACCESS_TARGET || SDL_GetTextureScaleMode(source, &scaleMode) != 0)
        return false;
    const SDL_Rect from = src ? *src : SDL_Rect{0, 0, textureW, textureH};
    if (from.w == dst.w && from.h == dst.h) return false;
    // Only where SDL stretches the whole source into a picture of dst's size and copies that
    // unscaled does a kept picture give the same pixels: linear scaling of 32-bit pixels, and
    // a copy either wholly inside the clip or reaching past the target's edge.
    if (scaleMode != SDL_ScaleModeLinear || SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_INDEXED(format) ||
        format == SDL_PIXELFORMAT_ARGB2101010 || from.x < 0 || from.y < 0 || from.w <= 0 || from.h <= 0 ||
        from.x + from.w > textureW || from.y + from.h > textureH)
        return false;
    SDL_Texture* target = SDL_GetRenderTarget(m_renderer);
    int targetW = 0, targetH = 0;
    float scaleX = 1.f, scaleY = 1.f;
    SDL_RenderGetScale(m_renderer, &scaleX, &scaleY);
    SDL_Rect viewport{0, 0, 0, 0};
    SDL_RenderGetViewport(m_renderer, &viewport);
    if (!target || SDL_QueryTexture(target, nullptr, nullptr, &targetW, &targetH) != 0 || scaleX != 1.f ||
        scaleY != 1.f || viewport.x != 0 || viewport.y != 0)
        return false;
    // The clip set, not the frame's: a part of the frame redrawn shows the copy as drawn whole.
    const bool pastEdge = dst.x < 0 || dst.y < 0 || dst.x + dst.w > targetW || dst.y + dst.h > targetH;
    const SDL_Rect set = m_clipRect ? pixelRect(*m_clipRect) : SDL_Rect{0, 0, 0, 0};
    const bool insideClip = !m_clipRect || (dst.x >= set.x && dst.y >= set.y && dst.x + dst.w <= set.x + set.w &&
                                            dst.y + dst.h <= set.y + set.h);
    if (!pastEdge && !insideClip) return false;
    SDL_Rect clip{0, 0, 0, 0};
    const bool clipOn = SDL_RenderIsClipEnabled(m_renderer) == SDL_TRUE;
    if (clipOn) SDL_RenderGetClipRect(m_renderer, &clip);

    const uint32_t version = texture->getContentVersion();
    auto same = [&](const Stretched& s) {
        return s.sourceTexture == source && s.source.lock() == owner.lock() && s.version == version &&
               s.srcX == from.x && s.srcY == from.y && s.srcW == from.w && s.srcH == from.h && s.w == dst.w &&
               s.h == dst.h;
    };
    // Entries of textures gone are of no more use; those of changed pixels age out.
    for (size_t i = 0; i < m_stretched.size();) {
        Stretched& s = m_stretched[i];
        if (!s.source.expired()) {
            ++i;
            continue;
        }
        if (s.picture) SDL_DestroyTexture(s.picture);
        m_stretched.erase(m_stretched.begin() + std::ptrdiff_t(i));
    }
    auto found = std::find_if(m_stretched.begin(), m_stretched.end(), same);
    if (found == m_stretched.end()) {
        // Seen once: a copy whose size changes from frame to frame (a zoom) is not kept.
        if (m_stretched.size() >= kMostStretchedSeen) {
            auto oldest = std::min_element(m_stretched.begin(), m_stretched.end(),
                                           [](const Stretched& a, const Stretched& b) { return a.lastUse < b.lastUse; });
            if (oldest->picture) SDL_DestroyTexture(oldest->picture);
            m_stretched.erase(oldest);
        }
        Stretched seen;
        seen.source = owner;
        seen.sourceTexture = source;
        seen.version = version;
        seen.srcX = from.x, seen.srcY = from.y, seen.srcW = from.w, seen.srcH = from.h;
        seen.w = dst.w, seen.h = dst.h;
        seen.lastUse = ++m_stretchUses;
        m_stretched.push_back(seen);
        return false;
    }
    found->lastUse = ++m_stretchUses;
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureColorMod(source, &r, &g, &b);
    SDL_GetTextureAlphaMod(source, &a);
    SDL_GetTextureBlendMode(source, &mode);
    if (!found->picture) {
        if (int64_t(dst.w) * dst.h > kMostStretchedPixels) return false;
        for (;;) {
            int64_t pixels = int64_t(dst.w) * dst.h;
            Stretched* oldest = nullptr;
            for (Stretched& s : m_stretched) {
                if (!s.picture) continue;
                pixels += int64_t(s.w) * s.h;
                if (s.lastUse < m_frameFirstUse && (!oldest || s.lastUse < oldest->lastUse)) oldest = &s;
            }
            if (pixels <= kMostStretchedPixels) break;
            // A frame whose copies outgrow the room would otherwise put out the pictures it
            // drew a moment ago and stretch each one anew in every frame: the rest goes unkept.
            if (!oldest) return false;
            SDL_DestroyTexture(oldest->picture);
            oldest->picture = nullptr;
        }
        SDL_Texture* picture = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, dst.w, dst.h);
        if (!picture) return false;
        drawHeld();
        // Switching targets resets the viewport and the clip: both are put back.
        SDL_SetTextureBlendMode(source, SDL_BLENDMODE_NONE);
        SDL_SetTextureColorMod(source, 255, 255, 255);
        SDL_SetTextureAlphaMod(source, 255);
        const bool made = SDL_SetRenderTarget(m_renderer, picture) == 0 &&
                          SDL_RenderCopy(m_renderer, source, &from, nullptr) == 0;
        SDL_SetTextureBlendMode(source, mode);
        SDL_SetTextureColorMod(source, r, g, b);
        SDL_SetTextureAlphaMod(source, a);
        const bool back = SDL_SetRenderTarget(m_renderer, target) == 0;
        if (back) {
            SDL_RenderSetViewport(m_renderer, &viewport);
            SDL_RenderSetClipRect(m_renderer, clipOn ? &clip : nullptr);
        }
        if (!made || !back) {
            SDL_DestroyTexture(picture);
            return false;
        }
        found->picture = picture;
    }
    drawHeld();
    SDL_SetTextureBlendMode(found->picture, mode);
    SDL_SetTextureColorMod(found->picture, r, g, b);
    SDL_SetTextureAlphaMod(found->picture, a);
    return SDL_RenderCopy(m_renderer, found->picture, nullptr, &dst) == 0;
}

bool TovSDLSpriteRenderer::copyCutScaled(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst) {
    if (!m_softwareRaster || !m_frameClipOn || SDL_GetRenderTarget(m_renderer) != m_frameTarget) return false;
    int textureW = 0, textureH = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &textureW, &textureH);
    if ((src ? src->w : textureW) == dst.w && (src ? src->h : textureH) == dst.h) return false;  // cut exactly
    const SDL_Rect frame{m_frameClip[0], m_frameClip[1], m_frameClip[2], m_frameClip[3]};
    SDL_Rect uncut{0, 0, 0, 0};
    if (!SDL_IntersectRect(&dst, &frame, &uncut) || SDL_RectEquals(&uncut, &dst)) return false;
    if (m_clipRect && !(m_clipRect->width() * m_clipRect->height() > 0.f)) return false;
    // The clip in force: the frame clip, cut to the one set.
    SDL_Rect clip{0, 0, 0, 0}, inside{0, 0, 0, 0};
    SDL_RenderGetClipRect(m_renderer, &clip);
    if (!SDL_IntersectRect(&dst, &clip, &inside)) return false;
    Uint32 format = 0;
    int frameW = 0, frameH = 0;
    SDL_Rect viewport{0, 0, 0, 0};
    SDL_RenderGetViewport(m_renderer, &viewport);
    if (SDL_QueryTexture(m_frameTarget, &format, nullptr, &frameW, &frameH) != 0 || viewport.x != 0 ||
        viewport.y != 0 || viewport.w != frameW || viewport.h != frameH)
        return false;
    int pictureW = 0, pictureH = 0;
    Uint32 pictureFormat = 0;
    if (m_cutPicture && (SDL_QueryTexture(m_cutPicture, &pictureFormat, nullptr, &pictureW, &pictureH) != 0 ||
                         pictureFormat != format || pictureW != frameW || pictureH != frameH)) {
        SDL_DestroyTexture(m_cutPicture);
        m_cutPicture = nullptr;
    }
    if (!m_cutPicture) m_cutPicture = SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_TARGET, frameW, frameH);
    if (!m_cutPicture) return false;
    drawHeld();
    // The copy lands as on the frame: the same size, the clip set (not the frame clip).
    SDL_BlendMode frameMode = SDL_BLENDMODE_NONE;
    Uint8 frameR = 255, frameG = 255, frameB = 255, frameA = 255;
    SDL_GetTextureBlendMode(m_frameTarget, &frameMode);
    SDL_GetTextureColorMod(m_frameTarget, &frameR, &frameG, &frameB);
    SDL_GetTextureAlphaMod(m_frameTarget, &frameA);
    SDL_SetTextureBlendMode(m_frameTarget, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(m_frameTarget, 255, 255, 255);
    SDL_SetTextureAlphaMod(m_frameTarget, 255);
    SDL_SetTextureBlendMode(m_cutPicture, SDL_BLENDMODE_NONE);
    const bool aside = SDL_SetRenderTarget(m_renderer, m_cutPicture) == 0;
    if (aside) {
        SDL_RenderCopy(m_renderer, m_frameTarget, &inside, &inside);
        if (m_clipRect) {
            const SDL_Rect set = pixelRect(*m_clipRect);
            SDL_RenderSetClipRect(m_renderer, &set);
        }
        SDL_RenderCopy(m_renderer, texture, src, &dst);
        SDL_RenderSetClipRect(m_renderer, nullptr);
    }
    SDL_SetTextureBlendMode(m_frameTarget, frameMode);
    SDL_SetTextureColorMod(m_frameTarget, frameR, frameG, frameB);
    SDL_SetTextureAlphaMod(m_frameTarget, frameA);
    // Switching targets drops the frame's clip: it is put back.
    const bool back =
        SDL_GetRenderTarget(m_renderer) == m_frameTarget || SDL_SetRenderTarget(m_renderer, m_frameTarget) == 0;
    SDL_RenderSetClipRect(m_renderer, &clip);
    if (!aside) return false;
    if (back) SDL_RenderCopy(m_renderer, m_cutPicture, &inside, &inside);
    return true;
}

bool TovSDLSpriteRenderer::missesTarget(const SDL_Rect& dst, double angle, const SDL_Point* center) const {
    SDL_Rect area{0, 0, 0, 0};
    SDL_RenderGetViewport(m_renderer, &area);
    area.x = area.y = 0;  // draws are placed relative to the viewport
    if (SDL_RenderIsClipEnabled(m_renderer)) {
        SDL_Rect clip{0, 0, 0, 0};
        SDL_RenderGetClipRect(m_renderer, &clip);
        if (!SDL_IntersectRect(&area, &clip, &area)) return true;
    }
    if (area.w <= 0 || area.h <= 0) return false;  // nothing known to test against
    const TurnedBounds box = turnedCopyBounds(dst, angle, center);
    return box.right < area.x || box.bottom < area.y || box.left > area.x + area.w || box.top > area.y + area.h;
}

void TovSDLSpriteRenderer::copyEx(TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst, double angle,
                                  const SDL_Point* center, int flip) {
    if ((!m_signing && frameShut()) || copiesNothing(texture)) return;
    if (holds()) {
        holdWhole(texture->getSDLTexture(), src, dst, true, angle, center, flip);
        return;
    }
    drawHeld();
    if (m_signing) {
        const uint64_t outer = beginDraw();
        signTexture(texture, src, dst);
        signDouble(angle);
        sign(center ? (uint64_t(uint32_t(center->x)) << 32) | uint32_t(center->y) : 1);
        sign(uint64_t(flip));
        int textureW = 0, textureH = 0;
        SDL_QueryTexture(texture->getSDLTexture(), nullptr, nullptr, &textureW, &textureH);
        const SDL_Rect to = dst ? *dst : SDL_Rect{0, 0, m_targetWidth, m_targetHeight};
        const TurnedBounds box = angle != 0.0 ? turnedCopyBounds(to, angle, center)
                                              : TurnedBounds{double(to.x), double(to.y), double(to.x) + to.w,
                                                             double(to.y) + to.h};
        const bool ownSize = (src ? src->w : textureW) == to.w && (src ? src->h : textureH) == to.h;
        endDraw(outer, box.left, box.top, box.right, box.bottom,
                ownSize && angle == 0.0 && flip == 0 && !m_motionDraw);
        return;
    }
    if (dst && angle == 0.0 && flip == 0 && !m_motionDraw && !missesTarget(*dst, angle, center) &&
        copyStretchedBefore(texture, src, *dst))
        return;
    copyExNow(texture->getSDLTexture(), src, dst, angle, center, flip);
}

void TovSDLSpriteRenderer::copyExNow(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst, double angle,
                                     const SDL_Point* center, int flip) {
    // SDL's software copies turn and scale into new surfaces before clipping: a copy that lands
    // outside the target is left out, and an unturned, unflipped one is a plain copy.
    if (m_softwareRaster && dst && missesTarget(*dst, angle, center)) return;
    if (m_softwareRaster && !m_motionDraw && angle == 0.0 && flip == 0) {
        SDL_RenderCopy(m_renderer, texture, src, dst);
        return;
    }
    if (m_softwareRaster && m_motionDraw && dst) {
        copyRotated(texture, src, dst, angle, center, flip);
        return;
    }
    SDL_RenderCopyEx(m_renderer, texture, src, dst, angle, center, static_cast<SDL_RendererFlip>(flip));
}

void TovSDLSpriteRenderer::holdWhole(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst, bool turned,
                                     double angle, const SDL_Point* center, int flip) {
    if (m_held.size() >= kMostHeld) drawHeld();
    HeldCopy held;
    held.picture = texture;
    held.whole = true;
    held.turned = turned;
    held.motion = m_motionDraw;
    held.hasSrc = src != nullptr;
    if (src) held.srcX = src->x, held.srcY = src->y, held.srcW = src->w, held.srcH = src->h;
    held.hasDst = dst != nullptr;
    if (dst) held.dstX = dst->x, held.dstY = dst->y, held.dstW = dst->w, held.dstH = dst->h;
    held.hasCenter = center != nullptr;
    if (center) held.centerX = center->x, held.centerY = center->y;
    held.angle = angle;
    held.flip = flip;
    // the modulation the texture holds now is what drawing it now would use
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureColorMod(texture, &held.r, &held.g, &held.b);
    SDL_GetTextureAlphaMod(texture, &held.a);
    SDL_GetTextureBlendMode(texture, &mode);
    held.blendMode = int(mode);
    m_held.push_back(held);
}

// A held copy drawn whole, with the texture's modulation and the motion flag as they were.
void TovSDLSpriteRenderer::drawHeldWhole(const HeldCopy& held) {
    Uint8 r = 255, g = 255, b = 255, a = 255;
    SDL_BlendMode mode = SDL_BLENDMODE_NONE;
    SDL_GetTextureColorMod(held.picture, &r, &g, &b);
    SDL_GetTextureAlphaMod(held.picture, &a);
    SDL_GetTextureBlendMode(held.picture, &mode);
    SDL_SetTextureColorMod(held.picture, held.r, held.g, held.b);
    SDL_SetTextureAlphaMod(held.picture, held.a);
    SDL_SetTextureBlendMode(held.picture, static_cast<SDL_BlendMode>(held.blendMode));
    const SDL_Rect src{held.srcX, held.srcY, held.srcW, held.srcH}, dst{held.dstX, held.dstY, held.dstW, held.dstH};
    const SDL_Point center{held.centerX, held.centerY};
    const bool motion = m_motionDraw;
    m_motionDraw = held.motion;
    if (held.turned)
        copyExNow(held.picture, held.hasSrc ? &src : nullptr, held.hasDst ? &dst : nullptr, held.angle,
                  held.hasCenter ? &center : nullptr, held.flip);
    else
        SDL_RenderCopy(m_renderer, held.picture, held.hasSrc ? &src : nullptr, held.hasDst ? &dst : nullptr);
    m_motionDraw = motion;
    SDL_SetTextureColorMod(held.picture, r, g, b);
    SDL_SetTextureAlphaMod(held.picture, a);
    SDL_SetTextureBlendMode(held.picture, mode);
}

void TovSDLSpriteRenderer::setClipRect(const TovRect& rect) {
    drawHeld();
    TovSpriteRenderer::setClipRect(rect);
    if (m_signing) return;
    applyClip();
}

void TovSDLSpriteRenderer::clearClipRect() {
    drawHeld();
    TovSpriteRenderer::clearClipRect();
    if (m_signing) return;
    applyClip();
}

void TovSDLSpriteRenderer::setFrameClip(const SDL_Rect* rect, SDL_Texture* frameTarget) {
    drawHeld();
    m_frameClipOn = rect && frameTarget;
    const SDL_Rect clip = rect ? *rect : SDL_Rect{0, 0, 0, 0};
    m_frameClip[0] = clip.x;
    m_frameClip[1] = clip.y;
    m_frameClip[2] = clip.w;
    m_frameClip[3] = clip.h;
    m_frameTarget = m_frameClipOn ? frameTarget : nullptr;
    if (!m_signing) applyClip();
}

void TovSDLSpriteRenderer::applyClip() {
    m_frameShut = false;
    const bool onFrame = m_frameClipOn && SDL_GetRenderTarget(m_renderer) == m_frameTarget;
    const bool hasArea = m_clipRect && m_clipRect->width() * m_clipRect->height() > 0.f;
    if (!onFrame) {
        // A clip without area drops every draw anyway; the renderer keeps what it had.
        if (hasArea) {
            const SDL_Rect r = pixelRect(*m_clipRect);
            SDL_RenderSetClipRect(m_renderer, &r);
        } else if (!m_clipRect) {
            SDL_RenderSetClipRect(m_renderer, nullptr);
        }
        return;
    }
    const SDL_Rect frame{m_frameClip[0], m_frameClip[1], m_frameClip[2], m_frameClip[3]};
    SDL_Rect inside = frame;
    if (hasArea) {
        const SDL_Rect r = pixelRect(*m_clipRect);
        // SDL takes an empty clip for none at all: such draws are dropped here instead
        if (!SDL_IntersectRect(&r, &frame, &inside)) {
            m_frameShut = true;
            return;
        }
    }
    SDL_RenderSetClipRect(m_renderer, &inside);
}

bool TovSDLSpriteRenderer::frameShut() const {
    return m_frameShut && SDL_GetRenderTarget(m_renderer) == m_frameTarget;
}

void TovSDLSpriteRenderer::fillRect(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    drawHeld();
    if (m_signing) {
        const uint64_t outer = beginDraw();
        signDouble(x);
        signDouble(y);
        signDouble(w);
        signDouble(h);
        sign((uint64_t(r) << 24) | (uint64_t(g) << 16) | (uint64_t(b) << 8) | a | (uint64_t(7) << 40));
        signClip();
        endDraw(outer, x, y, double(x) + w, double(y) + h, true);
        return;
    }
    if (frameShut()) return;
    SDL_SetRenderDrawColor(m_renderer, r, g, b, a);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    SDL_FRect f{x, y, w, h};
    SDL_RenderFillRectF(m_renderer, &f);
}

void TovSDLSpriteRenderer::clear(const TovColor& color) {
    drawHeld();
    if (m_signing) {
        const uint64_t outer = beginDraw();
        sign(0xc1ea7);
        signDouble(color.r);
        signDouble(color.g);
        signDouble(color.b);
        // a clear ignores the clip
        auto clip = std::move(m_clipRect);
        endDraw(outer, 0, 0, m_targetWidth, m_targetHeight, true);
        m_clipRect = std::move(clip);
        return;
    }
    SDL_SetRenderDrawColor(m_renderer, to8(color.r), to8(color.g), to8(color.b), 255);
    if (m_frameClipOn && SDL_GetRenderTarget(m_renderer) == m_frameTarget) {
        // SDL clears the whole target whatever the clip: only the frame clip is filled
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        const SDL_Rect frame{m_frameClip[0], m_frameClip[1], m_frameClip[2], m_frameClip[3]};
        SDL_RenderSetClipRect(m_renderer, &frame);
        SDL_RenderFillRect(m_renderer, &frame);
        applyClip();
        return;
    }
    SDL_RenderClear(m_renderer);
}

void TovSDLSpriteRenderer::resetViewport() {
    drawHeld();
    SDL_RenderSetViewport(m_renderer, nullptr);
    m_alpha = 1.0;
    m_color = TovColor(1.0, 1.0, 1.0);
}

// --- TovSDLRenderToTexture ---

TovSDLRenderToTexture::TovSDLRenderToTexture(SDL_Renderer* renderer, int width, int height)
    : m_renderer(renderer), m_manager(std::make_unique<TovTextureManager>(nullptr, renderer)) {
    m_textureName = m_manager->generateName("render texture");
    if (m_manager->createRenderTargetTexture(m_textureName, std::string(), width, height)) {
        m_texture = static_cast<TovRenderTargetTexture*>(m_manager->findTexture(m_textureName));
        m_texture->create(nullptr, true);
    }
}

TovSDLRenderToTexture::~TovSDLRenderToTexture() {
    if (m_active) end();
}

void TovSDLRenderToTexture::begin() {
    if (m_active || !m_texture || !m_texture->getSDLTexture()) return;
    m_savedTarget = SDL_GetRenderTarget(m_renderer);
    if (SDL_SetRenderTarget(m_renderer, m_texture->getSDLTexture()) == 0) {
        m_active = true;
        m_texture->markContentChanged();
    }
}

void TovSDLRenderToTexture::end() {
    if (!m_active) return;
    if (SDL_SetRenderTarget(m_renderer, m_savedTarget) == 0) {
        m_active = false;
        m_savedTarget = nullptr;
    }
}

void TovSDLRenderToTexture::draw(TovSpriteRenderer* spriteRenderer, const TovRect* dst) {
    if (spriteRenderer) spriteRenderer->drawTexture(m_texture, dst, nullptr);
}

void TovSDLRenderToTexture::resize(int width, int height) {
    if (m_texture) m_texture->resize(width, height);
}

} // namespace TovEngine
