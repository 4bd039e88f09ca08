// Object files from arbitrary bytes: loaded into the engine's object manager
// and scene graph, every object written back, the result loaded into a fresh
// manager. No crash, leak, hang or value that is not a number; streets are
// swept along their paths.
#include "AnimatedMeshObjekt.h"
#include "BaseObjekt.h"
#include "BaumObjekt.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "HeightMap.h"
#include "Logger.h"
#include "ObjektFactory.h"
#include "ObjektManager.h"
#include "SceneGraph.h"
#include "Spline.h"
#include "SplineManager.h"
#include "Texture.h"
#include "TextureManager.h"
#include "StreetObjekt.h"
#include "XMLFile.h"
#include "XMLNode.h"
#include "../velkor_objects/mesh_fixture.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace Velkor;

// A plain box, copyable, standing in for the classes that draw.
class FuzzBox : public BaseObjekt {
public:
    FuzzBox(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner) {}
    FuzzBox(const FuzzBox&) = default;
    BaseObjekt* clone() override { return new FuzzBox(*this); }
    void computeBounds() override {
        // The scale acts as half the box's size: scale (1, 2, 3) at the origin spans -1 to 1, -2
        // to 2 and -3 to 3.
        worldBox_.setMinMax(position_ - scale_, position_ + scale_);
    }
    // The radius is the length of the scale vector, so the sphere reaches the corners of the box:
    // scale (3, 4, 0) gives 5.
    void computeBoundingSphere() override { boundingSphere_.set(position_, D3DXVec3Length(&scale_)); }
};

// Not copyable, like a forest.
class FuzzFixed : public FuzzBox {
public:
    using FuzzBox::FuzzBox;
    // Null tells the caller that no copy exists, so code that duplicates elements also meets an
    // object that refuses.
    BaseObjekt* clone() override { return nullptr; }
};

// A sloped plane for arrangements and forests.
class FuzzTerrain : public FuzzFixed, public HeightMap {
public:
    using FuzzFixed::FuzzFixed;
    void setHeightAtWorld(const D3DXVECTOR3&) override {}
    void setHeightAtParam(const D3DXVECTOR2&, double&) override {}
    void changeHeight(const D3DXVECTOR3&, double, float) override {}
    void addDistanceModifier(const D3DXVECTOR2&, const D3DXVECTOR2&, double) override {}
    void addHeightAtParam(const D3DXVECTOR2&, double&) override {}
    // The height functions describe one plane in different coordinates. World x 50 is parameter
    // 0.5, and both 0.5 * 10 and 50 * 0.1 give height 5, so a change to one must be made in the
    // others too.
    float heightAtParam(const D3DXVECTOR2& param) override { return param.x * 10; }
    float heightAtWorld(const D3DXVECTOR3& point) override { return point.x * 0.1f; }
    float heightAtXZ(const D3DXVECTOR2& xz) override { return xz.x * 0.1f; }
    D3DXVECTOR3& positionAtParam(const D3DXVECTOR2& param, D3DXVECTOR3& out) override {
        out = D3DXVECTOR3(param.x * 100, param.x * 10, param.y * 100);
        return out;
    }
    D3DXVECTOR2 worldToParam(const D3DXVECTOR3& point) override { return {point.x / 100, point.z / 100}; }
    // Perpendicular to a slope of 0.1 along x, but slightly longer than 1 because it is not
    // normalized.
    D3DXVECTOR3 normalAtParam(const D3DXVECTOR2&, bool) override { return {-0.1f, 1, 0}; }
    D3DXVECTOR3 normalAtWorld(const D3DXVECTOR3&, bool) override { return {-0.1f, 1, 0}; }
    D3DXVECTOR3 normalAtXZ(const D3DXVECTOR2&, bool) override { return {-0.1f, 1, 0}; }
    void beginTextureEdit() override {}
    void commitChanges() override {}
};

