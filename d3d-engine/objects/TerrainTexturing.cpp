/*
 * Keeps the textures and scales a terrain surface is drawn with and hands them to the effect.
 * resetScales should run before readScales, because a layer without a SCALE row keeps the scale it
 * had, which is zero at the start. The send methods only read this state.
 */
#include "TerrainTexturing.h"

#include "Effect.h"
#include "MeshObjekt.h"
#include "ObjektMarkup.h"
#include "Texture.h"
#include "XMLNode.h"

namespace Velkor {

namespace {

const wchar_t* const kLayerNames[4] = {L"g_Textur0", L"g_Textur1", L"g_Textur2", L"g_Textur3"};
const wchar_t* const kBumpNames[4] = {L"g_BumpTextur0", L"g_BumpTextur1", L"g_BumpTextur2", L"g_BumpTextur3"};

} // namespace

void TerrainTexturing::resetScales(float meanSize) {
    nearScales.fill(meanSize);
    farScales.fill(0.1f * meanSize);
}

void TerrainTexturing::readTextures(const XMLNode& textures) {
    std::wstring name;
    for (int layer = 0; layer < 4; ++layer) {
        // A layer whose texture name is not found in the element keeps the texture it already has.
        if (readText(textures, (L"TEX_TERRAIN" + std::to_wstring(layer)).c_str(), name))
            layers[layer] = lookUpTexture(name);
        if (readText(textures, (L"TEX_BUMP" + std::to_wstring(layer)).c_str(), name))
            bumps[layer] = lookUpTexture(name);
    }
    if (readText(textures, L"TEX_COLORMAP", name)) colourMap = lookUpTexture(name);
}

void TerrainTexturing::readScales(const XMLNode& texParameter, float meanSize,
                                  std::array<std::wstring, 4>* materials) {
    if (const XMLNode* blending = texParameter.findChild(L"NEAR_FAR_BLENDING")) {
        readFloat(*blending, L"START_BLEND", nearFarBlend.x);
        readFloat(*blending, L"END_BLEND", nearFarBlend.y);
    }
    for (const XMLNode* row : texParameter.children) {
        if (!row || row->name != L"SCALE") continue;
        int layer = 0;
        float nearScale = 1, farScale = 1;
        readInt(*row, L"LAYER_ID", layer);
        readFloat(*row, L"NEAR", nearScale);
        readFloat(*row, L"FAR", farScale);
        // Has to come before the arrays and materials are indexed. When two rows name the same
        // layer, the later one wins.
        if (layer < 0 || layer > 3) continue;
        // The row's factor replaces the scale from resetScales and does not multiply it: NEAR 2
        // with a meanSize of 50 gives 100.
        nearScales[layer] = nearScale * meanSize;
        farScales[layer] = farScale * meanSize;
        if (materials) readText(*row, L"PHYSX_MATERIAL", (*materials)[layer]);
    }
}

void TerrainTexturing::sendScales(Effect& effect) const {
    // sizeof works here because a std::array holds its four floats in place, 16 bytes; a
    // std::vector would give the size of its header.
    effect.setValue(L"g_texscale03", nearScales.data(), sizeof nearScales);
    effect.setValue(L"g_texscale03_far", farScales.data(), sizeof farScales);
    effect.setValue(L"g_nearfarblend", &nearFarBlend, sizeof nearFarBlend);
}

void TerrainTexturing::sendLayers(Effect& effect, Texture2D* fallbackColourMap, Texture2D* blendMap) const {
    for (int layer = 0; layer < 4; ++layer) setTexture(effect, kLayerNames[layer], layers[layer]);
    setTexture(effect, L"g_TexturLM", colourMap ? colourMap : fallbackColourMap);
    setTexture(effect, L"g_TexturBlend03", blendMap);
}

void TerrainTexturing::sendBumps(Effect& effect) const {
    for (int layer = 0; layer < 4; ++layer) setTexture(effect, kBumpNames[layer], bumps[layer]);
}

} // namespace Velkor
