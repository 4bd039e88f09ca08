// Damaged user folders and data through the real program's start and exit,
// headless: what the user sees, what is logged, and that no profile is lost.

#include "LabelText.h"
#include "SdlLogCapture.h"
#include "SetAsideNotice.h"
#include "app/ProgramScreens.h"
#include "app/QuendalDoppelkopfNeuApplication.h"

#include "TestHarness.h"
#include "../support/DkProgramFolder.h"
#include "core/TovLocalization.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "app/SystemMeldung.h"
#include "help/HilfeUndTutorials.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <yaml-cpp/yaml.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

using namespace TovEngine;
namespace fs = std::filesystem;

namespace {

using TovTest::readFile;

// The tour flags as the program writes them: every tour of the program with its steps.
std::shared_ptr<YAML::Node> tourFlags() {
    auto keys = std::make_shared<YAML::Node>(YAML::NodeType::Map);
    (*keys)["TutorialsEnabled"] = 1;
    YAML::Node tours(YAML::NodeType::Map);
    for (const help::SequenzZeile& s : help::tutorialTabelle()) {
        YAML::Node tour(YAML::NodeType::Map);
        tour["seen"] = 1;
        for (const help::SchrittZeile& z : s.schritte) {
            YAML::Node step(YAML::NodeType::Map);
            step["seen"] = 1;
            tour[z.name] = step;
        }
        tours[s.name] = tour;
    }
    (*keys)["Tutorials"] = tours;
    return keys;
}

// A profile as the program writes it after a match was saved: every key,
// a saved match and the tutorial flags, numbers of several digits.
std::string ganzesProfil() {
    profile::ProfilDaten p;
    p.statistik.anzSpieleGespielt = 11;
    p.statistik.anzSpieleGewonnen = 7;
    p.statistik.anzSpieleVerloren = 4;
    p.statistik.punkteGesamt = 123;
    p.statistik.gespielteZeitInSec = 4321.5;
    p.firstAppStart = false;
    auto s = std::make_shared<profile::Spielstand>();
    s->maxRunden = 2;
    s->anzSpieleGespielt = 3;
    s->playerName = {"Ich", "Peter", "Sabine", "Andi"};
    s->punkteTabelle.addRow(std::vector<int>{2, -2, 2, -2});
    p.spielstand = s;
    p.tutorialKeys = tourFlags();
    return profile::ProfilManager::writeProfileText(p);
}

// The first line "key: ..." gets the value; an empty value drops the line.
std::string setzeWert(std::string text, const std::string& key, const char* wert) {
    const size_t pos = text.find("\n" + key + ": ");
    EXPECT_NE(pos, std::string::npos) << key;
    if (pos == std::string::npos)
        return text;
    const size_t ende = text.find('\n', pos + 1);
    text.replace(pos + 1, ende - pos, wert ? key + ": " + wert + "\n" : std::string());
    return text;
}

// The log lines the program writes, collected.

enum class Anzeige { Nichts, BeiseiteGelegt, Unlesbar, OrdnerUnbenutzbar };

struct Fall {
    const char* name;
    // Prepares the user folder; returns the profile text that must survive.
    std::function<std::string(const std::string& ordner)> vorbereiten;
    Anzeige anzeige;
    const char* logZeile;       // a piece of the log, empty: none expected
    bool speichernScheitert;    // the save at exit fails (and says so)
    bool kopieDaneben;          // the surviving text lies beside as ".broken"
    std::function<void(profile::ProfilManager&)> festplatte = nullptr;
};

void schreib(const std::string& pfad, const std::string& text) {
    fs::create_directories(fs::path(pfad).parent_path());
    std::ofstream(pfad, std::ios::binary) << text;
}

std::string abgeschnitten(double anteil) {
    const std::string ganz = ganzesProfil();
    return ganz.substr(0, size_t(double(ganz.size()) * anteil));
}

// Prepares a folder holding one profile with the text made by `text`; that text must survive.
std::function<std::string(const std::string&)> profilMit(std::string (*text)()) {
    return [text](const std::string& o) {
        const std::string t = text();
        schreib(o + "profile0.yaml", t);
        return t;
    };
}

const Fall kFaelle[] = {
    {"Intact", [](const std::string& o) { schreib(o + "profile0.yaml", ganzesProfil()); return std::string(); },
     Anzeige::Nichts, "", false, false},
    {"UnreadableFile", profilMit(ganzesProfil),
     Anzeige::Unlesbar, "cannot be read", true, false,
     [](profile::ProfilManager& m) {
         m.setLeser([](const std::string&, std::string&) {
             errno = EACCES;
             return profile::LeseStatus::Fehler;
         });
     }},
    {"FileIsAFolder",
     [](const std::string& o) {
         fs::create_directories(o + "profile0.yaml");
         return std::string();
     },
     Anzeige::Unlesbar, "cannot be read", true, false},
    {"UnreadableFolder",
     [](const std::string& o) {
         // The user folder's name is taken by a file: nothing in it can be read or written.
         fs::path ordner(o);
         fs::create_directories(ordner.parent_path().parent_path());
         schreib(ordner.parent_path().string(), "kein Ordner");
         return std::string();
     },
     Anzeige::OrdnerUnbenutzbar, "cannot be used", true, false},
    {"TruncatedAtAThird", profilMit([] { return abgeschnitten(0.33); }),
     Anzeige::BeiseiteGelegt, "profile0.yaml.broken", false, true},
    {"TruncatedInTheSavedMatch", profilMit([] { return abgeschnitten(0.7); }),
     Anzeige::BeiseiteGelegt, "profile0.yaml.broken", false, true},
    {"TruncatedInTheTutorials",
     profilMit([] {
         // cut at a line's end in the last tenth: the tours block is the file's end
         const std::string ganz = ganzesProfil();
         const size_t schnitt = ganz.rfind('\n', ganz.size() * 9 / 10);
         EXPECT_GT(schnitt, ganz.find("\nTutorials:"));
         return ganz.substr(0, schnitt + 1);
     }),
     Anzeige::BeiseiteGelegt, "profile0.yaml.broken", false, true},
    {"TruncatedInsideANumber",
     profilMit([] {
         const std::string ganz = ganzesProfil();
         return ganz.substr(0, ganz.find("AnzSpieleGespielt: 11") + 20);
     }),
     Anzeige::BeiseiteGelegt, "profile0.yaml.broken", false, true},
    {"AllZeros", profilMit([] { return std::string(4096, '\0'); }),
     Anzeige::BeiseiteGelegt, "Damaged profile kept", false, true},
    {"KeyMissing", profilMit([] { return setzeWert(ganzesProfil(), "SoundVolume", nullptr); }),
     Anzeige::BeiseiteGelegt, "SoundVolume (missing)", false, true},
    {"OutOfRange", profilMit([] { return setzeWert(ganzesProfil(), "MaxRunden", "30000"); }),
     Anzeige::BeiseiteGelegt, "MaxRunden", false, true},
    {"BadStatistics",
     profilMit([] {
         std::string t = setzeWert(ganzesProfil(), "AnzSpieleGewonnen", "viele");
         t = setzeWert(t, "AnzSpieleVerloren", "-4");
         return setzeWert(t, "GespielteZeitInSec", ".nan");
     }),
     Anzeige::BeiseiteGelegt, "AnzSpieleVerloren", false, true},
    {"LeftoverTemporaries",
     [](const std::string& o) {
         schreib(o + "profile0.yaml", ganzesProfil());
         schreib(o + "profile0.yaml.tmp999999999", "KartenSet");
         // left by a copy aside killed half-way
         schreib(o + "profile0.yaml.broken.tmp999999999", "KartenSet");
         return std::string();
     },
     Anzeige::Nichts, "interrupted save", false, false},
    {"FullDisk", profilMit(ganzesProfil),
     Anzeige::Nichts, "Saving", true, false,
     [](profile::ProfilManager& m) {
         m.setSchreiber([](const std::string& pfad, const std::string&) {
             // The temporary file cannot grow: nothing reaches the profile.
             errno = ENOSPC;
             SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "Cannot save %s: %s", pfad.c_str(), std::strerror(ENOSPC));
             return false;
         });
     }},
};

