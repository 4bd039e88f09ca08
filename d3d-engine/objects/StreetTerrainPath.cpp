#include "StreetTerrainPath.h"

#include "BaseObjekt.h"
#include "Engine.h"
#include "HeightMap.h"
#include "Logger.h"
#include "ObjektManager.h"
#include "ObjektMarkup.h"
#include "Spline.h"
#include "SplineManager.h"

#include <algorithm>
#include <cmath>

namespace Velkor {
namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kThreeHalfPi = 4.712389f;
constexpr float kPi = 3.14159265f;

struct FlagWord {
    const wchar_t* word;
    uint32_t bits;
    bool set;
};

const FlagWord kFlagWords[] = {
    {L"CATMULL", STREET_CATMULL_XZ | STREET_CATMULL_Y, true},
    {L"CATMULL_XZ", STREET_CATMULL_XZ, true},
    {L"CATMULL_Y", STREET_CATMULL_Y, true},
    {L"TERRAIN_PLACING", STREET_TERRAIN_PLACING, true},
    {L"TERRAIN_CREATION", STREET_TERRAIN_CREATION, true},
    {L"TERRAIN", STREET_TERRAIN_CREATION | STREET_TERRAIN_PLACING, true},
    {L"CHANGE", STREET_CHANGE, true},
    {L"SMOOTH", STREET_SMOOTH, true},
    {L"DONT_CHANGE", STREET_CHANGE, false},
    {L"NO_TERRAIN", STREET_TERRAIN_CREATION | STREET_TERRAIN_PLACING, false},
    {L"NO_TERRAIN_PLACING", STREET_TERRAIN_PLACING, false},
    {L"NO_TERRAIN_CREATION", STREET_TERRAIN_CREATION, false},
};

// Text items of an element in document order.
template <typename Visit>
void forEachTextItem(const XMLNode& element, Visit visit) {
    for (unsigned i = 0; i < element.getPropertyCount(); ++i)
        if (const XMLProperty* item = element.getProperty(i)) visit(item->getValue());
}

// A step that is no positive number falls back to the default step.
float usableStep(float step, float fallback) { return std::isfinite(step) && step > 0 ? step : fallback; }

// A parameter extent of 0 would divide by zero: it reads as 1.
float usableExtent(float extent, const wchar_t* key) {
    if (std::isfinite(extent) && extent != 0) return extent;
    logWarning(std::wstring(L"Strasse: ") + key + L" 0 gilt als 1");
    return 1;
}

bool coversAny(uint32_t mask, uint32_t channels) { return (mask & channels) != 0; }

// Whether the last slot of a spline point that covers the channels is linear.
bool lastCoveringSlotIsLinear(const SplinePoint& point, uint32_t channels) {
    int type = -1;
    for (int slot = 0; slot < kSplineSlotCount; ++slot)
        if (coversAny(point.channelMask[slot], channels)) type = point.interpolationType[slot];
    return type == SPLINE_INTERPOLATE_LINEAR || type == SPLINE_INTERPOLATE_LINEAR_PLUS;
}

} // namespace

uint32_t StreetTerrainPath::maxSamples = StreetTerrainPath::kMaxSamples;
uint32_t StreetTerrainPath::maxTerrainChanges = StreetTerrainPath::kMaxTerrainChanges;

float streetYawOf(const D3DXVECTOR3& direction) {
    D3DXVECTOR3 unit;
    D3DXVec3Normalize(&unit, &direction);
    float heading;
    if (unit.x > 0)
        heading = std::atan(unit.z / unit.x);
    else if (unit.x < 0)
        heading = std::atan(unit.z / unit.x) + kPi;
    else
        heading = unit.z < 0 ? kThreeHalfPi : kHalfPi;
    return kHalfPi - heading;
}

void StreetPathPoint::readFromXml(const XMLNode& element, float defaultStep) {
    readInt(element, L"IS_PARAM", isParam);
    const bool parameters = (isParam & 1) != 0;
    if (const XMLAttribute* x = element.findAttribute(L"X")) (parameters ? paramX : position.x) = markupCoordinate(*x);
    if (const XMLAttribute* z = element.findAttribute(L"Z")) (parameters ? paramZ : position.z) = markupCoordinate(*z);
    if (const XMLAttribute* y = element.findAttribute(L"Y")) position.y = markupCoordinate(*y);
    if (readFloat(element, L"INTERPOL_DISTANCE", interpolDistance))
        interpolDistance = usableStep(interpolDistance, defaultStep);
    if (const XMLAttribute* scaleValue = element.findAttribute(L"SCALE")) scale = markupCoordinate(*scaleValue);
    forEachTextItem(element, [&](const std::wstring& word) {
        for (const FlagWord& flag : kFlagWords) {
            if (word != flag.word) continue;
            flags = flag.set ? (flags | flag.bits) : (flags & ~flag.bits);
        }
    });
}

void StreetTerrainPath::clear() {
    terrainName_.clear();
    samples_.clear();
    points_.clear();
}

