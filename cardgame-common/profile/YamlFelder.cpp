#include "profile/YamlFelder.h"

#include <algorithm>
#include <cmath>
#include <yaml-cpp/yaml.h>

namespace profile {

namespace {

// The scalar under key, or an invalid node when the key is missing or holds
// a map or sequence.
bool scalarOf(const YAML::Node& map, const std::string& key, YAML::Node& out)
{
    if (!map.IsDefined() || !map.IsMap())
        return false;
    const YAML::Node node = map[key];
    if (!node.IsDefined() || !node.IsScalar())
        return false;
    out = node;
    return true;
}

} // namespace

bool readIntKey(const YAML::Node& map, const std::string& key, int32_t& value)
{
    YAML::Node node;
    if (!scalarOf(map, key, node))
        return false;
    try {
        value = node.as<int32_t>();
        return true;
    } catch (const YAML::Exception&) {
        return false;
    }
}

bool readBoolKey(const YAML::Node& map, const std::string& key, bool& value)
{
    int32_t v = value ? 1 : 0;
    if (!readIntKey(map, key, v))
        return false;
    value = v != 0;
    return true;
}

bool readDoubleKey(const YAML::Node& map, const std::string& key, double& value)
{
    YAML::Node node;
    if (!scalarOf(map, key, node))
        return false;
    try {
        value = node.as<double>();
        return true;
    } catch (const YAML::Exception&) {
        return false;
    }
}

bool readStringKey(const YAML::Node& map, const std::string& key, std::string& value)
{
    YAML::Node node;
    if (!scalarOf(map, key, node))
        return false;
    value = node.Scalar();
    return true;
}

void writeIntKey(YAML::Node& map, const std::string& key, int32_t value) { map[key] = value; }

void writeBoolKey(YAML::Node& map, const std::string& key, bool value) { map[key] = value ? 1 : 0; }

void writeDoubleKey(YAML::Node& map, const std::string& key, double value) { map[key] = value; }

void writeStringKey(YAML::Node& map, const std::string& key, const std::string& value) { map[key] = value; }

int32_t clampInt(int32_t value, int32_t lo, int32_t hi) { return std::clamp(value, lo, hi); }

} // namespace profile
