// The height-map terrain's use of procedural parameters: height sources and
// the blend map painted from the layer parameter.

#include "HeightMapObjekt.h"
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
    return height;
}
Parameter* makeParameter(const XMLNode&) { return nullptr; }
void deleteParameter(Parameter*) {}
float parameterValue(Parameter*, float, float) { return 0; }
LayerParameter* makeLayerParameter(const XMLNode*) { return nullptr; }
void HeightMapObjekt::replaceLayerParameter(LayerParameter*) {}
void HeightMapObjekt::releaseLayerParameter() {}
void HeightMapObjekt::paintLayers(LayerParameter*, bool) {}

} // namespace Velkor
