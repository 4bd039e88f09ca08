#pragma once
// Textures: named, reference-counted pictures that remember where they came
// from (image file, list entry, part of another texture, empty), so they can
// drop their device texture when idle or when the device is lost and make
// it again on use. Each keeps level 0 on the CPU: locks and texel reads need
// no read-back.

#include "D3DTypes.h"
#include "NamedObject.h"
#include "RenderDevice.h"
#include "Win32Types.h"
#include "XMLNode.h"

#include <memory>
#include <string>
#include <vector>

namespace Velkor {

class File;

// Milliseconds of texture idleness; the application advances it.
extern uint32_t textureClock;
// Emitted about once a second; auto-suspending textures listen.
sigslot::signal0& textureSuspendCheck();
// The device's lost/reset signals that default-pool textures follow.
sigslot::signal0& textureDeviceLost();
sigslot::signal0& textureDeviceReset();

constexpr unsigned USAGE_RENDERTARGET = 1, USAGE_DEPTHSTENCIL = 2, USAGE_DYNAMIC = 0x200, USAGE_AUTOGENMIPMAP = 0x400;
constexpr unsigned POOL_DEFAULT = 0, POOL_MANAGED = 1, POOL_SYSTEMMEM = 2, POOL_SCRATCH = 3;
constexpr unsigned FILTER_NONE = 1, FILTER_POINT = 2, FILTER_LINEAR = 3, FILTER_TRIANGLE = 4, FILTER_BOX = 5;
constexpr unsigned LOCK_READONLY = 0x10, LOCK_DISCARD = 0x2000;

struct TextureCreateParams {
    unsigned mipLevels = 1;
    unsigned usage = 0;
    D3DFORMAT format = D3DFMT_UNKNOWN;
    unsigned pool = POOL_MANAGED;
    unsigned filter = FILTER_NONE;
    unsigned mipFilter = FILTER_NONE;
    uint32_t colorKey = 0; // ARGB; 0 = none
    int requestedWidth = -1, requestedHeight = -1; // -1: the image's
    int requestedDepth = -1;                       // volume textures
    int requestedSize = -1;                        // cube textures: the edge
    // Resets to the defaults, then reads the FILE_INFO keys present.
    void readFromXml(const XMLNode& node);
};

// Level 0 of a device texture: its texels on the CPU and their upload.
struct NativeTexture {
    NativeTexture(int w, int h, D3DFORMAT f);
    // Takes texels already in the format's layout, a row after the other.
    NativeTexture(int w, int h, D3DFORMAT f, std::vector<uint8_t>&& texels);
    ~NativeTexture();
    NativeTexture(const NativeTexture&) = delete;
    NativeTexture& operator=(const NativeTexture&) = delete;
    // The device texture, uploading changed texels first; 0 when there is no device.
    platform::TextureId deviceTexture();

    int width, height;
    D3DFORMAT format;
    int pitch;
    std::vector<uint8_t> bits;
    bool dirty = true;
    // Levels the device makes below level 0 after each upload; 0: the whole chain.
    unsigned mipLevels = 1;
    bool onDevice() const { return gpu_ != 0 && device_ != nullptr; }

private:
    platform::TextureId gpu_ = 0;
    platform::RenderDevice* device_ = nullptr;
};
using NativeTexturePtr = std::shared_ptr<NativeTexture>;

// The pictures alive in the process: how many, their texels' bytes, and how
// many of them have a device texture.
struct PictureCensus {
    size_t pictures = 0, bytes = 0, onDevice = 0;
};
PictureCensus pictureCensus();

class BaseTexture : public NamedObject {
public:
    enum SourceKind { SOURCE_NONE = 0, SOURCE_ENTRY = 1, SOURCE_PART = 3, SOURCE_EMPTY = 4, SOURCE_FILE = 8 };

    BaseTexture();
    BaseTexture(const BaseTexture& other);
    ~BaseTexture() override;

    void readFromXml(const XMLNode& node) override;
    void readFilterSettings(const XMLNode& node);
    void setAutoSuspend(bool on, uint32_t time);
    void suspendNow();
    void checkAutoSuspend();

    virtual void onDeviceLost() {}
    virtual void onDeviceReset() {}
    virtual void suspend() {}
    virtual void resume() {}

    sigslot::signal1<BaseTexture*> onLost;
    sigslot::signal1<BaseTexture*> onRestored;

    static bool suspendOnCreate, suspendOnLoad, defaultAutoSuspend;
    static uint32_t defaultAutoSuspendTime;

    bool suspended;
    bool canSuspend = true;
    bool autoSuspend = false;
    uint32_t autoSuspendTime;
    uint32_t lastUse;
    std::wstring filePath;
    bool created = false;
    bool reloading = false;
    int sourceKind = SOURCE_NONE;
    XMLNode sourceNode;
    std::vector<std::wstring> applyFilter, dontApplyFilter;
    bool filterDefault = true;
    bool lost = false;

protected:
    void followDevice(bool follow);
    bool followsDevice_ = false;
};

class Texture2D : public BaseTexture {
public:
    Texture2D() = default;
    Texture2D(const Texture2D& other);
    ~Texture2D() override;

