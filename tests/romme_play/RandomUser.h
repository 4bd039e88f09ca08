#pragma once
// A seeded random user of the Rummy program on its packed data: clicks what is
// visible and enabled (found by walking the window tree), types, and on the
// table drags whatever the user can take (hand cards, loose groups by any of
// their cards, melds, the piles) onto whatever lies there. It quits and starts
// again on the same user folder, at the screen sizes users have. After every
// action it checks what a user would call broken: a frame or click costing
// too much CPU, memory without bound, nothing left to do, a turn with no way
// on, a refused move that leaves cards where they were dropped, a way back to
// the main menu that does not lead there, files that do not load again.
#include "../romme_app/TableMouse.h"

#include "HumanRommePlayerKiv.h"
#include "GUIButton.h"
#include "KartensetKiv.h"
#include "ProfilKiv.h"
#include "Texture.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <malloc.h>
#include <map>
#include <optional>
#include <random>
#include <set>

// Only a sanitized build links the sanitizer's interface.
#if defined(__SANITIZE_ADDRESS__) && defined(__has_include)
#if __has_include(<sanitizer/common_interface_defs.h>)
#include <sanitizer/common_interface_defs.h>
#define ROMME_PLAY_DEATH_CALLBACK 1
#endif
#endif

namespace RommeAppTest {

#if defined(__SANITIZE_ADDRESS__)
// The sanitized build runs the same code some times slower: its budget per
// frame and click is this many seconds of CPU.
constexpr double kCpuLimitSeconds = 1.0 * 4;
// Its resident size holds shadow memory and up to 256 MB of freed blocks in
// quarantine, filled over the first play-throughs.
constexpr double kRssCeilingMb = 2500;
#else
constexpr double kCpuLimitSeconds = 1.0;
constexpr double kRssCeilingMb = 1200;
#endif
// Memory held from one start or round to the next fails the run: the heap in
// use (the quarantine left out) grows by no more than this over the same moment
// earlier: once the program has closed, over the first time it closed; at a
// round's end, over the first round's end of the same program run, at the same
// screen size. Peaks are not compared: they follow the screen size and the
// card sets used.
constexpr double kHeapGrowthLimitMb = 100;

inline double threadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif
// The heap's blocks in use, freed ones waiting in a quarantine left out.
inline double heapInUseMb() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes()) / (1024.0 * 1024.0);
#else
    return static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
#endif
}

inline double residentMb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Figures over every play-through of a run.
struct PlayFigures {
    long playThroughs = 0, actions = 0, frames = 0, rounds = 0, restarts = 0, drags = 0, refusedDrops = 0;
    long refusedGroupDrops[3] = {}; // picked by the first, a middle, the last card
    long draws = 0, discards = 0, faults = 0;
    double worstFrameCpu = 0, worstClickCpu = 0, peakRssMb = 0;
    // The heap in use the first time the program closed; 0 before.
    double firstClosedHeapMb = 0;
    // The most the heap grew over the moment it is compared with.
    double worstClosedGrowthMb = 0, worstRoundEndGrowthMb = 0;
    std::string worstFrameWhere, worstClickWhere;
};

// Collects the program's refusal sounds while a move is made.
struct SoundListener : sigslot::has_slots {
    int refusals = 0;
    void onSound(GameKiv&, const std::wstring&, const std::wstring& name) {
        if (name == L"karten_fehler") ++refusals;
    }
};

class RandomUser : public TableMouse {
protected:
    void SetUp() override {
        TableMouse::SetUp();
        if (!usePackedData()) GTEST_SKIP() << "built without data";
        current = this;
#ifdef ROMME_PLAY_DEATH_CALLBACK
        // A sanitizer report ends the process: the seed and the actions first.
        __sanitizer_set_death_callback([] {
            if (current) current->printLog(stderr);
        });
#endif
    }
    void TearDown() override {
#ifdef ROMME_PLAY_DEATH_CALLBACK
        __sanitizer_set_death_callback(nullptr);
#endif
        current = nullptr;
        TableMouse::TearDown();
    }

