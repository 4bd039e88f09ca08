#pragma once
// A scripted user's hand on the table: presses, drags and drops of cards at
// their screen positions, groups built loose in the hand area and laid on
// the table. Each step lets the program run on; a fixture whose clock runs
// otherwise overrides step().
#include "AppFixture.h"

#include "KarteKiv.h"
#include "KartenstapelKiv.h"
#include "RommeKiv.h"

namespace RommeAppTest {

struct Point {
    float x, y;
};

class TableMouse : public AppFixture {
protected:
    virtual void step(int count = 1) { pass(count); }

    MouseState& mouse() { return DirectInputInterface::instance().getInputStates().mouse; }
    void moveTo(Point at) {
        mouse().x = at.x;
        mouse().y = at.y;
        mouse().onAxis.emit(mouse(), ACHSE_X);
        step();
    }
    // The button pressed where the mouse is; a window's click by its id as the fixture's.
    using AppFixture::press;
    void press() {
        mouse().onButtonPressed.emit(mouse(), MB_LEFT);
        step();
    }
    void release() {
        mouse().onButtonReleased.emit(mouse(), MB_LEFT);
        step();
    }
    void clickAt(Point at) {
        moveTo(at);
        press();
        release();
    }
    // A menu blends its windows in: the click waits until the window rests, then hits its middle.
    void clickWindow(GUIWindow* window) {
        ASSERT_NE(window, nullptr);
        FloatRect last = window->rect();
        for (int still = 0, i = 0; still < 3 && i < 400; ++i) {
            step();
            const FloatRect& now = window->rect();
            still = now.left == last.left && now.top == last.top && now.right == last.right && now.bottom == last.bottom
                        ? still + 1 : 0;
            last = now;
        }
        const FloatRect& rect = window->rect();
        clickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    }
    void clickNamed(const std::wstring& userId) {
        GUIWindow* window = windowById(userId);
        ASSERT_NE(window, nullptr) << wideToUtf8(userId);
        clickWindow(window);
    }
    static Point centre(const IntRect& r) { return {(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f}; }
    // Carries in four moves and waits for the carried cards to catch up
    // with the mouse; `beforeRelease` runs just before the drop.
    void drag(Point from, Point to, const std::function<void()>& beforeRelease = {}) {
        moveTo(from);
        press();
        for (int part = 1; part <= 4; ++part)
            moveTo({from.x + (to.x - from.x) * part / 4.0f, from.y + (to.y - from.y) * part / 4.0f});
        step(25);
        if (beforeRelease) beforeRelease();
        release();
    }
    static bool resting(RommeKiv& game) {
        for (KarteKiv* card : game.karteList())
            if (card->isMoving()) return false;
        return true;
    }
    void settle(RommeKiv& game) {
        for (int rest = 0; rest < 300 && !resting(game); ++rest) step();
    }

    // The pixel the user presses to take the card: inside it, clear of the
    // cards drawn over it (hand cards overlap to the right).
    static Point grip(KarteKiv* card) {
        const IntRect r = card->getBounds(true, false);
        return {r.left + 8.0f, (r.top + r.bottom) / 2.0f};
    }
    // Right of the hand's last card: a loose card there lies in the own hand
    // area without covering a hand card.
    static Point looseSpot(PlayerKiv& user, float shift) {
        float right = 0, top = 0, bottom = 0;
        for (KarteKiv* card : user.getHandPile()->getKarten()) {
            const IntRect r = card->getBounds(false, false);
            right = std::max(right, static_cast<float>(r.right));
            top = static_cast<float>(r.top), bottom = static_cast<float>(r.bottom);
        }
        return {right + 60.0f + shift, (top + bottom) / 2.0f};
    }
    // Drags the card by its grip so that its own middle lands on the point.
    void dragCardTo(KarteKiv* card, Point middle) {
        const IntRect r = card->getBounds(true, false);
        const Point from = grip(card);
        drag(from, {middle.x + (from.x - (r.left + r.right) / 2.0f), middle.y + (from.y - (r.top + r.bottom) / 2.0f)});
    }
    // A window over the point takes the press from the cards: which one, for a failure's message.
    static std::string windowOver(Point at) {
        const GUIWindow* window = GUISystem::instance().windowAt(at.x, at.y, QUERY_INPUT);
        return window ? ", under window " + wideToUtf8(window->getUserId()) : std::string();
    }
    static bool linked(const std::vector<KarteKiv*>& cards) {
        for (KarteKiv* card : cards)
            if (card->getFirstKarte() != cards.front()->getFirstKarte()) return false;
        return true;
    }
    static size_t groupSize(KarteKiv* card) {
        std::vector<KarteKiv*> group;
        card->getGroupKarten(group);
        return group.size();
    }
    // Builds the group loose in the hand area by drags: the first card out
    // of the hand, each further card onto the group.
    void buildGroup(RommeKiv& game, PlayerKiv& user, const std::vector<KarteKiv*>& cards) {
        const Point pressed = grip(cards.front());
        dragCardTo(cards.front(), looseSpot(user, 0));
        settle(game);
        ASSERT_EQ(cards.front()->getStapel(), nullptr) << "the first card lies loose" << windowOver(pressed);
        for (size_t i = 1; i < cards.size(); ++i) {
            const IntRect target = cards[i - 1]->getBounds(true, false);
            dragCardTo(cards[i], {target.right - 10.0f, (target.top + target.bottom) / 2.0f});
            settle(game);
            ASSERT_EQ(groupSize(cards.front()), i + 1) << "card " << i;
        }
    }
    // A place on the table clear of every card and window.
    Point freeTableSpot(RommeKiv& game, float width, float height) {
        const IntRect table = game.getTableArea();
        std::vector<GUIWindow*> windows;
        GUISystem::instance().collectAllWindows(windows);
        for (float y = table.bottom - height / 2 - 10; y > table.top + height / 2; y -= 20)
            for (float x = table.left + width / 2 + 10; x < table.right - width / 2; x += 20) {
                const FloatBox box{x - width / 2 - 10, y - height / 2 - 10, x + width / 2 + 10, y + height / 2 + 10};
                bool clear = true;
                for (KarteKiv* card : game.karteList()) {
                    const IntRect r = card->getBounds(true, false);
                    clear = clear && (r.right < box.left || r.left > box.right || r.bottom < box.top || r.top > box.bottom);
                }
                for (GUIWindow* window : windows) {
                    const FloatRect& r = window->rect();
                    if (!window->getOptions().visible) continue;
                    clear = clear && (r.right < box.left || r.left > box.right || r.bottom < box.top || r.top > box.bottom);
                }
                // A drop on a hand or a pile is no meld.
                for (int i = 0; i < game.getPlayerCount(); ++i) {
                    const FloatRectLRTB& r = game.getPlayer(i)->getHandRect();
                    clear = clear && (r.right < box.left || r.left > box.right || r.bottom < box.top || r.top > box.bottom);
                }
                for (const IntRect& r : {game.getStockBounds(), game.getDiscardBounds()})
                    clear = clear && (r.right < box.left || r.left > box.right || r.bottom < box.top || r.top > box.bottom);
                if (clear) return {x, y};
            }
        return {(table.left + table.right) / 2.0f, (table.top + table.bottom) / 2.0f};
    }
    // Carries the loose group by its first card to a free place on the table.
    void layOnTable(RommeKiv& game, KarteKiv* first) {
        const IntRect whole = first->getBounds(true, true);
        const Point spot = freeTableSpot(game, static_cast<float>(whole.right - whole.left),
                                         static_cast<float>(whole.bottom - whole.top));
        const Point from = grip(first);
        drag(from, {spot.x - (whole.right - whole.left) / 2.0f + (from.x - whole.left),
                    spot.y + (from.y - (whole.top + whole.bottom) / 2.0f)});
        settle(game);
    }
    // Drops a hand card behind the last card of a meld on the table.
    void layOff(RommeKiv& game, KarteKiv* card, KarteKiv* meld) {
        const IntRect end = meld->getLastKarte()->getBounds(true, false);
        dragCardTo(card, {end.right - 10.0f, (end.top + end.bottom) / 2.0f});
        settle(game);
    }
};

} // namespace RommeAppTest
