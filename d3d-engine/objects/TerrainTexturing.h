#pragma once
// Texturing both terrains share: four layers with their bump maps and near
// and far texture scales, a colour map and the distances over which near
// turns to far. Read from TEXTURES and TEX_PARAMETER, sent to the terrain
// effect under the names its techniques use.

#include "D3DXMath.h"

#include <array>
#include <string>

namespace Velkor {

class Effect;
class Texture2D;
class XMLNode;

struct TerrainTexturing {
    std::array<Texture2D*, 4> layers{};
    std::array<Texture2D*, 4> bumps{};
    Texture2D* colourMap = nullptr; // null: the terrain's own plain one
    std::array<float, 4> nearScales{}, farScales{};
    D3DXVECTOR2 nearFarBlend{5.0f, 20.0f};

    // Every layer repeats once per meanSize near and ten times as wide far.
    void resetScales(float meanSize);
    // TEX_TERRAIN0..3, TEX_BUMP0..3, TEX_COLORMAP (found once a display is started).
    void readTextures(const XMLNode& textures);
    // NEAR_FAR_BLENDING and the SCALE rows; a row's PHYSX_MATERIAL goes to
    // materials when given. Rows naming no layer 0..3 are left out.
    void readScales(const XMLNode& texParameter, float meanSize, std::array<std::wstring, 4>* materials);

    void sendScales(Effect& effect) const;
    // g_Textur0..3, g_TexturLM and g_TexturBlend03.
    void sendLayers(Effect& effect, Texture2D* fallbackColourMap, Texture2D* blendMap) const;
    void sendBumps(Effect& effect) const;
};

} // namespace Velkor
