#pragma once
// Named curves through control points whose fifteen float channels
// (position, direction, normal, binormal, user data) are interpolated by
// per-point slots, so one curve can mix Catmull-Rom positions with linear
// user data. Built from markup, averaged from two others or imported from a
// shape text file.

#include "D3DXMath.h"
#include "NamedObject.h"
#include "Primitives.h"
#include "XMLNode.h"
#include "sigslot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkor {

class Spline;
struct SplinePoint;

enum SplineChannel : uint32_t {
    SPLINE_POS_X = 1u << 0, SPLINE_POS_Y = 1u << 1, SPLINE_POS_Z = 1u << 2,
    SPLINE_DIR_X = 1u << 3, SPLINE_DIR_Y = 1u << 4, SPLINE_DIR_Z = 1u << 5,
    SPLINE_NORM_X = 1u << 6, SPLINE_NORM_Y = 1u << 7, SPLINE_NORM_Z = 1u << 8,
    SPLINE_BINORM_X = 1u << 9, SPLINE_BINORM_Y = 1u << 10, SPLINE_BINORM_Z = 1u << 11,
    SPLINE_USERDATA_X = 1u << 12, SPLINE_USERDATA_Y = 1u << 13, SPLINE_USERDATA_Z = 1u << 14,
    SPLINE_POS = 0x0007u, SPLINE_DIR = 0x0038u, SPLINE_NORM = 0x01C0u, SPLINE_BINORM = 0x0E00u,
    SPLINE_USERDATA = 0x7000u, SPLINE_ALL_CHANNELS = 0x7FFFu
};

enum SplineInterpolationType : int32_t {
    SPLINE_INTERPOLATE_NONE = 0,
    SPLINE_INTERPOLATE_LINEAR = 1,
    SPLINE_INTERPOLATE_LINEAR_PLUS = 2,
    SPLINE_INTERPOLATE_CATMULL = 3,
    SPLINE_INTERPOLATE_CATMULL_PLUS = 4
};

// Bits of a channel word ("POS_X", "POS", ...); 0 for any other word.
uint32_t splineChannelBits(const std::wstring& word);

using SplineInterpolator = SplinePoint (*)(const Spline& spline, float t, float param);

constexpr int kSplineChannelCount = 15;
constexpr int kSplineSlotCount = 15;

struct SplinePoint {
    D3DXVECTOR3 position{0, 0, 0};
    D3DXVECTOR3 direction{0, 0, 1};
    D3DXVECTOR3 normal{0, 1, 0};
    D3DXVECTOR3 binormal{1, 0, 0};
    D3DXVECTOR3 userData{1, 1, 1};
    FlagSet32 flags;
    SplineInterpolator interpolator[kSplineSlotCount] = {};
    int32_t interpolationType[kSplineSlotCount] = {};
    uint32_t channelMask[kSplineSlotCount] = {};
    float param[kSplineSlotCount] = {};

    SplinePoint();
    float channel(int index) const;
    void setChannel(int index, float value);
    // Applies one point element: only what it names changes.
    void readFromXml(const XMLNode& element);
};

class Spline : public NamedObject {
public:
    Spline();
    explicit Spline(const XMLNode& element);
    Spline(const Spline& other);
    Spline& operator=(const Spline& other);
    ~Spline() override;

    Spline cloneInto() const { return Spline(*this); }

    static void resetPoint(SplinePoint& point);
    void rebuild();
    void reload();

    std::vector<SplinePoint>& getControlPoints() { return points_; }
    const std::vector<SplinePoint>& getControlPoints() const { return points_; }
    const std::vector<SplinePoint>& getPhantomsBefore() const { return phantomsBefore_; }
    const std::vector<SplinePoint>& getPhantomsAfter() const { return phantomsAfter_; }
    float getLength() const { return length_; }
    bool isLoop() const { return loop_; }
    bool isAverage() const { return average_; }
    bool isReloadable() const { return reloadable_; }
    const XMLNode& getDefinition() const { return definition_; }

    const SplinePoint* pointAt(int index) const;
    SplinePoint evaluateAt(float t) const;
    float paramToDistance(const float& t) const;
    float distanceToParam(const float& distance) const;
    // The curve point nearest to (x, z) on the ground plane, sampled every step.
    bool nearestPoint(float x, float z, float& param, float& distance, const float& step) const;
    // The ground-plane walk of nearestPoint, evaluated once for many queries.
    struct GroundSamples {
        float step = 0;
        std::vector<float> params, x, z;
    };
    bool sampleGround(const float& step, GroundSamples& samples) const;
    static bool nearestOnGround(const GroundSamples& samples, float x, float z, float& param, float& distance);

    static SplinePoint interpolateNone(const Spline& spline, float t, float param);
    static SplinePoint interpolateLinear(const Spline& spline, float t, float param);
    static SplinePoint interpolateLinearPlus(const Spline& spline, float t, float param);
    static SplinePoint interpolateCatmull(const Spline& spline, float t, float param);
    static SplinePoint interpolateCatmullPlus(const Spline& spline, float t, float param);

    sigslot::signal1<Spline&> changed;

    // Averaging elements inside averaging elements deeper than this are refused.
    static constexpr int kMaxAverageDepth = 8;
    // Points an averaged spline may ask for.
    static constexpr uint32_t kMaxAveragePoints = 16384;

private:
    Spline(const XMLNode& element, int averageDepth);
    void buildFromMarkup(const XMLNode& element, int averageDepth);
    bool buildAverage(const XMLNode& averaging, int averageDepth);
    void importShape(const XMLNode& element, const XMLNode* defaults);
    void computeDirections();
    void computeFrames();

    std::vector<SplinePoint> points_;
    std::vector<SplinePoint> phantomsBefore_;
    std::vector<SplinePoint> phantomsAfter_;
    float length_ = 0;
    bool loop_ = false;
    bool average_ = true;
    bool reloadable_ = false;
    XMLNode definition_;
};

// Applies the vertex lines of a shape text to points (see Spline markup).
struct ShapeImportSettings {
    D3DXVECTOR3 factor{1, 1, 1};
    D3DXVECTOR3 offset{0, 0, 0};
    std::wstring shapeName; // empty: every shape
    bool useShape = false;
    bool interpolatedToo = false;
};
void importShapeText(const std::wstring& text, const ShapeImportSettings& settings, const XMLNode* defaults,
                     std::vector<SplinePoint>& points);

} // namespace Velkor