bool registerTypes() {
    registerObjektType(L"TERRAIN", [](const XMLNode& e, ObjektManager* o) -> BaseObjekt* { return new FuzzTerrain(e, o); });
    // The static limits set in this function keep a small input that asks for huge counts within
    // the time and memory of a single run.
    BaumObjekt::maxTrees = 300;
    BaumObjekt::maxRejections = 150000;
    // The spline the seeds name.
    XMLNode curve;
    loadXMLNode(curve,
                L"<S NAME=\"fuzzline\"><CONTROLPOINT><POSITION X=\"0\" Y=\"0\" Z=\"0\"/></CONTROLPOINT>"
                L"<CONTROLPOINT><POSITION X=\"30\" Y=\"0\" Z=\"40\"/></CONTROLPOINT>"
                L"<CONTROLPOINT><POSITION X=\"0\" Y=\"5\" Z=\"90\"/></CONTROLPOINT></S>",
                1);
    auto* spline = new Spline(curve);
    VelkorEngine::instance().getSplineManager().addSpline(spline);
    // Gives up the reference held since creation, which relies on the manager keeping one of its
    // own.
    spline->decRefCount();
    // A tree texture by name: forests need one to stand.
    auto* texture = new Texture2D();
    texture->setName(L"tree");
    D3DInterface::instance().getTextureManager().addTexture(texture, true);
    auto box = [](const XMLNode& e, ObjektManager* o) -> BaseObjekt* { return new FuzzBox(e, o); };
    // An element whose type is not registered becomes a plain box, so unknown type names still
    // produce objects to test.
    setDefaultObjektType(box);
    registerObjektType(L"TESTBOX", box);
    registerObjektType(L"FIXED", [](const XMLNode& e, ObjektManager* o) -> BaseObjekt* { return new FuzzFixed(e, o); });
    Logger::instance().setQuiet(true);
    ObjektManager::maxCopiesPerElement = 64;
    // Streets stay small so one input cannot ask for gigabytes.
    StreetTerrainPath::maxSamples = 2048;
    StreetObjekt::maxVertices = 16384;
    StreetTerrainPath::maxTerrainChanges = 64;
    // Meshes the seeds name, without a device: bounds and ray tests only.
    auto* boxMesh = new MeshResource(L"box");
    boxMesh->buildFrom(ObjektTest::boxGeometry(), nullptr);
    meshDataStore().addMesh(boxMesh);
    ObjektTest::storeTube(L"tube");
    return true;
}

// Stops the run on NaN only; infinities pass.
void finite(float value) {
    if (std::isnan(value)) std::abort();
}

// Uses every object in the manager and then writes it out as markup. Checks run before writing, so
// animation steps and terrain changes made here can show up in the saved bytes.
std::string saveAll(ObjektManager& manager) {
    XMLNode root(L"OBJEKTE");
    std::vector<BaseObjekt*> all;
    manager.collectObjekte(L"", all);
    for (BaseObjekt* object : all) {
        if (!object) continue;
        finite(object->getWorldMatrix().m[3][0]);
        finite(object->getAlpha());
        object->getWorldBox();
        if (auto* animated = dynamic_cast<AnimatedMeshObjekt*>(object)) animated->advanceAnimation(0.75);
        if (auto* street = dynamic_cast<StreetObjekt*>(object)) {
            for (const StreetVertex& vertex : street->getVertices()) {
                // Adding the parts tests them in one call, since NaN in any of them makes the sum
                // NaN. Infinities of opposite sign within one sum also give NaN and stop the run.
                finite(vertex.position.x + vertex.position.y + vertex.position.z);
                finite(vertex.normal.x + vertex.normal.y + vertex.normal.z + vertex.tangent.x + vertex.binormal.x);
                finite(vertex.u + vertex.v);
            }
        }
        float distance = 0;
        // The distance is checked only when the ray hits; on a miss its value is not looked at.
        if (object->intersectRay(D3DXVECTOR3(0, 0, -50), D3DXVECTOR3(0, 0, 1), 0, &distance)) finite(distance);
        if (auto* terrain = dynamic_cast<HeightMap*>(object)) {
            // Deliberately outside the unit square on both axes, so the terrain has to cope with
            // parameters above 1 and below 0.
            finite(terrain->heightAtParam(D3DXVECTOR2(1.25f, -0.5f)));
            finite(terrain->normalAtParam(D3DXVECTOR2(0.5f, 0.5f), false).y);
            // The change is committed before the next height is read, so that read covers the
            // terrain after an edit.
            terrain->addDistanceModifier(D3DXVECTOR2(0.5f, 0.5f), D3DXVECTOR2(0, 1), 10.0);
            terrain->commitChanges();
            finite(terrain->heightAtXZ(D3DXVECTOR2(3, 4)));
        }
        auto* element = new XMLNode(L"OBJEKT");
        object->writeToXml(*element);
        root.addChild(element);
    }
    return markupFileBytes(root);
}

} // namespace

// Loads the input into a rebuilt object system, saves all objects, rebuilds again and loads the
// saved markup. Nothing compares the two sets of objects; the second load only has to survive what
// the writer produced.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = registerTypes();
    (void)registered;
    if (size > 1 << 15) return 0;
    VelkorEngine& engine = VelkorEngine::instance();
    // The engine is a singleton, so each input starts from a rebuilt object system.
    engine.rebuildObjectSystemForTests();
    XMLNode root;
    if (!loadXMLNode(root, decodeMarkupBytes(reinterpret_cast<const char*>(data), size), 1)) return 0;
    engine.getObjektManager()->loadObjekte(root);
    // The text must be taken before the next rebuild, which replaces the manager holding these
    // objects.
    const std::string bytes = saveAll(*engine.getObjektManager());

    engine.rebuildObjectSystemForTests();
    XMLNode again;
    if (loadXMLNode(again, decodeMarkupBytes(bytes.data(), bytes.size()), 1))
        engine.getObjektManager()->loadObjekte(again);
    // Drops the reloaded objects at once, so they do not stay in the engine until the next input.
    engine.rebuildObjectSystemForTests();
    return 0;
}
