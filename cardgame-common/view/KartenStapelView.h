/*
 * Ties a model stack to the layout base class: M supplies the card lists, membership and owners,
 * and the container turns a card into its view. The local list changes only in syncKarten, so
 * after a card has moved the caller syncs first and lays out second, as the table view does.
 * Layout, drawing and hit testing share drawOrder, which keeps what is seen and what is hit in
 * step.
 */
#pragma once
// One model card stack on screen: syncs a copy of its cards, places their views by
// one of five kinds, draws them, and finds cards and insertion neighbours under a point.
// It does not own the card views; its container hands them out.

#include "view/KarteView.h"
#include "view/KartenStapelLayout.h"

#include <algorithm>

namespace view {

template <class M> class BasicKarteView;

// Source of the card view of a card (the table view, the options preview).
template <class M> class BasicKartenViewContainer {
public:
    virtual ~BasicKartenViewContainer() = default;
    // Null is an accepted answer; the stack view skips such a card.
    virtual BasicKarteView<M>* getKarteView(typename M::Karte* karte) = 0;
};

template <class M> class BasicKartenStapelView : public KartenStapelLayout {
public:
    using Karte = typename M::Karte;
    using Stapel = typename M::Stapel;
    using View = BasicKarteView<M>;
    using Container = BasicKartenViewContainer<M>;

    // Either pointer may be null: without a stack the card list stays empty, and without a
    // container no views are found.
    BasicKartenStapelView(Stapel* stapel, Container* c)
        : KartenStapelLayout(M::slotCount, M::seatCount), model(stapel), container(c) {
        applyFlugGeschwindigkeit(flugGeschwindigkeit(M::flugOption()));
        syncKarten();
    }

    void syncKarten() { karten = model ? M::karten(*model) : std::vector<Karte*>{}; }
    const std::vector<Karte*>& getKarten() const { return karten; }
    Stapel* getModel() const { return model; }

    // Order used to draw, hit test and lay out.
    std::vector<Karte*> drawOrder() const {
        if (!sortForDraw)
            return karten;
        // Here the model's present list counts, not the copy made by the last syncKarten.
        if (model)
            return M::karten(*model);
        std::vector<Karte*> sorted = karten;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](Karte* a, Karte* b) { return M::sortKey(*a) < M::sortKey(*b); });
        return sorted;
    }

    void layoutKarten(View* excluded, bool animate) {
        const std::vector<Karte*> order = drawOrder();
        const int n = int(order.size());
        for (int i = 0; i < n; ++i) {
            View* v = container ? container->getKarteView(order[i]) : nullptr;
            // The excluded view still takes up its index and counts in n, so its place stays free:
            // with the third of five left out, the others go to 0, 1, 3 and 4.
            if (v && v != excluded)
                placeKarte(v, i, n, animate);
        }
    }

    void placeKarte(View* v, int i, int n, bool animate) {
        if (!v || !v->getKarte() || !model || !M::contains(*model, *v->getKarte()))
            return; // a card that moved on keeps its targets
        // i and n follow the draw order and centre the card, while the model's own count chooses
        // the spacing.
        placeView(*v, i, n, int(M::karten(*model).size()), M::ownerSeat(*v->getKarte()), animate);
    }

    void drawKarten(const TovEngine::TovRenderContext& ctx) {
        for (Karte* k : drawOrder())
            if (View* v = viewOf(k))
                v->draw(ctx);
    }

    View* findKarteViewAt(const TovPoint& p, const View* excluded) {
        const std::vector<Karte*> order = drawOrder();
        // Goes backwards because the card drawn last lies on top.
        for (auto it = order.rbegin(); it != order.rend(); ++it) {
            View* v = viewOf(*it);
            if (v && v != excluded && v->containsPoint(p))
                return v;
        }
        return nullptr;
    }

    // Sides are told apart by x alone, but the nearest card on each side is chosen by full
    // distance. A card exactly at p.x counts as right, and a side without cards stays null. p is
    // in the units of the position tweens, not in pixels.
    void findNeighbours(const TovPoint& p, bool landscape, const View* excluded, View*& left, View*& right) {
        left = right = nullptr;
        double bestLeft = 0.0, bestRight = 0.0;
        for (Karte* k : karten) {
            View* v = viewOf(k);
            if (!v || v == excluded)
                continue;
            const TovPoint q = v->getPosition(landscape);
            const double d = std::hypot(q.x - p.x, q.y - p.y);
            if (q.x < p.x) {
                if (!left || d < bestLeft) {
                    left = v;
                    bestLeft = d;
                }
            } else if (!right || d < bestRight) {
                right = v;
                bestRight = d;
            }
        }
    }

    void setViewRect(const TovRect& r) {
        for (auto it = karten.rbegin(); it != karten.rend(); ++it)
            if (View* v = viewOf(*it))
                v->setViewRect(r);
    }

    // Advances the card views as well as the stack's own tweens. The table view calls updateTweens
    // instead and updates its card views itself; using both in one frame would move the cards
    // twice.
    void update(double dt) {
        updateTweens(dt);
        const std::size_t live = model ? M::karten(*model).size() : 0;
        for (std::size_t i = 0; i < karten.size() && i < live; ++i)
            if (View* v = viewOf(karten[i]))
                v->update(dt);
    }

private:
    View* viewOf(Karte* k) const { return container && k ? container->getKarteView(k) : nullptr; }

    // Model and container are plain pointers that are not deleted here, so both have to outlive
    // this view.
    Stapel* model;
    std::vector<Karte*> karten;
    Container* container;
};

} // namespace view
