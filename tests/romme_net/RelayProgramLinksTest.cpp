// The relay server runs on hosts without a screen or sound: it loads no
// library of the desktop's, directly or through another library.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

// The names of the libraries the dynamic loader would load for the program.
std::set<std::string> loadedLibraries(const std::string& program, std::string& listing) {
    std::set<std::string> names;
    FILE* ldd = ::popen(("ldd '" + program + "' 2>&1").c_str(), "r");
    if (!ldd) return names;
    char line[1024];
    while (std::fgets(line, sizeof line, ldd)) {
        listing += line;
        const std::string text = line;
        const size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos) continue;
        names.insert(text.substr(start, text.find_first_of(" \t\n", start) - start));
    }
    ::pclose(ldd);
    return names;
}

TEST(RelayServerProgram, LoadsNoScreenSoundOrInputLibrary) {
    const std::string program = CG_BINARY_DIR "/bin/romme-relay/romme-relay";
    std::string listing;
    const std::set<std::string> libraries = loadedLibraries(program, listing);
    ASSERT_TRUE(libraries.count("libz.so.1")) << "ldd gave no list of libraries:\n" << listing;
    const struct {
        const char* prefix;
        const char* what;
    } desktop[] = {
        {"libSDL", "SDL"},           {"libX", "X11"},           {"libxcb", "X11"},
        {"libxkbcommon", "keyboard"}, {"libwayland", "Wayland"}, {"libGL", "OpenGL"},
        {"libEGL", "OpenGL"},        {"libepoxy", "OpenGL"},    {"libdrm", "graphics"},
        {"libasound", "ALSA"},       {"libpulse", "PulseAudio"}, {"libpipewire", "PipeWire"},
        {"libjack", "JACK"},         {"libfreetype", "fonts"},  {"libpng", "images"},
        {"libjpeg", "images"},       {"libav", "video"},        {"libdbus", "D-Bus"},
    };
    std::string found;
    for (const std::string& library : libraries)
        for (const auto& kind : desktop)
            if (library.rfind(kind.prefix, 0) == 0) found += "  " + library + " (" + kind.what + ")\n";
    EXPECT_TRUE(found.empty()) << "the relay loads the desktop's\n" << found;
    // the program, libc's loader and vdso, the C++ runtime, zlib and nettle with GMP; the sanitizers'
    // runtimes where the build has them
    EXPECT_LE(libraries.size(), 16u) << listing;
}

} // namespace
