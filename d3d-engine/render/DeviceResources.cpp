/*
 * Wraps the textures, depth buffers and quad buffer that renderers hold on the engine's device,
 * and writes render targets to image files. Each create first releases what was held and records
 * the new id together with its device, and release uses that pair to decide whether the id may
 * still be destroyed. Saving runs from saveTargets through saveTarget, which reads a target back
 * as four floats per pixel and packs them as bytes, halves or floats for the PNG or DDS writer.
 */
#include "DeviceResources.h"

#include "DisplayDevice.h"
#include "EngineManagers.h"
#include "ImageEncode.h"
#include "TextCodec.h"

#include <cstring>

#include <filesystem>
#include <system_error>

namespace Velkor {

DisplayDevice& renderDisplay() { return D3DInterface::instance().getDisplay(); }
platform::RenderDevice* renderDeviceNow() { return platform::renderDevice(); }
// A device can exist without being ready, so both the display's flag and the pointer are asked.
bool renderDeviceReady() { return renderDisplay().isDeviceReady() && platform::renderDevice(); }
unsigned renderBackBufferWidth() { return renderDisplay().getScreenWidth(); }
unsigned renderBackBufferHeight() { return renderDisplay().getScreenHeight(); }
D3DFORMAT backBufferFormat() { return renderDisplay().currentMode().Format; }

namespace {
// Resources go back only to the device that made them, and only while it is
// still the engine's device.
bool sameDevice(platform::RenderDevice* device) { return device && device == platform::renderDevice(); }
} // namespace

// Members are written only after the device has answered with a texture, so a failure leaves the
// target empty. Size and format are not reset by release, so check exists() before relying on
// them.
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
    // On another device the old id means nothing, so it is forgotten without a call. The stored
    // pointer is only compared until it is known to match, and a second release does nothing.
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
    // Direct3D 9 puts pixel centres on whole coordinates, so the half-pixel shift lines texels up
    // with pixels. For 800 by 600 the corners run from -0.5, -0.5 to 799.5, 599.5.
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
    const platform::BufferId buffer = device->createVertexBuffer(
        sizeof quad.vertices, platform::USAGE_DYNAMIC | platform::USAGE_WRITEONLY, 0, platform::Pool::Default);
    if (!buffer) return false;
    void* bytes = device->lockBuffer(buffer, 0, 0, platform::LOCK_DISCARD);
    if (!bytes) {
        // The buffer is not in id_ yet, so release could not free it; each failure from here on
        // has to destroy it itself.
        device->destroyBuffer(buffer);
        return false;
    }
    std::memcpy(bytes, quad.vertices, sizeof quad.vertices);
    if (!device->unlockBuffer(buffer)) {
        device->destroyBuffer(buffer);
        return false;
    }
    device_ = device;
    id_ = buffer;
    return true;
}

void QuadBuffer::release() {
    if (id_ && sameDevice(device_)) device_->destroyBuffer(id_);
    id_ = 0;
    device_ = nullptr;
}

bool makeDumpFolder(const std::wstring& folder) {
    std::error_code error;
    const std::filesystem::path path(wideToUtf8(folder));
    std::filesystem::create_directories(path, error);
    // create_directories answers false for a folder that already exists, so the result is judged
    // by what is on disk. A plain file of that name gives false, and the error code overload keeps
    // both calls from throwing.
    return std::filesystem::is_directory(path, error);
}

std::wstring dumpPath(const std::wstring& folder, const std::wstring& name, DumpFormat format) {
    const std::wstring file = name + (format == DumpFormat::DDS ? L".dds" : L".png");
    if (folder.empty()) return file;
    // With or without its final slash, the folder "shots" gives "shots/m_color_tex.png" for that
    // name as PNG.
    if (folder.back() == L'/') return folder + file;
    return folder + L"/" + file;
}

