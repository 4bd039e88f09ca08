/*
 * Keeps two parallel lists per seat, the points of each deal and their running total, and moves
 * them to and from YAML. Adding or removing a row touches both lists of a seat together, because
 * the next total builds on the last stored one.
 */
#include "model/PunkteTabelle.h"
#include <yaml-cpp/yaml.h>
#include <string>

namespace model {

PunkteTabelle::PunkteTabelle(int seatCount) : PointsPlayer(seatCount), PointsAccumPlayer(seatCount) {}

void PunkteTabelle::addRow(const std::vector<int>& punkte) {
    for (int i = 0; i < getSeatCount(); ++i) {
        // Seats beyond the end of punkte score 0: {3, -1} at four seats adds 3, -1, 0, 0.
        int p = i < static_cast<int>(punkte.size()) ? punkte[i] : 0;
        PointsPlayer[i].push_back(p);
        auto& acc = PointsAccumPlayer[i];
        // Points of 5, 3 and -2 give totals of 5, 8 and 6.
        acc.push_back(acc.empty() ? p : acc.back() + p);
    }
}

void PunkteTabelle::removeLastRow() {
    for (int i = 0; i < getSeatCount(); ++i) {
        // Each list is checked by itself, since lists read from YAML can differ in length.
        if (!PointsPlayer[i].empty())
            PointsPlayer[i].pop_back();
        if (!PointsAccumPlayer[i].empty())
            PointsAccumPlayer[i].pop_back();
    }
}

void PunkteTabelle::clear() {
    for (auto& v : PointsPlayer) v.clear();
    for (auto& v : PointsAccumPlayer) v.clear();
}

namespace {
void readInts(const YAML::Node& seq, std::vector<int>& out) {
    // A missing key gives an undefined node, which ends here and leaves the list as it was.
    if (!seq || !seq.IsSequence())
        return;
    for (const auto& e : seq) {
        if (!e.IsScalar())
            continue;
        try {
            out.push_back(e.as<int>());
        } catch (const YAML::Exception&) {
        }
    }
}
} // namespace

void PunkteTabelle::readYaml(const YAML::Node& node) {
    if (!node.IsMap())
        return;
    for (int i = 0; i < getSeatCount(); ++i) {
        const std::string n = std::to_string(i);
        readInts(node["PointsAccumPlayer" + n], PointsAccumPlayer[i]);
        readInts(node["PointsPlayer" + n], PointsPlayer[i]);
    }
}

void PunkteTabelle::writeYaml(YAML::Node& node) const {
    for (int i = 0; i < getSeatCount(); ++i) {
        if (PointsPlayer[i].empty())
            continue;
        const std::string n = std::to_string(i);
        YAML::Node acc(YAML::NodeType::Sequence), pts(YAML::NodeType::Sequence);
        // The totals are summed anew from the points; the stored PointsAccumPlayer is not
        // consulted.
        int sum = 0;
        for (int p : PointsPlayer[i]) {
            sum += p;
            acc.push_back(sum);
            pts.push_back(p);
        }
        node["PointsAccumPlayer" + n] = acc;
        node["PointsPlayer" + n] = pts;
    }
}

} // namespace model
