// The WAV reader on arbitrary bytes: open, then read everything in pieces.
#include "Logger.h"
#include "WaveFileReader.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor;
    Logger::instance().setQuiet(true);
    WaveFileReader reader;
    if (reader.openBytes(std::vector<uint8_t>(data, data + size)) != S_OK) return 0;
    std::vector<uint8_t> buffer(reader.getDataSize() + 16);
    uint32_t total = 0, got = 0;
    while (reader.read(buffer.data() + total, 7, &got) == S_OK && got > 0) total += got;
    if (total != reader.getDataSize()) __builtin_trap();
    return 0;
}
