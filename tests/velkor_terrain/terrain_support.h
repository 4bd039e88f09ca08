#pragma once
// What the terrain tests share: markup from text, and a terrain whose height
// is a function of (u, v) (u itself unless set) and whose normal is fixed.

#include "BaseObjekt.h"
#include "HeightMap.h"
#include "Parameter.h"
#include "PerlinNoise.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

namespace TerrainTest {

using namespace Velkor;

// A failed read is recorded as a test failure, but the node is returned all the same and the test
// runs on.
inline XMLNode parse(const std::wstring& text) {
    XMLNode node;
    EXPECT_TRUE(loadXMLNode(node, text, 1));
    return node;
}

class StubTerrain : public BaseObjekt, public HeightMap {
public:
    StubTerrain(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner) {}
    BaseObjekt* clone() override { return nullptr; }
    void computeBounds() override {}
    void computeBoundingSphere() override {}

    void setHeightAtWorld(const D3DXVECTOR3&) override {}
    void setHeightAtParam(const D3DXVECTOR2&, double&) override {}
    void changeHeight(const D3DXVECTOR3&, double, float) override {}
    void addDistanceModifier(const D3DXVECTOR2&, const D3DXVECTOR2&, double) override {}
    void addHeightAtParam(const D3DXVECTOR2&, double&) override {}
    float heightAtParam(const D3DXVECTOR2& param) override { return height ? height(param) : param.x; }
    float heightAtWorld(const D3DXVECTOR3&) override { return 0; }
    float heightAtXZ(const D3DXVECTOR2&) override { return 0; }
    // Hands back the caller's own vector untouched, so whatever it held before the call comes out
    // as the position.
    D3DXVECTOR3& positionAtParam(const D3DXVECTOR2&, D3DXVECTOR3& out) override { return out; }
    D3DXVECTOR2 worldToParam(const D3DXVECTOR3&) override { return {}; }
    D3DXVECTOR3 normalAtParam(const D3DXVECTOR2&, bool smooth) override {
        // This is the one normal query that records the smooth flag; the two below ignore it.
        smoothAsked = smooth;
        return normal;
    }
    D3DXVECTOR3 normalAtWorld(const D3DXVECTOR3&, bool) override { return normal; }
    D3DXVECTOR3 normalAtXZ(const D3DXVECTOR2&, bool) override { return normal; }
    void beginTextureEdit() override {}
    void commitChanges() override {}

    std::function<float(const D3DXVECTOR2&)> height;
    D3DXVECTOR3 normal{0, 1, 0};
    bool smoothAsked = false;
};

// Octave noise summed from single octaves, each computed on its own: what
// perlinNoise2D gives for a point whatever was asked before it.
inline double freshPerlin(double x, double z, double persistence, int octaves, int seed) {
    // Without an octave the weight would stay 0 and the division below would be 0 / 0.
    if (octaves <= 0) return 0;
    double total = 0, weight = 0, frequency = 1, amplitude = 1;
    for (int octave = 0; octave < std::min(octaves, kMaxPerlinOctaves); ++octave) {
        // With persistence 0.5 and three octaves the weights are 1, 0.5 and 0.25 at frequencies 1,
        // 2 and 4, and the sum is divided by 1.75.
        weight += amplitude;
        total += interpolatedNoise2D(x * frequency, z * frequency, seed) * amplitude;
        frequency *= 2;
        amplitude *= persistence;
    }
    const double result = total / weight;
    // A negative persistence can cancel the weight: -1 over two octaves gives 1 - 1 = 0, and the
    // quotient, no longer finite, becomes 0.
    return std::isfinite(result) ? result : 0;
}

// A PERLIN node's values from freshPerlin.
class FreshPerlin : public Parameter {
public:
    explicit FreshPerlin(const ParameterPerlin& node) : node_(node) {}
    float valueAt(const D3DXVECTOR2& point) const override {
        // The point's second coordinate is the noise's z, scaled by scale.y.
        const double x = node_.scale.x * point.x, z = node_.scale.y * point.y;
        const float value = static_cast<float>(freshPerlin(x, z, node_.persistence, node_.octaves, node_.seed));
        return node_.invert ? 1.0f - value : value;
    }
    Parameter* clone() const override { return new FreshPerlin(*this); }

private:
    ParameterPerlin node_;
};

} // namespace TerrainTest
