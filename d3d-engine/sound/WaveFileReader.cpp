/*
 * Takes a whole WAVE file into memory, checks its structure and hands out the sample data piece by
 * piece. open loads the bytes and passes them to openBytes, which walks the chunks to fill in the
 * format and note where the data lies; read then copies from there and counts down what is left.
 * close returns the object to its empty state, and both ways of opening begin with it.
 */
#include "WaveFileReader.h"

#include "Files.h"

#include <algorithm>
#include <cstring>

namespace Velkor {

namespace {

// Little-endian: the bytes 44 AC 00 00 (hex) give 44100. The cast keeps a top byte of 80 hex or
// more out of an int's sign bit.
uint32_t read32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

struct Chunk {
    size_t offset = 0; // of the chunk's data
    uint32_t size = 0; // as the header says
};

// Finds a chunk among those from begin to end; sizes are padded to even.
bool findChunk(const std::vector<uint8_t>& bytes, size_t begin, size_t end, const char* id, Chunk& found) {
    size_t at = begin;
    while (at + 8 <= end) {
        const uint32_t size = read32(&bytes[at + 4]);
        if (std::memcmp(&bytes[at], id, 4) == 0) {
            found = {at + 8, size};
            return true;
        }
        // Summed in 64 bits, so a huge size cannot wrap round. A chunk at 12 with size 5 puts the
        // next one at 26.
        const uint64_t next = static_cast<uint64_t>(at) + 8 + size + (size & 1u);
        if (next > end) return false;
        at = static_cast<size_t>(next);
    }
    return false;
}

} // namespace

HRESULT WaveFileReader::open(const std::wstring& fileName) {
    close();
    File file(fileName);
    std::vector<uint8_t> bytes;
    if (!file.open(fileName, nullptr) || !file.readBytes(bytes)) return E_FAIL;
    return openBytes(std::move(bytes));
}

HRESULT WaveFileReader::openBytes(std::vector<uint8_t> bytes) {
    close();
    fileBytes_ = std::move(bytes);
    const std::vector<uint8_t>& data = fileBytes_;
    auto fail = [this] {
        hasFormat_ = false;
        format_ = WaveFormat{};
        fileBytes_.clear();
        return E_FAIL;
    };
    if (data.size() < 12 || std::memcmp(data.data(), "RIFF", 4) != 0 || std::memcmp(&data[8], "WAVE", 4) != 0)
        return fail();
    // The RIFF chunk ends where it says, or where the file does.
    const size_t riffEnd =
        static_cast<size_t>(std::min<uint64_t>(8ull + read32(&data[4]), static_cast<uint64_t>(data.size())));
    Chunk fmt;
    if (!findChunk(data, 12, riffEnd, "fmt ", fmt) || fmt.size < 16 || fmt.offset + 16 > riffEnd) return fail();
    const uint8_t* f = &data[fmt.offset];
    format_.formatTag = read16(f);
    format_.channels = read16(f + 2);
    format_.samplesPerSecond = read32(f + 4);
    format_.averageBytesPerSecond = read32(f + 8);
    format_.blockAlign = read16(f + 12);
    format_.bitsPerSample = read16(f + 14);
    if (format_.formatTag != 1) {
        // cbSize and its bytes must lie inside the fmt chunk and the file.
        const uint64_t chunkEnd = std::min<uint64_t>(fmt.offset + static_cast<uint64_t>(fmt.size), riffEnd);
        if (fmt.offset + 18 > chunkEnd) return fail();
        format_.cbSize = read16(f + 16);
        if (fmt.offset + 18 + static_cast<uint64_t>(format_.cbSize) > chunkEnd) return fail();
        format_.extra.assign(f + 18, f + 18 + format_.cbSize);
    }
    hasFormat_ = true;
    open_ = true;
    Chunk chunk;
    // open_ is already set, so a read after this failure succeeds with zero bytes.
    if (!findChunk(data, 12, riffEnd, "data", chunk)) return E_FAIL; // format kept until close
    dataOffset_ = chunk.offset;
    const size_t present = chunk.offset <= riffEnd ? riffEnd - chunk.offset : 0;
    // A header size of 1000 with 600 bytes present gives 600.
    dataSize_ = static_cast<uint32_t>(std::min<uint64_t>(chunk.size, present));
    dataLeft_ = dataSize_;
    return S_OK;
}

HRESULT WaveFileReader::read(uint8_t* buffer, uint32_t count, uint32_t* bytesRead) {
    if (!open_) return CO_E_NOTINITIALIZED;
    if (!buffer || !bytesRead) return E_INVALIDARG;
    const uint32_t n = std::min(count, dataLeft_);
    // Starts after the bytes already handed out: with 10 in all and 4 left, a request for 8 copies
    // 4 from position 6. Once nothing is left, the call still returns S_OK with a count of zero.
    if (n) std::memcpy(buffer, &fileBytes_[dataOffset_ + (dataSize_ - dataLeft_)], n);
    dataLeft_ -= n;
    *bytesRead = n;
    return S_OK;
}

HRESULT WaveFileReader::close() {
    open_ = false;
    hasFormat_ = false;
    format_ = WaveFormat{};
    fileBytes_.clear();
    // clear alone would keep the capacity.
    fileBytes_.shrink_to_fit();
    dataOffset_ = 0;
    dataLeft_ = dataSize_ = 0;
    return S_OK;
}

} // namespace Velkor
