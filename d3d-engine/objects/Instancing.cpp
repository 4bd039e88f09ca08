// Arrangements of copies in object files: the source list, the source
// choice, explicit instances, random placement in a box, placement on a
// forest's trees and the terrain tilt they share.

#include "BaseObjekt.h"
#include "BaumObjekt.h"
#include "CRuntimeRand.h"
#include "HeightMap.h"
#include "Logger.h"
#include "ObjektManager.h"
#include "ObjektMarkup.h"
#include "Parameter.h"
#include "Placement.h"
#include "SceneGraph.h"
#include "XMLNode.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Velkor {

// This limit is checked per element, not for a whole arrangement, so two RANDOM elements in one
// arrangement may each make this many copies. The explicit, box and forest placers below compare
// against it at run time.
unsigned ObjektManager::maxCopiesPerElement = ObjektManager::kMaxCopiesPerCommand;

namespace {

// Forces an index into 0 to count - 1: with three sources, 7 becomes 2 and -4 becomes 0. The count
// is made signed before the subtraction, so an empty list gives -1 and then 0 instead of a huge
// value. That 0 still points at nothing, which is why callers need a non-empty list.
size_t clampedSourceIndex(size_t count, long long index) {
    if (index >= static_cast<long long>(count) - 1) index = static_cast<long long>(count) - 1;
    if (index <= 0) index = 0;
    return static_cast<size_t>(index);
}

} // namespace

// Null stands for an element without a HEIGHTMAP entry, and the explicit placement then skips its
// terrain steps.
HeightMap* arrangementTerrain(const XMLNode& element) {
    std::wstring name;
    if (!readText(element, L"HEIGHTMAP", name)) return nullptr;
    return findHeightMap(name);
}

// The mapping runs backwards: a draw of 0 gives the maximum and a draw of 32767 gives the minimum.
// With 2 and 6, a draw of 0 computes 0 * -4 + 6 = 6. Each call spends one draw, so adding or
// dropping a call shifts the random values that follow.
float randomRanged(float minimum, float maximum) {
    return static_cast<float>(platform::runtimeRand()) / 32767.0f * (minimum - maximum) + maximum;
}

// The same reversed mapping for the range 0 to 1: a draw of 0 gives 1 and a draw of 32767 gives 0.
float randomReverse() { return static_cast<float>(platform::runtimeRand()) / 32767.0f * -1.0f + 1.0f; }

// The three axis draws are spent even when symmetric replaces them, so a symmetric scale costs
// four draws and a free one three. Symmetric means one shared fraction for the axes, not equal
// scales: from (1,1,1) to (3,2,1) with t = 0.5 the result is (2, 1.5, 1).
D3DXVECTOR3 randomScale(const D3DXVECTOR3& minScale, const D3DXVECTOR3& maxScale, bool symmetric) {
    D3DXVECTOR3 scale;
    scale.x = randomRanged(minScale.x, maxScale.x);
    scale.y = randomRanged(minScale.y, maxScale.y);
    scale.z = randomRanged(minScale.z, maxScale.z);
    if (symmetric) {
        const float t = randomReverse();
        scale.x = (maxScale.x - minScale.x) * t + minScale.x;
        scale.y = (maxScale.y - minScale.y) * t + minScale.y;
        scale.z = (maxScale.z - minScale.z) * t + minScale.z;
    }
    return scale;
}

// ANZAHL as a count: negative means none, and a file cannot ask for more
// copies than the manager allows.
unsigned copyCount(const XMLNode& element, int fallback) {
    int count = fallback;
    readInt(element, L"ANZAHL", count);
    // The sign test has to come before the unsigned cast: -1 would turn into 4294967295 and then
    // be cut down to the full limit instead of to no copies.
    if (count <= 0) return 0;
    const unsigned wanted = static_cast<unsigned>(count);
    if (wanted > ObjektManager::maxCopiesPerElement) {
        logWarning(L"OBJEKT_ANORDNUNG: ANZAHL " + std::to_wstring(wanted) + L" auf " +
                   std::to_wstring(ObjektManager::maxCopiesPerElement) + L" begrenzt");
        return ObjektManager::maxCopiesPerElement;
    }
    return wanted;
}

// Without the named child the fallback comes back unchanged, so callers express their defaults
// through it.
D3DXVECTOR3 childVector(const XMLNode& element, const wchar_t* childName, const wchar_t* x, const wchar_t* y,
                        const wchar_t* z, const D3DXVECTOR3& fallback) {
    D3DXVECTOR3 value = fallback;
    if (const XMLNode* child = element.findChild(childName)) readVectorAttributes(*child, x, y, z, value);
    return value;
}

