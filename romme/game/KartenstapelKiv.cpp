/*
 * Keeps a pile of cards in three parallel vectors, holding for an index the card, its jitter and
 * its rotation factor, while the cards are also linked into a chain. Where that chain matches the
 * vector, layout and shuffle take a shorter way. A card's slot follows from its index, the spread,
 * its random values and the current style, and layoutKarten sends the cards there. update repeats
 * this while the pile itself moves or changes size.
 */
#include "KartenstapelKiv.h"

#include "KartensetKiv.h"
#include "Random.h"
#include "StyleKiv.h"
#include "Texture.h"

#include <algorithm>
#include <cmath>

namespace {

float randomIn(float amplitude) {
    return -amplitude + 2.0f * amplitude * static_cast<float>(static_cast<double>(Velkor::kissRandom()) / 4294967295.0);
}
} // namespace

// The size follows the screen height against 768: at 1536 and a style scale of 1 the pile starts
// at 2. Progress 1 marks place and size as reached, so update starts no layout yet.
KartenstapelKiv::KartenstapelKiv(const D3DXVECTOR2& where, const D3DXVECTOR2& size)
    : position(where), cardSize(size) {
    position.setProgress(1.0f);
    scale = Velkor::Interpolation<float, float>(StyleManagerKiv::instance().getScreenSize().y / 768.0f * currentStyle().working.scale);
    scale.setProgress(1.0f);
    StyleManagerKiv::instance().pileSignal.connect(this, &KartenstapelKiv::onStyleChanged);
}

// The pile does not own its cards. A card that has since gone to another pile keeps that pile's
// pointer.
KartenstapelKiv::~KartenstapelKiv() {
    for (KarteKiv* card : karten)
        if (card->getStapel() == this)
            card->setStapel(nullptr);
}

int KartenstapelKiv::indexOf(const KarteKiv* card) const {
    const auto found = std::find(karten.begin(), karten.end(), card);
    return found == karten.end() ? -1 : static_cast<int>(found - karten.begin());
}

void KartenstapelKiv::drawJitter(D3DXVECTOR2& jitterValue) {
    jitterValue.x = randomIn(jitterAmplitude.x);
    jitterValue.y = randomIn(jitterAmplitude.y);
}

void KartenstapelKiv::reserve(size_t count) {
    karten.reserve(count);
    jitter.reserve(count);
    rotationFactors.reserve(count);
}

// Fills the three vectors together, so one index fits them all. Takes three random draws, jitter
// x, jitter y and rotation; another order or number would shift the draws that follow.
void KartenstapelKiv::pushCard(KarteKiv* card) {
    card->setStapel(this);
    karten.push_back(card);
    D3DXVECTOR2 jitterValue;
    drawJitter(jitterValue);
    jitter.push_back(jitterValue);
    rotationFactors.push_back(randomIn(rotationAmplitude));
}

// A card already here is left alone, so none stands twice; one from another pile is taken out
// there first, which joins its old neighbours. Nothing here lays this pile out: the new card gets
// its slot at the next layoutKarten.
void KartenstapelKiv::addKarte(KarteKiv* card) {
    if (!card || card->getStapel() == this)
        return;
    if (card->getStapel())
        card->getStapel()->removeKarte(card);
    if (!karten.empty()) {
        card->setPrevKarte(karten.back());
        karten.back()->setNextKarte(card);
    } else {
        card->setPrevKarte(nullptr);
    }
    card->setNextKarte(nullptr);
    pushCard(card);
    card->setFaceUpFlag(false);
    refreshFaceUp();
}

void KartenstapelKiv::addKarten(const std::vector<KarteKiv*>& cards) {
    // The short way needs an empty pile and cards without pile or links, as linkChain must not be
    // given cards linked to others outside its list.
    const bool loose = karten.empty() && std::all_of(cards.begin(), cards.end(), [](const KarteKiv* card) {
        return card && !card->getStapel() && !card->getPrevKarte() && !card->getNextKarte();
    });
    if (!loose) {
        for (KarteKiv* card : cards)
            addKarte(card);
        return;
    }
    // The same steps and random draws as addKarte, card by card; the links
    // and faces once at the end, as the last addKarte leaves them.
    for (KarteKiv* card : cards) {
        // Catches a card listed twice: pushCard gave it this pile the first time.
        if (card->getStapel() == this)
            continue;
        pushCard(card);
    }
    KarteKiv::linkChain(karten);
    refreshFaceUp();
}

