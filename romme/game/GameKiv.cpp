/*
 * Runs the card table: it deals the cards, passes the turn, sorts the cards for drawing and moves
 * loose groups to where they can be seen. Cards and players are reference counted and held by the
 * game, while the draw order, the list of changed cards and the scratch lists hold plain pointers
 * or indices into them. On each tick the cards move first, then the draw order is rebuilt, and in
 * a running game the players gather their hands from the owner ids before the current player's
 * turn is run. Players also compute the screen places of their seat.
 */
#include "GameKiv.h"
#include "GUISystem.h"
#include "PlayerHudKiv.h"
#include "Texture.h"

#include "NamenManagerKiv.h"
#include "ProfilKiv.h"
#include "SoundManager.h"
#include "StyleKiv.h"

#include <algorithm>
#include <cmath>

// The edges may be given in either order, as min and max sort them first. Points on an edge count
// as inside.
bool FloatRectLRTB::contains(float x, float y) const {
    return x >= std::min(left, right) && x <= std::max(left, right) && y >= std::min(top, bottom) &&
           y <= std::max(top, bottom);
}

GameKiv::GameKiv() = default;

GameKiv::~GameKiv() {
    releasePlayers();
    releaseKarten();
}

void GameKiv::releasePlayers() {
    for (PlayerKiv* player : players)
        player->decRefCount();
    players.clear();
}

// The two side lists point at the same cards without a reference of their own, so they are emptied
// before the references are dropped.
void GameKiv::releaseKarten() {
    drawOrder.clear();
    changedKarten.clear();
    for (KarteKiv* card : karten)
        card->decRefCount();
    karten.clear();
}

// Does nothing while a round is under way. For a new game the counter goes to -1 because
// dealKarten raises it before dealing, which makes the first round number 0.
void GameKiv::newRound(const bool& newGame) {
    if (roundStarted)
        return;
    if (newGame) {
        nextOpener = -1;
        roundNumber = -1;
    }
    for (PlayerKiv* player : players)
        player->resetForRound(newGame);
    dealKarten();
}

// Takes the turn from everyone before giving it to the next seat in the list, so one player has it
// afterwards. A current of -1 leads to player 0, and with four players 3 wraps to 0.
void GameKiv::nextPlayer() {
    if (players.empty())
        return;
    for (PlayerKiv* player : players)
        player->setDran(false);
    current = (current + 1) % static_cast<int>(players.size());
    players[static_cast<size_t>(current)]->setDran(true);
}

KarteKiv* GameKiv::findKarteById(const int& id) const {
    for (KarteKiv* card : karten)
        if (card->getId() == id)
            return card;
    return nullptr;
}

// Looks through the players' hand piles alone; an id of some other pile gives null.
KartenstapelKiv* GameKiv::findStapelById(const int& id) const {
    for (PlayerKiv* player : players)
        if (player->getHandPile() && player->getHandPile()->getId() == id)
            return player->getHandPile();
    return nullptr;
}

// Replaces the whole deck, so card pointers kept from the round before must not be used
// afterwards. The cards are numbered from 0 in the order of the generated identities, and right
// after the deal a card's id is also its index in karten.
void GameKiv::dealKarten() {
    ++roundNumber;
    releaseKarten();
    const D3DXVECTOR2 size = currentStyle().working.defaultSize;
    int id = 0;
    for (const CardIdentity& identity : generateCardIdentities(rules)) {
        auto* card = new KarteKiv(identity.rank, identity.suit, size);
        card->setMoveTarget({0.0f, 0.0f}, 0.0f);
        card->setId(id++);
        karten.push_back(card);
    }
    drawOrder = karten;
    // A move lists at most every card: room for all now, so moves never grow it.
    changedKarten.reserve(karten.size());
}

// The base call handles the redo choice and is passed false for storing; the snapshot appended
// after it is the game's own, with the rules, the lists and the current player.
void GameKiv::createUndoPoint(const bool& dropRedo, const bool& store) {
    (void)store;
    UndoObjektKiv::createUndoPoint(dropRedo, false);
    appendSnapshot(std::make_unique<GameUndoData>(this));
}

