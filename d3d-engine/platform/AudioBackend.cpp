/*
 * Plays sound samples and music through one shared SDL_mixer device, and offers fakes that record
 * the calls made to them. Callers take a factory from audioFactory() and have it make a voice
 * backend and music streams; open() on the real ones opens the device, which must happen before a
 * sample can be created. Voices are found again by remembering which voice last started on a mixer
 * channel. Music streams share the mixer's single music slot through gCurrentMusic and
 * gMusicFinished. closeAudio() silences and closes the device, and a later open() opens it again.
 */
#include "AudioBackend.h"

#include "MixerIdle.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace Velkor::platform {

// The level becomes an amplitude factor of 10^(centibels / 2000): 0 gives 128, -600 gives 64,
// -2000 gives 13 and -10000 rounds to 0. Clamping comes first, so a positive level stays at the
// maximum.
int mixerVolume(long centibels) {
    const long clamped = std::clamp(centibels, -10000L, 0L);
    return static_cast<int>(std::lround(MIX_MAX_VOLUME * std::pow(10.0, clamped / 2000.0)));
}

namespace {

bool& mixerOpen() {
    static bool open = false;
    return open;
}

// One mixer device for voices and music alike, opened on first use.
bool openMixer() {
    // The flag is set after both opening steps have worked, so a failed open is tried again on the
    // next call.
    bool& open = mixerOpen();
    if (open) return true;
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) return false;
    Mix_AllocateChannels(32);
    open = true;
    return true;
}

// PCM of 8 or 16 bits, one or two channels, any rate, as the mixer's 16-bit
// stereo at its rate: linear interpolation between neighbouring frames, which
// is enough for short effects and far quicker than SDL's own resampler.
void convertToStereo16(const std::vector<uint8_t>& pcm, const PcmFormat& format, int rate,
                       std::vector<uint8_t>& out) {
    // The caller must have ruled out zero channels and depths below 8 bits, or frameBytes would be
    // 0 and the division fail. The same division drops an incomplete frame at the end.
    const size_t bytesPerSample = format.bitsPerSample / 8;
    const size_t frameBytes = bytesPerSample * format.channels;
    const size_t frames = pcm.size() / frameBytes;
    out.clear();
    if (frames == 0 || rate <= 0) return;
    // Gives a sample on the signed 16-bit scale. Unsigned 8-bit data is centred on 128, so 0
    // becomes -32768 and 255 becomes 32512; 16-bit data is read low byte first on any machine. The
    // modulo feeds a mono source to both output channels.
    auto sampleAt = [&](size_t frame, unsigned channel) -> int32_t {
        const uint8_t* p = &pcm[frame * frameBytes + (channel % format.channels) * bytesPerSample];
        return bytesPerSample == 1 ? (int32_t(p[0]) - 128) << 8 : int16_t(p[0] | (p[1] << 8));
    };
    // Source frames per output frame in 16.16 fixed point. From 22050 to 44100 Hz the step is
    // 32768, so 100 frames become 200, and output frame 3 at position 98304 lies halfway between
    // source frames 1 and 2.
    const uint64_t step = (static_cast<uint64_t>(format.samplesPerSecond) << 16) / static_cast<uint64_t>(rate);
    const size_t outFrames = static_cast<size_t>((static_cast<uint64_t>(frames) << 16) / std::max<uint64_t>(step, 1));
    out.resize(outFrames * 4);
    int16_t* target = reinterpret_cast<int16_t*>(out.data());
    uint64_t position = 0;
    for (size_t frame = 0; frame < outFrames; ++frame, position += step) {
        // Both indices stop at the last frame, which then serves as its own neighbour instead of
        // reading past the buffer.
        const size_t at = std::min<size_t>(static_cast<size_t>(position >> 16), frames - 1);
        const size_t next = std::min(at + 1, frames - 1);
        const int32_t fraction = static_cast<int32_t>(position & 0xFFFF);
        for (unsigned channel = 0; channel < 2; ++channel) {
            const int32_t a = sampleAt(at, channel), b = sampleAt(next, channel);
            target[frame * 2 + channel] = static_cast<int16_t>(a + (((b - a) * fraction) >> 16));
        }
    }
}

