#pragma once
// 2D drawing of textures: the sprite interface everything draws through, and
// the batching sprite over the drawing device (textured, colour-modulated
// quads, alpha-blended, flushed at the outermost End). Quads that share a
// texture are gathered into one draw; quads that overlap keep their order.

#include "D3DXMath.h"
#include "RenderDevice.h"
#include "SpriteLayout.h"
#include "Texture.h"

#include <vector>

namespace Velkor {

using D3DCOLOR = uint32_t; // ARGB
class Effect;

constexpr unsigned D3DXSPRITE_DONOTSAVESTATE = 0x1, D3DXSPRITE_DONOTMODIFY_RENDERSTATE = 0x2,
                   D3DXSPRITE_ALPHABLEND = 0x10, D3DXSPRITE_DO_NOT_ADDREF_TEXTURE = 0x100;

class BaseSprite : public sigslot::has_slots {
public:
    ~BaseSprite() override = default;
    virtual bool OnCreateDevice() = 0;
    virtual bool Begin(unsigned flags, Effect* effect) = 0;
    virtual bool End() = 0;
    virtual void Resume() = 0;
    virtual void Suspend() = 0;
    virtual bool IsInBegin() = 0;
    virtual void OnLostDevice() = 0;
    virtual void OnResetDevice() = 0;

    virtual bool DrawTexturePlaced(Texture2D* texture, const RECT* source, const SpritePlacement* placement,
                                   const unsigned* horizontalMode, const unsigned* verticalMode, const D3DCOLOR* colour);
    virtual bool DrawSpritePlaced(const NativeTexturePtr* texture, const RECT* source, const SpritePlacement* placement,
                                  const unsigned* horizontalMode, const unsigned* verticalMode, const D3DCOLOR* colour);
    virtual bool DrawTextureInRect(Texture2D* texture, const RECT* source, const FloatRect* destination,
                                   const unsigned* horizontalMode, const unsigned* verticalMode, const D3DCOLOR* colour);
    virtual bool DrawSpriteInRect(const NativeTexturePtr* texture, const RECT* source, const FloatRect* destination,
                                  const unsigned* horizontalMode, const unsigned* verticalMode, const D3DCOLOR* colour);
    virtual bool DrawTexture2D(Texture2D* texture, const RECT* source, const D3DXVECTOR2* scaling,
                               const D3DXVECTOR2* rotationCentre, const float* rotation, const D3DXVECTOR2* translation,
                               const D3DCOLOR* colour);
    virtual bool DrawSprite2D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR2* scaling,
                              const D3DXVECTOR2* rotationCentre, const float* rotation,
                              const D3DXVECTOR2* translation, const D3DCOLOR* colour) = 0;
    virtual bool DrawSprite3D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR3* scaling,
                              const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation,
                              const D3DXVECTOR3* centre, const D3DCOLOR* colour) = 0;
    // The texels of part (inside source) where DrawSprite2D of the whole
    // source puts them, so that the parts of a picture drawn one by one meet
    // without gaps; a part equal to the source draws the whole.
    virtual bool DrawSprite2DPart(const NativeTexturePtr* texture, const RECT& source, const RECT& part,
                                  const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCentre, const float* rotation,
                                  const D3DXVECTOR2* translation, const D3DCOLOR* colour);
    virtual bool DrawTexture3D(Texture2D* texture, const RECT* source, const D3DXVECTOR3* scaling,
                               const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation,
                               const D3DXVECTOR3* centre, const D3DCOLOR* colour);

private:
    bool drawTiles(const std::vector<SpriteTile>& tiles, Texture2D* texture, const NativeTexturePtr* native,
                   const D3DCOLOR* colour);
};

class D3DXSprite : public BaseSprite {
public:
    bool OnCreateDevice() override;
    bool Begin(unsigned flags, Effect* effect) override;
    bool End() override;
    void Resume() override;
    void Suspend() override;
    bool IsInBegin() override { return beginCount != 0; }
    void OnLostDevice() override { batch_.clear(); }
    void OnResetDevice() override {}
    bool DrawSprite2D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR2* scaling,
                      const D3DXVECTOR2* rotationCentre, const float* rotation, const D3DXVECTOR2* translation,
                      const D3DCOLOR* colour) override;
    bool DrawSprite3D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR3* scaling,
                      const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation, const D3DXVECTOR3* centre,
                      const D3DCOLOR* colour) override;
    bool DrawSprite2DPart(const NativeTexturePtr* texture, const RECT& source, const RECT& part,
                          const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCentre, const float* rotation,
                          const D3DXVECTOR2* translation, const D3DCOLOR* colour) override;

    // Clipping state: pending quads are drawn with the old state first.
    void setDrawState(const platform::DrawState& state);
    platform::DrawState drawState() const;
    // Sends what is queued now (the batch stays open).
    void flush();

    unsigned beginFlags = 0;
    int beginCount = 0;
    int suspendedCount = 0;
    // The inner batch's begins and ends, for tests.
    int batchBegins = 0, batchEnds = 0;
    // How many later runs a quad looks past for an earlier run of its texture.
    static constexpr size_t kRunLookBack = 16;

private:
    // One quad: its texture, its four corners.
    // part: the texels drawn, inside source (all of it by default).
    bool queue(const NativeTexturePtr& texture, const RECT& source, const D3DXMATRIX& transform,
               const D3DXVECTOR3& centre, D3DCOLOR colour, const RECT* part = nullptr);

    // Quads of one texture drawn by one device call, with the box they cover.
    struct Run {
        NativeTexturePtr texture;
        std::vector<platform::QuadVertex> corners; // four per quad
        float left = 0, top = 0, right = 0, bottom = 0;
        bool meets(float l, float t, float r, float b) const {
            return !(r < left || l > right || b < top || t > bottom);
        }
    };
    struct Batch {
        std::vector<Run> runs; // the first `used` are open; the rest keep their storage
        size_t used = 0;
        void clear() {
            for (size_t i = 0; i < used; ++i) {
                runs[i].texture.reset();
                runs[i].corners.clear();
            }
            used = 0;
        }
    } batch_;
    bool created_ = false;
    bool open_ = false;
};

// Saves the clipping state and puts it back.
class StateBlock {
public:
    void capture();
    void apply(D3DXSprite& sprite) const;

private:
    platform::DrawState saved_;
};

} // namespace Velkor