// Angle of the direction from the x axis, in degrees. The result runs from just above -90 up to
// 270 rather than from 0 to 360: (1, -1) gives -45, (-1, 0) gives 180 and (0, -1) gives 270.
float headingDegrees(const D3DXVECTOR2& direction) {
    D3DXVECTOR2 v = direction;
    const float length = std::sqrt(v.x * v.x + v.y * v.y);
    if (length > 0) v = D3DXVECTOR2(v.x / length, v.y / length);
    float angle;
    if (v.x >= 0) {
        angle = std::atan(v.y / v.x);
        // Overwrites the quotient taken with x = 0, which is infinite, or not a number for the
        // zero vector. A zero direction therefore comes out as 90 degrees.
        if (v.x == 0) angle = v.y < 0 ? 4.712389f : 1.5707964f;
    } else {
        // atan covers only the right half plane, so directions with negative x are moved round by
        // half a turn.
        angle = std::atan(v.y / v.x) + 3.1415927f;
    }
    return angle * 57.295776f;
}

// The tilt comes after the turn and turns up by +acos(n.y) about up x n,
// so the up axis ends on the normal whatever the turn was.
D3DXQUATERNION tiltedOntoNormal(const D3DXQUATERNION& turn, const D3DXVECTOR3& normal) {
    const float length = D3DXVec3Length(&normal);
    // The negated test also catches a length that is not a number. A normal without a usable
    // length leaves the turn as it was.
    if (!(length > 0) || !std::isfinite(length)) return turn;
    const D3DXVECTOR3 n = normal * (1.0f / length);
    // This is up x n written out. For n = (0.707, 0.707, 0) the axis is (0, 0, -0.707) and the
    // angle is acos(0.707), that is 45 degrees.
    D3DXVECTOR3 axis(n.z, 0, -n.x);
    D3DXQUATERNION tilt(0, 0, 0, 1);
    // For a nearly vertical normal the cross product vanishes and gives no axis to turn about, so
    // upward normals keep the identity tilt. The clamp keeps rounding just past 1 from making acos
    // return a value that is not a number.
    if (D3DXVec3Length(&axis) > 1e-6f)
        D3DXQuaternionRotationAxis(&tilt, &axis, std::acos(std::clamp(n.y, -1.0f, 1.0f)));
    else if (n.y < 0)
        tilt = D3DXQUATERNION(1, 0, 0, 0); // upside down: half a turn about x
    D3DXQUATERNION out;
    // D3DX applies the first factor first, so swapping the two would tilt before turning.
    D3DXQuaternionMultiply(&out, &turn, &tilt);
    return out;
}

// Picks the first source whose running share reaches the draw. Shares of 1 and 3 give cumulative
// values 0.25 and 1.0, so a draw of 8191 (0.24998) takes the first source and 8192 (0.25001) the
// second. The list must not be empty.
size_t ObjektManager::chooseSource(const std::vector<ArrangementSource>& sources, const int* overrideIndex) {
    // The draw is spent even when an override decides, so an OBJEKT_OVERRIDE does not shift the
    // random choices of later copies.
    const double u = static_cast<double>(platform::runtimeRand()) / 32767.0;
    const size_t count = sources.size();
    // Starting one past the end covers a final cumulative value that rounding left just under 1:
    // the clamp then selects the last source.
    long long index = static_cast<long long>(count);
    for (size_t i = 0; i < count; ++i)
        if (sources[i].cumulative >= u) {
            index = static_cast<long long>(i);
            break;
        }
    if (overrideIndex) index = *overrideIndex;
    return clampedSourceIndex(count, index);
}

// Clones the source and links the clone to it, but does not hand it to the manager; that follows
// in registerInstance or in placeOnForest. The clone's id goes into the name to tell copies of one
// source apart, as in "Haus_INSTANZ_42". Null means cloning failed, and the placers then stop
// their loop.
BaseObjekt* ObjektManager::makeInstance(BaseObjekt& source) {
    BaseObjekt* clone = source.clone();
    if (!clone) return nullptr;
    source.addInstance(clone);
    clone->setName(source.getName() + L"_INSTANZ_" + std::to_wstring(clone->getId()));
    return clone;
}

// Callers set position, scale and rotation before this, so the manager and the scene graph receive
// a finished object. A copy the manager refuses enters neither the result list nor the graph.
bool ObjektManager::registerInstance(BaseObjekt& source, BaseObjekt* clone, std::vector<BaseObjekt*>& result) {
    if (!addObjekt(clone, true)) return false;
    result.push_back(clone);
    // A copy joins the engine's scene graph only if its source belongs to one, so copies of a
    // source kept out of the graph stay out too.
    if (source.getSceneGraph())
        if (SceneGraph* graph = engineSceneGraph()) graph->addObjekt(*clone, true);
    return true;
}

