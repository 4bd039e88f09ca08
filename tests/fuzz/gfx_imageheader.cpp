// Image header probe on arbitrary bytes: PNG, JPEG (frame header walk) and WEBP.

#include "gfx/TovImageProbe.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace TovEngine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte picks the file name the probe sees, so the JPEG walk is reached.
    const char* names[] = {"a.png", "a.jpg", "a.jpeg", "a.webp"};
    const std::string path = names[data[0] % 4];
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    TovImageInfo info = probeImage(path, [&bytes](size_t n, std::string& out) {
        out = bytes.substr(0, n);
        return true;
    });
    if (info.width != -1 && (info.width < 1 || info.width > 16384 || info.height < 1 || info.height > 16384))
        __builtin_trap();

    TovImageInfo raw;
    size_t needed = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    probePngHeader(p, bytes.size(), raw);
    if (probeJpegHeader(p, bytes.size(), raw, needed) == TovProbeResult::NeedMore && needed <= bytes.size())
        __builtin_trap();
    probeWebpHeader(p, bytes.size(), raw);
    return 0;
}