    bool loadFromFile(const std::wstring& path, const TextureCreateParams& params);
    bool loadFromNode(const XMLNode& entry);
    bool loadPartOf(const XMLNode& node, Texture2D* parent);
    bool createEmpty(unsigned w, unsigned h, unsigned mips, unsigned usage, D3DFORMAT format, unsigned pool);
    // Copies, sharing the device texture (or holding the given one).
    Texture2D* clone(const NativeTexturePtr& native) const;
    void freeNativeTexture(bool disconnect);

    unsigned getWidth();
    unsigned getHeight();
    RECT getRect();
    // Address of the current device texture (null pointer while there is none).
    const NativeTexturePtr* getNativeTexture();

    bool lockRect(unsigned level, int& pitch, uint8_t*& bits, const RECT& rect, unsigned flags);
    bool unlockRect(unsigned level);
    bool readLockedTexel(float rgba[4], unsigned x, unsigned y) const;
    bool writeLockedTexel(const float rgba[4], unsigned x, unsigned y);
    // mode 0 nearest, 1 bilinear, other bicubic (Catmull-Rom)
    bool sampleLockedTexel(float rgba[4], const float uv[2], int mode) const;
    bool readTexel(float rgba[4], unsigned x, unsigned y);
    bool writeTexel(const float rgba[4], unsigned x, unsigned y);

    void onDeviceLost() override;
    void onDeviceReset() override;
    void suspend() override;
    void resume() override;

    const TextureCreateParams& createParams() const { return params_; }
    Texture2D* parentTexture() const { return parent_; }
    const NativeTexturePtr& native() const { return native_; } // without resuming (tests, hit tests)

    bool sizeKnown = false;
    RECT sourceRect;
    unsigned width = 0, height = 0;
    bool locked = false;
    int lockedPitch = 0;
    uint8_t* lockedBits = nullptr;
    RECT lockedRect;
    unsigned lockedWidth = 0, lockedHeight = 0;

private:
    bool createFromBytes(const std::vector<unsigned char>& bytes, D3DFORMAT format);
    void recreate();
    void applyPoolRule();
    void resumeIfNeeded(bool needSize);
    void setParent(Texture2D* parent);
    // Reads the file for decoding: a head kept from the suspended load of the
    // same file is completed, not read again.
    bool readForDecode(const File& file, std::vector<unsigned char>& bytes);
    void keepHead(const std::wstring& path, std::vector<unsigned char>& bytes);

    NativeTexturePtr native_;
    std::vector<unsigned char> head_;
    std::wstring headPath_;
    TextureCreateParams params_;
    Texture2D* parent_ = nullptr;
};

// A texture of depth slices, each a width x height picture.
class Texture3D : public BaseTexture {
public:
    Texture3D() = default;
    ~Texture3D() override;
    Texture3D(const Texture3D&) = delete;
    Texture3D& operator=(const Texture3D&) = delete;

    // A TEXTUR3D entry: its image holds the slices one below the other, DEpth
    // of them (one when not given); Width and Height, when given, must match a slice.
    bool loadFromNode(const XMLNode& entry);
    void freeNativeTexture();
    // The device texture, uploaded on first use; 0 without a device.
    platform::TextureId getD3DVolumeTexture();
    // One texel of slice z as a float colour; false outside.
    bool readTexel(float rgba[4], unsigned x, unsigned y, unsigned z) const;

    void onDeviceLost() override;
    void onDeviceReset() override;
    const TextureCreateParams& createParams() const { return params_; }

    unsigned width = 0, height = 0, depth = 0;

private:
    TextureCreateParams params_;
    std::vector<uint8_t> texels_; // B, G, R, A; slice after slice
    platform::TextureId gpu_ = 0;
    platform::RenderDevice* device_ = nullptr;
};

// A texture of six square faces: +X, -X, +Y, -Y, +Z, -Z.
class TextureCube : public BaseTexture {
public:
    TextureCube() = default;
    ~TextureCube() override;
    TextureCube(const TextureCube&) = delete;
    TextureCube& operator=(const TextureCube&) = delete;

    // A TEXTURCUBE entry: its image holds the six faces one below the other,
    // or is one square picture that every face shows; Size, when given, must match.
    bool loadFromNode(const XMLNode& entry);
    void freeNativeTexture();
    platform::TextureId getD3DCubeTexture();
    bool readTexel(float rgba[4], unsigned face, unsigned x, unsigned y) const;

    void onDeviceLost() override;
    void onDeviceReset() override;
    const TextureCreateParams& createParams() const { return params_; }

    unsigned size = 0;

private:
    TextureCreateParams params_;
    std::vector<uint8_t> texels_; // B, G, R, A; face after face
    platform::TextureId gpu_ = 0;
    platform::RenderDevice* device_ = nullptr;
};

// A decoded image file read through the file layer; false when missing or damaged.
bool readImageFile(const std::wstring& path, std::vector<unsigned char>& bytes);

} // namespace Velkor
