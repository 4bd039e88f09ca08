// Placement decided by procedural parameters: forest sites and "PARAMETER"
// arrangements, which draw sites until the parameter reaches one half.

#include "BaseObjekt.h"
#include "BaumObjekt.h"
#include "HeightMap.h"
#include "Logger.h"
#include "ObjektManager.h"
#include "ObjektMarkup.h"
#include "Parameter.h"
#include "Placement.h"
#include "XMLNode.h"

#include <cfloat>
#include <memory>

namespace Velkor {

namespace {

// Rejected sites after which an element gives up.
constexpr unsigned kParameterRejectionStop = 100000;

} // namespace

// Yields an empty test when no parameter can be built from the element, so callers must check it
// before calling. The lambda shares ownership of the parameter, which keeps it alive as long as
// any copy of the test exists.
TreeSiteTest treeSiteTest(const XMLNode& parameterElement) {
    std::shared_ptr<const Parameter> parameter(createParameter(parameterElement));
    if (!parameter) return {};
    return [parameter](float u, float v) { return parameter->valueAt(D3DXVECTOR2(u, v)); };
}

// Each copy draws sites until one is accepted, then gets its source, position, scale and rotation
// in that order. A missing or unusable PARAMETER gives an empty result.
std::vector<BaseObjekt*> ObjektManager::placeByParameter(const std::vector<ArrangementSource>& sources,
                                                         const XMLNode& element) {
    std::vector<BaseObjekt*> result;
    const XMLNode* parameterElement = element.findChild(L"PARAMETER");
    if (!parameterElement) return result;
    const std::unique_ptr<Parameter> parameter(createParameter(*parameterElement));
    if (!parameter) return result;
    // The fallback of 0 means that an element without a count places nothing.
    const unsigned count = copyCount(element, 0);
    bool symmetric = true, tiltToTerrain = false;
    readBool(element, L"SCALE_SYMETRIC", symmetric);
    readBool(element, L"ROTATE_XZ", tiltToTerrain);
    float lowestY = -FLT_MAX;
    readFloat(element, L"MIN_Y", lowestY);
    HeightMap* terrain = arrangementTerrain(element);
    const bool tilted = tiltToTerrain && terrain;
    const D3DXVECTOR3 minScale = childVector(element, L"MINSCALE", L"X", L"Y", L"Z", {1, 1, 1});
    const D3DXVECTOR3 maxScale = childVector(element, L"MAXSCALE", L"X", L"Y", L"Z", {1, 1, 1});
    const D3DXVECTOR3 minRot = childVector(element, L"MINROT", L"YAW", L"PITCH", L"ROLL", {0, 0, 0});
    const D3DXVECTOR3 maxRot = childVector(element, L"MAXROT", L"YAW", L"PITCH", L"ROLL", {0, 0, 0});
    // Counted across the whole element and not reset per copy, so many moderately unlucky copies
    // can use up the limit together.
    unsigned rejections = 0;
    for (unsigned i = 0; i < count; ++i) {
        D3DXVECTOR2 site;
        for (;;) {
            site.x = randomReverse();
            site.y = randomReverse();
            // A value that is no number ends the search too.
            if (!(static_cast<float>(parameter->valueAt(site)) < 0.5f)) break;
            // The 100001st rejection ends the element; copies registered before it stay in the
            // result.
            if (++rejections > kParameterRejectionStop) {
                logWarning(L"OBJEKT_ANORDNUNG: PARAMETER findet keinen Platz, " + std::to_wstring(result.size()) +
                           L" Kopien");
                return result;
            }
        }
        BaseObjekt& source = *sources[chooseSource(sources, nullptr)].object;
        BaseObjekt* clone = makeInstance(source);
        if (!clone) break;
        // Without a terrain the drawn 0 to 1 values serve directly as x and z, at height 0.
        D3DXVECTOR3 position(site.x, 0, site.y);
        if (terrain) terrain->positionAtParam(site, position);
        // A site that is too low is lifted to the minimum, not redrawn: height 3 with MIN_Y 5
        // becomes 5.
        if (!(position.y > lowestY)) position.y = lowestY;
        clone->setPosition(position);
        clone->setScale(randomScale(minScale, maxScale, symmetric));
        // The vector's x, y and z hold yaw, pitch and roll in degrees. With yaw limits 0 and 90, a
        // draw of 0 gives 90 degrees.
        const float yaw = randomRanged(minRot.x, maxRot.x) * kDegreesToRadians;
        float pitch = 0, roll = 0;
        // Tilted copies skip these two draws, so ROTATE_XZ on a terrain also shifts the random
        // sequence for later copies.
        if (!tilted) {
            pitch = randomRanged(minRot.y, maxRot.y) * kDegreesToRadians;
            roll = randomRanged(minRot.z, maxRot.z) * kDegreesToRadians;
        }
        D3DXQUATERNION rotation;
        D3DXQuaternionRotationYawPitchRoll(&rotation, yaw, pitch, roll);
        // Reads the clone's position, so setPosition must come first.
        if (tilted) rotation = tiltedOntoNormal(rotation, terrain->normalAtWorld(clone->getPosition(), false));
        clone->setRotationQuat(rotation);
        registerInstance(source, clone, result);
    }
    return result;
}

} // namespace Velkor