// Cards keep moving and being sorted while the game is not running; just the players' part waits
// for it.
void GameKiv::update(float dt) {
    for (KarteKiv* card : karten)
        card->update(dt);
    // Gives the list its size and room for the indexed writes below, which then replace each
    // entry.
    drawOrder = karten;
    // Stable by the card list's order, without the buffer std::stable_sort
    // would allocate every tick: equal keys fall back to the list index.
    std::vector<std::pair<float, int>>& keyed = drawKeys;
    keyed.clear();
    for (size_t i = 0; i < karten.size(); ++i) {
        const float key = karten[i]->getDrawOrderKey();
        // NaN compares false with everything, which would break the strict ordering std::sort
        // depends on, so it is sorted as 0.
        keyed.emplace_back(std::isnan(key) ? 0.0f : key, static_cast<int>(i));
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        // With keys 2, 1, 1 the cards come out as 1, 2, 0: the two equal ones keep their list
        // order, so they do not swap places from tick to tick.
        return a.first < b.first || (!(b.first < a.first) && a.second < b.second);
    });
    for (size_t i = 0; i < keyed.size(); ++i) {
        drawOrder[i] = karten[static_cast<size_t>(keyed[i].second)];
        drawOrder[i]->setLayer(static_cast<int>(i));
    }
    if (!running)
        return;
    // Must come before updateTurn, since each player rebuilds the hand list here from the cards'
    // present owners.
    for (PlayerKiv* player : players)
        player->update(dt);
    if (PlayerKiv* player = getCurrentPlayer())
        player->updateTurn(dt);
    afterUpdate(dt);
    (void)isRoundOver();
}

// Measures the box around all cards of a group and returns its width. It refills scratchGroup, so
// it must not be called from inside a loop over that list.
float GameKiv::groupBounds(KarteKiv* first, FloatBox& box) {
    first->getGroupKarten(scratchGroup);
    bool any = false;
    for (KarteKiv* card : scratchGroup) {
        const IntRect bounds = card->getBounds(false, false);
        const FloatBox one{static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                           static_cast<float>(bounds.right), static_cast<float>(bounds.bottom)};
        // The first card sets the box and later ones widen it; otherwise the box's old contents
        // would be drawn into the result.
        box = any ? FloatBox{std::min(box.left, one.left), std::min(box.top, one.top), std::max(box.right, one.right),
                             std::max(box.bottom, one.bottom)}
                  : one;
        any = true;
    }
    return box.right - box.left;
}

// Lists the groups lying free on the table, each by its first card, with width and centre as
// measured now. The list has to be collected again once cards move or change hands.
void GameKiv::collectFreeGroups() {
    freeGroups.clear();
    for (KarteKiv* card : karten) {
        // A card with one before it is covered by its group's first card; cards in a pile or with
        // an owner do not belong to the table.
        if (card->getPrevKarte() || card->getStapel() || card->getOwnerId() != -1)
            continue;
        FloatBox box;
        const float width = groupBounds(card, box);
        freeGroups.push_back({card, width, (box.left + box.right) / 2, (box.top + box.bottom) / 2,
                              card->getGroupDistance() != 0});
    }
}

// Shifts each free group by the least amount that brings it back inside the table and leaves its
// inner arrangement alone. A group with a group distance set is left where it is.
void GameKiv::keepGroupsInTable() {
    const IntRect table = getTableArea();
    const float speed = StyleManagerKiv::instance().style().ANORDNENSPEED;
    collectFreeGroups();
    for (const TableGroup& group : freeGroups) {
        if (group.pointed)
            continue;
        FloatBox box;
        groupBounds(group.first, box);
        float dx = 0, dy = 0;
        // For a table starting at 100 and a box starting at 80, dx is 20. The left and top edges
        // are tested first, so a group too large for the table is lined up there.
        if (box.left < static_cast<float>(table.left))
            dx = static_cast<float>(table.left) - box.left;
        else if (box.right > static_cast<float>(table.right))
            dx = static_cast<float>(table.right) - box.right;
        if (box.top < static_cast<float>(table.top))
            dy = static_cast<float>(table.top) - box.top;
        else if (box.bottom > static_cast<float>(table.bottom))
            dy = static_cast<float>(table.bottom) - box.bottom;
        if (dx == 0 && dy == 0)
            continue;
        // The same shift goes to each card, so they are listed one by one and wholeGroup is false.
        group.first->getGroupKarten(scratchGroup);
        for (KarteKiv* card : scratchGroup) {
            card->setMoveTarget(card->getPosition(false) + D3DXVECTOR2(dx, dy), speed);
            addKartenToList(changedKarten, card, false, nullptr, this);
        }
    }
}