    // ---- frames and their cost ----
    void step(int count = 1) override { frames(count, 20); }
    // Waiting runs the loop as a slow machine would, a tenth of a second a frame.
    void wait(int count) { frames(count, 100); }
    void frames(int count, int ms) {
        for (int i = 0; i < count; ++i) {
            const double start = threadCpuSeconds();
            clock.now += static_cast<uint64_t>(ms);
            simulatedMs += static_cast<uint64_t>(ms);
            engine().runPass();
            const double cost = threadCpuSeconds() - start;
            forgetRecordedDraws();
            ++figures.frames;
            if (cost > figures.worstFrameCpu) {
                figures.worstFrameCpu = cost;
                figures.worstFrameWhere = lastAction;
            }
            if (cost > kCpuLimitSeconds) fault("a frame cost " + std::to_string(cost) + " s of CPU");
        }
    }
    // The recording device keeps every frame's draws for tests that read them;
    // nothing here reads them, and a long run would hold them all.
    static void forgetRecordedDraws() {
        if (auto* recording = dynamic_cast<platform::RecordingDevice*>(platform::renderDevice())) {
            recording->draws.clear();
            recording->log.clear();
        }
    }
    // A press or release as the mouse sends it, timed with the frame after it.
    void timedInput(const std::function<void()>& input) {
        const double start = threadCpuSeconds();
        input();
        const double cost = threadCpuSeconds() - start;
        if (cost > figures.worstClickCpu) {
            figures.worstClickCpu = cost;
            figures.worstClickWhere = lastAction;
        }
        if (cost > kCpuLimitSeconds) fault("a click cost " + std::to_string(cost) + " s of CPU");
        step();
    }
    void mouseTo(Point at) {
        mouse().x = at.x;
        mouse().y = at.y;
        timedInput([&] { mouse().onAxis.emit(mouse(), ACHSE_X); });
    }
    void mouseDown() {
        timedInput([&] { mouse().onButtonPressed.emit(mouse(), MB_LEFT); });
    }
    void mouseUp() {
        timedInput([&] { mouse().onButtonReleased.emit(mouse(), MB_LEFT); });
    }
    void clickPoint(Point at) {
        mouseTo(at);
        mouseDown();
        mouseUp();
    }
    void key(unsigned char code, bool shifted) {
        KeyState& keys = DirectInputInterface::instance().getInputStates();
        if (shifted) keys.setKey(Keys::LSHIFT, true);
        timedInput([&] { keys.setKey(code, true); });
        keys.setKey(code, false);
        keys.pressedKeys[code] = 0;
        if (shifted) keys.setKey(Keys::LSHIFT, false);
    }

    // ---- the log and the faults ----
    void act(const std::string& what) {
        lastAction = what;
        ++figures.actions;
        log.push_back(std::to_string(simulatedMs / 1000) + "s " + what);
        if (log.size() > 400) log.erase(log.begin(), log.begin() + 100);
    }
    void fault(const std::string& what) {
        ++figures.faults;
        faults.push_back(what + " (seed " + std::to_string(playSeed) + ", after: " + lastAction + ")");
        ADD_FAILURE() << what << "\nseed " << playSeed << "\n" << logText();
    }
    std::string logText() const {
        std::string text = "actions of seed " + std::to_string(playSeed) + ":\n";
        for (const std::string& line : log) text += "  " + line + "\n";
        return text;
    }
    void printLog(FILE* out) const { std::fputs(logText().c_str(), out); }

