// Volume and cube textures from texture-list entries. Their image file holds
// the slices or faces one below the other, so the markup tool and our image
// generators need no format beyond PNG. Texels stay on the CPU as 32-bit
// colour; the device texture is made on first use and re-read after a reset.

#include "Texture.h"

#include "Files.h"
#include "ImageDecode.h"
#include "Logger.h"
#include "Texels.h"

#include <cstring>

namespace Velkor {

namespace {

// What both kinds read from an entry: name, filters, create parameters and the image.
bool readEntryImage(BaseTexture& texture, const XMLNode& entry, TextureCreateParams& params,
                    platform::DecodedImage& image) {
    // Filters and name are set before the file is touched, so the warnings below can name the
    // texture. An entry without a FILE child fails without a warning, while a file that cannot be
    // read or decoded logs one. On failure the texture may already carry the new name, path and
    // parameters.
    texture.readFilterSettings(entry);
    if (const XMLAttribute* name = entry.findAttribute(L"NAME")) texture.setName(name->value);
    params = TextureCreateParams();
    if (const XMLNode* info = entry.findChild(L"FILE_INFO")) params.readFromXml(*info);
    const XMLNode* fileNode = entry.findChild(L"FILE");
    if (!fileNode) return false;
    File file(*fileNode);
    texture.filePath = file.getPath();
    std::vector<unsigned char> bytes;
    if (!file.isOpen() || !file.readBytes(bytes)) {
        logWarning(L"Texture " + texture.getName() + L": file missing or unreadable");
        return false;
    }
    if (!platform::decodeImage(bytes, image)) {
        logWarning(L"Texture " + texture.getName() + L": image does not decode");
        return false;
    }
    // A colour key of 0 means no keying. Otherwise a texel must match in all 32 bits, alpha
    // included, and is then zeroed to transparent black. The bytes are copied into an integer
    // because the byte buffer promises no alignment for a 32-bit read.
    if (params.colorKey != 0)
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            uint32_t argb = 0;
            std::memcpy(&argb, &image.pixels[i], 4);
            if (argb == params.colorKey) std::memset(&image.pixels[i], 0, 4);
        }
    return true;
}

bool readTexelAt(const std::vector<uint8_t>& texels, size_t index, float rgba[4]) {
    // The texel's last byte must lie inside the buffer: index 3 needs bytes 12 to 15, so at least
    // 16 bytes.
    if (index * 4 + 4 > texels.size()) return false;
    return readTexelAs(D3DFMT_A8R8G8B8, &texels[index * 4], rgba);
}

// Releases a device texture made on the device still in use.
void releaseOnDevice(platform::TextureId& id, platform::RenderDevice*& owner) {
    // The owner is only compared until it proves to be the current device, so a pointer to a
    // device that is gone is not followed. Id and owner are cleared either way, which makes a
    // second call do nothing.
    if (id && owner && owner == platform::renderDevice()) owner->destroyTexture(id);
    id = 0;
    owner = nullptr;
}

} // namespace

// ---------------------------------------------------------------- Texture3D

Texture3D::~Texture3D() { releaseOnDevice(gpu_, device_); }

void Texture3D::freeNativeTexture() {
    releaseOnDevice(gpu_, device_);
    texels_.clear();
    created = false;
    applyFilter.clear();
    dontApplyFilter.clear();
}

// Drops the old contents first, so a failed load leaves the texture not created instead of keeping
// its former image. The source entry is replaced only on success.
bool Texture3D::loadFromNode(const XMLNode& entryIn) {
    const XMLNode entry(entryIn); // may be our own sourceNode
    freeNativeTexture();
    platform::DecodedImage image;
    if (!readEntryImage(*this, entry, params_, image)) return false;
    const int slices = params_.requestedDepth > 0 ? params_.requestedDepth : 1;
    // The integer division is checked by multiplying back. An image 256 high with 4 slices gives
    // slices of 64; one 250 high gives 62, and 62 * 4 = 248 is refused. An image with fewer rows
    // than slices gives 0 and is refused too. A depth that is not positive counts as one slice.
    const int sliceHeight = image.height / slices;
    if (sliceHeight <= 0 || sliceHeight * slices != image.height ||
        (params_.requestedWidth > 0 && params_.requestedWidth != image.width) ||
        (params_.requestedHeight > 0 && params_.requestedHeight != sliceHeight)) {
        logWarning(L"Texture " + getName() + L": image " + std::to_wstring(image.width) + L"x" +
                   std::to_wstring(image.height) + L" is not " + std::to_wstring(slices) + L" slices of the size asked");
        return false;
    }
    width = static_cast<unsigned>(image.width);
    height = static_cast<unsigned>(sliceHeight);
    depth = static_cast<unsigned>(slices);
    // Whatever format the entry asked for, the texels are kept as 32-bit colour, and readTexelAt
    // decodes them as such.
    params_.format = D3DFMT_A8R8G8B8;
    texels_ = std::move(image.pixels);
    created = true;
    sourceKind = SOURCE_ENTRY;
    sourceNode = entry;
    // The reload started by onDeviceReset sets reloading, so it does not call followDevice a
    // second time.
    if (params_.pool == POOL_DEFAULT && !reloading) followDevice(true);
    return true;
}

