#include "profile/YamlFelder.h"

#include <algorithm>
#include <cmath>
#include <yaml-cpp/yaml.h>

namespace profile {

std::optional<YAML::Node> wertIn(const YAML::Node& map, const std::string& key)
{
    if (map.IsMap())
        for (const auto& eintrag : map)
            if (eintrag.first.IsScalar() && eintrag.first.Scalar() == key)
                return eintrag.second;
    // not an undefined node: building one allocates a whole node store
    return std::nullopt;
}

namespace {

// The scalar under key; none when the key is missing or holds a map or sequence.
std::optional<YAML::Node> scalarOf(const YAML::Node& map, const std::string& key)
{
    std::optional<YAML::Node> node = wertIn(map, key);
    if (node && !node->IsScalar())
        node.reset();
    return node;
}

// The number a scalar holds. The converter answers no where as<>() would
// throw: refused values are common in damaged files, exceptions are dear.
template <class Zahl>
bool alsZahl(const YAML::Node& node, Zahl& value)
{
    Zahl gelesen{};
    if (!YAML::convert<Zahl>::decode(node, gelesen))
        return false;
    value = gelesen;
    return true;
}

// A key written again replaces its value; a new one is appended without the
// map's own search (see wertIn).
template <class Wert>
void schreibe(YAML::Node& map, const std::string& key, const Wert& value)
{
    if (std::optional<YAML::Node> vorhanden = wertIn(map, key))
        *vorhanden = value;
    else
        map.force_insert(key, value);
}

} // namespace

bool readIntKey(const YAML::Node& map, const std::string& key, int32_t& value)
{
    const std::optional<YAML::Node> node = scalarOf(map, key);
    return node && alsZahl(*node, value);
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
    const std::optional<YAML::Node> node = scalarOf(map, key);
    return node && alsZahl(*node, value);
}

bool readStringKey(const YAML::Node& map, const std::string& key, std::string& value)
{
    const std::optional<YAML::Node> node = scalarOf(map, key);
    if (!node)
        return false;
    value = node->Scalar();
    return true;
}

void writeIntKey(YAML::Node& map, const std::string& key, int32_t value) { schreibe(map, key, value); }

void writeBoolKey(YAML::Node& map, const std::string& key, bool value) { schreibe(map, key, value ? 1 : 0); }

void writeDoubleKey(YAML::Node& map, const std::string& key, double value) { schreibe(map, key, value); }

void writeStringKey(YAML::Node& map, const std::string& key, const std::string& value) { schreibe(map, key, value); }

int32_t clampInt(int32_t value, int32_t lo, int32_t hi) { return std::clamp(value, lo, hi); }

} // namespace profile
