// Copies placed one after another along a spline, pushed sideways in its
// frame, dropped onto a terrain, turned along the curve and tilted to the
// ground. The curve may first be remapped onto the terrain.

#include "BaseObjekt.h"
#include "Engine.h"
#include "HeightMap.h"
#include "Logger.h"
#include "ObjektManager.h"
#include "ObjektMarkup.h"
#include "Placement.h"
#include "Spline.h"
#include "SplineManager.h"
#include "XMLNode.h"

#include <cfloat>
#include <cmath>

namespace Velkor {

namespace {

// The exact-distance search walks at most this many sub-steps per copy.
constexpr int kExactDistanceSteps = 100;

// A shift in the curve's own frame. The markup vectors fill it as x to direction, y to normal and
// z to binormal.
struct Offsets {
    float direction = 0, normal = 0, binormal = 0;
};

void normalise(D3DXVECTOR3& vector) { D3DXVec3Normalize(&vector, &vector); }

// The frame vectors are used with the length they have, so an offset equals a world distance only
// where they are unit vectors.
D3DXVECTOR3 offsetPosition(const SplinePoint& point, const Offsets& offsets) {
    return point.position + point.direction * offsets.direction + point.normal * offsets.normal +
           point.binormal * offsets.binormal;
}

// The sum wraps at the curve's end: with length 100, start 80 and 30 travelled, 110 becomes 10.
// The length must be positive, which placeAlongSpline checks before its first call.
SplinePoint pointAtDistance(const Spline& spline, double travelled, double start, double length) {
    const double distance = std::fmod(travelled + start, length);
    return spline.evaluateAt(spline.distanceToParam(static_cast<float>(distance)));
}

// A divisor of the remap: absent or zero leaves the axis as it is.
float remapDivisor(const XMLNode& change, const wchar_t* name) {
    float divisor = 1.0f;
    readFloat(change, name, divisor);
    // Zero would turn the control points infinite or NaN, and a non-finite divisor would spoil
    // them too, so both are replaced by 1.
    if (divisor == 0 || !std::isfinite(divisor)) {
        logWarning(std::wstring(L"CHANGE_SPLINE: ") + name + L" 0 gilt als 1");
        return 1.0f;
    }
    return divisor;
}

} // namespace

// Walks the curve by distance, making one copy per stop. Each round places the current copy, then
// works out the position of the next one. An unknown spline or an unusable length gives an empty
// result.
std::vector<BaseObjekt*> ObjektManager::placeAlongSpline(const std::vector<ArrangementSource>& sources,
                                                         const XMLNode& element) {
    std::vector<BaseObjekt*> result;
    std::wstring splineName;
    readText(element, L"SPLINE_NAME", splineName);
    const unsigned count = copyCount(element, 0);
    float minDistance = 0, maxDistance = 2147483648.0f, startPosition = 0, startParam = 0;
    readFloat(element, L"MIN_DIST", minDistance);
    readFloat(element, L"MAX_DIST", maxDistance);
    readFloat(element, L"START_POS", startPosition);
    readFloat(element, L"START_PARAM", startParam);
    bool exactDistance = true, onTerrain = false, turnAlong = false, tiltToTerrain = false, symmetric = true;
    readBool(element, L"USE_EXACT_DISTANCE", exactDistance);
    readBool(element, L"PLACE_ON_HEIGHTMAP", onTerrain);
    readBool(element, L"ROTATE_Y", turnAlong);
    readBool(element, L"ROTATE_XZ", tiltToTerrain);
    readBool(element, L"SCALE_SYMETRIC", symmetric);
    // With no MIN_Y given, the floor is so low that finite heights pass unchanged.
    float lowestY = -FLT_MAX, headingOffset = 0;
    readFloat(element, L"MIN_Y", lowestY);
    readFloat(element, L"ROTATION_Y_OFFSET", headingOffset);
    HeightMap* terrain = arrangementTerrain(element);
    const D3DXVECTOR3 minShift =
        childVector(element, L"MIN_VERSCHIEBUNG", L"DIR", L"NORM", L"BINORM", {0, 0, 0});
    const D3DXVECTOR3 maxShift =
        childVector(element, L"MAX_VERSCHIEBUNG", L"DIR", L"NORM", L"BINORM", {0, 0, 0});
    const D3DXVECTOR3 minScale = childVector(element, L"MINSCALE", L"X", L"Y", L"Z", {1, 1, 1});
    const D3DXVECTOR3 maxScale = childVector(element, L"MAXSCALE", L"X", L"Y", L"Z", {1, 1, 1});
    const D3DXVECTOR3 minRot = childVector(element, L"MINROT", L"YAW", L"PITCH", L"ROLL", {0, 0, 0});
    const D3DXVECTOR3 maxRot = childVector(element, L"MAXROT", L"YAW", L"PITCH", L"ROLL", {0, 0, 0});

    const Spline* registered = VelkorEngine::instance().getSplineManager().findSpline(splineName);
    if (!registered) return result;
    // The registered spline is const, and the remap has to move control points, so it works on a
    // local copy.
    Spline spline(*registered);
    if (const XMLNode* change = element.findChild(L"CHANGE_SPLINE")) {
        const float divisorX = remapDivisor(*change, L"PARAM_S_X");
        // PARAM_S_Y divides z, because the pair describes the ground plane.
        const float divisorZ = remapDivisor(*change, L"PARAM_S_Y");
        for (SplinePoint& point : spline.getControlPoints()) {
            point.position.x /= divisorX;
            point.position.z /= divisorZ;
            // The divided x and z become the terrain parameters: x 50 with PARAM_S_X 100 asks for
            // 0.5. They are passed as a separate vector, so writing the result into position
            // cannot alter the input. Without a terrain the divided values stay as the position.
            if (terrain) terrain->positionAtParam(D3DXVECTOR2(point.position.x, point.position.z), point.position);
            // The negated comparison also catches a NaN height, which a plain less-than test would
            // let through.
            if (!(point.position.y > lowestY)) point.position.y = lowestY;
        }
        // Must come before getLength, so that length and distance lookups belong to the moved
        // points.
        spline.rebuild();
    }
    const float length = spline.getLength();
    if (!(length > 0) || !std::isfinite(length)) return result;

    // The even step is capped by the maximum and then raised to the minimum, so the minimum wins a
    // conflict. Length 100 with 5 copies gives 20; MAX_DIST 15 makes it 15, and MIN_DIST 18 then
    // makes it 18. A MIN_DIST of 30 stops after copies at 0, 30, 60 and 90 if spaced along the
    // curve.
    const float step = length / static_cast<float>(count);
    float spacing = step < maxDistance ? step : maxDistance;
    spacing = spacing > minDistance ? spacing : minDistance;
    // START_POS and the converted START_PARAM add up. The start only shifts the lookup; travelled
    // still counts from 0, so the walk covers at most one curve length.
    const double start = static_cast<double>(startPosition) + spline.paramToDistance(startParam);
    double travelled = 0;
    Offsets offsets;
    D3DXVECTOR3 position(0, 0, 0);
    for (unsigned i = 0; i < count && travelled < length; ++i) {
        SplinePoint point = pointAtDistance(spline, travelled, start, length);
        BaseObjekt& source = *sources[chooseSource(sources, nullptr)].object;
        BaseObjekt* clone = makeInstance(source);
        // A failed instance ends the walk, and the copies made so far are still returned.
        if (!clone) break;
        normalise(point.direction);
        normalise(point.normal);
        normalise(point.binormal);
        // Only the first copy gets its position here; later ones use the position worked out at
        // the end of the previous round.
        if (i == 0) {
            offsets.binormal = randomRanged(minShift.z, maxShift.z);
            offsets.normal = randomRanged(minShift.y, maxShift.y);
            offsets.direction = randomRanged(minShift.x, maxShift.x);
            position = offsetPosition(point, offsets);
        }
        if (onTerrain && terrain) {
            // On terrain the height from the curve is replaced by the ground height plus a fresh
            // draw from the NORM range. The normal offset drawn earlier can still shift x and z.
            const float lift = randomRanged(minShift.y, maxShift.y);
            position.y = terrain->heightAtWorld(position) + lift;
        }
        if (!(position.y > lowestY)) position.y = lowestY;
        clone->setPosition(position);
        // Taken after the terrain drop and the floor, so the exact-distance search measures from
        // where the copy really stands.
        const D3DXVECTOR3 previous = position;
        clone->setScale(randomScale(minScale, maxScale, symmetric));

        D3DXQUATERNION turn(0, 0, 0, 1);
        float yaw = 0, pitch = 0, roll = 0;
        // When turning along the curve, the heading in degrees comes from the binormal's ground
        // direction and the random yaw range is not used.
        if (turnAlong) {
            const float heading = headingDegrees(D3DXVECTOR2(point.binormal.x, point.binormal.z));
            D3DXQuaternionRotationYawPitchRoll(&turn, -(heading + headingOffset) * kDegreesToRadians, 0, 0);
        } else {
            yaw = randomRanged(minRot.x, maxRot.x) * kDegreesToRadians;
        }
        const bool tilted = tiltToTerrain && terrain;
        // Pitch and roll stay 0 for a tilted copy, since the ground normal decides its lean.
        if (!tilted) {
            pitch = randomRanged(minRot.y, maxRot.y) * kDegreesToRadians;
            roll = randomRanged(minRot.z, maxRot.z) * kDegreesToRadians;
        }
        D3DXQUATERNION random, rotation;
        D3DXQuaternionRotationYawPitchRoll(&random, yaw, pitch, roll);
        // D3DX applies the left factor first: the copy is turned along the curve, then given its
        // random rotation.
        D3DXQuaternionMultiply(&rotation, &turn, &random);
        if (tilted) rotation = tiltedOntoNormal(rotation, terrain->normalAtWorld(clone->getPosition(), false));
        clone->setRotationQuat(rotation);
        registerInstance(source, clone, result);

        // Drawn before the search and held through it, so the distance is tested at the next
        // copy's shifted position and not on the bare curve.
        offsets.direction = randomRanged(minShift.x, maxShift.x);
        offsets.normal = randomRanged(minShift.y, maxShift.y);
        offsets.binormal = randomRanged(minShift.z, maxShift.z);
        if (exactDistance) {
            // Sub-steps are a fiftieth of the spacing, so a spacing of 10 moves 0.2 at a time and
            // a straight stretch needs about 50. On a bend the straight-line distance grows more
            // slowly and the walk goes on, up to 100 sub-steps or twice the spacing along the
            // curve. If the distance is still short then, the last position is used.
            const double small = spacing / 50.0f;
            for (int sub = 0; sub < kExactDistanceSteps; ++sub) {
                travelled += small;
                position = offsetPosition(pointAtDistance(spline, travelled, start, length), offsets);
                const D3DXVECTOR3 chord = position - previous;
                if (D3DXVec3Length(&chord) >= spacing) break;
            }
        } else {
            // Spacing is measured along the curve here, so copies on a bend stand closer together
            // in a straight line.
            travelled += spacing;
            position = offsetPosition(pointAtDistance(spline, travelled, start, length), offsets);
        }
    }
    return result;
}

} // namespace Velkor
