// sounds.snd from arbitrary bytes: the SOUND and MUSIC entries loaded on fake
// audio, every name played and the managers stepped.
#include "AudioBackend.h"
#include "EngineConfig.h"
#include "Logger.h"
#include "MusicManager.h"
#include "SoundManager.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <cstdint>

// Starts the sound manager on a fake audio factory, loads sounds and music from the same tree,
// then plays every named child as both. The managers are singletons, so they are shut down before
// and after each input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor;
    static const bool once = [] {
        platform::setAudioFactory(std::make_unique<platform::FakeAudioFactory>());
        return true;
    }();
    (void)once;
    Logger::instance().setQuiet(true);
    if (size > 1 << 16) return 0;
    XMLNode root;
    if (!loadXMLNode(root, decodeMarkupBytes(reinterpret_cast<const char*>(data), size), 1)) return 0;
    static SoundConfig config;
    // The object is static because init receives its address; assigning a fresh one keeps settings
    // of earlier inputs out.
    config = SoundConfig{};
    SoundManager& sounds = SoundManager::instance();
    MusicManager& music = MusicManager::instance();
    sounds.shutdown();
    music.clear();
    if (const XMLNode* params = root.findChild(L"SOUNDINITPARAMS")) config.readFromXml(*params);
    // Caps what the markup may ask for: 1000 buffers become 64.
    if (config.maxBuffersPerSample > 64) config.maxBuffersPerSample = 64;
    sounds.init(&config);
    sounds.loadSounds(root);
    music.loadMusicList(root);
    for (const XMLNode* child : root.children)
        if (const XMLAttribute* name = child->findAttribute(L"NAME")) {
            // A name that belongs to no sound, such as a music entry, may give nothing to start.
            if (auto sound = sounds.playSound(name->value)) sound->start(0.5, false);
            music.playTrack(name->value, false);
            music.update(0.3);
            sounds.update();
        }
    music.update(2.0);
    sounds.shutdown();
    music.clear();
    return 0;
}
