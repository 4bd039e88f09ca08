// Clipmap terrain figures: creating the default levels over 3-octave noise,
// and the per-frame cost of a viewer walking one cell per frame (frames with
// whole-window refills left out). One key=value line.
#include "ClipmapGeometry.h"
#include "Logger.h"
#include "Parameter.h"
#include "RecordingDevice.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Velkor;
using Clock = std::chrono::steady_clock;

namespace {

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

} // namespace

int main() {
    Logger::instance().setQuiet(true);
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    XMLNode element;
    loadXMLNode(element, L"<PARAMETER TYPE=\"PERLIN\" ANZAHL=\"3\" SEED=\"7\" SCALE=\"16 16\"/>", 1);
    std::unique_ptr<Parameter> noise(createParameter(element));

    double createBest = 1e30;
    std::unique_ptr<ClipmapGeometry> geometry;
    for (int run = 0; run < 3; ++run) {
        geometry = std::make_unique<ClipmapGeometry>();
        const Clock::time_point start = Clock::now();
        if (!geometry->init(nullptr, noise.get(), ClipmapGeometry::BorderClamp, 5, 127, 1024)) {
            std::printf("clip_create_ms=failed\n");
            return 1;
        }
        createBest = std::min(createBest, millisecondsSince(start));
    }

    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const int frames = 4096;
    double total = 0, worst = 0;
    int counted = 0;
    for (int frame = 1; frame <= frames; ++frame) {
        const unsigned refillsBefore = geometry->wholeRefills();
        const Clock::time_point start = Clock::now();
        geometry->update(static_cast<float>(frame) + 0.5f, 0, static_cast<float>(frame / 3) + 0.5f, identity);
        const double spent = millisecondsSince(start);
        if (geometry->wholeRefills() != refillsBefore) continue;
        total += spent;
        worst = std::max(worst, spent);
        ++counted;
    }
    std::printf("clipmap clip_create_ms=%.1f clip_walk_mean_ms=%.3f clip_walk_worst_ms=%.3f frames=%d\n", createBest,
                counted ? total / counted : 0.0, worst, counted);
    geometry.reset();
    platform::setRenderDevice(nullptr);
    return 0;
}
