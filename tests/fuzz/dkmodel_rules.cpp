// Reads a rules record, a recorded shuffle, a chat and a score table from arbitrary YAML.
#include "model/KartenNamen.h"
#include "model/PunkteTabelle.h"
#include "model/RegelOptionen.h"
#include "model/SimpleChat.h"
#include <cstdint>
#include <cstdlib>
#include <string>
#include <yaml-cpp/yaml.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    YAML::Node root;
    try {
        root = YAML::Load(text);
    } catch (const YAML::Exception&) {
        return 0;
    }
    try {
        model::RegelOptionen r;
        r.readYaml(root);
        YAML::Node out;
        r.writeYaml(out);
        model::RegelOptionen zurueck;
        zurueck.readYaml(YAML::Load(YAML::Dump(out)));
        if (!(zurueck == r)) std::abort();
        for (int i = -1; i <= 50; ++i) (void)r.getOption(i);

        std::srand(1);
        model::KartenMischung m;
        m.readYaml(root);
        if (m.getKartenIds().size() != 48 && m.getKartenIds().size() != 40) std::abort();

        model::SimpleChat chat;
        chat.readYaml(root.IsMap() ? root["Chat"] : root);
        model::PunkteTabelle tab;
        tab.readYaml(root.IsMap() ? root["PunkteTabelle"] : root);
    } catch (const YAML::Exception&) {
        // invalid nodes are reported to the profile reader, which falls back
    }
    return 0;
}
