#pragma once
// Parameters by layer number, for a terrain's texture layers: one owned
// parameter per index, null where a layer has none.

#include "NamedObject.h"

#include <vector>

namespace Velkor {

class Parameter;
class XMLNode;

// Higher "LAYER_ID"s are ignored (logged): the list grows to the largest id.
constexpr int kMaxLayerId = 255;

class LayerParameter : public NamedObject {
public:
    LayerParameter() = default;
    // "NAME", then every child "PARAMETER" at its "LAYER_ID" (0 when missing).
    explicit LayerParameter(const XMLNode& element);
    // Deep copy; a parameter set at several layers stays shared in the copy.
    LayerParameter(const LayerParameter& other);
    LayerParameter& operator=(const LayerParameter&) = delete;
    ~LayerParameter() override;

    void readFromXml(const XMLNode& element) override;
    // Takes ownership of p; the parameter it replaces is deleted. Negative
    // layers and layers above kMaxLayerId are refused (p deleted, logged).
    void setLayer(Parameter* p, int layer);
    // Null when the layer has none or lies beyond the list.
    Parameter* getLayer(unsigned layer) const { return layer < layers_.size() ? layers_[layer] : nullptr; }
    size_t getLayerCount() const { return layers_.size(); }

private:
    std::vector<Parameter*> layers_;
};

} // namespace Velkor