// Every screen of the program, as its entry installs them (that happens once per process).
std::function<void(QuendalDoppelkopfNeuApplication&)> programScreens() {
    static const auto installer = [] {
        QuendalDoppelkopfNeuApplication::screenInstaller() = nullptr;
        registerProgramScreens();
        return QuendalDoppelkopfNeuApplication::screenInstaller();
    }();
    return installer;
}

class DamagedFolder : public ::testing::TestWithParam<Fall> {
protected:
    void SetUp() override {
        if (!folder.enter("dkapp-damaged"))
            GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
        QuendalDoppelkopfNeuApplication::screenInstaller() = programScreens();
    }
    void TearDown() override {
        harness.reset();
        app.reset();
        QuendalDoppelkopfNeuApplication::screenInstaller() = nullptr;
        // The table's folder may be a file or hold a folder in place of the profile.
        std::error_code ec;
        fs::remove_all(folder.home, ec);
        folder.leave();
    }

    std::string hinweis() {
        return TovTest::shownHintText(*app->getMenuManager(), app->getMenuManager()->findMenu("MENU_MAIN"));
    }

    TovTest::DkProgramFolder folder;
    TovTest::FakeClock clock;
    std::unique_ptr<QuendalDoppelkopfNeuApplication> app;
    std::unique_ptr<TovTest::TestHarness> harness;
};

} // namespace

