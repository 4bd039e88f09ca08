/*
 * Maps format names to D3DFORMAT values and back by searching one shared table from the top, so an
 * entry added there works in both directions.
 */
#include "FormatNames.h"

#include <cwchar>

namespace Velkor {

namespace {
const struct {
    const wchar_t* name;
    D3DFORMAT value;
} kFormats[] = {
    {L"UNKNOWN", D3DFMT_UNKNOWN},
    {L"R5G6B5", D3DFMT_R5G6B5},
    {L"A4R4G4B4", D3DFMT_A4R4G4B4},
    {L"A8R8G8B8", D3DFMT_A8R8G8B8},
    {L"X8R8G8B8", D3DFMT_X8R8G8B8},
    {L"A8", D3DFMT_A8},
    {L"L8", D3DFMT_L8},
    {L"A16B16G16R16", D3DFMT_A16B16G16R16},
    {L"A8L8", D3DFMT_A8L8},
    {L"DXT1", D3DFMT_DXT1},
    {L"DXT2", D3DFMT_DXT2},
    {L"DXT3", D3DFMT_DXT3},
    {L"DXT4", D3DFMT_DXT4},
    {L"DXT5", D3DFMT_DXT5},
    {L"D16_LOCKABLE", D3DFMT_D16_LOCKABLE},
    {L"D32", D3DFMT_D32},
    {L"D24S8", D3DFMT_D24S8},
    {L"D24X8", D3DFMT_D24X8},
    {L"D16", D3DFMT_D16},
    {L"D32F_LOCKABLE", D3DFMT_D32F_LOCKABLE},
    {L"L16", D3DFMT_L16},
    {L"R16F", D3DFMT_R16F},
    {L"A16B16G16R16F", D3DFMT_A16B16G16R16F},
    {L"R32F", D3DFMT_R32F},
    {L"A32B32G32R32F", D3DFMT_A32B32G32R32F},
    {L"INDEX16", D3DFMT_INDEX16},
    {L"INDEX32", D3DFMT_INDEX32},
    {L"A2R10G10B10", D3DFMT_A2R10G10B10},
    {L"X1R5G5B5", D3DFMT_X1R5G5B5},
    {L"A1R5G5B5", D3DFMT_A1R5G5B5},
};
} // namespace

// Removes a leading "D3DFMT_" (7 characters) before the search, so "D3DFMT_DXT1" and "DXT1" both
// give D3DFMT_DXT1. The number fallback reads the full name, not the shortened one: "21" gives the
// value 21, while "D3DFMT_21" gives 0 because it starts with a letter.
D3DFORMAT parseD3DFormatName(const std::wstring& name) {
    const std::wstring bare = name.rfind(L"D3DFMT_", 0) == 0 ? name.substr(7) : name;
    for (const auto& f : kFormats)
        if (bare == f.name) return f.value;
    // A number as text, like wtoi: leading digits, else 0.
    return static_cast<D3DFORMAT>(std::wcstol(name.c_str(), nullptr, 10));
}

std::wstring d3dFormatToName(D3DFORMAT format) {
    for (const auto& f : kFormats)
        if (f.value == format) return std::wstring(L"D3DFMT_") + f.name;
    // A value missing from the table does not survive a round trip, since parsing this name gives
    // D3DFMT_UNKNOWN and not the original number.
    return L"D3DFMT_UNKNOWN";
}

} // namespace Velkor
