/*
 * Supplies display words for suits and values, and stores shuffles as lists of card ids. A naming
 * index, given or taken from the profile, picks one word from a list of synonyms. A shuffle is
 * drawn once, can be written as a string with one character per card, and is later applied to a
 * stack to put its cards in that order. Reading such a string repairs it against the deck of the
 * current rules.
 */
#include "model/KartenNamen.h"
#include "model/KartenStapel.h"
#include "model/ProfilZugriff.h"
#include <algorithm>
#include <yaml-cpp/yaml.h>

namespace model {

KartenNamen::KartenNamen() {
    werte = {{"Neun", "Nine"},  {"Bube", "Unter", "Jack"}, {"Dame", "Ober", "Queen"},
             {"König", "King"}, {"Zehn", "Ten"},           {"Ass", "Ace"}};
    // Rows match werte one by one, and the synonyms within a row too, so one index gives the
    // fitting singular and plural.
    plurale = {{"Neunen", "Nines"},  {"Buben", "Unter", "Jacks"}, {"Damen", "Ober", "Queens"},
               {"Könige", "Kings"}, {"Zehnen", "Tens"},          {"Asse", "Aces"}};
    farben = {{"Karo", "Schellen", "Diamonds"},
              {"Herz", "Rot", "Hearts"},
              {"Pik", "Blatt", "Spades"},
              {"Kreuz", "Eichel", "Clubs"}};
}

namespace {
// a naming index outside the list is clamped to it
std::string wortAus(const std::vector<std::vector<std::string>>& tab, int wert, int index) {
    if (wert < 0 || wert >= static_cast<int>(tab.size()) || tab[wert].empty())
        return {};
    const auto& l = tab[wert];
    // Lists differ in length: index 2 gives "Jack" for value 1, but value 0 has two words and
    // gives "Nine". Empty lists were turned away above, so the upper bound is at least 0.
    index = std::clamp(index, 0, static_cast<int>(l.size()) - 1);
    return l[index];
}
} // namespace

std::string KartenNamen::getFarbName(int farbe, int index) const { return wortAus(farben, farbe, index); }

std::string KartenNamen::getWertName(int wert, bool plural, int index) const {
    return wortAus(plural ? plurale : werte, wert, index);
}

std::string KartenNamen::getFarbName(int farbe) const {
    auto& z = profilZugriff();
    // Without a profile hook the first word is used.
    return getFarbName(farbe, z.kartenFarbeBezeichnerIndex ? z.kartenFarbeBezeichnerIndex(farbe) : 0);
}

std::string KartenNamen::getWertName(int wert, bool plural) const {
    auto& z = profilZugriff();
    return getWertName(wert, plural, z.kartenWertBezeichnerIndex ? z.kartenWertBezeichnerIndex(wert) : 0);
}

// Digits cover 0 to 9, capitals 10 to 35, and small letters 36 to 47, so 10 is A, 36 is a and 47
// is l. zeichenZuKartenId must stay its exact inverse, or saved codes change meaning.
std::string kartenIdZuZeichen(int id) {
    if (id >= 0 && id <= 9) return std::string(1, static_cast<char>('0' + id));
    if (id >= 10 && id <= 35) return std::string(1, static_cast<char>('A' + id - 10));
    if (id >= 36 && id <= 47) return std::string(1, static_cast<char>('a' + id - 36));
    return {};
}

int zeichenZuKartenId(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    if (c >= 'a' && c <= 'l') return c - 'a' + 36;
    return -1;
}

namespace {
// the ids of a fresh deck in deck order, as the current rules say: the ids
// and draws of a created and shuffled stack, without building its cards
std::vector<int> deckIds(bool mischen) {
    std::vector<int> ids = KartenStapel::deckKartenIds();
    if (mischen)
        KartenStapel::mische(ids);
    return ids;
}
} // namespace

KartenMischung::KartenMischung() : kartenIds(deckIds(true)) {}

std::string KartenMischung::getCode() const {
    std::string s;
    for (int id : kartenIds)
        s += kartenIdZuZeichen(id);
    return s;
}

// Empties the stack, then adds the cards back in the order of the ids. Each step goes through
// removeKarte and addKarte, so the stack's signals fire for each card.
void KartenMischung::applyTo(KartenStapel& stapel) const {
    std::vector<Karte*> genommen;
    while (!stapel.empty()) {
        Karte* k = stapel.getKarte(0);
        stapel.removeKarte(k);
        genommen.push_back(k);
    }
    // Marks cards already returned, so a repeated id cannot add one twice. Ids without a card are
    // passed over.
    std::vector<bool> zurueck(genommen.size(), false);
    for (int id : kartenIds)
        for (std::size_t i = 0; i < genommen.size(); ++i)
            if (!zurueck[i] && genommen[i]->kartenId == id) {
                stapel.addKarte(genommen[i]);
                zurueck[i] = true;
            }
    // a list that misses cards must not lose them: they go back at the end in their old order
    for (std::size_t i = 0; i < genommen.size(); ++i)
        if (!zurueck[i])
            stapel.addKarte(genommen[i]);
}

void KartenMischung::writeYaml(YAML::Node& map) const { map["MischungArray"] = getCode(); }

// If the entry is missing or not a scalar, the present order stays. Otherwise unknown characters,
// repeats and ids outside the deck are skipped, and missing ids follow in ascending order, so the
// result holds each deck id exactly once.
void KartenMischung::readYaml(const YAML::Node& map) {
    if (!map.IsMap())
        return;
    const YAML::Node n = map["MischungArray"];
    if (!n || !n.IsScalar())
        return;
    std::string code = n.Scalar().substr(0, 48);
    std::vector<int> deck = deckIds(false);
    // Large enough for any id, since zeichenZuKartenId returns at most 47.
    std::vector<bool> genommen(48, false);
    kartenIds.clear();
    for (char c : code) {
        int id = zeichenZuKartenId(c);
        // Without nines the deck lacks ids 0 to 3 and 24 to 27, so a 0 in a code from a game with
        // nines is dropped here.
        if (id < 0 || genommen[id] || std::find(deck.begin(), deck.end(), id) == deck.end())
            continue;
        genommen[id] = true;
        kartenIds.push_back(id);
    }
    std::sort(deck.begin(), deck.end());
    for (int id : deck)
        if (!genommen[id])
            kartenIds.push_back(id);
}

} // namespace model
