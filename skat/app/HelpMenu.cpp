// The help screen: the shared frame with a page of headings, texts and pictures stacked as their words need.

#include "app/LurvenkoApplication.h"

#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gfx/TovRenderContext.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovWindow.h"
#include "app/LurvenkoBau.h"
#include "menu/HilfeMenu.h"
#include "model/SkatProfil.h"
#include "profile/KartenTexturSet.h"

#include <vector>

using namespace TovEngine;

namespace {

using menu::HilfeBlock;
using B = HilfeBlock;

// The page in order, every block reaching the page's right edge. Texts take the height their
// words need at the font's size, so the page reads at one size upright and lying, each
// sentence right under the card picture it speaks of; the pictures keep the heights of the
// fixed page (half a view upright and a whole one lying; the card rows 0.15 and 0.3).
const std::vector<HilfeBlock>& seite() {
    static const std::vector<HilfeBlock> v = {
        {B::Ueberschrift, "LABEL_HELP", "TEXT_HELP_HEADLINE0", 0, 1, 0, 0},
        {B::Text, "LABEL_HELP0", "TEXT_HELP0", 1, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP1", "TEXT_HELP_HEADLINE1", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE0", "IMAGE_HELP_0", 1, 0, 0.5, 1.0},
        {B::Text, "LABEL_HELP2", "TEXT_HELP14", 0, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP3", "TEXT_HELP_HEADLINE2", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE1", "IMAGE_HELP_1", 1, 0, 0.5, 1.0},
        {B::Text, "LABEL_HELP4", "TEXT_HELP1", 0, 0, 0, 0},
        {B::Text, "LABEL_HELP5", "TEXT_HELP2", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP6", "TEXT_HELP3", 1, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP7", "TEXT_HELP_HEADLINE3", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE2", "IMAGE_HELP_2", 1, 0, 0.5, 1.0},
        {B::Text, "LABEL_HELP8", "TEXT_HELP4", 0, 0, 0, 0},
        {B::Text, "LABEL_HELP8_1", "TEXT_HELP4_1", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP8_2", "TEXT_HELP4_2", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP8_3", "TEXT_HELP4_3", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP9", "TEXT_HELP5", 1, 0, 0, 0},
        {B::Text, "LABEL_HELP10", "TEXT_HELP6", 1, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP11", "TEXT_HELP_HEADLINE4", 1, 1, 0, 0},
        {B::Bild, "WND_HELP_IMAGE7", "IMAGE_HELP_3", 1, 0, 0.5, 1.0},
        {B::Text, "LABEL_HELP12", "TEXT_HELP7", 0, 0, 0, 0},
        {B::Ueberschrift, "LABEL_HELP13", "TEXT_HELP_HEADLINE5", 1, 1, 0, 0},
        {B::Text, "LABEL_HELP14", "TEXT_HELP8", 1, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE3", "IMAGE_HELP_4", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP15", "TEXT_HELP9", 0, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE4", "IMAGE_HELP_5", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP16", "TEXT_HELP10", 0, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE5", "IMAGE_HELP_6", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP17", "TEXT_HELP11", 0, 0, 0, 0},
        {B::Bild, "WND_HELP_IMAGE6", "IMAGE_HELP_7", 3, 0, 0.15, 0.3},
        {B::Text, "LABEL_HELP18", "TEXT_HELP12", 0, 0, 0, 0},
        {B::Text, "LABEL_HELP19", "TEXT_HELP13", 1, 0, 0, 0},
    };
    return v;
}

// Pictures with a version per language.
bool proSprache(const std::string& bild) {
    return bild == "IMAGE_HELP_0" || bild == "IMAGE_HELP_1" || bild == "IMAGE_HELP_2" || bild == "IMAGE_HELP_3";
}

// Pictures showing cards, drawn once per kind of deck: German-suited under the plain name,
// French-suited with "_FR".
bool zeigtKarten(const std::string& bild) {
    return bild == "IMAGE_HELP_1" || bild == "IMAGE_HELP_4" || bild == "IMAGE_HELP_5" || bild == "IMAGE_HELP_6" ||
           bild == "IMAGE_HELP_7";
}

std::string blattSuffix(bool deutsch) { return deutsch ? "" : "_FR"; }

// The page is 7 views tall upright, 14 lying.
menu::HilfeMasse hilfeMasse() {
    menu::HilfeMasse m;
    m.seiteP = 7.0;
    m.seiteL = 14.0;
    return m;
}

} // namespace

size_t LurvenkoApplication::helpBlockCount() { return seite().size(); }

bool LurvenkoApplication::helpDeckGerman() const {
    const profile::SkatProfilDaten* profil = currentProfil();
    return !profil ||
           profile::KartenTexturSet::deutschesBlatt(profil->kartenOptionen.KartenSetIndex, profile::ProfilVariante::Skat);
}

void LurvenkoApplication::showHelpDeck() {
    const bool deutsch = helpDeckGerman();
    for (const HilfeBlock& b : seite()) {
        if (b.art != HilfeBlock::Bild || !zeigtKarten(b.inhalt))
            continue;
        TovWindow* bild = menuManager->findWindow(b.fenster);
        if (!bild)
            continue;
        const std::string name = b.inhalt + (proSprache(b.inhalt) ? helpPictureLanguage : std::string());
        for (const char* design : {"normal", "normal_hori"})
            if (TovWindowDesign* d = bild->findDesign(design)) {
                setLayer(*d, "normal", name + blattSuffix(deutsch));
                setLayer(*d, "!anderes_blatt", name + blattSuffix(!deutsch));
            }
        bild->setDesign(landscape ? "normal_hori" : "normal");
    }
}

TovLabel* LurvenkoApplication::createDesignTextLabel(const TovRect& normal, const TovRect& hori, int layer,
                                                     const std::string& name, const std::string& key) {
    auto* label = new TovLabel(name, key);
    TovWindowDesign d;
    d.drawPass = layer;
    for (const char* suffix : {"", "_DESIGN0", "_DESIGN1"}) {
        d.rect = normal;
        label->addDesign(d, std::string("normal") + suffix);
        d.rect = hori;
        label->addDesign(d, std::string("normal_hori") + suffix);
    }
    label->setDesign("normal");
    label->fitToRect = true;
    return label;
}

void LurvenkoApplication::buildHelpMenu() {
    LurvenkoBau bau(*this);
    menu::HilfeRahmenWerte werte;
    werte.seiteP = hilfeMasse().seiteP;
    werte.seiteL = hilfeMasse().seiteL;
    werte.ueberschriftDesign0 = TovColor(38 / 255.0, 10 / 255.0, 1 / 255.0);
    const menu::HilfeRahmen rahmen = menu::buildHelpFrame(bau, *menuManager, werte);
    if (!rahmen.page)
        return;
    // The wheel moves by lines of the text: stepped by blocks, one notch passed a screen.
    if (auto* view = dynamic_cast<TovScrollView*>(rahmen.page->getParent()))
        view->stepsByTextLines = true;
    const std::string suffix = localization->getLanguage() == 1 ? "_ENG" : "";
    helpPictureLanguage = suffix;
    const bool deutsch = helpDeckGerman();
    auto bild = [&](const HilfeBlock& b, const TovRect& hochkant, const TovRect& quer) {
        auto* fenster = new TovWindow(b.fenster);
        fenster->setKeepAspect(true);
        TovWindowDesign d;
        const std::string name = b.inhalt + (proSprache(b.inhalt) ? suffix : std::string());
        setLayer(d, "normal", name + (zeigtKarten(b.inhalt) ? blattSuffix(deutsch) : std::string()));
        // the other deck's picture belongs to the screen's pictures too
        if (zeigtKarten(b.inhalt))
            setLayer(d, "!anderes_blatt", name + blattSuffix(!deutsch));
        d.rect = hochkant;
        fenster->addDesign(d, "normal");
        d.rect = quer;
        fenster->addDesign(d, "normal_hori");
        fenster->setDesign("normal");
        rahmen.page->addChild(fenster);
    };
    auto text = [&](const HilfeBlock& b, const TovRect& hochkant, const TovRect& quer, double& hP, double& hL) {
        hP = hL = 0.0;
        TovLabel* label = createDesignTextLabel(hochkant, quer, 0, b.fenster, b.inhalt);
        label->font = fontManager->findFont("FONT_TEXT2_SMALL_DESIGN1");
        label->flags = b.art == HilfeBlock::Ueberschrift ? 3 : 0x83;
        // at the font's own size: the block is as tall as its words
        label->fitToRect = false;
        rahmen.page->addChild(label);
        if (b.fenster == "LABEL_HELP4" || b.fenster == "LABEL_HELP5" || b.fenster == "LABEL_HELP6")
            label->setContentAlignment(0, 0);
        // Both languages' words fit: a language switched later changes the texts, not the page.
        if (TovRenderContext* ctx = getRenderContext())
            menu::measureHelpText(*label, *rahmen.root, *ctx, *localization, {0, 1}, landscape, hP, hL);
    };
    menu::stackHelpBlocks(seite(), hilfeMasse(), bild, text);
}

void LurvenkoApplication::layOutHelpPage() {
    TovWindow* root = menuManager->findWindow("WND_HELP");
    TovWindow* page = menuManager->findWindow("SCROLLABLE_HELP");
    TovRenderContext* ctx = getRenderContext();
    if (root && page && ctx)
        menu::layOutHelpPage(*root, *page, seite(), hilfeMasse(), *ctx, *localization, {0, 1}, landscape);
}
