/*
 * Defines pixel format codes and a display mode record that can be compared by value. Formats are
 * plain 32-bit integers, so small numbers and four-character codes share one type, and the
 * compiler does not reject a number outside this list.
 */
#pragma once
// Display-mode values in the shape the engine's device code expects, with
// the customary format numbers.

#include <cstdint>

namespace Velkor {

using D3DFORMAT = uint32_t;
constexpr D3DFORMAT D3DFMT_UNKNOWN = 0;
constexpr D3DFORMAT D3DFMT_R8G8B8 = 20;
constexpr D3DFORMAT D3DFMT_A8R8G8B8 = 21;
constexpr D3DFORMAT D3DFMT_X8R8G8B8 = 22;
constexpr D3DFORMAT D3DFMT_R5G6B5 = 23;
constexpr D3DFORMAT D3DFMT_X1R5G5B5 = 24;
constexpr D3DFORMAT D3DFMT_A1R5G5B5 = 25;
constexpr D3DFORMAT D3DFMT_A4R4G4B4 = 26;
constexpr D3DFORMAT D3DFMT_A8 = 28;
constexpr D3DFORMAT D3DFMT_X4R4G4B4 = 30;
constexpr D3DFORMAT D3DFMT_A2R10G10B10 = 35;
constexpr D3DFORMAT D3DFMT_A16B16G16R16 = 36;
constexpr D3DFORMAT D3DFMT_G16R16 = 34;
constexpr D3DFORMAT D3DFMT_L8 = 50;
constexpr D3DFORMAT D3DFMT_A8L8 = 51;
constexpr D3DFORMAT D3DFMT_V16U16 = 64;
constexpr D3DFORMAT D3DFMT_D16_LOCKABLE = 70;
constexpr D3DFORMAT D3DFMT_D32 = 71;
constexpr D3DFORMAT D3DFMT_D24S8 = 75;
constexpr D3DFORMAT D3DFMT_D24X8 = 77;
constexpr D3DFORMAT D3DFMT_D16 = 80;
constexpr D3DFORMAT D3DFMT_D32F_LOCKABLE = 82;
constexpr D3DFORMAT D3DFMT_L16 = 81;
constexpr D3DFORMAT D3DFMT_INDEX16 = 101;
constexpr D3DFORMAT D3DFMT_INDEX32 = 102;
constexpr D3DFORMAT D3DFMT_R16F = 111;
constexpr D3DFORMAT D3DFMT_G16R16F = 112;
constexpr D3DFORMAT D3DFMT_A16B16G16R16F = 113;
constexpr D3DFORMAT D3DFMT_R32F = 114;
constexpr D3DFORMAT D3DFMT_A32B32G32R32F = 116;
// Packs the first character into the lowest byte: 'D', 'X', 'T', '1' gives 0x31545844. The casts
// through unsigned char matter where char is signed, as a negative character would otherwise fill
// the higher bytes with ones.
constexpr D3DFORMAT fourCC(char a, char b, char c, char d) {
    return static_cast<uint32_t>(static_cast<unsigned char>(a)) | static_cast<uint32_t>(static_cast<unsigned char>(b)) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(c)) << 16 | static_cast<uint32_t>(static_cast<unsigned char>(d)) << 24;
}
constexpr D3DFORMAT D3DFMT_DXT1 = fourCC('D', 'X', 'T', '1');
constexpr D3DFORMAT D3DFMT_DXT2 = fourCC('D', 'X', 'T', '2');
constexpr D3DFORMAT D3DFMT_DXT3 = fourCC('D', 'X', 'T', '3');
constexpr D3DFORMAT D3DFMT_DXT4 = fourCC('D', 'X', 'T', '4');
constexpr D3DFORMAT D3DFMT_DXT5 = fourCC('D', 'X', 'T', '5');

// A default mode is all zeros with an unknown format.
struct D3DDISPLAYMODE {
    uint32_t Width = 0;
    uint32_t Height = 0;
    uint32_t RefreshRate = 0;
    D3DFORMAT Format = D3DFMT_UNKNOWN;
};

// Modes that differ only in refresh rate count as different. A field added to the struct must be
// added here too.
inline bool operator==(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
    return a.Width == b.Width && a.Height == b.Height && a.RefreshRate == b.RefreshRate && a.Format == b.Format;
}
// Derived from ==, so the two cannot disagree.
inline bool operator!=(const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) { return !(a == b); }

} // namespace Velkor