// True when the links repeat the vector exactly, the first card without a previous and the last
// without a next. A link to a card outside the pile makes it false.
bool KartenstapelKiv::isPlainChain() const {
    // Longer chains than a walk follows are left to the walks.
    if (karten.size() > 1000)
        return false;
    for (size_t i = 0; i < karten.size(); ++i) {
        const KarteKiv* card = karten[i];
        if (card->getStapel() != this || card->getPrevKarte() != (i > 0 ? karten[i - 1] : nullptr) ||
            card->getNextKarte() != (i + 1 < karten.size() ? karten[i + 1] : nullptr))
            return false;
    }
    return true;
}

// The neighbours are read before the links are cut and then joined: A, B, C without B leaves A
// next to C. The cards behind move down one index, so the pile is laid out again.
void KartenstapelKiv::removeKarte(KarteKiv* card) {
    const int index = indexOf(card);
    if (index < 0)
        return;
    KarteKiv* prev = card->getPrevKarte();
    KarteKiv* next = card->getNextKarte();
    card->setPrevKarte(nullptr);
    card->setNextKarte(nullptr);
    if (prev)
        prev->setNextKarte(next);
    if (next)
        next->setPrevKarte(prev);
    karten.erase(karten.begin() + index);
    jitter.erase(jitter.begin() + index);
    rotationFactors.erase(rotationFactors.begin() + index);
    card->setStapel(nullptr);
    layoutKarten(currentStyle().ANORDNENSPEED);
}

// The cards below keep their indices and slots, so no layout is needed, unlike in removeKarte; the
// new top may have to be turned up.
void KartenstapelKiv::removeTopKarte() {
    if (karten.empty() || !karten.back())
        return;
    KarteKiv* card = karten.back();
    jitter.pop_back();
    rotationFactors.pop_back();
    karten.pop_back();
    card->setPrevKarte(nullptr);
    card->setStapel(nullptr);
    if (!karten.empty())
        karten.back()->setNextKarte(nullptr);
    refreshFaceUp();
}

// Moves a random card to the top, count times: with A, B, C, D a draw of 5 picks index 1 and
// leaves A, C, D, B. Jitter and rotation stay with the index, not the card, and no layout is
// started.
void KartenstapelKiv::shuffle(const int& count, Velkor::KissState* random) {
    if (karten.empty())
        return;
    // A plain chain of two or more ends as one chain in the new order, every
    // distance and group index cleared: linked so in one pass.
    const bool plain = karten.size() > 1 && isPlainChain();
    for (int move = 0; move < count; ++move) {
        const uint32_t value = random ? Velkor::kissRandom(*random) : Velkor::kissRandom();
        const size_t index = value % static_cast<unsigned>(karten.size());
        KarteKiv* card = karten[index];
        karten.erase(karten.begin() + static_cast<long>(index));
        karten.push_back(card);
    }
    if (plain) {
        KarteKiv::linkChain(karten);
        return;
    }
    for (KarteKiv* card : karten) {
        card->setPrevKarte(nullptr);
        card->setNextKarte(nullptr);
    }
    for (size_t i = 1; i < karten.size(); ++i)
        karten[i]->setPrevKarte(karten[i - 1]);
}

D3DXVECTOR2 KartenstapelKiv::getSlotOffset(KarteKiv* card) const {
    const int index = indexOf(card);
    if (index < 0)
        return direction;
    return slotOffsetAt(static_cast<size_t>(index));
}

// Both axes step by the card's width at the scale the pile is heading for. With index 4, width
// 100, scale 1, direction x 1 and pileStep.x 0.25, x is 100 plus the jitter.
D3DXVECTOR2 KartenstapelKiv::slotOffsetAt(size_t index) const {
    const StyleKiv& style = currentStyle();
    const float along = static_cast<float>(index) * scale.end * cardSize.x;
    const D3DXVECTOR2& shift = jitter[index];
    return {direction.x * style.working.pileStep.x * along + style.working.pileJitter.x * shift.x,
            direction.y * style.working.pileStep.y * along + style.working.pileJitter.y * shift.y};
}

