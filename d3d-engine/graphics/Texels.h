#pragma once
// Texel formats: size and conversion of one texel to and from float RGBA,
// and IEEE 754 half floats.

#include "D3DTypes.h"

#include <cstdint>

namespace Velkor {

// Bytes per texel; 0 for formats without a per-texel layout here.
unsigned texelSize(D3DFORMAT format);
// Colour as red, green, blue, alpha; false for formats not handled.
bool readTexelAs(D3DFORMAT format, const uint8_t* texel, float rgba[4]);
bool writeTexelAs(D3DFORMAT format, uint8_t* texel, const float rgba[4]);

float halfToFloat(uint16_t half);
uint16_t floatToHalf(float value); // rounds to nearest even; overflow gives infinity

} // namespace Velkor
