#pragma once
// Procedural parameters: small expression trees read from markup that give a
// value and a four-component vector for every point (u, v) of a 2D domain,
// normally 0..1 across a terrain. Leaves compute from the point, inner nodes
// combine their children; every node can be inverted (r becomes 1 - r).

#include "D3DXMath.h"

#include <memory>
#include <string>
#include <vector>

namespace Velkor {

class HeightMap;
class Texture2D;
class XMLNode;

// Deeper "PARAMETER" children are not read (logged): the tree is evaluated
// by recursion at every point.
constexpr int kMaxParameterDepth = 32;

class Parameter {
public:
    Parameter() = default;
    explicit Parameter(const XMLNode& element); // reads "INVERT"
    virtual ~Parameter() = default;

    virtual float valueAt(const D3DXVECTOR2& point) const = 0;
    // Without a vector of its own a node gives its value in all four components.
    virtual D3DXVECTOR4 vectorAt(const D3DXVECTOR2& point) const;
    virtual Parameter* clone() const = 0;
    // Takes ownership. Only MUL, SUM, MIN and MAX keep children; the others
    // drop it. A null child is ignored.
    virtual void addChild(Parameter* child);

    bool invert = false;

protected:
    Parameter(const Parameter&) = default;
    float inverted(float value) const { return invert ? 1.0f - value : value; }
    D3DXVECTOR4 inverted(const D3DXVECTOR4& vector) const;
};

// The factory: the node class named by "TYPE" (compared exactly; any other
// word or none gives a static node). depth counts the enclosing nodes.
Parameter* createParameter(const XMLNode& element, int depth = 0);

// The height map registered under this name in the engine's object manager,
// or null (none there, or not a terrain).
HeightMap* findHeightMap(const std::wstring& name);

class ParameterStatic : public Parameter {
public:
    explicit ParameterStatic(const XMLNode& element);
    float valueAt(const D3DXVECTOR2& point) const override;
    D3DXVECTOR4 vectorAt(const D3DXVECTOR2& point) const override;
    Parameter* clone() const override { return new ParameterStatic(*this); }

    float value = 1.0f;
    D3DXVECTOR4 vector{0, 0, 0, 0};
};

// value.x up to falloff.x from the centre, value.y from falloff.y on, linear between.
class ParameterDist : public Parameter {
public:
    explicit ParameterDist(const XMLNode& element);
    ParameterDist(const D3DXVECTOR2& centre, const D3DXVECTOR2& falloff, const D3DXVECTOR2& value);
    float valueAt(const D3DXVECTOR2& point) const override;
    Parameter* clone() const override { return new ParameterDist(*this); }

    D3DXVECTOR2 centre{0.5f, 0.5f};
    D3DXVECTOR2 falloff{0.0f, 0.5f}; // inner, outer
    D3DXVECTOR2 value{0.0f, 0.0f};   // inner, outer
};

// 1 inside the band (min, max) of a terrain measure, ramping from 0 over
// transition at both ends; 0 outside it and without the terrain.
class ParameterBand : public Parameter {
public:
    float valueAt(const D3DXVECTOR2& point) const override;

    float min = 0.0f;
    float max = 90.0f;
    float transition = 0.0f;
    std::wstring terrainName;

protected:
    explicit ParameterBand(const XMLNode& element);
    ParameterBand(const ParameterBand&) = default;
    virtual float measure(HeightMap& terrain, const D3DXVECTOR2& point) const = 0;
};

// Band of the terrain's height.
class ParameterHeight : public ParameterBand {
public:
    explicit ParameterHeight(const XMLNode& element) : ParameterBand(element) {}
    Parameter* clone() const override { return new ParameterHeight(*this); }

protected:
    float measure(HeightMap& terrain, const D3DXVECTOR2& point) const override;
};

// Band of the terrain's slope in degrees.
class ParameterNormal : public ParameterBand {
public:
    explicit ParameterNormal(const XMLNode& element) : ParameterBand(element) {}
    Parameter* clone() const override { return new ParameterNormal(*this); }

protected:
    float measure(HeightMap& terrain, const D3DXVECTOR2& point) const override;
};

// An image sampled at the point as texture coordinates. The image is locked
// for reading while any map (clones included) uses it, and released once.
class ParameterMap : public Parameter {
public:
    explicit ParameterMap(const XMLNode& element);
    float valueAt(const D3DXVECTOR2& point) const override;
    D3DXVECTOR4 vectorAt(const D3DXVECTOR2& point) const override;
    Parameter* clone() const override { return new ParameterMap(*this); }

