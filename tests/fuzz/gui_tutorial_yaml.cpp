// Tutorial flags read from a profile: any YAML must leave the manager consistent.

#include "gui/TovTutorialManager.h"

#include <yaml-cpp/yaml.h>

#include <cstddef>
#include <cstdint>
#include <string>

using namespace TovEngine;

namespace {
// Reads arbitrary YAML into a tutorial manager, writes the state out and reads it back, trapping
// if the enabled flag changed. The manager is built on first use and then shared by later inputs,
// so each run resets the seen marks before it reads.
TovTutorialManager& manager() {
    static TovTutorialManager* m = [] {
        auto* tm = new TovTutorialManager(nullptr, nullptr);
        for (const char* seqName : {"TUTSEQ_INTRO", "TUTSEQ_HELPMENU", "seen"}) {
            auto* s = new TovTutorialSequence(seqName, tm);
            for (const char* stepName : {"TUT_1", "TUT_2", "seen"})
                s->addStep(new TovTutorialStep(stepName, s, "WND_OVERLAY_TUTORIAL_X", ""));
            tm->addSequence(s);
        }
        return tm;
    }();
    return *m;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    YAML::Node node;
    try {
        node = YAML::Load(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const YAML::Exception&) {
        return 0;
    }
    // From here on no exception is caught: one thrown by readYaml or writeYaml ends the run as a
    // crash.
    TovTutorialManager& tm = manager();
    tm.resetSeen();
    tm.readYaml(node);
    YAML::Node out(YAML::NodeType::Map);
    tm.writeYaml(out);
    const bool enabled = tm.enabled;
    tm.readYaml(out);
    if (tm.enabled != enabled)
        __builtin_trap();
    return 0;
}
