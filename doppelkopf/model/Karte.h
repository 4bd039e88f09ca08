// One playing card of the Doppelkopf deck.
#pragma once
#include <boost/signals2/signal.hpp>

namespace model {

class KartenStapel;
class Player;

enum Farbe : int { Karo = 0, Herz = 1, Pik = 2, Kreuz = 3 };
enum Wert : int { Neun = 0, Bube = 1, Dame = 2, Koenig = 3, Zehn = 4, Ass = 5 };

class Karte {
public:
    Karte(Farbe farbe, Wert wert);
    Karte(const Karte& o);
    Karte& operator=(const Karte&) = delete;

    int getPunkte() const;
    static int getPunkte(Wert w);

    // whether this card is the Dulle of the game type
    bool isDulle(bool mitDullen, bool dullenVerschoben, int spielart) const;
    // 25 Superschwein, 24 Schwein, else the table rank (0 = not trump); pointers may be null
    int getTrumpfRang(int spielart, bool mitDullen, bool dullenVerschoben, const Karte* schwein1,
                      const Karte* schwein2, const Karte* superschwein1, const Karte* superschwein2) const;

    Farbe getFarbe() const { return farbe; }
    Wert getWert() const { return wert; }
    KartenStapel* getStapel() const { return stapel; }
    int getStapelIndex() const { return stapelIndex; }
    Player* getBesitzer() const { return besitzer; }
    bool isAufgedeckt() const { return aufgedeckt; }
    int getLaufNummer() const { return laufNummer; }
    int getKartenId() const { return kartenId; }
    bool istGleich(const Karte& o) const { return farbe == o.farbe && wert == o.wert; }

    // fires changed
    void setAufgedeckt(bool a);

    Farbe farbe;
    Wert wert;
    KartenStapel* stapel = nullptr;
    int stapelIndex = -1;
    Player* besitzer = nullptr;
    bool aufgedeckt = false;
    int laufNummer = -1;
    int kartenId = -1;
    boost::signals2::signal<void()> changed;
};

} // namespace model