// Works in two stages: the SRC_OBJECT children become a list of sources with running shares, then
// the placement elements are carried out with that list. The result holds the copies the manager
// accepted, in order of placement.
std::vector<BaseObjekt*> ObjektManager::readArrangement(const XMLNode& arrangement) {
    std::vector<ArrangementSource> sources;
    double total = 0;
    std::vector<double> shares;
    for (const XMLNode* child : arrangement.children) {
        if (!child || child->name != L"SRC_OBJECT") continue;
        std::wstring name;
        readText(*child, L"NAME", name);
        // Without PROP a source weighs 1, so a list with no weights is chosen from evenly.
        double share = 1.0;
        readDouble(*child, L"PROP", share);
        BaseObjekt* object = findObjekt(name);
        // Unknown names drop out before their share is added to the total, so the remaining
        // sources still divide the whole range. With weights 1, 1 and 2 and the last name unknown,
        // the cumulative values are 0.5 and 1.0.
        if (!object) continue;
        total += share;
        sources.push_back({object, 0});
        shares.push_back(share);
    }
    // The placers index the source list without checking its size, so an empty one has to end
    // here.
    if (sources.empty()) return {};
    double running = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        // A total of zero would divide by zero. The cumulative values then stay 0, and any draw
        // above 0 falls through to the last source.
        running += total != 0 ? shares[i] / total : 0;
        sources[i].cumulative = running;
    }

    std::vector<BaseObjekt*> result;
    // Each group walks all children again, so the order of the kinds is fixed by the calls below
    // and not by the file: INSTANZEN are placed before RANDOM even if written after it. Reordering
    // the calls changes both the result order and which draws each group gets.
    auto runGroup = [&](const wchar_t* elementName, auto place) {
        for (const XMLNode* child : arrangement.children) {
            if (!child || child->name != elementName) continue;
            const std::vector<BaseObjekt*> made = place(*child);
            result.insert(result.end(), made.begin(), made.end());
        }
    };
    runGroup(L"INSTANZEN", [&](const XMLNode& element) { return placeExplicitInstances(sources, element); });
    runGroup(L"RANDOM", [&](const XMLNode& element) { return placeRandomInBox(sources, element); });
    runGroup(L"SPLINE", [&](const XMLNode& element) { return placeAlongSpline(sources, element); });
    runGroup(L"PARAMETER", [&](const XMLNode& element) { return placeByParameter(sources, element); });
    runGroup(L"TREE", [&](const XMLNode& element) { return placeOnForest(sources, element); });
    return result;
}

