#pragma once
// What the water and sky tests share: the recording effect's parameter list
// for surfaces and skies, and the values a draw last sent.

#include "water_sky_meshes.h"
#include "../velkor_objects/mesh_objekt_fixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace LandscapeTest {

inline const std::vector<std::wstring>& surfaceParameters() {
    static const std::vector<std::wstring> names = [] {
        std::vector<std::wstring> all = ObjektTest::effectParameters();
        for (const wchar_t* name :
             {L"g_tiling_wave", L"g_height_wave", L"g_geschwindigkeit", L"g_tiling", L"g_FresnelFaktor",
              L"g_WaterColor", L"g_WaterFogColor", L"g_time", L"g_colorlerp", L"g_SunStrength", L"g_Type",
              L"g_cloudrotation", L"g_Clouds", L"g_clouddensityoffset", L"g_CloudColor", L"g_Background"})
            all.push_back(name);
        return all;
    }();
    return names;
}

// The last "Set name ..." line of the program's log; empty when nothing set it.
inline std::wstring lastSetLine(const RecordingEffectProgram& program, const std::wstring& name) {
    const std::wstring prefix = L"Set " + name;
    for (auto line = program.log.rbegin(); line != program.log.rend(); ++line) {
        if (line->compare(0, prefix.size(), prefix) != 0) continue;
        if (line->size() == prefix.size() || (*line)[prefix.size()] == L' ') return *line;
    }
    return {};
}

// The floats of that line; empty when nothing set it.
inline std::vector<float> lastSent(const RecordingEffectProgram& program, const std::wstring& name) {
    const std::wstring line = lastSetLine(program, name);
    if (line.empty()) return {};
    std::wistringstream values(line.substr(name.size() + 4));
    std::vector<float> out;
    for (float value; values >> value;) out.push_back(value);
    if (out.empty()) out.push_back(0); // sent, no float payload
    return out;
}

} // namespace LandscapeTest
