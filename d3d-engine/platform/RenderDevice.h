#pragma once
// The drawing device under the engine's sprites and textures: textures from
// 32-bit pixels, batches of textured coloured quads in submission order,
// clears, the stencil and colour-mask state the GUI clips with, and present.
// GLDevice draws with OpenGL; RecordingDevice only records, for tests.

#include "D3DTypes.h"
#include "DeviceGeometry.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkor::platform {

using TextureId = uint32_t; // 0: none
using ProgramId = uint32_t; // 0: none

// One corner of a quad: pixel position, texture coordinate, colour as ARGB.
struct QuadVertex {
    float x, y;
    float u, v;
    uint32_t colour;
};

enum class CompareFunc : uint8_t { Never, Less, Equal, LessEqual, Greater, NotEqual, GreaterEqual, Always };
enum class StencilOp : uint8_t { Keep, Zero, Replace, Increment, Decrement, IncrementWrap, DecrementWrap, Invert };
// What a blended draw's source and the target are weighted by, and how the two meet.
enum class BlendFactor : uint8_t {
    Zero, One, SrcColour, InvSrcColour, SrcAlpha, InvSrcAlpha, DestAlpha, InvDestAlpha, DestColour, InvDestColour,
    SrcAlphaSat
};
enum class BlendOp : uint8_t { Add, Subtract, RevSubtract, Min, Max };

// Everything the GUI changes for clipping; saved and restored as one block.
struct DrawState {
    bool stencilEnabled = false;
    CompareFunc stencilFunc = CompareFunc::Always;
    uint8_t stencilRef = 0;
    uint8_t stencilReadMask = 0xFF;
    uint8_t stencilWriteMask = 0xFF;
    StencilOp stencilFail = StencilOp::Keep;
    StencilOp stencilDepthFail = StencilOp::Keep;
    StencilOp stencilPass = StencilOp::Keep;
    bool colourWrite = true;
    // Quads blend by their alpha; off, they cover what is below.
    bool blending = true;
    // While blending: colour = source x srcBlend (op) target x destBlend. The
    // alpha channel takes the same unless separateAlphaBlend gives it its own.
    BlendFactor srcBlend = BlendFactor::SrcAlpha;
    BlendFactor destBlend = BlendFactor::InvSrcAlpha;
    BlendOp blendOp = BlendOp::Add;
    bool separateAlphaBlend = false;
    BlendFactor srcBlendAlpha = BlendFactor::One;
    BlendFactor destBlendAlpha = BlendFactor::Zero;
    BlendOp blendOpAlpha = BlendOp::Add;
    // Pixels outside left..right x top..bottom (top-left origin) are not drawn.
    bool scissorEnabled = false;
    int scissorLeft = 0, scissorTop = 0, scissorRight = 0, scissorBottom = 0;
    bool operator==(const DrawState& o) const;
    // An opaque source replaces the target exactly (so blending can be skipped).
    bool opaqueReplaces() const;
};

enum ClearFlags : unsigned { CLEAR_TARGET = 1, CLEAR_ZBUFFER = 2, CLEAR_STENCIL = 4 };

// Pixels of the back buffer, rows top first; right and bottom lie outside.
struct PixelArea {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool empty() const { return right <= left || bottom <= top; }
    long long pixels() const { return empty() ? 0 : static_cast<long long>(right - left) * (bottom - top); }
    void add(const PixelArea& other) {
        if (other.empty()) return;
        if (empty()) {
            *this = other;
            return;
        }
        left = left < other.left ? left : other.left;
        top = top < other.top ? top : other.top;
        right = right > other.right ? right : other.right;
        bottom = bottom > other.bottom ? bottom : other.bottom;
    }
};

