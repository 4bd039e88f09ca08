#include "view/TischLayout.h"

#include <algorithm>
#include <cmath>

namespace view {

namespace {

// Pixels over the reference sizes 1024 x 768 (landscape) and 768 x 1024 (portrait).
TovPoint land(double x, double y) { return {x / 1024.0, y / 768.0}; }
TovPoint port(double x, double y) { return {x / 768.0, y / 1024.0}; }

void place(KartenStapelLayout& s, int kind, TovPoint l, TovPoint p, double rotation, double scaleL, double scaleP) {
    s.resetLayoutDefaults();
    s.placementKind = kind;
    s.setAnchorNow(true, l);
    s.setAnchorNow(false, p);
    s.setRotationNow(rotation, true);
    s.setRotationNow(rotation, false);
    s.setScaleNow(scaleL, true);
    s.setScaleNow(scaleP, false);
}

struct HandZeile {
    int kind;
    TovPoint l, p;
    double scaleL, scaleP, spacing, fanLift, fanDegrees, fanSpread, fewL, fewP, manyL, manyP;
};

// Index: kartenAusrichtung * 2 + half.
const HandZeile kHand[8] = {
    {Row, land(512, 600), port(424, 820), 2, 2, 0.0372, 0.0075, 3, 0.97, 0.094116, 0.093, 0.0372, 0.0372},
    {Row, land(602, 720), port(514, 920), 3, 3, 0.027, 0.003, 1.998, 0.7275, 0.06831, 0.0675, 0.027, 0.027},
    {Fan, land(512, 550), port(424, 800), 2, 2, 0.0351, 0.0075, 3, 0.97, 0.08775, 0.08775, 0.0351, 0.0351},
    {Fan, land(602, 670), port(514, 900), 3, 3, 0.03375, 0.003, 1.998, 0.7275, 0.084375, 0.084375, 0.03375,
     0.03375},
    {Row, land(512, 638), port(424, 820), 1.5, 2, 0.0372, 0.0075, 3, 0.97, 0.094116, 0.093, 0.05208, 0.0372},
    {Row, land(602, 730), port(514, 920), 1.95, 3, 0.027, 0.003, 1.998, 0.7275, 0.06831, 0.0675, 0.0378, 0.027},
    {Fan, land(512, 588), port(424, 800), 1.5, 2, 0.0351, 0.0075, 3, 0.97, 0.08775, 0.08775, 0.04914, 0.0351},
    {Fan, land(602, 680), port(514, 900), 1.95, 3, 0.03375, 0.003, 1.998, 0.7275, 0.084375, 0.084375, 0.04725,
     0.03375},
};

struct StapelZeile {
    int nummer, kind;
    TovPoint l, p;
    double rotation, scale;
};

// Width and height of a card of the given scale as drawn, in fractions of the screen's
// width (the card is fitted into its nominal box keeping the face's proportions).
TovPoint kartenGroesse(double scale, double screenAspect, double cardAspect) {
    const double unit = 0.025;
    const double boxW = unit * 6.0 * scale, boxH = unit * 9.0 * scale / screenAspect;
    if (boxW / boxH > cardAspect)
        return {boxH * cardAspect, boxH};
    return {boxW, boxW / cardAspect};
}

} // namespace

void fitHandIntoWidth(KartenStapelLayout& s, int h, double screenAspect, double cardAspect) {
    if (!(screenAspect > 0.0) || !(cardAspect > 0.0))
        return;
    const int n = kHandKarten;
    const bool fan = s.placementKind == Fan;
    const double spread = fan ? s.fanSpread : 1.0;
    double scale = s.scale[h].target();
    double step = s.effectiveSpacing(h, n) * spread * scale;
    const double anchor = s.anchorTarget(h == 0).x;
    // Half the horizontal reach of the outermost cards, turned as the fan turns them.
    auto outerHalf = [&](double k) {
        const TovPoint c = kartenGroesse(k, screenAspect, cardAspect);
        const double a = fan ? std::fabs(s.fanDegrees * (0.5 - n / 2.0)) * M_PI / 180.0 : 0.0;
        return 0.5 * (c.x * std::cos(a) + c.y * std::sin(a));
    };
    const double margin = 0.005, band = 1.0 - 2.0 * margin;
    double width = (n - 1) * step + 2.0 * outerHalf(scale);
    if (width > band) {
        const double minStepPerCard = 0.2;
        step = (band - 2.0 * outerHalf(scale)) / (n - 1);
        const double minStep = minStepPerCard * kartenGroesse(scale, screenAspect, cardAspect).x;
        if (step < minStep) {
            // all sizes scale with the cards: the reach of the closest fan at scale 1
            const double perScale = (n - 1) * minStepPerCard * kartenGroesse(1.0, screenAspect, cardAspect).x +
                                    2.0 * outerHalf(1.0);
            scale = band / perScale;
            step = minStepPerCard * kartenGroesse(scale, screenAspect, cardAspect).x;
            s.setScaleNow(scale, h == 0);
        }
        const double factor = step / (s.effectiveSpacing(h, n) * spread * scale);
        // per orientation: the spacing by count carries its own values for each
        if (!s.countDependentSpacing) {
            for (int o = 0; o < 2; ++o) {
                s.spacingFew[o] = s.spacingMany[o] = s.spacing;
                s.fewCount[o] = 0;
                s.manyCount[o] = 0;
            }
            s.countDependentSpacing = true;
        }
        s.spacingFew[h] *= factor;
        s.spacingMany[h] *= factor;
        width = (n - 1) * step + 2.0 * outerHalf(scale);
    }
    // moved in, as little as the screen needs
    const double left = anchor - 0.5 * width, right = anchor + 0.5 * width;
    double shift = 0.0;
    if (left < margin)
        shift = margin - left;
    else if (right > 1.0 - margin)
        shift = 1.0 - margin - right;
    if (shift != 0.0) {
        TovPoint a = s.anchorTarget(h == 0);
        a.x += shift;
        s.setAnchorNow(h == 0, a);
    }
}

void fitHandAboveBottom(KartenStapelLayout& s, int h, double screenAspect, double cardAspect) {
    if (!(screenAspect > 0.0) || !(cardAspect > 0.0))
        return;
    const int n = kHandKarten;
    const bool fan = s.placementKind == Fan;
    const double scale = s.scale[h].target();
    // At scale 1: the outermost card lifted (downwards for a fan turned 0) and turned the
    // most, its lowest corner below the anchor; the middle card's top above it. Both grow
    // with the scale.
    const double m = 0.5 * (n - 1);
    const double q = fan ? 1.0 - std::cos(m / (n / 2.0) * M_PI / 2.0) : 0.0;
    const double a = fan ? std::fabs(s.fanDegrees * m) * M_PI / 180.0 : 0.0;
    const TovPoint c = kartenGroesse(1.0, screenAspect, cardAspect);
    const double down = std::max(fan ? s.fanLift * m * q : 0.0, 0.0) +
                        0.5 * (c.x * std::sin(a) + c.y * std::cos(a)) * screenAspect;
    const double up = 0.5 * c.y * screenAspect;
    TovPoint anchor = s.anchorTarget(h == 0);
    const double limit = 0.99;
    if (anchor.y + scale * down <= limit)
        return;
    // smaller about the hand's top edge, so what lies above the hand keeps its room
    const double top = anchor.y - scale * up;
    const double smaller = (limit - top) / (up + down);
    if (!(smaller > 0.0))
        return;
    anchor.y = top + smaller * up;
    s.setScaleNow(smaller, h == 0);
    s.setAnchorNow(h == 0, anchor);
}

void applyTischLayout(const std::vector<KartenStapelLayout*>& stapel, const TischLayoutOptionen& o) {
    auto at = [&](int nr) -> KartenStapelLayout* { return nr < int(stapel.size()) ? stapel[nr] : nullptr; };
    // a value a profile file may hold outside 0-3 counts as 1
    const int ausrichtung = (o.kartenAusrichtung >= 0 && o.kartenAusrichtung <= 3) ? o.kartenAusrichtung : 1;

    if (KartenStapelLayout* s = at(0)) {
        const HandZeile& z = kHand[ausrichtung * 2 + (o.zurHaelfte ? 1 : 0)];
        place(*s, z.kind, z.l, z.p, 0, z.scaleL, z.scaleP);
        s->sortForDraw = true;
        s->spacing = z.spacing;
        s->fanLift = z.fanLift;
        s->fanDegrees = z.fanDegrees;
        s->fanSpread = z.fanSpread;
        s->countDependentSpacing = o.anzahlAbhSpreizen;
        s->spacingFew[0] = z.fewL;
        s->spacingFew[1] = z.fewP;
        s->spacingMany[0] = z.manyL;
        s->spacingMany[1] = z.manyP;
        for (int h = 0; h < 2; ++h) {
            s->fewCount[h] = 4;
            s->manyCount[h] = 12;
        }
        // The table's spreads are fractions of the screen's width while a card's size follows
        // its height too: on screens other than the reference ones (and, in portrait, on
        // those too) the outer cards ran past the sides.
        for (int h = 0; h < 2; ++h) {
            fitHandIntoWidth(*s, h, o.seitenverhaeltnis[h], o.kartenSeitenverhaeltnis);
            // a halved hand runs off the bottom edge on purpose
            if (!o.zurHaelfte)
                fitHandAboveBottom(*s, h, o.seitenverhaeltnis[h], o.kartenSeitenverhaeltnis);
        }
    }

    const bool bilder = o.showProfilBilder;
    const StapelZeile zeilen[] = {
        // The opponents' hands keep below the top bar, whole and while dealt (a fan of fewer
        // cards lifts its outer cards as high as the whole hand).
        {1, Fan, land(0, 235), bilder ? port(140, 216) : port(112, 216), 90, 1},
        {2, Fan, land(512, 200), bilder ? port(384, 240) : port(384, 192), 180, 1},
        {3, Fan, land(1024, 235), bilder ? port(628, 216) : port(656, 216), -90, 1},
        {4, Pile, land(512, 480), port(384, 690), 0, 1},
        {5, Pile, land(200, 250), port(150, 400), 90, 1},
        {6, Pile, land(512, 250), port(384, 280), 180, 1},
        {7, Pile, land(824, 250), port(618, 400), -90, 1},
        // The won-trick piles lie wholly inside the window (turned, they reach out farther).
        {8, Pile, {0.94, 0.9}, {0.92, 0.9}, -30, 0.5},
        {9, Pile, {0.1, 0.17}, {0.08, 0.11}, -40, 0.5},
        {10, Pile, {0.3, 0.17}, {0.3, 0.11}, -30, 0.5},
        {11, Pile, {0.9, 0.17}, {0.92, 0.11}, 40, 0.5},
        // The dealer's and the shuffle piles, and the deck, lie beside the players' panels
        // (they lay on the dealer's own panel, the deck on the top seat's picture).
        {12, Pile, land(512, 640), port(384, 820), 0, 1},
        {13, Pile, land(145, 250), port(290, 336), 90, 1},
        {14, Pile, land(512, 205), port(384, 330), 180, 1},
        {15, Pile, land(879, 250), port(478, 336), -90, 1},
        {16, Pile, land(542, 640), port(414, 820), 0, 1},
        {17, Pile, land(145, 220), port(290, 306), 90, 1},
        {18, Pile, land(542, 205), port(414, 330), 180, 1},
        {19, Pile, land(879, 220), port(478, 306), -90, 1},
        {22, Pile, {0.5, 0.3}, {0.5, 0.33}, 0, 1},
    };
    for (const StapelZeile& z : zeilen) {
        KartenStapelLayout* s = at(z.nummer);
        if (!s)
            continue;
        place(*s, z.kind, z.l, z.p, z.rotation, z.scale, z.scale);
        if (z.nummer <= 3)
            s->sortForDraw = true;
        if (z.nummer >= 4 && z.nummer <= 7) {
            s->messy = true;
            s->messyOffsetScale = 0.5;
            s->messyAngleScale = 3.5;
        }
    }

    if (KartenStapelLayout* s = at(20)) {
        place(*s, SlotBySeat, land(512, 275), port(384, 420), 0, 1.4, 1.4);
        const double w = o.stichAusrichtung == 0 ? 0.15 : 0.1;
        const TovPoint offsets[4][2] = {
            {{-0.5 * w, 0}, {-0.5 * w, 0.1}},
            {{-1.5 * w, 0}, {-1.5 * w, 0.05}},
            {{0.5 * w, 0}, {0.5 * w, 0}},
            {{1.5 * w, 0}, {1.5 * w, 0.05}},
        };
        for (int seat = 0; seat < 4 && seat < int(s->slotOffset.size()); ++seat)
            s->slotOffset[seat] = {offsets[seat][0], offsets[seat][1]};
        // untidy, yet no card pushed or turned onto a name panel
        s->messy = o.stichAusrichtung != 0;
        s->messyOffsetScale = s->messy ? 0.35 : 0.0;
        s->messyAngleScale = s->messy ? 1.3 : 0.0;
    }

    if (KartenStapelLayout* s = at(21)) {
        const bool row = ausrichtung == 0 || ausrichtung == 2;
        place(*s, row ? Row : Fan, land(512, 250), port(384, 420), 0, 1.5, 1.5);
        s->sortForDraw = true;
    }
}

} // namespace view