// Makes the device texture from the CPU texels on the first call and returns the same id until the
// device changes or the texture is released. Returns 0 without a loaded image or a device; if
// creation fails, the id stays 0 and the next call tries again.
platform::TextureId Texture3D::getD3DVolumeTexture() {
    platform::RenderDevice* device = platform::renderDevice();
    if (!created || !device) return 0;
    if (device != device_) gpu_ = 0; // the old device took its textures with it
    if (!gpu_) {
        device_ = device;
        gpu_ = device->createVolumeTexture(static_cast<int>(width), static_cast<int>(height),
                                           static_cast<int>(depth), texels_.data());
        // Mipmaps are skipped only for exactly one level without the autogen flag. With the flag
        // the level count is passed as 0, otherwise as the entry gave it.
        if (gpu_ && (params_.mipLevels != 1 || (params_.usage & USAGE_AUTOGENMIPMAP)))
            device->generateMipmaps(gpu_, (params_.usage & USAGE_AUTOGENMIPMAP) ? 0 : params_.mipLevels);
    }
    return gpu_;
}

// Reads the CPU copy, so it needs no device. Slices follow one another, each row by row: in a 4x4
// slice size, x 3, y 2, z 1 is texel (1 * 4 + 2) * 4 + 3 = 27. The cast to size_t keeps large
// volumes from overflowing 32 bits.
bool Texture3D::readTexel(float rgba[4], unsigned x, unsigned y, unsigned z) const {
    if (!created || x >= width || y >= height || z >= depth) return false;
    return readTexelAt(texels_, (static_cast<size_t>(z) * height + y) * width + x, rgba);
}

// Only the device texture goes; the texels and the created flag stay, so readTexel still answers
// until the reset.
void Texture3D::onDeviceLost() {
    releaseOnDevice(gpu_, device_);
    lost = true;
    onLost.emit(this);
}

// Does nothing unless a loss came before. The image is read from its file again, and onRestored is
// emitted whether or not that worked; after a failed load getD3DVolumeTexture returns 0.
void Texture3D::onDeviceReset() {
    if (!lost) return;
    lost = false;
    reloading = true;
    const XMLNode entry(sourceNode);
    loadFromNode(entry);
    reloading = false;
    onRestored.emit(this);
}

// ---------------------------------------------------------------- TextureCube

TextureCube::~TextureCube() { releaseOnDevice(gpu_, device_); }

void TextureCube::freeNativeTexture() {
    releaseOnDevice(gpu_, device_);
    texels_.clear();
    created = false;
    applyFilter.clear();
    dontApplyFilter.clear();
}

bool TextureCube::loadFromNode(const XMLNode& entryIn) {
    const XMLNode entry(entryIn);
    freeNativeTexture();
    platform::DecodedImage image;
    if (!readEntryImage(*this, entry, params_, image)) return false;
    // Two layouts are accepted: six square faces stacked, such as 64x384, or one square, such as
    // 64x64, that serves for all six faces.
    const bool strip = image.height == image.width * 6, single = image.height == image.width;
    if ((!strip && !single) || (params_.requestedSize > 0 && params_.requestedSize != image.width)) {
        logWarning(L"Texture " + getName() + L": image " + std::to_wstring(image.width) + L"x" +
                   std::to_wstring(image.height) + L" holds no cube faces of the size asked");
        return false;
    }
    size = static_cast<unsigned>(image.width);
    params_.format = D3DFMT_A8R8G8B8;
    if (single) {
        // The device call and readTexel both expect six faces in a row, so the single one is
        // repeated: 64 * 64 * 4 = 16384 bytes become 98304.
        const size_t face = image.pixels.size();
        texels_.resize(face * 6);
        for (size_t f = 0; f < 6; ++f) std::memcpy(&texels_[f * face], image.pixels.data(), face);
    } else {
        texels_ = std::move(image.pixels);
    }
    created = true;
    sourceKind = SOURCE_ENTRY;
    sourceNode = entry;
    if (params_.pool == POOL_DEFAULT && !reloading) followDevice(true);
    return true;
}

platform::TextureId TextureCube::getD3DCubeTexture() {
    platform::RenderDevice* device = platform::renderDevice();
    if (!created || !device) return 0;
    // An id from another device means nothing on this one, so it is forgotten without a destroy
    // call and the texture is made anew from the texels.
    if (device != device_) gpu_ = 0;
    if (!gpu_) {
        device_ = device;
        gpu_ = device->createCubeTexture(static_cast<int>(size), texels_.data());
        if (gpu_ && (params_.mipLevels != 1 || (params_.usage & USAGE_AUTOGENMIPMAP)))
            device->generateMipmaps(gpu_, (params_.usage & USAGE_AUTOGENMIPMAP) ? 0 : params_.mipLevels);
    }
    return gpu_;
}

bool TextureCube::readTexel(float rgba[4], unsigned face, unsigned x, unsigned y) const {
    if (!created || face >= 6 || x >= size || y >= size) return false;
    // Faces lie one after another: with size 64, face 2 starts at texel 2 * 64 * 64 = 8192.
    return readTexelAt(texels_, (static_cast<size_t>(face) * size + y) * size + x, rgba);
}

void TextureCube::onDeviceLost() {
    releaseOnDevice(gpu_, device_);
    lost = true;
    onLost.emit(this);
}

void TextureCube::onDeviceReset() {
    if (!lost) return;
    lost = false;
    // Set only around the load, so that loadFromNode skips followDevice.
    reloading = true;
    const XMLNode entry(sourceNode);
    loadFromNode(entry);
    reloading = false;
    onRestored.emit(this);
}

} // namespace Velkor
