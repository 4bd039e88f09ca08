#pragma once
// Reads the format and the sample data of a RIFF WAVE file, taken whole
// through the file layer (so it may lie in an archive). Every chunk size is
// checked against the bytes present: a damaged file fails or comes up short,
// never reads past its end.

#include <cstdint>
#include <string>
#include <vector>

namespace Velkor {

using HRESULT = long;
constexpr HRESULT S_OK = 0;
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005L);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057L);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0L);

struct WaveFormat {
    uint16_t formatTag = 0;
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint32_t averageBytesPerSecond = 0;
    uint16_t blockAlign = 0;
    uint16_t bitsPerSample = 0;
    uint16_t cbSize = 0;
    std::vector<uint8_t> extra; // cbSize bytes, formats other than PCM
};

class WaveFileReader {
public:
    WaveFileReader() = default;
    WaveFileReader(const WaveFileReader&) = delete;
    WaveFileReader& operator=(const WaveFileReader&) = delete;
    ~WaveFileReader() { close(); }

    HRESULT open(const std::wstring& fileName);
    // The same checks on bytes in memory.
    HRESULT openBytes(std::vector<uint8_t> bytes);
    uint32_t getDataSize() const { return dataSize_; }
    HRESULT read(uint8_t* buffer, uint32_t count, uint32_t* bytesRead);
    HRESULT close();

    const WaveFormat* format() const { return hasFormat_ ? &format_ : nullptr; }
    bool isOpen() const { return open_; }

private:
    std::vector<uint8_t> fileBytes_;
    WaveFormat format_;
    bool hasFormat_ = false;
    bool open_ = false;
    size_t dataOffset_ = 0;
    uint32_t dataLeft_ = 0;
    uint32_t dataSize_ = 0;
};

} // namespace Velkor
