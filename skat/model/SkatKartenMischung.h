// One stored shuffle: the 32 card ids in dealing order.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace YAML { class Node; }

namespace model {
inline namespace skat {

class KartenStapel;

class KartenMischung {
public:
    // a fresh random order (C library rand())
    KartenMischung();

    // takes every card out of the stack and puts them back in the stored order
    void applyTo(KartenStapel& stapel) const;

    // "MischungArray": 32 base-32 digits. Reading takes only 32 distinct ids;
    // false (shuffle unchanged) for a missing key, a non-scalar or a bad text.
    bool readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;

    std::string toText() const;
    bool fromText(const std::string& text);

    const std::array<int8_t, 32>& getIds() const { return ids; }
    bool operator==(const KartenMischung& o) const { return ids == o.ids; }

private:
    std::array<int8_t, 32> ids{};
};

} // namespace skat
} // namespace model
