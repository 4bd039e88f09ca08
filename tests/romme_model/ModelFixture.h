#pragma once
// Cards made by name for the model tests: "7H" is the seven of hearts, "10S",
// "QK" (queen of clubs), "AH", "JO" a joker. Suits: H hearts, D diamonds,
// S spades, K clubs, in the card pictures' order.

#include "KarteKiv.h"
#include "KartenstapelKiv.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

class CardBox {
public:
    KarteKiv* make(const std::string& name) {
        int rank = 13, suit = 0;
        if (name != "JO") {
            const std::string rankText = name.substr(0, name.size() - 1);
            static const std::string ranks[] = {"2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K", "A"};
            for (int r = 0; r < 13; ++r)
                if (ranks[r] == rankText)
                    rank = r;
            suit = static_cast<int>(std::string("HDSK").find(name.back()));
        }
        cards.push_back(std::make_unique<KarteKiv>(rank, suit, D3DXVECTOR2(88, 128)));
        cards.back()->setId(static_cast<int>(cards.size()) - 1);
        return cards.back().get();
    }
    // A linked group in the order given, blank separated.
    std::vector<KarteKiv*> group(const std::string& names) {
        std::vector<KarteKiv*> out;
        std::istringstream words(names);
        std::string word;
        while (words >> word) {
            KarteKiv* card = make(word);
            if (!out.empty())
                out.back()->setNextKarte(card);
            out.push_back(card);
        }
        return out;
    }
    std::vector<std::unique_ptr<KarteKiv>> cards;
};
