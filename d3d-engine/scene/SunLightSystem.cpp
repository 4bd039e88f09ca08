/*
 * Computes the light of a day from four phases that follow each other in a ring, blending
 * direction, colours, intensity, user parameters and clouds from the current phase to the next.
 * XML and console commands change the settings or the time; update() turns time into a day
 * fraction, finds the phase, works out the weights and fills the current values. It then hands
 * each cloud with a sun object to the hook, if one is set, and emits changed last, when the
 * results are complete. The cube maps are held by reference and released in the destructor.
 */
#include "SunLightSystem.h"

#include "AttachPoint.h"
#include "EngineManagers.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace Velkor {

namespace {

const wchar_t* const kPhaseNames[4] = {L"NACHT", L"MORGEN", L"MITTAG", L"ABEND"};
constexpr float kByte = 0.003921569f;

// Takes alpha from the top byte, then red, green and blue: 0xFF804000 becomes alpha 1, red about
// 0.5, green about 0.25 and blue 0.
D3DXCOLOR colourOf(uint32_t argb) {
    return D3DXCOLOR(((argb >> 16) & 0xFF) * kByte, ((argb >> 8) & 0xFF) * kByte, (argb & 0xFF) * kByte,
                     ((argb >> 24) & 0xFF) * kByte);
}

D3DXCOLOR blend(const D3DXCOLOR& a, const D3DXCOLOR& b, float w) {
    return D3DXCOLOR(a.r + (b.r - a.r) * w, a.g + (b.g - a.g) * w, a.b + (b.b - a.b) * w, a.a + (b.a - a.a) * w);
}

// The remainder of a negative number is negative in C++, hence the second step: -1 with range 24
// gives -1 + 24 = 23.
int wrap(int value, int range) { return ((value % range) + range) % range; }

// Goes through a float, so the double has only float precision; out keeps its value when the read
// fails.
bool readDouble(const XMLNode& node, const wchar_t* name, double& out) {
    float value;
    if (!readFloatAttribute(node, name, value)) return false;
    out = value;
    return true;
}

// Without the attribute the held map stays. With it the old reference is given up, and a name that
// is not found leaves the slot null.
void holdCube(TextureCube*& slot, const XMLNode& node, const wchar_t* key) {
    const XMLAttribute* attribute = node.findAttribute(key);
    if (!attribute) return;
    if (slot) slot->decRefCount();
    slot = D3DInterface::instance().getTextureManager().findTextureCube(attribute->getValue());
    if (slot) slot->incRefCount();
}

} // namespace

SunLightSystem::SunLightSystem() {
    registerCommand(new ConsoleCommand(L"SUN_SetTime", 3, L"SUN_SetTime hour min sec;  Zum Ändern der Tageszeit!"));
    registerCommand(
        new ConsoleCommand(L"SUN_SetDayDuration", 1, L"SUN_SetDayDuration sec;  Zum Ändern der Tagesdauer!"));
    // These directions need not have unit length, as update() normalises the mix.
    direction[NACHT] = D3DXVECTOR3(0, -1, 0);
    direction[MORGEN] = D3DXVECTOR3(-1, 0, -1);
    direction[MITTAG] = D3DXVECTOR3(0, 1, 0);
    direction[ABEND] = D3DXVECTOR3(1, 0, 1);
    diffuse[NACHT] = D3DXCOLOR(0, 0, 0, 1);
    diffuse[MORGEN] = D3DXCOLOR(1, 213 / 255.0f, 112 / 255.0f, 1);
    diffuse[MITTAG] = D3DXCOLOR(1, 242 / 255.0f, 199 / 255.0f, 1);
    diffuse[ABEND] = D3DXCOLOR(1, 97 / 255.0f, 97 / 255.0f, 1);
    ambient[NACHT] = D3DXCOLOR(0, 0, 0, 1);
    for (int p = MORGEN; p <= ABEND; ++p) ambient[p] = D3DXCOLOR(0.4f, 0.4f, 0.4f, 1);
    update();
}

SunLightSystem::~SunLightSystem() {
    for (TextureCube** map : {&skyMap, &backgroundMap, &environmentMap})
        if (*map) (*map)->decRefCount();
    releaseCloudRecords();
}

void SunLightSystem::releaseCloudRecords() {
    for (SunCloudRecord& cloud : clouds)
        if (cloud.sunObject && sunObjectHooks().release) sunObjectHooks().release(*cloud.sunObject);
    clouds.clear();
}

