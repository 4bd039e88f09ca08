#pragma once
// The engine's own sprite renderer: collects screen-space and world-space
// quads between Begin and End, sorts them when asked, and draws them through
// an effect in as few draw calls as TEX_COUNT textures a call allow, from one
// vertex ring of 16,384 quads.

#include "D3DXMath.h"
#include "Effect.h"
#include "GLSLEffect.h"
#include "Sprite.h"

#include <array>
#include <vector>

namespace Velkor {

// One corner as the ring holds it (48 bytes).
struct SpriteVertex {
    float position[4] = {0, 0, 0, 1};
    uint32_t colour = 0xFFFFFFFF;
    float uv[2] = {0, 0};
    float slot = 0;
    float centre[4] = {0, 0, 0, 0};
};
static_assert(sizeof(SpriteVertex) == 48, "ring layout");

struct SpriteQuad {
    SpriteVertex corners[4]; // top-left, top-right, bottom-left, bottom-right
    NativeTexturePtr texture;
    uint8_t textureSlot = 0;
    float sortKey = 0;
};

// The program a sprite effect draws with: techniques Render2D, Render2DAlpha,
// Render3D, Render3DAlpha, Render3DAlphaTest; textures g_Textur0..7 picked by
// each vertex's slot. 2D quads go to the device in pixels; the 3D techniques
// are shader programs that place world quads by g_View and g_Projection.
class SpriteEffectProgram : public GLSLEffectProgram {
public:
    explicit SpriteEffectProgram(int texCount = 4);
    int annotation(const std::wstring& technique, const std::wstring& name, int fallback) const override;
    // One draw call: quads [first, first + count) of the ring with the slots' textures.
    virtual void drawQuads(const std::vector<SpriteVertex>& ring, size_t first, size_t count,
                           const std::vector<NativeTexturePtr>& slots);

private:
    int texCount_;
};

// The engine's sprite effect: the built-in program under the name "sprite".
Effect* makeSpriteEffect(int texCount = 4);

class Sprite : public BaseSprite {
public:
    static constexpr int RING_QUADS = 16384;

    Sprite();
    ~Sprite() override;

    bool OnCreateDevice() override;
    bool Begin(unsigned flags, Effect* effect) override;
    bool End() override;
    void Resume() override {}
    void Suspend() override {}
    bool IsInBegin() override { return beginCount != 0; }
    void OnLostDevice() override;
    void OnResetDevice() override;
    bool DrawSprite2D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR2* scaling,
                      const D3DXVECTOR2* rotationCentre, const float* rotation, const D3DXVECTOR2* translation,
                      const D3DCOLOR* colour) override;
    bool DrawSprite3D(const NativeTexturePtr* texture, const RECT* source, const D3DXVECTOR3* scaling,
                      const D3DXQUATERNION* rotation, const D3DXVECTOR3* translation, const D3DXVECTOR3* centre,
                      const D3DCOLOR* colour) override;

    struct DrawCall {
        int firstQuad;
        int quads;
        int textures;
        std::wstring technique;
    };

    int beginCount = 0;
    Effect* effect = nullptr;
    Effect* defaultEffect = nullptr; // retained
    unsigned flags = 0;
    unsigned defaultFlags = 0;
    std::vector<SpriteQuad> quads2D, quads3D;
    int vertexWritePos = 0;
    int texturesPerDraw = 4;
    // The camera of the 3D quads (the device keeps no transforms of its own).
    D3DXMATRIX view, projection;
    // Every draw call made, in order (tests and benchmarks read them).
    std::vector<DrawCall> drawCalls;
    // Tests: the next ring lock fails.
    bool failNextLock = false;

private:
    bool flush();
    void drawQuadList(std::vector<SpriteQuad>& list, const std::wstring& technique, bool world);
    // One batch of screen quads, blended as the technique says.
    void drawScreenBatch(SpriteEffectProgram& program, const std::wstring& technique, int first, int count,
                         const std::vector<NativeTexturePtr>& slots);
    // One batch of world quads from the device's copy of the ring.
    void drawWorldBatch(int first, int count, const std::vector<NativeTexturePtr>& slots, unsigned lockFlags);
    void releaseDeviceBuffers();

    std::vector<SpriteVertex> ring_;
    // The ring and its quad indices on the device, for the 3D techniques.
    platform::RenderDevice* bufferDevice_ = nullptr;
    platform::BufferId vertexBuffer_ = 0, indexBuffer_ = 0;
    platform::DeclarationId declaration_ = 0;
    bool buffersReady_ = false;
    bool discardNext_ = false;
    platform::DrawState saved_;
    bool stateSaved_ = false;
};

} // namespace Velkor
