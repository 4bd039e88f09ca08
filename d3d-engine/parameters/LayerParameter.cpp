#include "LayerParameter.h"

#include "Logger.h"
#include "ObjektMarkup.h"
#include "Parameter.h"
#include "XMLNode.h"

#include <algorithm>
#include <map>
#include <string>

namespace Velkor {

LayerParameter::LayerParameter(const XMLNode& element) : NamedObject(element) { LayerParameter::readFromXml(element); }

LayerParameter::LayerParameter(const LayerParameter& other) : NamedObject(other), layers_(other.layers_.size()) {
    std::map<const Parameter*, Parameter*> copies;
    for (size_t i = 0; i < other.layers_.size(); ++i) {
        const Parameter* original = other.layers_[i];
        if (!original) continue;
        Parameter*& copy = copies[original];
        if (!copy) copy = original->clone();
        layers_[i] = copy;
    }
}

LayerParameter::~LayerParameter() {
    for (size_t i = 0; i < layers_.size(); ++i) {
        Parameter* p = layers_[i];
        if (!p) continue;
        std::replace(layers_.begin() + static_cast<std::ptrdiff_t>(i), layers_.end(), p, static_cast<Parameter*>(nullptr));
        delete p;
    }
}

void LayerParameter::readFromXml(const XMLNode& element) {
    const int count = element.countChildren(L"PARAMETER");
    for (int i = 0; i < count; ++i) {
        const XMLNode& child = *element.findChild(L"PARAMETER", i);
        int layer = 0;
        readInt(child, L"LAYER_ID", layer);
        if (layer < 0 || layer > kMaxLayerId) {
            logWarning(L"Layer parameter " + getName() + L": LAYER_ID " + std::to_wstring(layer) + L" ignored");
            continue;
        }
        setLayer(createParameter(child), layer);
    }
}

void LayerParameter::setLayer(Parameter* p, int layer) {
    if (layer < 0 || layer > kMaxLayerId) {
        logWarning(L"Layer parameter " + getName() + L": layer " + std::to_wstring(layer) + L" refused");
        delete p;
        return;
    }
    const size_t index = static_cast<size_t>(layer);
    if (index >= layers_.size()) layers_.resize(index + 1, nullptr);
    Parameter* replaced = layers_[index];
    if (replaced && replaced != p) {
        // Other layers holding the same parameter lose it with this one.
        std::replace(layers_.begin(), layers_.end(), replaced, static_cast<Parameter*>(nullptr));
        delete replaced;
    }
    layers_[index] = p;
}

} // namespace Velkor
