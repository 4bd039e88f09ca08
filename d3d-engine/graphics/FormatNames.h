#pragma once
// Format names as data files and config.cfg spell them.

#include "D3DTypes.h"

#include <string>

namespace Velkor {

// With or without "D3DFMT_" (exact case); other text is read as a decimal number, else 0.
D3DFORMAT parseD3DFormatName(const std::wstring& name);
// "D3DFMT_" plus the name; "D3DFMT_UNKNOWN" for values without one.
std::wstring d3dFormatToName(D3DFORMAT format);

} // namespace Velkor
