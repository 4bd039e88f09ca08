// Many objects taken away again, on one line of key=value pairs: one object
// and 10,000 copies of it (the most one arrangement element may make), loaded
// into the scene graph by OBJ_LoadFile, then removed by OBJ_Remove_Last_Loaded,
// one copy after the other (oldest first, as an editor takes them) and by
// emptying the registry. Each figure is the best of three fresh loads.
#include "AppInfo.h"
#include "BaseObjekt.h"
#include "ConsoleCommand.h"
#include "Engine.h"
#include "Logger.h"
#include "ObjektManager.h"
#include "SceneGraph.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace Velkor;

namespace {

constexpr int kCopies = 10000;

std::wstring typed(const std::wstring& line) {
    TypedConsoleCommand command(line);
    ConsoleCommandHub::instance().executeTypedCommand(command);
    return command.reply;
}

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A fresh object system holding the object and its copies; false when the
// file did not give them all.
bool loadCopies() {
    VelkorEngine::instance().rebuildObjectSystemForTests();
    const std::wstring reply = typed(L"OBJ_LoadFile copies.xml 1");
    if (reply != std::to_wstring(kCopies + 1) + L" Objekte geladen") {
        std::fprintf(stderr, "load replied %ls\n", reply.c_str());
        return false;
    }
    return true;
}

// The best of three timings of removal, each after a fresh load.
double bestRemoval(const std::function<void(ObjektManager&)>& remove, bool& worked) {
    double best = 1e300;
    for (int run = 0; run < 3 && worked; ++run) {
        worked = loadCopies();
        if (!worked) break;
        ObjektManager& manager = *VelkorEngine::instance().getObjektManager();
        const Clock::time_point start = Clock::now();
        remove(manager);
        best = std::min(best, millisecondsSince(start));
        if (manager.size() > 0 || VelkorEngine::instance().getSceneGraph()->size() > 0) {
            std::fprintf(stderr, "objects left after removal: %zu\n", manager.size());
            worked = false;
        }
    }
    return best;
}

} // namespace

int main() {
    Logger::instance().setQuiet(true);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("velkor_objects_bench_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    if (chdir(folder.c_str()) != 0) return 1;
    AppInfo::instance().refreshWorkingFolder();
    std::ofstream(folder / "copies.xml")
        << "<OBJEKTE><OBJEKT NAME=\"Fels\" TYPE=\"MESH\"/><OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"Fels\"/>"
           "<RANDOM ANZAHL=\"" << kCopies << "\"><MINPOS X=\"-500\" Z=\"-500\"/><MAXPOS X=\"500\" Z=\"500\"/>"
           "</RANDOM></OBJEKT_ANORDNUNG></OBJEKTE>";

    bool worked = true;
    double load = 1e300;
    for (int run = 0; run < 3 && worked; ++run) {
        const Clock::time_point start = Clock::now();
        worked = loadCopies();
        load = std::min(load, millisecondsSince(start));
    }
    const double lastLoaded =
        bestRemoval([](ObjektManager&) { typed(L"OBJ_Remove_Last_Loaded"); }, worked);
    const double oneByOne = bestRemoval(
        [](ObjektManager& manager) {
            BaseObjekt* root = manager.findObjekt(L"Fels");
            std::vector<BaseObjekt*> copies;
            for (const auto& entry : root->instanceTable().entries()) copies.push_back(entry.second);
            for (BaseObjekt* copy : copies) manager.removeObjekt(copy);
            manager.removeObjekt(root);
        },
        worked);
    const double all = bestRemoval([](ObjektManager& manager) { manager.removeAllObjekte(); }, worked);
    VelkorEngine::instance().rebuildObjectSystemForTests();
    std::filesystem::remove_all(folder);
    if (!worked) return 1;
    std::printf("copies=%d load_ms=%.3f remove_last_loaded_ms=%.3f remove_one_by_one_ms=%.3f remove_all_ms=%.3f\n",
                kCopies, load, lastLoaded, oneByOne, all);
    return 0;
}