bool convertWithSdl(const std::vector<uint8_t>& pcm, const PcmFormat& format, int rate, Uint16 target,
                    int channels, std::vector<uint8_t>& out) {
    const SDL_AudioFormat source = format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    const size_t frame = format.channels * (format.bitsPerSample / 8);
    // Trailing bytes that do not fill a frame are left out of the conversion.
    const size_t usable = pcm.size() - pcm.size() % frame;
    SDL_AudioCVT convert;
    if (SDL_BuildAudioCVT(&convert, source, static_cast<Uint8>(format.channels),
                          static_cast<int>(format.samplesPerSecond), target, static_cast<Uint8>(channels), rate) < 0)
        return false;
    convert.len = static_cast<int>(usable);
    // SDL converts in place, so the buffer needs len_mult times the source size for intermediate
    // stages; the result is cut to its real length at the end.
    out.assign(std::max<size_t>(usable * static_cast<size_t>(convert.len_mult), 1), 0);
    std::copy(pcm.begin(), pcm.begin() + static_cast<std::ptrdiff_t>(usable), out.begin());
    convert.buf = out.data();
    if (convert.needed && SDL_ConvertAudio(&convert) != 0) return false;
    out.resize(static_cast<size_t>(convert.needed ? convert.len_cvt : convert.len));
    return true;
}

// Sample ids and voice ids count separately from 1 and are not reused, so an id kept after its
// release or end cannot come to mean something newer.
class SdlVoices : public VoiceBackend {
public:
    ~SdlVoices() override {
        // Runs before the members are destroyed, so the chunks go while the bytes they point into
        // still exist.
        for (auto& entry : samples_) Mix_FreeChunk(entry.second.chunk);
    }

    bool open() override { return openMixer(); }

    int createSample(const std::vector<uint8_t>& pcm, const PcmFormat& format) override {
        // These checks also keep the frame size used by both converters above zero.
        if (format.formatTag != 1 || format.channels == 0 || format.channels > 2 || format.samplesPerSecond == 0 ||
            (format.bitsPerSample != 8 && format.bitsPerSample != 16))
            return -1;
        int rate = 0, channels = 0;
        Uint16 target = 0;
        if (!Mix_QuerySpec(&rate, &target, &channels)) return -1;
        Sample sample;
        if (target == AUDIO_S16SYS && channels == 2) convertToStereo16(pcm, format, rate, sample.bytes);
        else if (!convertWithSdl(pcm, format, rate, target, channels, sample.bytes)) return -1;
        // An empty sample becomes four zero bytes, one silent frame in 16-bit stereo, so that
        // there is something to load.
        if (sample.bytes.empty()) sample.bytes.resize(4, 0);
        // The chunk points into the vector without copying it. Moving the Sample into the map
        // keeps the vector's heap buffer, so the pointer stays valid; changing the bytes' size
        // later would break it.
        sample.chunk = Mix_QuickLoad_RAW(sample.bytes.data(), static_cast<Uint32>(sample.bytes.size()));
        if (!sample.chunk) return -1;
        const int id = nextSample_++;
        samples_.emplace(id, std::move(sample));
        return id;
    }

    void releaseSample(int id) override {
        auto found = samples_.find(id);
        if (found == samples_.end()) return;
        // Channels still playing the sample are halted before its chunk and bytes are freed, since
        // the mixer reads straight from them.
        for (size_t channel = 0; channel < channelVoice_.size(); ++channel)
            if (channelSample_[channel] == id) Mix_HaltChannel(static_cast<int>(channel));
        Mix_FreeChunk(found->second.chunk);
        samples_.erase(found);
    }

    int play(int id, bool loop) override {
        auto found = samples_.find(id);
        if (found == samples_.end()) return -1;
        int channel = Mix_PlayChannel(-1, found->second.chunk, loop ? -1 : 0);
        if (channel < 0) { // every channel busy: make room
            // An argument of -1 only asks for the current count, so a full set of 32 channels
            // grows to 64.
            Mix_AllocateChannels(Mix_AllocateChannels(-1) * 2);
            channel = Mix_PlayChannel(-1, found->second.chunk, loop ? -1 : 0);
            if (channel < 0) return -1;
        }
        if (static_cast<size_t>(channel) >= channelVoice_.size()) {
            channelVoice_.resize(static_cast<size_t>(channel) + 1, -1);
            channelSample_.resize(static_cast<size_t>(channel) + 1, -1);
            channelVolume_.resize(static_cast<size_t>(channel) + 1, 0);
        }
        const int voice = nextVoice_++;
        channelVoice_[static_cast<size_t>(channel)] = voice;
        channelSample_[static_cast<size_t>(channel)] = id;
        channelVolume_[static_cast<size_t>(channel)] = 0;
        // A mixer channel keeps its volume from one voice to the next, so it is reset to match the
        // 0 recorded above.
        Mix_Volume(channel, MIX_MAX_VOLUME);
        voiceChannel_[voice] = channel;
        mixeridle::pauseWhileSilent();
        return voice;
    }

