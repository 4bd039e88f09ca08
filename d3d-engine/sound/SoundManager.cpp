/*
 * Loads the listed sounds into the voice backend, hands out playable instances and retires them
 * once they end. playSound picks a sample by name and reserves one of its slots; the caller then
 * starts the returned object. update mutes sounds while the application is inactive, emits their
 * signals and drops the finished ones, and a slot comes back when the last owner of a playing
 * sound lets go. Playing sounds hold their sample weakly, while samples point to the manager's
 * backend without owning it, which fixes the order of clearing in shutdown.
 */
#include "SoundManager.h"

#include "AudioBackend.h"
#include "EngineConfig.h"
#include "Logger.h"
#include "WaveFileReader.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Velkor {

namespace {
// Voice slots are flags over one shared buffer; a damaged setting must not
// make millions of them.
constexpr unsigned kMaxVoicesPerSample = 1024;

double clampVolume(double volume) {
    // Needs its own test, since std::clamp would hand NaN back unchanged.
    if (std::isnan(volume)) return 0.0;
    return std::clamp(volume, 0.0, 1.0);
}
} // namespace

long volumeToCentibels(double volume) {
    // The floor of 1/1024 maps silence to -10000, and well above it each halving of the volume
    // costs about 1000, or 10 dB. For 0.25 the level is about -1995.8, truncated to -1995.
    const double floor = std::ldexp(1.0, -10);
    const double level = 1000.0 * std::log2(floor + (1.0 - floor) * clampVolume(volume));
    return static_cast<long>(std::trunc(std::clamp(level, -10000.0, 0.0)));
}

// ---- samples -------------------------------------------------------------

SoundSample::SoundSample(const std::wstring& sampleName, const std::wstring& file, unsigned count,
                         platform::VoiceBackend* backend)
    : name(sampleName), fileName(file), bufferCount(std::min(count, kMaxVoicesPerSample)),
      bufferFree(bufferCount, false), voices(backend) {
    // Any early return leaves loaded false and every slot marked taken, so the sample exists but
    // gives out no voice.
    if (!voices || bufferCount == 0) return;
    WaveFileReader reader;
    if (reader.open(fileName) != S_OK || !reader.format()) {
        logWarning(L"Sound " + name + L": keine lesbare WAV-Datei " + fileName);
        return;
    }
    // Copied because close below resets the reader's format.
    const WaveFormat format = *reader.format();
    // Zero-filled, so a read that comes up short plays silence, not noise.
    std::vector<uint8_t> pcm(reader.getDataSize(), 0);
    uint32_t bytesRead = 0;
    if (!pcm.empty() && reader.read(pcm.data(), static_cast<uint32_t>(pcm.size()), &bytesRead) != S_OK) return;
    reader.close();
    platform::PcmFormat pcmFormat;
    pcmFormat.formatTag = format.formatTag;
    pcmFormat.channels = format.channels;
    pcmFormat.samplesPerSecond = format.samplesPerSecond;
    pcmFormat.bitsPerSample = format.bitsPerSample;
    pcm_ = voices->createSample(pcm, pcmFormat);
    if (pcm_ < 0) {
        logWarning(L"Sound " + name + L": Format nicht abspielbar in " + fileName);
        return;
    }
    loaded = true;
    bufferFree.assign(bufferCount, true);
}

SoundSample::~SoundSample() {
    if (voices && pcm_ >= 0) voices->releaseSample(pcm_);
}

int SoundSample::takeSlot() {
    if (!loaded) return -1;
    for (size_t slot = 0; slot < bufferFree.size(); ++slot)
        if (bufferFree[slot]) {
            bufferFree[slot] = false;
            return static_cast<int>(slot);
        }
    return -1;
}

void SoundSample::freeSlot(int slot) {
    if (slot >= 0 && static_cast<size_t>(slot) < bufferFree.size()) bufferFree[static_cast<size_t>(slot)] = true;
}

int SoundSample::freeSlots() const { return static_cast<int>(std::count(bufferFree.begin(), bufferFree.end(), true)); }

// ---- playing sounds ------------------------------------------------------

PlayingSound::PlayingSound(const std::shared_ptr<SoundSample>& owner) : sample(owner) {
    if (owner) slot = owner->takeSlot();
    // Without a slot the sound counts as finished and start does nothing.
    if (slot < 0) finished = true;
}

PlayingSound::~PlayingSound() {
    // The sample may be gone first; then there is no slot to return. Otherwise the voice is
    // stopped before its slot is offered again.
    std::shared_ptr<SoundSample> owner = sample.lock();
    if (!owner || slot < 0) return;
    if (voice >= 0 && owner->voices) owner->voices->stop(voice);
    owner->freeSlot(slot);
}

void PlayingSound::start(double volume, bool loop) {
    std::shared_ptr<SoundSample> owner = sample.lock();
    if (!owner || slot < 0) return;
    looping = loop;
    // The slot is not passed on: it limits how many sounds of one sample exist at once, while the
    // backend returns a voice number of its own.
    voice = owner->voices->play(owner->pcm_, loop);
    if (voice < 0) {
        finished = true;
    } else {
        // Both volumes are multiplied before the conversion: 0.5 times 0.5 gives 0.25 and so
        // -1995.
        owner->voices->setVolume(voice, volumeToCentibels(SoundManager::instance().getSoundVolume() *
                                                          clampVolume(volume)));
    }
    started = true;
}

