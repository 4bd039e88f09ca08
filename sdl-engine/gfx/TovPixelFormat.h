// The byte order of every RGBA surface the engine makes, and a colour channel as a byte.
#pragma once

#include <SDL.h>

namespace TovEngine {

inline constexpr Uint32 kRMask = 0x000000FF;
inline constexpr Uint32 kGMask = 0x0000FF00;
inline constexpr Uint32 kBMask = 0x00FF0000;
inline constexpr Uint32 kAMask = 0xFF000000;

inline Uint8 to8(double v) { return static_cast<Uint8>(static_cast<int>(v * 255.0)); }

} // namespace TovEngine