    void setVolume(int voice, long centibels) override {
        const int channel = channelOf(voice);
        if (channel < 0) return;
        // The level is stored as given, so volume() returns it without the mixer's clamping and
        // rounding.
        channelVolume_[static_cast<size_t>(channel)] = centibels;
        Mix_Volume(channel, mixerVolume(centibels));
    }

    long volume(int voice) const override {
        const int channel = channelOf(voice);
        return channel < 0 ? -10000 : channelVolume_[static_cast<size_t>(channel)];
    }

    bool isPlaying(int voice) const override {
        const int channel = channelOf(voice);
        return channel >= 0 && Mix_Playing(channel);
    }

    void stop(int voice) override {
        const int channel = channelOf(voice);
        if (channel >= 0) Mix_HaltChannel(channel);
        // From here on the voice is unknown: isPlaying() gives false and volume() -10000.
        voiceChannel_.erase(voice);
    }

private:
    struct Sample {
        std::vector<uint8_t> bytes;
        Mix_Chunk* chunk = nullptr;
    };

    // The channel still playing this voice, or -1 once another voice took it.
    int channelOf(int voice) const {
        auto found = voiceChannel_.find(voice);
        if (found == voiceChannel_.end()) return -1;
        const int channel = found->second;
        // If voice 1 ended on channel 0 and voice 2 started there, channelVoice_[0] is 2 and voice
        // 1 gets -1, so stopping it leaves voice 2 alone.
        return channelVoice_[static_cast<size_t>(channel)] == voice ? channel : -1;
    }

    std::map<int, Sample> samples_;
    std::map<int, int> voiceChannel_;
    // These three are indexed by mixer channel and grow together in play(); -1 marks a channel
    // this object has not used.
    std::vector<int> channelVoice_;
    std::vector<int> channelSample_;
    std::vector<long> channelVolume_;
    int nextSample_ = 1;
    int nextVoice_ = 1;
};

// SDL_mixer plays one music at a time; the finished hook runs on the audio
// thread and only sets this flag, which the stream that was playing reads.
std::atomic<bool> gMusicFinished{false};
class SdlMusic;
// The stream holding the mixer's music slot, or null; not owned, so close() must clear it before
// the stream goes away.
SdlMusic* gCurrentMusic = nullptr;

// Mix_HaltMusic calls this hook too, which is why the code in SdlMusic clears the flag after
// halting, not before.
void onMusicFinished() {
    gMusicFinished.store(true);
    // A loop asleep over a still screen wakes for the next track; the event
    // itself is no input (pushing is safe from this thread).
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

class SdlMusic : public MusicStream {
public:
    ~SdlMusic() override { close(); }

    bool open(const std::string& path) override {
        close();
        if (!openMixer()) return false;
        music_ = Mix_LoadMUS(path.c_str());
        return music_ != nullptr;
    }

    void close() override {
        if (gCurrentMusic == this) {
            Mix_HaltMusic();
            gCurrentMusic = nullptr;
            gMusicFinished.store(false);
        }
        if (music_) Mix_FreeMusic(music_);
        music_ = nullptr;
    }

    bool play() override {
        if (!music_) return false;
        // Only a paused track that still holds the slot is resumed; in other cases the track
        // starts from its beginning.
        if (gCurrentMusic == this && Mix_PausedMusic() && !fromStart_) {
            Mix_ResumeMusic();
            mixeridle::pauseWhileSilent();
            return true;
        }
        Mix_HookMusicFinished(&onMusicFinished);
        // The displaced stream is marked to start over, because its position is lost once another
        // track plays.
        if (gCurrentMusic && gCurrentMusic != this) gCurrentMusic->halted();
        gMusicFinished.store(false);
        gCurrentMusic = this;
        // Set before the start as well, so the track does not open at the level left by the
        // previous one.
        Mix_VolumeMusic(mixerVolume(volume_));
        if (Mix_PlayMusic(music_, 0) != 0) {
            gCurrentMusic = nullptr;
            return false;
        }
        Mix_VolumeMusic(mixerVolume(volume_));
        fromStart_ = false;
        mixeridle::pauseWhileSilent();
        return true;
    }

    void pause() override {
        if (gCurrentMusic == this) Mix_PauseMusic();
    }

    void stop() override {
        if (gCurrentMusic != this) return;
        // Pausing instead of halting keeps the position, so the next play() resumes there.
        Mix_PauseMusic();
    }

    void rewind() override {
        if (gCurrentMusic == this) {
            Mix_HaltMusic();
            gMusicFinished.store(false);
            gCurrentMusic = nullptr;
        }
        fromStart_ = true;
    }

    void setVolume(long centibels) override {
        // Kept even while another stream holds the slot; play() applies it later.
        volume_ = centibels;
        if (gCurrentMusic == this) Mix_VolumeMusic(mixerVolume(centibels));
        mixeridle::pauseWhileSilent();
    }

    bool hasEnded() override { return gCurrentMusic == this && gMusicFinished.load(); }

private:
    void halted() {
        Mix_HaltMusic();
        gMusicFinished.store(false);
        fromStart_ = true;
    }

    Mix_Music* music_ = nullptr;
    long volume_ = 0;
    // True until a start succeeds, and again after rewind() or halted().
    bool fromStart_ = true;
};

class SdlAudioFactory : public AudioFactory {
public:
    std::unique_ptr<VoiceBackend> createVoices() override { return std::make_unique<SdlVoices>(); }
    std::unique_ptr<MusicStream> createMusic() override { return std::make_unique<SdlMusic>(); }
};

std::unique_ptr<AudioFactory>& factorySlot() {
    // The slot is not destroyed at exit, so it stays usable while other statics are torn down.
    static auto* slot = new std::unique_ptr<AudioFactory>();
    return *slot;
}

} // namespace

