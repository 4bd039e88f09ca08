// Sound effects on fake voices, the volume formula and the WAV reader.
#include "SoundFixture.h"

#include "WaveFileReader.h"

using namespace Velkor;
using namespace VelkorInputTest;

namespace {

// Writes the signals of a sound into a log the test owns. Several watchers can share one log, each
// with its own tag, so the order of events across different sounds can be compared. watch() has to
// come before the first signal, because ended() and removed() write through lines, which is null
// until then.
struct SoundEvents : sigslot::has_slots {
    std::vector<std::string>* lines = nullptr;
    std::string tag;
    void ended() { lines->push_back(tag + " ended"); }
    void removed() { lines->push_back(tag + " removed"); }
    void watch(PlayingSound& sound, std::vector<std::string>& log, const std::string& name) {
        lines = &log;
        tag = name;
        sound.onPlaybackEnded.connect(this, &SoundEvents::ended);
        sound.onRemoved.connect(this, &SoundEvents::removed);
    }
};

class SoundTest : public SoundFixture {
protected:
    void SetUp() override {
        SoundFixture::SetUp();
        writeFile("klick.wav", TovTest::makeWav(50));
        writeFile("tief.wav", TovTest::makeWav(80, 220));
        writeFile("kaputt.wav", "RIFF\x04\0\0\0WAVE");
    }
};

TEST_F(SoundTest, EverySampleHasItsVoicesAndAFinishedOneIsFreedByTheUpdate) {
    // Two voices per sample make the third playSound the one that is refused. Both voices stay
    // busy until the update that follows finishAll.
    config.maxBuffersPerSample = 2;
    startSounds(L"<S><SOUND NAME=\"CLICK\" FILENAME=\"klick.wav\"/></S>");
    SoundManager& sounds = SoundManager::instance();
    auto first = sounds.playSound(L"CLICK");
    auto second = sounds.playSound(L"CLICK");
    ASSERT_TRUE(first && second);
    first->start(1.0, false);
    second->start(1.0, false);
    EXPECT_EQ(sounds.playSound(L"CLICK"), nullptr);
    // The manager keeps a started sound alive by itself. Dropping first and updating frees no
    // voice, so the next playSound still gets null.
    first.reset(); // the caller's reference alone does not end it
    sounds.update();
    EXPECT_EQ(sounds.playSound(L"CLICK"), nullptr);
    // finishAll changes the fake voices alone. The manager notices in update(), which drops both
    // sounds and frees their voices, so the count is read after that call.
    audio->voices->finishAll();
    sounds.update();
    EXPECT_EQ(sounds.playingCount(), 0u);
    EXPECT_NE(sounds.playSound(L"CLICK"), nullptr);
    // the samples share one PCM buffer
    EXPECT_EQ(audio->voices->samples.size(), 1u);
}

TEST_F(SoundTest, SeveralEntriesOfANameArePickedAtRandomAndASingleOneDrawsNothing) {
    startSounds(L"<S><SOUND NAME=\"CLICK\" FILENAME=\"klick.wav\"/><SOUND NAME=\"DUO\" FILENAME=\"klick.wav\"/>"
                L"<SOUND NAME=\"DUO\" FILENAME=\"tief.wav\"/><SOUND NAME=\"OHNE\"/><SOUND FILENAME=\"klick.wav\"/></S>");
    SoundManager& sounds = SoundManager::instance();
    int draws = 0;
    unsigned next = 0;
    // The generator is replaced by a hook that counts its calls and returns a value the test sets.
    // That makes the pick predictable and shows whether a draw took place at all.
    sounds.random = [&] {
        ++draws;
        return next;
    };
    EXPECT_NE(sounds.playSound(L"CLICK"), nullptr);
    EXPECT_EQ(draws, 0);
    // A draw may be larger than the number of entries. With two DUO entries, 3 leads to index 1,
    // the remainder of 3 / 2, which is tief.wav.
    next = 3;
    auto picked = sounds.playSound(L"DUO");
    ASSERT_NE(picked, nullptr);
    EXPECT_EQ(draws, 1);
    // The playing sound refers to its sample without owning it, so the sample has to be locked
    // before its file name can be read.
    EXPECT_EQ(picked->sample.lock()->fileName, L"tief.wav");
    EXPECT_EQ(sounds.samples().size(), 3u); // entries lacking a name or a file are skipped
    EXPECT_EQ(sounds.playSound(L"OHNE"), nullptr);
    EXPECT_EQ(sounds.playSound(L"click"), nullptr); // names compare exactly
}

// Two sounds of one sample log into the same list. The one whose start is refused must never
// report an ended playback, because it never played. The one that ran reports its end first and
// its removal second.
TEST_F(SoundTest, PlaybackEndedComesBeforeRemovedAndAFailedPlayIsOnlyRemoved) {
    startSounds(L"<S><SOUND NAME=\"CLICK\" FILENAME=\"klick.wav\"/></S>");
    SoundManager& sounds = SoundManager::instance();
    std::vector<std::string> log;
    SoundEvents played, failed;
    auto sound = sounds.playSound(L"CLICK");
    played.watch(*sound, log, "played");
    sound->start(1.0, false);
    // The first sound is already running when the failure is switched on, so it hits the second
    // alone. It is switched off again before the update.
    audio->voices->failPlay = true;
    auto refused = sounds.playSound(L"CLICK");
    // Connected before start(), so that a signal sent from inside the refused start would show up
    // in the log too.
    failed.watch(*refused, log, "failed");
    refused->start(1.0, false);
    EXPECT_TRUE(refused->finished);
    audio->voices->failPlay = false;
    sounds.update();
    EXPECT_EQ(log, (std::vector<std::string>{"failed removed"}));
    audio->voices->finishAll();
    sounds.update();
    EXPECT_EQ(log, (std::vector<std::string>{"failed removed", "played ended", "played removed"}));
}

TEST_F(SoundTest, InactiveWindowMutesPlayingSoundsAndRestoresThem) {
    startSounds(L"<S><SOUND NAME=\"LOOP\" FILENAME=\"tief.wav\"/></S>");
    SoundManager& sounds = SoundManager::instance();
    auto sound = sounds.playSound(L"LOOP");
    // A looping sound is used so that it is still there after finishAll at the end. A volume of
    // 0.5 gives -998, the value that must come back when the window is active again.
    sound->start(0.5, true);
    EXPECT_EQ(sound->volume(), -998);
    // setAppActive is followed by update() before anything is checked, since the update is the
    // step that applies the new state to the playing sounds.
    sounds.setAppActive(false);
    sounds.update();
    EXPECT_TRUE(sound->muted);
    EXPECT_EQ(sound->volume(), -10000);
    EXPECT_TRUE(sound->isPlaying()); // silent, not paused
    // A second update while the window is inactive must not save the volume again. It would store
    // the muted -10000 over -998, and the sound would stay silent after the window returns.
    sounds.update();
    EXPECT_EQ(sound->savedVolume, -998);
    sounds.setAppActive(true);
    sounds.update();
    EXPECT_FALSE(sound->muted);
    EXPECT_EQ(sound->volume(), -998);
    audio->voices->finishAll(); // looping: stays
    sounds.update();
    EXPECT_EQ(sounds.playingCount(), 1u);
}

TEST_F(SoundTest, VolumesInHundredthsOfADecibel) {
    struct Case {
        double volume;
        long centibels;
        int mixer; // SDL_mixer's 0..128
    };
    // Halving the volume costs nearly 10 dB: 0.5 gives -998 and 0.25 gives -1995. Values above 1
    // count as 1, while negative ones and NAN fall to the floor of -10000. The mixer column is the
    // amplitude on a scale of 128: 128 * 10^(-998 / 2000) is 40.6, rounded to 41.
    const Case cases[] = {{1.0, 0, 128},      {0.5, -998, 41},    {0.25, -1995, 13}, {0.0, -10000, 0},
                          {1.5, 0, 128},      {-1.0, -10000, 0}, {NAN, -10000, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(volumeToCentibels(c.volume), c.centibels) << c.volume;
        // The mixer conversion gets the expected hundredths and not the result of the line above,
        // so an error in one formula does not show up as an error in the other.
        EXPECT_EQ(platform::mixerVolume(c.centibels), c.mixer) << c.volume;
    }
    config.soundVolume = 7.0; // from a damaged file
    startSounds(L"<S><SOUND NAME=\"CLICK\" FILENAME=\"klick.wav\"/></S>");
    SoundManager& sounds = SoundManager::instance();
    EXPECT_EQ(sounds.getSoundVolume(), 1.0);
    // The setter clamps before it stores: -1.0 arrives in the config as 0.0. The value of 7.0
    // above was clamped to 1.0 as well, though it came from the config and not through the setter.
    sounds.setSoundVolume(-1.0);
    EXPECT_EQ(config.soundVolume, 0.0);
    sounds.setSoundVolume(0.5);
    auto sound = sounds.playSound(L"CLICK");
    sound->start(0.5, false);
    // The master volume and the sound's own volume are multiplied before the conversion: 0.5 * 0.5
    // = 0.25, which is -1995. Adding two converted values of -998 would give -1996.
    EXPECT_EQ(sound->volume(), volumeToCentibels(0.25));
    auto silent = sounds.playSound(L"CLICK");
    silent->start(0.0, false);
    EXPECT_EQ(silent->volume(), -10000);
}

TEST_F(SoundTest, BrokenFilesAndNoDeviceLeaveSoundsThatNeverPlay) {
    startSounds(L"<S><SOUND NAME=\"BAD\" FILENAME=\"kaputt.wav\"/><SOUND NAME=\"GONE\" FILENAME=\"fehlt.wav\"/></S>");
    SoundManager& sounds = SoundManager::instance();
    // Both entries have a name and a file, so they count as samples even though one file is
    // damaged and the other does not exist. The failure shows at playSound, which returns null.
    EXPECT_EQ(sounds.samples().size(), 2u);
    EXPECT_EQ(sounds.playSound(L"BAD"), nullptr);
    EXPECT_EQ(sounds.playSound(L"GONE"), nullptr);
    // The manager is shut down first so that init runs anew, this time with a device that yields
    // no voices. Loading a list after the failed init must still work, and the sounds in it just
    // never play.
    sounds.shutdown();
    audio->failVoices = true;
    EXPECT_FALSE(sounds.init(&config));
    sounds.loadSounds(list(L"<S><SOUND NAME=\"CLICK\" FILENAME=\"klick.wav\"/></S>"));
    EXPECT_EQ(sounds.playSound(L"CLICK"), nullptr);
    EXPECT_FALSE(sounds.init(nullptr));
}

// ---- WAV files -------------------------------------------------------------

struct WavParts {
    std::string beforeFmt;  // chunks between WAVE and fmt
    uint16_t formatTag = 1;
    // buildWav writes this number as it stands and does not derive it from the bytes that follow.
    // A case can therefore claim a fmt chunk that is shorter or longer than the real one.
    uint32_t fmtSize = 16;  // as written in the header
    std::string fmtBody;    // bytes after the first 16 (cbSize and extra)
    std::string afterFmt;   // chunks between fmt and data
    std::string data = std::string("\x01\x02\x03\x04", 4);
    int64_t dataSizeDelta = 0; // header says this much more than present
};

// The size field counts the body without the pad byte, as RIFF demands. A body of "abc" is written
// with size 3 but takes 4 bytes, so a reader that skips by the size alone would land one byte
// before the next chunk.
std::string chunk(const std::string& id, const std::string& body) {
    std::string out = id;
    putLE32(out, static_cast<uint32_t>(body.size()));
    out += body;
    if (body.size() % 2) out.push_back('\0');
    return out;
}

// Builds a mono 16-bit file at 8000 Hz, hence 2 bytes a block and 16000 bytes a second. With the
// defaults the body has 4 + 24 + 12 = 40 bytes, which is the RIFF size, and the file has 48. The
// data chunk gets no pad byte, so data should have an even length.
std::string buildWav(const WavParts& parts) {
    std::string fmt;
    putLE16(fmt, parts.formatTag);
    putLE16(fmt, 1);
    putLE32(fmt, 8000);
    putLE32(fmt, 16000);
    putLE16(fmt, 2);
    putLE16(fmt, 16);
    fmt += parts.fmtBody;
    std::string fmtChunk = "fmt ";
    putLE32(fmtChunk, parts.fmtSize);
    fmtChunk += fmt;
    std::string dataChunk = "data";
    // The sum is formed in signed 64 bits so that a negative delta would work as well. The
    // truncated case claims 4 + 1000 = 1004 bytes.
    putLE32(dataChunk, static_cast<uint32_t>(static_cast<int64_t>(parts.data.size()) + parts.dataSizeDelta));
    dataChunk += parts.data;
    std::string body = "WAVE" + parts.beforeFmt + fmtChunk + parts.afterFmt + dataChunk;
    std::string out = "RIFF";
    putLE32(out, static_cast<uint32_t>(body.size()));
    return out + body;
}

TEST(WaveFileReader, FilesGoodAndDamaged) {
    struct Case {
        const char* what;
        std::string bytes;
        HRESULT result;
        // Kept apart from the result because a file can fail after its format was read: without a
        // data chunk the open fails, yet format() is set.
        bool hasFormat;
        uint16_t cbSize;
        uint32_t dataSize;
    };
    WavParts pcm;
    WavParts pcm18;
    pcm18.fmtSize = 18;
    pcm18.fmtBody = std::string("\x07\x00", 2); // a PCM cbSize is not read
    WavParts listBeforeData;
    listBeforeData.afterFmt = chunk("LIST", "INFOISFT\x05\0\0\0sox!\0");
    WavParts oddChunk;
    oddChunk.beforeFmt = chunk("junk", "abc"); // padded to four
    WavParts extensible;
    extensible.formatTag = 0xFFFE;
    // 20 is 16 fixed bytes, 2 for cbSize and 2 extra bytes. With a format tag other than 1 the
    // reader takes cbSize from the file and checks it against the chunk.
    extensible.fmtSize = 20;
    extensible.fmtBody = std::string("\x02\x00\xAA\xBB", 4);
    WavParts cbPastChunk = extensible;
    cbPastChunk.fmtBody = std::string("\x30\x00\xAA\xBB", 4); // 48 extra bytes claimed, 2 there
    WavParts noCbSize = extensible;
    noCbSize.fmtSize = 16;
    noCbSize.fmtBody.clear();
    WavParts shortFmt;
    // Less than the 16 fixed bytes of a format, so the chunk is refused although buildWav still
    // writes all 16.
    shortFmt.fmtSize = 14;
    WavParts truncated;
    truncated.dataSizeDelta = 1000;
    WavParts noData;
    // 12 bytes of RIFF header, 8 of chunk header and 16 of format: the file stops right where the
    // data chunk would begin.
    const std::string noDataBytes = buildWav(noData).substr(0, 12 + 8 + 16);
    std::string wrongForm = buildWav(pcm);
    wrongForm.replace(8, 4, "AVI ");
    std::string notRiff = buildWav(pcm);
    notRiff.replace(0, 4, "RIFX");
    // The chunk header promises 16 bytes, but the cut leaves 10 of them.
    std::string fmtPastEnd = buildWav(pcm).substr(0, 12 + 8 + 10);

    const Case cases[] = {
        {"PCM", buildWav(pcm), S_OK, true, 0, 4},
        {"PCM with an 18-byte fmt chunk", buildWav(pcm18), S_OK, true, 0, 4},
        {"LIST chunk before data", buildWav(listBeforeData), S_OK, true, 0, 4},
        {"odd chunk padded", buildWav(oddChunk), S_OK, true, 0, 4},
        {"non-PCM with extra bytes", buildWav(extensible), S_OK, true, 2, 4},
        {"cbSize past the chunk", buildWav(cbPastChunk), E_FAIL, false, 0, 0},
        {"non-PCM without cbSize", buildWav(noCbSize), E_FAIL, false, 0, 0},
        {"short fmt chunk", buildWav(shortFmt), E_FAIL, false, 0, 0},
        {"fmt past the end of the file", fmtPastEnd, E_FAIL, false, 0, 0},
        {"truncated data", buildWav(truncated), S_OK, true, 0, 4},
        {"no data chunk", noDataBytes, E_FAIL, true, 0, 0},
        {"wrong form", wrongForm, E_FAIL, false, 0, 0},
        {"no RIFF", notRiff, E_FAIL, false, 0, 0},
        {"empty", std::string(), E_FAIL, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WaveFileReader reader;
        EXPECT_EQ(reader.openBytes(std::vector<uint8_t>(c.bytes.begin(), c.bytes.end())), c.result);
        EXPECT_EQ(reader.format() != nullptr, c.hasFormat);
        if (reader.format()) EXPECT_EQ(reader.format()->cbSize, c.cbSize);
        EXPECT_EQ(reader.getDataSize(), c.dataSize);
        if (c.result != S_OK) continue;
        EXPECT_EQ(reader.format()->samplesPerSecond, 8000u);
        uint8_t buffer[64] = {};
        uint32_t got = 0, total = 0;
        // Three bytes, then up to 60 more, of which one is left. The second read starts at buffer
        // + 3 and could fill up to byte 63, so the 64-byte buffer is large enough even if the
        // reader returned too much.
        EXPECT_EQ(reader.read(buffer, 3, &got), S_OK);
        total += got;
        EXPECT_EQ(reader.read(buffer + total, 60, &got), S_OK); // more than is left
        total += got;
        EXPECT_EQ(total, c.dataSize);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), std::string("\x01\x02\x03\x04", 4));
        // At the end of the data a read still succeeds and reports 0 bytes. Callers have to look
        // at got and not at the result to find the end.
        EXPECT_EQ(reader.read(buffer, 10, &got), S_OK);
        EXPECT_EQ(got, 0u);
        EXPECT_EQ(reader.read(nullptr, 10, &got), E_INVALIDARG);
    }
    WaveFileReader closed;
    uint8_t byte = 0;
    uint32_t got = 0;
    EXPECT_EQ(closed.read(&byte, 1, &got), CO_E_NOTINITIALIZED);
}

} // namespace