class RenderDevice {
public:
    // A device going away stops being the device in use, so holders of its
    // resources that outlive it see no device rather than a freed one.
    virtual ~RenderDevice();
    // Pixels are 4 bytes each, B, G, R, A in memory, rows top to bottom.
    virtual TextureId createTexture(int width, int height, const uint8_t* pixels) = 0;
    virtual void updateTexture(TextureId texture, int x, int y, int width, int height, const uint8_t* pixels) = 0;
    virtual void destroyTexture(TextureId texture) = 0;
    virtual void setLinearFilter(bool linear) = 0;
    // Levels below level 0, remade from it after each upload (0: the whole chain).
    virtual void generateMipmaps(TextureId texture, unsigned levels) {}
    // A volume texture (depth slices, each a w x h image, one after another) and
    // a cube texture (six faces of size x size in the order +X, -X, +Y, -Y, +Z, -Z).
    virtual TextureId createVolumeTexture(int width, int height, int depth, const uint8_t* pixels) { return 0; }
    virtual TextureId createCubeTexture(int size, const uint8_t* pixels) { return 0; }
    // One level of a texture as the device holds it (volume: every slice, cube:
    // every face, in creation order); false when it cannot be read.
    virtual bool readTexture(TextureId texture, int level, std::vector<uint8_t>& out, int& width, int& height) {
        return false;
    }
    // A texture of float texels with 1, 2 or 4 channels each, rows in order
    // (vertex shaders fetch heights from these); 0 when not offered.
    virtual TextureId createFloatTexture(int width, int height, int channels, const float* texels) { return 0; }
    // Replaces every texel of such a texture.
    virtual bool updateFloatTexture(TextureId texture, const float* texels) { return false; }
    virtual void clear(unsigned flags, uint32_t argb, float depth, uint8_t stencil) = 0;
    // Four corners per quad, drawn in order as two triangles each.
    virtual void drawQuads(TextureId texture, const QuadVertex* corners, size_t quadCount) = 0;

