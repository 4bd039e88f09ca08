#pragma once
// Placeholder until the parameter trees land: the parts the terrain uses.

#include "D3DXMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Velkor {

class XMLNode;

class Parameter {
public:
    virtual ~Parameter() = default;
    virtual float valueAt(const D3DXVECTOR2& point) = 0;
    virtual D3DXVECTOR4 vectorAt(const D3DXVECTOR2& point) {
        const float value = valueAt(point);
        return D3DXVECTOR4(value, value, value, value);
    }
    virtual Parameter* clone() = 0;
    virtual void addChild(Parameter* child) { delete child; }
    bool invert = false;
};

class ParameterStatic : public Parameter {
public:
    float valueAt(const D3DXVECTOR2&) override { return invert ? 1 - value : value; }
    Parameter* clone() override { return new ParameterStatic(*this); }
    float value = 1.0f;
};

class ParameterDist : public Parameter {
public:
    ParameterDist(const D3DXVECTOR2& centre, const D3DXVECTOR2& falloff, const D3DXVECTOR2& value)
        : centre_(centre), falloff_(falloff), value_(value) {}
    float valueAt(const D3DXVECTOR2& p) override {
        const float d = std::sqrt((centre_.x - p.x) * (centre_.x - p.x) + (centre_.y - p.y) * (centre_.y - p.y));
        const float t = std::clamp((d - falloff_.y) / (falloff_.x - falloff_.y), 0.0f, 1.0f);
        const float r = (value_.x - value_.y) * t + value_.y;
        return invert ? 1 - r : r;
    }
    Parameter* clone() override { return new ParameterDist(*this); }

private:
    D3DXVECTOR2 centre_, falloff_, value_;
};

class ParameterSUM : public Parameter {
public:
    explicit ParameterSUM(const bool& clamp) : clamp_(clamp) {}
    ~ParameterSUM() override {
        for (Parameter* child : children_) delete child;
    }
    float valueAt(const D3DXVECTOR2& p) override {
        float sum = 0;
        for (Parameter* child : children_) sum += child->valueAt(p);
        if (clamp_) sum = std::clamp(sum, 0.0f, 1.0f);
        return invert ? 1 - sum : sum;
    }
    Parameter* clone() override {
        auto* copy = new ParameterSUM(clamp_);
        for (Parameter* child : children_) copy->addChild(child->clone());
        return copy;
    }
    void addChild(Parameter* child) override {
        if (child) children_.push_back(child);
    }

private:
    bool clamp_;
    std::vector<Parameter*> children_;
};

class ParameterMap : public Parameter {
public:
    float valueAt(const D3DXVECTOR2&) override { return invert ? 1.0f : 0.0f; }
    Parameter* clone() override { return new ParameterMap(*this); }
    void setChannelMask(const unsigned&) {}
    void setVecFactor(const float&) {}
    void setVecOffset(const float&) {}
};

inline Parameter* createParameter(const XMLNode&) { return new ParameterStatic(); }

} // namespace Velkor