// Looks after the groups that the local human at seat 0 owns but has laid outside the pile. Each
// is tested in turn for being covered, for overlap with a neighbour, for the screen edges, the
// button bar and the name panel, and the resulting shift is applied once at the end.
void GameKiv::keepLooseHandCardsInSight() {
    PlayerKiv* user = nullptr;
    for (PlayerKiv* player : players)
        if (player && player->getSeat() == 0 && player->isHuman() && !player->isRemote())
            user = player;
    if (!user)
        return;
    // Nothing moves under a carried card.
    if (std::any_of(karten.begin(), karten.end(), [](const KarteKiv* card) { return card->getGroupDistance() != 0; }))
        return;
    // Filled from drawOrder rather than karten, so a higher index means drawn later; the search
    // for covering groups relies on this.
    std::vector<KarteKiv*>& loose = scratchLoose;
    loose.clear();
    for (KarteKiv* card : drawOrder)
        if (!card->getPrevKarte() && !card->getStapel() && !card->isMarked() && card->getOwnerId() == user->getPlayerId())
            loose.push_back(card); // first cards, bottom first
    if (loose.empty())
        return;
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    const float barTop = buttonBarTop(screen.x, screen.y) - 4; // the gap the hand row keeps
    const float speed = StyleManagerKiv::instance().style().ANORDNENSPEED;
    auto boxOfGroup = [](KarteKiv* first) {
        const IntRect r = first->getBounds(false, true);
        return FloatBox{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                        static_cast<float>(r.bottom)};
    };
    for (size_t i = 0; i < loose.size(); ++i) {
        const FloatBox box = boxOfGroup(loose[i]);
        const float width = box.right - box.left, height = box.bottom - box.top;
        float dx = 0, dy = 0;
        // A group that grew over this one, or was laid on it: it steps aside.
        for (size_t above = i + 1; above < loose.size(); ++above) {
            const FloatBox over = boxOfGroup(loose[above]);
            const float w = std::min(box.right, over.right) - std::max(box.left, over.left);
            const float h = std::min(box.bottom, over.bottom) - std::max(box.top, over.top);
            // Stepping aside takes more than half of the group's area under one other group. At
            // 100 by 150 that is an overlap above 7500; smaller overlaps are left to the next
            // test.
            if (w <= 0 || h <= 0 || w * h <= 0.5f * width * height)
                continue;
            const float gap = 0.1f * width;
            // Right of the covering group is preferred. If that one ends at 300 and this is 100
            // wide, the gap is 10 and the group goes to 310, provided 410 still fits on the
            // screen; else it goes to the left side.
            if (over.right + gap + width <= screen.x)
                dx = over.right + gap - box.left;
            else
                dx = over.left - gap - box.right;
            break;
        }
        // A group to its left that grew into it, or was laid partly over it,
        // would hide some of its cards: it moves right, just clear of it.
        if (dx == 0) {
            const float centre = (box.left + box.right) / 2;
            for (size_t other = 0; other < loose.size(); ++other) {
                if (other == i)
                    continue;
                const FloatBox left = boxOfGroup(loose[other]);
                const float leftCentre = (left.left + left.right) / 2;
                // Just groups with a centre further left push this one. For equal centres the
                // lower index counts as the left one, so a pair does not push each other at once.
                if (leftCentre > centre || (leftCentre == centre && other > i))
                    continue;
                if (left.right <= box.left || left.left >= box.right || left.bottom <= box.top ||
                    left.top >= box.bottom)
                    continue;
                const IntRect card = loose[other]->getBounds(false, false);
                // The largest push wins, which clears all the overlapping neighbours. A neighbour
                // ending at 250, this group starting at 220 and cards 100 wide give 250 + 10 - 220
                // = 40.
                dx = std::max(dx, left.right + 0.1f * static_cast<float>(card.right - card.left) - box.left);
            }
        }
        // Comes after the sideways steps, because either of them may have sent the group past a
        // screen edge.
        if (box.left + dx < 0)
            dx = -box.left;
        else if (box.right + dx > screen.x) {
            dx = screen.x - box.right;
            // At the right edge the group cannot step right: what it would
            // cover to its left steps left instead.
            makeRoomLeftOf(loose, i, box.left + dx, speed);
        }
        if (box.bottom > barTop)
            dy = barTop - box.bottom;
        // The user's name panel stays in sight: below it while the bar leaves
        // room (the hand's row fits there, give or take its cards' jitter),
        // else beside it.
        const FloatRectLRTB& panel = user->getDataRect();
        // The panel is tested against the place the group is about to take, with the shifts so far
        // included.
        const FloatBox moved{box.left + dx, box.top + dy, box.right + dx, box.bottom + dy};
        const float jitterRoom = 3;
        if (moved.left < panel.right && moved.right > panel.left && moved.top < panel.bottom && moved.bottom > panel.top) {
            // Moving below needs the group's bottom, lowered by the same distance, to stay above
            // the bar, with 3 pixels of tolerance.
            if (moved.bottom + (panel.bottom - moved.top) <= barTop + jitterRoom) {
                dy += panel.bottom - moved.top;
            } else {
                const float toLeft = panel.left - moved.right, toRight = panel.right - moved.left;
                const bool leftFits = box.left + dx + toLeft >= 0;
                const bool rightFits = box.right + dx + toRight <= screen.x;
                // The shorter way that stays on the screen is taken, and a tie goes left. With the
                // panel at 300 to 500 and the group at 450 to 550, left would be 250 pixels and
                // right 50, so it moves right. If neither side fits, right is used.
                dx += (leftFits && (!rightFits || -toLeft <= toRight)) ? toLeft : toRight;
            }
        }
        if (dx == 0 && dy == 0)
            continue;
        loose[i]->getGroupKarten(scratchGroup);
        for (KarteKiv* card : scratchGroup) {
            card->setMoveTarget(card->getPosition(false) + D3DXVECTOR2(dx, dy), speed);
            addKartenToList(changedKarten, card, false, nullptr, this);
        }
    }
}