    // Geometry for the 3D side. Buffers are written between lock and unlock
    // (null or false on a device without geometry); draws read the bound
    // declaration or FVF, streams and indices and fail, drawing nothing, when
    // they would read outside a buffer.
    virtual BufferId createVertexBuffer(size_t bytes, unsigned usage, uint32_t fvf, Pool pool) { return 0; }
    virtual BufferId createIndexBuffer(size_t bytes, unsigned usage, IndexFormat format, Pool pool) { return 0; }
    // bytes 0: from offset to the end.
    virtual void* lockBuffer(BufferId buffer, size_t offset, size_t bytes, unsigned flags) { return nullptr; }
    virtual bool unlockBuffer(BufferId buffer) { return false; }
    virtual void destroyBuffer(BufferId buffer) {}
    virtual DeclarationId createVertexDeclaration(const std::vector<VertexElement>& elements) { return 0; }
    virtual void destroyVertexDeclaration(DeclarationId declaration) {}
    virtual void setVertexDeclaration(DeclarationId declaration) {}
    virtual void setFVF(uint32_t fvf) {}
    virtual bool setStreamSource(unsigned stream, BufferId buffer, unsigned offset, unsigned stride) { return false; }
    virtual bool setStreamSourceFrequency(unsigned stream, unsigned frequency) { return false; }
    virtual bool setIndices(BufferId buffer) { return false; }
    // The matrix positions pass through on the way to the screen (row
    // vectors, row-major); identity until set.
    virtual void setGeometryTransform(const float (&matrix)[4][4]) {}
    virtual bool drawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned minIndex, unsigned vertexCount,
                                      unsigned startIndex, unsigned primitiveCount) {
        return false;
    }
    virtual bool drawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount) { return false; }
    // Depth testing of 3D geometry (overlays switch it off and back on).
    virtual void setDepthTest(bool enabled) { (void)enabled; }
    // Blending of geometry draws: Unchanged (until set) draws with whatever
    // the quads left; quads keep their own choice.
    enum class GeometryBlend : uint8_t { Unchanged, Off, Alpha };
    virtual void setGeometryBlend(GeometryBlend blend) { (void)blend; }
    // Buffers alive in a pool (holders release DEFAULT ones on device loss).
    virtual size_t liveBuffers(Pool pool) const { return 0; }
    virtual void setState(const DrawState& state) = 0;
    virtual const DrawState& state() const = 0;
    virtual void present() = 0;
    // Waits until everything sent so far is drawn (benchmarks).
    virtual void finish() {}
    // The back buffer's size; the device follows the window on reset.
    virtual bool reset(int width, int height, bool vsync) = 0;
    virtual int width() const = 0;
    virtual int height() const = 0;
    // The back buffer as B, G, R, A rows top to bottom; false when it cannot be read.
    virtual bool readPixels(std::vector<uint8_t>& out) = 0;

    // ---- Render targets: off-screen colour targets and depth-stencil buffers ----
    // Colour formats: D3DFMT_A8R8G8B8, X8R8G8B8, R32F, G16R16F, A16B16G16R16F,
    // A32B32G32R32F. A target binds like a texture; destroyTexture releases it.
    // Targets and depth-stencil buffers belong to the default pool: they must be
    // released before a reset. 0: the format is not offered or creation failed.
    virtual TextureId createRenderTarget(int width, int height, D3DFORMAT format, unsigned levels) { return 0; }
    // D3DFMT_D24S8 or D24X8; 0 on failure.
    virtual uint32_t createDepthStencil(int width, int height, D3DFORMAT format) { return 0; }
    virtual void destroyDepthStencil(uint32_t depthStencil) {}
    // Level-0 size, format and mip levels of a render target; false for any other id.
    virtual bool renderTargetDesc(TextureId target, int& width, int& height, D3DFORMAT& format,
                                  unsigned& levels) const {
        return false;
    }
    // Fills level 0 of the target with the colour (0xAARRGGBB); false for an unknown target.
    virtual bool colorFill(TextureId target, uint32_t argb) { return false; }
    // Until endRenderTarget, clears and draws land in level 0 of the target, inside
    // the viewport (pixels from the target's top-left corner), with the depth-stencil
    // buffer (0: none). False, with nothing bound, for an unknown target.
    virtual bool beginRenderTarget(TextureId target, uint32_t depthStencil, int x, int y, int width, int height) {
        return false;
    }
    virtual void endRenderTarget() {}
    // Level 0 as R, G, B, A floats per texel, rows top to bottom; channels the
    // format lacks read 0, a missing alpha reads 1.
    virtual bool readRenderTarget(TextureId target, std::vector<float>& rgba, int& width, int& height) {
        return false;
    }
    // Level 0 as B, G, R, A bytes per texel, rows top to bottom: readRenderTarget's
    // values rounded to bytes (an 8-bit target's own bytes).
    virtual bool readRenderTargetBytes(TextureId target, std::vector<uint8_t>& bgra, int& width, int& height);
    // Whether draws into a target leave pixels that readRenderTarget returns
    // (a device that only records them does not).
    virtual bool canRenderToTexture() const { return false; }
    // How many colour targets a draw may write at once.
    virtual unsigned maxSimultaneousRenderTargets() const { return 1; }
    // Samples per pixel of the back buffer (0: not multisampled).
    virtual int multisampleSamples() const { return 0; }

    // ---- Frame signatures ----
    // While signing, clears, quad draws and present leave every pixel alone:
    // each is folded into a signature instead, with the draw state it would
    // use, so that a frame that would look exactly like the one on screen can
    // be left there. Texture uploads change the signature of every frame after
    // them; what a signature cannot describe (geometry, render targets, fills)
    // makes it unlike any other.
    void beginSignature();
    uint64_t endSignature();
    bool isSigning() const { return signing_; }
    // Where the frame signed last differs from the one signed before it was
    // drawn (marked by signedFrameDrawn): the pixel rectangle holding every
    // quad and clear that changed, came or went, in the old frame and the new.
    // False when no rectangle can say it (another size, new texels, anything
    // unrepeatable, or no frame drawn yet).
    bool changedArea(PixelArea& area) const;
    void signedFrameDrawn();
    // The frame drawn next changes only the area given (null: the whole
    // screen): a device that keeps the picture it showed last draws only
    // there. False when it cannot; then the whole frame is to be drawn.
    // Present ends it.
    virtual bool beginFrameArea(const PixelArea* area) { return area == nullptr; }
    // One copy of the back buffer kept on the device, for a picture that
    // stays under what changes: keepPicture takes the frame as drawn so far
    // (a whole frame only), showKeptPicture puts it back over the frame being
    // drawn (into its area where it changes only there). False when the
    // device cannot, or holds none of the back buffer's size.
    virtual bool canKeepPicture() const { return false; }
    virtual bool keepPicture() { return false; }
    virtual bool showKeptPicture() { return false; }

    // ---- Shader programs: GLSL stages that geometry draws go through ----
    // Vertex inputs sit at fixed locations by the layout's usage (see
    // attributeLocationOf); streams with INSTANCE_DATA frequency advance per
    // instance. Programs belong to the default pool: holders release them on
    // device loss. 0: the device has none or the stages do not link.
    virtual ProgramId createProgram(const std::string& vertexSource, const std::string& fragmentSource) { return 0; }
    virtual void destroyProgram(ProgramId program) {}
    // Geometry draws from now on go through the program (0 or an unknown
    // program: the device's own, which places positions by the geometry
    // transform and passes the diffuse colour).
    virtual void useProgram(ProgramId program) {}
    // The value of a uniform in the shape an effect parameter holds it:
    // floats and 4-byte ints/bools in order, matrices row-major as set (a
    // shader's M * v then gives the row vector v times the matrix), arrays
    // element after element, a sampler's value a TextureId. Fewer bytes than
    // the uniform holds fill it from the front (the rest of a single value
    // reads 0). False when the program has no such active uniform.
    virtual bool setProgramUniform(ProgramId program, const std::string& name, const void* data, size_t bytes) {
        return false;
    }

