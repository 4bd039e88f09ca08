// Animation lists over arbitrary bytes: frames, parts, grids, orders, speed
// terms, 360-degree entries and series, advanced, drawn and cloned.
#include "Logger.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "Texture.h"
#include "TextureAnimation360.h"
#include "TextureManager.h"
#include "XMLFile.h"

#include <cstdint>
#include <string>

// Loads the input as markup into the shared animation store and puts a clone of each listed
// animation through playing, stepping, drawing and a save and restore of its play state. Device,
// sprite and clock are made once per process and serve later inputs too. The store and the
// recorded draws are cleared after each input that loads, so they do not pile up.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Velkor::SpeedTermClock clock{12.5, 0.016, 13.0, 0.016};
    static bool once = [] {
        Velkor::Logger::instance().setQuiet(true);
        Velkor::setSpeedTermClock(&clock);
        Velkor::Texture2DAnimationStore& store = Velkor::Texture2DAnimation::sharedTextureManager();
        for (const wchar_t* name : {L"a", L"b"}) {
            auto* t = new Velkor::Texture2D();
            t->setName(name);
            t->createEmpty(64, 32, 1, 0, Velkor::D3DFMT_A8R8G8B8, Velkor::POOL_MANAGED);
            store.textures->addTexture(t, true);
        }
        return true;
    }();
    (void)once;
    if (size < 1 || size > 1 << 13) return 0;
    static Velkor::platform::RecordingDevice device;
    static Velkor::D3DXSprite sprite;
    Velkor::platform::setRenderDevice(&device);
    const std::wstring text = Velkor::decodeMarkupBytes(reinterpret_cast<const char*>(data), size);
    Velkor::XMLNode root;
    if (!Velkor::loadXMLNode(root, text, 1)) return 0;
    Velkor::Texture2DAnimationStore& store = Velkor::Texture2DAnimation::sharedTextureManager();
    Velkor::loadTextureAnimations(store, root);
    for (Velkor::Texture2DAnimation* listed : store.animations) {
        Velkor::Texture2DAnimation* copy = listed->clone();
        copy->play();
        // Steps run from -0.75 to 1.0 and include 0 at i = 3, so time also goes backwards and
        // stands still.
        for (int i = 0; i < 8; ++i) copy->advance(0.25 * (i - 3));
        // Gives frames from -5 to 11, negative ones included: a size of 20 gives 3 - 5 = -2.
        copy->setFrame(static_cast<float>(size % 17) - 5.f);
        sprite.Begin(Velkor::D3DXSPRITE_ALPHABLEND, nullptr);
        copy->drawTiled(sprite, Velkor::SpritePlacement(Velkor::FloatRect(0, 0, 50, 40), 15, Velkor::D3DXVECTOR2(0.5f, 0.5f), 1),
                        Velkor::SDP_REPEAT, Velkor::SDP_SCALE, 0xFFFFFFFF);
        sprite.End();
        // Two full turns and 5 degrees backwards, to try an angle far outside one turn.
        if (auto* turning = dynamic_cast<Velkor::Texture2DAnimation360*>(copy)) turning->setAngle(-725.f);
        Velkor::XMLNode state;
        copy->writePlayState(state);
        copy->readPlayState(state);
        // The clone is given up through its reference count; the listed original stays with the
        // store.
        copy->decRefCount();
    }
    store.clear();
    device.draws.clear();
    return 0;
}