// Pushes the groups left of loose[index] out of the way, given that this group's left edge will
// come to lie at left. The caller moves the group itself; here just its neighbours get new
// targets.
void GameKiv::makeRoomLeftOf(const std::vector<KarteKiv*>& loose, size_t index, float left, float speed) {
    auto boxOfGroup = [](KarteKiv* first) {
        const IntRect r = first->getBounds(false, true);
        return FloatBox{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                        static_cast<float>(r.bottom)};
    };
    // Each group pushed may in turn push the one left of it; centres only go
    // further left, so the chain ends.
    std::vector<std::pair<size_t, float>>& pushers = scratchPushers;
    // Works as a queue: each entry is a group's index and the left edge it is going to have.
    // Groups pushed are appended and handled in their turn.
    pushers.assign(1, {index, left});
    for (size_t next = 0; next < pushers.size(); ++next) {
        // Taken by value, because the emplace_back further down may move the vector's storage
        // while both values are still in use.
        const auto [pusher, pusherLeft] = pushers[next];
        const FloatBox at = boxOfGroup(loose[pusher]);
        const float shift = pusherLeft - at.left;
        const FloatBox box{at.left + shift, at.top, at.right + shift, at.bottom};
        const float centre = (at.left + at.right) / 2;
        for (size_t other = 0; other < loose.size(); ++other) {
            // A group already in the queue is not pushed again, so the queue cannot outgrow the
            // list of loose groups.
            if (other == pusher || std::any_of(pushers.begin(), pushers.end(),
                                                [&](const auto& p) { return p.first == other; }))
                continue;
            const FloatBox neighbour = boxOfGroup(loose[other]);
            if ((neighbour.left + neighbour.right) / 2 > centre || neighbour.right <= box.left ||
                neighbour.left >= box.right || neighbour.bottom <= box.top || neighbour.top >= box.bottom)
                continue;
            const IntRect oneCard = loose[other]->getBounds(false, false);
            // Puts the neighbour a tenth of a card left of the pusher's new place: for 600, a card
            // width of 100 and a neighbour ending at 640, dx is 600 - 10 - 640 = -50.
            const float dx = box.left - 0.1f * static_cast<float>(oneCard.right - oneCard.left) - neighbour.right;
            // No room left of it either: it stays, as before.
            if (neighbour.left + dx < 0)
                continue;
            loose[other]->getGroupKarten(scratchGroup);
            for (KarteKiv* card : scratchGroup) {
                card->setMoveTarget(card->getPosition(false) + D3DXVECTOR2(dx, 0), speed);
                addKartenToList(changedKarten, card, false, nullptr, this);
            }
            pushers.emplace_back(other, neighbour.left + dx);
        }
    }
}

