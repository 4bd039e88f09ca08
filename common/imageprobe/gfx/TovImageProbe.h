#pragma once
// Size and depth of an image from its header, without decoding it.
// Every reader here is bounds-checked: the data may be anything.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace TovEngine {

struct TovImageInfo {
    int32_t width = -1;
    int32_t height = -1;
    int32_t bitsPerPixel = -1;
};

enum class TovProbeResult {
    Ok,       // info filled
    NeedMore, // the header lies beyond the given bytes; `needed` says how many to offer
    Invalid,  // not this format, or damaged
};

// PNG signature and IHDR chunk; bitsPerPixel = 4 x bit depth for the known colour types.
TovProbeResult probePngHeader(const uint8_t* data, size_t size, TovImageInfo& info);
// Walks the JPEG markers up to the first frame header (SOFn).
TovProbeResult probeJpegHeader(const uint8_t* data, size_t size, TovImageInfo& info, size_t& needed);
// RIFF/WEBP with a VP8X or VP8 chunk (30 bytes).
TovProbeResult probeWebpHeader(const uint8_t* data, size_t size, TovImageInfo& info);

// Reads the first n bytes of the source into out (fewer at its end); false when it cannot be read.
using TovPrefixReader = std::function<bool(size_t n, std::string& out)>;

// The whole probe of an image: PNG, then JPEG for names ending ".jpg"/".jpeg", then WEBP;
// the result is validated (sizes 1..16384, depth 1..128) or all -1.
TovImageInfo probeImage(const std::string& path, const TovPrefixReader& read);

// Largest JPEG prefix the probe will read before giving up.
constexpr size_t kMaxJpegHeaderBytes = 16u * 1024u * 1024u;

} // namespace TovEngine