    // ---- the windows a user can click ----
    static bool shownInTree(const GUIWindow* window) {
        for (const GUIWindow* w = window; w; w = w->getParent())
            if (!w->getOptions().visible) return false;
        return window->getAlphaInTree() > 0.5;
    }
    static bool inside(const GUIWindow* window, const GUIWindow* ancestor) {
        for (const GUIWindow* w = window; w; w = w->getParent())
            if (w == ancestor) return true;
        return false;
    }
    // A point of the window that a press reaches, or none.
    static std::optional<Point> reachablePoint(GUIWindow* window) {
        const FloatRect& r = window->rect();
        const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
        for (const auto& [fx, fy] : {std::pair{0.5f, 0.5f}, {0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 0.3f}, {0.5f, 0.7f}}) {
            const Point at{r.left + (r.right - r.left) * fx, r.top + (r.bottom - r.top) * fy};
            if (at.x < 0 || at.y < 0 || at.x >= screen.x || at.y >= screen.y) continue;
            if (inside(GUISystem::instance().windowAt(at.x, at.y, QUERY_INPUT), window)) return at;
        }
        return std::nullopt;
    }
    // Buttons shown, enabled and reachable; online play is left out.
    std::vector<std::pair<GUIWindow*, Point>> clickables() const {
        std::vector<GUIWindow*> windows;
        GUISystem::instance().collectAllWindows(windows);
        std::vector<std::pair<GUIWindow*, Point>> found;
        for (GUIWindow* window : windows) {
            if (!dynamic_cast<GUIButton*>(window) || window->getUserId() == L"H_Multiplayer") continue;
            if (!window->isEnabledInTree() || !window->isEnabledUpward() || !shownInTree(window)) continue;
            if (window->getOptions().inputIgnore) continue;
            if (std::optional<Point> at = reachablePoint(window)) found.emplace_back(window, *at);
        }
        return found;
    }
    bool clickWindow(const std::wstring& userId) {
        for (const auto& [window, at] : clickables())
            if (window->getUserId() == userId) {
                act("click " + wideToUtf8(userId));
                clickPoint(at);
                return true;
            }
        return false;
    }

    // ---- the table ----
    RommeKiv* table() const {
        if (!app || !app->isInGame() || activeMenu() != L"INGAMEMENU") return nullptr;
        RommeKiv* game = app->getGame();
        return game && game->isRunning() && game->isRoundStarted() && !game->isRoundOver() ? game : nullptr;
    }
    HumanRommePlayerKiv* user(RommeKiv& game) const {
        return game.getPlayerCount() > 0 ? dynamic_cast<HumanRommePlayerKiv*>(game.getPlayer(0)) : nullptr;
    }
    bool usersTurn(RommeKiv& game) const {
        HumanRommePlayerKiv* human = user(game);
        return human && game.getCurrentPlayer() == human && human->isDran();
    }
    // A point where a press takes this card: inside it, not under a card drawn
    // over it nor under a window.
    static std::optional<Point> visiblePoint(RommeKiv& game, KarteKiv* card, std::mt19937& random) {
        const std::vector<KarteKiv*>& order = game.drawOrderList();
        const auto at = std::find(order.begin(), order.end(), card);
        if (at == order.end()) return std::nullopt;
        const IntRect box = card->getBounds(true, false);
        std::vector<Point> candidates;
        // clear of the rounded corners, whose pixels let a press through
        const float marginX = 0.12f * static_cast<float>(box.right - box.left);
        const float marginY = 0.08f * static_cast<float>(box.bottom - box.top);
        for (float y = box.top + marginY; y < box.bottom - marginY; y += 5.0f)
            for (float x = box.left + marginX; x < box.right - marginX; x += 5.0f) candidates.push_back({x, y});
        std::shuffle(candidates.begin(), candidates.end(), random);
        int tried = 0;
        for (const Point& p : candidates) {
            if (++tried > 60) break;
            const FloatBox point{p.x, p.y, p.x + 1, p.y + 1};
            if (card->hitTest(point, false, false, false) <= 0) continue;
            bool covered = false;
            for (auto above = at + 1; above != order.end() && !covered; ++above)
                covered = (*above)->hitTest(point, false, false, false) > 0;
            if (covered || GUISystem::instance().windowAt(p.x, p.y, QUERY_INPUT)) continue;
            return p;
        }
        return std::nullopt;
    }

