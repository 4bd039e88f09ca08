#pragma once
// One user of the program: name, play statistics, the solo and online rules
// last chosen, the players of a solo game and display and sound preferences.
// All profiles live in one store that keeps them in profile.prf.

#include "GameParams.h"
#include "NamedObject.h"
#include "UserFile.h"

#include <string>
#include <vector>

namespace Velkor {
class Text;
class XMLNode;
} // namespace Velkor

class ProfilKiv : public Velkor::NamedObject {
public:
    explicit ProfilKiv(const std::wstring& name);
    explicit ProfilKiv(const Velkor::XMLNode& element);

    // Values out of the menus' ranges are clamped as they are read, so a
    // hand-edited file cannot size the card generation or index past a list.
    void readFromXml(const Velkor::XMLNode& element) override;
    void writeToXml(Velkor::XMLNode& element) override;

    GameParams soloParams;
    GameParams onlineParams;

    int getSound() const { return sound; }
    void setSound(int value);
    int getMusic() const { return music; }
    void setMusic(int value);
    bool getSchatten() const { return schatten; }
    void setSchatten(bool value) { schatten = value; }
    unsigned getBG() const { return bg; }
    void setBG(unsigned value) { bg = value; }
    int getKartenset() const { return kartenset; }
    void setKartenset(int value) { kartenset = value; }
    int getDeckblatt() const { return deckblatt; }
    void setDeckblatt(int value) { deckblatt = value; }
    int getKartenanordnung() const { return kartenanordnung; }
    void setKartenanordnung(int value) { kartenanordnung = value; }
    bool getAutoLayoutCards() const { return autoLayoutCards; }
    void setAutoLayoutCards(bool value) { autoLayoutCards = value; }
    int getHumanCount() const { return humanCount; }
    void setHumanCount(int value) { humanCount = value; }
    int getCpuCount() const { return cpuCount; }
    void setCpuCount(int value) { cpuCount = value; }
    std::wstring getHumanName(int index) const;
    void setHumanName(int index, const std::wstring& name);
    std::wstring getCpuName(int index) const;
    void setCpuName(int index, const std::wstring& name);

    void applyVolumes() const;

    int getGespielteSpiele() const { return gespielteSpiele; }
    int getGewonnen() const { return gewonnen; }
    int getStrafpunkte() const { return strafpunkte; }
    double getDauer() const { return dauer; }
    void addGespieltesSpiel();
    void addGewonnenesSpiel();
    void addStrafpunkte(int points);
    void addDauer(double seconds);

    // The "STATISTIKEN" text of the current language filled in; empty
    // without it.
    std::wstring getStatistikText() const;
    std::wstring formatStatistik(const Velkor::Text& format) const;

private:
    int gespielteSpiele = 0;
    int gewonnen = 0;
    int strafpunkte = 0;
    double dauer = 0.0;
    int sound = 70;
    int music = 50;
    bool schatten = true;
    unsigned bg = 2;
    int kartenset = 0;
    int deckblatt = 0;
    int kartenanordnung = 0;
    int humanCount = 1;
    int cpuCount = 1;
    std::wstring humanNames[3] = {L"Alfred", L"Martina", L"Eva"};
    std::wstring cpuNames[3] = {L"Alfred", L"Martina", L"Eva"};
    bool autoLayoutCards = true;
};

class ProfilManagerKiv {
public:
    static ProfilManagerKiv& instance();
    // The store when it exists; null before its first use.
    static ProfilManagerKiv* existing();
    static void destroyInstance();
    ~ProfilManagerKiv();

    sigslot::signal0 listChanged;
    sigslot::signal2<ProfilKiv*, ProfilKiv*> activeChanged;

    ProfilKiv* getActiveProfil() const { return active; }
    int getProfilCount() const { return static_cast<int>(profiles.size()); }
    ProfilKiv* getProfil(int index) const;
    ProfilKiv* findProfil(const std::wstring& name) const;

    void addProfil(ProfilKiv* profile);
    void removeProfil(ProfilKiv* profile);
    void setActiveProfil(ProfilKiv* profile);

    // profile.prf in the user folder. A damaged file is set aside under a
    // numbered name (profile.prf.broken, .broken1, ...), a cut-short one is
    // read as far as it goes and copied aside, and nothing is saved over a
    // file that could not be read or set aside.
    void load();
    bool save();
    void readFromXml(const Velkor::XMLNode& root);
    void writeToXml(Velkor::XMLNode& root) const;

    // What the user must be told: the old file was set aside, or the last
    // save failed. The application shows it and clears it.
    bool wasFileSetAside() const { return fileSetAside; }
    // Unreadable, or damaged and not movable: it stays, and nothing is saved over it.
    bool wasFileKeptUnread() const { return fileKeptUnread; }
    bool didSaveFail() const { return saveFailed; }
    const Velkor::UserFile& getFile() const { return file; }
    void clearNotices() { fileSetAside = fileKeptUnread = saveFailed = false; }

    // The file's path; tests point it elsewhere.
    std::wstring getFilePath() const;
    void setFilePath(const std::wstring& path) { filePath = path; }

private:
    ProfilManagerKiv() = default;
    void releaseAll();

    std::vector<ProfilKiv*> profiles;
    ProfilKiv* active = nullptr;
    std::wstring filePath;
    Velkor::UserFile file;
    bool fileSetAside = false;
    bool fileKeptUnread = false;
    bool saveFailed = false;
};

// Every key a profile is saved with, apart from its name.
std::vector<std::wstring> expectedProfileKeys();

// The values of a profile file's profiles that the next save would write
// changed (unreadable, out of range, a name's refused characters), keys no
// version writes (a damaged name), elements and text no version writes (a
// damaged PROFIL), and, in a profile the program saved (it holds a
// statistic), every expected key missing; each as a line for the log.
std::vector<std::wstring> refusedProfileValues(const Velkor::XMLNode& root);

// Reads a whole markup file: false when it is missing, unreadable, or does
// not parse to its end.
bool readWholeMarkupFile(const std::wstring& path, Velkor::XMLNode& root, bool& exists);
