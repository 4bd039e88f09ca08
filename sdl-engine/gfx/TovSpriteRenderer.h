#pragma once
// Every draw of the engine: texture copies with colour, alpha and blend modulation,
// rotation and flips, tiles and nine-patches, inside a stack of clip rectangles.

#include "core/TovGeometry.h"

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

struct SDL_Renderer;
struct SDL_Rect;
struct SDL_Point;
struct SDL_Texture;

namespace TovEngine {

class TovTexture;
class TovTextureManager;
class TovRenderTargetTexture;

class TovSpriteRenderer {
public:
    TovSpriteRenderer() = default;
    virtual ~TovSpriteRenderer();
    TovSpriteRenderer(const TovSpriteRenderer&) = delete;
    TovSpriteRenderer& operator=(const TovSpriteRenderer&) = delete;

    virtual void applyModulation(TovTexture* texture) {}
    virtual void copy(TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst) = 0;
    virtual void copyEx(TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst, double angle,
                        const SDL_Point* center, int flip) = 0;
    // A copy of the whole texture whose pixels inside the inset margin are opaque, with
    // those pixels also in core; a renderer may draw that part from core unblended.
    virtual void copyExWithCore(TovTexture* texture, SDL_Texture* core, int inset, const SDL_Rect* dst, double angle,
                                const SDL_Point* center) {
        copyEx(texture, nullptr, dst, angle, center, 0);
    }
    virtual void resetState();
    virtual void endFrame();
    // Between these, a renderer may hold turned copies with an opaque core back and draw
    // them together at the next other draw or at endBatch, leaving out of each what the
    // cores of later ones cover. Every pixel ends as drawing each at once leaves it.
    virtual void beginBatch() {}
    virtual void endBatch() {}
    virtual void setClipRect(const TovRect& rect);
    virtual void clearClipRect();
    virtual void clear(const TovColor& color) {}
    // A filled rectangle in 8-bit colour and alpha, blended over what is there.
    virtual void fillRect(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {}

    // While signing, draws change nothing on screen: each one is folded into a signature
    // instead (texture and its version, rectangles, modulation, clip), so the loop can tell
    // that a frame would look exactly like the one on screen and leave it there.
    void beginSignature();
    uint64_t endSignature();
    bool isSigning() const { return m_signing; }

    // A signing pass may also keep its draws one by one, each with the pixels it may touch,
    // so the loop can tell which part of the frame changed. exact: drawn under a clip that
    // cuts it, its pixels inside are those it leaves drawn whole (a copy at its own size, a
    // fill, and on the software renderer a scaled copy); a turned copy, or a scaled one on
    // another renderer, may sample its picture otherwise when cut.
    struct SignedDraw {
        uint64_t hash = 0;
        int left = 0, top = 0, right = 0, bottom = 0;
        bool exact = false;
    };
    void beginRecording(int targetWidth, int targetHeight);
    void endRecording() { m_recording = false; }
    bool isRecording() const { return m_recording; }
    std::vector<SignedDraw>& recordedDraws() { return m_draws; }
    // While signing: what signing part alone gives; its draws also go into the signature
    // running, as if signed without this.
    template <typename Part>
    uint64_t signPart(const Part& part) {
        m_partSignatures.push_back(kSignatureSeed);
        part();
        const uint64_t own = m_partSignatures.back();
        m_partSignatures.pop_back();
        return own;
    }
    // While recording: the draws kept since mark stand for one draw over bounds.
    void replaceRecordedSince(size_t mark, const SignedDraw& draw);
    // Draws into frameTarget land only inside rect (none: anywhere); other targets are free.
    virtual void setFrameClip(const SDL_Rect* rect, SDL_Texture* frameTarget) {}

    void setColor(const TovColor& color);
    const TovColor& getColor() const { return m_color; }
    void setAlpha(double alpha) { m_alpha = alpha; }
    double getAlpha() const { return m_alpha; }
    void setBlendMode(int blendMode) { m_blendMode = blendMode; }
    int getBlendMode() const { return m_blendMode; }
    // For things in motion: a renderer that rotates in software may then sample the
    // nearest texel instead of filtering, which costs a fraction and shows only at edges.
    void setMotionDraw(bool inMotion) { m_motionDraw = inMotion; }
    bool isMotionDraw() const { return m_motionDraw; }

    // The clip last set, or null.
    const TovRect* getClipRect() const { return m_clipRect.get(); }
    // Pushes rect intersected with the innermost clip.
    void pushClip(const TovRect& rect);
    void popClip();
    size_t clipDepth() const { return m_clipStack.size(); }

    void drawTexture(TovTexture* texture, const TovRect* dst, const TovRect* src = nullptr);
    // Rotation in degrees about center; flags bit 0 flips horizontally, bit 1 vertically.
    void drawTextureEx(TovTexture* texture, const TovRect* dst, const TovRect* src, double angle,
                       const TovPoint& center, int flags);
    // The whole texture as drawTextureEx draws it; core and inset as copyExWithCore takes them.
    void drawTextureWithCore(TovTexture* texture, SDL_Texture* core, int inset, const TovRect* dst, double angle,
                             const TovPoint& center);
    void drawTiled(TovTexture* texture, const TovRect& dst, const TovRect* src, bool stretchX,
                   bool stretchY);
    void drawNinePatch(TovTexture* texture, const TovRect& dst, const TovRect* src, bool stretchEdges,
                       double dstBorderX, double dstBorderY, double srcBorderX, double srcBorderY);

protected:
    // True while the innermost pushed clip misses its parent: such draws are dropped.
    bool clipIsEmpty() const;
    static void fold(uint64_t& signature, uint64_t value) {
        signature ^= value + 0x9e3779b97f4a7c15ull + (signature << 6) + (signature >> 2);
    }
    void sign(uint64_t value) { fold(m_signature, value); }
    void signDouble(double value);
    void signClip();
    // One draw's own signature: signing between these starts afresh, then the draw's value
    // is folded into the signature running (and kept when recording).
    uint64_t beginDraw() {
        const uint64_t outer = m_signature;
        m_signature = kSignatureSeed;
        return outer;
    }
    void endDraw(uint64_t outer, double left, double top, double right, double bottom, bool exact);

    static constexpr uint64_t kSignatureSeed = 0xcbf29ce484222325ull;
    bool m_signing = false;
    uint64_t m_signature = 0;
    bool m_recording = false;
    int m_targetWidth = 0, m_targetHeight = 0;
    std::vector<SignedDraw> m_draws;
    std::vector<uint64_t> m_partSignatures;

    double m_alpha = 1.0;
    TovColor m_color{1.0, 1.0, 1.0};
    int m_blendMode = 0;
    bool m_motionDraw = false;
    std::unique_ptr<TovRect> m_clipRect;
    std::list<TovRect> m_clipStack; // innermost first
};

class TovSDLSpriteRenderer : public TovSpriteRenderer {
public:
    explicit TovSDLSpriteRenderer(SDL_Renderer* renderer);
    ~TovSDLSpriteRenderer() override;