HeightMap* StreetTerrainPath::findHeightMap() const {
    if (terrainName_.empty()) return nullptr;
    ObjektManager* manager = VelkorEngine::instance().getObjektManager();
    BaseObjekt* terrain = manager ? manager->findObjekt(terrainName_) : nullptr;
    return dynamic_cast<HeightMap*>(terrain);
}

void StreetTerrainPath::changeTerrain(HeightMap& terrain, const D3DXVECTOR3& point) {
    if (terrainChanges_ >= maxTerrainChanges) {
        if (terrainChanges_ == maxTerrainChanges) {
            logWarning(L"Strasse: mehr als " + std::to_wstring(maxTerrainChanges) + L" Geländeänderungen ausgelassen");
            ++terrainChanges_; // logged once
        }
        return;
    }
    ++terrainChanges_;
    terrain.changeHeight(point, changeRadius_, changeFalloff_);
}

void StreetTerrainPath::readSplinePoints(const std::wstring& splineName, const XMLNode* defaults) {
    const Spline* spline = VelkorEngine::instance().getSplineManager().findSpline(splineName);
    if (!spline) return;
    for (const SplinePoint& source : spline->getControlPoints()) {
        StreetPathPoint point;
        point.interpolDistance = distInterpol_;
        if (defaults) point.readFromXml(*defaults, distInterpol_);
        point.interpolDistance = distInterpol_;
        point.flags &= ~(STREET_CATMULL_XZ | STREET_CATMULL_Y);
        point.position = source.position;
        point.paramX = source.position.x;
        point.paramZ = source.position.z;
        if (!lastCoveringSlotIsLinear(source, SPLINE_POS_X | SPLINE_POS_Z)) point.flags |= STREET_CATMULL_XZ;
        if (!lastCoveringSlotIsLinear(source, SPLINE_POS_Y)) point.flags |= STREET_CATMULL_Y;
        points_.push_back(point);
    }
}

void StreetTerrainPath::readFromXml(const XMLNode& element) {
    readText(element, L"TERRAIN", terrainName_);
    readFloat(element, L"CHANGE_RADIUS", changeRadius_);
    if (readFloat(element, L"CHANGE_FALLOFF", changeFalloff_) && !(changeFalloff_ >= 0 && changeFalloff_ <= 1))
        logWarning(L"STREET_SPLINE: CHANGE_FALLOFF " + std::to_wstring(changeFalloff_) +
                   L" is held to 0..1 where the terrain changes");
    if (readFloat(element, L"DIST_INTERPOL", distInterpol_)) distInterpol_ = usableStep(distInterpol_, 1.0f);
    if (readFloat(element, L"PARAM_S_X", paramScaleX_)) paramScaleX_ = usableExtent(paramScaleX_, L"PARAM_S_X");
    if (readFloat(element, L"PARAM_S_Y", paramScaleY_)) paramScaleY_ = usableExtent(paramScaleY_, L"PARAM_S_Y");

    const XMLNode* defaults = element.findChild(L"DEFAULT");
    bool anyControlPoint = false;
    for (const XMLNode* child : element.children) {
        if (!child || child->name != L"CONTROLLPOINT") continue;
        anyControlPoint = true;
        StreetPathPoint point;
        point.interpolDistance = distInterpol_;
        if (defaults) point.readFromXml(*defaults, distInterpol_);
        point.interpolDistance = distInterpol_;
        point.readFromXml(*child, distInterpol_);
        points_.push_back(point);
    }
    std::wstring splineName;
    if (!anyControlPoint && readText(element, L"CREATE_FROM_SPLINE", splineName)) readSplinePoints(splineName, defaults);

    for (const XMLNode* child : element.children) {
        if (!child || child->name != L"PARAM_GROUP") continue;
        const XMLAttribute* indices = child->findAttribute(L"CONTROL_POINTS");
        if (!indices) continue;
        XMLProperty list(indices->getValue());
        const XMLValueList items = list.splitValue(L' ');
        for (const XMLProperty* item : items.items) {
            if (!item || item->getValue().empty()) continue; // doubled blanks
            const double index = item->asDouble();
            if (index >= 0 && index < static_cast<double>(points_.size()))
                points_[static_cast<size_t>(index)].readFromXml(*child, distInterpol_);
        }
    }
    forEachTextItem(element, [&](const std::wstring& word) {
        if (word == L"LOOP") flags_ |= STREET_PATH_LOOP;
        if (word == L"CAP_START") flags_ |= STREET_PATH_CAP_START;
        if (word == L"CAP_END") flags_ |= STREET_PATH_CAP_END;
        if (word == L"CAP_START_END") flags_ |= STREET_PATH_CAP_START | STREET_PATH_CAP_END;
    });

    if (HeightMap* terrain = findHeightMap()) {
        for (StreetPathPoint& point : points_) {
            if (!(point.isParam & 1)) continue;
            D3DXVECTOR3 surface;
            terrain->positionAtParam(D3DXVECTOR2(point.paramX / paramScaleX_, point.paramZ / paramScaleY_), surface);
            point.position.x = surface.x;
            point.position.z = surface.z;
            if (point.isParam & 2) point.position.y = surface.y;
        }
    }
    addPhantoms();
}

