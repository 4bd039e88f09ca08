#pragma once
// The card table of one match, independent of the game: one card view per card
// (indexed by card id), one stack view per stack (indexed by stack number), the
// re-layout on every card move with a rate-limited card sound, drawing by layers
// and hit testing over a list of stacks. Each game derives its table view and
// supplies the stack layout and the order of the layers.

#include "gfx/TovFlatLayers.h"
#include "view/KartenStapelView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace view {

template <class M> class BasicKartenTischView : public BasicKartenViewContainer<M> {
public:
    using Karte = typename M::Karte;
    using Stapel = typename M::Stapel;
    using TexturSet = typename M::TexturSet;
    using View = BasicKarteView<M>;
    using StapelView = BasicKartenStapelView<M>;

    explicit BasicKartenTischView(int stapelCount) : stapelViews(std::max(stapelCount, 0)) {}

    View* getKarteView(Karte* k) override {
        if (!k)
            return nullptr;
        const int id = M::karteId(*k);
        if (id < 0 || id >= int(karteViews.size()))
            return nullptr;
        return karteViews[id].get();
    }

    StapelView* getStapelView(int nummer) const {
        if (nummer < 0 || nummer >= int(stapelViews.size()))
            return nullptr;
        return stapelViews[nummer].get();
    }
    int getStapelCount() const { return int(stapelViews.size()); }
    std::size_t getKarteViewCount() const { return karteViews.size(); }

    // Every live card view (in id order).
    template <class F> void forEachKarteView(F&& f) {
        for (auto& v : karteViews)
            if (v)
                f(*v);
    }

    void syncAllStapel() {
        for (auto& s : stapelViews)
            if (s)
                s->syncKarten();
    }
    void layoutAllStapel() {
        for (auto& s : stapelViews)
            if (s)
                s->layoutKarten(nullptr, true);
    }

    // Draws the stacks of one layer in their order.
    void drawStapel(const TovEngine::TovRenderContext& ctx, int layer) {
        if (layer < 0 || layer >= int(drawLayers.size()))
            return;
        for (int nr : drawLayers[layer])
            if (StapelView* s = getStapelView(nr))
                s->drawKarten(ctx);
    }

    // The top-most card view under p in the first hit-test stack that has one.
    View* findKarteViewAt(const TovPoint& p, const View* excluded) {
        for (int nr : hitStapel)
            if (StapelView* s = getStapelView(nr))
                if (View* v = s->findKarteViewAt(p, excluded))
                    return v;
        return nullptr;
    }

    void onKarteMoved(Karte* k, Stapel* from, Stapel* to) {
        StapelView* fromView = from ? getStapelView(M::stapelNummer(*from)) : nullptr;
        StapelView* toView = to ? getStapelView(M::stapelNummer(*to)) : nullptr;
        if (fromView && toView) {
            fromView->syncKarten();
            fromView->layoutKarten(nullptr, true);
            toView->syncKarten();
            toView->layoutKarten(nullptr, true);
        }
        if (soundCooldown <= 0.0) {
            if (playSound)
                playSound("SOUND_KARTEMOVED", 0.5);
            soundCooldown = 0.2;
        }
    }

    // Advances every card view and the sound cool-down by one frame.
    void update(double dt) {
        flatLayers.newFrame();
        for (auto& v : karteViews)
            if (v)
                v->update(dt);
        for (auto& s : stapelViews)
            if (s)
                s->updateTweens(dt);
        if (soundCooldown > 0.0)
            soundCooldown -= dt;
    }

    // Re-reads the flight speeds for every stack and card view.
    void applyFlugGeschwindigkeit() {
        const FlugGeschwindigkeit g = flugGeschwindigkeit(M::flugOption());
        for (auto& s : stapelViews)
            if (s)
                s->applyFlugGeschwindigkeit(g);
        for (auto& v : karteViews)
            if (v)
                v->applyFlugGeschwindigkeit(g);
    }

    // Makes the pixels of every card picture now, so that the first frames showing them
    // (the deal) do not decode them.
    void decodeKartenBilder() {
        for (auto& v : karteViews)
            if (v)
                v->decodeTextures();
    }

    // Flattens the faces of the next few cards (a table about to deal), so that the deal's
    // frames make none and no single frame makes them all.
    void prepareSomeFlatPictures(const TovEngine::TovRenderContext& ctx, std::size_t cards) {
        for (; cards > 0 && flatPreparedCount < karteViews.size(); ++flatPreparedCount)
            if (auto& v = karteViews[flatPreparedCount]) {
                v->prepareFlatPictures(ctx);
                --cards;
            }
    }
    bool flatPicturesPrepared() const { return flatPreparedCount >= karteViews.size(); }

    // Whether any card is still in flight.
    bool anyMoving() const {
        for (auto& v : karteViews)
            if (v && v->isMoving())
                return true;
        return false;
    }

    double soundCooldown = -1.0;
    std::function<void(const std::string&, double)> playSound;
    std::vector<std::vector<int>> drawLayers; // stack numbers per draw layer
    std::vector<int> hitStapel;               // stacks searched by findKarteViewAt, in order

protected:
    // One view per card at its id; the list grows to the highest id, since ids can skip
    // (a deck without nines still numbers its cards within 0..47).
    void createKarteViews(const std::vector<Karte*>& alle, TexturSet* set) {
        int size = int(alle.size());
        for (Karte* k : alle)
            if (k)
                size = std::max(size, M::karteId(*k) + 1);
        karteViews.clear();
        karteViews.resize(size);
        flatPreparedCount = 0;
        for (Karte* k : alle)
            if (k && M::karteId(*k) >= 0) {
                karteViews[M::karteId(*k)] = std::make_unique<View>(k, set);
                karteViews[M::karteId(*k)]->setFlatLayers(&flatLayers);
            }
    }
    StapelView* addStapelView(int nummer, Stapel* stapel) {
        if (nummer < 0 || nummer >= int(stapelViews.size()) || !stapel)
            return nullptr;
        stapelViews[nummer] = std::make_unique<StapelView>(stapel, this);
        return stapelViews[nummer].get();
    }
    void destroyViews() {
        stapelViews.clear();
        karteViews.clear();
    }

    // Cards in flight drawn as one picture each; the pictures live as long as the table.
    TovEngine::TovFlatLayers flatLayers;
    std::vector<std::unique_ptr<View>> karteViews;
    std::vector<std::unique_ptr<StapelView>> stapelViews;
    std::size_t flatPreparedCount = 0; // card views whose faces were flattened ahead
};

} // namespace view
