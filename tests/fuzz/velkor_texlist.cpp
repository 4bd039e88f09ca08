// Texture lists over arbitrary bytes: entries, parts with every rectangle key,
// suspension switches, volume and cube entries, against a recording device and a few small files
// (good images and a damaged one).
#include "Files.h"
#include "Logger.h"
#include "RecordingDevice.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void writePng(const std::string& path, int w, int h) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    // The colour is in ARGB order: alpha 0x80, red 0xFF, green 0x80, blue 0x40, so the images are
    // half transparent.
    SDL_FillRect(s, nullptr, 0x80FF8040u);
    IMG_SavePNG(s, path.c_str());
    SDL_FreeSurface(s);
}

// Creates a fresh folder with the images and makes it a search folder, so lists can name them
// without a path. If no folder can be made, the lists simply find no such files.
void prepareFiles() {
    char pattern[] = "/tmp/velkor_texlist_XXXXXX";
    const char* dir = mkdtemp(pattern);
    if (!dir) return;
    const std::string base = dir;
    writePng(base + "/a.png", 16, 8);
    writePng(base + "/b.png", 33, 17);
    writePng(base + "/strip.png", 4, 24);
    if (FILE* f = std::fopen((base + "/bad.png").c_str(), "wb")) {
        // A valid PNG signature followed by rubbish, so the file is recognized as PNG and fails
        // only while being decoded.
        std::fputs("\x89PNG\r\n\x1a\n garbage", f);
        std::fclose(f);
    }
    Velkor::GOBRegistry::instance().addSearchFolder(std::wstring(base.begin(), base.end()));
}

} // namespace

// Loads a texture list, touches the textures of each kind and sends them through device loss and
// reset. The manager lives in an inner block, so its textures are gone before the device's records
// are cleared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool once = [] {
        Velkor::Logger::instance().setQuiet(true);
        prepareFiles();
        return true;
    }();
    (void)once;
    if (size < 1 || size > 1 << 14) return 0;
    static Velkor::platform::RecordingDevice device;
    Velkor::platform::setRenderDevice(&device);
    // The lowest bit of the first byte sets this switch and the markup starts at the second byte,
    // which is why empty input is turned away.
    Velkor::BaseTexture::suspendOnLoad = data[0] & 1;
    const std::wstring text = Velkor::decodeMarkupBytes(reinterpret_cast<const char*>(data + 1), size - 1);
    Velkor::XMLNode root;
    if (!Velkor::loadXMLNode(root, text, 1)) return 0;
    {
        Velkor::TextureManager manager;
        manager.loadTextureList(root);
        for (Velkor::Texture2D* t : manager.textures2D()) {
            t->getRect();
            t->getNativeTexture();
            float c[4];
            t->readTexel(c, 0, 0);
            // Sent once per 2D texture, so with three of them the last is read after two full
            // rounds of loss and reset.
            Velkor::textureDeviceLost().emit();
            Velkor::textureDeviceReset().emit();
        }
        float c[4];
        for (Velkor::Texture3D* t : manager.textures3D()) {
            t->getD3DVolumeTexture();
            // Slices count from 0, so depth - 1 is the last one.
            t->readTexel(c, 0, 0, t->depth - 1);
        }
        for (Velkor::TextureCube* t : manager.texturesCube()) {
            t->getD3DCubeTexture();
            // Face 5 is the last of the cube's six.
            t->readTexel(c, 5, 0, 0);
        }
        // One more round while the manager is alive, now that the volume and cube textures have
        // been used too.
        Velkor::textureDeviceLost().emit();
        Velkor::textureDeviceReset().emit();
    }
    device.textures.clear();
    return 0;
}