// The phantom and step rules need two points; a shorter path stays unsampled.
void StreetTerrainPath::addPhantoms() {
    const size_t count = points_.size();
    if (count < 2) {
        if (count == 1) logWarning(L"Strasse: Pfad mit einem Punkt bleibt leer");
        return;
    }
    const StreetPathPoint first = points_[0], second = points_[1];
    const StreetPathPoint last = points_[count - 1], beforeLast = points_[count - 2];
    if (flags_ & STREET_PATH_LOOP) {
        points_.insert(points_.begin(), last);
        points_.push_back(first);
        points_.push_back(second);
    } else {
        StreetPathPoint front = first, back = last;
        front.position = first.position * 2.0f - second.position;
        back.position = last.position * 2.0f - beforeLast.position;
        points_.insert(points_.begin(), front);
        points_.push_back(back);
    }
    for (size_t i = 0; i + 1 < points_.size(); ++i) {
        const D3DXVECTOR3 gap = points_[i + 1].position - points_[i].position;
        const double steps = static_cast<double>(D3DXVec3Length(&gap)) / points_[i].interpolDistance;
        // Held to the sample budget: a tiny step on a long segment would
        // otherwise ask for billions of samples.
        points_[i].steps = std::isfinite(steps) ? static_cast<uint32_t>(std::min(steps, double(maxSamples))) : 0;
    }
}

void StreetTerrainPath::sample() {
    samples_.clear();
    cut_ = false;
    terrainChanges_ = 0;
    if (points_.size() < 4) return;
    HeightMap* terrain = findHeightMap();
    bool terrainChanged = false;
    const size_t pointCount = points_.size();
    for (size_t k = 1; k + 3 <= pointCount && !cut_; ++k) {
        const StreetPathPoint& from = points_[k];
        const StreetPathPoint& to = points_[k + 1];
        const uint32_t segmentSamples = std::max<uint32_t>(from.steps, 1);
        const size_t segmentStart = samples_.size();
        for (uint32_t w = 0; w < segmentSamples; ++w) {
            if (samples_.size() >= maxSamples) {
                cut_ = true;
                logWarning(L"Strasse: Pfad nach " + std::to_wstring(maxSamples) + L" Stützpunkten gekürzt");
                break;
            }
            const float f = static_cast<float>(w) / static_cast<float>(segmentSamples);
            D3DXVECTOR3 curve;
            D3DXVec3CatmullRom(&curve, &points_[k - 1].position, &from.position, &to.position,
                               &points_[k + 2].position, f);
            const D3DXVECTOR3 line = from.position + (to.position - from.position) * f;
            const bool curveXZ = (from.flags & STREET_CATMULL_XZ) != 0;
            const bool curveY = (from.flags & STREET_CATMULL_Y) != 0;
            StreetPathSample sample;
            sample.position = D3DXVECTOR3(curveXZ ? curve.x : line.x, curveY ? curve.y : line.y,
                                          curveXZ ? curve.z : line.z);
            sample.pathPoint = static_cast<uint32_t>(k);
            if (terrain) {
                if (from.flags & STREET_CHANGE) {
                    changeTerrain(*terrain, sample.position);
                    terrainChanged = true;
                }
                if (from.flags & STREET_TERRAIN_CREATION) sample.position.y = terrain->heightAtWorld(sample.position);
            }
            samples_.push_back(sample);
        }
        const size_t taken = samples_.size() - segmentStart;
        for (size_t j = 0; j < taken; ++j)
            samples_[segmentStart + j].scale =
                from.scale + (to.scale - from.scale) * static_cast<float>(j) / static_cast<float>(taken);
    }
    const bool loop = (flags_ & STREET_PATH_LOOP) != 0;
    if (loop && !samples_.empty()) samples_.push_back(samples_.front());

    const size_t count = samples_.size();
    // A loop's first and closing samples share one heading across the seam;
    // headings of their own would leave a wedge-shaped crack there.
    D3DXVECTOR3 seam(0, 0, 0);
    if (loop && count >= 3) seam = samples_[1].position - samples_[count - 2].position;
    const bool seamHeading = D3DXVec3Length(&seam) > 0;
    for (size_t i = 0; i < count; ++i) {
        D3DXVECTOR3 direction(0, 0, 0);
        if (count >= 2) {
            if (seamHeading && (i == 0 || i + 1 == count))
                direction = seam;
            else if (i == 0)
                direction = samples_[1].position - samples_[0].position;
            else if (i + 1 == count)
                direction = loop ? samples_[0].position - samples_[count - 2].position
                                 : samples_[count - 1].position - samples_[count - 2].position;
            else
                direction = samples_[i + 1].position - samples_[i - 1].position;
        }
        samples_[i].yaw = streetYawOf(direction);
        if (i == 0) {
            samples_[i].distance = 0;
        } else {
            const D3DXVECTOR3 step = samples_[i].position - samples_[i - 1].position;
            samples_[i].distance = samples_[i - 1].distance + D3DXVec3Length(&step);
        }
    }
    if (terrainChanged && terrain) terrain->commitChanges();
}

} // namespace Velkor
