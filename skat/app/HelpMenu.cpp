// The help screen: the shared frame with a page of fixed blocks.

#include "app/LurvenkoApplication.h"

#include "core/TovLocalization.h"
#include "gfx/TovFont.h"
#include "gui/TovLabel.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovScrollView.h"
#include "gui/TovWindow.h"
#include "app/LurvenkoBau.h"
#include "menu/HilfeMenu.h"
#include "model/SkatProfil.h"
#include "profile/KartenTexturSet.h"

#include <algorithm>
#include <vector>

using namespace TovEngine;

namespace {

struct Block {
    enum Art { Ueberschrift, Text, Bild };
    Art art;
    const char* fenster;
    const char* inhalt;
    int oben, unten; // in 700ths of the page
};

// The page in order; every block reaches the page's right edge.
const Block kSeite[] = {
    {Block::Ueberschrift, "LABEL_HELP", "TEXT_HELP_HEADLINE0", 3, 7},
    {Block::Text, "LABEL_HELP0", "TEXT_HELP0", 7, 27},
    {Block::Ueberschrift, "LABEL_HELP1", "TEXT_HELP_HEADLINE1", 30, 34},
    {Block::Bild, "WND_HELP_IMAGE0", "IMAGE_HELP_0", 34, 84},
    {Block::Text, "LABEL_HELP2", "TEXT_HELP14", 84, 104},
    {Block::Ueberschrift, "LABEL_HELP3", "TEXT_HELP_HEADLINE2", 107, 111},
    {Block::Bild, "WND_HELP_IMAGE1", "IMAGE_HELP_1", 111, 161},
    {Block::Text, "LABEL_HELP4", "TEXT_HELP1", 161, 171},
    {Block::Text, "LABEL_HELP5", "TEXT_HELP2", 171, 181},
    {Block::Text, "LABEL_HELP6", "TEXT_HELP3", 181, 201},
    {Block::Ueberschrift, "LABEL_HELP7", "TEXT_HELP_HEADLINE3", 204, 208},
    {Block::Bild, "WND_HELP_IMAGE2", "IMAGE_HELP_2", 208, 258},
    {Block::Text, "LABEL_HELP8", "TEXT_HELP4", 258, 268},
    {Block::Text, "LABEL_HELP8_1", "TEXT_HELP4_1", 268, 273},
    {Block::Text, "LABEL_HELP8_2", "TEXT_HELP4_2", 273, 278},
    {Block::Text, "LABEL_HELP8_3", "TEXT_HELP4_3", 278, 283},
    {Block::Text, "LABEL_HELP9", "TEXT_HELP5", 283, 303},
    {Block::Text, "LABEL_HELP10", "TEXT_HELP6", 303, 333},
    {Block::Ueberschrift, "LABEL_HELP11", "TEXT_HELP_HEADLINE4", 336, 340},
    {Block::Bild, "WND_HELP_IMAGE7", "IMAGE_HELP_3", 340, 390},
    {Block::Text, "LABEL_HELP12", "TEXT_HELP7", 390, 430},
    {Block::Ueberschrift, "LABEL_HELP13", "TEXT_HELP_HEADLINE5", 433, 437},
    {Block::Text, "LABEL_HELP14", "TEXT_HELP8", 437, 457},
    {Block::Bild, "WND_HELP_IMAGE3", "IMAGE_HELP_4", 457, 472},
    {Block::Text, "LABEL_HELP15", "TEXT_HELP9", 472, 492},
    {Block::Bild, "WND_HELP_IMAGE4", "IMAGE_HELP_5", 492, 507},
    {Block::Text, "LABEL_HELP16", "TEXT_HELP10", 507, 527},
    {Block::Bild, "WND_HELP_IMAGE5", "IMAGE_HELP_6", 527, 542},
    {Block::Text, "LABEL_HELP17", "TEXT_HELP11", 542, 552},
    {Block::Bild, "WND_HELP_IMAGE6", "IMAGE_HELP_7", 552, 567},
    {Block::Text, "LABEL_HELP18", "TEXT_HELP12", 567, 587},
    {Block::Text, "LABEL_HELP19", "TEXT_HELP13", 587, 617},
};

// A picture's greatest height in landscape (700ths of the page): with its heading it fits
// the view.
constexpr int kBildHoeheQuer = 45;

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

} // namespace

