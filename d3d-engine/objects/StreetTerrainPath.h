#pragma once
// The centre line of a street: control points given directly or taken from a
// registered spline, sampled into positions with heading, distance along the
// street and profile scale. While sampling it flattens the height-map terrain
// it names (CHANGE) or takes the terrain's heights (TERRAIN_CREATION).

#include "D3DXMath.h"
#include "XMLNode.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkor {

class HeightMap;

enum StreetPathFlags : uint32_t {
    STREET_CATMULL_XZ = 0x01,
    STREET_CATMULL_Y = 0x02,
    STREET_TERRAIN_CREATION = 0x04,
    STREET_TERRAIN_PLACING = 0x08,
    STREET_SMOOTH = 0x10,
    STREET_CHANGE = 0x20
};

enum StreetPathLoopFlags : uint32_t { STREET_PATH_LOOP = 0x01, STREET_PATH_CAP_START = 0x02, STREET_PATH_CAP_END = 0x04 };

struct StreetPathPoint {
    D3DXVECTOR3 position{0, 0, 0};
    float paramX = 0, paramZ = 0;
    uint32_t flags = 0;
    float interpolDistance = 1;
    uint32_t steps = 0;
    float scale = 1;
    int32_t isParam = 0;

    // Applies one path point element: only the keys it has change. A step
    // that is not positive takes defaultStep.
    void readFromXml(const XMLNode& element, float defaultStep);
};

struct StreetPathSample {
    D3DXVECTOR3 position{0, 0, 0};
    uint32_t pathPoint = 0; // index into the points; its flags govern the sample
    float yaw = 0;
    float distance = 0;
    float scale = 1;
};

class StreetTerrainPath {
public:
    // Samples one path may have in all; longer paths stop there (logged).
    static constexpr uint32_t kMaxSamples = 100000;
    static uint32_t maxSamples; // kMaxSamples unless a test lowers it
    // Terrain changes one sampling and the mesh built on it may make; each
    // may visit every vertex of a terrain, so a file cannot stall the load.
    static constexpr uint32_t kMaxTerrainChanges = 1u << 20;
    static uint32_t maxTerrainChanges; // kMaxTerrainChanges unless a test lowers it

    void clear();
    // Appends the points of a STREET_SPLINE element with their phantom points.
    void readFromXml(const XMLNode& element);
    // Rebuilds the samples; changes the terrain where the points ask for it.
    void sample();
    // The height map named by TERRAIN, or null.
    HeightMap* findHeightMap() const;
    // Flattens the terrain towards the point with the path's radius and
    // falloff while the budget since the last sampling lasts.
    void changeTerrain(HeightMap& terrain, const D3DXVECTOR3& point);

    const std::vector<StreetPathPoint>& getPoints() const { return points_; }
    const std::vector<StreetPathSample>& getSamples() const { return samples_; }
    const StreetPathPoint& pointOf(const StreetPathSample& sample) const { return points_[sample.pathPoint]; }
    uint32_t getFlags() const { return flags_; }
    const std::wstring& getTerrainName() const { return terrainName_; }
    float getDistInterpol() const { return distInterpol_; }
    float getChangeRadius() const { return changeRadius_; }
    float getChangeFalloff() const { return changeFalloff_; }
    // Whether the last sampling stopped at maxSamples.
    bool wasCut() const { return cut_; }

private:
    void readSplinePoints(const std::wstring& splineName, const XMLNode* defaults);
    void addPhantoms();

    std::vector<StreetPathPoint> points_;
    std::vector<StreetPathSample> samples_;
    uint32_t flags_ = 0;
    std::wstring terrainName_;
    float distInterpol_ = 1;
    float changeRadius_ = 5;
    float changeFalloff_ = 0;
    float paramScaleX_ = 1, paramScaleY_ = 1;
    bool cut_ = false;
    uint32_t terrainChanges_ = 0;
};

// yaw of the heading d: rotating +Z by it about Y gives the direction of d.
float streetYawOf(const D3DXVECTOR3& direction);

} // namespace Velkor
