#pragma once
// A drawing device that draws nothing and records what it was asked, so
// tests see draws, clears and stencil state without a GPU.

#include "RenderDevice.h"

#include <map>

namespace Velkor::platform {

class RecordingDevice : public RenderDevice {
public:
    struct Draw {
        TextureId texture;
        std::vector<QuadVertex> corners;
        DrawState state;
    };
    enum class Kind { Flat, Volume, Cube };
    struct Texture {
        int width = 0, height = 0, depth = 1;
        Kind kind = Kind::Flat;
        unsigned mipLevels = 1; // 0: the whole chain
        std::vector<uint8_t> pixels;
    };

    TextureId createTexture(int width, int height, const uint8_t* pixels) override;
    void updateTexture(TextureId texture, int x, int y, int width, int height, const uint8_t* pixels) override;
    void destroyTexture(TextureId texture) override;
    void setLinearFilter(bool linear) override { linearFilter = linear; }
    void generateMipmaps(TextureId texture, unsigned levels) override;
    TextureId createVolumeTexture(int width, int height, int depth, const uint8_t* pixels) override;
    TextureId createCubeTexture(int size, const uint8_t* pixels) override;
    // Level 0 only.
    bool readTexture(TextureId texture, int level, std::vector<uint8_t>& out, int& width, int& height) override;
    void clear(unsigned flags, uint32_t argb, float depth, uint8_t stencil) override {
        if (isSigning()) {
            signClear(flags, argb, depth, stencil);
            return;
        }
        if (boundTarget && (flags & CLEAR_TARGET)) renderTargets[boundTarget].fill = argb;
        log.push_back(L"clear " + std::to_wstring(flags) + L" " + std::to_wstring(argb) + L" " + std::to_wstring(stencil));
    }
    void drawQuads(TextureId texture, const QuadVertex* corners, size_t quadCount) override;
    void setState(const DrawState& newState) override { current = newState; }
    const DrawState& state() const override { return current; }
    void present() override {
        if (isSigning()) return;
        ++presents;
        log.push_back(L"present");
    }
    bool reset(int w, int h, bool) override {
        if (liveDefaultResources() > 0) {
            log.push_back(L"reset refused");
            return false;
        }
        if (failResets > 0) {
            --failResets;
            return false;
        }
        backWidth = w;
        backHeight = h;
        log.push_back(L"reset " + std::to_wstring(w) + L"x" + std::to_wstring(h));
        return true;
    }
    int width() const override { return backWidth; }
    int height() const override { return backHeight; }
    bool readPixels(std::vector<uint8_t>&) override { return false; }

    size_t quadCount() const;

    // Geometry: kept in a store of CPU copies; draws are checked, then logged.
    BufferId createVertexBuffer(size_t bytes, unsigned usage, uint32_t fvf, Pool pool) override;
    BufferId createIndexBuffer(size_t bytes, unsigned usage, IndexFormat format, Pool pool) override;
    void* lockBuffer(BufferId buffer, size_t offset, size_t bytes, unsigned flags) override;
    bool unlockBuffer(BufferId buffer) override;
    void destroyBuffer(BufferId buffer) override;
    DeclarationId createVertexDeclaration(const std::vector<VertexElement>& elements) override;
    void destroyVertexDeclaration(DeclarationId declaration) override;
    void setVertexDeclaration(DeclarationId declaration) override;
    void setFVF(uint32_t fvf) override;
    bool setStreamSource(unsigned stream, BufferId buffer, unsigned offset, unsigned stride) override;
    bool setStreamSourceFrequency(unsigned stream, unsigned frequency) override;
    bool setIndices(BufferId buffer) override;
    void setGeometryTransform(const float (&matrix)[4][4]) override;
    bool drawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned minIndex, unsigned vertexCount,
                              unsigned startIndex, unsigned primitiveCount) override;
    bool drawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount) override;
    void setDepthTest(bool enabled) override { log.push_back(enabled ? L"depth on" : L"depth off"); }
    size_t liveBuffers(Pool pool) const override { return geometry.liveBuffers(pool); }

    GeometryStore geometry;
    std::vector<GeometryDraw> geometryDraws;
    float geometryTransform[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // The n-th buffer create or lock from now fails (1: the next; 0: none).
    int failBufferCreateAt = 0;
    int failBufferLockAt = 0;

    // Shader programs: every uniform name is taken; values are kept by name.
    ProgramId createProgram(const std::string& vertexSource, const std::string& fragmentSource) override;
    void destroyProgram(ProgramId program) override;
    void useProgram(ProgramId program) override;
    bool setProgramUniform(ProgramId program, const std::string& name, const void* data, size_t bytes) override;
    std::map<ProgramId, std::map<std::string, std::vector<uint8_t>>> programs;
    ProgramId usedProgram = 0;
    ProgramId nextProgram = 1;
    // The n-th program creation from now fails (1: the next; 0: none).
    int failProgramAt = 0;
    // Program calls apart from the draw log, which tests compare line by line.
    std::vector<std::wstring> programLog;

    // ---- Render targets ----
    struct RenderTarget {
        int width = 0, height = 0;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        unsigned levels = 1;
        // Texels stay a single fill colour until something is drawn: full-size
        // float copies of every target would make the device heavy for tests.
        uint32_t fill = 0;
    };
    TextureId createRenderTarget(int width, int height, D3DFORMAT format, unsigned levels) override;
    uint32_t createDepthStencil(int width, int height, D3DFORMAT format) override;
    void destroyDepthStencil(uint32_t depthStencil) override;
    bool renderTargetDesc(TextureId target, int& width, int& height, D3DFORMAT& format,
                          unsigned& levels) const override;
    bool colorFill(TextureId target, uint32_t argb) override;
    bool beginRenderTarget(TextureId target, uint32_t depthStencil, int x, int y, int width, int height) override;
    void endRenderTarget() override;
    bool readRenderTarget(TextureId target, std::vector<float>& rgba, int& width, int& height) override;
    unsigned maxSimultaneousRenderTargets() const override { return maxRenderTargets; }
    // Draws into targets are only recorded: a target reads back as its fill.
    // Tests that follow what a builder sends to a target switch this on.
    bool canRenderToTexture() const override { return reportsRenderToTexture; }
    bool reportsRenderToTexture = false;

    // Default-pool resources alive now (targets, depth-stencil buffers, buffers);
    // reset() refuses while any lives.
    size_t liveDefaultResources() const {
        return renderTargets.size() + depthStencils.size() + geometry.liveBuffers(Pool::Default);
    }
    // Counts one create or lock; true when it is one asked to fail
    // (failCallAt = k: the k-th counted call from when it was set and the
    // failRepeat - 1 calls after it; 0: none).
    bool failureDue();

    std::map<TextureId, RenderTarget> renderTargets;
    std::map<uint32_t, std::pair<int, int>> depthStencils;
    unsigned maxRenderTargets = 4;
    int failCallAt = 0;
    int failRepeat = 1;
    int countedCalls = 0;
    TextureId boundTarget = 0;

    std::vector<std::wstring> log;
    std::vector<Draw> draws;
    std::map<TextureId, Texture> textures;
    DrawState current;
    TextureId nextId = 1;
    int presents = 0;
    int failResets = 0;
    int backWidth = 1024, backHeight = 768;
    bool linearFilter = true;
    int uploads = 0;
};

} // namespace Velkor::platform
