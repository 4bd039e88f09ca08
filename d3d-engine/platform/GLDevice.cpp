// OpenGL 3.3 core drawing through SDL's context: one shader for textured,
// colour-modulated quads with alpha blending. While the stencil is written,
// texels of alpha 0 are discarded so stencil shapes drawn from textures take
// only their visible part; otherwise blending alone hides them, and a shader
// without discard lets Mesa's software rasteriser take its fast 2D path.

#include "GLGeometry.h"
#include "GLPrograms.h"
#include "GLShaders.h"
#include "GLWindowAreaCopy.h"
#include "RenderDevice.h"
#include "WindowSystem.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <cstring>

namespace Velkor::platform {

namespace {

// Read by clear() in each device of the process, because it is one variable at file scope. When it
// is false, a stencil-only clear leaves the depth bits out of glClear.
bool stencilClearShortcut = true;

// Maps pixel positions, counted from the top left, to clip space. With screenSize 800x600 and
// flipY 1, pixel (0,0) becomes (-1,1) and (400,300) becomes (0,0). With flipY -1, pixel row 0
// lands at -1, GL's first row, which is how render targets come to hold their top row first.
const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 texCoord;
layout(location = 2) in vec4 colour;
uniform vec2 screenSize;
uniform float flipY;
out vec2 uv;
out vec4 tint;
void main() {
    gl_Position = vec4(position.x / screenSize.x * 2.0 - 1.0, flipY * (1.0 - position.y / screenSize.y * 2.0), 0.0, 1.0);
    uv = texCoord;
    tint = colour;
}
)";

const char* kFragmentShader = R"(#version 330 core
in vec2 uv;
in vec4 tint;
uniform sampler2D image;
out vec4 result;
void main() {
    result = texture(image, uv) * tint;
}
)";

// The test comes after the tint is applied, so a visible texel under a vertex colour of alpha 0 is
// discarded too and leaves no mark in the stencil.
const char* kAlphaTestFragmentShader = R"(#version 330 core
in vec2 uv;
in vec4 tint;
uniform sampler2D image;
out vec4 result;
void main() {
    vec4 texel = texture(image, uv) * tint;
    if (texel.a <= 0.0) discard;
    result = texel;
}
)";

