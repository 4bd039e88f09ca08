/*
 * Gives landscape tests a ground whose heights and normals can be worked out by hand, and a
 * fixture that makes it available. Height queries all reduce to height(x) and normal queries to
 * normal(), so z and v never change either answer. The fixture's SetUp registers the terrain type
 * and adds two named textures, so markup that uses them must be loaded after it has run. Splines
 * and textures go into engine-wide managers, which is why both are looked up by name before being
 * added.
 */
#pragma once
// A plane terrain for placement tests: height = base + slopeX * x over a
// square from (0, 0) to (size, size); (u, v) map to (u * size, v * size).
// Files create it with TYPE "STUBTERRAIN" and SLOPE, BASE, SIZE attributes.

#include "../velkor_objects/objects_test_support.h"
#include "EngineManagers.h"
#include "HeightMap.h"
#include "ObjektMarkup.h"
#include "Spline.h"
#include "SplineManager.h"
#include "Texture.h"
#include "TextureManager.h"

namespace LandscapeTest {

using namespace Velkor;

class TerrainStub : public ObjectsTest::BoxObjekt, public HeightMap {
public:
    TerrainStub(const XMLNode& element, ObjektManager* owner) : BoxObjekt(element, owner) {
        readFloat(element, L"SLOPE", slope);
        readFloat(element, L"BASE", base);
        readFloat(element, L"SIZE", size);
    }
    // Makes no copy: a caller gets null and must not dereference it.
    BaseObjekt* clone() override { return nullptr; }

    // The editing calls are accepted and ignored, so the plane stays as its attributes made it.
    // The double& arguments keep the caller's values.
    void setHeightAtWorld(const D3DXVECTOR3&) override {}
    void setHeightAtParam(const D3DXVECTOR2&, double&) override {}
    void changeHeight(const D3DXVECTOR3&, double, float) override {}
    void addDistanceModifier(const D3DXVECTOR2&, const D3DXVECTOR2&, double) override {}
    void addHeightAtParam(const D3DXVECTOR2&, double&) override {}
    // With size 100, slope 0.5 and base 10, u = 0.25 means x = 25 and a height of 22.5.
    float heightAtParam(const D3DXVECTOR2& param) override { return height(param.x * size); }
    float heightAtWorld(const D3DXVECTOR3& point) override { return height(point.x); }
    float heightAtXZ(const D3DXVECTOR2& xz) override { return height(xz.x); }
    D3DXVECTOR3& positionAtParam(const D3DXVECTOR2& param, D3DXVECTOR3& out) override {
        out = D3DXVECTOR3(param.x * size, height(param.x * size), param.y * size);
        return out;
    }
    // SIZE must not be zero. Nothing is clamped: x = 150 on a size of 100 gives u = 1.5.
    D3DXVECTOR2 worldToParam(const D3DXVECTOR3& point) override { return {point.x / size, point.z / size}; }
    // A plane has one normal everywhere, so position and flag are ignored. Slope 0.5 gives (-1.5,
    // 3, 0), at right angles to the rising direction (1, 0.5, 0).
    D3DXVECTOR3 normalAtParam(const D3DXVECTOR2&, bool) override { return normal(); }
    D3DXVECTOR3 normalAtWorld(const D3DXVECTOR3&, bool) override { return normal(); }
    D3DXVECTOR3 normalAtXZ(const D3DXVECTOR2&, bool) override { return normal(); }
    void beginTextureEdit() override {}
    void commitChanges() override {}

    float height(float x) const { return base + slope * x; }
    // Unnormalised on purpose: callers must normalise.
    D3DXVECTOR3 normal() const { return {-slope * 3, 3, 0}; }

    float slope = 0, base = 0, size = 100;
};

inline void registerTerrainStub() {
    registerObjektType(L"STUBTERRAIN",
                       [](const XMLNode& e, ObjektManager* o) -> BaseObjekt* { return new TerrainStub(e, o); });
}

// Where a rotation takes the up axis.
inline D3DXVECTOR3 upAfter(const D3DXQUATERNION& rotation) {
    D3DXMATRIX matrix;
    D3DXMatrixRotationQuaternion(&matrix, &rotation);
    const D3DXVECTOR3 up(0, 1, 0);
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &up, &matrix);
    return out;
}

inline D3DXVECTOR3 unit(const D3DXVECTOR3& v) {
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

using ObjectsTest::Generator;

class LandscapeFixture : public ObjectsTest::ObjectsFixture {
public:
    void SetUp() override {
        ObjectsFixture::SetUp();
        registerTerrainStub();
        // Tree types need a texture by name; the content does not matter here.
        TextureManager& textures = D3DInterface::instance().getTextureManager();
        for (const wchar_t* name : {L"tree_a", L"tree_b"})
            if (!textures.findTexture2D(name)) {
                auto* texture = new Texture2D();
                texture->setName(name);
                textures.addTexture(texture, true);
            }
    }
    // Instances of an object in the order they joined.
    std::vector<BaseObjekt*> instancesOf(const std::wstring& name) {
        // An unknown name and an object without instances both give an empty list, so check the
        // size before indexing.
        std::vector<BaseObjekt*> out;
        if (BaseObjekt* root = manager().findObjekt(name))
            for (const auto& entry : root->instanceTable().entries()) out.push_back(entry.second);
        return out;
    }
    // Registers a spline once (the engine's registry outlives the tests).
    static void addLine(const std::wstring& name, const std::vector<D3DXVECTOR3>& points) {
        // A name that is already known keeps its first points, even if these differ, so each shape
        // needs its own name.
        if (engine().getSplineManager().findSpline(name)) return;
        std::wstring text = L"<S NAME=\"" + name + L"\">";
        // std::to_wstring writes six decimals; finer detail in a coordinate is lost.
        for (const D3DXVECTOR3& p : points)
            text += L"<CONTROLPOINT><POSITION X=\"" + std::to_wstring(p.x) + L"\" Y=\"" + std::to_wstring(p.y) +
                    L"\" Z=\"" + std::to_wstring(p.z) + L"\"/></CONTROLPOINT>";
        auto* spline = new Spline(ObjectsTest::parse(text + L"</S>"));
        engine().getSplineManager().addSpline(spline);
        // Gives up the creating reference, leaving the spline to the manager.
        spline->decRefCount();
    }
    std::wstring loadText(const std::string& name, const std::string& text) {
        writeBytes(name, text);
        return load(name);
    }
};

} // namespace LandscapeTest
