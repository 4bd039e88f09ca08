// Who is to play and the trick so far, for playing a search input's deal out card by card.
#pragma once
#include "ki/KISuche.h"

#include <cstdint>

namespace dkai {

struct StichLauf {
    int amZug = 0, pos = 0;
    uint8_t stich[4] = {0, 0, 0, 0};
    int stichSeat[4] = {0, 0, 0, 0};

    // The cards of the hand the trick allows.
    uint64_t erlaubt(const model::SuchKartenTabelle& t, uint64_t hand) const {
        if (pos) {
            const uint64_t m = hand & t.klasseVonBit[stich[0]];
            if (m) return m;
        }
        return hand;
    }
    // Plays `bit` for the seat to play; the trick's winner leads the next.
    void spiele(const model::SuchKartenTabelle& t, uint64_t hand[4], model::SuchEingabe& gespielt, int bit) {
        hand[amZug] &= ~(uint64_t(1) << bit);
        gespielt.addGespielt(t.slotVonBit[bit], amZug);
        stich[pos] = uint8_t(bit);
        stichSeat[pos] = amZug;
        if (++pos == 4) {
            amZug = stichSeat[model::KISuche::stichGewinner(t, stich)];
            pos = 0;
        } else {
            amZug = (amZug + 1) & 3;
        }
    }
};

} // namespace dkai
