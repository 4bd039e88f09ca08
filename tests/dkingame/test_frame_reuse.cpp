// Reusing what did not change must not change what is shown: the main menu, the table
// mid-trick (and cards flying to it) and an evaluation, drawn once with unchanged passes
// skipped and the still layer reused, and once with every pass and layer drawn anew, are
// the same pixels.

#include "IngameFixture.h"

#include "ki/KISuche.h"
#include "model/KartenStapel.h"
#include "model/Partie.h"
#include "model/SpielAuswertung.h"

#include <cstring>
#include <vector>

using dkingame::IngameApp;

namespace {

struct Shot {
    std::string name;
    int w = 0, h = 0;
    std::vector<uint32_t> pixels;
};

Shot grab(IngameApp& a, const std::string& name) {
    Shot s;
    s.name = name;
    SDL_Surface* f = a.harness->readFrame();
    if (!f)
        return s;
    s.w = f->w;
    s.h = f->h;
    s.pixels.resize(size_t(f->w) * size_t(f->h));
    for (int y = 0; y < f->h; ++y)
        std::memcpy(&s.pixels[size_t(y) * size_t(f->w)], static_cast<uint8_t*>(f->pixels) + size_t(y) * size_t(f->pitch),
                    size_t(f->w) * 4);
    SDL_FreeSurface(f);
    return s;
}

std::vector<Shot> drawScreens(bool reuse) {
    TovEngine::TovApplicationSettings base;
    base.skipUnchangedFrames = reuse;
    base.reuseStillLayers = reuse;
    std::vector<Shot> shots;
    // Same deal, same thinking in both runs.
    uint32_t searchClock = 0;
    model::KISuche::setStandardUhr([&searchClock] { return searchClock += 500; });
    model::Partie::zufallsSeed() = [] { return 4711u; };
    {
        IngameApp a(1024, 768, base);
        std::srand(99);
        a.profil()->allgemeineOptionen.animateMenus = false;
        a.settle(20);
        shots.push_back(grab(a, "main menu"));

        a.app->startIngame(nullptr, true);
        a.settle(200);
        model::Partie* p = a.app->partie;
        if (p) {
            for (int seat : {1, 2})
                if (model::KartenStapel* hand = p->getStapel(4 + seat); hand && !hand->empty())
                    p->moveKarte(hand->getKarte(0), p->getStapel(20));
        }
        a.settle(12);  // mid-flight
        shots.push_back(grab(a, "cards flying to the trick"));
        a.settle(120);
        shots.push_back(grab(a, "table mid-trick"));

        model::SimpleSpielAuswertung ausw;
        for (size_t i = 0; i < ausw.texte.size(); ++i)
            ausw.texte[i] = "Zeile " + std::to_string(i);
        a.screens->onSpielAuswertung(ausw);
        a.settle(30);
        shots.push_back(grab(a, "evaluation"));
        a.screens->closeAuswertung();
        a.settle(10);
    }
    model::KISuche::setStandardUhr(nullptr);
    model::Partie::zufallsSeed() = nullptr;
    return shots;
}

}  // namespace

TEST(FrameReuse, SkippedPassesShowTheSamePixelsAsDrawnOnes) {
    const std::vector<Shot> reused = drawScreens(true);
    const std::vector<Shot> drawn = drawScreens(false);
    ASSERT_EQ(reused.size(), drawn.size());
    for (size_t i = 0; i < reused.size(); ++i) {
        SCOPED_TRACE(reused[i].name);
        ASSERT_FALSE(reused[i].pixels.empty());
        ASSERT_EQ(reused[i].w, drawn[i].w);
        ASSERT_EQ(reused[i].h, drawn[i].h);
        size_t differing = 0;
        for (size_t k = 0; k < reused[i].pixels.size(); ++k)
            differing += reused[i].pixels[k] != drawn[i].pixels[k] ? 1 : 0;
        EXPECT_EQ(differing, 0u);
    }
}
