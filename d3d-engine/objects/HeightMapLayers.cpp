// The height-map terrain's use of procedural parameters: height sources and
// the blend map painted from the layer parameter.

#include "HeightMapObjekt.h"
#include "TerrainSources.h"

namespace Velkor {

double HeightSources::heightAt(float, float) const { return 0; }
Parameter* makeParameter(const XMLNode&) { return nullptr; }
void deleteParameter(Parameter*) {}
float parameterValue(Parameter*, float, float) { return 0; }
LayerParameter* makeLayerParameter(const XMLNode*) { return nullptr; }
void HeightMapObjekt::replaceLayerParameter(LayerParameter*) {}
void HeightMapObjekt::releaseLayerParameter() {}
void HeightMapObjekt::paintLayers(LayerParameter*, bool) {}

} // namespace Velkor
