// config.cfg and the command line: arbitrary bytes as the configuration file
// (then saved and read back), the first line also as a command line.
#include "Engine.h"
#include "Logger.h"
#include "WindowSystem.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor;
    static const std::string path = "/tmp/fuzz_velkor_config_" + std::to_string(getpid()) + ".cfg";
    static const bool once = [] {
        platform::setWindowBackend(std::make_unique<platform::FakeWindowBackend>());
        return true;
    }();
    (void)once;
    Logger::instance().setQuiet(true);
    if (size > 1 << 16) return 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    VelkorEngine& engine = VelkorEngine::instance();
    engine.resetForTests();
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string firstLine = text.substr(0, text.find('\n'));
    // Paths from a fuzzed command line stay out of the file layer's search.
    if (firstLine.find("SEARCHPATH") == std::string::npos) engine.parseCommandLine(firstLine.c_str());
    Logger::instance().setQuiet(true);
    const std::wstring widePath(path.begin(), path.end());
    if (engine.loadConfig(widePath)) engine.saveConfig(widePath);
    std::remove(path.c_str());
    return 0;
}
