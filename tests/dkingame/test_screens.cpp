// Screenshots of the table's windows in both orientations, and the windows' trees.

#include "IngameFixture.h"

#include "gui/TovLabel.h"
#include "model/HumanPlayer.h"
#include "model/Partie.h"
#include "model/SpielAuswertung.h"

using dkingame::IngameApp;

TEST(IngameScreensShots, TableQuestionsChooserBubbleEvaluation) {
    for (bool landscape : {false, true}) {
        SCOPED_TRACE(landscape ? "landscape" : "portrait");
        const std::string o = landscape ? "_landscape" : "_portrait";
        IngameApp a(landscape ? 1024 : 768, landscape ? 768 : 1024);
        profile::ProfilDaten* prof = a.profil();
        ASSERT_NE(prof, nullptr);
        prof->allgemeineOptionen.animateMenus = false;
        prof->spielerOptionen.showProfilBilder = true;
        a.app->startIngame(nullptr, true);
        a.settle(200);
        a.harness->saveFrame("dkingame_table" + o);

        a.screens->openSpeechBubble(2, "Re!", true, 5.0);
        a.screens->openSpeechBubble(1, "Ich habe eine Hochzeit und spiele sie.", false, 5.0);
        a.settle(30);
        a.harness->saveFrame("dkingame_bubbles" + o);

        a.screens->show123Question(1, true, true, false, "Gesund oder Vorbehalt?", "Gesund", "Vorbehalt", "Solo");
        a.settle(30);
        a.harness->saveFrame("dkingame_question" + o);
        a.screens->answer123(1);
        a.screens->showJaNeinQuestion(3, "Hochzeit?");
        a.settle(30);
        a.harness->saveFrame("dkingame_janein" + o);
        a.screens->answerJaNein(false);

        if (model::HumanPlayer* h = a.screens->human()) {
            h->spielart = 5;
            a.app->spielwahlShown = true;
            a.screens->refreshSpielartPanel();
            a.app->getMenuManager()->findWindow("PANEL_INGAME_SPIELWAHL")->setDesign(landscape ? "inside_hori" : "inside");
            a.settle(30);
            a.harness->saveFrame("dkingame_chooser" + o);
            a.app->getMenuManager()->findWindow("PANEL_INGAME_SPIELWAHL")->setDesign(landscape ? "outside_hori" : "outside");
            a.app->spielwahlShown = false;
        }

        model::SimpleSpielAuswertung ausw;
        for (size_t i = 0; i < ausw.texte.size(); ++i)
            ausw.texte[i] = "Zeile " + std::to_string(i);
        a.screens->onSpielAuswertung(ausw);
        a.settle(30);
        a.harness->saveFrame("dkingame_evaluation" + o);
        a.screens->closeAuswertung();
        a.settle(10);
    }
}
