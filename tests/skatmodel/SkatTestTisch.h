// Shared set-up of the Skat model tests: a fresh profile store, a seeded match
// of three scripted human seats and a driver that answers their questions the
// way the application's buttons would.
#pragma once
#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "model/SkatAuswertung.h"
#include "model/SkatPartie.h"
#include "model/SkatPlayer.h"
#include "model/SkatProfil.h"
#include "model/SkatSpiel.h"
#include "model/SkatSpielState.h"

namespace skattest {

using namespace model;

// Restores the profile store and the match's hooks around every test.
class ProfilUmgebung {
public:
    ProfilUmgebung()
    {
        profile::SkatProfilManager::destroyInstance();
        SkatPartie::spielerFabrik() = [](int sitz, int, SkatPartie* p, const std::string& name) -> Player* {
            return new HumanPlayer(sitz, p, name);
        };
        SkatPartie::zufallsSeed() = [] { return 4711u; };
        SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_CRITICAL);
    }
    ~ProfilUmgebung()
    {
        profile::SkatProfilManager::destroyInstance();
        SkatPartie::spielerFabrik() = &SkatPartie::standardSpieler;
        SDL_LogSetPriority(SDL_LOG_CATEGORY_APPLICATION, SDL_LOG_PRIORITY_INFO);
    }
    profile::SkatProfilDaten& profil() { return profile::aktuellesSkatProfil(); }
};

inline HumanPlayer* mensch(SkatPartie& p, int sitz) { return static_cast<HumanPlayer*>(p.getPlayer(sitz)); }

inline Karte* karteMitId(SkatPartie& p, int id)
{
    for (Karte* k : p.getAlleKarten())
        if (k->id == id)
            return k;
    return nullptr;
}

// What the scripted seats do.
struct Skript {
    enum class Reizen { NachWert, AllePassen };
    Reizen reizen = Reizen::NachWert;
    bool immerNull = false;
    // play Hand instead of taking the Skat every n-th declaration (0 never)
    int handJedesNte = 3;
    bool spritzen = true;
};

// Answers every question of the three human seats between frames.
class Fahrer {
public:
    Fahrer(SkatPartie& partie, Skript skript = {}) : partie(partie), skript(skript)
    {
        auswertungVerbindung = partie.auswertungReady.connect([this](const SimpleSpielAuswertung&) {
            this->partie.auswertungBestaetigt = true;
        });
    }

    void schritt()
    {
        SkatSpiel* s = partie.getSpiel();
        if (!s)
            return;
        for (int i = 0; i < 3; ++i) {
            HumanPlayer* h = mensch(partie, i);
            if (h->gefragt && !h->beantwortet) {
                h->antwortJa = skript.reizen == Skript::Reizen::NachWert && s->reizIndex <= h->spielwertIndex &&
                               std::rand() % 4 != 0;
                h->beantwortet = true;
            }
        }
        const int state = s->getStateIndex();
        // now and then a seat that may announces the next Spritze, as its button would
        if (state == SkatSpielStateMachine::Stechen && skript.spritzen) {
            for (int i = 0; i < 3; ++i) {
                Player* p = partie.getPlayer(i);
                if (s->canPlayerSpritzen(p) && std::rand() % 3 == 0)
                    s->spritzen(p);
            }
        }
        if (state == SkatSpielStateMachine::SpielAnsage)
            ansage(*s);
        if (state == SkatSpielStateMachine::Stechen)
            spielen(*s);
    }

    // frames at dt until the predicate holds or maxFrames passed
    bool laufeBis(const std::function<bool()>& ziel, int maxFrames = 200000, double dt = 10.0)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (ziel())
                return true;
            schritt();
            partie.update(dt);
        }
        return ziel();
    }

private:
    void ansage(SkatSpiel& s)
    {
        auto* d = static_cast<HumanPlayer*>(s.getAlleinspieler());
        const auto* state = static_cast<const SpielAnsageState*>(s.getStateMachine().current());
        if (!d)
            return;
        if (state->phase == 1 && !d->skatEntschieden) {
            ++ansagen;
            if (skript.immerNull)
                d->spielart = SpielartNull;
            else if (d->handStaerke2 > 0.5)
                d->spielart = SpielartGrand;
            if (skript.handJedesNte > 0 && ansagen % skript.handJedesNte == 0) {
                d->stufe = StufeHand;
                d->skatNehmen = false;
                d->ansageGewaehlt = d->ansageBestaetigt = true;
            } else {
                d->skatNehmen = true;
            }
            d->skatEntschieden = true;
        } else if (state->phase == 2 && d->skatGenommen && !d->drueckKarte1) {
            // push the two cheapest cards that are no jacks, when there are such
            std::vector<Karte*> hand = d->hand.copyKarten();
            std::stable_sort(hand.begin(), hand.end(), [](const Karte* a, const Karte* b) {
                return (a->isBube() ? 100 : a->getAugen()) < (b->isBube() ? 100 : b->getAugen());
            });
            d->setDrueckKarten(hand[0], hand[1]);
            d->drueckenBestaetigt = true;
            d->ansageGewaehlt = d->ansageBestaetigt = true;
        }
    }

    void spielen(SkatSpiel& s)
    {
        auto* h = static_cast<HumanPlayer*>(s.aktuellerSpieler);
        if (!h || h->karteGewaehlt || h->gewaehlteKarte)
            return;
        std::vector<Karte*> erlaubt;
        for (Karte* k : h->hand.getKarten())
            if (h->isKarteErlaubt(k))
                erlaubt.push_back(k);
        if (!erlaubt.empty())
            h->selectKarte(erlaubt[static_cast<size_t>(std::rand()) % erlaubt.size()]);
    }

    SkatPartie& partie;
    Skript skript;
    int ansagen = 0;
    boost::signals2::scoped_connection auswertungVerbindung;
};

// A table for hand-built deals: a match whose first deal has a dealer, with
// helpers that play tricks of given card ids.
class Tisch {
public:
    explicit Tisch(int geber = 2)
    {
        partie = std::make_unique<SkatPartie>();
        spiel = partie->getSpiel();
        spiel->setGeber(geber);
    }

    Player* spieler(int sitz) { return partie->getPlayer(sitz); }
    Karte* karte(int id) { return karteMitId(*partie, id); }

    // gives a card to a seat's hand (so that the seat holds it)
    void gib(int sitz, int id) { partie->moveKarte(karte(id), &spieler(sitz)->hand); }

    // declarer seat (the others passed), game type and level
    Player* alleinspieler(int sitz, int spielart, int stufe = StufeNormal, bool ouvert = false)
    {
        for (int i = 0; i < 3; ++i)
            spieler(i)->weg = i != sitz;
        Player* d = spieler(sitz);
        spiel->spielart = spielart;
        spiel->stufe = stufe;
        spiel->ouvert = ouvert;
        spiel->angesagt = true;
        return d;
    }

    // plays one trick of three card ids won by the seat
    void stich(int gewinnerSitz, std::initializer_list<int> ids)
    {
        for (int id : ids)
            partie->moveKarte(karte(id), &partie->getStich());
        spiel->setStichGewinner(spieler(gewinnerSitz));
        partie->moveAllKarten(&partie->getStich(), &spieler(gewinnerSitz)->gewonneneStiche);
    }

    void skat(int a, int b)
    {
        partie->moveKarte(karte(a), &partie->getSkat());
        partie->moveKarte(karte(b), &partie->getSkat());
    }

    std::unique_ptr<SkatPartie> partie;
    SkatSpiel* spiel;
};

} // namespace skattest