SunObjectHooks& sunObjectHooks() {
    static SunObjectHooks hooks;
    return hooks;
}

// Each part wraps by itself without a carry, so minute 60 counts as 0 and the hour stays. With
// dayLength 1200, 6:30:00 is 23400 seconds, and 1200 * 23400 / 86400 gives a time of 325.
void SunLightSystem::setTime(int hour, int minute, int second) {
    const double seconds = (wrap(hour, 24) * 60.0 + wrap(minute, 60)) * 60.0 + wrap(second, 60);
    time = dayLength * seconds / 86400.0;
    // A day of length 0 cannot be divided by, so the fraction is set directly and update() leaves
    // it alone.
    if (dayLength == 0) {
        dayFraction = seconds / 86400.0;
        time = dayFraction;
    }
    update();
}

void SunLightSystem::update() {
    if (dayLength != 0) dayFraction = time / dayLength;
    const double f = dayFraction;
    // Phase 3 is the fallback because the test fails for a span that runs past midnight. With
    // starts 0, 0.25, 0.5 and 0.75, f = 0.9 lands here.
    int c = 3;
    for (int i = 0; i < 4; ++i)
        if (phaseStart[i] <= f && f <= phaseStart[(i + 1) % 4]) {
            c = i;
            break;
        }
    const int n = (c + 1) % 4;
    const double a = phaseStart[c];
    double b = phaseStart[n];
    // Moves the next start into the following day: for f = 0.9 above, b goes from 0 to 1 and u is
    // 0.15 / 0.25 = 0.6.
    if (a > b) b += 1;
    // Equal starts leave no room to move in: the phase stays at its start.
    // Starts out of order can put f outside a..b: held to the phase.
    double u = b != a ? (f - a) / (b - a) : 0.0;
    u = std::isfinite(u) ? std::clamp(u, 0.0, 1.0) : 0.0;
    currentPhase = c;
    nextPhase = n;
    linearFactor = u;

    const float lu = static_cast<float>(u);
    const D3DXVECTOR3 mixed = direction[c] + (direction[n] - direction[c]) * lu;
    D3DXVec3Normalize(&currentDirection, &mixed);

    const double exponent = colourExponent[c];
    // Phases 0 and 2 ease in and phases 1 and 3 ease out, so with an exponent above 1 the colours
    // linger around phases 0 and 2. For exponent 2 and u = 0.5 the weight is 0.25 in an even phase
    // and 0.75 in an odd one; exponent 1 is linear. The light direction uses the plain u instead.
    const double w = (c % 2 == 0) ? std::pow(u, exponent) : 1.0 - std::pow(1.0 - u, exponent);
    easedFactor = std::isfinite(w) ? w : 0.0;
    const float fw = static_cast<float>(easedFactor);
    currentDiffuse = blend(diffuse[c], diffuse[n], fw);
    currentAmbient = blend(ambient[c], ambient[n], fw);
    currentIntensity = intensity[c] + (intensity[n] - intensity[c]) * fw;
    currentUserParams = userParams[c] + (userParams[n] - userParams[c]) * fw;
    for (SunCloudRecord& cloud : clouds) {
        cloud.currentColour = blend(cloud.colour[c], cloud.colour[n], fw);
        for (int k = 0; k < 2; ++k)
            cloud.currentDensity[k] = cloud.density[c][k] + (cloud.density[n][k] - cloud.density[c][k]) * fw;
        cloud.currentSpeed = cloud.speed[c] + (cloud.speed[n] - cloud.speed[c]) * fw;
        // Called once the cloud's current values are filled in, so the hook gets this pass's
        // colour, density and speed.
        if (cloud.sunObject && sunObjectHooks().handOver) sunObjectHooks().handOver(*cloud.sunObject, cloud);
    }
    changed.emit();
}

