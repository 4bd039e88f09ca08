#pragma once
// What the height-map terrain's creation draws heights from (a height image,
// octave noise and a procedural parameter) and its glue to the parameter trees.

#include <string>

namespace Velkor {

class LayerParameter;
class Parameter;
class Texture2D;
class XMLNode;

struct HeightSources {
    Texture2D* texture = nullptr; // locked for reading while heights are made
    double textureFactor = 1.0;
    bool textureOn = false;
    double persistence = 0.5, noiseScale = 1.0, noiseFactor = 1.0;
    int octaves = 3, seed = 0;
    bool noiseOn = false;
    Parameter* parameter = nullptr; // owned while the terrain is made
    double parameterFactor = 1.0;
    bool parameterOn = false;

    // Height at (u, v) before the object's scale and position.
    double heightAt(float u, float v) const;
};

Parameter* makeParameter(const XMLNode& element);
void deleteParameter(Parameter* parameter);
float parameterValue(Parameter* parameter, float u, float v);
// From a TEX_PARAMETER element, or empty for null.
LayerParameter* makeLayerParameter(const XMLNode* element);

} // namespace Velkor