// Places one copy for each INSTANZ child. The steps build on one another: the position must be set
// before the terrain normal is asked for, and the tilt is the last change of rotation before the
// copy is registered.
std::vector<BaseObjekt*> ObjektManager::placeExplicitInstances(const std::vector<ArrangementSource>& sources,
                                                               const XMLNode& element) {
    std::vector<BaseObjekt*> result;
    // The lowest float serves as no floor at all when MIN_Y is absent.
    float lowestY = -FLT_MAX;
    readFloat(element, L"MIN_Y", lowestY);
    HeightMap* terrain = arrangementTerrain(element);
    bool tiltToTerrain = false;
    readBool(element, L"ROTATE_XZ", tiltToTerrain);
    unsigned made = 0;
    for (const XMLNode* instance : element.children) {
        if (!instance || instance->name != L"INSTANZ") continue;
        // Counts INSTANZ elements, including those whose copy the manager refuses, so the limit
        // bounds the work and not just the result.
        if (made++ >= maxCopiesPerElement) break;
        int overrideIndex = 0;
        const bool overridden = readInt(*instance, L"OBJEKT_OVERRIDE", overrideIndex);
        BaseObjekt& source = *sources[chooseSource(sources, overridden ? &overrideIndex : nullptr)].object;
        BaseObjekt* clone = makeInstance(source);
        if (!clone) break;
        D3DXVECTOR3 position = childVector(*instance, L"POSITION", L"X", L"Y", L"Z", clone->getPosition());
        if (terrain) {
            if (const XMLNode* param = instance->findChild(L"POSITION_PARAM")) {
                D3DXVECTOR2 uv(0, 0);
                readFloat(*param, L"X", uv.x);
                readFloat(*param, L"Y", uv.y);
                terrain->positionAtParam(uv, position);
            } else {
                // On terrain the Y from the file is an offset from the ground: height 12 and Y 3
                // give 15. Copies with POSITION_PARAM take the other branch and do not get this
                // addition.
                position.y += terrain->heightAtWorld(position);
            }
        }
        // Written as a negation so that a height that is not a number is also replaced by the
        // floor.
        if (!(position.y > lowestY)) position.y = lowestY;
        clone->setPosition(position);
        D3DXVECTOR3 scale = clone->getScale();
        bool multiply = false;
        readBool(*instance, L"MULTIPLY_SCALES", multiply);
        if (const XMLNode* scaleElement = instance->findChild(L"SCALE")) {
            // The starting factors suit the mode: 1 leaves an axis unchanged when multiplying,
            // while the clone's own scale is the start when the file gives absolute values. For a
            // clone scaled (2,2,2), the file's (3,1,1) gives (6,2,2) with MULTIPLY_SCALES and
            // (3,1,1) without.
            D3DXVECTOR3 factors = multiply ? D3DXVECTOR3(1, 1, 1) : scale;
            readVectorAttributes(*scaleElement, L"X", L"Y", L"Z", factors);
            scale = multiply ? D3DXVECTOR3(scale.x * factors.x, scale.y * factors.y, scale.z * factors.z) : factors;
        }
        clone->setScale(scale);
        D3DXVECTOR3 angles(0, 0, 0);
        if (const XMLNode* rotation = instance->findChild(L"ROTATION")) {
            readVectorAttributes(*rotation, L"YAW", L"PITCH", L"ROLL", angles);
            clone->setRotationYawPitchRoll(angles);
        }
        // Read after ROTATION, so a quaternion replaces the angles when an instance has both.
        if (const XMLNode* quat = instance->findChild(L"ROTATION_QUAT")) {
            D3DXQUATERNION q(0, 0, 0, 1);
            readFloat(*quat, L"X", q.x);
            readFloat(*quat, L"Y", q.y);
            readFloat(*quat, L"Z", q.z);
            readFloat(*quat, L"W", q.w);
            // A rotation quaternion needs unit length, which hand-written values may lack:
            // (0,0,0,2) becomes (0,0,0,1).
            D3DXQuaternionNormalize(&q, &q);
            clone->setRotationQuat(q);
        }
        // The turn is rebuilt from the ROTATION angles, which are degrees and stay zero without
        // that child. This result replaces the rotation set by the blocks above.
        if (tiltToTerrain && terrain) {
            D3DXQUATERNION turn;
            D3DXQuaternionRotationYawPitchRoll(&turn, angles.x * kDegreesToRadians, angles.y * kDegreesToRadians,
                                               angles.z * kDegreesToRadians);
            clone->setRotationQuat(tiltedOntoNormal(turn, terrain->normalAtWorld(clone->getPosition(), false)));
        }
        registerInstance(source, clone, result);
    }
    return result;
}

// Each copy spends its draws in a fixed order: position, scale, angles, then source. That is
// eleven draws with symmetric scaling and ten without. Changing the order or the number gives
// every later copy a different place for the same random sequence.
std::vector<BaseObjekt*> ObjektManager::placeRandomInBox(const std::vector<ArrangementSource>& sources,
                                                         const XMLNode& element) {
    std::vector<BaseObjekt*> result;
    const unsigned count = copyCount(element, 0);
    bool symmetric = true;
    readBool(element, L"SCALE_SYMETRIC", symmetric);
    const D3DXVECTOR3 minPos = childVector(element, L"MINPOS", L"X", L"Y", L"Z", {0, 0, 0});
    const D3DXVECTOR3 maxPos = childVector(element, L"MAXPOS", L"X", L"Y", L"Z", {0, 0, 0});
    const D3DXVECTOR3 minScale = childVector(element, L"MINSCALE", L"X", L"Y", L"Z", {1, 1, 1});
    const D3DXVECTOR3 maxScale = childVector(element, L"MAXSCALE", L"X", L"Y", L"Z", {1, 1, 1});
    const D3DXVECTOR3 minRot = childVector(element, L"MINROT", L"YAW", L"PITCH", L"ROLL", {0, 0, 0});
    const D3DXVECTOR3 maxRot = childVector(element, L"MAXROT", L"YAW", L"PITCH", L"ROLL", {0, 0, 0});
    for (unsigned i = 0; i < count; ++i) {
        D3DXVECTOR3 position;
        position.x = randomRanged(minPos.x, maxPos.x);
        position.y = randomRanged(minPos.y, maxPos.y);
        position.z = randomRanged(minPos.z, maxPos.z);
        const D3DXVECTOR3 scale = randomScale(minScale, maxScale, symmetric);
        D3DXVECTOR3 angles;
        angles.x = randomRanged(minRot.x, maxRot.x);
        angles.y = randomRanged(minRot.y, maxRot.y);
        angles.z = randomRanged(minRot.z, maxRot.z);
        BaseObjekt& source = *sources[chooseSource(sources, nullptr)].object;
        BaseObjekt* clone = makeInstance(source);
        if (!clone) break;
        clone->setPosition(position);
        // The drawn scale is set as it is, not multiplied with the clone's own, unlike the
        // placement on trees.
        clone->setScale(scale);
        clone->setRotationYawPitchRoll(angles);
        registerInstance(source, clone, result);
    }
    return result;
}

