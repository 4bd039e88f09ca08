/*
 * Keeps ordered lists of card pointers, together with each card's note of its stack and position,
 * and arranges hands for display. Adding, inserting and removing first bring the list and the card
 * up to date, then fire changed and after it the signal for the single card, so listeners see the
 * finished state. Stacks do not own cards; whoever called createDeck deletes them. For sorting,
 * KarteSortierer splits a hand into groups, which sortForSpielart strings together again.
 */
#include "model/SkatKartenStapel.h"

#include <SDL_log.h>

#include <algorithm>
#include <cstdlib>

namespace model {
inline namespace skat {

namespace {
constexpr int kNull = 5;

// stable insertion sort: hands are short, and std::stable_sort takes a heap buffer
template <class Vergleich>
void stabilSortieren(std::vector<Karte*>& karten, Vergleich vorher)
{
    for (size_t i = 1; i < karten.size(); ++i) {
        Karte* k = karten[i];
        size_t j = i;
        // The comparisons passed in are strict, so a card moves only past cards it truly precedes
        // and equal ones keep their order.
        while (j > 0 && vorher(k, karten[j - 1])) {
            karten[j] = karten[j - 1];
            --j;
        }
        karten[j] = k;
    }
}

size_t anzahlKarten(const KarteSortierer& s)
{
    // sortForSpielart compares this total with the stack's size to notice a classification that
    // does not fit.
    size_t n = s.buben.size();
    for (const auto& f : s.farben)
        n += f.size();
    return n;
}
} // namespace

KarteSortierer::KarteSortierer()
{
    // a hand never holds more than twelve cards; reserving keeps play free of allocations
    buben.reserve(12);
    for (auto& f : farben)
        f.reserve(12);
}

void KarteSortierer::clear()
{
    buben.clear();
    for (auto& f : farben)
        f.clear();
}

void KarteSortierer::classify(const std::vector<Karte*>& karten, bool nullSpiel)
{
    clear();
    for (Karte* k : karten) {
        if (!k)
            continue;
        if (k->isBube() && !nullSpiel)
            buben.push_back(k);
        else
            farben[k->farbe].push_back(k);
    }
    // Descending suit number gives Kreuz, Pik, Herz, Karo. With the jacks taken out, plain
    // descending wert already gives the trump game's order in a suit: Ass, ten, Koenig, Dame, 9,
    // 8, 7. Null needs nullRang, because there the ten stands below the jack.
    stabilSortieren(buben, [](const Karte* a, const Karte* b) { return a->farbe > b->farbe; });
    for (auto& f : farben) {
        if (nullSpiel)
            stabilSortieren(f, [](const Karte* a, const Karte* b) { return a->nullRang() > b->nullRang(); });
        else
            stabilSortieren(f, [](const Karte* a, const Karte* b) { return a->wert > b->wert; });
    }
}

KarteSortierer& KartenStapel::sortierHilfe()
{
    // Each thread has its own object, and its contents last only until the next sort that
    // classifies into it.
    static thread_local KarteSortierer hilfe;
    return hilfe;
}

KartenStapel::KartenStapel(int id) : id(id) { karten.reserve(kKartenImSpiel); }

KartenStapel::~KartenStapel() = default;

void KartenStapel::renumber()
{
    // Needed after each change that shifts positions; addKarte does without, since only the last
    // place is new.
    for (size_t i = 0; i < karten.size(); ++i)
        karten[i]->index = static_cast<int>(i);
}

void KartenStapel::addKarte(Karte* k)
{
    if (!k)
        return;
    // The previous stack is not told, so a card must be removed there first, as
    // SkatPartie::moveKarte does; otherwise two lists would hold it.
    k->stapel = this;
    karten.push_back(k);
    k->index = static_cast<int>(karten.size()) - 1;
    changed();
    added(k);
}

void KartenStapel::insertKarte(int index, Karte* k)
{
    if (!k)
        return;
    // a card refused here would belong to no stack and never come back to the table
    if (index < 0 || index > size()) {
        SDL_LogWarn(SDL_LOG_CATEGORY_APPLICATION, "card stack %d: insert at %d of %d, card %d goes to the end", id,
                    index, size(), k->id);
        // The size is itself a valid insert position, so the card lands behind the last one.
        index = size();
    }
    k->stapel = this;
    karten.insert(karten.begin() + index, k);
    renumber();
    changed();
    added(k);
}

void KartenStapel::removeKarte(Karte* k)
{
    auto it = std::find(karten.begin(), karten.end(), k);
    if (it == karten.end())
        return;
    karten.erase(it);
    k->index = -1;
    // a card between two stacks must not pass for one still held here
    if (k->stapel == this)
        k->stapel = nullptr;
    renumber();
    changed();
    // By now the card no longer names this stack, so a listener that needs the source must know
    // which stack it is connected to.
    removed(k);
}

void KartenStapel::removeKarteAt(int index)
{
    if (Karte* k = getKarte(index))
        removeKarte(k);
}

Karte* KartenStapel::getKarte(int index) const
{
    return index >= 0 && index < size() ? karten[static_cast<size_t>(index)] : nullptr;
}

bool KartenStapel::contains(const Karte* k) const { return std::find(karten.begin(), karten.end(), k) != karten.end(); }

void KartenStapel::createDeck()
{
    // With the kind in the outer loop, the position in an empty stack equals the id: Herz Dame is
    // 4 * 4 + 1 = 17.
    for (int wert = 0; wert < 8; ++wert) {
        for (int farbe = 0; farbe < 4; ++farbe) {
            auto* k = new Karte(farbe, wert);
            addKarte(k);
        }
    }
    renumber();
    changed();
}

void KartenStapel::shuffle()
{
    const size_t n = karten.size();
    if (n == 0)
        return;
    // Each card draws places until it hits a free one. There are as many places as cards, so one
    // is left for each. The number of rand() calls varies, but the same seed and starting order
    // give the same result.
    std::vector<Karte*> plaetze(n, nullptr);
    for (Karte* k : karten) {
        size_t r;
        do {
            r = static_cast<unsigned>(std::rand()) % n;
        } while (plaetze[r]);
        plaetze[r] = k;
    }
    karten = std::move(plaetze);
    renumber();
}

void KartenStapel::turnAllFaceUp()
{
    for (Karte* k : karten)
        k->setAufgedeckt(true);
}

void KartenStapel::turnAllFaceDown()
{
    for (Karte* k : karten)
        k->setAufgedeckt(false);
}

void KartenStapel::sortForSpielart(int spielart, const KarteSortierer* sortierer)
{
    KarteSortierer& eigene = sortierHilfe();
    // a classification of other cards would drop some of ours
    if (!sortierer || anzahlKarten(*sortierer) != karten.size() ||
        (spielart == kNull && !sortierer->buben.empty())) {
        // In Null the jacks' list is not appended below, so a classification with jacks split off
        // would lose them. The check compares only the number of cards, so a caller must still
        // pass a classification of this very hand.
        eigene.classify(karten, spielart == kNull);
        sortierer = &eigene;
    }
    // classify reads this list, so it has to run before the list is emptied; the groups hold their
    // own copies of the pointers.
    karten.clear();
    auto anhaengen = [this](const std::vector<Karte*>& liste) {
        karten.insert(karten.end(), liste.begin(), liste.end());
    };
    static constexpr int kFarbReihe[4] = {Kreuz, Pik, Herz, Karo};
    // For Herz (1) the order is jacks, Herz, Kreuz, Pik, Karo. Game types other than the four
    // suits and Null, kKeineSpielart among them, take the last branch: jacks, then the suits in
    // fixed order.
    if (spielart >= 0 && spielart <= 3) {
        anhaengen(sortierer->buben);
        anhaengen(sortierer->farben[spielart]);
        for (int f : kFarbReihe)
            if (f != spielart)
                anhaengen(sortierer->farben[f]);
    } else if (spielart == kNull) {
        for (int f : kFarbReihe)
            anhaengen(sortierer->farben[f]);
    } else {
        anhaengen(sortierer->buben);
        for (int f : kFarbReihe)
            anhaengen(sortierer->farben[f]);
    }
    renumber();
}

} // namespace skat
} // namespace model