// Half the width of the first card's bounding box at full tilt, plus its largest sideways jitter;
// index 0 adds no step. A 100 by 150 card at 30 degrees reaches 50 * 0.866 + 75 * 0.5, about 80.8,
// before jitter.
float KartenstapelKiv::firstSlotReach(float cardScale) const {
    const StyleKiv& style = currentStyle();
    const float tilt = std::fabs(style.working.pileRotation * rotationAmplitude) * 3.14159265f / 180.0f;
    const float halfWidth = cardSize.x * cardScale / 2.0f, halfHeight = cardSize.y * cardScale / 2.0f;
    return halfWidth * std::cos(tilt) + halfHeight * std::sin(tilt) +
           std::fabs(style.working.pileJitter.x * jitterAmplitude.x);
}

float KartenstapelKiv::getSlotRotation(KarteKiv* card) const {
    const int index = indexOf(card);
    if (index < 0)
        return 0.0f;
    return slotRotationAt(static_cast<size_t>(index));
}

float KartenstapelKiv::slotRotationAt(size_t index) const {
    return currentStyle().working.pileRotation * rotationFactors[index];
}

void KartenstapelKiv::layoutKarten(const float& speed) {
    if (isPlainChain()) {
        // What layoutGroup does for each pile card, without walking the
        // whole chain and searching the pile for every card.
        const D3DXVECTOR2 at = getPosition(true);
        for (size_t i = 0; i < karten.size(); ++i) {
            KarteKiv* card = karten[i];
            card->setMoveTarget(at + slotOffsetAt(i), speed);
            card->setRotationTarget(slotRotationAt(i), speed);
            card->setGroupIndex(static_cast<int>(i));
        }
        return;
    }
    for (KarteKiv* card : karten) {
        if (card->getStapel())
            card->layoutGroup(false, speed); // a pile card moves to its slot
        else
            card->layoutGroup(true, speed);
    }
}

void KartenstapelKiv::setSpread(const D3DXVECTOR2& newDirection, const D3DXVECTOR2& newJitter,
                                const float& newRotation) {
    direction = newDirection;
    jitterAmplitude = newJitter;
    rotationAmplitude = newRotation;
    for (D3DXVECTOR2& value : jitter)
        drawJitter(value);
    layoutKarten(0.0f);
}

void KartenstapelKiv::setDirection(const D3DXVECTOR2& newDirection) {
    direction = newDirection;
    layoutKarten(0.0f);
}

// Starts from the place now shown, so a new target in mid-flight causes no jump. A speed of 0 or
// less arrives at once; update then sees no movement, and the cards need a layoutKarten call.
void KartenstapelKiv::setMoveTarget(const D3DXVECTOR2& target, const float& speed) {
    position.start = position.current;
    position.progress = 0.0f;
    position.end = target;
    position.active = true;
    position.exponent = 0.5f;
    position.speed = speed;
    if (speed <= 0.0f)
        position.setProgress(1.0f);
}

void KartenstapelKiv::setScaleTarget(const float& value, const float& speed) {
    scale.start = scale.current;
    scale.progress = 0.0f;
    scale.end = value;
    scale.active = true;
    scale.speed = speed;
    if (speed <= 0.0f)
        scale.setProgress(1.0f);
}

void KartenstapelKiv::setTopFaceUp(const bool& value) {
    topFaceUp = value;
    refreshFaceUp();
}

// The top card comes last because its rule overrides the pile's. Unless allFaceUp is set, the loop
// also turns a former top card down again.
void KartenstapelKiv::refreshFaceUp() {
    for (KarteKiv* card : karten)
        card->setFaceUpFlag(allFaceUp);
    if (!karten.empty())
        karten.back()->setFaceUpFlag(topFaceUp || allFaceUp);
}

void KartenstapelKiv::startWobble() {
    wobbleActive = true;
    wobbleTime = 0.0;
}

void KartenstapelKiv::update(const float& dt) {
    if (position.progress < 1.0f || scale.progress < 1.0f)
        layoutKarten(currentStyle().ANORDNENSPEED);
    position.update(dt);
    scale.update(dt);
    // Swings between -15 and 15 degrees: at time 0.1 the angle is 15 * sin(1.5), about 14.96. Once
    // the duration is over it becomes 0 and the loop below passes that on, so the cards end
    // straight.
    if (wobbleActive && wobbleTime < wobbleDuration) {
        wobbleTime += dt;
        wobbleAngle = 15.0 * std::sin(15.0 * wobbleTime);
    } else {
        wobbleAngle = 0.0;
        wobbleActive = false;
    }
    for (KarteKiv* card : karten)
        card->setWobble(wobbleAngle);
}

