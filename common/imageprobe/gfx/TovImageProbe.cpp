/*
 * Finds an image's size and depth from its leading bytes, which a caller-supplied reader delivers.
 * The three header probes work on a plain buffer and keep no state; probeImage fetches the bytes,
 * picks the probes and passes their results through validate. PNG and WEBP need a fixed prefix,
 * while JPEG is retried with a longer one, up to a limit, when its probe answers NeedMore.
 */
#include "gfx/TovImageProbe.h"

#include <algorithm>
#include <cstring>

namespace TovEngine {

namespace {

uint32_t be16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]; }
uint32_t le16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t le24(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16); }

// Case matters: a name ending ".JPG" does not match ".jpg". The size test comes first because
// s.size() - n would wrap for a shorter name.
bool endsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

int32_t clampToInt(uint32_t v) { return v > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(v); }

// One value out of range clears all three, so a caller gets a complete result or none.
void validate(TovImageInfo& info) {
    if (info.width < 1 || info.width > 16384 || info.height < 1 || info.height > 16384 || info.bitsPerPixel < 1 ||
        info.bitsPerPixel > 128)
        info = TovImageInfo();
}

const uint8_t* bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

} // namespace

TovProbeResult probePngHeader(const uint8_t* data, size_t size, TovImageInfo& info) {
    static const uint8_t sig[16] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D, 'I', 'H', 'D', 'R'};
    if (size < 26 || std::memcmp(data, sig, sizeof sig) != 0) return TovProbeResult::Invalid;
    // The whole 32-bit values: a width beyond 65535 must not wrap into a plausible size.
    info.width = clampToInt(be32(data + 16));
    info.height = clampToInt(be32(data + 20));
    uint8_t depth = data[24];
    uint8_t colourType = data[25];
    // An unknown colour type still returns Ok, with -1 as depth; validate then clears the size
    // too. A depth of 8 gives 32 bits, 16 gives 64.
    switch (colourType) {
    case 0: case 2: case 3: case 4: case 6: info.bitsPerPixel = 4 * depth; break;
    default: info.bitsPerPixel = -1; break;
    }
    return TovProbeResult::Ok;
}

TovProbeResult probeJpegHeader(const uint8_t* data, size_t size, TovImageInfo& info, size_t& needed) {
    needed = 0;
    if (size < 2) {
        needed = 2;
        return TovProbeResult::NeedMore;
    }
    if (data[0] != 0xFF || data[1] != 0xD8) return TovProbeResult::Invalid;
    size_t pos = 2;
    for (;;) {
        // Marker: one or more 0xFF fill bytes, then the code.
        if (pos >= size) {
            needed = pos + 2;
            return TovProbeResult::NeedMore;
        }
        if (data[pos] != 0xFF) return TovProbeResult::Invalid;
        while (pos < size && data[pos] == 0xFF) ++pos;
        if (pos >= size) {
            needed = pos + 2;
            return TovProbeResult::NeedMore;
        }
        uint8_t code = data[pos++];
        if (code == 0x00) return TovProbeResult::Invalid;
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) continue; // no payload
        if (code == 0xD9 || code == 0xDA) return TovProbeResult::Invalid; // image data before any frame header
        if (pos + 2 > size) {
            needed = pos + 2;
            return TovProbeResult::NeedMore;
        }
        uint32_t length = be16(data + pos);
        // The length includes its own two bytes, which is why adding it to pos lands just behind
        // the segment.
        if (length < 2) return TovProbeResult::Invalid;
        // 0xC4, 0xC8 and 0xCC lie in the SOF range but do not start a frame, so they are skipped
        // by their length like other segments.
        bool isFrame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (isFrame) {
            if (length < 8) return TovProbeResult::Invalid;
            // Length, precision, height, width and component count take 2+1+2+2+1 = 8 bytes; three
            // components of 8 bits give 24 bits per pixel.
            if (pos + 8 > size) {
                needed = pos + 8;
                return TovProbeResult::NeedMore;
            }
            uint32_t precision = data[pos + 2];
            info.height = static_cast<int32_t>(be16(data + pos + 3));
            info.width = static_cast<int32_t>(be16(data + pos + 5));
            info.bitsPerPixel = static_cast<int32_t>(precision * data[pos + 7]);
            return TovProbeResult::Ok;
        }
        pos += length;
    }
}

TovProbeResult probeWebpHeader(const uint8_t* data, size_t size, TovImageInfo& info) {
    if (size < 30 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WEBP", 4) != 0)
        return TovProbeResult::Invalid;
    if (std::memcmp(data + 12, "VP8X", 4) == 0) {
        // The canvas size is stored less one in 24 bits: 7F 07 00 is 1919, so 1920 pixels. The
        // height ends at byte 29, hence the 30 bytes required above.
        info.width = static_cast<int32_t>(1 + le24(data + 24));
        info.height = static_cast<int32_t>(1 + le24(data + 27));
        info.bitsPerPixel = 32;
        return TovProbeResult::Ok;
    }
    if (std::memcmp(data + 12, "VP8", 3) == 0) {
        info.width = static_cast<int32_t>(le16(data + 26));
        info.height = static_cast<int32_t>(le16(data + 28));
        info.bitsPerPixel = 24;
        return TovProbeResult::Ok;
    }
    return TovProbeResult::Invalid;
}

TovImageInfo probeImage(const std::string& path, const TovPrefixReader& read) {
    TovImageInfo info;
    std::string head;
    // 26 bytes: the colour type is byte 25.
    if (!read(26, head)) return info;
    head.resize(std::max<size_t>(head.size(), 26), '\0'); // short files read as zero-padded

    if (probePngHeader(bytes(head), head.size(), info) == TovProbeResult::Ok) {
        validate(info);
        return info;
    }
    info = TovImageInfo();

    if (endsWith(path, ".jpg") || endsWith(path, ".jpeg")) {
        // Grow the prefix until the frame header is inside; segments before it (EXIF, ICC) can be large.
        std::string buf;
        size_t want = 4096;
        for (;;) {
            if (!read(want, buf)) break;
            size_t needed = 0;
            TovImageInfo jpeg;
            TovProbeResult r = probeJpegHeader(bytes(buf), buf.size(), jpeg, needed);
            if (r == TovProbeResult::Ok) {
                validate(jpeg);
                return jpeg;
            }
            if (r == TovProbeResult::Invalid || buf.size() < want) break; // damaged, or the file ended
            // The next round scans from the start again, as the probe keeps no position. A
            // 16384-byte segment whose length field is at byte 4 puts the next marker at 16388:
            // needed is 16390, which beats the doubled 8192 and is read next.
            size_t next = std::max(needed, want * 2);
            if (next > kMaxJpegHeaderBytes) break;
            want = next;
        }
    }

    // Chosen by content, not name, so a WEBP file called .jpg is still found after the JPEG loop
    // gives up.
    if (head.size() >= 12 && std::memcmp(head.data(), "RIFF", 4) == 0 && std::memcmp(head.data() + 8, "WEBP", 4) == 0) {
        std::string webp;
        if (read(30, webp)) {
            webp.resize(std::max<size_t>(webp.size(), 30), '\0');
            if (probeWebpHeader(bytes(webp), webp.size(), info) == TovProbeResult::Ok) {
                validate(info);
                return info;
            }
        }
    }
    return TovImageInfo();
}

} // namespace TovEngine