    void applyModulation(TovTexture* texture) override;
    bool copiesNothing(TovTexture* texture) const;
    void copy(TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst) override;
    void copyEx(TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst, double angle,
                const SDL_Point* center, int flip) override;
    void copyExWithCore(TovTexture* texture, SDL_Texture* core, int inset, const SDL_Rect* dst, double angle,
                        const SDL_Point* center) override;
    void resetState() override;
    void endFrame() override;
    void beginBatch() override;
    void endBatch() override;
    void setClipRect(const TovRect& rect) override;
    void clearClipRect() override;
    void clear(const TovColor& color) override;
    void fillRect(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a) override;
    void setFrameClip(const SDL_Rect* rect, SDL_Texture* frameTarget) override;
    // Whole target as viewport and opaque white modulation (the Skat program's loop does this
    // before drawing the off-screen frame).
    void resetViewport();

    SDL_Renderer* getRenderer() const { return m_renderer; }

private:
    void signTexture(TovTexture* texture, const SDL_Rect* src, const SDL_Rect* dst);
    // Puts the clip in force on the renderer: the one set, cut to the frame clip while the
    // frame is the target.
    void applyClip();
    // The frame clip leaves nothing of the clip set: draws into the frame are dropped.
    bool frameShut() const;
    void copyRotated(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst, double angle,
                     const SDL_Point* center, int flip);
    // Whether dst turned by angle about center lies wholly outside the target's drawable area.
    bool missesTarget(const SDL_Rect& dst, double angle, const SDL_Point* center) const;
    // SDL's software renderer scales a copy that a clip cuts from the cut's corner, so inside
    // the cut it samples its picture otherwise than drawn whole. Such a copy into the frame
    // is drawn whole on a picture of the frame's size, over the frame's pixels under the
    // cut, and only the cut part is copied back. False when the copy is not cut (or the
    // picture cannot be made): it is then drawn as it is.
    bool copyCutScaled(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect& dst);
    // SDL's software renderer stretches a scaled copy into a new picture on every draw, then
    // copies that over unscaled. A copy that comes again at the same size is stretched once
    // and its picture kept; false when the copy is not one SDL draws that way (it is then
    // drawn as it is).
    bool copyStretchedBefore(TovTexture* texture, const SDL_Rect* src, const SDL_Rect& dst);

