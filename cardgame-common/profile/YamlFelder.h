#pragma once
// Reading and writing single keys of a profile map. A key is taken only when
// present with a scalar value; a value that does not convert leaves the field.
#include <cstdint>
#include <optional>
#include <string>

#include <yaml-cpp/node/node.h>

namespace profile {

// The value under key in a map; none when the map lacks it (or is no map).
// The map's own lookup copies every key it passes into a new string, and a
// profile is read and written key by key.
std::optional<YAML::Node> wertIn(const YAML::Node& map, const std::string& key);

bool readIntKey(const YAML::Node& map, const std::string& key, int32_t& value);
bool readBoolKey(const YAML::Node& map, const std::string& key, bool& value);
bool readDoubleKey(const YAML::Node& map, const std::string& key, double& value);
bool readStringKey(const YAML::Node& map, const std::string& key, std::string& value);

void writeIntKey(YAML::Node& map, const std::string& key, int32_t value);
void writeBoolKey(YAML::Node& map, const std::string& key, bool value);
void writeDoubleKey(YAML::Node& map, const std::string& key, double value);
void writeStringKey(YAML::Node& map, const std::string& key, const std::string& value);

// Holds an integer inside [lo, hi]; used on values read from a file.
int32_t clampInt(int32_t value, int32_t lo, int32_t hi);

} // namespace profile
