// The score table of a match: one row per deal, per seat the points and the running total.
#pragma once
#include "model/Verweis.h"

#include <vector>

namespace YAML { class Node; }

namespace model {

class PunkteTabelle {
public:
    explicit PunkteTabelle(int seatCount = 4);

    int getSeatCount() const { return static_cast<int>(PointsPlayer.size()); }

    // one entry per seat
    void addRow(const std::vector<int>& punkte);
    // any evaluation record offering getPunkte(seat)
    template <class Auswertung>
    void addRow(const Auswertung& a) {
        std::vector<int> p;
        for (int i = 0; i < getSeatCount(); ++i)
            p.push_back(a.getPunkte(i));
        addRow(p);
    }
    // Takes the newest row back (a repeated deal); nothing when the table is empty.
    void removeLastRow();
    void clear();

    // "PointsAccumPlayer"i and "PointsPlayer"i sequences
    void readYaml(const YAML::Node& node);
    void writeYaml(YAML::Node& node) const;

    bool operator==(const PunkteTabelle& o) const {
        return PointsPlayer == o.PointsPlayer && PointsAccumPlayer == o.PointsAccumPlayer;
    }

    // Views hold the table through a Verweis.
    const Lebenszeichen& lebenszeichen() const { return zeichen; }

    std::vector<std::vector<int>> PointsPlayer;
    std::vector<std::vector<int>> PointsAccumPlayer;

private:
    Lebenszeichen zeichen;
};

} // namespace model