protected:
    // For the devices: what each draw call adds while signing.
    void signClear(unsigned flags, uint32_t argb, float depth, uint8_t stencil);
    void signQuads(TextureId texture, const QuadVertex* corners, size_t quadCount, const DrawState& state);
    void signUnrepeatable() {
        sign(++unrepeatable_);
        partsUnbounded_ = true;
    }
    void noteUpload() { ++uploads_; }

private:
    void sign(uint64_t value) {
        signature_ = (signature_ ^ value) * 0x9E3779B97F4A7C15ull;
        signature_ ^= signature_ >> 29;
    }
    // One signed quad or clear: its own signature and the pixels it may touch.
    struct SignedPart {
        uint64_t signature;
        PixelArea area;
        bool operator==(const SignedPart& other) const { return signature == other.signature; }
    };
    std::vector<SignedPart> signedParts_, drawnParts_;
    uint64_t signedKey_ = 0, drawnKey_ = 0;
    bool partsUnbounded_ = false, drawnUnbounded_ = true;
    bool signing_ = false;
    uint64_t signature_ = 0;
    uint64_t uploads_ = 0;
    uint64_t unrepeatable_ = 0;
};


// The device in use (null before one was made).
RenderDevice* renderDevice();
void setRenderDevice(RenderDevice* device);

// OpenGL 3.3 core on the given window (HWND of the window layer); null and a
// log line when no context could be made. samples of 2 or more ask for a
// multisampled back buffer; without one the device draws single-sampled
// (multisampleSamples tells which).
std::unique_ptr<RenderDevice> createGLDevice(void* window, bool vsync, int samples = 0);
// The context settings a window must be made with (depth 24, stencil 8, core 3.3).
void setGLWindowAttributes();
// Whether GL devices clear the stencil alone as a plain fill of depth and
// stencil while the depth is as last cleared (on unless switched off) or as a
// masked clear of the stencil; both leave the same buffers.
void setGLStencilClearShortcut(bool enabled);

} // namespace Velkor::platform