    // A texture's picture stretched to one size; without a picture while seen only once.
    struct Stretched {
        std::weak_ptr<SDL_Texture> source;
        SDL_Texture* sourceTexture = nullptr;
        uint32_t version = 0;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0;
        int w = 0, h = 0;
        SDL_Texture* picture = nullptr;
        uint64_t lastUse = 0;
    };

    // A copy held back in a batch: a copyExWithCore as a 4 x 4 grid whose middle cell is the
    // core, or any other copy, drawn whole in its turn as it was asked for.
    struct HeldCopy {
        SDL_Texture* picture = nullptr;
        SDL_Texture* core = nullptr;
        float x[16], y[16], u[4], v[4]; // positions row by row; texture cuts of columns, rows
        bool whole = false;
        bool turned = false; // copyEx rather than copy
        bool motion = false;
        bool hasSrc = false, hasDst = false, hasCenter = false;
        int srcX = 0, srcY = 0, srcW = 0, srcH = 0, dstX = 0, dstY = 0, dstW = 0, dstH = 0, centerX = 0, centerY = 0;
        double angle = 0.0;
        int flip = 0;
        uint8_t r = 255, g = 255, b = 255, a = 255;
        int blendMode = 0;
    };
    bool holds() const { return m_batching && !m_signing && m_softwareRaster; }
    void holdWhole(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst, bool turned, double angle,
                   const SDL_Point* center, int flip);
    void drawHeld();
    void drawHeldCopy(const HeldCopy& held, const SDL_Rect* piece);
    void drawHeldWhole(const HeldCopy& held);
    void copyExNow(SDL_Texture* texture, const SDL_Rect* src, const SDL_Rect* dst, double angle,
                   const SDL_Point* center, int flip);

    SDL_Renderer* m_renderer = nullptr;
    bool m_frameClipOn = false;
    int m_frameClip[4] = {0, 0, 0, 0}; // x, y, w, h
    SDL_Texture* m_frameTarget = nullptr;
    bool m_frameShut = false;
    bool m_softwareRaster = false; // turned copies in motion as textured triangles
    SDL_Texture* m_cutPicture = nullptr; // the frame's size, for copyCutScaled
    std::vector<Stretched> m_stretched;  // for copyStretchedBefore, the most recently used last
    uint64_t m_stretchUses = 0;
    uint64_t m_frameFirstUse = 1; // the first use of the frame being drawn
    bool m_batching = false;
    static constexpr size_t kMostHeld = 128;
    std::vector<HeldCopy> m_held;
};

class TovRenderToTexture {
public:
    virtual ~TovRenderToTexture() = default;
    virtual bool isActive() const = 0;
    virtual void begin() = 0;
    virtual void end() = 0;
    virtual void draw(TovSpriteRenderer* spriteRenderer, const TovRect* dst) = 0;
};

// An off-screen frame on an SDL render target.
class TovSDLRenderToTexture : public TovRenderToTexture {
public:
    TovSDLRenderToTexture(SDL_Renderer* renderer, int width, int height);
    ~TovSDLRenderToTexture() override;

    bool isActive() const override { return m_active; }
    void begin() override;
    void end() override;
    void draw(TovSpriteRenderer* spriteRenderer, const TovRect* dst) override;
    void resize(int width, int height);

    TovRenderTargetTexture* getTexture() const { return m_texture; }
    const std::string& getTextureName() const { return m_textureName; }

private:
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<TovTextureManager> m_manager;
    TovRenderTargetTexture* m_texture = nullptr;
    std::string m_textureName;
    bool m_active = false;
    SDL_Texture* m_savedTarget = nullptr;
};

} // namespace TovEngine
