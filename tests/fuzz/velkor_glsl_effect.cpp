// GLSL effect sources from arbitrary bytes: the uniforms they declare become
// parameters, which take values cut from the same bytes, are committed to a
// recording device, lost, reset and committed again. No crash, leak or hang.
#include "GLSLEffect.h"
#include "Logger.h"
#include "RecordingDevice.h"

#include <algorithm>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor;
    static platform::RecordingDevice* device = [] {
        Logger::instance().setQuiet(true);
        auto* recording = new platform::RecordingDevice();
        platform::setRenderDevice(recording);
        return recording;
    }();
    const std::string source(reinterpret_cast<const char*>(data), size);
    // The first half is the vertex stage, the whole the fragment stage.
    GLSLEffectProgram program({{L"Render", source.substr(0, size / 2), source}, {L"Other", source, source}});
    size_t at = 0;
    for (const std::wstring& parameter : program.parameters()) {
        const size_t bytes = size ? data[at % size] % 80 : 0;
        const size_t start = size ? (at * 7) % size : 0;
        program.setValue(parameter, data + start, std::min(bytes, size - start));
        ++at;
    }
    program.commitChanges();
    program.setTechnique(L"Other");
    program.commitChanges();
    program.onDeviceLost();
    program.onDeviceReset();
    program.commitChanges();
    device->programLog.clear();
    device->geometryDraws.clear();
    return 0;
}