    bool restingPile(RommeKiv& game, KartenstapelKiv* pile) {
        const auto still = [&] {
            for (KarteKiv* card : pile->karteList())
                if (card->isMoving()) return false;
            return true;
        };
        for (int frame = 0; frame < 500 && !still() && game.isRunning(); ++frame) step();
        if (!still()) fault("a pile kept gliding for 10 s");
        return still();
    }
    static bool isPile(RommeKiv& game, KartenstapelKiv* pile) {
        return pile && (pile == game.getStock() || pile == game.getDiscardPile());
    }
    void settleTable(RommeKiv& game) {
        for (int rest = 0; rest < 150 && !resting(game); ++rest) frames(1, 40);
    }

    // Draws by a click on a visible part of the stock (any of its cards, the
    // user does not know which is on top) and checks the draw was made.
    bool drawFromStock(RommeKiv& game, bool mustDraw) {
        HumanRommePlayerKiv* human = user(game);
        KartenstapelKiv* stock = game.getStock();
        if (!human || !stock || stock->karteList().empty()) return false;
        // A gliding pile takes no press; the user waits until it lies still.
        if (!restingPile(game, stock)) return false;
        std::vector<KarteKiv*> cards = stock->karteList();
        KarteKiv* card = nullptr;
        std::optional<Point> at;
        for (int tries = 0; tries < 8 && !at; ++tries) {
            card = tries == 0 && random.below(2) ? cards.back() : cards[random.below(static_cast<int>(cards.size()))];
            at = visiblePoint(game, card, random.engine);
        }
        if (!at) return false;
        const bool before = human->hasDrawn();
        bool glided = false;
        const auto watchGlide = [&] {
            for (KarteKiv* each : stock->karteList()) glided = glided || each->isMoving();
        };
        act("click stock card at " + std::to_string(int(at->x)) + "," + std::to_string(int(at->y)) + " of " +
            std::to_string(cards.size()));
        mouseTo(*at);
        watchGlide();
        mouseDown();
        watchGlide();
        mouseUp();
        // a pile that starts to glide under the press takes none: no fault
        if (mustDraw && !before && !human->hasDrawn() && !glided) {
            // what the press met, for the report
            const FloatBox point{at->x, at->y, at->x + 1, at->y + 1};
            KartensetKiv* set = StyleManagerKiv::instance().getKartenset();
            Velkor::Texture2D* face = set ? set->getFace(card->getRank(), card->getSuit(), KarteKiv::germanPictures) : nullptr;
            fault("a click on the stock drew no card (" + std::to_string(cards.size()) + " in the stock; the card " +
                  (card == cards.back() ? "on top" : "below the top") + ", its picture " +
                  (face ? (face->suspended ? "put aside" : "loaded") : "missing") + ", hit " +
                  std::to_string(card->hitTest(point, true, false, false)) + ")");
        }
        if (!before && human->hasDrawn()) ++figures.draws;
        return human->hasDrawn();
    }

