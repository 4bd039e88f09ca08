// A saved match taken from a running match, written, read and resumed.
#include <gtest/gtest.h>

#include <yaml-cpp/yaml.h>

#include "gui/TovTutorialManager.h"
#include "model/HumanPlayer.h"
#include "model/Partie.h"
#include "model/Player.h"
#include "model/ProfilZugriff.h"
#include "model/SpielAuswertung.h"
#include "profile/ProfilManager.h"
#include "profile/Spielstand.h"

using namespace profile;

namespace {

// Seats that never decide on their own, so that the match only moves when told.
struct NurMenschen {
    // The factory is shared by all matches, so it is saved before it is replaced. An object of
    // this type has to exist before a match is built, because the seats are made through the
    // factory.
    NurMenschen()
    {
        alt = model::Partie::spielerFabrik();
        model::Partie::spielerFabrik() = [](int seat, int, model::Partie* p, bool male,
                                            TovEngine::TovSoundManager* sm, const std::string& name) {
            // The unnamed second argument is ignored, so each seat becomes human whatever was
            // asked for. The cast gives the lambda the factory's pointer type.
            return static_cast<model::Player*>(new model::HumanPlayer(seat, p, male, sm, name));
        };
    }
    // Without putting the old factory back, later tests would get human seats too.
    ~NurMenschen() { model::Partie::spielerFabrik() = alt; }
    model::Partie::SpielerFabrik alt;
};

} // namespace

TEST(SpielstandTest, SaveLoadAndResumeKeepDealDealerScoresAndNextShuffle)
{
    NurMenschen sitze;
    verbindeModellMitProfil(); // names and rules from the current profile
    ProfilDaten profil;
    // The pictures lie on both sides of the border between men and women: 2 for seat 1, 6 and 9
    // for seats 2 and 3. The checks on the match read from text depend on this.
    profil.spielerOptionen.playerImageIndex = {0, 2, 6, 9};

    model::Partie laufend(nullptr);
    laufend.startSpiel(false);
    laufend.startSpiel(false);
    // The two rows differ, so a lost or swapped row shows up in the comparison of the tables.
    laufend.getPunkteTabelle().addRow(std::vector<int>{1, -1, 1, -1});
    laufend.getPunkteTabelle().addRow(std::vector<int>{-3, 1, 1, 1});
    laufend.setNaechsterGeber(2);
    // 0.625 is 5/8, exact in binary and short in decimal, so it can pass through text and still be
    // compared with ==.
    laufend.getPlayer(1)->leichtsinnigkeitThreshold = 0.625;
    profil.replaceSpielstand(laufend);
    ASSERT_TRUE(profil.spielstand);

    ProfilDaten geladen;
    // The profile goes through its text form into an empty one, so what arrives in geladen was
    // really written and read.
    ASSERT_EQ(ProfilManager::readProfileText(ProfilManager::writeProfileText(profil), geladen),
              LadeErgebnis::Geladen);
    ASSERT_TRUE(geladen.spielstand);

    const auto mischungen = laufend.copyKartenMischungen();
    // One match resumes from the saved match in memory, the other from the one read back; both
    // have to agree with the running match.
    model::Partie ausSpeicher(nullptr, profil.spielstand.get());
    model::Partie ausDatei(nullptr, geladen.spielstand.get());
    for (const model::Partie* fortgesetzt : {&ausSpeicher, &ausDatei}) {
        // the deal in hand counts as played: the match goes on with the next one
        EXPECT_EQ(fortgesetzt->getSpieleGespielt(), laufend.getSpieleGespielt() + 1);
        EXPECT_EQ(fortgesetzt->getRunden(), laufend.getRunden());
        EXPECT_EQ(fortgesetzt->getErsterGeber(), laufend.getErsterGeber());
        EXPECT_EQ(fortgesetzt->getNaechsterGeber(), 2);
        // The loop holds const pointers, and the cast is there only to call getPunkteTabelle();
        // the table is compared, not changed.
        EXPECT_EQ(const_cast<model::Partie*>(fortgesetzt)->getPunkteTabelle(), laufend.getPunkteTabelle());
        const auto weiter = fortgesetzt->copyKartenMischungen();
        const size_t naechste = static_cast<size_t>(fortgesetzt->getSpieleGespielt());
        // Stops before weiter is indexed past its end. Only the shuffle of the next deal is
        // compared, as that is the one the resumed match plays.
        ASSERT_LT(naechste, weiter.size());
        EXPECT_EQ(weiter[naechste], mischungen[naechste]);
        EXPECT_EQ(fortgesetzt->getPlayer(1)->leichtsinnigkeitThreshold, 0.625);
        EXPECT_EQ(fortgesetzt->getPlayer(2)->getName(), "Sabine");
    }
    // the file has no genders: the pictures give them back (6-11 are women)
    EXPECT_TRUE(ausDatei.getPlayer(1)->isMale());
    EXPECT_FALSE(ausDatei.getPlayer(2)->isMale());
    EXPECT_FALSE(ausDatei.getPlayer(3)->isMale());
    // The saved match in memory is held against the running match itself, not against the
    // pictures.
    EXPECT_EQ(ausSpeicher.getPlayer(3)->isMale(), laufend.getPlayer(3)->isMale());

    // an existing saved match is kept by createSpielstandIfMissing
    const auto vorher = profil.spielstand;
    profil.createSpielstandIfMissing(laufend);
    EXPECT_EQ(profil.spielstand, vorher);
    // The model is detached from the profile before the manager goes, and later tests start
    // without either.
    model::resetProfilZugriff();
    ProfilManager::destroyInstance();
}

