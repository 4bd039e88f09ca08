// The key tables the profile records read and write through must answer and
// write exactly as looking each key up in the map itself does.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <yaml-cpp/yaml.h>

#include "profile/YamlFelder.h"

using namespace profile;

namespace {

std::string text(const YAML::Node& map)
{
    YAML::Emitter out;
    out << map;
    return out.c_str();
}

} // namespace

TEST(YamlFelder, KeyTableFindsWhatTheMapWalkFinds)
{
    // equal keys (the first counts), a key that is no scalar, empty and nested values
    const YAML::Node map = YAML::Load("b: 1\n"
                                      "a: 2\n"
                                      "b: 3\n"
                                      "? [x]\n"
                                      ": 4\n"
                                      "'[x]': 5\n"
                                      "leer:\n"
                                      "unter: {b: 6}\n"
                                      "'': 7\n"
                                      "ab: 8\n");
    const MapFelder felder(map);
    for (const std::string key : {"a", "b", "ab", "[x]", "x", "leer", "unter", "", "c", "B"}) {
        const std::optional<YAML::Node> erwartet = wertIn(map, key);
        const std::optional<YAML::Node> gefunden = felder.wert(key);
        ASSERT_EQ(bool(erwartet), bool(gefunden)) << key;
        if (erwartet) {
            EXPECT_TRUE(gefunden->is(*erwartet)) << key;
        }
    }
    int32_t b = 0;
    ASSERT_TRUE(readIntKey(felder, "b", b));
    EXPECT_EQ(b, 1);
    // a table of no map finds nothing
    EXPECT_FALSE(MapFelder(YAML::Load("[a, b]")).wert("a"));
    EXPECT_FALSE(MapFelder(YAML::Load("a")).wert("a"));
}

TEST(YamlFelder, WritingThroughKeyTablesLeavesTheMapAsWritingKeyByKey)
{
    // Each step writes one key; a new step with a new table follows the way
    // the records write one after another into one map.
    struct Schritt {
        bool neueTabelle;
        std::string key;
        std::function<void(MapSchreiber&, const std::string&)> tabelle;
        std::function<void(YAML::Node&, const std::string&)> direkt;
    };
    auto zahl = [](int32_t v) -> Schritt {
        return {false, "", [v](MapSchreiber& m, const std::string& k) { writeIntKey(m, k, v); },
                [v](YAML::Node& m, const std::string& k) { writeIntKey(m, k, v); }};
    };
    auto wort = [](std::string v) -> Schritt {
        return {false, "", [v](MapSchreiber& m, const std::string& k) { writeStringKey(m, k, v); },
                [v](YAML::Node& m, const std::string& k) { writeStringKey(m, k, v); }};
    };
    auto bruch = [](double v) -> Schritt {
        return {false, "", [v](MapSchreiber& m, const std::string& k) { writeDoubleKey(m, k, v); },
                [v](YAML::Node& m, const std::string& k) { writeDoubleKey(m, k, v); }};
    };
    auto flag = [](bool v) -> Schritt {
        return {false, "", [v](MapSchreiber& m, const std::string& k) { writeBoolKey(m, k, v); },
                [v](YAML::Node& m, const std::string& k) { writeBoolKey(m, k, v); }};
    };
    auto schritt = [](Schritt s, const std::string& key, bool neueTabelle = false) {
        s.key = key;
        s.neueTabelle = neueTabelle;
        return s;
    };
    struct Fall {
        const char* name;
        const char* vorher; // the map's text before the first step
        std::vector<Schritt> schritte;
    };
    const std::vector<Fall> faelle = {
        // keys out of order move the table's entries about; the map's order must stay
        {"new keys", "{}",
         {schritt(zahl(1), "zeta"), schritt(zahl(2), "alpha"), schritt(wort("m"), "mu"), schritt(zahl(3), "beta"),
          schritt(bruch(0.25), "aa"), schritt(flag(true), "zz"), schritt(zahl(4), "a")}},
        {"a key written again", "{}",
         {schritt(zahl(1), "b"), schritt(zahl(2), "a"), schritt(wort("neu"), "b"), schritt(zahl(3), "c"),
          schritt(zahl(4), "a")}},
        {"a second table over the first one's keys", "{}",
         {schritt(zahl(1), "k2"), schritt(zahl(2), "k1"), schritt(zahl(3), "k2", true), schritt(zahl(4), "k0"),
          schritt(zahl(5), "k1")}},
        {"a map that held keys", "{q: 1, p: [1, 2], q: 2, r: {s: 1}}",
         {schritt(zahl(7), "q"), schritt(zahl(8), "p"), schritt(wort("x"), "a"), schritt(zahl(9), "r"),
          schritt(zahl(10), "a")}},
    };
    for (const Fall& f : faelle) {
        YAML::Node erwartet = YAML::Load(f.vorher);
        for (const Schritt& s : f.schritte)
            s.direkt(erwartet, s.key);
        YAML::Node map = YAML::Load(f.vorher);
        auto tabelle = std::make_unique<MapSchreiber>(map);
        for (const Schritt& s : f.schritte) {
            if (s.neueTabelle)
                tabelle = std::make_unique<MapSchreiber>(map);
            s.tabelle(*tabelle, s.key);
        }
        EXPECT_EQ(text(map), text(erwartet)) << f.name;
    }
}
