#pragma once
// Reading and writing single keys of a profile map. A key is taken only when
// present with a scalar value; a value that does not convert leaves the field.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <yaml-cpp/node/node.h>

namespace profile {

// The value under key in a map; none when the map lacks it (or is no map).
// The map's own lookup copies every key it passes into a new string, and a
// profile is read and written key by key.
std::optional<YAML::Node> wertIn(const YAML::Node& map, const std::string& key);

// The scalar keys of a map and their values. The values are only ever
// appended: assigning a node writes into the tree instead of rebinding it, so
// sorting and inserting work on the index alone.
struct Schluesselliste {
    std::vector<YAML::Node> werte;
    // sorted by key; equal keys keep the map's order. The views point into
    // the key nodes, which the value nodes' shared store keeps alive.
    std::vector<std::pair<std::string_view, size_t>> index;
};

// The scalar keys of a map with their values, gathered in one pass: a record
// reads dozens of keys, and walking the map for each made reading a profile
// quadratic. Answers as wertIn does (the first of equal keys); the map must
// not gain or lose keys while this is in use.
class MapFelder {
public:
    explicit MapFelder(const YAML::Node& map);
    std::optional<YAML::Node> wert(std::string_view key) const;

private:
    Schluesselliste felder;
};

// Writes keys into a map: a key written again replaces its value, a new one
// is appended; without walking the map for each key. Keys put into the map
// by other means while this is in use are not seen.
class MapSchreiber {
public:
    explicit MapSchreiber(YAML::Node& map);
    // for int32_t, double and std::string
    template <class Wert>
    void schreibe(const std::string& key, const Wert& value);

private:
    YAML::Node& map;
    Schluesselliste felder;
};

bool readIntKey(const YAML::Node& map, const std::string& key, int32_t& value);
bool readBoolKey(const YAML::Node& map, const std::string& key, bool& value);
bool readDoubleKey(const YAML::Node& map, const std::string& key, double& value);
bool readStringKey(const YAML::Node& map, const std::string& key, std::string& value);
bool readIntKey(const MapFelder& map, const std::string& key, int32_t& value);
bool readBoolKey(const MapFelder& map, const std::string& key, bool& value);
bool readDoubleKey(const MapFelder& map, const std::string& key, double& value);
bool readStringKey(const MapFelder& map, const std::string& key, std::string& value);

void writeIntKey(YAML::Node& map, const std::string& key, int32_t value);
void writeBoolKey(YAML::Node& map, const std::string& key, bool value);
void writeDoubleKey(YAML::Node& map, const std::string& key, double value);
void writeStringKey(YAML::Node& map, const std::string& key, const std::string& value);
void writeIntKey(MapSchreiber& map, const std::string& key, int32_t value);
void writeBoolKey(MapSchreiber& map, const std::string& key, bool value);
void writeDoubleKey(MapSchreiber& map, const std::string& key, double value);
void writeStringKey(MapSchreiber& map, const std::string& key, const std::string& value);

// Holds an integer inside [lo, hi]; used on values read from a file.
int32_t clampInt(int32_t value, int32_t lo, int32_t hi);

} // namespace profile