TEST(SpielstandTest, TutorialFlagsGoThroughTheTutorialManagerLast)
{
    TovEngine::TovTutorialManager tutorials(nullptr, nullptr);
    ProfilDaten p;
    // The profile keeps only a pointer, so the manager is declared first and outlives it.
    p.tutorialManager = &tutorials;
    p.readYaml(YAML::Load("TutorialsEnabled: 0\nMusikVolume: 10"));
    EXPECT_FALSE(tutorials.enabled);
    YAML::Node map(YAML::NodeType::Map);
    p.writeYaml(map);
    std::vector<std::string> keys;
    for (const auto& kv : map)
        keys.push_back(kv.first.as<std::string>());
    // Sizes are unsigned: with two keys, keys.size() - 3 would wrap around to a huge index.
    ASSERT_GE(keys.size(), 3u);
    EXPECT_EQ(keys[keys.size() - 3], "FirstAppStart");
    EXPECT_EQ(keys[keys.size() - 2], "TutorialsEnabled");
    EXPECT_EQ(keys.back(), "Tutorials");
    EXPECT_EQ(map["TutorialsEnabled"].as<int>(), 0);
}

TEST(SpielstandTest, EvaluatedDealsCountOnlyWhileTheUserSitsAtSeatZero)
{
    ProfilStatistik statistik;
    {
        // The inner block limits the human seats to these two deals; the match further down gets
        // its seats from the usual factory.
        NurMenschen sitze;
        model::Partie partie(nullptr);
        model::SimpleSpielAuswertung gewonnen;
        gewonnen.spiel = partie.getSpiel();
        // Unused places among the three winners are null. The user at seat 0 wins here with 3
        // points and loses the second deal with -2, which gives the total of 1.
        gewonnen.gewinner = {partie.getPlayer(0), partie.getPlayer(2), nullptr};
        gewonnen.punkte = {3, -3, 3, -3};
        recordSpielInStatistik(statistik, gewonnen);
        model::SimpleSpielAuswertung verloren = gewonnen;
        verloren.gewinner = {partie.getPlayer(1), nullptr, nullptr};
        verloren.punkte = {-2, 6, -2, -2};
        recordSpielInStatistik(statistik, verloren);
    }
    EXPECT_EQ(statistik.anzSpieleGespielt, 2);
    EXPECT_EQ(statistik.anzSpieleGewonnen, 1);
    EXPECT_EQ(statistik.anzSpieleVerloren, 1);
    // the user's points of both deals, as the score sheet adds them
    EXPECT_EQ(statistik.punkteGesamt, 1);

    // computer seats only (no profile attached): nothing is counted
    model::resetProfilZugriff();
    model::Partie ohneMich(nullptr);
    model::SimpleSpielAuswertung a;
    a.spiel = ohneMich.getSpiel();
    // Seat 0 wins here as well, so counting by seat number alone would raise the wins to 2.
    a.gewinner = {ohneMich.getPlayer(0), nullptr, nullptr};
    const ProfilStatistik vorher = statistik;
    recordSpielInStatistik(statistik, a);
    EXPECT_EQ(statistik, vorher);
}
