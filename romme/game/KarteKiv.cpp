/*
 * A card is a node in a doubly linked list: a group has no object of its own, only the prevKarte
 * and nextKarte links, and is walked afresh whenever it is needed. Position, scale and rotation
 * each run from a start to an end value; the target setters and layoutGroup choose the end, and
 * update() moves the shown value on. Bounds, hit tests and the draw order are worked out from
 * those values and the links. A card lying in a pile takes its place from the pile instead of from
 * its group. Undo snapshots hold one card's own side of the links, so the cards of a group have to
 * be restored together.
 */
#include "KarteKiv.h"

#include "KartensetKiv.h"
#include "KartenstapelKiv.h"
#include "StyleKiv.h"
#include "Texture.h"

#include <algorithm>
#include <cmath>

namespace {

// Walk caps: a damaged chain is cut off here instead of looping.
constexpr int GROUP_WALK_CAP = 2000;
constexpr int END_WALK_CAP = 1000;


float distance(const D3DXVECTOR2& a, const D3DXVECTOR2& b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

// Applies one value to a card and, spreading it, to every card of its group.
template <class Setter>
void spread(KarteKiv* card, bool& spreading, bool wholeGroup, Setter set) {
    set(card);
    // The card itself already has the value at this point; a nested call during a spread still
    // sets its own card but does not walk the group again.
    if (!wholeGroup || spreading)
        return;
    spreading = true;
    // The list includes the starting card, so the setter runs on it twice and must give the same
    // result when repeated.
    std::vector<KarteKiv*> group;
    card->getGroupKarten(group);
    for (KarteKiv* member : group)
        set(member);
    spreading = false;
}

} // namespace

// The start scale follows the screen height against 768: at a height of 1536 and a working scale
// of 0.5 it is 2.0 * 0.5 = 1.0.
KarteKiv::KarteKiv(const int& cardRank, const int& cardSuit, const D3DXVECTOR2& cardSize)
    : effectiveRank(cardRank), effectiveSuit(cardSuit), size(cardSize), rank(cardRank), suit(cardSuit) {
    position.active = true;
    const float startScale = StyleManagerKiv::instance().getScreenSize().y / 768.0f * currentStyle().working.scale;
    scale = Velkor::Interpolation<float, float>(startScale);
    StyleManagerKiv::instance().cardSignal.connect(this, &KarteKiv::onStyleChanged);
}

KarteKiv::~KarteKiv() {
    // Neighbours and the pile must not keep a pointer to a card that is gone.
    if (stapel)
        stapel->removeKarte(this);
    // A neighbour is changed only if it still points back here, since links can be one-sided while
    // snapshots are being restored card by card. The two neighbours are not joined: losing a
    // middle card splits the group in two.
    if (prevKarte && prevKarte->nextKarte == this)
        prevKarte->nextKarte = nullptr;
    if (nextKarte && nextKarte->prevKarte == this)
        nextKarte->prevKarte = nullptr;
}

// Ranks count from 0: rank 0 is worth 2, rank 8 is worth 10, ranks 9 to 11 are worth 10, rank 12
// takes the caller's ace value and the joker, rank 13, is worth 20. The printed rank decides, so a
// joker's effectiveRank has no influence here.
int KarteKiv::getValue(int aceValue) const {
    if (rank <= 8)
        return rank + 2;
    if (rank <= 11)
        return 10;
    if (rank == 12)
        return aceValue;
    return 20;
}

void KarteKiv::setFaceUp(bool value, bool wholeGroup) {
    spread(this, spreading, wholeGroup, [value](KarteKiv* card) { card->faceUp = value; });
}

void KarteKiv::setMarked(bool value, bool wholeGroup) {
    spread(this, spreading, wholeGroup, [value](KarteKiv* card) { card->marked = value; });
}

void KarteKiv::setOwnerId(int value, bool wholeGroup) {
    spread(this, spreading, wholeGroup, [value](KarteKiv* card) { card->ownerId = value; });
}

void KarteKiv::setValid(bool value, bool wholeGroup) {
    spread(this, spreading, wholeGroup, [value](KarteKiv* card) { card->valid = value; });
}

// With wholeGroup, a value other than zero only switches the numbering on: each card gets its
// distance from this one plus 1. Called on the fourth card of five, the group reads 4, 3, 2, 1, 2.
// Zero clears the whole group.
void KarteKiv::setGroupDistance(int value, bool wholeGroup) {
    groupDistance = value;
    if (!wholeGroup || spreading)
        return;
    spreading = true;
    // Walked in place, as getGroup walks it: linking cards must not allocate.
    KarteKiv* first = this;
    for (int step = 0; step < GROUP_WALK_CAP && first->prevKarte; ++step)
        first = first->prevKarte;
    KarteKiv* last = this;
    for (int step = 0; step < GROUP_WALK_CAP && last->nextKarte; ++step)
        last = last->nextKarte;
    int own = 0;
    int index = 0;
    // The first pass finds this card's index counted from the front. The two walks above can cover
    // 2000 cards each way, hence the bound of twice the cap.
    for (KarteKiv* card = first; card && index <= 2 * GROUP_WALK_CAP; card = card->nextKarte, ++index) {
        if (card == this) {
            own = index;
            break;
        }
        if (card == last)
            break;
    }
    index = 0;
    for (KarteKiv* card = first; card && index <= 2 * GROUP_WALK_CAP; card = card->nextKarte, ++index) {
        // This card's own groupDistance is overwritten with 1 on the way, which is still not zero,
        // so the cards after it are numbered by the same rule.
        card->setGroupDistance(groupDistance != 0 ? std::abs(index - own) + 1 : 0, false);
        if (card == last)
            break;
    }
    spreading = false;
}

// Sets the flag on this card alone and moves nothing. layoutGroup reads the flag of the card it is
// called on, so a change shows only after a new layout from this card.
bool KarteKiv::setVertical(bool value) {
    const bool changed = vertical != value;
    vertical = value;
    return changed;
}

// One call sets both sides: the neighbour's setPrevKarte calls back here, and the linking flag
// ends that recursion. The old neighbour and the new one's former predecessor are cut loose on the
// way, so the rest of an old chain stays behind as a group of its own.
void KarteKiv::setNextKarte(KarteKiv* card) {
    if (linking)
        return;
    linking = true;
    // A card linked to itself would form a ring that the walks leave only at their caps, so it
    // counts as no neighbour.
    if (card == this)
        card = nullptr;
    if (nextKarte) {
        KarteKiv* old = nextKarte;
        // Cleared before the old neighbour is told, so its group walk and this card's no longer
        // reach each other.
        nextKarte = nullptr;
        old->setPrevKarte(nullptr);
        if (!prevKarte)
            groupIndex = 0;
    }
    nextKarte = card;
    if (card)
        card->setPrevKarte(this);
    // Distances counted in the former grouping no longer fit, so the joined group starts again
    // from zero.
    setGroupDistance(0, true);
    linking = false;
}

// The mirror of setNextKarte, with the same guard: calling either one is enough to make or cut a
// link.
void KarteKiv::setPrevKarte(KarteKiv* card) {
    if (linking)
        return;
    linking = true;
    if (card == this)
        card = nullptr;
    if (prevKarte) {
        KarteKiv* old = prevKarte;
        prevKarte = nullptr;
        old->setNextKarte(nullptr);
        if (!nextKarte)
            groupIndex = 0;
    }
    prevKarte = card;
    if (card)
        card->setNextKarte(this);
    setGroupDistance(0, true);
    linking = false;
}

// Writes the pointers directly, so distances are cleared once at the end and not at each step.
// Cards that lay between prev and next drop out as a chain of their own: in A-B-C-D, placing X
// between A and D gives A-X-D and leaves B-C. The former neighbours of this card are cut off, not
// joined to each other.
void KarteKiv::linkBetween(KarteKiv* prev, KarteKiv* next) {
    if (linking)
        return;
    if (prev == this)
        prev = nullptr;
    if (next == this)
        next = nullptr;
    if (prevKarte && prevKarte->nextKarte == this)
        prevKarte->nextKarte = nullptr;
    if (nextKarte && nextKarte->prevKarte == this)
        nextKarte->prevKarte = nullptr;
    if (prev && prev->nextKarte)
        prev->nextKarte->prevKarte = nullptr;
    if (next && next->prevKarte)
        next->prevKarte->nextKarte = nullptr;
    prevKarte = prev;
    nextKarte = next;
    if (prev)
        prev->nextKarte = this;
    if (next)
        next->prevKarte = this;
    setGroupDistance(0, true);
}

// Overwrites the links without telling former neighbours outside the list. The caller must pass
// cards whose existing links stay within the list, without null entries and each card once. A list
// of one card comes out unlinked.
void KarteKiv::linkChain(const std::vector<KarteKiv*>& cards) {
    for (size_t i = 0; i < cards.size(); ++i) {
        KarteKiv* card = cards[i];
        card->prevKarte = i > 0 ? cards[i - 1] : nullptr;
        card->nextKarte = i + 1 < cards.size() ? cards[i + 1] : nullptr;
        card->groupDistance = 0;
        if (cards.size() > 1)
            card->groupIndex = 0;
    }
}

// Closes the gap, so B taken out of A-B-C leaves A-C. Both neighbours are saved first because
// joining them already clears this card's links.
void KarteKiv::unlink() {
    KarteKiv* prev = prevKarte;
    KarteKiv* next = nextKarte;
    if (prev)
        prev->setNextKarte(next);
    if (next)
        next->setPrevKarte(prev);
    setPrevKarte(nullptr);
    setNextKarte(nullptr);
}

// Fills out in chain order and sets index to this card's place in it. From B in A-B-C-D, backward
// alone gives A, B with index 1, and forward alone gives B, C, D with index 0.
void KarteKiv::getGroup(std::vector<KarteKiv*>& out, int& index, const bool& backward, const bool& forward) {
    out.clear();
    KarteKiv* first = this;
    int length = 1;
    if (backward)
        for (int step = 0; step < GROUP_WALK_CAP && first->prevKarte; ++step, ++length)
            first = first->prevKarte;
    KarteKiv* last = this;
    if (forward)
        for (int step = 0; step < GROUP_WALK_CAP && last->nextKarte; ++step, ++length)
            last = last->nextKarte;
    // a fresh list grows once, not card by card
    out.reserve(static_cast<size_t>(length));
    index = 0;
    KarteKiv* card = first;
    // Stopping at last matters when forward is false, because the chain may go on beyond this
    // card.
    for (int step = 0; card && step <= 2 * GROUP_WALK_CAP; ++step) {
        if (card == this)
            index = static_cast<int>(out.size());
        out.push_back(card);
        if (card == last)
            break;
        card = card->nextKarte;
    }
}

void KarteKiv::getGroupKarten(std::vector<KarteKiv*>& out) {
    int index = 0;
    getGroup(out, index, true, true);
}

// Past the cap this returns the card reached so far, not null.
KarteKiv* KarteKiv::getFirstKarte() {
    KarteKiv* card = this;
    for (int step = 0; step < END_WALK_CAP && card->prevKarte; ++step)
        card = card->prevKarte;
    return card;
}

KarteKiv* KarteKiv::getLastKarte() {
    KarteKiv* card = this;
    for (int step = 0; step < END_WALK_CAP && card->nextKarte; ++step)
        card = card->nextKarte;
    return card;
}

// A card counts as a member of its own group, and null is not found in any.
bool KarteKiv::isInGroup(KarteKiv* card) {
    std::vector<KarteKiv*> group;
    getGroupKarten(group);
    return std::find(group.begin(), group.end(), card) != group.end();
}

int KarteKiv::countJokerInGroup() {
    std::vector<KarteKiv*> group;
    getGroupKarten(group);
    return static_cast<int>(std::count_if(group.begin(), group.end(), [](KarteKiv* c) { return c->rank == 13; }));
}

// The mean of the places the cards are heading to, not of where they are shown while moving.
D3DXVECTOR2 KarteKiv::getGroupCentre() {
    std::vector<KarteKiv*> group;
    getGroupKarten(group);
    D3DXVECTOR2 sum;
    for (KarteKiv* card : group)
        sum = sum + card->position.end;
    return group.empty() ? sum : sum * (1.0f / static_cast<float>(group.size()));
}

// All links are cut first so that no old link is left when the chain is rebuilt from the back.
// Only the links turn round: the cards stay where they are, and in a group of two or more
// groupIndex is 0 until layoutGroup runs.
void KarteKiv::reverseGroup() {
    std::vector<KarteKiv*> group;
    getGroupKarten(group);
    for (KarteKiv* card : group) {
        card->setPrevKarte(nullptr);
        card->setNextKarte(nullptr);
    }
    for (size_t i = group.size(); i-- > 0;) {
        if (i > 0)
            group[i]->setNextKarte(group[i - 1]);
        if (i + 1 < group.size())
            group[i]->setPrevKarte(group[i + 1]);
    }
}

// Positions are card centres, and rotation is left out: a card 100 wide at scale 0.5 with its
// centre at x 300 reaches from 275 to 325.
FloatBox KarteKiv::floatBounds(bool current) const {
    const D3DXVECTOR2 centre = current ? position.current : position.end;
    const float cardScale = current ? scale.current : scale.end;
    const float halfWidth = size.x * cardScale / 2.0f;
    const float halfHeight = size.y * cardScale / 2.0f;
    return {centre.x - halfWidth, centre.y - halfHeight, centre.x + halfWidth, centre.y + halfHeight};
}

// Only NaN is unequal to itself; it becomes 0, because the clamp would let it through.
static int truncated(float value) {
    // Clamped first: truncating a float beyond int's range is undefined.
    if (!(value == value))
        return 0;
    return static_cast<int>(std::clamp(value, -1.0e9f, 1.0e9f));
}

IntRect KarteKiv::getBounds(const bool& current, bool wholeGroup) {
    FloatBox box = floatBounds(current);
    if (wholeGroup) {
        std::vector<KarteKiv*> group;
        getGroupKarten(group);
        for (KarteKiv* card : group) {
            const FloatBox other = card->floatBounds(current);
            box = {std::min(box.left, other.left), std::min(box.top, other.top), std::max(box.right, other.right),
                   std::max(box.bottom, other.bottom)};
        }
    }
    return {truncated(box.left), truncated(box.top), truncated(box.right), truncated(box.bottom)};
}

void KarteKiv::setMoveTarget(const D3DXVECTOR2& target, const float& speed) {
    // A target within 0.1 of the present one on both axes does not restart the move, so repeated
    // layouts leave a travelling card undisturbed.
    const bool changed = std::fabs(target.x - position.end.x) > 0.1f || std::fabs(target.y - position.end.y) > 0.1f;
    if (changed) {
        position.start = position.current;
        position.progress = 0.0f;
        position.end = target;
        position.active = true;
        const StyleKiv& style = currentStyle();
        const float length = distance(position.current, target);
        // The rate is speed divided by the way, which is capped. Leaving out the multiplier, with
        // a cap of 200 and speed 10, a way of 50 gives 0.2 and a way of 400 gives 0.05, the same
        // as 200. A card already at the target has no length to divide by and takes the plain
        // speed.
        const float linear = std::min(length, style.ANORDNENSPEED_MAX_LIN_DIST);
        position.speed = (length != 0.0f && speed != 0.0f && linear > 0.0f)
                             ? speed / linear * style.ANORDNENSPEED_SPEED_MULT
                             : speed;
    }
    // Speed zero also finishes a move that is still running towards an unchanged target.
    if (speed <= 0.0f || (changed && position.speed <= 0.0f))
        position.setProgress(1.0f);
}

// Unlike setMoveTarget, this restarts the turn even when the angle is the same, and the speed is
// used as it comes. Angles are in degrees.
void KarteKiv::setRotationTarget(const float& angle, const float& speed) {
    rotation.start = rotation.current;
    rotation.progress = 0.0f;
    rotation.end = angle;
    rotation.active = true;
    rotation.exponent = 0.5f;
    rotation.speed = speed;
    if (speed <= 0.0f)
        rotation.setProgress(1.0f);
}

void KarteKiv::setScaleTarget(const float& value, const float& speed) {
    scale.start = scale.current;
    scale.progress = 0.0f;
    scale.end = value;
    scale.active = true;
    if (speed <= 0.0f) {
        scale.setProgress(1.0f);
        return;
    }
    // The scale changes while the card travels: no way left, no change.
    scale.speed = distance(position.current, position.end) * speed;
}

void KarteKiv::layoutGroup(const bool& centred, const float& speed) {
    // Kept between calls so laying a group out allocates nothing; nothing
    // below lays out another group while this one is walked.
    static thread_local std::vector<KarteKiv*> group;
    int own = 0;
    getGroup(group, own, true, true);
    // In a pile only this card moves, to its own slot; the other linked cards are renumbered but
    // not placed.
    if (stapel) {
        setMoveTarget(stapel->getPosition(true) + stapel->getSlotOffset(this), speed);
        setRotationTarget(stapel->getSlotRotation(this), speed);
        for (size_t i = 0; i < group.size(); ++i)
            group[i]->groupIndex = static_cast<int>(i);
        return;
    }
    const StyleKiv& style = currentStyle();
    // Spaced for the scale the cards are heading to: a group laid out while it
    // grows or shrinks would keep the spacing of that moment.
    const D3DXVECTOR2 step = vertical ? D3DXVECTOR2(0.0f, size.y * scale.end * style.working.groupStep.y)
                                      : D3DXVECTOR2(size.x * scale.end * style.working.groupStep.x, 0.0f);
    const int count = static_cast<int>(group.size());
    // Without centring, this card keeps its target and the others line up around it.
    D3DXVECTOR2 anchor = position.end;
    // The middle of the row goes where card count / 2 was heading. With four cards, a step of 20
    // and the third card at 100, the cards go to 70, 90, 110 and 130, whichever card the call is
    // made on.
    if (centred && count > 0)
        anchor = group[static_cast<size_t>(count / 2)]->position.end +
                 step * (static_cast<float>(own) - (static_cast<float>(count) * 0.5f - 0.5f));
    setMoveTarget(anchor, speed);
    const bool fanDown = vertical;
    const float delta = style.working.rotationDelta;
    for (int i = 0; i < count; ++i) {
        KarteKiv* card = group[static_cast<size_t>(i)];
        card->setMoveTarget(anchor - step * static_cast<float>(own) + step * static_cast<float>(i), speed);
        card->groupIndex = i;
        // A vertical group tilts its cards left and right in turn. A horizontal one fans out
        // evenly around its middle: five cards with a delta of 2 get -4, -2, 0, 2 and 4.
        const float angle = fanDown ? (i % 2 == 0 ? -delta : delta)
                                    : (static_cast<float>(i) - static_cast<float>(count) * 0.5f + 0.5f) * delta;
        card->setRotationTarget(angle, speed);
    }
}

void KarteKiv::update(float dt) {
    position.update(dt);
    scale.update(dt);
    rotation.update(dt);
}

// Keeps the target as a fraction of the screen, so it must be stored before the screen size
// changes and restored after it. A card at 512 of 1024 comes back at 960 of 1920, without
// animation.
void KarteKiv::storeRelativePosition() {
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    relativePosition = {position.end.x / screen.x, position.end.y / screen.y};
}

void KarteKiv::restoreRelativePosition() {
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    setMoveTarget({relativePosition.x * screen.x, relativePosition.y * screen.y}, 0.0f);
}

// With pixelExact, the centre of rect is tested as a single point, wholeGroup is ignored and the
// result is 0 or 1. Otherwise the result is the share of the box that rect covers: 50 by 100 out
// of an upright 100 by 200 gives 0.25.
float KarteKiv::hitTest(const FloatBox& rect, bool pixelExact, bool wholeGroup, bool ignoreRotation) {
    FloatBox box = floatBounds(true);
    if (wholeGroup && !pixelExact) {
        const IntRect whole = getBounds(true, true);
        box = {static_cast<float>(whole.left), static_cast<float>(whole.top), static_cast<float>(whole.right),
               static_cast<float>(whole.bottom)};
    }
    const float angle = ignoreRotation ? 0.0f : rotation.current * 3.14159265f / 180.0f;
    const float centreX = (box.left + box.right) / 2.0f;
    const float centreY = (box.top + box.bottom) / 2.0f;
    const float halfWidth = (box.right - box.left) / 2.0f;
    const float halfHeight = (box.bottom - box.top) / 2.0f;
    const float cosine = std::cos(angle);
    const float sine = std::sin(angle);
    if (pixelExact) {
        // The point mapped back into the unrotated card.
        const float px = (rect.left + rect.right) / 2.0f - centreX;
        const float py = (rect.top + rect.bottom) / 2.0f - centreY;
        const float localX = px * cosine + py * sine;
        const float localY = -px * sine + py * cosine;
        if (std::fabs(localX) > halfWidth || std::fabs(localY) > halfHeight)
            return 0.0f;
        const KartensetKiv* set = StyleManagerKiv::instance().getKartenset();
        if (!set)
            return 1.0f; // without pictures the rectangle decides
        // The face decides even for a face-down card: its outline is the card's.
        Velkor::Texture2D* face = set->getFace(rank, suit, germanPictures);
        if (!face || halfWidth <= 0.0f || halfHeight <= 0.0f)
            return 0.0f;
        // A face nobody has seen for a while (a face-down card's) is put aside
        // unread; brought back, or every press on the stock went through it.
        face->getNativeTexture();
        const auto area = face->getRect();
        const float u = (localX + halfWidth) / (2.0f * halfWidth);
        const float v = (localY + halfHeight) / (2.0f * halfHeight);
        // A point on the right or bottom edge gives u or v of 1, one texel past the picture: in a
        // width of 100, 100 is brought back to 99.
        const long x = area.left + std::min<long>(static_cast<long>(u * static_cast<float>(area.right - area.left)),
                                                  area.right - area.left - 1);
        const long y = area.top + std::min<long>(static_cast<long>(v * static_cast<float>(area.bottom - area.top)),
                                                 area.bottom - area.top - 1);
        float texel[4] = {0, 0, 0, 0};
        if (x < 0 || y < 0 || !face->readTexel(texel, static_cast<unsigned>(x), static_cast<unsigned>(y)))
            return 0.0f;
        // Nearly transparent texels count as a miss, so the cut-off corners of a card do not catch
        // the mouse.
        return texel[3] > 32.0f / 255.0f ? 1.0f : 0.0f;
    }
    // Half the size of the upright box around the turned card: a half size of 50 by 100 turned by
    // 90 degrees gives 100 by 50.
    const float extentX = std::fabs(halfWidth * cosine) + std::fabs(halfHeight * sine);
    const float extentY = std::fabs(halfWidth * sine) + std::fabs(halfHeight * cosine);
    const float area = 4.0f * extentX * extentY;
    const float overlapX = std::min(rect.right, centreX + extentX) - std::max(rect.left, centreX - extentX);
    const float overlapY = std::min(rect.bottom, centreY + extentY) - std::max(rect.top, centreY - extentY);
    if (overlapX <= 0.0f || overlapY <= 0.0f || area <= 0.0f)
        return 0.0f;
    return overlapX * overlapY / area;
}

float KarteKiv::getDrawOrderKey() {
    // The first card's layer holds for the whole group and is copied here, so this getter also
    // changes the card.
    layer = getFirstKarte()->layer;
    const double away = distance(position.current, position.end) / 50.0;
    // groupIndex orders the cards within a layer, and up to 100 cards fit before the next layer
    // begins. The way left raises a travelling card steeply: 50 pixels add 1, 100 add 64 and 200
    // add 4096. A numbered groupDistance outweighs up to 100 layers.
    return static_cast<float>((groupDistance != 0 ? 10000.0 : 0.0) + 100.0 * layer + groupIndex + std::pow(away, 6));
}

// Laid out from the first card, so that whichever member gets the signal, the same card stays in
// place and the others are spaced from it.
void KarteKiv::onStyleChanged() { getFirstKarte()->layoutGroup(false, currentStyle().ANORDNENSPEED_MOVE); }

void KarteKiv::createUndoPoint(const bool& dropRedo, const bool& store) {
    (void)store;
    // The base gets false whatever the caller passed for store; the card's own snapshot is
    // appended right after.
    UndoObjektKiv::createUndoPoint(dropRedo, false);
    appendSnapshot(std::make_unique<KartenUndoData>(this));
}

// Neighbours and pile are kept as plain pointers, so a snapshot may only be restored while those
// objects exist. The target is stored as a fraction of the screen, which lets an undo survive a
// change of size.
KarteKiv::KartenUndoData::KartenUndoData(KarteKiv* card)
    : UndoDataKiv(card), prevKarte(card->prevKarte), nextKarte(card->nextKarte), scaleStart(card->scale.start),
      scaleTarget(card->scale.end), scaleShown(card->scale.current), scaleProgress(card->scale.progress),
      scaleRate(card->scale.speed), scaleRunning(card->scale.active), rotationTarget(card->rotation.end),
      effectiveSuit(card->effectiveSuit), effectiveRank(card->effectiveRank), groupIndex(card->groupIndex),
      valid(card->valid), faceUp(card->faceUp), marked(card->marked), stapel(card->stapel), ownerId(card->ownerId),
      vertical(card->vertical) {
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    relativeTarget = {card->position.end.x / screen.x, card->position.end.y / screen.y};
}

void KarteKiv::KartenUndoData::restore() {
    auto* card = static_cast<KarteKiv*>(object);
    // The links are written straight back without informing the neighbours. The setters would cut
    // links that other cards of the same undo step have already restored.
    card->prevKarte = prevKarte;
    card->nextKarte = nextKarte;
    const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
    const float speed = currentStyle().ANORDNENSPEED_UNDO;
    card->setMoveTarget({relativeTarget.x * screen.x, relativeTarget.y * screen.y}, speed);
    card->setRotationTarget(rotationTarget, speed);
    // The running scale change is put back as it was. setScaleTarget would work out a new rate
    // from the way now left.
    card->scale.start = scaleStart;
    card->scale.end = scaleTarget;
    card->scale.current = scaleShown;
    card->scale.progress = scaleProgress;
    card->scale.speed = scaleRate;
    card->scale.active = scaleRunning;
    card->effectiveSuit = effectiveSuit;
    card->effectiveRank = effectiveRank;
    card->groupIndex = groupIndex;
    card->valid = valid;
    card->faceUp = faceUp;
    card->marked = marked;
    // This sets only the card's side; the pile's own list is not touched here.
    card->stapel = stapel;
    card->ownerId = ownerId;
    card->vertical = vertical;
}
