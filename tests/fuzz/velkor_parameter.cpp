// Parameter trees from arbitrary markup, read as one tree and as layers,
// cloned and evaluated at points in and around the unit square over a stub
// terrain. No crash, leak or hang.
#include "Engine.h"
#include "LayerParameter.h"
#include "Logger.h"
#include "ObjektManager.h"
#include "Parameter.h"
#include "XMLFile.h"
#include "XMLNode.h"
#include "../velkor_terrain/terrain_support.h"

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

using namespace Velkor;

// The first four points lie in the unit square including two corners; the rest leave it, with
// negative coordinates and values up to 1000.
const D3DXVECTOR2 kPoints[] = {{0, 0}, {1, 1}, {0.5f, 0.5f}, {0.25f, 0.8f}, {-0.3f, 1.7f}, {130.5f, -77.25f}, {1e3f, 1e3f}};

// Reads the scalar and the vector value at each point. The sum has no meaning of its own; it only
// gives the caller a result that depends on all of them.
float evaluate(const Parameter& parameter) {
    float sum = 0;
    for (const D3DXVECTOR2& point : kPoints) {
        sum += parameter.valueAt(point);
        const D3DXVECTOR4 vector = parameter.vectorAt(point);
        sum += vector.x + vector.y + vector.z + vector.w;
    }
    return sum;
}

// Puts a terrain named T into the engine's object manager, so markup that names T can find a
// height source.
void registerTerrains() {
    ObjektManager& manager = *VelkorEngine::instance().getObjektManager();
    XMLNode element(L"OBJEKT");
    element.addAttribute(new XMLAttribute(L"NAME", L"T"));
    auto* terrain = new TerrainTest::StubTerrain(element, &manager);
    // Waves along x and rises along y: at (0, 1) the height is 0 + 25. The normal below is
    // constant and does not follow this surface.
    terrain->height = [](const D3DXVECTOR2& p) { return 40.0f * std::sin(p.x * 3.0f) + 25.0f * p.y; };
    terrain->normal = {0.3f, 0.9f, -0.3f};
    manager.addObjekt(terrain, true);
}

} // namespace

// Reads the same markup twice, as a single parameter tree and as layers, and evaluates a copy of
// each. The terrain is set up once and stays for all inputs.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        Logger::instance().setQuiet(true);
        VelkorEngine::instance().rebuildObjectSystemForTests();
        registerTerrains();
        return true;
    }();
    (void)ready;
    if (size > 1 << 14) return 0;
    XMLNode root;
    if (!loadXMLNode(root, decodeMarkupBytes(reinterpret_cast<const char*>(data), size), 1)) return 0;

    std::unique_ptr<Parameter> tree(createParameter(root));
    std::unique_ptr<Parameter> copy(tree->clone());
    volatile float sink = evaluate(*tree);
    // The original is destroyed before the copy is evaluated, so a clone that still points into it
    // would read freed memory.
    tree.reset();
    sink = sink + evaluate(*copy);

    LayerParameter layers(root);
    LayerParameter layersCopy(layers);
    for (unsigned layer = 0; layer < layersCopy.getLayerCount(); ++layer)
        if (const Parameter* parameter = layersCopy.getLayer(layer)) sink = sink + evaluate(*parameter);
    (void)sink;
    return 0;
}