// Lays the free groups out in three centred rows. If the active profile has automatic layout
// switched off, they are merely kept inside the table. Groups are first sorted into rows by
// height, then moved between rows that are too full, and at last given their targets; the user's
// own loose groups are seen to beforehand in either case.
void GameKiv::arrangeHandKarten() {
    keepLooseHandCardsInSight();
    const ProfilManagerKiv* store = ProfilManagerKiv::existing();
    if (const ProfilKiv* active = store ? store->getActiveProfil() : nullptr; active && !active->getAutoLayoutCards()) {
        keepGroupsInTable();
        return;
    }
    collectFreeGroups();
    if (freeGroups.empty())
        return;
    // Without a request to rearrange and without a pointed group the rows would come out as they
    // are, so the work is skipped.
    if (!rearrange && std::none_of(freeGroups.begin(), freeGroups.end(), [](const TableGroup& g) { return g.pointed; }))
        return;
    const IntRect table = getTableArea();
    const float rowHeight = static_cast<float>(table.bottom - table.top) / 3.0f;
    for (auto& row : rows)
        row.clear();
    setAside.clear();
    for (const TableGroup& group : freeGroups) {
        const float top = static_cast<float>(table.top);
        // The table's height is split in thirds by the group's centre. From 100 to 400 the borders
        // are 200 and 300, and a centre exactly on a border belongs to the lower row.
        const int row = group.centreY < top + rowHeight ? 0 : group.centreY < top + 2 * rowHeight ? 1 : 2;
        rows[row].push_back(group);
    }
    // A row holds a handful of groups: an insertion sort keeps equal centres
    // in order and, unlike std::stable_sort, allocates nothing.
    for (auto& row : rows)
        for (size_t i = 1; i < row.size(); ++i)
            for (size_t j = i; j > 0 && row[j].centreX < row[j - 1].centreX; --j)
                std::swap(row[j], row[j - 1]);
    const IntRect oneCard = freeGroups.front().first->getBounds(false, false);
    const float cardWidth = static_cast<float>(oneCard.right - oneCard.left);
    const float gap = 0.1f * cardWidth;
    const IntRect stockBounds = getStockBounds();
    const IntRect discardBounds = getDiscardBounds();
    // The top row shares its height with the stock and the discard pile and has just the space
    // between them; the other two may use the table's width.
    const float limits[3] = {
        static_cast<float>(discardBounds.left - stockBounds.right) - 1.2f * cardWidth,
        static_cast<float>(table.right - table.left) - 1.2f * cardWidth,
        static_cast<float>(table.right - table.left) - 1.2f * cardWidth,
    };
    // Gaps stand between groups and not after the last one: widths 100 and 150 with a gap of 10
    // make 260.
    auto rowWidth = [&](const std::vector<TableGroup>& row) {
        float width = 0;
        for (const TableGroup& group : row)
            width += group.width + gap;
        return row.empty() ? 0.0f : width - gap;
    };
    bool overflow[3];
    for (int r = 0; r < 3; ++r)
        overflow[r] = rowWidth(rows[r]) > limits[r];
    // When all three rows are too full there is nowhere to shift to, and the groups stay in the
    // rows their height gave them.
    if (!(overflow[0] && overflow[1] && overflow[2])) {
        for (int r = 0; r < 3; ++r) {
            float used = 0;
            for (size_t i = 0; i < rows[r].size(); ++i) {
                const TableGroup group = rows[r][i];
                const float needed = used == 0 ? group.width : used + gap + group.width;
                if (needed <= limits[r]) {
                    used = needed;
                    continue;
                }
                // The row above was dealt with already, so it may take the group if there is room;
                // the group joins at its right end.
                if (r > 0 && rowWidth(rows[r - 1]) + gap + group.width <= limits[r - 1]) {
                    rows[r - 1].push_back(group);
                    rows[r].erase(rows[r].begin() + static_cast<long>(i));
                    // The next group has slid into this index. At 0 the unsigned value wraps
                    // round, and the loop's ++i brings it back to 0.
                    --i;
                    continue;
                }
                if (r < 2) {
                    // Runs from the end so that erasing does not disturb the indices still to
                    // come. Pointed groups stay in their row even if it is too full.
                    for (size_t j = rows[r].size(); j-- > i;)
                        if (!rows[r][j].pointed) {
                            rows[r + 1].push_back(rows[r][j]);
                            rows[r].erase(rows[r].begin() + static_cast<long>(j));
                        }
                } else {
                    // Below the last row there is none to pass groups on to, so the rest waits
                    // until all three rows are settled.
                    setAside.insert(setAside.end(), rows[r].begin() + static_cast<long>(i), rows[r].end());
                    rows[r].erase(rows[r].begin() + static_cast<long>(i), rows[r].end());
                }
                break;
            }
        }
        for (const TableGroup& group : setAside) {
            const float widths[3] = {rowWidth(rows[0]), rowWidth(rows[1]), rowWidth(rows[2])};
            // The narrowest row takes the group, measured anew each time. Equal widths favour the
            // bottom row, and the top row is chosen just when it is strictly narrower.
            int target = widths[2] <= widths[1] ? 2 : 1;
            if (widths[0] < widths[target])
                target = 0;
            rows[target].push_back(group);
        }
    }
    const float speed = StyleManagerKiv::instance().style().ANORDNENSPEED;
    const float middle = static_cast<float>(table.left + table.right) / 2.0f;
    for (int r = 0; r < 3; ++r) {
        // The target is the middle of the first card, hence the half card: middle 400, row width
        // 260 and card width 80 give 400 - 130 + 40 = 310.
        float x = middle - rowWidth(rows[r]) / 2.0f + 0.5f * cardWidth;
        const float y = static_cast<float>(table.top) + (static_cast<float>(r) + 0.5f) * rowHeight;
        for (const TableGroup& group : rows[r]) {
            // A pointed group is not moved, but x still advances by its width, so the others leave
            // a space for it.
            if (!group.pointed) {
                group.first->setMoveTarget({x, y}, speed);
                // Lays out the rest of the group after its first card has its target.
                group.first->layoutGroup(false, speed);
                addKartenToList(changedKarten, group.first, true, nullptr, this);
            }
            x += group.width + gap;
        }
    }
    rearrange = false;
}

