#pragma once
// The time of day of the 3D scene: a day of a set length in four phases
// (night, morning, midday, evening), each with a light direction, diffuse
// and ambient colour, intensity and four free values. For the time of day
// the system finds the phase, blends every value towards the next phase and
// signals the result. Time moves only on command.

#include "ConsoleCommand.h"
#include "D3DXMath.h"
#include "NamedObject.h"

#include <vector>

namespace Velkor {

class TextureCube;
class SunObjekt;

struct SunCloudRecord {
    SunObjekt* sunObject = nullptr; // one reference; nothing in the files binds one
    D3DXCOLOR colour[4];
    float density[4][2] = {};
    float speed[4] = {};
    D3DXCOLOR currentColour;
    float currentDensity[2] = {};
    float currentSpeed = 0;
};

// What the day cycle does with a record's sun object: hand it the record's
// current values, and drop the reference. The sky object's library fills
// these in; the scene library cannot see that class.
struct SunObjectHooks {
    void (*handOver)(SunObjekt& sun, const SunCloudRecord& record) = nullptr;
    void (*release)(SunObjekt& sun) = nullptr;
};
SunObjectHooks& sunObjectHooks();

class SunLightSystem : public NamedObject, public ConsoleCommandReceiver {
public:
    enum Phase { NACHT = 0, MORGEN, MITTAG, ABEND };
    static constexpr double kMaxExponent = 1000;

    SunLightSystem();
    ~SunLightSystem() override;

    // Each value brought into range without carry (hour mod 24, minute and
    // second mod 60), then the time of day set and the values updated.
    void setTime(int hour, int minute, int second);
    void update();
    void readFromXml(const XMLNode& node) override;

    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;

    sigslot::signal0 changed;

    // Per phase, in the order of Phase.
    D3DXVECTOR3 direction[4];
    D3DXCOLOR diffuse[4], ambient[4];
    float intensity[4] = {1, 1, 1, 1};
    D3DXVECTOR4 userParams[4];
    double phaseStart[4] = {0, 0.25, 0.5, 0.75};
    double colourExponent[4] = {4, 4, 4, 4};

    // The blended result.
    D3DXVECTOR3 currentDirection;
    D3DXCOLOR currentDiffuse, currentAmbient;
    float currentIntensity = 1;
    D3DXVECTOR4 currentUserParams;

    double time = 0;       // seconds into the day
    double dayLength = 60; // seconds per day
    double dayFraction = 0;
    int currentPhase = 0, nextPhase = 1;
    double linearFactor = 0, easedFactor = 0;

    TextureCube* skyMap = nullptr;
    TextureCube* backgroundMap = nullptr;
    TextureCube* environmentMap = nullptr;
    std::vector<SunCloudRecord> clouds;

private:
    void readPhase(int phase, const XMLNode& node);
    // Drops every record with the reference to its sun object.
    void releaseCloudRecords();
};

} // namespace Velkor
