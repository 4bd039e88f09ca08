/*
 * Holds a deck order as 32 card ids that can be drawn at random, applied to a stack, or turned
 * into text and back. Since an id follows from suit and kind alone, a stored order can be applied
 * to the card objects of another match. Applying it works through the stack's own remove and add
 * calls, so listeners of that stack hear of each card.
 */
#include "model/SkatKartenMischung.h"

#include <vector>
#include <yaml-cpp/yaml.h>

#include "model/SkatKartenStapel.h"

namespace model {
inline namespace skat {

namespace {

constexpr char kZiffern[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";

int ziffernWert(char c)
{
    // '7' gives 7, 'A' gives 10 and 'V' gives 31; lower-case letters are refused.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'V')
        return c - 'A' + 10;
    return -1;
}

} // namespace

KartenMischung::KartenMischung()
{
    KartenStapel stapel(23);
    stapel.createDeck();
    stapel.shuffle();
    // The deck's cards belong to this constructor. The copied list keeps them reachable after the
    // stack has let go of them, so they can be deleted without leaving the stack with dead
    // pointers.
    const auto karten = stapel.copyKarten();
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = static_cast<int8_t>(karten[i]->id);
    stapel.vergessen();
    for (Karte* k : karten)
        delete k;
}

void KartenMischung::applyTo(KartenStapel& stapel) const
{
    // cards by id, so that a shuffle step allocates nothing
    std::array<Karte*, 32> nachId{};
    std::vector<Karte*> uebrig; // only a damaged stack with repeated ids fills this
    while (!stapel.empty()) {
        Karte* k = stapel.getKarte(0);
        stapel.removeKarte(k);
        if (k->id >= 0 && k->id < 32 && !nachId[static_cast<size_t>(k->id)])
            nachId[static_cast<size_t>(k->id)] = k;
        else
            uebrig.push_back(k);
    }
    for (int8_t id : ids) {
        // A reference, so that clearing k empties the slot itself: a repeated id then adds nothing
        // twice, and what remains afterwards is exactly what the order did not name. The mask
        // keeps the index within 0..31.
        Karte*& k = nachId[static_cast<size_t>(id & 31)];
        if (k) {
            stapel.addKarte(k);
            k = nullptr;
        }
    }
    // a stack short of some ids still gets every card it held back
    for (Karte* k : nachId)
        if (k)
            stapel.addKarte(k);
    for (Karte* k : uebrig)
        stapel.addKarte(k);
}

std::string KartenMischung::toText() const
{
    std::string text(ids.size(), '0');
    for (size_t i = 0; i < ids.size(); ++i)
        text[i] = kZiffern[ids[i] & 31];
    return text;
}

bool KartenMischung::fromText(const std::string& text)
{
    // the first 32 characters count, as in files of older builds
    if (text.size() < ids.size())
        return false;
    std::array<int8_t, 32> gelesen{};
    // One bit per id already read. With 32 digits and no repeats, each id occurs exactly once.
    uint32_t gesehen = 0;
    for (size_t i = 0; i < ids.size(); ++i) {
        const int id = ziffernWert(text[i]);
        if (id < 0 || (gesehen & (1u << id)))
            return false;
        gesehen |= 1u << id;
        gelesen[i] = static_cast<int8_t>(id);
    }
    // Assigned only after the whole text has passed, so a bad digit at the end leaves the old
    // order intact.
    ids = gelesen;
    return true;
}

bool KartenMischung::readYaml(const YAML::Node& map)
{
    if (!map.IsMap())
        return false;
    const YAML::Node wert = map["MischungArray"];
    if (!wert.IsDefined() || !wert.IsScalar())
        return false;
    return fromText(wert.Scalar());
}

void KartenMischung::writeYaml(YAML::Node& map) const { map["MischungArray"] = toText(); }

} // namespace skat
} // namespace model