// The signal is sent whether or not a sound was played. The bank is passed on to listeners and
// plays no part in choosing the sound here.
void GameKiv::playSound(const std::wstring& bank, const std::wstring& name) {
    if (auto sound = Velkor::SoundManager::instance().playSound(name))
        (void)sound;
    soundPlayed.emit(*this, bank, name);
}

// Refuses a change during a round. Accepted rules take effect on the cards with the next deal,
// where the deck is generated from them.
bool GameKiv::setGameParams(const GameParams& params) {
    if (roundStarted)
        return false;
    rules = params;
    return true;
}

PlayerKiv* GameKiv::getCurrentPlayer() const { return getPlayer(current); }

// Gives null for an index outside the list, which covers a current of -1 before the first turn and
// a game without players.
PlayerKiv* GameKiv::getPlayer(int index) const {
    return index >= 0 && index < static_cast<int>(players.size()) ? players[static_cast<size_t>(index)] : nullptr;
}

PlayerKiv* GameKiv::findPlayerById(int id) const {
    for (PlayerKiv* player : players)
        if (player->getPlayerId() == id)
            return player;
    return nullptr;
}

// Copies the lists as pointers: which cards exist and their order are kept, while a card's own
// place and owner are not part of this snapshot.
GameKiv::GameUndoData::GameUndoData(GameKiv* game)
    : UndoDataKiv(game), rules(game->rules), players(game->players), current(game->current), karten(game->karten),
      drawOrder(game->drawOrder) {}

void GameKiv::GameUndoData::restore() {
    auto* game = static_cast<GameKiv*>(object);
    game->rules = rules;
    game->players = players;
    game->current = current;
    game->karten = karten;
    game->drawOrder = drawOrder;
}

// A damaged chain cannot hold the walk for ever.
constexpr int groupWalkCap = 1000;

// Adds a card, or its whole group, to the list without duplicates. With wholeGroup the given card
// comes first and the others follow in group order, so B from the group A, B, C gives B, A, C. A
// null card is ignored.
void addKartenToList(std::vector<KarteKiv*>& list, KarteKiv* card, bool wholeGroup, PlayerKiv* player,
                     GameKiv* game) {
    if (!card)
        return;
    // On a machine that is not the host, a local network player who does not have the turn may
    // list just cards of their own.
    const bool ownOnly = game && !game->isHost() && player && player->isNetPlayer() && !player->isRemote() &&
                         !player->isDran();
    auto append = [&](KarteKiv* each) {
        if (ownOnly && each->getOwnerId() != player->getPlayerId())
            return;
        // Keeping out duplicates also holds the list of a move within the room reserved at the
        // deal.
        if (std::find(list.begin(), list.end(), each) == list.end())
            list.push_back(each);
    };
    append(card);
    if (!wholeGroup)
        return;
    // Walked in place: a move must not allocate.
    KarteKiv* each = card->getFirstKarte();
    for (int step = 0; each && step < groupWalkCap; ++step, each = each->getNextKarte())
        append(each);
}

// Removes a card or its group from the list; cards that are not in it do no harm. References are
// not touched.
void eraseKartenFromList(std::vector<KarteKiv*>& list, KarteKiv* card, bool wholeGroup) {
    if (!card)
        return;
    std::vector<KarteKiv*> cards{card};
    if (wholeGroup)
        card->getGroupKarten(cards);
    for (KarteKiv* each : cards)
        list.erase(std::remove(list.begin(), list.end(), each), list.end());
}

// The player's id is the object's own until setNumber replaces it. The layout comes last, since it
// places the hand pile and the HUD set up above.
PlayerKiv::PlayerKiv(GameKiv* owner, int playerSeat, KartenstapelKiv* pile, bool isHumanPlayer)
    : seat(playerSeat), handPile(pile), human(isHumanPlayer), changedKarten(owner->getChangedKarten()),
      playerId(static_cast<int>(getId())), game(owner), hud(std::make_unique<PlayerHudKiv>()) {
    StyleManagerKiv::instance().cardSignal.connect(this, &PlayerKiv::onStyleChanged);
    StyleManagerKiv::instance().pileSignal.connect(this, &PlayerKiv::onStyleChanged);
    Velkor::textureDeviceReset().connect(this, &PlayerKiv::onDeviceReset);
    layout(0.0f);
}

PlayerKiv::~PlayerKiv() {
    Velkor::textureDeviceReset().disconnect(this);
    // The player owns its hand pile; whoever passed it to the constructor must not delete it.
    delete handPile;
}

void PlayerKiv::update(float dt) {
    if (handPile)
        handPile->update(dt);
    collectKarten();
}

// In a network game the local player alone gets large cards, whatever the seat. Otherwise it is
// the humans at seats 0 and 1.
bool PlayerKiv::isShownLarge() const {
    if (netPlayer)
        return !remote;
    return (seat == 0 || seat == 1) && isHuman();
}