TEST_P(DamagedFolder, ProfileSurvivesStartAndExitAndTheUserIsTold) {
    const Fall& fall = GetParam();
    const std::string ordner = folder.userFolder;
    const std::string erhalten = fall.vorbereiten(ordner);
    SdlLogCapture log;
    if (fall.festplatte)
        fall.festplatte(*profile::ProfilManager::instance());

    app = std::make_unique<QuendalDoppelkopfNeuApplication>(TovTest::headlessSettings(768, 1024));
    ASSERT_TRUE(app->startupError.empty());
    harness = std::make_unique<TovTest::TestHarness>(*app, &clock);
    harness->frames(40, 16);

    const std::string gezeigt = hinweis();
    auto text = [&](const char* key) { return app->getLocalization()->getText(key); };
    switch (fall.anzeige) {
    case Anzeige::Nichts:
        EXPECT_EQ(gezeigt, "");
        break;
    case Anzeige::BeiseiteGelegt:
        EXPECT_NE(gezeigt.find(text("TEXT_PROFILE_SET_ASIDE")), std::string::npos) << gezeigt;
        EXPECT_NE(gezeigt.find("profile0.yaml.broken"), std::string::npos) << gezeigt;
        break;
    case Anzeige::Unlesbar:
        EXPECT_NE(gezeigt.find(text("TEXT_PROFILE_UNREADABLE")), std::string::npos) << gezeigt;
        break;
    case Anzeige::OrdnerUnbenutzbar:
        EXPECT_NE(gezeigt.find(text("TEXT_USERFOLDER_UNUSABLE")), std::string::npos) << gezeigt;
        break;
    }
    if (fall.anzeige != Anzeige::Nichts)
        harness->saveFrame(std::string("dkapp_damaged_") + fall.name);

    // A failed save says why: a profile kept because it could not be read, a folder that
    // cannot be used, else the disk (space, rights).
    const std::string grund = text(fall.anzeige == Anzeige::Unlesbar            ? "TEXT_PROFILE_KEPT_UNSAVED"
                                   : fall.anzeige == Anzeige::OrdnerUnbenutzbar ? "TEXT_USERFOLDER_UNUSABLE"
                                                                                : "TEXT_PROFILE_SAVE_FAILED");
    // A save point during the run (options OK, account OK, tutorial switches) tells a failure on screen.
    if (fall.speichernScheitert) {
        EXPECT_FALSE(app->saveProfiles());
        harness->frames(30, 16);
        EXPECT_NE(hinweis().find(grund), std::string::npos) << hinweis();
    }

    // Exit: the save either works or is reported, never over a file it could not read.
    std::vector<std::string> gemeldet;
    const app::MeldungsAnzeige anzeige = app::systemMeldungAnzeige();
    app::systemMeldungAnzeige() = [&](SDL_Window*, const std::string&, const std::string& t) { gemeldet.push_back(t); };
    app->quitRequested = true;
    harness->finish();
    app::systemMeldungAnzeige() = anzeige;
    EXPECT_EQ(app->exitSaveFailed, fall.speichernScheitert);
    if (fall.speichernScheitert) {
        ASSERT_EQ(gemeldet.size(), 1u);
        EXPECT_EQ(gemeldet[0].rfind(grund, 0), 0u) << gemeldet[0];
    } else {
        EXPECT_TRUE(gemeldet.empty()) << gemeldet.front();
    }
    if (*fall.logZeile)
        EXPECT_NE(log.text().find(fall.logZeile), std::string::npos) << log.text();

    // On disk: the old text is where it was, or a copy of it lies beside the new file.
    if (!erhalten.empty()) {
        if (fall.kopieDaneben) {
            EXPECT_EQ(readFile(ordner + "profile0.yaml.broken"), erhalten);
            // The new file is whole and reads back without complaint.
            profile::ProfilDaten neu;
            EXPECT_EQ(profile::ProfilManager::readProfileText(readFile(ordner + "profile0.yaml"), neu),
                      profile::LadeErgebnis::Geladen);
        } else {
            EXPECT_EQ(readFile(ordner + "profile0.yaml"), erhalten);
        }
    }
    // No temporary of ours is left behind.
    std::error_code ec;
    if (fs::is_directory(ordner, ec))
        for (const auto& e : fs::directory_iterator(ordner, ec))
            EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(Table, DamagedFolder, ::testing::ValuesIn(kFaelle),
                         [](const ::testing::TestParamInfo<Fall>& i) { return std::string(i.param.name); });

// The notice of a profile set aside names the copy's full path. With a user folder
// (XDG_DATA_HOME) deep enough for a path of 200 characters, the path wraps, the text keeps
// the size it has with a shallow folder, and all of it stands in the notice.
namespace {

class DeepUserFolder : public ::testing::TestWithParam<std::pair<int, int>> {
protected:
    void SetUp() override {
        if (!folder.enter("dkapp-deep"))
            GTEST_SKIP() << "data archive not built (target doppelkopf-data)";
        QuendalDoppelkopfNeuApplication::screenInstaller() = programScreens();
    }
    void TearDown() override {
        QuendalDoppelkopfNeuApplication::screenInstaller() = nullptr;
        std::error_code ec;
        fs::remove_all(folder.home, ec);
        folder.leave();
    }

    // The program started on a damaged profile in the user folder under xdgDataHome:
    // the notice over its main menu.
    TovTest::ShownNotice noticeWith(const std::string& xdgDataHome) {
        setenv("XDG_DATA_HOME", xdgDataHome.c_str(), 1);
        profile::ProfilManager::destroyInstance();
        schreib(xdgDataHome + "/Doppelkopf/profile0.yaml", std::string(4096, '\0'));
        const auto [w, h] = GetParam();
        QuendalDoppelkopfNeuApplication app(TovTest::headlessSettings(w, h));
        TovTest::TestHarness harness(app, &clock);
        harness.frames(40, 16);
        TovTest::ShownNotice seen;
        TovMenuManager& menus = *app.getMenuManager();
        const std::string shown = TovTest::shownHintText(menus, menus.findMenu("MENU_MAIN"));
        EXPECT_NE(shown.find(app.getLocalization()->getText("TEXT_PROFILE_SET_ASIDE")), std::string::npos) << shown;
        for (const char* name : {"LABEL_HINT", "LABEL_HINTBIG"})
            if (auto* label = dynamic_cast<TovLabel*>(menus.findWindow(name)); label && label->getText() == shown)
                seen = TovTest::shownNotice(harness, *label);
        harness.saveFrame("dkapp_notice_" + std::to_string(w) + "x" + std::to_string(h) + "_" +
                          std::to_string(xdgDataHome.size()));
        app.quitRequested = true;
        harness.finish();
        profile::ProfilManager::destroyInstance();
        return seen;
    }

    TovTest::DkProgramFolder folder;
    TovTest::FakeClock clock;
};

} // namespace

TEST_P(DeepUserFolder, SetAsideNoticeWrapsThePathAtItsNormalSize) {
    const std::string tail = "/Doppelkopf/profile0.yaml.broken";
    const TovTest::ShownNotice shallow = noticeWith(folder.home + "/near");
    const std::string deep = TovTest::folderForPathLength(folder.home + "/deep", tail, 200);
    const TovTest::ShownNotice seen = noticeWith(deep);
    ASSERT_EQ((deep + tail).size(), 200u);
    TovTest::expectAsReadable(seen, shallow, deep + tail);
}

INSTANTIATE_TEST_SUITE_P(Orientation, DeepUserFolder,
                         ::testing::Values(std::pair{768, 1024}, std::pair{1024, 768}),
                         [](const ::testing::TestParamInfo<std::pair<int, int>>& i) {
                             return std::string(i.param.first > i.param.second ? "Landscape" : "Portrait");
                         });

// The program itself, run as a user would start it.
namespace {

struct Lauf {
    int status = -1;
    std::string ausgabe;
};

Lauf starteProgramm(const std::string& arbeitsordner, const std::string& umgebung) {
    const std::string programm = std::string(CG_BINARY_DIR) + "/bin/doppelkopf/doppelkopf";
    const std::string befehl = "cd '" + arbeitsordner + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                               "ASAN_OPTIONS=detect_leaks=0 SDL_AUDIODRIVER=dummy DOPPELKOPF_NO_INTRO=1 " +
                               umgebung + " timeout 60 '" + programm + "' --no-intro 2>&1";
    Lauf lauf;
    FILE* p = popen(befehl.c_str(), "r");
    if (!p)
        return lauf;
    char puffer[4096];
    size_t n;
    while ((n = fread(puffer, 1, sizeof puffer, p)) > 0)
        lauf.ausgabe.append(puffer, n);
    const int s = pclose(p);
    lauf.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return lauf;
}

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        programm = std::string(CG_BINARY_DIR) + "/bin/doppelkopf/doppelkopf";
        archiv = TovTest::DkProgramFolder::workDir() + "/doppelkopf.gob";
        if (!fs::exists(programm) || !fs::exists(archiv))
            GTEST_SKIP() << "program or archive not built";
        ordner = fs::temp_directory_path() / ("dkapp-real-" + std::to_string(getpid()));
        fs::remove_all(ordner);
        fs::create_directories(ordner / "home" / "Doppelkopf");
        std::ofstream(ordner / "home" / "Doppelkopf" / "profile0.yaml") << "MusikVolume: 7\n";
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(ordner, ec);
    }
    std::string xdg() const { return "XDG_DATA_HOME='" + (ordner / "home").string() + "' "; }

    std::string programm, archiv;
    fs::path ordner;
};

} // namespace

