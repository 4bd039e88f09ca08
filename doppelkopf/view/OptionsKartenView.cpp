/*
 * Shows sample cards in a window of its own, using the same stack and card views as the game
 * table. rebuild makes a deck, moves one or four cards into a sample stack and builds the views
 * over it; update repeats this on a timer for the fan, and render maps the window's rectangle to
 * screen fractions before drawing. The cards are owned through a plain pointer list, so clear must
 * release views, stacks and cards in that order.
 */
#include "view/OptionsKartenView.h"

#include "gfx/TovRenderContext.h"

#include <cstdlib>

namespace view {

namespace {
// Gives 5, 6 or 7: a random 10 leaves remainder 1 and so yields 6.
double nextDealDelay() { return std::rand() % 3 + 5; }

void moveTo(model::Karte* k, model::KartenStapel& from, model::KartenStapel& to) {
    from.removeKarte(k);
    to.addKarte(k);
}
} // namespace

OptionsKartenView::OptionsKartenView(const std::string& name, profile::KartenTexturSet* set, bool single)
    : TovWindow(name), texturSet(set), singleCard(single) {
    // rebuild reads singleCard and texturSet, so it can run only after the initialisers have set
    // them.
    rebuild();
    nextDeal = nextDealDelay();
}

OptionsKartenView::~OptionsKartenView() { clear(); }

void OptionsKartenView::clear() {
    // The stack view refers to the sample stack and asks this object for card views, so it goes
    // before both.
    stapelView.reset();
    karteViews.clear();
    // the stacks let go of their cards before the cards go
    deck.reset();
    sample.reset();
    for (model::Karte* k : karten)
        delete k;
    karten.clear();
}

void OptionsKartenView::rebuild() {
    clear();
    deck = std::make_unique<model::KartenStapel>(kStapelNummer);
    deck->createDeck();
    // Copied while the deck is still whole; cards moved to the sample later stay in this list and
    // are deleted by clear.
    karten = deck->getKarten();
    sample = std::make_unique<model::KartenStapel>(kStapelNummer);

    const int count = singleCard ? 1 : 4;
    for (int i = 0; i < count && !deck->empty(); ++i) {
        // The deck shrinks with each move, so no card is drawn twice, and the loop condition keeps
        // the modulus above zero.
        model::Karte* k = singleCard ? deck->getKarte(0) : deck->getKarte(unsigned(std::rand()) % deck->size());
        k->setAufgedeckt(!singleCard);
        moveTo(k, *deck, *sample);
        // Pushed in the order the cards join the sample, because getKarteView uses a card's stack
        // index as the index into this list.
        karteViews.push_back(std::make_unique<KarteView>(k, texturSet));
    }

    stapelView = std::make_unique<KartenStapelView>(sample.get(), this);
    for (bool landscape : {true, false}) {
        stapelView->setAnchorNow(landscape, {0.5, 0.5});
        stapelView->setScaleNow(singleCard ? 3.7 : 3.2, landscape);
    }
    if (singleCard) {
        stapelView->placementKind = Pile;
    } else {
        stapelView->placementKind = Fan;
        stapelView->spacing = 0.0465;
        stapelView->fanDegrees = 9.0;
    }
    stapelView->layoutKarten(nullptr, true);
}

KarteView* OptionsKartenView::getKarteView(model::Karte* karte) {
    // Meant for cards of the sample only: a card still in the deck may carry an index that is in
    // range here too.
    if (!karte || karte->stapelIndex < 0 || karte->stapelIndex >= int(karteViews.size()))
        return nullptr;
    return karteViews[karte->stapelIndex].get();
}

void OptionsKartenView::render(TovEngine::TovRenderContext& ctx, int pass, const TovEngine::TovRect& parentRect,
                               const TovEngine::TovColor& col, double op) {
    TovWindow::render(ctx, pass, parentRect, col, op);
    if (!(visible.value() > 0.0) || !(opacity.value() > 0.0) || !(op > 0.0))
        return;
    // The sign is tested before the cast, which would turn a negative pass into a large unsigned
    // number.
    if (pass < 0 || uint32_t(pass) != drawPass.value() || !stapelView)
        return;
    const double w = ctx.logicalWidth > 0 ? ctx.logicalWidth : ctx.windowWidth;
    const double h = ctx.logicalHeight > 0 ? ctx.logicalHeight : ctx.windowHeight;
    if (w <= 0 || h <= 0)
        return;
    const TovEngine::TovRect r = keepAspect ? contentRect : rectInParent(parentRect);
    // The view works in fractions of the screen: a left edge at 256 on a width of 1024 becomes
    // 0.25.
    stapelView->setViewRect(TovEngine::TovRect(float(r.left / w), float(r.top / h), float(r.right / w),
                                               float(r.bottom / h)));
    stapelView->drawKarten(ctx);
}

void OptionsKartenView::update(double dt) {
    TovWindow::update(dt);
    if (!singleCard) {
        nextDeal -= dt;
        if (nextDeal < 0.0) {
            // Started afresh rather than added to the remainder, so one long frame causes a single
            // new deal.
            nextDeal = nextDealDelay();
            rebuild();
        }
    }
    // a thousand times the frame time: a new deal stands in its places in the next frame
    if (stapelView)
        stapelView->update(dt * 1000.0);
}

} // namespace view