// Takes a card into the hand and turns it to suit the seat. The owner id matters most:
// collectKarten rebuilds the list from it on the next update, so a card merely added to karten
// would drop out again.
void PlayerKiv::takeKarte(KarteKiv* card) {
    if (!card || std::find(karten.begin(), karten.end(), card) != karten.end())
        return;
    karten.push_back(card);
    card->setFaceUpFlag(false);
    card->storeOwnerId(playerId);
    card->setHolder(this);
    card->setVertical(seat == 2 || seat == 3);
    if (isShownLarge()) {
        const StyleKiv& style = currentStyle();
        const float large = style.getBigScale2D().y;
        card->setScaleTarget(large, style.ANORDNENSPEED_SCALE);
        if (handPile)
            handPile->setScaleTarget(large, style.ANORDNENSPEED_SCALE);
    }
}

// Takes the card off the list and, where hands are shown large, back to normal size. The owner id
// stays as it is, so the caller has to change it, or collectKarten will bring the card back.
void PlayerKiv::removeKarte(KarteKiv* card) {
    karten.erase(std::remove(karten.begin(), karten.end(), card), karten.end());
    if (card && !(netPlayer && remote) && (netPlayer || isShownLarge())) {
        const StyleKiv& style = currentStyle();
        card->setScaleTarget(style.getScale2D().y, style.ANORDNENSPEED_SCALE);
    }
}

void PlayerKiv::collectKarten() {
    karten.clear();
    const std::vector<KarteKiv*>& all = game->karteList();
    // Goes backwards through the game's list, so the hand holds the cards in reverse of karten's
    // order.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->getOwnerId() == playerId)
            karten.push_back(*it);
}

void PlayerKiv::setSeat(int value) {
    seat = value;
    layout(0.0f);
}

// Sets the id that cards are matched against as their owner. A profile's name takes precedence
// over the numbered default names.
void PlayerKiv::setNumber(int number) {
    playerId = number;
    if (profil)
        return;
    // entry number - 1, taken unsigned: player 0 wraps to the list's end
    const unsigned index = static_cast<unsigned>(number - 1);
    NamenManagerKiv& names = NamenManagerKiv::instance();
    setName(human ? names.getHumanName(index) : names.getCpuName(index));
}

void PlayerKiv::setProfil(ProfilKiv* profile) {
    // Has to be set before setNumber is called: with a profile still in place that method returns
    // early, and the default name would not come back.
    profil = profile;
    if (profile)
        setName(profile->getName());
    else
        setNumber(playerId);
}