    // ---- the user's way on: draw, then discard a single hand card ----
    bool discardOne(RommeKiv& game) {
        HumanRommePlayerKiv* human = user(game);
        std::vector<KarteKiv*> hand = human->getHandPile()->karteList();
        const GameParams& rules = game.gameParams();
        std::shuffle(hand.begin(), hand.end(), random.engine);
        KartenstapelKiv* discard = game.getDiscardPile();
        for (KarteKiv* card : hand) {
            if (card->isJoker() && !rules.JOKER_ABWERFEN_ERLAUBT && human->getKartenCount() > 1) continue;
            std::optional<Point> from = visiblePoint(game, card, random.engine);
            if (!from || !discard) continue;
            // Onto the card the user sees on top of the pile, or onto the pile's first place.
            KarteKiv* top = discard->getTopKarte();
            const bool ontoTop = top && random.chance(0.6);
            const IntRect target = ontoTop ? top->getBounds(true, false) : discard->getBounds();
            const IntRect box = card->getBounds(true, false);
            act(std::string("discard card ") + std::to_string(card->getId()) + (ontoTop ? " onto the top card" : " onto the pile"));
            const Point middle = centre(target);
            // The computer players may play their turns while the card settles:
            // the user's turn ended when another one began.
            const int turn = game.getTurnUndoBase();
            carry(*from, {middle.x + (from->x - (box.left + box.right) / 2.0f), middle.y + (from->y - (box.top + box.bottom) / 2.0f)});
            if (!usersTurn(game) || game.getTurnUndoBase() != turn || human->getKartenCount() == 0 || game.isRoundOver()) {
                ++figures.discards;
                return true;
            }
            if (ontoTop && card->getStapel() == human->getHandPile()) {
                // the same card onto the pile's first place
                std::optional<Point> again = visiblePoint(game, card, random.engine);
                if (!again) return false;
                const IntRect now = card->getBounds(true, false);
                const Point first = centre(discard->getBounds());
                act("discard card " + std::to_string(card->getId()) + " onto the pile");
                carry(*again, {first.x + (again->x - (now.left + now.right) / 2.0f), first.y + (again->y - (now.top + now.bottom) / 2.0f)});
                if (!usersTurn(game) || game.getTurnUndoBase() != turn || game.isRoundOver()) {
                    fault("a card dropped on the discard pile's top card was refused, on its first place taken (" +
                          std::to_string(discard->size()) + " cards in the pile)");
                    ++figures.discards;
                    return true;
                }
            }
            return false;
        }
        return false;
    }
    // The turn must go on: draw if not drawn, then a discard; Undo and
    // Gather first when loose cards or an unfinished first meld hold it.
    void wayOn(RommeKiv& game) {
        HumanRommePlayerKiv* human = user(game);
        if (!human || !usersTurn(game)) return;
        act("way on");
        settleTable(game);
        if (!human->hasDrawn()) {
            for (int attempt = 0; attempt < 4 && !human->hasDrawn(); ++attempt) {
                settleTable(game);
                drawFromStock(game, true);
            }
            for (int attempt = 0; attempt < 2 && !human->hasDrawn(); ++attempt) {
                // the discard pile is the other way to draw
                settleTable(game);
                KartenstapelKiv* pile = game.getDiscardPile();
                if (pile && pile->getTopKarte() && restingPile(game, pile))
                    if (std::optional<Point> at = visiblePoint(game, pile->getTopKarte(), random.engine)) {
                        act("click discard pile");
                        clickPoint(*at);
                    }
            }
            if (!human->hasDrawn()) {
                fault("the user's turn has no way to draw");
                return;
            }
            settleTable(game);
        }
        for (int attempt = 0; attempt < 3 && usersTurn(game); ++attempt) {
            if (discardOne(game)) return;
            // Undo takes back what was laid this turn; Gather takes the loose cards home.
            clickWindow(attempt == 0 ? L"I_ButtonArrange_Hori" : L"I_ButtonUndo_Hori");
            settleTable(game);
        }
        if (usersTurn(game) && !game.isRoundOver()) fault("the user's turn has no way on after the draw");
    }

    // Carries from a point to a point in a few moves; the release is timed.
    void carry(Point from, Point to) {
        mouseTo(from);
        mouseDown();
        const int parts = 2 + random.below(4);
        for (int part = 1; part <= parts; ++part)
            mouseTo({from.x + (to.x - from.x) * part / parts, from.y + (to.y - from.y) * part / parts});
        step(random.below(30));
        mouseUp();
        if (RommeKiv* game = app ? app->getGame() : nullptr) settleTable(*game);
    }

