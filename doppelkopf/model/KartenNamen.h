// Display words of suits and kinds, and recorded shuffles.
#pragma once
#include <string>
#include <vector>

namespace YAML { class Node; }

namespace model {

class Karte;
class KartenStapel;

class KartenNamen {
public:
    KartenNamen();
    // naming index from the current profile's card options
    std::string getFarbName(int farbe) const;
    std::string getWertName(int wert, bool plural) const;
    // explicit naming index; an index outside the list is clamped
    std::string getFarbName(int farbe, int index) const;
    std::string getWertName(int wert, bool plural, int index) const;

private:
    std::vector<std::vector<std::string>> farben, werte, plurale;
};

std::string kartenIdZuZeichen(int id);
int zeichenZuKartenId(char c);

// One shuffled card order by card id.
class KartenMischung {
public:
    // a new random order (fresh deck as the current rules say, shuffled with rand())
    KartenMischung();
    KartenMischung(const KartenMischung& o) = default;
    KartenMischung& operator=(const KartenMischung& o) = default;

    void applyTo(KartenStapel& stapel) const;
    void readYaml(const YAML::Node& map);
    void writeYaml(YAML::Node& map) const;

    const std::vector<int>& getKartenIds() const { return kartenIds; }
    std::string getCode() const;
    bool operator==(const KartenMischung& o) const { return kartenIds == o.kartenIds; }

private:
    // only the card ids of the records are ever used
    std::vector<int> kartenIds;
};

} // namespace model