void pauseAudioWhileSilent() {
    if (mixerOpen()) mixeridle::pauseWhileSilent();
}

void closeAudio() {
    if (!mixerOpen()) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    mixerOpen() = false;
}

AudioFactory& audioFactory() {
    std::unique_ptr<AudioFactory>& slot = factorySlot();
    // Installing a null factory therefore brings back the SDL one on the next call.
    if (!slot) slot = createSdlAudioFactory();
    return *slot;
}

void setAudioFactory(std::unique_ptr<AudioFactory> factory) { factorySlot() = std::move(factory); }

std::unique_ptr<AudioFactory> createSdlAudioFactory() { return std::make_unique<SdlAudioFactory>(); }

int FakeVoices::createSample(const std::vector<uint8_t>& pcm, const PcmFormat& format) {
    if (format.formatTag != 1 || format.channels == 0 || (format.bitsPerSample != 8 && format.bitsPerSample != 16))
        return -1;
    const int id = nextId++;
    samples[id] = pcm.size();
    return id;
}

int FakeVoices::play(int sample, bool loop) {
    if (failPlay || !samples.count(sample)) return -1;
    // Samples and voices share one counter here: a first sample gets 1 and its first voice 2.
    const int id = nextId++;
    voices[id] = Voice{sample, loop, true, 0};
    return id;
}

void FakeVoices::setVolume(int voice, long centibels) {
    auto found = voices.find(voice);
    if (found != voices.end()) found->second.volume = centibels;
}

long FakeVoices::volume(int voice) const {
    auto found = voices.find(voice);
    return found == voices.end() ? -10000 : found->second.volume;
}

bool FakeVoices::isPlaying(int voice) const {
    auto found = voices.find(voice);
    return found != voices.end() && found->second.playing;
}

void FakeVoices::stop(int voice) {
    auto found = voices.find(voice);
    if (found != voices.end()) found->second.playing = false;
}

void FakeVoices::finishAll() {
    for (auto& entry : voices)
        if (!entry.second.loop) entry.second.playing = false;
}

bool FakeMusic::open(const std::string& path) {
    // A refused path leaves the previously opened one in place.
    if (missingFiles && std::find(missingFiles->begin(), missingFiles->end(), path) != missingFiles->end())
        return false;
    opened = path;
    return true;
}

bool FakeMusic::play() {
    if (opened.empty()) return false;
    playing = true;
    ended = false;
    ++plays;
    return true;
}

std::unique_ptr<VoiceBackend> FakeAudioFactory::createVoices() {
    auto created = std::make_unique<FakeVoices>();
    created->failOpen = failVoices;
    // The caller owns the fake, so this pointer is valid only as long as the caller keeps it.
    voices = created.get();
    return created;
}

std::unique_ptr<MusicStream> FakeAudioFactory::createMusic() {
    auto created = std::make_unique<FakeMusic>();
    // The list is shared, not copied, so paths added later count too, and the factory must outlive
    // its streams' open() calls.
    created->missingFiles = &missingFiles;
    streams.push_back(created.get());
    return created;
}

} // namespace Velkor::platform
