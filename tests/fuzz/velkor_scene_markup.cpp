// Sun descriptions, attach points and flag markup from arbitrary bytes: read,
// written back, and the sun run through the day; no value may come out NaN.
#include "AttachPoint.h"
#include "ImageEncode.h"
#include "Logger.h"
#include "Primitives.h"
#include "SunLightSystem.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

// Stops the run on infinities as well as on NaN.
void finite(float value) {
    if (!std::isfinite(value)) std::abort();
}

// Samples some components of each current value rather than all of them, for the sun itself and
// for each cloud record.
void checkSun(const Velkor::SunLightSystem& sun) {
    finite(static_cast<float>(sun.linearFactor));
    finite(static_cast<float>(sun.easedFactor));
    for (float v : {sun.currentDirection.x, sun.currentDirection.y, sun.currentDirection.z, sun.currentDiffuse.r,
                    sun.currentDiffuse.a, sun.currentAmbient.g, sun.currentIntensity, sun.currentUserParams.w})
        finite(v);
    for (const Velkor::SunCloudRecord& cloud : sun.clouds) {
        finite(cloud.currentColour.r);
        finite(cloud.currentDensity[1]);
        finite(cloud.currentSpeed);
    }
}

// Reads an attach point, checks its matrix, writes it and reads the written form back. The flags
// are read from the same node although it was not written for them.
void checkAttachPoint(const Velkor::XMLNode& node) {
    Velkor::AttachPoint point(node);
    for (const auto& row : point.getLocalMatrix().m)
        for (float v : row) finite(v);
    Velkor::XMLNode written(L"ATTACH");
    point.writeToXml(written);
    Velkor::AttachPoint again(written);
    Velkor::FlagSet32 flags;
    flags.readFromXml(node);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Velkor::Logger::instance().setQuiet(true);
    if (size > 1 << 16) return 0;
    Velkor::platform::DDSImage image;
    // Tries the raw bytes as a DDS image before the markup is parsed, so input that is not markup
    // still exercises this reader.
    Velkor::platform::readDDS(std::vector<uint8_t>(data, data + size), image);
    Velkor::XMLNode root;
    if (!Velkor::loadXMLNode(root, Velkor::decodeMarkupBytes(reinterpret_cast<const char*>(data), size), 1)) return 0;
    checkAttachPoint(root);
    for (const Velkor::XMLNode* child : root.children) checkAttachPoint(*child);

    Velkor::SunLightSystem sun;
    sun.readFromXml(root);
    // Checks the state left by reading alone, before any time has been set.
    checkSun(sun);
    // Covers hours 0, 5, 10, 15 and 20. The other two arguments grow to 140 and 260, so values
    // beyond 59 are passed as well.
    for (int hour = 0; hour < 24; hour += 5) {
        sun.setTime(hour, hour * 7, hour * 13);
        checkSun(sun);
    }
    return 0;
}
