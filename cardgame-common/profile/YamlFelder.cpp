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

using Eintrag = std::pair<std::string_view, size_t>;

bool kleinerSchluessel(const Eintrag& a, const Eintrag& b) { return a.first < b.first; }

// The scalar-keyed entries of a map in wertIn's order, indexed by key with
// equal keys in that order, so the first of them is found first.
Schluesselliste sammle(const YAML::Node& map)
{
    Schluesselliste felder;
    if (!map.IsMap())
        return felder;
    felder.werte.reserve(map.size());
    felder.index.reserve(map.size());
    for (const auto& eintrag : map)
        if (eintrag.first.IsScalar()) {
            felder.index.emplace_back(eintrag.first.Scalar(), felder.werte.size());
            felder.werte.push_back(eintrag.second);
        }
    std::stable_sort(felder.index.begin(), felder.index.end(), kleinerSchluessel);
    return felder;
}

// The value under key, or none.
const YAML::Node* finde(const Schluesselliste& felder, std::string_view key)
{
    const auto it = std::lower_bound(felder.index.begin(), felder.index.end(), key,
                                     [](const Eintrag& e, std::string_view k) { return e.first < k; });
    return it != felder.index.end() && it->first == key ? &felder.werte[it->second] : nullptr;
}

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

std::optional<YAML::Node> scalarOf(const MapFelder& map, const std::string& key)
{
    std::optional<YAML::Node> node = map.wert(key);
    if (node && !node->IsScalar())
        node.reset();
    return node;
}

} // namespace

MapFelder::MapFelder(const YAML::Node& map) : felder(sammle(map)) {}

std::optional<YAML::Node> MapFelder::wert(std::string_view key) const
{
    if (const YAML::Node* node = finde(felder, key))
        return *node;
    return std::nullopt;
}

MapSchreiber::MapSchreiber(YAML::Node& map) : map(map), felder(sammle(map)) {}

template <class Wert>
void MapSchreiber::schreibe(const std::string& key, const Wert& value)
{
    if (const YAML::Node* vorhanden = finde(felder, key)) {
        // a copy of the handle: assigning to it sets the value in the map
        YAML::Node wert = *vorhanden;
        wert = value;
        return;
    }
    // The nodes made here are the ones force_insert puts into the map, so
    // the key's text stays where the view points.
    const YAML::Node schluessel = YAML::convert<std::string>::encode(key);
    const YAML::Node wert = YAML::convert<Wert>::encode(value);
    map.force_insert(schluessel, wert);
    const Eintrag eintrag(schluessel.Scalar(), felder.werte.size());
    felder.werte.push_back(wert);
    felder.index.insert(std::upper_bound(felder.index.begin(), felder.index.end(), eintrag, kleinerSchluessel),
                        eintrag);
}

template void MapSchreiber::schreibe<int32_t>(const std::string&, const int32_t&);
template void MapSchreiber::schreibe<double>(const std::string&, const double&);
template void MapSchreiber::schreibe<std::string>(const std::string&, const std::string&);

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

bool readIntKey(const MapFelder& map, const std::string& key, int32_t& value)
{
    const std::optional<YAML::Node> node = scalarOf(map, key);
    return node && alsZahl(*node, value);
}

bool readBoolKey(const MapFelder& map, const std::string& key, bool& value)
{
    int32_t v = value ? 1 : 0;
    if (!readIntKey(map, key, v))
        return false;
    value = v != 0;
    return true;
}

bool readDoubleKey(const MapFelder& map, const std::string& key, double& value)
{
    const std::optional<YAML::Node> node = scalarOf(map, key);
    return node && alsZahl(*node, value);
}

bool readStringKey(const MapFelder& map, const std::string& key, std::string& value)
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

void writeIntKey(MapSchreiber& map, const std::string& key, int32_t value) { map.schreibe(key, value); }

void writeBoolKey(MapSchreiber& map, const std::string& key, bool value) { map.schreibe<int32_t>(key, value ? 1 : 0); }

void writeDoubleKey(MapSchreiber& map, const std::string& key, double value) { map.schreibe(key, value); }

void writeStringKey(MapSchreiber& map, const std::string& key, const std::string& value) { map.schreibe(key, value); }

int32_t clampInt(int32_t value, int32_t lo, int32_t hi) { return std::clamp(value, lo, hi); }

} // namespace profile
