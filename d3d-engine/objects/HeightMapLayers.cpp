// The height-map terrain's use of procedural parameters and noise: the
// height sources of creation and the blend map painted from the layers.

#include "HeightMapObjekt.h"
#include "LayerParameter.h"
#include "Parameter.h"
#include "PerlinNoise.h"
#include "TerrainSources.h"
#include "Texture.h"

namespace Velkor {

double HeightSources::heightAt(float u, float v) const {
    double height = 0;
    if (texture) {
        const float uv[2] = {u, v};
        float rgba[4] = {0, 0, 0, 0};
        if (texture->sampleLockedTexel(rgba, uv, 1)) height = rgba[0] * textureFactor;
    }
    if (noiseOn) height += perlinNoise2D(u * noiseScale, v * noiseScale, persistence, octaves, seed) * noiseFactor;
    if (parameterOn && parameter) height = parameter->valueAt(D3DXVECTOR2(u, v)) * parameterFactor + height;
    return height;
}

Parameter* makeParameter(const XMLNode& element) { return createParameter(element); }

void deleteParameter(Parameter* parameter) { delete parameter; }

float parameterValue(Parameter* parameter, float u, float v) { return parameter->valueAt(D3DXVECTOR2(u, v)); }

LayerParameter* makeLayerParameter(const XMLNode* element) {
    return element ? new LayerParameter(*element) : new LayerParameter();
}

// Stores the pointer without adding a reference, so the caller's reference passes to this object
// and is dropped by releaseLayerParameter.
void HeightMapObjekt::replaceLayerParameter(LayerParameter* layers) {
    releaseLayerParameter();
    layerParameter_ = layers;
}

void HeightMapObjekt::releaseLayerParameter() {
    if (layerParameter_) layerParameter_->decRefCount();
    layerParameter_ = nullptr;
}

void HeightMapObjekt::paintLayers(LayerParameter* layers, bool clearFirst) {
    if (lockTexture_) return;
    if (!layers) layers = layerParameter_;
    // Holding one lock over the whole pass turns the lock inside each setBlendTexel call into a
    // mere count.
    if (!lockBlendMap()) return;
    if (clearFirst)
        for (unsigned y = 0; y < blendSize_; ++y)
            for (unsigned x = 0; x < blendSize_; ++x)
                for (unsigned layer = 0; layer < 4; ++layer) setBlendTexel(x, y, layer, 0.0f);
    // Layers are painted in order, each fading the ones before it: weight 1 for layer 0 and then
    // 0.25 for layer 1 leaves 0.75 and 0.25.
    for (unsigned layer = 0; layer < 4 && layers; ++layer) {
        Parameter* weights = layers->getLayer(layer);
        if (!weights) continue;
        for (unsigned y = 0; y < blendSize_; ++y) {
            for (unsigned x = 0; x < blendSize_; ++x) {
                const float weight = weights->valueAt(
                    D3DXVECTOR2(static_cast<float>(x) / blendSize_, static_cast<float>(y) / blendSize_));
                setBlendTexel(x, y, layer, weight);
            }
        }
    }
    unlockBlendMap();
}

} // namespace Velkor
