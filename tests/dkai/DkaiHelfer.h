// Shared pieces of the computer-seat tests: a fixed profile, a clock the tests
// drive, and a driver that runs a headless match frame by frame.
#pragma once
#include "ki/KIPlayer.h"
#include "ki/KISuche.h"
#include "model/Partie.h"
#include "model/ProfilZugriff.h"
#include "model/RegelOptionen.h"
#include "model/Spiel.h"
#include "model/SpielAuswertung.h"
#include "model/SpielState.h"
#include "StichLauf.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

namespace dkai {

// A random deal as search input: `gespielt` cards are played first, each a
// random legal card. Re are the Kreuz-Dame holders (the soloist in a solo).
inline void zufallsDeal(unsigned seed, int spielart, int gespielt, model::SuchEingabe& e, bool re[4]) {
    std::srand(seed);
    int slots[48];
    for (int i = 0; i < 48; ++i) slots[i] = i;
    for (int i = 47; i > 0; --i) std::swap(slots[i], slots[std::rand() % (i + 1)]);
    model::SuchKartenTabelle t;
    t.baue(spielart, false, true, false);
    uint64_t hand[4] = {0, 0, 0, 0};
    for (int i = 0; i < 48; ++i) hand[i / 12] |= uint64_t(1) << t.bitVonSlot[slots[i]];
    for (int s = 0; s < 4; ++s) {
        re[s] = spielart >= 3 ? s == 0 : false;
        if (spielart < 3)
            for (int i = 0; i < 12; ++i)
                if (slots[s * 12 + i] % 24 == 2 * 4 + 3) re[s] = true;
    }
    e = model::SuchEingabe();
    e.spielart = spielart;
    e.ersterAusspieler = 0;
    StichLauf lauf;
    for (int n = 0; n < gespielt; ++n) {
        uint64_t erlaubt = lauf.erlaubt(t, hand[lauf.amZug]);
        for (int k = std::rand() % std::popcount(erlaubt); k > 0; --k) erlaubt &= erlaubt - 1;
        lauf.spiele(t, hand, e, std::countr_zero(erlaubt));
    }
    for (int s = 0; s < 4; ++s)
        for (uint64_t m = hand[s]; m; m &= m - 1) e.addHandKarte(s, t.slotVonBit[std::countr_zero(m)]);
}

// Advances by `schritt` ms on every reading, so a search ends after
// budget / schritt readings (ten iterations each) without waiting.
struct TestUhr {
    uint32_t jetzt = 1000;
    uint32_t schritt = 250;
    uint32_t operator()() { return jetzt += schritt; }
};

// Resets every process-wide hook the tests touch.
class ProfilFixture : public ::testing::Test {
protected:
    void SetUp() override {
        model::resetProfilZugriff();
        regeln.setDefaults();
        auto& z = model::profilZugriff();
        z.regeln = [this]() -> model::RegelOptionen& { return regeln; };
        z.gameplaySpeed = [] { return 3; };
        z.skipKartenMischenGebenAnimation = [] { return true; };
        model::Partie::spielerFabrik() = &model::Partie::standardSpieler;
        model::Partie::zufallsSeed() = [this] { return seed; };
        uhr = std::make_shared<TestUhr>();
        auto u = uhr;
        model::KISuche::setStandardUhr([u] { return (*u)(); });
    }
    void TearDown() override {
        model::KISuche::setStandardUhr(nullptr);
        model::Partie::spielerFabrik() = &model::Partie::standardSpieler;
        model::Partie::zufallsSeed() = nullptr;
        model::resetProfilZugriff();
    }

    // Runs the match until it ends, `maxFrames` frames passed or `proFrame`
    // (called after each frame) says stop; acknowledges every evaluation.
    // True when the match ended.
    bool spieleBisEnde(model::Partie& p, int maxFrames, const std::function<bool()>& proFrame = {}) {
        auto c = p.auswertung.connect([&p](const model::SimpleSpielAuswertung&) { p.setAuswertungBestaetigt(true); });
        for (int i = 0; i < maxFrames && !p.isBeendet(); ++i) {
            p.update(1.0);
            if (proFrame && proFrame())
                break;
        }
        c.disconnect();
        return p.isBeendet();
    }

    model::RegelOptionen regeln;
    uint32_t seed = 1;
    std::shared_ptr<TestUhr> uhr;
};

}  // namespace dkai