// Derives the seat's places from the screen size and the card style: the hand, the name plate, the
// undo button and the pile. Positions can lie outside the screen, as the hands of seats 1 to 3 are
// partly pushed over the edge. The speed applies to the pile; the rectangles change at once.
void PlayerKiv::layout(const float& speed) {
    const StyleKiv& style = currentStyle();
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    const D3DXVECTOR2 normal = style.getScale2D();
    const D3DXVECTOR2 large = style.getBigScale2D();
    const float ux = 0.73f * normal.x, uy = 0.73f * normal.y;
    const float w = style.working.defaultSize.x * ux, h = style.working.defaultSize.y * uy;
    const float bigW = style.working.defaultSize.x * large.x, bigH = style.working.defaultSize.y * large.y;
    const float width = screen.x, height = screen.y;
    const float halfW = static_cast<float>(static_cast<int>(width) / 2);
    // The side hands start below the corner piles: a full stock spreads down
    // past its first card, and a three-seat deal leaves it fullest.
    const float sideDrop = 0.3f;
    D3DXVECTOR2 pileAt, direction;
    switch (seat) {
    case 0: {
        // The button bar stands at the screen's bottom right, across the hand's
        // row: the row sits above it, and the plate and the table move up with it.
        const float barGap = 4;
        // The height the hand has to rise to clear the bar. On a screen 768 high with the bar's
        // top at 700 this is 768 - 696 = 72; fmax keeps the hand from sinking if the bar lies
        // lower.
        const float lift = std::fmax(0.0f, height - (buttonBarTop(width, height) - barGap));
        // The rectangles are written as left, right, top, bottom, not in the usual left, top,
        // right, bottom order.
        handRect = {-10 * ux, width + 10 * ux, height - lift - bigH - 20 * uy, height + 50 * uy};
        const float top = handRect.top;
        dataRect = {halfW - 175 * ux, halfW + 175 * ux, top - 20 * uy, top + 20 * uy};
        undoRect = {halfW - 175 * ux - 40 * uy, halfW - 175 * ux, top - 40 * uy, top};
        // The first card whole on the screen, at the scale the hand's cards
        // have, however its slot tilts and shifts it.
        pileAt = {handPile ? std::ceil(handPile->firstSlotReach(large.y)) : bigW / 2, height - lift - bigH / 2};
        direction = {1, 0};
        break;
    }
    case 1: {
        // How far the upper hand is pushed over the top edge. With uy 1 and h 100 it is 82.5,
        // which puts the pile at 30 - 82.5 = -52.5.
        const float a = 0.55f * (50 * uy + h);
        handRect = {1.7f * w - 10 * ux, width - 1.7f * w + 10 * ux, -50 * uy - a, h - a + 10 * uy};
        const float bottom = handRect.bottom;
        dataRect = {halfW - 175 * ux, halfW + 175 * ux, bottom - 36 * uy, bottom + 4 * uy};
        undoRect = {halfW - 175 * ux - 40 * uy, halfW - 175 * ux, bottom - 36 * uy, bottom + 4 * uy};
        pileAt = {2.5f * w, 0.3f * h - a};
        direction = {1, 0};
        break;
    }
    case 2: {
        const float b = 0.45f * (50 * ux + w);
        handRect = {-50 * ux - b, w - b + 10 * ux, (1.7f + sideDrop) * h - 10 * uy, height - 1.2f * bigH + 10 * uy};
        const float right = handRect.right;
        const float middle = ((1.4f + sideDrop) * h + height - 1.2f * bigH) / 2;
        // The plate stands upright at the side seats, so its long side uses ux and its short side
        // uy, the reverse of seats 0 and 1.
        dataRect = {right - 30 * ux, right - 30 * ux + 40 * uy, middle - 145 * ux, middle + 145 * ux};
        undoRect = {right - 30 * ux, right - 30 * ux + 40 * uy, middle - 145 * ux - 40 * uy, middle - 145 * ux};
        pileAt = {0.32f * w - b, (2.4f + sideDrop) * h};
        direction = {0, 1};
        break;
    }
    default: {
        // Mirrors seat 2 at the right edge. Any seat number other than 0, 1 and 2 ends up here, so
        // a change to one side usually needs its counterpart in the other.
        const float b = 0.45f * (50 * ux + w);
        handRect = {width - w + b - 10 * ux, width + 50 * ux + b, (1.7f + sideDrop) * h - 10 * uy,
                    height - 1.2f * bigH + 10 * uy};
        const float left = handRect.left;
        const float middle = ((1.4f + sideDrop) * h + height - 1.2f * bigH) / 2;
        dataRect = {left + 30 * ux - 40 * uy, left + 30 * ux, middle - 145 * ux, middle + 145 * ux};
        undoRect = {left + 30 * ux - 40 * uy, left + 30 * ux, middle - 145 * ux - 40 * uy, middle - 145 * ux};
        pileAt = {width - 0.32f * w + b, (2.4f + sideDrop) * h};
        direction = {0, 1};
        break;
    }
    }
    netDataRect = dataRect;
    if (handPile) {
        handPile->setMoveTarget(pileAt, speed);
        handPile->setDirection(direction);
    }
    if (hud)
        hud->place(handRect, dataRect, netDataRect, undoRect);
}

PlayerKiv::PlayerUndoData::PlayerUndoData(PlayerKiv* player)
    : UndoDataKiv(player), dran(player->dran), karten(player->karten), handPile(player->handPile) {}

// Puts back the turn flag, the hand and the pile pointer. The hand lasts until the next update,
// which collects it again from the owner ids.
void PlayerKiv::PlayerUndoData::restore() {
    auto* player = static_cast<PlayerKiv*>(object);
    player->dran = dran;
    player->karten = karten;
    player->handPile = handPile;
}

// Finds the network player sitting at this machine; outside an online game the result is null even
// if players are present.
PlayerKiv* GameKiv::findLocalNetPlayer() const {
    if (!online)
        return nullptr;
    for (PlayerKiv* player : players)
        if (player && player->isNetPlayer() && !player->isRemote())
            return player;
    return nullptr;
}

// Shows the horizontal bar in place of the vertical one and offers undo just while the current
// player can act. Without a current player or either of the two bars it changes nothing; a missing
// undo button is tolerated.
void GameKiv::placeButtonBar() {
    PlayerKiv* player = getCurrentPlayer();
    Velkor::GUISystem& gui = Velkor::GUISystem::instance();
    Velkor::GUIWindow* vertical = gui.findWindow(L"I_ButtonBar_Vert");
    Velkor::GUIWindow* horizontal = gui.findWindow(L"I_ButtonBar_Hori");
    if (!player || !vertical || !horizontal)
        return;
    vertical->getOptions().visible = false;
    horizontal->getOptions().visible = true;
    horizontal->jumpToGoal(L"BOTTOM_HUMAN_NO_HOTSEAT");
    if (Velkor::GUIWindow* undo = gui.findWindow(L"I_ButtonUndo_Hori"))
        undo->getOptions().visible = player->canAct();
}
