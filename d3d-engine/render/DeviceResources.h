#pragma once
// The renderers' default-pool resources on the engine's device: render-target
// textures with their level-0 surface, depth-stencil buffers and the screen
// quad's vertex buffer. Each releases itself on the device it was made on.

#include "D3DTypes.h"
#include "RenderDevice.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Velkor {

class DisplayDevice;

// The engine's device owner as the renderers use it.
DisplayDevice& renderDisplay();
platform::RenderDevice* renderDeviceNow(); // null before the device exists
bool renderDeviceReady();
unsigned renderBackBufferWidth();
unsigned renderBackBufferHeight();
D3DFORMAT backBufferFormat();

// A render-target texture (one level unless asked) with its level-0 surface.
class TargetTexture {
public:
    TargetTexture() = default;
    TargetTexture(const TargetTexture&) = delete;
    TargetTexture& operator=(const TargetTexture&) = delete;
    ~TargetTexture() { release(); }

    // Texture, then surface; false (nothing held) when either fails.
    bool create(int width, int height, D3DFORMAT format, unsigned levels = 1);
    void release();
    bool exists() const { return texture_ != 0; }
    bool hasSurface() const { return surface_; }
    platform::TextureId id() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }
    D3DFORMAT format() const { return format_; }

private:
    platform::RenderDevice* device_ = nullptr;
    platform::TextureId texture_ = 0;
    bool surface_ = false;
    int width_ = 0, height_ = 0;
    D3DFORMAT format_ = D3DFMT_UNKNOWN;
};

// The depth-stencil buffer that drawing into a pass's targets uses, in place
// of a render-to-surface object.
class DepthStencilBuffer {
public:
    DepthStencilBuffer() = default;
    DepthStencilBuffer(const DepthStencilBuffer&) = delete;
    DepthStencilBuffer& operator=(const DepthStencilBuffer&) = delete;
    ~DepthStencilBuffer() { release(); }
    bool create(int width, int height, D3DFORMAT format);
    void release();
    bool exists() const { return id_ != 0; }

private:
    platform::RenderDevice* device_ = nullptr;
    uint32_t id_ = 0;
};

// Four pre-transformed corners (x, y, z, rhw, tu0, tv0, tu1, tv1): top left,
// top right, bottom left, bottom right, each 0.5 left and up of the pixel edge.
struct ScreenQuad {
    float vertices[4][8] = {};
    void fill(int width, int height);
};

// The quad in a dynamic, write-only default-pool vertex buffer of 128 bytes.
class QuadBuffer {
public:
    QuadBuffer() = default;
    QuadBuffer(const QuadBuffer&) = delete;
    QuadBuffer& operator=(const QuadBuffer&) = delete;
    ~QuadBuffer() { release(); }
    // Create, lock with discard, copy, unlock; false (nothing held) on any failure.
    bool create(const ScreenQuad& quad);
    void release();
    bool exists() const { return id_ != 0; }

private:
    platform::RenderDevice* device_ = nullptr;
    uint32_t id_ = 0;
};

// Dump files of the renderers' save commands.
enum class DumpFormat { DDS, PNG };
// Makes the folder with its parents (an existing one is used); false when it cannot.
bool makeDumpFolder(const std::wstring& folder);
// folder + "/" + name + extension, or name + extension when folder is empty.
std::wstring dumpPath(const std::wstring& folder, const std::wstring& name, DumpFormat format);
// Reads the target back and writes it; false when either fails.
bool saveTarget(const TargetTexture& target, const std::wstring& path, DumpFormat format);

// What a save command wrote: the names of present targets that failed.
struct SaveResult {
    bool folderFailed = false;
    std::vector<std::wstring> failed;
    bool ok() const { return !folderFailed && failed.empty(); }
};

// One target of a save command, written under its name in its format.
struct TargetDump {
    const TargetTexture* target;
    const wchar_t* name;
    DumpFormat format;
};
// Makes the folder (unless empty), then writes every present target in order.
SaveResult saveTargets(const std::wstring& folder, std::initializer_list<TargetDump> dumps);

} // namespace Velkor
