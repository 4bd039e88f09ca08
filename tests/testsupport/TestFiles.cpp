/*
 * Backs the tests with files and raw bytes. Archive and sound are both assembled in a string
 * through the little-endian writers; the archive then goes to disk in one write, while the sound
 * is returned to the caller. Each scratch folder is registered with a function-local static whose
 * destructor deletes them at process exit, so a path from makeTempDir must not be relied on after
 * that.
 */
#include "TestFiles.h"

#include <SDL_image.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>
#include <unistd.h>

namespace TovTest {

uint32_t surfacePixel(SDL_Surface* s, int x, int y) {
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return 0;
    // Rows lie pitch bytes apart, which can be more than w * 4 when rows are padded.
    const auto* row = static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
    uint32_t v;
    std::memcpy(&v, row + static_cast<size_t>(x) * 4, 4);
    return v;
}

std::string testOutputDir() {
    const char* env = std::getenv("CG_TEST_OUTPUT");
    // A variable that is set but empty counts as unset.
    std::string dir = env && env[0] ? env : (std::filesystem::temp_directory_path() / "cg-test-output").string();
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    return dir;
}

std::string saveSurface(SDL_Surface* surface, const std::string& name) {
    if (!surface) return std::string();
    std::string path = testOutputDir() + "/" + name + ".png";
    return IMG_SavePNG(surface, path.c_str()) == 0 ? path : std::string();
}

namespace {
// The folders a test process made go when it exits, so runs do not pile up in
// the temp folder; CG_KEEP_TEST_FILES keeps them for a look after a failure.
class TempDirs {
public:
    ~TempDirs() {
        const char* keep = std::getenv("CG_KEEP_TEST_FILES");
        if ((keep && keep[0]) || getpid() != owner) return;
        std::error_code ec;
        for (const auto& dir : dirs) std::filesystem::remove_all(dir, ec);
    }
    void add(const std::filesystem::path& dir) {
        std::lock_guard<std::mutex> lock(mutex);
        dirs.push_back(dir);
    }

private:
    std::mutex mutex;
    std::vector<std::filesystem::path> dirs;
    pid_t owner = getpid();  // a forked child that exits normally leaves them alone
};
} // namespace

std::string makeTempDir(const std::string& tag) {
    static std::atomic<int> counter{0};
    static TempDirs made;
    // The process id keeps parallel test processes apart and the counter keeps calls apart: tag
    // "a" in process 42 gives cg-a-42-0, then cg-a-42-1.
    auto dir = std::filesystem::temp_directory_path() /
               ("cg-" + tag + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // Process ids get reused, so a folder left under the same name is cleared first.
    std::filesystem::remove_all(dir, ec);
    std::filesystem::create_directories(dir, ec);
    made.add(dir);
    return dir.string();
}

namespace {
void putLE32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
void putLE16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
} // namespace

bool writeGobArchive(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out = "GOB";
    out.push_back('\0');
    putLE32(out, static_cast<uint32_t>(entries.size()));
    // Data starts after the 8-byte header and 268 bytes per entry (offset 4, size 4, name 260):
    // with two entries at 8 + 536 = 544.
    uint32_t offset = static_cast<uint32_t>(8 + 268 * entries.size());
    for (const auto& e : entries) {
        putLE32(out, offset);
        putLE32(out, static_cast<uint32_t>(e.second.size()));
        // Cutting at 259 leaves room for at least one NUL in the 260-byte field.
        std::string name = e.first.substr(0, 259);
        name.resize(260, '\0');
        out += name;
        offset += static_cast<uint32_t>(e.second.size());
    }
    // Same order as the directory, because the offsets are running sums of the sizes.
    for (const auto& e : entries) out += e.second;
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(out.data(), static_cast<std::streamsize>(out.size()));
    return static_cast<bool>(f);
}

std::string makeWav(int milliseconds, int frequency, int sampleRate) {
    // The product needs 64 bits: 100000 ms at 22050 Hz is already 2205000000, past the int range.
    uint32_t samples = static_cast<uint32_t>(static_cast<int64_t>(sampleRate) * milliseconds / 1000);
    std::string data;
    data.reserve(samples * 2);
    for (uint32_t i = 0; i < samples; ++i) {
        double v = std::sin(2.0 * M_PI * frequency * i / sampleRate) * 8000.0;
        // Goes through int16_t first, since converting a negative double straight to an unsigned
        // type is undefined.
        putLE16(data, static_cast<uint16_t>(static_cast<int16_t>(v)));
    }
    std::string wav = "RIFF";
    // Counts what follows this field, apart from the samples: "WAVE" 4, format chunk 24, data
    // chunk header 8.
    putLE32(wav, 36 + static_cast<uint32_t>(data.size()));
    wav += "WAVEfmt ";
    putLE32(wav, 16);
    putLE16(wav, 1);                 // PCM
    putLE16(wav, 1);                 // mono
    putLE32(wav, static_cast<uint32_t>(sampleRate));
    putLE32(wav, static_cast<uint32_t>(sampleRate * 2));
    putLE16(wav, 2);
    putLE16(wav, 16);
    wav += "data";
    putLE32(wav, static_cast<uint32_t>(data.size()));
    wav += data;
    return wav;
}

} // namespace TovTest
