#include "MeldPlacement.h"

#include "RommeKiv.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Room left between two melds, also for the corners of their slightly turned cards.
constexpr float kGap = 4.0f;

bool overlaps(const FloatBox& a, const FloatBox& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

FloatBox shifted(const FloatBox& box, float dx, float dy) {
    return {box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
}

FloatBox boxOf(const IntRect& rect) {
    return {static_cast<float>(rect.left), static_cast<float>(rect.top), static_cast<float>(rect.right),
            static_cast<float>(rect.bottom)};
}

// Where a card is heading, unturned.
FloatBox cardBox(const KarteKiv* card) {
    const D3DXVECTOR2 centre = card->getPosition(false);
    const D3DXVECTOR2 half = card->getSize() * (card->getScale(false) / 2.0f);
    return {centre.x - half.x, centre.y - half.y, centre.x + half.x, centre.y + half.y};
}

// Where the group's cards are heading, as one box.
FloatBox groupBox(const std::vector<KarteKiv*>& group) {
    FloatBox box = cardBox(group.front());
    for (const KarteKiv* card : group) {
        const FloatBox one = cardBox(card);
        box = {std::min(box.left, one.left), std::min(box.top, one.top), std::max(box.right, one.right),
               std::max(box.bottom, one.bottom)};
    }
    return box;
}

} // namespace

void fitMeldOnTable(RommeKiv& game, KarteKiv* card, float speed) {
    if (!card || !card->isMarked() || card->getStapel()) return;
    std::vector<KarteKiv*> group;
    card->getGroupKarten(group);
    if (group.empty()) return;
    const FloatBox meld = groupBox(group);

    // The other melds, each as the box its cards head to, and a joker just
    // freed: it must be laid within the turn, so it stays in sight, and which
    // of two overlapping groups is drawn on top differs between machines.
    std::vector<FloatBox> taken;
    std::vector<const KarteKiv*> seen;
    for (KarteKiv* other : game.karteList()) {
        if (!other->isMarked() || other->getOwnerId() != -1 || other->getStapel()) continue;
        KarteKiv* first = other->getFirstKarte();
        if (first == group.front()->getFirstKarte() || std::find(seen.begin(), seen.end(), first) != seen.end()) continue;
        seen.push_back(first);
        std::vector<KarteKiv*> members;
        first->getGroupKarten(members);
        const FloatBox box = groupBox(members);
        taken.push_back({box.left - kGap, box.top - kGap, box.right + kGap, box.bottom + kGap});
    }
    taken.push_back(boxOf(game.getStockBounds()));
    taken.push_back(boxOf(game.getDiscardBounds()));
    const FloatBox table = boxOf(game.getTableArea());

    auto fits = [&](float dx, float dy) {
        const FloatBox moved = shifted(meld, dx, dy);
        if (moved.left < table.left || moved.right > table.right || moved.top < table.top || moved.bottom > table.bottom)
            return false;
        return std::none_of(taken.begin(), taken.end(), [&](const FloatBox& box) { return overlaps(moved, box); });
    };
    const bool covers = std::any_of(taken.begin(), taken.end(), [&](const FloatBox& box) { return overlaps(meld, box); });
    if (!covers) return;

    // The shortest shift lines the meld up with an edge of what is in its way
    // or of the table, or leaves it as it is on one axis.
    std::vector<float> xs{0.0f, table.left - meld.left, table.right - meld.right};
    std::vector<float> ys{0.0f, table.top - meld.top, table.bottom - meld.bottom};
    for (const FloatBox& box : taken) {
        xs.push_back(box.left - meld.right);
        xs.push_back(box.right - meld.left);
        ys.push_back(box.top - meld.bottom);
        ys.push_back(box.bottom - meld.top);
    }
    struct Shift {
        float dx, dy, length;
    };
    std::vector<Shift> shifts;
    shifts.reserve(xs.size() * ys.size());
    for (const float dx : xs)
        for (const float dy : ys) shifts.push_back({dx, dy, dx * dx + dy * dy});
    // Equal lengths in a fixed order: every machine picks the same one.
    std::sort(shifts.begin(), shifts.end(), [](const Shift& a, const Shift& b) {
        if (a.length != b.length) return a.length < b.length;
        if (a.dy != b.dy) return a.dy < b.dy;
        return a.dx < b.dx;
    });
    for (const Shift& shift : shifts) {
        if (!fits(shift.dx, shift.dy)) continue;
        for (KarteKiv* member : group)
            member->setMoveTarget(member->getPosition(false) + D3DXVECTOR2(shift.dx, shift.dy), speed);
        return;
    }
}