// The enum's value is the table index: entries must stay in the order of CompareFunc, and a value
// must lie in 0..7. The three tables below work the same way, so a new enumerator needs its entry
// at the same position.
GLenum glCompare(CompareFunc f) {
    static const GLenum table[] = {GL_NEVER, GL_LESS, GL_EQUAL, GL_LEQUAL, GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return table[static_cast<int>(f)];
}

GLenum glBlendFactor(BlendFactor f) {
    static const GLenum table[] = {GL_ZERO,
                                   GL_ONE,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,
                                   GL_SRC_ALPHA_SATURATE};
    return table[static_cast<int>(f)];
}

GLenum glBlendEquationOf(BlendOp op) {
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return table[static_cast<int>(op)];
}

// GL_INCR and GL_DECR stop at the ends of the stencil range, while the two WRAP forms go on from
// the other end: with 8 bits, 255 incremented stays 255 or becomes 0.
GLenum glStencilOperation(StencilOp op) {
    static const GLenum table[] = {GL_KEEP, GL_ZERO, GL_REPLACE, GL_INCR, GL_DECR, GL_INCR_WRAP, GL_DECR_WRAP, GL_INVERT};
    return table[static_cast<int>(op)];
}

// Draws 2D quads itself and hands vertex-buffer geometry to geometry_ and effect programs to
// programs_. It mirrors part of the GL state (quadTexture_, nearestBound_, blending_,
// activeProgram_) to skip redundant calls, so code that changes one of these in GL must update or
// invalidate its mirror. Methods that alter masks, scissor or framebuffer for a moment put them
// back, mostly through applyState().
class GLDevice : public RenderDevice {
public:
    // The device owns the context from here on and deletes it in the destructor; the window stays
    // the caller's. The window id is noted now because usable() needs it after the window may have
    // gone. init() must succeed before the device can draw.
    GLDevice(SDL_Window* window, SDL_GLContext context)
        : window_(window), windowId_(SDL_GetWindowID(window)), context_(context) {}
    // Both helpers are told whether GL may be called, so they can drop their records even when it
    // may not. The names held here are deleted only if the context can still be made current.
    ~GLDevice() override {
        geometry_.release(usable());
        programs_.release(usable());
        if (usable()) {
            for (GLuint t : textures_) glDeleteTextures(1, &t);
            for (auto& other : others_) glDeleteTextures(1, &other.first);
            // deleteTarget sets the names in the map entry to 0. If a target is still bound, the
            // lookup in releaseKeptPicture() below therefore finds framebuffer 0, not a deleted
            // name.
            for (auto& target : targets_) deleteTarget(target.second);
            for (auto& depth : depthStencils_) glDeleteRenderbuffers(1, &depth.first);
            if (program_) glDeleteProgram(program_);
            if (alphaTestProgram_) glDeleteProgram(alphaTestProgram_);
            if (nearestSampler_) glDeleteSamplers(1, &nearestSampler_);
            if (buffer_) glDeleteBuffers(1, &buffer_);
            if (indices_) glDeleteBuffers(1, &indices_);
            if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
            // Goes before releaseBackBuffer(), because it may bind backFramebuffer_, which must
            // still exist then.
            releaseKeptPicture();
            releaseBackBuffer();
        }
        // Without video the context went with it.
        if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_GL_DeleteContext(context_);
    }

    // At exit the window may be closed before textures and the device go:
    // GL is only touched while our window and context still exist.
    bool usable() const {
        // SDL gives null for the id of a destroyed window, so the stored pointer is compared and
        // not followed.
        if (!SDL_WasInit(SDL_INIT_VIDEO) || SDL_GetWindowFromID(windowId_) != window_) return false;
        // Has a side effect: if another context is current, ours is made current. After a true
        // result GL calls therefore reach this device's objects.
        return SDL_GL_GetCurrentContext() == context_ || SDL_GL_MakeCurrent(window_, context_) == 0;
    }

    // Builds the programs and fixed GL state, then lets reset() set everything that depends on the
    // size. On false the objects made so far stay recorded, and the destructor releases them.
    bool init(bool vsync, int samples) {
        program_ = link(kFragmentShader);
        alphaTestProgram_ = link(kAlphaTestFragmentShader);
        if (!program_ || !alphaTestProgram_) return false;
        if (!geometry_.init()) return false;
        glGenVertexArrays(1, &vertexArray_);
        // Bound after geometry_.init(), so this vertex array is the current one when set-up goes
        // on. It records the attribute layout below and later the index buffer that
        // ensureIndices() binds.
        glBindVertexArray(vertexArray_);
        glGenBuffers(1, &buffer_);
        glGenBuffers(1, &indices_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        glEnableVertexAttribArray(0);
        // The offsets 0, 8 and 16 repeat the layout of QuadVertex: two floats of position, two of
        // texture coordinates, then the 32-bit colour. A change to that struct must be made here
        // as well.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(0));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex), reinterpret_cast<void*>(8));
        glEnableVertexAttribArray(2);
        // ARGB in a little-endian word is B, G, R, A in memory.
        glVertexAttribPointer(2, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(QuadVertex), reinterpret_cast<void*>(16));
        // Both programs read texture unit 0, so the texture drawQuads() binds serves whichever of
        // them applyState() has chosen.
        for (GLuint program : {program_, alphaTestProgram_}) {
            glUseProgram(program);
            glUniform1i(glGetUniformLocation(program, "image"), 0);
        }
        // A sampler object overrides the filter stored in the texture while it is bound to the
        // unit. This lets drawQuads() switch to unfiltered reads and back without rewriting
        // texture parameters.
        glGenSamplers(1, &nearestSampler_);
        glSamplerParameteri(nearestSampler_, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(nearestSampler_, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(nearestSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(nearestSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        for (GLuint program : {program_, alphaTestProgram_}) {
            glUseProgram(program);
            glUniform1f(glGetUniformLocation(program, "flipY"), 1.0f);
        }
        // The loops above leave the alpha-test program in use and activeProgram_ is still 0, so
        // this call selects the program that fits the initial state. reset() needs activeProgram_
        // to be set, since it goes back to it.
        applyState();
        // Multisampling, or a window the window manager gave another size than
        // the mode, draws into a back buffer of our own of the mode's size,
        // which present fits into the window's drawing area; a sample count
        // the driver does not offer draws without.
        if (samples >= 2) {
            GLint most = 0;
            glGetIntegerv(GL_MAX_SAMPLES, &most);
            // Only the object names are made here. They get their storage in reset() below, which
            // falls back to the window if the driver refuses the size or sample count.
            if (samples <= most) makeBackBuffer(samples);
            else SDL_Log("%d samples per pixel asked, the driver offers up to %d: drawing without", samples, most);
        }
        // May be empty, so every use tests it first. Without it, partial frames are possible only
        // with a back buffer of our own.
        areaCopy_ = windowAreaCopy(window_);
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        return reset(w, h, vsync);
    }

    // Pixels are BGRA rows without gaps, top row first as the sprites use them. A null pointer
    // reserves the storage with undefined content. Returns 0 for a size that is not positive.
    TextureId createTexture(int w, int h, const uint8_t* pixels) override {
        if (w <= 0 || h <= 0) return 0;
        const GLuint id = makeTexture(GL_TEXTURE_2D);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        noteUpload();
        // textures_, sizes_ and opaque_ are parallel: index i in each means the same texture, so
        // they must grow and shrink together, here, in createFloatTexture() and in
        // destroyTexture().
        textures_.push_back(id);
        sizes_.push_back({w, h});
        // A texture made without pixels counts as not opaque until an update covers the whole of
        // it with opaque texels.
        opaque_.push_back(pixels && allOpaque(pixels, static_cast<size_t>(w) * h));
        return id;
    }
    // Takes 1, 2 or 4 channels; 3 is refused with 0. The channel count is kept by texture name,
    // and that record is also what tells updateFloatTexture() that a texture is a float one.
    TextureId createFloatTexture(int w, int h, int channels, const float* texels) override {
        if (w <= 0 || h <= 0 || (channels != 1 && channels != 2 && channels != 4)) return 0;
        const GLuint id = makeTexture(GL_TEXTURE_2D);
        // Heights are fetched texel by texel: no filtering between them.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexImage2D(GL_TEXTURE_2D, 0, floatInternalFormat(channels), w, h, 0, floatLayout(channels), GL_FLOAT, texels);
        noteUpload();
        textures_.push_back(id);
        sizes_.push_back({w, h});
        opaque_.push_back(false);
        floatChannels_[id] = channels;
        return id;
    }
    // Replaces the whole texture: texels must hold width * height * channels floats, with the size
    // and channel count given at creation. Returns false, changing nothing, for null data or a
    // texture that was not made by createFloatTexture().
    bool updateFloatTexture(TextureId texture, const float* texels) override {
        auto channels = floatChannels_.find(texture);
        auto it = std::find(textures_.begin(), textures_.end(), texture);
        if (!texels || channels == floatChannels_.end() || it == textures_.end()) return false;
        const auto [w, h] = sizes_[static_cast<size_t>(it - textures_.begin())];
        bindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, w, h, floatLayout(channels->second), GL_FLOAT, texels);
        noteUpload();
        return true;
    }
    // Any count other than 1 or 2 is taken as 4, which holds because createFloatTexture() lets no
    // other value through.
    static GLint floatInternalFormat(int channels) {
        return channels == 1 ? GL_R32F : channels == 2 ? GL_RG32F : GL_RGBA32F;
    }
    static GLenum floatLayout(int channels) { return channels == 1 ? GL_RED : channels == 2 ? GL_RG : GL_RGBA; }
    void updateTexture(TextureId texture, int x, int y, int w, int h, const uint8_t* pixels) override {
        if (!pixels || w <= 0 || h <= 0) return;
        auto it = std::find(textures_.begin(), textures_.end(), texture);
        if (it != textures_.end()) {
            // A full replacement decides the opaque flag anew, while a partial one can only clear
            // it. Take an opaque 64x64 texture: an 8x8 update with one alpha of 0x80 clears the
            // flag, a later opaque 8x8 update leaves it cleared, and an opaque 64x64 update sets
            // it again.
            const size_t index = static_cast<size_t>(it - textures_.begin());
            const bool whole = x == 0 && y == 0 && w == sizes_[index].first && h == sizes_[index].second;
            const bool opaque = allOpaque(pixels, static_cast<size_t>(w) * h);
            opaque_[index] = whole ? opaque : opaque_[index] && opaque;
        }
        bindTexture(GL_TEXTURE_2D, texture);
        glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        noteUpload();
    }
    // A levels value of 0 asks for the full chain down to one texel, 1 means the base level alone
    // and so nothing to do. Level 0 must already hold its pixels, as the others are computed from
    // it.
    void generateMipmaps(TextureId texture, unsigned levels) override {
        if (levels == 1) return;
        const GLenum target = targetOf(texture);
        if (!target) return;
        // Level sizes of a cube map can only be asked of one of its faces. The faces are equal in
        // size, so the first one speaks for all.
        const GLenum query = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
        bindTexture(target, texture);
        GLint w = 0, h = 0, d = 1;
        glGetTexLevelParameteriv(query, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(query, 0, GL_TEXTURE_HEIGHT, &h);
        if (target == GL_TEXTURE_3D) glGetTexLevelParameteriv(query, 0, GL_TEXTURE_DEPTH, &d);
        // Counts the levels until the largest side shifts down to 0. For 256x64, 256 >> 8 is 1 and
        // 256 >> 9 is 0, so the chain has 9 levels. Asking for 4 gives 4, asking for 20 gives 9.
        int chain = 1;
        while ((std::max({w, h, d}) >> chain) > 0) ++chain;
        const int count = levels == 0 ? chain : std::min(chain, static_cast<int>(levels));
        // The magnification filter has no mipmap forms, so it still shows whether the texture was
        // made smooth or sharp. The mipmapped minification filter is chosen to match it.
        GLint filter = GL_LINEAR;
        glGetTexParameteriv(target, GL_TEXTURE_MAG_FILTER, &filter);
        // Limits both generation and sampling to count levels. Without the limit GL would expect
        // the chain down to 1x1 and make levels the caller did not ask for.
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, count - 1);
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                        filter == GL_LINEAR ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
        glGenerateMipmap(target);
        noteUpload();
        if (target != GL_TEXTURE_2D) bindTexture(GL_TEXTURE_2D, 0);
    }

    // Depth slices follow one another in pixels, each w * h * 4 bytes. The texture goes into
    // others_ and not textures_, so the size and opacity tests for quads do not find it.
    TextureId createVolumeTexture(int w, int h, int depth, const uint8_t* pixels) override {
        if (w <= 0 || h <= 0 || depth <= 0) return 0;
        const GLuint id = makeTexture(GL_TEXTURE_3D);
        // makeTexture() sets the wrap mode for S and T only; the third axis exists just for
        // volumes and is clamped here.
        glTexParameteri(GL_TEXTURE_3D, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
        glTexImage3D(GL_TEXTURE_3D, 0, GL_RGBA8, w, h, depth, 0, GL_BGRA, GL_UNSIGNED_BYTE, pixels);
        noteUpload();
        others_.push_back({id, GL_TEXTURE_3D});
        return id;
    }

    // Expects six square faces one after another in GL's order: +X, -X, +Y, -Y, +Z, -Z. With size
    // 64 a face takes 16384 bytes, so face 2 (+Y) starts at byte 32768. Null reserves the storage
    // for all six.
    TextureId createCubeTexture(int size, const uint8_t* pixels) override {
        if (size <= 0) return 0;
        const GLuint id = makeTexture(GL_TEXTURE_CUBE_MAP);
        const size_t face = static_cast<size_t>(size) * size * 4;
        for (int f = 0; f < 6; ++f)
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, GL_RGBA8, size, size, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                         pixels ? pixels + f * face : nullptr);
        noteUpload();
        others_.push_back({id, GL_TEXTURE_CUBE_MAP});
        return id;
    }

    // Gives one level as BGRA bytes, the slices of a volume or the six faces of a cube laid one
    // after another. w and h describe a single slice or face, so the caller finds their number
    // from the size of out. A level that does not exist has width 0 and gives false.
    bool readTexture(TextureId texture, int level, std::vector<uint8_t>& out, int& w, int& h) override {
        const GLenum target = targetOf(texture);
        if (!target || level < 0) return false;
        const GLenum query = target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : target;
        bindTexture(target, texture);
        GLint width = 0, height = 0, depth = 1;
        glGetTexLevelParameteriv(query, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(query, level, GL_TEXTURE_HEIGHT, &height);
        if (target == GL_TEXTURE_3D) glGetTexLevelParameteriv(query, level, GL_TEXTURE_DEPTH, &depth);
        if (width <= 0 || height <= 0) return false;
        const size_t layer = static_cast<size_t>(width) * height * 4;
        // Levels made on the device may still be in the rasteriser's queue.
        glFinish();
        // Texels here are four bytes, so each row is a multiple of 4 long and GL adds no padding.
        // The buffer sizes computed below rely on that.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        if (target == GL_TEXTURE_CUBE_MAP) {
            out.assign(layer * 6, 0);
            for (int f = 0; f < 6; ++f)
                glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + f, level, GL_BGRA, GL_UNSIGNED_BYTE, &out[f * layer]);
        } else {
            out.assign(layer * depth, 0);
            glGetTexImage(target, level, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
        }
        w = width;
        h = height;
        return glGetError() == GL_NO_ERROR;
    }

    // A name is looked up among render targets, then volume and cube textures, then plain ones. An
    // unknown name is ignored. The records are dropped even when GL can no longer be called.
    void destroyTexture(TextureId texture) override {
        if (texture == quadTexture_) quadTexture_ = kNoTexture; // a new texture may get its name
        auto target = targets_.find(texture);
        if (target != targets_.end()) {
            // Drawing must leave the target before its framebuffer goes; endRenderTarget() returns
            // to the back buffer and restores viewport and pixel space.
            if (boundTarget_ == texture) endRenderTarget();
            if (usable()) deleteTarget(target->second);
            targets_.erase(target);
            return;
        }
        auto other = std::find_if(others_.begin(), others_.end(), [&](auto& o) { return o.first == texture; });
        if (other != others_.end()) {
            others_.erase(other);
            GLuint id = texture;
            if (usable()) glDeleteTextures(1, &id);
            return;
        }
        auto it = std::find(textures_.begin(), textures_.end(), texture);
        if (it == textures_.end()) return;
        floatChannels_.erase(texture);
        // The parallel lists are cut first, because their index comes from the iterator, which the
        // erase on textures_ makes invalid.
        sizes_.erase(sizes_.begin() + (it - textures_.begin()));
        opaque_.erase(opaque_.begin() + (it - textures_.begin()));
        textures_.erase(it);
        GLuint id = texture;
        if (usable()) glDeleteTextures(1, &id);
    }
    // Affects textures made afterwards, since makeTexture() reads the flag at creation. Existing
    // textures keep their filter.
    void setLinearFilter(bool linear) override { linear_ = linear; }

    // Clears the chosen buffers of the current framebuffer. In a signing pass the call is only
    // recorded, and GL and the depth bookkeeping stay as they are.
    void clear(unsigned flags, uint32_t argb, float depth, uint8_t stencil) override {
        if (isSigning()) {
            signClear(flags, argb, depth, stencil);
            return;
        }
        GLbitfield bits = 0;
        if (flags & CLEAR_TARGET) {
            // The colour is one ARGB word: 0x80FF4000 gives red 1.0, green 64/255, blue 0 and
            // alpha 128/255.
            glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                         ((argb >> 24) & 0xFF) / 255.0f);
            bits |= GL_COLOR_BUFFER_BIT;
        }
        // A stencil-only clear of a combined depth-stencil buffer is a masked
        // read-modify-write of every word on a software rasteriser; with the
        // depth still as last cleared, clearing both gives the same buffer at
        // the cost of a plain fill.
        if ((flags & CLEAR_STENCIL) && !(flags & CLEAR_ZBUFFER) && depthUntouched_ && stencilClearShortcut) {
            // For example, after a clear to depth 1.0 with no geometry drawn since, a stencil-only
            // clear also writes depth 1.0 again. The value is taken from clearedDepth_, not from
            // the caller's depth argument, which has no meaning without its flag.
            flags |= CLEAR_ZBUFFER;
            depth = clearedDepth_;
        }
        if (flags & CLEAR_ZBUFFER) {
            depthUntouched_ = true;
            clearedDepth_ = depth;
            glClearDepth(depth);
            bits |= GL_DEPTH_BUFFER_BIT;
        }
        if (flags & CLEAR_STENCIL) {
            glClearStencil(stencil);
            bits |= GL_STENCIL_BUFFER_BIT;
        }
        // Clears ignore the GUI's masks, as the device's clear does.
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // glClear obeys the stencil write mask, so a mask left narrow by the GUI would keep old
        // stencil bits alive.
        glStencilMask(0xFF);
        // A frame drawn only where it changed clears only there.
        if (drawsArea()) {
            glEnable(GL_SCISSOR_TEST);
            scissorTo(frameArea_);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glClear(bits);
        // Puts back the colour mask, stencil mask and scissor that were overridden for the clear.
        applyState();
    }

    // The picture shown last stays in our own back buffer, or, where the
    // window system can show part of the window's back buffer without a swap,
    // in that: a whole frame asked to be kept is shown that way, and the ones
    // after it draw only their change. A copy of the whole back buffer per
    // frame would cost a software rasteriser as much as the frame.
    bool beginFrameArea(const PixelArea* area) override {
        // A null area announces a whole frame. With an area, true means that drawing is now
        // clipped to it, and false that the caller has to draw the whole frame.
        areaOnly_ = false;
        if (!area) {
            showByCopy_ = false;
            return true;
        }
        if (!backFramebuffer_ && !areaCopy_) return false;
        // The first request for an area finds no kept picture and gives false. If drawing goes to
        // the window's own buffer, showByCopy_ then makes present() copy that whole frame without
        // a swap, which sets pictureKept_, so the next request can succeed. With our own back
        // buffer a swap does no harm and showByCopy_ stays false.
        if (!pictureKept_) {
            showByCopy_ = !backFramebuffer_;
            return false;
        }
        areaOnly_ = true;
        frameArea_ = *area;
        applyState();
        return true;
    }

    // Kept as the back buffer holds it, rows and format alike: both ways are
    // plain copies, which a software rasteriser does without a shader.
    bool canKeepPicture() const override { return samples_ < 2; }
    bool keepPicture() override {
        // Refused where the back buffer does not hold a complete picture that can be copied
        // plainly: in a signing pass, while a target is bound, in a frame drawn only in part, or
        // with multisampling.
        if (isSigning() || boundTarget_ || areaOnly_ || samples_ >= 2) return false;
        // The storage is reused as long as the size is unchanged. reset() only clears keptValid_,
        // so coming back to the same size needs no new allocation.
        if (!keptFramebuffer_ || keptWidth_ != width_ || keptHeight_ != height_) {
            releaseKeptPicture();
            glGenFramebuffers(1, &keptFramebuffer_);
            glGenRenderbuffers(1, &keptColour_);
            glBindRenderbuffer(GL_RENDERBUFFER, keptColour_);
            glRenderbufferStorage(GL_RENDERBUFFER, backFramebuffer_ ? GL_RGB8 : GL_RGBA8, width_, height_);
            glBindFramebuffer(GL_FRAMEBUFFER, keptFramebuffer_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, keptColour_);
            const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            // Creating the copy's framebuffer changed the binding; drawing must go back to the
            // back buffer whether or not the copy is usable.
            glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
            if (!complete) {
                releaseKeptPicture();
                return false;
            }
            keptWidth_ = width_;
            keptHeight_ = height_;
        }
        copyPicture(backFramebuffer_, keptFramebuffer_, PixelArea{0, 0, width_, height_});
        keptValid_ = true;
        return true;
    }

    // Puts back what keepPicture() took. Returns false after a reset() until a new picture is
    // kept, as keptValid_ is cleared there. In a partial frame only the frame's area is copied,
    // because the rest already holds the picture shown before.
    bool showKeptPicture() override {
        if (isSigning() || boundTarget_ || !keptValid_ || keptWidth_ != width_ || keptHeight_ != height_) return false;
        copyPicture(keptFramebuffer_, backFramebuffer_, areaOnly_ ? frameArea_ : PixelArea{0, 0, width_, height_});
        return true;
    }

    // Draws quadCount quads of four corners each with one texture. It picks the cheapest sampler
    // and blend setting that give the same pixels, appends the corners to the vertex stream and
    // issues a single draw call.
    void drawQuads(TextureId texture, const QuadVertex* corners, size_t quadCount) override {
        if (quadCount == 0) return;
        if (isSigning()) {
            signQuads(texture, corners, quadCount, state_);
            return;
        }
        // Must come before the draw: the index buffer has to cover quadCount quads, and it is
        // filled only when it is too small.
        ensureIndices(quadCount);
        if (texture != quadTexture_) {
            glBindTexture(GL_TEXTURE_2D, texture);
            quadTexture_ = texture;
        }
        // Texels laid one on one onto pixels look the same filtered or not;
        // the unfiltered read is much cheaper on a software rasteriser.
        const bool exact = texelExact(texture, corners, quadCount);
        if (exact != nearestBound_) {
            // Sampler 0 unbinds the sampler object, so the texture's own filter applies again.
            glBindSampler(0, exact ? nearestSampler_ : 0);
            nearestBound_ = exact;
        }
        // Opaque texels under opaque colours cover what is below: blending would
        // give the same pixels at the cost of reading the target.
        const bool blend = state_.blending && !(state_.opaqueReplaces() && opaqueDraw(texture, corners, quadCount));
        if (blend != blending_) {
            if (blend) glEnable(GL_BLEND);
            else glDisable(GL_BLEND);
            blending_ = blend;
        }
        // The frame's quads go one after another into one stream; when it is
        // full it is orphaned, so no draw waits for vertices still in use.
        const size_t vertices = quadCount * 4;
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        // At the first draw the capacity is 0, so 10 quads (40 vertices) allocate 65536 vertices
        // and leave streamUsed_ at 40. A draw of 20000 quads needs 80000 vertices and raises the
        // capacity to that; it does not shrink again.
        if (streamUsed_ + vertices > streamCapacity_) {
            streamCapacity_ = std::max(streamCapacity_, std::max<size_t>(vertices, kStreamVertices));
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(streamCapacity_ * sizeof(QuadVertex)), nullptr,
                         GL_STREAM_DRAW);
            streamUsed_ = 0;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(streamUsed_ * sizeof(QuadVertex)),
                        static_cast<GLsizeiptr>(vertices * sizeof(QuadVertex)), corners);
        // The indices start at 0 for each draw, and the base vertex moves them to where this
        // draw's corners were written. With 40 vertices in use, index 0 reads vertex 40.
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(quadCount * 6), GL_UNSIGNED_INT, nullptr,
                                 static_cast<GLint>(streamUsed_));
        streamUsed_ += vertices;
    }

    BufferId createVertexBuffer(size_t bytes, unsigned usage, uint32_t fvf, Pool pool) override {
        return geometry_.createVertexBuffer(bytes, usage, fvf, pool);
    }
    BufferId createIndexBuffer(size_t bytes, unsigned usage, IndexFormat format, Pool pool) override {
        return geometry_.createIndexBuffer(bytes, usage, format, pool);
    }
    void* lockBuffer(BufferId buffer, size_t offset, size_t bytes, unsigned flags) override {
        return geometry_.lock(buffer, offset, bytes, flags);
    }
    bool unlockBuffer(BufferId buffer) override { return geometry_.unlock(buffer); }
    void destroyBuffer(BufferId buffer) override {
        if (usable()) geometry_.destroy(buffer);
    }
    DeclarationId createVertexDeclaration(const std::vector<VertexElement>& elements) override {
        return geometry_.store.createDeclaration(elements);
    }
    void destroyVertexDeclaration(DeclarationId declaration) override { geometry_.store.destroyDeclaration(declaration); }
    void setVertexDeclaration(DeclarationId declaration) override { geometry_.store.setDeclaration(declaration); }
    void setFVF(uint32_t fvf) override { geometry_.store.setFVF(fvf); }
    bool setStreamSource(unsigned stream, BufferId buffer, unsigned offset, unsigned stride) override {
        return geometry_.store.setStreamSource(stream, buffer, offset, stride);
    }
    bool setStreamSourceFrequency(unsigned stream, unsigned frequency) override {
        return geometry_.store.setStreamFrequency(stream, frequency);
    }
    bool setIndices(BufferId buffer) override { return geometry_.store.setIndices(buffer); }
    void setGeometryTransform(const float (&matrix)[4][4]) override { geometry_.setTransform(matrix); }
    // The store checks the arguments against its bound buffers and fills in the draw description.
    // If it refuses, nothing is drawn and the result is false.
    bool drawIndexedPrimitive(PrimitiveType type, int baseVertex, unsigned minIndex, unsigned vertexCount,
                              unsigned startIndex, unsigned primitiveCount) override {
        GeometryDraw draw;
        if (!geometry_.store.prepareIndexed(type, baseVertex, minIndex, vertexCount, startIndex, primitiveCount, draw))
            return false;
        return drawGeometry(draw);
    }
    bool drawPrimitive(PrimitiveType type, unsigned startVertex, unsigned primitiveCount) override {
        GeometryDraw draw;
        if (!geometry_.store.prepare(type, startVertex, primitiveCount, draw)) return false;
        return drawGeometry(draw);
    }
    void setDepthTest(bool enabled) override { geometry_.setDepthTest(enabled); }
    void setGeometryBlend(GeometryBlend blend) override { geometry_.setBlend(blend); }

    ProgramId createProgram(const std::string& vertexSource, const std::string& fragmentSource) override {
        return programs_.create(vertexSource, fragmentSource);
    }
    void destroyProgram(ProgramId program) override {
        // A destroyed program must not stay selected; geometry falls back to the built-in one.
        if (program == effectProgram_) effectProgram_ = 0;
        if (usable()) programs_.destroy(program);
    }
    // An id that programs_ does not know selects the built-in program. The choice affects geometry
    // only: quads use the program that applyState() picks.
    void useProgram(ProgramId program) override { effectProgram_ = programs_.knows(program) ? program : 0; }
    bool setProgramUniform(ProgramId program, const std::string& name, const void* data, size_t bytes) override {
        return programs_.setUniform(program, name, data, bytes, activeProgram_);
    }
    size_t liveBuffers(Pool pool) const override { return geometry_.store.liveBuffers(pool); }

    // An unchanged state costs no GL calls. state_ is also what applyState() writes again after
    // other methods have disturbed GL, so state must be changed through here and not by GL calls
    // alone.
    void setState(const DrawState& s) override {
        if (s == state_) return;
        state_ = s;
        applyState();
    }
    const DrawState& state() const override { return state_; }

    // Shows the frame in one of three ways: a copy out of the window's back buffer, a fitted copy
    // of the changed area from our own, or the whole picture followed by a swap. The first two
    // avoid the swap, after which the content of the window's back buffer is undefined.
    void present() override {
        if (isSigning()) return;
        const bool areaOnly = areaOnly_;
        // Cleared before anything is shown, with the old value kept in a local, so that the
        // applyState() calls below no longer clip to the frame's area.
        areaOnly_ = false;
        if (areaCopy_ && !backFramebuffer_ && (areaOnly || showByCopy_) && drawableIsBackBuffer()) {
            const PixelArea shown = areaOnly ? frameArea_ : PixelArea{0, 0, width_, height_};
            // The copy counts rows from the bottom. In a picture 600 high, an area from top 100 to
            // bottom 150 starts at 450 and is 50 high.
            areaCopy_(shown.left, height_ - shown.bottom, shown.right - shown.left, shown.bottom - shown.top);
            pictureKept_ = true;
            applyState();
            return;
        }
        // Falls through to the full picture when the window's size has changed, since the parts
        // outside the area would then be out of place.
        if (areaCopy_ && backFramebuffer_ && areaOnly && showFittedArea(frameArea_)) return;
        showBackBuffer();
        SDL_GL_SwapWindow(window_);
        // After a swap only our own back buffer still holds the picture.
        pictureKept_ = backFramebuffer_ != 0;
        // Resized by the window manager: from the next frame on the picture
        // is drawn apart and fitted.
        if (!backFramebuffer_ && !drawableIsBackBuffer()) {
            // The current picture has already been shown, so the change takes effect with the next
            // frame. If the driver refuses the buffer, its names are released and drawing stays in
            // the window.
            makeBackBuffer(0);
            if (!sizeBackBuffer(width_, height_)) releaseBackBuffer();
            applyState();
        }
    }
    void finish() override { glFinish(); }

    // Takes the picture's new size and swap interval. What was kept of earlier frames becomes
    // invalid first, even if the size is then refused.
    bool reset(int w, int h, bool vsync) override {
        depthUntouched_ = false;
        pictureKept_ = false;
        keptValid_ = false;
        areaOnly_ = false;
        if (w <= 0 || h <= 0) return false;
        width_ = w;
        height_ = h;
        // The window's buffer can be drawn into directly only when its drawing area has exactly
        // the picture's size; otherwise a buffer without multisampling is made and fitted at
        // present().
        if (!backFramebuffer_ && !drawableIsBackBuffer()) makeBackBuffer(0);
        if (backFramebuffer_ && !sizeBackBuffer(w, h)) {
            SDL_Log("No %d-sample back buffer of %dx%d: drawing into the window", wantedSamples_, w, h);
            releaseBackBuffer();
        }
        SDL_GL_SetSwapInterval(vsync ? 1 : 0);
        glViewport(0, 0, w, h);
        for (GLuint program : {program_, alphaTestProgram_}) {
            glUseProgram(program);
            glUniform2f(glGetUniformLocation(program, "screenSize"), static_cast<float>(w), static_cast<float>(h));
        }
        // The loop leaves the last program in use, but applyState() switches only when
        // activeProgram_ differs from the one wanted. GL must therefore agree with activeProgram_
        // again here.
        glUseProgram(activeProgram_);
        return glGetError() == GL_NO_ERROR;
    }
    int width() const override { return width_; }
    int height() const override { return height_; }

    // Gives the picture as BGRA bytes with the top row first, at the picture's size.
    bool readPixels(std::vector<uint8_t>& out) override {
        out.assign(static_cast<size_t>(width_) * height_ * 4, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // The back buffer as drawn, samples averaged, whatever size the window has.
        if (backFramebuffer_) glBindFramebuffer(GL_READ_FRAMEBUFFER, resolvedBackBuffer());
        glReadPixels(0, 0, width_, height_, GL_BGRA, GL_UNSIGNED_BYTE, out.data());
        if (backFramebuffer_) {
            // Reading through another framebuffer changed the binding, and resolvedBackBuffer()
            // turned the scissor off; both are restored for the drawing that follows.
            glBindFramebuffer(GL_FRAMEBUFFER, boundTarget_ ? targets_[boundTarget_].framebuffer : backFramebuffer_);
            applyState();
        }
        // GL's rows run bottom to top.
        const size_t row = static_cast<size_t>(width_) * 4;
        std::vector<uint8_t> line(row);
        // Swaps rows from the outside inwards. With 5 rows, 0 and 4 then 1 and 3 change places and
        // row 2 stays where it is.
        for (int y = 0; y < height_ / 2; ++y) {
            uint8_t* a = &out[y * row];
            uint8_t* b = &out[(height_ - 1 - y) * row];
            std::memcpy(line.data(), a, row);
            std::memcpy(a, b, row);
            std::memcpy(b, line.data(), row);
        }
        return glGetError() == GL_NO_ERROR;
    }

    // ---- Render targets ----
    TextureId createRenderTarget(int w, int h, D3DFORMAT format, unsigned levels) override {
        GLenum internal = 0, layout = 0, type = 0;
        if (w <= 0 || h <= 0 || !targetFormat(format, internal, layout, type)) return 0;
        // Errors left by earlier calls are read away, so the check after creation reports on this
        // target alone.
        while (glGetError() != GL_NO_ERROR) {
        }
        Target target;
        target.width = w;
        target.height = h;
        target.format = format;
        // Kept for renderTargetDesc(). Storage is made for level 0 only, and generateMipmaps()
        // creates the others on request.
        target.levels = levels;
        glGenTextures(1, &target.texture);
        bindTexture(GL_TEXTURE_2D, target.texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With the highest level set to 0, GL treats the texture as complete although it has no
        // mipmaps yet.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(internal), w, h, 0, layout, type, nullptr);
        // X8R8G8B8 shares its storage with A8R8G8B8, so drawing can leave other values in the
        // fourth byte. The swizzle makes shaders read alpha as 1 regardless.
        if (format == D3DFMT_X8R8G8B8) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
        glGenFramebuffers(1, &target.framebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, boundTarget_ ? targets_[boundTarget_].framebuffer : backFramebuffer_);
        if (!complete || glGetError() != GL_NO_ERROR) {
            deleteTarget(target);
            return 0;
        }
        targets_[target.texture] = target;
        return target.texture;
    }

    // Both accepted formats get the same storage of 24 depth and 8 stencil bits; for D24X8 the
    // stencil part is simply extra.
    uint32_t createDepthStencil(int w, int h, D3DFORMAT format) override {
        if (w <= 0 || h <= 0 || (format != D3DFMT_D24S8 && format != D3DFMT_D24X8)) return 0;
        GLuint buffer = 0;
        glGenRenderbuffers(1, &buffer);
        glBindRenderbuffer(GL_RENDERBUFFER, buffer);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
        if (glGetError() != GL_NO_ERROR) {
            glDeleteRenderbuffers(1, &buffer);
            return 0;
        }
        depthStencils_[buffer] = {w, h};
        return buffer;
    }

    // The erase tells whether the name is ours: an unknown or already destroyed one removes
    // nothing and ends the call.
    void destroyDepthStencil(uint32_t depthStencil) override {
        if (!depthStencils_.erase(depthStencil)) return;
        GLuint buffer = depthStencil;
        if (usable()) glDeleteRenderbuffers(1, &buffer);
    }

    bool renderTargetDesc(TextureId texture, int& w, int& h, D3DFORMAT& format, unsigned& levels) const override {
        auto it = targets_.find(texture);
        if (it == targets_.end()) return false;
        w = it->second.width;
        h = it->second.height;
        format = it->second.format;
        levels = it->second.levels;
        return true;
    }

    // Fills a whole target without making it the current one. Scissor and colour mask are opened
    // for the clear, then the former framebuffer and the state return. Depth is not touched, so
    // depthUntouched_ stays as it is.
    bool colorFill(TextureId texture, uint32_t argb) override {
        auto it = targets_.find(texture);
        if (it == targets_.end()) return false;
        if (isSigning()) {
            signUnrepeatable();
            return true;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glClearColor(((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f,
                     ((argb >> 24) & 0xFF) / 255.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, boundTarget_ ? targets_[boundTarget_].framebuffer : backFramebuffer_);
        applyState();
        return true;
    }

    // Sends drawing into a target, clipped to a view at x, y of size w by h. The previous
    // framebuffer comes back through endRenderTarget(). Returns false for an unknown target, an
    // empty view or a depth buffer that does not fit.
    bool beginRenderTarget(TextureId texture, uint32_t depthStencil, int x, int y, int w, int h) override {
        // From here on another depth buffer, or none, is bound, and clearedDepth_ says nothing
        // about its content.
        depthUntouched_ = false;
        auto it = targets_.find(texture);
        if (it == targets_.end() || w <= 0 || h <= 0) return false;
        glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
        // An id that is not one of ours becomes 0, which detaches depth and stencil, so the target
        // is drawn without them.
        const GLuint depth = depthStencils_.count(depthStencil) ? depthStencil : 0;
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
            glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
            return false;
        }
        // What lands in a target is no part of the signature.
        if (isSigning()) signUnrepeatable();
        // Set before setView(), because the applyState() inside it chooses by boundTarget_ how the
        // scissor is placed.
        boundTarget_ = texture;
        // applyState() adds the view's origin to the scissor: with the view at x 10, a scissor
        // starting at 5 begins at column 15 of the target.
        viewX_ = x;
        viewY_ = y;
        glViewport(x, y, w, h);
        setView(w, h, -1.0f);
        return true;
    }

    void endRenderTarget() override {
        depthUntouched_ = false;
        if (!boundTarget_) return;
        auto it = targets_.find(boundTarget_);
        if (it != targets_.end()) {
            // The depth buffer is attached only while the target is in use. Detaching it here
            // leaves it free for other targets.
            glBindFramebuffer(GL_FRAMEBUFFER, it->second.framebuffer);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
        // Cleared before setView(), so that its applyState() treats the scissor as belonging to
        // the back buffer again, with rows counted from the bottom.
        boundTarget_ = 0;
        viewX_ = viewY_ = 0;
        glViewport(0, 0, width_, height_);
        setView(width_, height_, 1.0f);
    }

    // Gives four floats per texel whatever the target's format. Rows come top first without
    // flipping, since beginRenderTarget() has them drawn that way.
    bool readRenderTarget(TextureId texture, std::vector<float>& rgba, int& w, int& h) override {
        auto it = targets_.find(texture);
        if (it == targets_.end()) return false;
        glFinish();
        bindTexture(GL_TEXTURE_2D, it->second.texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        rgba.assign(static_cast<size_t>(it->second.width) * it->second.height * 4, 0.0f);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_FLOAT, rgba.data());
        // GL reads channels the format lacks as 0 and alpha as 1; X8R8G8B8 keeps
        // an alpha byte the device never shows.
        if (it->second.format == D3DFMT_X8R8G8B8)
            for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 1.0f;
        w = it->second.width;
        h = it->second.height;
        return glGetError() == GL_NO_ERROR;
    }

    // Reading floats converts every texel on the CPU; an 8-bit target's bytes
    // are its values as they are.
    bool readRenderTargetBytes(TextureId texture, std::vector<uint8_t>& bgra, int& w, int& h) override {
        auto it = targets_.find(texture);
        if (it == targets_.end()) return false;
        // Only the two 8-bit formats can be handed out as stored; the others go to the base class.
        const D3DFORMAT format = it->second.format;
        if (format != D3DFMT_A8R8G8B8 && format != D3DFMT_X8R8G8B8)
            return RenderDevice::readRenderTargetBytes(texture, bgra, w, h);
        glFinish();
        bindTexture(GL_TEXTURE_2D, it->second.texture);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        bgra.assign(static_cast<size_t>(it->second.width) * it->second.height * 4, 0);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, bgra.data());
        // The unused byte is set to full alpha, matching what readRenderTarget() gives and what
        // shaders sample.
        if (format == D3DFMT_X8R8G8B8)
            for (size_t i = 3; i < bgra.size(); i += 4) bgra[i] = 0xFF;
        w = it->second.width;
        h = it->second.height;
        return glGetError() == GL_NO_ERROR;
    }

    int multisampleSamples() const override { return samples_; }
    bool canRenderToTexture() const override { return true; }

    unsigned maxSimultaneousRenderTargets() const override {
        GLint buffers = 1;
        glGetIntegerv(GL_MAX_DRAW_BUFFERS, &buffers);
        return static_cast<unsigned>(std::max(buffers, 1));
    }

private:
    // The format is the one the caller asked for, not GL's: it is what still tells X8R8G8B8 from
    // A8R8G8B8 when reading back, as both have the same GL storage.
    struct Target {
        GLuint texture = 0, framebuffer = 0;
        int width = 0, height = 0;
        D3DFORMAT format = D3DFMT_UNKNOWN;
        unsigned levels = 1;
    };

    // Translates a format into GL's storage format and a matching layout and type. No pixels are
    // uploaded at creation, but GL still demands a valid combination. Formats outside the list
    // give false and leave the outputs alone.
    static bool targetFormat(D3DFORMAT format, GLenum& internal, GLenum& layout, GLenum& type) {
        switch (format) {
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: internal = GL_RGBA8, layout = GL_BGRA, type = GL_UNSIGNED_BYTE; return true;
        case D3DFMT_R32F: internal = GL_R32F, layout = GL_RED, type = GL_FLOAT; return true;
        case D3DFMT_G16R16F: internal = GL_RG16F, layout = GL_RG, type = GL_FLOAT; return true;
        case D3DFMT_A16B16G16R16F: internal = GL_RGBA16F, layout = GL_RGBA, type = GL_FLOAT; return true;
        case D3DFMT_A32B32G32R32F: internal = GL_RGBA32F, layout = GL_RGBA, type = GL_FLOAT; return true;
        default: return false;
        }
    }

    // (Re)sizes the back buffer and draws into it; false when the driver
    // will not make it. Without alpha, as the window's own: blending by the
    // target's alpha reads it as whole.
    bool sizeBackBuffer(int w, int h) {
        while (glGetError() != GL_NO_ERROR) {
        }
        // Exists only when samples were asked for. It holds one sample per pixel, so that the
        // averaged picture can be read or scaled.
        if (resolveFramebuffer_) {
            glBindRenderbuffer(GL_RENDERBUFFER, resolveColour_);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB8, w, h);
            glBindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer_);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColour_);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) return false;
        }
        glBindRenderbuffer(GL_RENDERBUFFER, backColour_);
        // A sample count of 0 makes ordinary storage, so this path also serves the back buffer
        // made just to fit a window of another size.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, wantedSamples_, GL_RGB8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, backDepthStencil_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, wantedSamples_, GL_DEPTH24_STENCIL8, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, backColour_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, backDepthStencil_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!complete || glGetError() != GL_NO_ERROR) return false;
        glBindRenderbuffer(GL_RENDERBUFFER, backColour_);
        // The driver may give more samples than asked. samples_ holds what was really allocated,
        // and the other methods decide by it whether averaging is needed.
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples_);
        if (samples_ >= 2) glEnable(GL_MULTISAMPLE);
        // The size can change while a target is bound; drawing then stays in that target.
        if (boundTarget_) glBindFramebuffer(GL_FRAMEBUFFER, targets_[boundTarget_].framebuffer);
        return true;
    }

    bool drawableIsBackBuffer() const {
        int areaWidth = 0, areaHeight = 0;
        SDL_GL_GetDrawableSize(window_, &areaWidth, &areaHeight);
        return areaWidth == width_ && areaHeight == height_;
    }

    // Makes names without storage. A call of sizeBackBuffer() has to follow, and
    // releaseBackBuffer() if that fails; until then backFramebuffer_ is non-zero but cannot be
    // drawn into.
    void makeBackBuffer(int samples) {
        wantedSamples_ = samples;
        glGenFramebuffers(1, &backFramebuffer_);
        glGenRenderbuffers(1, &backColour_);
        glGenRenderbuffers(1, &backDepthStencil_);
        if (samples >= 2) {
            glGenFramebuffers(1, &resolveFramebuffer_);
            glGenRenderbuffers(1, &resolveColour_);
        }
    }

    void releaseKeptPicture() {
        if (keptFramebuffer_) {
            // Deleting a bound framebuffer makes GL fall back to the window's, so the one meant
            // for drawing is bound first.
            glBindFramebuffer(GL_FRAMEBUFFER, boundTarget_ ? targets_[boundTarget_].framebuffer : backFramebuffer_);
            glDeleteFramebuffers(1, &keptFramebuffer_);
        }
        if (keptColour_) glDeleteRenderbuffers(1, &keptColour_);
        keptFramebuffer_ = keptColour_ = 0;
        keptWidth_ = keptHeight_ = 0;
        keptValid_ = false;
    }

    // The area of one framebuffer into the same place of another, texel for texel.
    void copyPicture(GLuint from, GLuint to, const PixelArea& area) {
        // A blit is clipped by the scissor, which would cut the copy to whatever the last state
        // allowed.
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, from);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        // GL's rows run bottom to top.
        const int bottom = height_ - area.bottom, top = height_ - area.top;
        // Area edges are top, inclusive, to bottom, exclusive. With a height of 600, rows 100 to
        // 150 from the top become 450 to 500 in GL. Source and destination use the same rectangle,
        // so nothing is scaled.
        glBlitFramebuffer(area.left, bottom, area.right, top, area.left, bottom, area.right, top, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, backFramebuffer_);
        applyState();
    }

    // Returns to drawing in the window's own buffer. Clearing backFramebuffer_ is what the other
    // methods see as the change, and the kept picture is given up because it lived in the deleted
    // buffer.
    void releaseBackBuffer() {
        if (backFramebuffer_) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &backFramebuffer_);
        }
        if (backColour_) glDeleteRenderbuffers(1, &backColour_);
        if (backDepthStencil_) glDeleteRenderbuffers(1, &backDepthStencil_);
        if (resolveFramebuffer_) glDeleteFramebuffers(1, &resolveFramebuffer_);
        if (resolveColour_) glDeleteRenderbuffers(1, &resolveColour_);
        backFramebuffer_ = backColour_ = backDepthStencil_ = 0;
        resolveFramebuffer_ = resolveColour_ = 0;
        pictureKept_ = false;
        wantedSamples_ = samples_ = 0;
    }

    // The framebuffer holding the back buffer's picture: with samples they
    // are averaged first (a scaled blit cannot read samples), only in the
    // area where one is given. Leaves the scissor off; the caller restores
    // the state.
    GLuint resolvedBackBuffer(const PixelArea* area = nullptr) {
        glDisable(GL_SCISSOR_TEST); // a blit is clipped by the scissor
        if (samples_ < 2 || !resolveFramebuffer_) return backFramebuffer_;
        if (area) {
            glEnable(GL_SCISSOR_TEST);
            scissorTo(*area);
        }
        glBindFramebuffer(GL_READ_FRAMEBUFFER, backFramebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFramebuffer_);
        // Averaging samples requires equal rectangles on both sides, so the full size is given and
        // the scissor limits the work to the area.
        glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glDisable(GL_SCISSOR_TEST);
        return resolveFramebuffer_;
    }

    // The back buffer into the window's drawing area as it is now (a window
    // manager may give less than asked, or resize it): its shape kept,
    // centred, black beside it.
    void showBackBuffer() {
        if (!backFramebuffer_) return;
        int areaWidth = 0, areaHeight = 0;
        SDL_GL_GetDrawableSize(window_, &areaWidth, &areaHeight);
        // Zeroed first, so that an early return leaves no size that showFittedArea() could take
        // for a fully shown window.
        shownWidth_ = shownHeight_ = 0;
        if (areaWidth <= 0 || areaHeight <= 0) return;
        const GLuint source = resolvedBackBuffer();
        const PictureFit fit = fitPicture(width_, height_, areaWidth, areaHeight);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        const bool whole = fit.width == areaWidth && fit.height == areaHeight;
        // The clear is needed only where the picture leaves borders; a picture filling the area
        // overwrites every pixel anyway.
        if (!whole) {
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        blitFitted(source, fit, areaHeight);
        shownWidth_ = areaWidth;
        shownHeight_ = areaHeight;
    }

    // A frame drawn only where it changed, in a window of another size than
    // the picture: only the window's part showing the area is drawn and shown,
    // without a swap, so the rest of the window keeps the picture shown
    // before. False when the window no longer has the size it was shown at.
    bool showFittedArea(const PixelArea& area) {
        int areaWidth = 0, areaHeight = 0;
        SDL_GL_GetDrawableSize(window_, &areaWidth, &areaHeight);
        if (areaWidth <= 0 || areaHeight <= 0 || areaWidth != shownWidth_ || areaHeight != shownHeight_) return false;
        const PictureFit fit = fitPicture(width_, height_, areaWidth, areaHeight);
        // Scaled, a window pixel blends its neighbours in the picture: the
        // area grows by a picture pixel, and by the pixels one spans in the
        // window, so every window pixel that shows part of it is redrawn.
        const PixelArea grown{std::max(0, area.left - 1), std::max(0, area.top - 1), std::min(width_, area.right + 1),
                              std::min(height_, area.bottom + 1)};
        // Window pixels per picture pixel, rounded up: 1200 over 800 gives 1999 / 800 = 2, and a
        // reduced picture gives 1.
        const int spanX = (fit.width + width_ - 1) / width_, spanY = (fit.height + height_ - 1) / height_;
        // Scales a picture coordinate to the window, rounding down for these non-negative values.
        // The product is formed in 64 bits so it cannot overflow an int.
        const auto toWindow = [](int at, int fitted, int picture) {
            return static_cast<int>(static_cast<int64_t>(at) * fitted / picture);
        };
        // With an 800-wide picture fitted to 1200 at x 0, an area from 100 to 200 grows to
        // 99..201. The left edge is 148 - 2 = 146 and the right edge 301 + 2 + 1 = 304, both held
        // within the fitted picture.
        const PixelArea shown{
            std::max(fit.x, fit.x + toWindow(grown.left, fit.width, width_) - spanX),
            std::max(fit.y, fit.y + toWindow(grown.top, fit.height, height_) - spanY),
            std::min(fit.x + fit.width, fit.x + toWindow(grown.right, fit.width, width_) + spanX + 1),
            std::min(fit.y + fit.height, fit.y + toWindow(grown.bottom, fit.height, height_) + spanY + 1)};
        if (shown.empty()) return true;
        const GLuint source = resolvedBackBuffer(&grown);
        // The scissor has to be set after resolvedBackBuffer(), which turns it off. It keeps the
        // full-size blit below to the changed part, and the applyState() in blitFitted() replaces
        // it afterwards.
        glEnable(GL_SCISSOR_TEST);
        glScissor(shown.left, areaHeight - shown.bottom, shown.right - shown.left, shown.bottom - shown.top);
        blitFitted(source, fit, areaHeight);
        areaCopy_(shown.left, areaHeight - shown.bottom, shown.right - shown.left, shown.bottom - shown.top);
        return true;
    }

    // The picture from source scaled into the window's part the fit gives,
    // as far as the scissor lets it.
    void blitFitted(GLuint source, const PictureFit& fit, int areaHeight) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // GL's rows run bottom to top.
        const int bottom = areaHeight - fit.y - fit.height;
        // At equal size the unfiltered blit is an exact copy. Linear filtering is used only when
        // the picture is really scaled.
        const bool sameSize = fit.width == width_ && fit.height == height_;
        glBlitFramebuffer(0, 0, width_, height_, fit.x, bottom, fit.x + fit.width, bottom + fit.height,
                          GL_COLOR_BUFFER_BIT, sameSize ? GL_NEAREST : GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, boundTarget_ ? targets_[boundTarget_].framebuffer : backFramebuffer_);
        applyState();
    }

    // Zeroing the names makes a second call harmless, and lookups of an entry still in the map
    // then give the window's framebuffer.
    void deleteTarget(Target& target) {
        if (target.framebuffer) glDeleteFramebuffers(1, &target.framebuffer);
        if (target.texture) glDeleteTextures(1, &target.texture);
        target.framebuffer = target.texture = 0;
    }

    // The sprite shader's pixel space: a target keeps its rows top first.
    void setView(int w, int h, float flip) {
        // Both programs get the values, so applyState() can switch between them without setting
        // uniforms again.
        for (GLuint program : {program_, alphaTestProgram_}) {
            glUseProgram(program);
            glUniform2f(glGetUniformLocation(program, "screenSize"), static_cast<float>(w), static_cast<float>(h));
            glUniform1f(glGetUniformLocation(program, "flipY"), flip);
        }
        glUseProgram(activeProgram_);
        applyState();
    }

    // Writes state_ to GL: stencil, blend function, colour mask, scissor and the choice of
    // program. The blending switch itself is left to drawQuads(), which decides it for each draw.
    // Since everything is written without comparing, this also repairs state that other methods
    // changed.
    void applyState() {
        if (state_.stencilEnabled)
            glEnable(GL_STENCIL_TEST);
        else
            glDisable(GL_STENCIL_TEST);
        glStencilFunc(glCompare(state_.stencilFunc), state_.stencilRef, state_.stencilReadMask);
        glStencilMask(state_.stencilWriteMask);
        glStencilOp(glStencilOperation(state_.stencilFail), glStencilOperation(state_.stencilDepthFail),
                    glStencilOperation(state_.stencilPass));
        applyBlendFunction();
        const GLboolean write = state_.colourWrite ? GL_TRUE : GL_FALSE;
        glColorMask(write, write, write, write);
        if (state_.scissorEnabled && boundTarget_) {
            glEnable(GL_SCISSOR_TEST);
            const int w = std::max(0, state_.scissorRight - state_.scissorLeft);
            const int h = std::max(0, state_.scissorBottom - state_.scissorTop);
            // Targets hold their rows top first: no flip there.
            glScissor(viewX_ + state_.scissorLeft, viewY_ + state_.scissorTop, w, h);
        } else if (state_.scissorEnabled || drawsArea()) {
            glEnable(GL_SCISSOR_TEST);
            // With both a frame area and a scissor the overlap counts: columns 100..200 and
            // 150..300 give 150..200. If they do not meet, scissorTo() makes the size 0 and
            // nothing is drawn.
            PixelArea clip = drawsArea() ? frameArea_
                                         : PixelArea{state_.scissorLeft, state_.scissorTop, state_.scissorRight,
                                                     state_.scissorBottom};
            if (state_.scissorEnabled && drawsArea()) {
                clip.left = std::max(clip.left, state_.scissorLeft);
                clip.top = std::max(clip.top, state_.scissorTop);
                clip.right = std::min(clip.right, state_.scissorRight);
                clip.bottom = std::min(clip.bottom, state_.scissorBottom);
            }
            scissorTo(clip);
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        // The discarding program is needed only if a draw can really change the stencil: the test
        // is on, some bits are writable and at least one operation is not Keep. A draw that merely
        // tests the stencil keeps the cheaper program.
        const bool writesStencil = state_.stencilEnabled && state_.stencilWriteMask != 0 &&
                                   (state_.stencilFail != StencilOp::Keep || state_.stencilDepthFail != StencilOp::Keep ||
                                    state_.stencilPass != StencilOp::Keep);
        const GLuint wanted = writesStencil ? alphaTestProgram_ : program_;
        if (wanted != activeProgram_ && wanted) {
            activeProgram_ = wanted;
            glUseProgram(wanted);
        }
    }

    GLuint link(const char* fragmentSource) { return linkProgram(kVertexShader, fragmentSource); }

    // A bound target is drawn in full even during a partial frame, as the area refers to the back
    // buffer alone.
    bool drawsArea() const { return areaOnly_ && !boundTarget_; }
    // The back buffer's pixels of the area; GL's rows run bottom to top.
    void scissorTo(const PixelArea& area) {
        // The sizes are held at 0 or more, because glScissor rejects negative ones with an error
        // and would leave the former rectangle in force.
        glScissor(area.left, height_ - area.bottom, std::max(0, area.right - area.left),
                  std::max(0, area.bottom - area.top));
    }

    bool drawGeometry(GeometryDraw& draw) {
        // Geometry may write depth, so a later stencil-only clear must not refill the depth buffer
        // with the old clear value.
        depthUntouched_ = false;
        if (isSigning()) {
            // The contents of buffers are not part of the signature, so a frame with geometry is
            // marked as not repeatable, and the draw reports success.
            signUnrepeatable();
            return true;
        }
        draw.program = effectProgram_;
        if (effectProgram_)
            programs_.bindTextures(effectProgram_, [this](TextureId texture) { return targetOf(texture); });
        const bool drawn = geometry_.draw(draw);
        // Geometry sets its own blend function; the quads' comes back.
        applyBlendFunction();
        return drawn;
    }

    void applyBlendFunction() {
        // Without separate alpha blending, the alpha channel takes the same factors and operation
        // as the colour.
        const bool separate = state_.separateAlphaBlend;
        glBlendFuncSeparate(glBlendFactor(state_.srcBlend), glBlendFactor(state_.destBlend),
                            glBlendFactor(separate ? state_.srcBlendAlpha : state_.srcBlend),
                            glBlendFactor(separate ? state_.destBlendAlpha : state_.destBlend));
        glBlendEquationSeparate(glBlendEquationOf(state_.blendOp),
                                glBlendEquationOf(separate ? state_.blendOpAlpha : state_.blendOp));
    }

    // GL_TEXTURE_2D, _3D or _CUBE_MAP for our textures, 0 for others.
    GLenum targetOf(TextureId texture) const {
        if (std::find(textures_.begin(), textures_.end(), texture) != textures_.end()) return GL_TEXTURE_2D;
        if (targets_.count(texture)) return GL_TEXTURE_2D;
        auto other = std::find_if(others_.begin(), others_.end(), [&](auto& o) { return o.first == texture; });
        return other == others_.end() ? 0 : other->second;
    }

    // Other binds on unit 0 leave the quads' texture unknown.
    void bindTexture(GLenum target, GLuint texture) {
        // Bind through here rather than with glBindTexture alone: a stale quadTexture_ would let
        // drawQuads() skip a bind it needs and draw with the wrong texture.
        glBindTexture(target, texture);
        quadTexture_ = kNoTexture;
    }

    GLuint makeTexture(GLenum target) {
        GLuint id = 0;
        glGenTextures(1, &id);
        bindTexture(target, id);
        // The filter must be set even for sharp textures: GL's default minification expects
        // mipmaps, and a texture with only level 0 would count as incomplete.
        const GLint filter = linear_ ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(target, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(target, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        return id;
    }

    // Alpha is the fourth byte of each BGRA texel. The scan stops at the first one below 255, so
    // only fully opaque images are read to the end.
    static bool allOpaque(const uint8_t* bgra, size_t count) {
        for (size_t i = 0; i < count; ++i)
            if (bgra[i * 4 + 3] != 0xFF) return false;
        return true;
    }

    // Both the texels and the corner colours have to be opaque, as the shader multiplies them.
    // Names outside textures_, such as render targets, count as not opaque because their content
    // is unknown here.
    bool opaqueDraw(TextureId texture, const QuadVertex* corners, size_t quadCount) const {
        auto it = std::find(textures_.begin(), textures_.end(), texture);
        if (it == textures_.end() || !opaque_[static_cast<size_t>(it - textures_.begin())]) return false;
        for (size_t i = 0; i < quadCount * 4; ++i)
            if ((corners[i].colour >> 24) != 0xFF) return false;
        return true;
    }

    // Every quad axis-aligned, unscaled, on whole pixels and whole texels.
    bool texelExact(TextureId texture, const QuadVertex* corners, size_t quadCount) const {
        auto it = std::find(textures_.begin(), textures_.end(), texture);
        if (it == textures_.end()) return false;
        const auto [texWidth, texHeight] = sizes_[static_cast<size_t>(it - textures_.begin())];
        // Allows for rounding, as products like u * width seldom come out whole in floats. An
        // offset below 1/512 pixel makes no visible difference in filtering.
        const float tolerance = 1.0f / 512.0f;
        auto whole = [tolerance](float v) { return std::fabs(v - std::nearbyint(v)) < tolerance; };
        auto same = [tolerance](float a, float b) { return std::fabs(a - b) < tolerance; };
        for (size_t q = 0; q < quadCount; ++q) {
            const QuadVertex* c = corners + q * 4;
            // Corners in the sprite's order: top left, top right, bottom right, bottom left.
            if (c[0].y != c[1].y || c[1].x != c[2].x || c[2].y != c[3].y || c[3].x != c[0].x) return false;
            if (c[0].v != c[1].v || c[1].u != c[2].u || c[2].v != c[3].v || c[3].u != c[0].u) return false;
            if (!same(c[1].x - c[0].x, (c[1].u - c[0].u) * static_cast<float>(texWidth)) ||
                !same(c[3].y - c[0].y, (c[3].v - c[0].v) * static_cast<float>(texHeight)))
                return false;
            // Testing the top left corner is enough: the spans were found equal above, so a quad
            // that starts on a whole pixel and texel stays aligned throughout.
            if (!whole(c[0].x) || !whole(c[0].y) || !whole(c[0].u * static_cast<float>(texWidth)) ||
                !whole(c[0].v * static_cast<float>(texHeight)))
                return false;
        }
        return true;
    }

    // Fills the shared index buffer for at least 1024 quads, two triangles each: quad 0 uses 0,1,2
    // and 0,2,3, quad 1 uses 4,5,6 and 4,6,7. The pattern does not depend on the vertices, so it
    // is rebuilt only to grow.
    void ensureIndices(size_t quadCount) {
        if (quadCount <= indexQuads_) return;
        size_t quads = std::max<size_t>(quadCount, 1024);
        std::vector<uint32_t> idx(quads * 6);
        for (size_t q = 0; q < quads; ++q) {
            const uint32_t base = static_cast<uint32_t>(q * 4);
            const uint32_t tri[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
            std::memcpy(&idx[q * 6], tri, sizeof tri);
        }
        // The element buffer binding is stored in the vertex array bound at the time, so the
        // quads' array has to be current here. Later draws then find the indices without binding
        // them again.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(), GL_STATIC_DRAW);
        indexQuads_ = quads;
    }

    // Not owned. It may already be destroyed when the device goes, which is why usable() checks it
    // by id first.
    SDL_Window* window_;
    Uint32 windowId_;
    SDL_GLContext context_;
    GLuint program_ = 0, vertexArray_ = 0, buffer_ = 0, indices_ = 0;
    // activeProgram_ is whichever of the two quad programs was selected last, and it must match
    // what GL has in use for quads.
    GLuint alphaTestProgram_ = 0, activeProgram_ = 0;
    GLGeometry geometry_;
    GLPrograms programs_;
    ProgramId effectProgram_ = 0; // geometry draws go through it; 0: the built-in program
    size_t indexQuads_ = 0;
    static constexpr size_t kStreamVertices = 65536;
    size_t streamCapacity_ = 0, streamUsed_ = 0; // in vertices
    // Not 0, because 0 is a name drawQuads() may be given and has to be told apart from an unknown
    // binding.
    static constexpr GLuint kNoTexture = ~0u;
    GLuint quadTexture_ = kNoTexture; // bound on unit 0 for quads
    std::vector<GLuint> textures_;
    std::vector<std::pair<int, int>> sizes_; // beside textures_
    std::vector<std::pair<GLuint, GLenum>> others_; // volume and cube textures with their targets
    std::vector<bool> opaque_;               // beside textures_: every texel's alpha is 1
    std::map<TextureId, int> floatChannels_; // float textures among textures_: channels a texel
    GLuint nearestSampler_ = 0;
    // This and blending_ mirror GL as init() leaves it: no sampler bound, blending on. A different
    // starting value would make the first draw skip a change it needs.
    bool nearestBound_ = false;
    bool blending_ = true;
    // The bound depth buffer holds clearedDepth_ everywhere (no draw has tested
    // or written depth since it was cleared).
    bool depthUntouched_ = false;
    float clearedDepth_ = 1.0f;
    DrawState state_;
    bool linear_ = true;
    int width_ = 0, height_ = 0;
    // Keyed by the texture's name, which is also the id callers hold. Looking up an id with []
    // would create an empty entry, so the code does that only for boundTarget_.
    std::map<GLuint, Target> targets_;
    std::map<GLuint, std::pair<int, int>> depthStencils_;
    // 0 while drawing goes to the back buffer; otherwise a key of targets_.
    TextureId boundTarget_ = 0;
    int viewX_ = 0, viewY_ = 0;
    // The back buffer (0: drawing goes to the window's own) and, with
    // samples, the one they are averaged into.
    GLuint backFramebuffer_ = 0, backColour_ = 0, backDepthStencil_ = 0;
    GLuint resolveFramebuffer_ = 0, resolveColour_ = 0;
    // The picture keepPicture took, of the back buffer's size then.
    GLuint keptFramebuffer_ = 0, keptColour_ = 0;
    int keptWidth_ = 0, keptHeight_ = 0;
    bool keptValid_ = false;
    // wantedSamples_ is the count asked for and is used again at each resize; samples_ is what the
    // driver gave, 0 when there is no multisampling.
    int wantedSamples_ = 0;
    GLint samples_ = 0;
    // The picture shown last is still in the back buffer drawn into; the
    // frame being drawn changes only frameArea_.
    WindowAreaCopy areaCopy_;
    bool showByCopy_ = false, pictureKept_ = false, areaOnly_ = false;
    PixelArea frameArea_;
    // The window's drawing area when our back buffer was last shown whole in it.
    int shownWidth_ = 0, shownHeight_ = 0;
};

} // namespace

void setGLStencilClearShortcut(bool enabled) { stencilClearShortcut = enabled; }

// SDL keeps these as global settings and reads them when a window and a context are created. A
// window meant for this device therefore needs this call before its creation as well, or its pixel
// format may lack the depth and stencil bits.
void setGLWindowAttributes() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

std::unique_ptr<RenderDevice> createGLDevice(void* window, bool vsync, int samples) {
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    // SDL can make a context only for a window created with the OpenGL flag, and that flag cannot
    // be added here, so other windows are refused.
    if (!sdlWindow || !(SDL_GetWindowFlags(sdlWindow) & SDL_WINDOW_OPENGL)) {
        SDL_Log("No OpenGL window for the device");
        return nullptr;
    }
    setGLWindowAttributes();
    SDL_GLContext context = SDL_GL_CreateContext(sdlWindow);
    if (!context) {
        SDL_Log("No OpenGL 3.3 context: %s", SDL_GetError());
        return nullptr;
    }
    // From here the device owns the context. If init() fails, leaving the function destroys the
    // device, which releases the GL objects and the context, while the window stays with the
    // caller.
    auto device = std::make_unique<GLDevice>(sdlWindow, context);
    if (!device->init(vsync, samples)) {
        SDL_Log("OpenGL device set-up failed");
        return nullptr;
    }
    return device;
}

} // namespace Velkor::platform
