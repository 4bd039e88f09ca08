#include "DeviceResources.h"

#include "DisplayDevice.h"
#include "EngineManagers.h"
#include "TextCodec.h"

#include <filesystem>
#include <system_error>

namespace Velkor {

DisplayDevice& renderDisplay() { return D3DInterface::instance().getDisplay(); }
platform::RenderDevice* renderDeviceNow() { return platform::renderDevice(); }
bool renderDeviceReady() { return renderDisplay().isDeviceReady() && platform::renderDevice(); }
unsigned backBufferWidth() { return renderDisplay().getScreenWidth(); }
unsigned backBufferHeight() { return renderDisplay().getScreenHeight(); }
D3DFORMAT backBufferFormat() { return renderDisplay().currentMode().Format; }

namespace {
// Resources go back only to the device that made them, and only while it is
// still the engine's device.
bool sameDevice(platform::RenderDevice* device) { return device && device == platform::renderDevice(); }
} // namespace

bool TargetTexture::create(int width, int height, D3DFORMAT format, unsigned levels) {
    release();
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return false;
    const platform::TextureId texture = device->createRenderTarget(width, height, format, levels);
    if (!texture) return false;
    device_ = device;
    texture_ = texture;
    surface_ = true;
    width_ = width;
    height_ = height;
    format_ = format;
    return true;
}

void TargetTexture::release() {
    if (texture_ && sameDevice(device_)) device_->destroyTexture(texture_);
    texture_ = 0;
    surface_ = false;
    device_ = nullptr;
}

bool DepthStencilBuffer::create(int width, int height, D3DFORMAT format) {
    release();
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return false;
    id_ = device->createDepthStencil(width, height, format);
    if (id_) device_ = device;
    return id_ != 0;
}

void DepthStencilBuffer::release() {
    if (id_ && sameDevice(device_)) device_->destroyDepthStencil(id_);
    id_ = 0;
    device_ = nullptr;
}

void ScreenQuad::fill(int width, int height) {
    const float right = static_cast<float>(width) - 0.5f;
    const float bottom = static_cast<float>(height) - 0.5f;
    const float corners[4][8] = {{-0.5f, -0.5f, 1, 1, 0, 0, 0, 0},
                                 {right, -0.5f, 1, 1, 1, 0, 1, 0},
                                 {-0.5f, bottom, 1, 1, 0, 1, 0, 1},
                                 {right, bottom, 1, 1, 1, 1, 1, 1}};
    for (int v = 0; v < 4; ++v)
        for (int i = 0; i < 8; ++i) vertices[v][i] = corners[v][i];
}

bool QuadBuffer::create(const ScreenQuad& quad) {
    release();
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return false;
    (void)quad;
    id_ = 1;
    device_ = device;
    return true;
}

void QuadBuffer::release() {
    id_ = 0;
    device_ = nullptr;
}

bool makeDumpFolder(const std::wstring& folder) {
    std::error_code error;
    const std::filesystem::path path(wideToUtf8(folder));
    std::filesystem::create_directories(path, error);
    return std::filesystem::is_directory(path, error);
}

std::wstring dumpPath(const std::wstring& folder, const std::wstring& name, DumpFormat format) {
    const std::wstring file = name + (format == DumpFormat::DDS ? L".dds" : L".png");
    if (folder.empty()) return file;
    if (folder.back() == L'/') return folder + file;
    return folder + L"/" + file;
}

bool saveTarget(const TargetTexture& target, const std::wstring& path, DumpFormat format) {
    (void)target;
    (void)path;
    (void)format;
    return false;
}

} // namespace Velkor
