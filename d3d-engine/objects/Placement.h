#pragma once
// What the placement methods of arrangements share: the terrain an element
// names, the runtime generator's ranged draws and the element's counts.

#include "D3DXMath.h"

namespace Velkor {

class HeightMap;
class XMLNode;

// The object "HEIGHTMAP" names when it is a terrain, else null.
HeightMap* arrangementTerrain(const XMLNode& element);
// One draw: max at 0, min at 32767.
float randomRanged(float minimum, float maximum);
// One draw: 1 at 0, 0 at 32767.
float randomReverse();
// Three draws per axis, one more for a symmetric factor.
D3DXVECTOR3 randomScale(const D3DXVECTOR3& minScale, const D3DXVECTOR3& maxScale, bool symmetric);
// "ANZAHL" with fallback: negative is none, held to the per-element cap.
unsigned copyCount(const XMLNode& element, int fallback);
D3DXVECTOR3 childVector(const XMLNode& element, const wchar_t* childName, const wchar_t* x, const wchar_t* y,
                        const wchar_t* z, const D3DXVECTOR3& fallback);

} // namespace Velkor