    // ---- random table moves ----
    struct CardState {
        KartenstapelKiv* pile;
        D3DXVECTOR2 target;
        bool marked;
    };
    Point randomPointOnScreen() {
        const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
        return {random.in(2, screen.x - 2), random.in(2, screen.y - 2)};
    }
    // Somewhere to drop: on a card, on a meld of another player, on a pile,
    // in the hand area, a free table spot, anywhere.
    Point randomDropPoint(RommeKiv& game, KarteKiv* carried) {
        std::vector<KarteKiv*> all = game.karteList();
        switch (random.below(7)) {
        case 0: case 1: {
            KarteKiv* other = all[random.below(static_cast<int>(all.size()))];
            if (other->isInGroup(carried) && random.below(2)) break;
            const IntRect box = other->getBounds(true, false);
            return {random.in(box.left + 2, box.right - 2), random.in(box.top + 2, box.bottom - 2)};
        }
        case 2: {
            std::vector<KarteKiv*> melds;
            for (KarteKiv* card : all)
                if (card->isMarked() && !card->getStapel() && !card->isInGroup(carried)) melds.push_back(card);
            if (melds.empty()) break;
            return centre(melds[random.below(static_cast<int>(melds.size()))]->getBounds(true, false));
        }
        case 3: return centre(random.below(2) ? game.getDiscardBounds() : game.getStockBounds());
        case 4: {
            const FloatRectLRTB& hand = user(game)->getHandRect();
            return {random.in(std::min(hand.left, hand.right), std::max(hand.left, hand.right)),
                    random.in(std::min(hand.top, hand.bottom), std::max(hand.top, hand.bottom))};
        }
        case 5: {
            const IntRect whole = carried->getBounds(true, true);
            return freeTableSpot(game, static_cast<float>(whole.right - whole.left), static_cast<float>(whole.bottom - whole.top));
        }
        default: break;
        }
        return randomPointOnScreen();
    }

    // Takes a card the user can press (own hand, own loose cards, melds, the
    // piles) by a visible point and drops it somewhere. A refused move must
    // bring every card it carried back where it was.
    void randomDrag(RommeKiv& game, bool groupsOnly) {
        HumanRommePlayerKiv* human = user(game);
        std::vector<KarteKiv*> candidates;
        for (KarteKiv* card : game.karteList()) {
            const bool own = card->getOwnerId() == human->getPlayerId();
            const bool loose = !card->getStapel();
            const bool grouped = loose && (card->getPrevKarte() || card->getNextKarte());
            if (groupsOnly ? (grouped && (own || card->isMarked())) : (own || card->isMarked() || isPile(game, card->getStapel())))
                candidates.push_back(card);
        }
        if (candidates.empty()) return;
        KarteKiv* card = candidates[random.below(static_cast<int>(candidates.size()))];
        if (groupsOnly) {
            // every card of the group in turn: first, middle, last
            std::vector<KarteKiv*> group;
            card->getGroupKarten(group);
            card = group[static_cast<size_t>(groupPick++ % static_cast<long>(group.size()))];
        }
        std::optional<Point> from = visiblePoint(game, card, random.engine);
        if (!from) return;
        std::vector<KarteKiv*> group;
        card->getGroupKarten(group);
        const int index = static_cast<int>(std::find(group.begin(), group.end(), card) - group.begin());
        std::map<KarteKiv*, CardState> before;
        for (KarteKiv* each : group) before[each] = {each->getStapel(), each->getPosition(false), each->isMarked()};
        const Point to = randomDropPoint(game, card);
        act("drag card " + std::to_string(card->getId()) + " (" + std::to_string(index + 1) + " of " +
            std::to_string(group.size()) + (card->isMarked() ? ", laid" : card->getStapel() ? ", in a pile" : "") +
            ") from " + std::to_string(int(from->x)) + "," + std::to_string(int(from->y)) + " to " +
            std::to_string(int(to.x)) + "," + std::to_string(int(to.y)));
        ++figures.drags;
        const bool wasPile = isPile(game, card->getStapel());
        sounds.refusals = 0;
        mouseTo(*from);
        mouseDown();
        KarteKiv* picked = human->getPickedKarte();
        const int parts = 2 + random.below(4);
        for (int part = 1; part <= parts; ++part)
            mouseTo({from->x + (to.x - from->x) * part / parts, from->y + (to.y - from->y) * part / parts});
        step(random.below(30));
        const int refusalsBefore = sounds.refusals;
        mouseUp();
        settleTable(game);
        if (!picked || wasPile || sounds.refusals == refusalsBefore || !game.isRunning()) return;
        ++figures.refusedDrops;
        if (group.size() > 1)
            ++figures.refusedGroupDrops[index == 0 ? 0 : index + 1 == static_cast<int>(group.size()) ? 2 : 1];
        // Refused: every carried card is back, in its pile or at its place.
        for (const auto& [each, was] : before) {
            if (was.pile) {
                if (each->getStapel() != was.pile && each->getOwnerId() != human->getPlayerId())
                    fault("a refused card left its pile");
                continue;
            }
            // Melds the program arranges itself go where its rows put them.
            ProfilKiv* profile = ProfilManagerKiv::instance().getActiveProfil();
            if (was.marked && each->isMarked() && profile && profile->getAutoLayoutCards()) continue;
            const D3DXVECTOR2 now = each->getPosition(false);
            // where it lay, at its group's spacing, but for the rounding of a pixel
            if (std::fabs(now.x - was.target.x) > 1 || std::fabs(now.y - was.target.y) > 1 || each->isMarked() != was.marked)
                fault("a refused move left card " + std::to_string(each->getId()) + " (" +
                      std::to_string(group.size()) + " carried, picked by number " +
                      std::to_string(index + 1) + ") at " + std::to_string(int(now.x)) + "," +
                      std::to_string(int(now.y)) + " instead of " + std::to_string(int(was.target.x)) + "," +
                      std::to_string(int(was.target.y)));
        }
    }