bool PlayingSound::isPlaying() const {
    std::shared_ptr<SoundSample> owner = sample.lock();
    return owner && voice >= 0 && owner->voices->isPlaying(voice);
}

long PlayingSound::volume() const {
    std::shared_ptr<SoundSample> owner = sample.lock();
    return owner && voice >= 0 ? owner->voices->volume(voice) : -10000;
}

void PlayingSound::setVolume(long centibels) {
    std::shared_ptr<SoundSample> owner = sample.lock();
    if (owner && voice >= 0) owner->voices->setVolume(voice, centibels);
}

// ---- manager -------------------------------------------------------------

SoundManager& SoundManager::instance() {
    static SoundManager manager;
    return manager;
}

SoundManager::SoundManager() : random([] { return static_cast<unsigned>(std::rand()); }) {}

SoundManager::~SoundManager() { shutdown(); }

bool SoundManager::init(SoundConfig* config) {
    // Refused once a device is open, but may be tried again after a failed start. The pointer is
    // kept, so the config has to live until shutdown.
    if (!config || initialised) return false;
    config_ = config;
    // Out-of-range volumes from the file are clamped before any use.
    config_->soundVolume = std::isnan(config_->soundVolume) ? 1.0 : clampVolume(config_->soundVolume);
    config_->musicVolume = std::isnan(config_->musicVolume) ? 1.0 : clampVolume(config_->musicVolume);
    voices_ = platform::audioFactory().createVoices();
    initialised = voices_ && voices_->open();
    if (!initialised) {
        logWarning(L"Kein Audiogerät: das Programm läuft ohne Klänge");
        voices_.reset();
    }
    return initialised;
}

void SoundManager::loadSounds(const XMLNode& root) {
    if (!initialised || !config_) return;
    for (const XMLNode* child : root.children) {
        if (child->name != L"SOUND") continue;
        const XMLAttribute* name = child->findAttribute(L"NAME");
        const XMLAttribute* file = child->findAttribute(L"FILENAME");
        if (!name || !file) {
            logWarning(L"sounds.snd: SOUND ohne NAME oder FILENAME übersprungen");
            continue;
        }
        auto sample = std::make_shared<SoundSample>(name->value, file->value, config_->maxBuffersPerSample,
                                                    voices_.get());
        // A sample that failed to load is listed too; playSound checks loaded after its pick.
        samples_.push_back(sample);
        samplesByName_[name->value].push_back(sample);
    }
}

std::shared_ptr<PlayingSound> SoundManager::playSound(const std::wstring& name) {
    if (!initialised) return nullptr;
    auto found = samplesByName_.find(name);
    if (found == samplesByName_.end() || found->second.empty()) return nullptr;
    const std::vector<std::shared_ptr<SoundSample>>& entries = found->second;
    const size_t index = entries.size() >= 2 ? random() % entries.size() : 0;
    const std::shared_ptr<SoundSample>& sample = entries[index];
    if (!sample->loaded || sample->freeSlots() == 0) return nullptr;
    // Takes the slot at once. Until start is called, update leaves the sound in the list and the
    // slot stays taken.
    auto sound = std::make_shared<PlayingSound>(sample);
    playing_.push_back(sound);
    return sound;
}

void SoundManager::update() {
    platform::pauseAudioWhileSilent();
    // Walks from the back: erase returns the element after the removed one, and the next step back
    // reaches the one before it. In a list A, B, C, erasing B yields C and the walk goes on with
    // A. Sounds that a signal handler adds go to the end and wait for the next update.
    for (auto it = playing_.end(); it != playing_.begin();) {
        --it;
        std::shared_ptr<PlayingSound> sound = *it; // stays alive through the signals
        if (!sound) {
            it = playing_.erase(it);
            continue;
        }
        if (!appActive_ && !sound->muted) {
            sound->muted = true;
            sound->savedVolume = sound->volume();
            sound->setVolume(-10000);
        } else if (appActive_ && sound->muted) {
            sound->muted = false;
            sound->setVolume(sound->savedVolume);
        }
        // Sounds not yet started are left out, as they have no voice and would look ended.
        if (sound->started && !sound->looping && !sound->finished && !sound->isPlaying()) {
            sound->onPlaybackEnded.emit();
            sound->finished = true;
        }
        if (sound->finished) {
            sound->onRemoved.emit();
            it = playing_.erase(it);
        }
    }
}

void SoundManager::setSoundVolume(double volume) {
    // Used by later starts; voices already running keep their level.
    if (config_) config_->soundVolume = clampVolume(volume);
}

void SoundManager::setMusicVolume(double volume) {
    if (config_) config_->musicVolume = clampVolume(volume);
}

double SoundManager::getMusicVolume() const { return config_ ? config_->musicVolume : 0.0; }

double SoundManager::getSoundVolume() const { return config_ ? config_->soundVolume : 0.0; }

void SoundManager::shutdown() {
    // The order matters: playing sounds need their sample to stop the voice and free the slot, and
    // samples release their data through voices_, which therefore goes after both.
    samplesByName_.clear();
    playing_.clear();
    samples_.clear();
    voices_.reset();
    initialised = false;
    config_ = nullptr;
    appActive_ = true;
}

} // namespace Velkor