TEST_F(RealProgram, MissingOrTruncatedArchiveSaysSoAndEndsNonZero) {
    const std::string profil = readFile((ordner / "home" / "Doppelkopf" / "profile0.yaml").string());
    const std::string ganz = readFile(archiv);
    struct Archiv { const char* name; std::string inhalt; bool vorhanden; };
    const Archiv faelle[] = {{"missing", "", false},
                             {"header only", ganz.substr(0, 8), true},
                             {"cut in the directory", ganz.substr(0, 4000), true},
                             {"cut in the data", ganz.substr(0, ganz.size() / 2), true}};
    for (const Archiv& a : faelle) {
        fs::remove(ordner / "doppelkopf.gob");
        if (a.vorhanden)
            std::ofstream(ordner / "doppelkopf.gob", std::ios::binary) << a.inhalt;
        const Lauf lauf = starteProgramm(ordner.string(), xdg() + "SDL_VIDEODRIVER=dummy");
        EXPECT_EQ(lauf.status, 1) << a.name << "\n" << lauf.ausgabe;
        EXPECT_NE(lauf.ausgabe.find("Doppelkopf cannot start"), std::string::npos) << a.name << "\n" << lauf.ausgabe;
        EXPECT_NE(lauf.ausgabe.find("doppelkopf.gob"), std::string::npos) << a.name;
        // Nothing was written over the user's profile.
        EXPECT_EQ(readFile((ordner / "home" / "Doppelkopf" / "profile0.yaml").string()), profil) << a.name;
    }
}

TEST_F(RealProgram, NoDisplayIsAClearErrorAndANonZeroExit) {
    fs::copy_file(archiv, ordner / "doppelkopf.gob");
    const Lauf lauf = starteProgramm(ordner.string(), xdg());
    EXPECT_NE(lauf.status, 0) << lauf.ausgabe;
    EXPECT_NE(lauf.ausgabe.find("Cannot open a window"), std::string::npos) << lauf.ausgabe;
}