std::vector<BaseObjekt*> ObjektManager::placeOnForest(const std::vector<ArrangementSource>& sources,
                                                      const XMLNode& element) {
    std::vector<BaseObjekt*> result;
    std::wstring forestName;
    readText(element, L"BAUMOBJEKT", forestName);
    // An unknown name and an object of another type both end as null here, and the element then
    // places nothing.
    auto* forest = dynamic_cast<BaumObjekt*>(findObjekt(forestName));
    if (!forest) return result;
    int wanted = -1;
    readInt(element, L"ANZAHL", wanted);
    float scaleFactor = 1.0f;
    readFloat(element, L"SCALE_FAKTOR", scaleFactor);
    bool randomInstance = true;
    readBool(element, L"RANDOM_INSTANCE", randomInstance);
    // With all trees wanted there is nothing to pick, so they are taken in list order and no draws
    // are spent on it.
    if (wanted == -1) randomInstance = false;
    // Switched off, the tree's scale.w serves as the source index: with three sources 1.0 takes
    // the second and 9.0 the last. It is limited to a million either way before the conversion,
    // because a float too large for the integer type has no defined result.
    bool randomTree = true;
    readBool(element, L"RANDOM_TREE", randomTree);
    std::vector<TreePlacement> trees = forest->getAllTrees();
    // The cast turns -1 into 4294967295, so the minimum is the number of trees; other negative
    // values act the same way. An ANZAHL of 0 places nothing.
    size_t count = std::min<size_t>(trees.size(), static_cast<unsigned>(wanted));
    if (count > maxCopiesPerElement) {
        logWarning(L"OBJEKT_ANORDNUNG: TREE auf " + std::to_wstring(maxCopiesPerElement) + L" begrenzt");
        count = maxCopiesPerElement;
    }
    for (size_t i = 0; i < count; ++i) {
        TreePlacement tree;
        if (randomInstance) {
            // Picks without repetition by removing the chosen tree from the local list. The
            // remainder cannot divide by zero: count is at most the starting size and each round
            // removes one, so at least one tree is left.
            const size_t index = static_cast<unsigned>(platform::runtimeRand()) % trees.size();
            tree = trees[index];
            trees.erase(trees.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            tree = trees[i];
        }
        // The type index chooses without a draw.
        const size_t sourceIndex = randomTree ? chooseSource(sources, nullptr)
                                              : clampedSourceIndex(sources.size(), static_cast<long long>(std::clamp(
                                                                                       tree.scale.w, -1e6f, 1e6f)));
        BaseObjekt& source = *sources[sourceIndex].object;
        BaseObjekt* clone = makeInstance(source);
        if (!clone) break;
        clone->setPosition(D3DXVECTOR3(tree.position.x, tree.position.y, tree.position.z));
        const D3DXVECTOR3 base = clone->getScale();
        // Three scales multiply: a clone at 2 on a tree at 1.5 with SCALE_FAKTOR 0.5 ends at 1.5.
        clone->setScale(D3DXVECTOR3(base.x * tree.scale.x * scaleFactor, base.y * tree.scale.y * scaleFactor,
                                    base.z * tree.scale.z * scaleFactor));
        // position.w holds the tree's yaw; pitch and roll are zero, so copies stand upright.
        clone->setRotationYawPitchRoll(D3DXVECTOR3(tree.position.w, 0, 0));
        // Follows the steps of registerInstance, but sets the mark and source name before the copy
        // reaches the scene graph. A refused copy is passed over and the next tree is tried.
        if (!addObjekt(clone, true)) continue;
        result.push_back(clone);
        clone->instanceMark = true;
        // This is the forest's name, not that of the object that was cloned.
        clone->sourceName = forest->getName();
        if (source.getSceneGraph())
            if (SceneGraph* graph = engineSceneGraph()) graph->addObjekt(*clone, true);
    }
    return result;
}

} // namespace Velkor