size_t LurvenkoApplication::helpBlockCount() { return sizeof(kSeite) / sizeof(kSeite[0]); }

bool LurvenkoApplication::helpDeckGerman() const {
    const profile::SkatProfilDaten* profil = currentProfil();
    return !profil ||
           profile::KartenTexturSet::deutschesBlatt(profil->kartenOptionen.KartenSetIndex, profile::ProfilVariante::Skat);
}

void LurvenkoApplication::showHelpDeck() {
    const bool deutsch = helpDeckGerman();
    for (const Block& b : kSeite) {
        if (b.art != Block::Bild || !zeigtKarten(b.inhalt))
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
    werte.seiteP = 7.0;
    werte.seiteL = 14.0;
    werte.ueberschriftDesign0 = TovColor(38 / 255.0, 10 / 255.0, 1 / 255.0);
    const menu::HilfeRahmen rahmen = menu::buildHelpFrame(bau, *menuManager, werte);
    if (!rahmen.page)
        return;
    // The paragraphs are set in tall blocks: stepped by blocks, one notch passed a screen.
    if (auto* view = dynamic_cast<TovScrollView*>(rahmen.page->getParent()))
        view->stepsByTextLines = true;
    const std::string suffix = localization->getLanguage() == 1 ? "_ENG" : "";
    helpPictureLanguage = suffix;
    const bool deutsch = helpDeckGerman();
    std::vector<TovLabel*> paragraphs;
    for (const Block& b : kSeite) {
        const double left = b.art == Block::Bild ? 0.06 : (b.art == Block::Ueberschrift ? 0.018 : 0.12);
        const TovRect rect(float(left), float(b.oben / 700.0), 1.f, float(b.unten / 700.0));
        if (b.art == Block::Bild) {
            auto* bild = new TovWindow(b.fenster);
            bild->setKeepAspect(true);
            TovWindowDesign d;
            d.rect = rect;
            const std::string name = b.inhalt + (proSprache(b.inhalt) ? suffix : std::string());
            setLayer(d, "normal", name + (zeigtKarten(b.inhalt) ? blattSuffix(deutsch) : std::string()));
            // the other deck's picture belongs to the screen's pictures too
            if (zeigtKarten(b.inhalt))
                setLayer(d, "!anderes_blatt", name + blattSuffix(!deutsch));
            bild->addDesign(d, "normal");
            // In landscape a tall block is as high as the whole view: with its heading above
            // the picture would never be seen whole.
            d.rect.bottom = float(std::min(b.unten, b.oben + kBildHoeheQuer) / 700.0);
            bild->addDesign(d, "normal_hori");
            bild->setDesign("normal");
            rahmen.page->addChild(bild);
            continue;
        }
        TovLabel* label = createDesignTextLabel(rect, rect, 0, b.fenster, b.inhalt);
        label->font = fontManager->findFont("FONT_TEXT2_SMALL_DESIGN1");
        label->flags = b.art == Block::Ueberschrift ? 3 : 0x83;
        if (b.art == Block::Text)
            paragraphs.push_back(label);
        rahmen.page->addChild(label);
        if (std::string(b.fenster) == "LABEL_HELP4" || std::string(b.fenster) == "LABEL_HELP5" ||
            std::string(b.fenster) == "LABEL_HELP6")
            label->setContentAlignment(0, 0);
    }
    // The blocks differ in height, their texts in length: scaled each into its block, one
    // paragraph would be set larger than the next. Every paragraph keeps the font's size,
    // and where one has to shrink to fit, all shrink with it.
    for (TovLabel* label : paragraphs)
        label->shrinkOnly = true;
    TovLabel::shareTextScale(paragraphs);
}