    void setChannelMask(const unsigned& mask);
    void setVecFactor(const float& factor) { vecFactor = factor; }
    void setVecOffset(const float& offset) { vecOffset = offset; }
    bool hasImage() const { return image_ != nullptr; }
    Texture2D* getImage() const;

    // Bits: 1 alpha, 2 red, 4 green, 8 blue; the value is their mean.
    unsigned channelMask = 15;
    unsigned channelCount = 4;
    int interpolation = 0; // 0 nearest, 1 bilinear, 2 Catmull-Rom
    float vecFactor = 2.0f;
    float vecOffset = -1.0f;

private:
    struct LockedImage;
    bool sample(const D3DXVECTOR2& point, float rgba[4]) const;
    std::shared_ptr<LockedImage> image_;
};

class ParameterPerlin : public Parameter {
public:
    explicit ParameterPerlin(const XMLNode& element);
    float valueAt(const D3DXVECTOR2& point) const override;
    Parameter* clone() const override { return new ParameterPerlin(*this); }

    double persistence = 0.5;
    int octaves = 3;
    int seed = 0; // the tick count at construction unless "SEED" says
    D3DXVECTOR2 scale{1.0f, 1.0f};
};

// Combines its children in order; without children it gives its neutral value.
class ParameterGroup : public Parameter {
public:
    float valueAt(const D3DXVECTOR2& point) const override;
    D3DXVECTOR4 vectorAt(const D3DXVECTOR2& point) const override;
    void addChild(Parameter* child) override;
    const std::vector<std::unique_ptr<Parameter>>& children() const { return children_; }

protected:
    ParameterGroup() = default;
    ParameterGroup(const XMLNode& element, int depth);
    ParameterGroup(const ParameterGroup& other);
    virtual float neutral() const = 0;
    virtual float combine(float left, float right) const = 0;
    virtual float finish(float combined) const { return combined; }

private:
    std::vector<std::unique_ptr<Parameter>> children_;
};

class ParameterMUL : public ParameterGroup {
public:
    ParameterMUL(const XMLNode& element, int depth) : ParameterGroup(element, depth) {}
    Parameter* clone() const override { return new ParameterMUL(*this); }

protected:
    float neutral() const override { return 1.0f; }
    float combine(float left, float right) const override { return left * right; }
};

class ParameterSUM : public ParameterGroup {
public:
    ParameterSUM(const XMLNode& element, int depth);
    explicit ParameterSUM(const bool& clampSum) : clamp(clampSum) {}
    Parameter* clone() const override { return new ParameterSUM(*this); }

    bool clamp = false; // the value only; the vector never

protected:
    float neutral() const override { return 0.0f; }
    float combine(float left, float right) const override { return left + right; }
    float finish(float combined) const override;
};

class ParameterMIN : public ParameterGroup {
public:
    ParameterMIN(const XMLNode& element, int depth) : ParameterGroup(element, depth) {}
    Parameter* clone() const override { return new ParameterMIN(*this); }

protected:
    float neutral() const override { return 1.0f; }
    float combine(float left, float right) const override { return right < left ? right : left; }
};

class ParameterMAX : public ParameterGroup {
public:
    ParameterMAX(const XMLNode& element, int depth) : ParameterGroup(element, depth) {}
    Parameter* clone() const override { return new ParameterMAX(*this); }

protected:
    float neutral() const override { return 0.0f; }
    float combine(float left, float right) const override { return right > left ? right : left; }
};

// Maps its child's output (inverted first when this node is) into [min, max],
// or clamps it there.
class ParameterRANGE : public Parameter {
public:
    ParameterRANGE(const XMLNode& element, int depth);
    ParameterRANGE(const ParameterRANGE& other);
    float valueAt(const D3DXVECTOR2& point) const override;
    D3DXVECTOR4 vectorAt(const D3DXVECTOR2& point) const override;
    Parameter* clone() const override { return new ParameterRANGE(*this); }
    const Parameter* child() const { return child_.get(); }

    D3DXVECTOR4 min{0, 0, 0, 0};
    D3DXVECTOR4 max{1, 1, 1, 1};
    bool clamp = false;

private:
    std::unique_ptr<Parameter> child_;
};

} // namespace Velkor
