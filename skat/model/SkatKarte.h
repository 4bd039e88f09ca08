// One card of the 32-card Skat deck and the names of suits and kinds.
#pragma once
#include <boost/signals2/signal.hpp>
#include <string>
#include <vector>

namespace model {
inline namespace skat {

class KartenStapel;
class Player;

enum Farbe : int { Karo = 0, Herz = 1, Pik = 2, Kreuz = 3 };
enum Wert : int { Sieben = 0, Acht = 1, Neun = 2, Bube = 3, Dame = 4, Koenig = 5, Zehn = 6, Ass = 7 };

constexpr int kKartenImSpiel = 32;

constexpr int kartenIdVon(int farbe, int wert) { return wert * 4 + farbe; }

class Karte {
public:
    Karte(int farbe, int wert);
    // copies every field; the copy's changed signal starts without connections
    Karte(const Karte& o);
    Karte& operator=(const Karte&) = delete;

    int getFarbe() const { return farbe; }
    int getWert() const { return wert; }
    int getId() const { return id; }
    bool isBube() const { return wert == Bube; }
    int getAugen() const;
    // seven 0 ... ten 3, Bube 4, Dame 5, Koenig 6, Ass 7
    int nullRang() const;
    // 7 8 9 Dame Koenig 10 Ass 0..6, then the jacks Karo 7 .. Kreuz 10
    int trumpfRang() const;
    // suit name, blank, kind name in the current profile's naming style
    std::string getBezeichnung() const;

    KartenStapel* getStapel() const { return stapel; }
    int getIndex() const { return index; }
    Player* getBesitzer() const { return besitzer; }
    bool isAufgedeckt() const { return aufgedeckt; }
    // fires changed
    void setAufgedeckt(bool offen);

    int farbe;
    int wert;
    KartenStapel* stapel = nullptr;
    int index = -1;
    Player* besitzer = nullptr;
    bool aufgedeckt = false;
    int id;
    boost::signals2::signal<void()> changed;
};

int augenVonWert(int wert);
// rank + 1 for ranks 0..10, else 0
int gewichtVonRang(int rang);
// trump rank + 1, 1..11
int Kartengewicht(const Karte& k);
int kartenAugen(const std::vector<Karte*>& karten);

// Names of suits and kinds in the seven naming styles.
class KartenBezeichner {
public:
    static constexpr int kAnzahlStile = 7;

    KartenBezeichner();
    // in the current profile's style ("KartenBezeichnerIndex")
    std::string getFarbName(int farbe) const;
    std::string getWertName(int wert) const;
    // in a given style (held within 0..6)
    std::string getFarbName(int farbe, int stil) const;
    std::string getWertName(int wert, int stil) const;

    static int aktuellerStil();

private:
    std::vector<std::vector<std::string>> farbNamen;
    std::vector<std::vector<std::string>> wertNamen;
};

} // namespace skat
} // namespace model