// Attributes that are absent leave the phase as it was, so a node may list just what it changes.
void SunLightSystem::readPhase(int phase, const XMLNode& node) {
    if (const XMLNode* colours = node.findChild(L"COLORS")) {
        if (const XMLAttribute* d = colours->findAttribute(L"DIFFUSE")) diffuse[phase] = colourOf(d->asHex());
        if (const XMLAttribute* a = colours->findAttribute(L"AMBIENT")) ambient[phase] = colourOf(a->asHex());
    }
    if (const XMLNode* dir = node.findChild(L"LIGHTDIR")) {
        readFloatAttribute(*dir, L"X", direction[phase].x);
        readFloatAttribute(*dir, L"Y", direction[phase].y);
        readFloatAttribute(*dir, L"Z", direction[phase].z);
    }
    if (const XMLNode* user = node.findChild(L"USERPARAMS")) {
        readFloatAttribute(*user, L"X", userParams[phase].x);
        readFloatAttribute(*user, L"Y", userParams[phase].y);
        readFloatAttribute(*user, L"Z", userParams[phase].z);
        readFloatAttribute(*user, L"W", userParams[phase].w);
    }
    readDouble(node, L"TAG_PARAM", phaseStart[phase]);
    readFloatAttribute(node, L"INTENSITY", intensity[phase]);
    // Below 0 the blend would divide by zero at the phase start.
    if (readDouble(node, L"EXP_COLOR_LERP", colourExponent[phase]))
        colourExponent[phase] = std::clamp(colourExponent[phase], 0.0, kMaxExponent);
}

void SunLightSystem::readFromXml(const XMLNode& node) {
    holdCube(skyMap, node, L"SKY_MAP");
    holdCube(backgroundMap, node, L"BACKGROUND_MAP");
    holdCube(environmentMap, node, L"ENVIRONMENT_MAP");
    // Has to come before the clock is read, because setTime scales the time by dayLength.
    readDouble(node, L"TAGES_DAUER", dayLength);
    if (const XMLNode* clock = node.findChild(L"UHRZEIT")) {
        auto number = [clock](const wchar_t* key) {
            const XMLAttribute* a = clock->findAttribute(key);
            return a ? a->asInt() : 0;
        };
        setTime(number(L"STUNDE"), number(L"MINUTE"), number(L"SEKUNDE"));
    }
    for (int p = 0; p < 4; ++p)
        if (const XMLNode* phase = node.findChild(kPhaseNames[p])) readPhase(p, *phase);
    // New cloud records replace the old set as a whole, but a node without any CLOUD_PARAM keeps
    // the existing ones.
    if (node.findChild(L"CLOUD_PARAM")) releaseCloudRecords();
    for (const XMLNode* child : node.children) {
        if (child->name != L"CLOUD_PARAM") continue;
        SunCloudRecord cloud;
        for (int p = 0; p < 4; ++p) {
            const XMLNode* phase = child->findChild(kPhaseNames[p]);
            if (!phase) continue;
            if (const XMLAttribute* c = phase->findAttribute(L"COLOR")) cloud.colour[p] = colourOf(c->asHex());
            readFloatAttribute(*phase, L"SPEED", cloud.speed[p]);
            if (const XMLAttribute* d = phase->findAttribute(L"DENSITY")) {
                std::wistringstream numbers(d->getValue());
                for (int k = 0; k < 2; ++k) {
                    double value;
                    // Stops at the first text that is not a number: "0.5 x" sets the first density
                    // and leaves the second at its default.
                    if (!(numbers >> value)) break;
                    if (std::isfinite(value))
                        cloud.density[p][k] = static_cast<float>(std::clamp(value, -kMarkupLimit, kMarkupLimit));
                }
            }
        }
        clouds.push_back(cloud);
    }
}

void SunLightSystem::executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) {
    if (command.isNamed(L"SUN_SetTime")) {
        const int hour = typed.argAsInt(0), minute = typed.argAsInt(1), second = typed.argAsInt(2);
        setTime(hour, minute, second);
        // Repeats the numbers as typed, while setTime works with the wrapped ones.
        typed.reply = L"Tageszeit geändert auf:" + std::to_wstring(hour) + L":" + std::to_wstring(minute) + L":" +
                      std::to_wstring(second);
    } else if (command.isNamed(L"SUN_SetDayDuration")) {
        const double length = typed.argAsDouble(0);
        // Checked before the clamp, since std::clamp would let a NaN through.
        if (!std::isfinite(length)) {
            typed.reply = L"Tagesdauer ungültig: " + typed.argAsString(0);
            return;
        }
        const double clamped = std::clamp(length, -kMarkupLimit, kMarkupLimit);
        // Keeps the time of day when the length changes: 300 of 1200 is 0.25, so a new length of
        // 2400 gives 600. It divides by the old dayLength and so must run before the assignment
        // below. Coming from length 0, the time starts at 0.
        time = (dayLength != 0 ? time / dayLength : 0.0) * clamped;
        dayLength = clamped;
        update();
        std::wostringstream reply;
        reply << L"Tagesdauer geändert auf:" << clamped << L" sek";
        typed.reply = reply.str();
    }
}

} // namespace Velkor