namespace {

uint8_t unitToByte(float value) {
    if (!(value > 0.0f)) return 0; // NaN too
    if (value >= 1.0f) return 255;
    // Adding 0.5 rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. The checks above keep the cast
    // within a byte.
    return static_cast<uint8_t>(value * 255.0f + 0.5f);
}

// IEEE half from a float, rounding to nearest; out of range gives infinity.
uint16_t toHalf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const uint16_t sign = static_cast<uint16_t>((bits >> 16) & 0x8000u);
    const uint32_t magnitude = bits & 0x7FFFFFFFu;
    // Infinity stays infinity, and a NaN gets a mantissa bit so that it does not turn into one.
    if (magnitude >= 0x7F800000u) return static_cast<uint16_t>(sign | 0x7C00u | (magnitude > 0x7F800000u ? 0x200u : 0));
    // 0x477FF000 is 65520, halfway between the largest finite half, 65504, and 65536; from there
    // on rounding leaves the range.
    if (magnitude >= 0x477FF000u) return static_cast<uint16_t>(sign | 0x7C00u);
    // 0x33000000 is 2^-25, half of the smallest half above zero. Smaller values become a zero that
    // keeps its sign, which also limits the shift below to 24.
    if (magnitude < 0x33000000u) return sign;
    const int exponent = static_cast<int>(magnitude >> 23) - 127 + 15;
    uint32_t mantissa = (magnitude & 0x7FFFFFu) | 0x800000u;
    if (exponent <= 0) {
        // Too small for a normal half, so the implicit bit is shifted into the mantissa. 2^-15 has
        // exponent 0 and shift 14, giving 0x200, which is 512 steps of 2^-24.
        const int shift = 14 - exponent;
        const uint32_t rounded = (mantissa + (1u << (shift - 1))) >> shift;
        return static_cast<uint16_t>(sign | rounded);
    }
    // The implicit bit comes off again; a carry out of rounding raises the exponent.
    const uint32_t rounded = (mantissa + 0x1000u) >> 13;
    // For 1.0 the exponent is 15 and rounded is 0x400, so the sum is 0x3C00. Just below 2.0,
    // rounded reaches 0x800 and the sum becomes 0x4000, exactly 2.0.
    return static_cast<uint16_t>(sign | ((static_cast<uint32_t>(exponent) << 10) + rounded - 0x400u));
}

template <class T> void append(std::vector<uint8_t>& out, T value) {
    const size_t at = out.size();
    out.resize(at + sizeof value);
    std::memcpy(&out[at], &value, sizeof value);
}

} // namespace

// Width and height come from the read-back, not from the target's own fields. PNG always takes the
// byte path, so a floating-point target loses everything outside 0 to 1 there.
bool saveTarget(const TargetTexture& target, const std::wstring& path, DumpFormat format) {
    platform::RenderDevice* device = platform::renderDevice();
    std::vector<float> rgba;
    int width = 0, height = 0;
    if (!target.exists() || !device || !device->readRenderTarget(target.id(), rgba, width, height)) return false;
    const size_t count = static_cast<size_t>(width) * height;
    std::vector<uint8_t> bytes;
    if (format == DumpFormat::PNG || target.format() == D3DFMT_A8R8G8B8 || target.format() == D3DFMT_X8R8G8B8) {
        bytes.reserve(count * 4);
        for (size_t i = 0; i < count; ++i) {
            const float* t = &rgba[i * 4];
            // The read-back is R, G, B, A, while an A8R8G8B8 pixel lies in little-endian memory as
            // B, G, R, A.
            bytes.push_back(unitToByte(t[2]));
            bytes.push_back(unitToByte(t[1]));
            bytes.push_back(unitToByte(t[0]));
            bytes.push_back(unitToByte(t[3]));
        }
        if (format == DumpFormat::PNG) return platform::writePNG(wideToUtf8(path), width, height, bytes);
        return platform::writeDDS(wideToUtf8(path), width, height, target.format(), bytes);
    }
    // Floating-point formats keep their channels: R first.
    int channels = 4;
    bool halves = false;
    switch (target.format()) {
    case D3DFMT_R32F: channels = 1; break;
    case D3DFMT_G16R16F: channels = 2, halves = true; break;
    case D3DFMT_A16B16G16R16F: halves = true; break;
    case D3DFMT_A32B32G32R32F: break;
    default: return false;
    }
    for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < channels; ++c) {
            // The source stride stays four floats even when fewer channels are kept: with R32F,
            // pixel 1 is read from index 4 and the next three values are skipped.
            const float value = rgba[i * 4 + static_cast<size_t>(c)];
            if (halves)
                append(bytes, toHalf(value));
            else
                append(bytes, value);
        }
    return platform::writeDDS(wideToUtf8(path), width, height, target.format(), bytes);
}

SaveResult saveTargets(const std::wstring& folder, std::initializer_list<TargetDump> dumps) {
    SaveResult result;
    // An empty folder name means the current directory, so nothing has to be made.
    if (!folder.empty() && !makeDumpFolder(folder)) {
        result.folderFailed = true;
        return result;
    }
    for (const TargetDump& dump : dumps) {
        // A target that does not exist is no failure, so ok() can be true with nothing written. A
        // failed one is noted by name and the rest are still tried.
        if (!dump.target->exists()) continue;
        if (!saveTarget(*dump.target, dumpPath(folder, dump.name, dump.format), dump.format))
            result.failed.push_back(dump.name);
    }
    return result;
}

} // namespace Velkor