IntRect KartenstapelKiv::getBounds() const {
    const float halfWidth = cardSize.x * scale.current / 2.0f;
    const float halfHeight = cardSize.y * scale.current / 2.0f;
    return {static_cast<int>(position.current.x - halfWidth), static_cast<int>(position.current.y - halfHeight),
            static_cast<int>(position.current.x + halfWidth), static_cast<int>(position.current.y + halfHeight)};
}

// With pixelExact the centre of rect is tested and the answer is 1 or 0; otherwise it is the
// covered share of the pile's rectangle: 50 by 75 of 100 by 150 gives 0.25.
float KartenstapelKiv::hitTest(const FloatBox& rect, bool pixelExact) const {
    const float halfWidth = cardSize.x * scale.current / 2.0f;
    const float halfHeight = cardSize.y * scale.current / 2.0f;
    const FloatBox box{position.current.x - halfWidth, position.current.y - halfHeight,
                       position.current.x + halfWidth, position.current.y + halfHeight};
    if (pixelExact) {
        const float px = (rect.left + rect.right) / 2.0f;
        const float py = (rect.top + rect.bottom) / 2.0f;
        if (px < box.left || px > box.right || py < box.top || py > box.bottom)
            return 0.0f;
        const KartensetKiv* set = StyleManagerKiv::instance().getKartenset();
        if (!set)
            return 1.0f; // without pictures the rectangle decides
        // The underlay's outline decides, as it is drawn into the rectangle.
        Velkor::Texture2D* underlay = set->getStapel();
        if (!underlay || box.right <= box.left || box.bottom <= box.top)
            return 0.0f;
        underlay->getNativeTexture();
        const auto area = underlay->getRect();
        const float u = (px - box.left) / (box.right - box.left);
        const float v = (py - box.top) / (box.bottom - box.top);
        // At the right edge u is 1 and would point one column too far: for a width of 80, column
        // 80 is held at 79. area.left moves the column to the underlay's part of its file.
        const long x = area.left + std::min<long>(static_cast<long>(u * static_cast<float>(area.right - area.left)),
                                                  area.right - area.left - 1);
        const long y = area.top + std::min<long>(static_cast<long>(v * static_cast<float>(area.bottom - area.top)),
                                                 area.bottom - area.top - 1);
        float texel[4] = {0, 0, 0, 0};
        if (x < 0 || y < 0 || !underlay->readTexel(texel, static_cast<unsigned>(x), static_cast<unsigned>(y)))
            return 0.0f;
        return texel[3] > 32.0f / 255.0f ? 1.0f : 0.0f;
    }
    const float area = (box.right - box.left) * (box.bottom - box.top);
    const float overlapX = std::min(rect.right, box.right) - std::max(rect.left, box.left);
    const float overlapY = std::min(rect.bottom, box.bottom) - std::max(rect.top, box.top);
    if (overlapX <= 0.0f || overlapY <= 0.0f || area <= 0.0f)
        return 0.0f;
    return overlapX * overlapY / area;
}

void KartenstapelKiv::onStyleChanged() { layoutKarten(currentStyle().ANORDNENSPEED_MOVE); }

void KartenstapelKiv::createUndoPoint(const bool& dropRedo, const bool& store) {
    (void)store;
    UndoObjektKiv::createUndoPoint(dropRedo, false);
    appendSnapshot(std::make_unique<KartenstapelUndoData>(this));
}

KartenstapelKiv::KartenstapelUndoData::KartenstapelUndoData(KartenstapelKiv* pile)
    : UndoDataKiv(pile), karten(pile->karten), jitter(pile->jitter), rotationFactors(pile->rotationFactors),
      positionTarget(pile->position.end), scaleTarget(pile->scale.end), topFaceUp(pile->topFaceUp),
      allFaceUp(pile->allFaceUp) {}

// The three vectors go back together, as they share indices, and before the layout, which reads
// them; with the saved jitter the cards return to the same scatter. Links and pile pointers are
// kept in the cards' own snapshots.
void KartenstapelKiv::KartenstapelUndoData::restore() {
    auto* pile = static_cast<KartenstapelKiv*>(object);
    pile->karten = karten;
    pile->jitter = jitter;
    pile->rotationFactors = rotationFactors;
    pile->layoutKarten(currentStyle().ANORDNENSPEED_UNDO);
    pile->topFaceUp = topFaceUp;
    pile->allFaceUp = allFaceUp;
}