    // Two hand cards of one rank or neighbours of one suit, made a loose group.
    void makeGroup(RommeKiv& game) {
        HumanRommePlayerKiv* human = user(game);
        std::vector<KarteKiv*> hand = human->getHandPile()->karteList();
        std::shuffle(hand.begin(), hand.end(), random.engine);
        for (KarteKiv* a : hand)
            for (KarteKiv* b : hand) {
                if (a == b || a->isJoker() || b->isJoker()) continue;
                const bool set = a->getRank() == b->getRank() && a->getSuit() != b->getSuit();
                const bool run = a->getSuit() == b->getSuit() && b->getRank() == a->getRank() + 1;
                if (!set && !run) continue;
                act("make a group of " + std::to_string(a->getId()) + " and " + std::to_string(b->getId()));
                std::optional<Point> from = visiblePoint(game, a, random.engine);
                if (!from) return;
                const Point spot = looseSpot(*human, random.in(0, 80));
                carry(*from, spot);
                if (a->getStapel()) return;
                std::optional<Point> second = visiblePoint(game, b, random.engine);
                if (!second) return;
                const IntRect target = a->getBounds(true, false);
                carry(*second, {target.right - 8.0f, (target.top + target.bottom) / 2.0f});
                return;
            }
    }

    // ---- random numbers ----
    struct Random {
        std::mt19937 engine;
        int below(int n) { return n <= 1 ? 0 : static_cast<int>(engine() % static_cast<unsigned>(n)); }
        float in(float low, float high) {
            return high <= low ? low : low + (high - low) * static_cast<float>(engine() % 100000u) / 100000.0f;
        }
        bool chance(double p) { return static_cast<double>(engine() % 100000u) < p * 100000.0; }
    };

    static inline RandomUser* current = nullptr;
    Random random;
    unsigned playSeed = 0;
    long groupPick = 0;
    uint64_t simulatedMs = 0;
    std::string lastAction = "start";
    std::vector<std::string> log;
    std::vector<std::string> faults;
    PlayFigures figures;
    SoundListener sounds;
};

} // namespace RommeAppTest
