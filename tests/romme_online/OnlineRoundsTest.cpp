// Seeded random online rounds for two to four machines through the relay
// server, the game sockets and the multiplayer controller: the players act
// through the human player's mouse handling (draws, groups formed and
// refused, melds dropped over other melds, lay-offs, joker exchanges, undo,
// discards, going out), every machine runs its frames and its sockets at its
// own random pace, and a guest may vanish. Whenever no packet is on its way
// and no change waits to be sent, every machine's table must be the host's.
// ROMME_ONLINE_ROUNDS_SECONDS runs it that long instead of the short budget.
#include "CardInvariants.h"
#include "HumanRommePlayerKiv.h"
#include "Logger.h"
#include "OnlineTable.h"
#include "TableState.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <random>
#include <sstream>
#include <tuple>

using namespace Velkor;

namespace onlinerounds {

struct Rng {
    std::mt19937 gen;
    explicit Rng(uint32_t seed) : gen(seed) {}
    int below(int n) { return n <= 1 ? 0 : static_cast<int>(gen() % static_cast<uint32_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    float unit() { return static_cast<float>(gen() % 10001u) / 10000.0f; }
};

// A game socket that reports each packet it is asked to send.
template <class Base>
struct CountingSocket : Base {
    using Base::Base;
    std::function<void(const RelayBaseDatenpaket_OLD&)> sent;
    void send(const RelayBaseDatenpaket_OLD* packet, bool now, bool front) override {
        if (packet && sent) sent(*packet);
        Base::send(packet, now, front);
    }
};

struct Stats {
    long rounds = 0, finished = 0, packets = 0, steps = 0, checks = 0, drops = 0;
};

struct RoundMachine : sigslot::has_slots {
    std::string label;
    bool host;
    RommeKiv game;
    std::unique_ptr<TCPRelaySocket> socket;
    std::unique_ptr<MultiplayerControllerKiv> controller;
    bool alive = true;
    long expected = 0; // user packets sent to this machine
    long received = 0;
    int playStarts = 0;
    std::function<void(RoundMachine&, const std::string&, const char*, unsigned int)> heard;

    RoundMachine(char digit, std::string name, bool isHost) : label(std::move(name)), host(isHost) {
        const std::string id = relaytest::peerId(digit);
        if (host) socket = std::make_unique<CountingSocket<TCPRelayServerSocket>>(id, label, &onlinetest::kGame);
        else socket = std::make_unique<CountingSocket<TCPRelayClientSocket>>(id, label, &onlinetest::kGame);
        controller = std::make_unique<MultiplayerControllerKiv>(game);
        controller->attach(socket.get(), host);
        controller->playStarted.connect(this, &RoundMachine::onPlay);
        controller->peerBroken.connect(this, &RoundMachine::onBroken);
        controller->tablesDiffer.connect(this, &RoundMachine::onDiffer);
        // After the controller: it sees the packet applied.
        socket->onUserPacket.connect(this, &RoundMachine::onPacket);
    }
    ~RoundMachine() override { controller.reset(); }
    std::string id() const { return socket->getPeerId(); }
    void onPlay() { ++playStarts; }
    // Every move here is the human player's own: none may count as cheating.
    std::string brokenPeer;
    void onBroken(const std::string& peerId) { brokenPeer = peerId; }
    // The program's own check of the tables must agree with the test's.
    bool differed = false;
    void onDiffer(const std::string&) { differed = true; }
    void onPacket(const std::string& sender, const RelayUserDatenPaket_OLD*, const char* data, unsigned int length) {
        ++received;
        if (heard) heard(*this, sender, data, length);
    }
    HumanRommePlayerKiv* self() { return dynamic_cast<HumanRommePlayerKiv*>(game.findLocalNetPlayer()); }
    bool onTurn() { return alive && game.getCurrentPlayer() && game.getCurrentPlayer() == game.findLocalNetPlayer(); }
};

std::string describePacket(const char* data, unsigned int length) {
    RelayUserDatenPaket_OLD header;
    if (header.read(data, static_cast<int>(length)) < 0) return "short";
    std::ostringstream out;
    out << "type " << header.getPacketType() << " from " << header.getSender().substr(0, 1);
    if (header.getPacketType() == PaketKarte) {
        KartenDatenpaketKiv card;
        if (card.read(data, static_cast<int>(length)) > 0)
            out << " card " << card.card.cardId << " owner " << card.card.ownerId << " pile " << card.card.pileId
                << " prev " << card.card.prevCardId << " next " << card.card.nextCardId << " marked "
                << int(card.card.marked);
    } else if (header.getPacketType() == PaketPlayer) {
        PlayerDatenPaketKiv player;
        if (player.read(data, static_cast<int>(length)) > 0)
            out << " player " << player.playerId << " drawn " << int(player.hasDrawn) << " out "
                << int(player.hasComeOut) << " finished " << int(player.turnFinished);
    } else if (header.getPacketType() == PaketUseUndo || header.getPacketType() == PaketResetUndo) {
        UseUndoDatenPaketKiv undo;
        if (undo.read(data, static_cast<int>(length)) > 0) out << " index " << undo.undoIndex;
    }
    return out.str();
}

struct OnlineRounds : onlinetest::OnlineFixture {
    Stats stats;
    std::deque<std::string> log; // the last packets and moves
    std::vector<std::unique_ptr<RoundMachine>> machines;
    std::string rulesText;
    uint32_t roundSeed = 0;

    void SetUp() override {
        OnlineFixture::SetUp();
        // Every move jumps: a card is never still on its way when clicked.
        XMLNode styles;
        ASSERT_TRUE(loadXMLNode(styles,
                                L"<STYLES><STYLE NAME=\"Jump\"><SPEEDS ANORDNENSPEED=\"0\" ANORDNENSPEED_SWAP=\"0\" "
                                L"ANORDNENSPEED_MOVE=\"0\" ANORDNENSPEED_MOVE_KI=\"0\" ANORDNENSPEED_UNDO=\"0\" "
                                L"ANORDNENSPEED_SCALE=\"0\"/></STYLE></STYLES>",
                                1));
        StyleManagerKiv::instance().loadStyles(styles);
        StyleManagerKiv::instance().setScreenSize({1024.0f, 768.0f});
        Logger::instance().setQuiet(std::getenv("ROMME_ONLINE_ROUNDS_LOG") == nullptr);
    }
    void TearDown() override {
        machines.clear();
        Logger::instance().setQuiet(false);
        StyleManagerKiv::instance().clear();
    }

    void note(const std::string& line) {
        log.push_back(line);
        if (log.size() > 400) log.pop_front();
    }
    std::string report() const {
        std::ostringstream out;
        out << "seed " << roundSeed << ", " << machines.size() << " machines, " << rulesText << "\nlast packets and moves:\n";
        for (const std::string& line : log) out << "  " << line << "\n";
        return out.str();
    }

    RoundMachine& hostMachine() { return *machines.front(); }

    void countSend(RoundMachine& from, const RelayBaseDatenpaket_OLD& packet) {
        if (packet.getKind() != RelayBaseDatenpaket_OLD::KindUser) return;
        for (auto& to : machines) {
            if (to.get() == &from || !to->alive) continue;
            const bool addressed = packet.getReceiver().empty() ? from.host : packet.getReceiver() == to->id();
            if (addressed) ++to->expected;
        }
    }

    void pumpOnce(Rng* rng) {
        server->update(0);
        std::vector<RoundMachine*> order;
        for (auto& m : machines)
            if (m->alive) order.push_back(m.get());
        if (rng) std::shuffle(order.begin(), order.end(), rng->gen);
        for (RoundMachine* m : order) m->socket->update();
    }
    bool inFlight() const {
        for (const auto& m : machines)
            if (m->alive && m->expected != m->received) return true;
        return false;
    }
    bool changesWaiting() {
        for (auto& m : machines)
            if (m->alive && !m->game.getChangedKarten()->empty()) return true;
        return false;
    }

    // Each machine at its own pace: frames, send ticks and socket reads in a random order.
    void churn(Rng& rng, int rounds) {
        for (int i = 0; i < rounds; ++i) {
            RoundMachine& m = *machines[static_cast<size_t>(rng.below(static_cast<int>(machines.size())))];
            if (!m.alive) continue;
            switch (rng.below(4)) {
            case 0: m.game.update(0.01f * static_cast<float>(rng.below(5))); break;
            case 1: m.controller->update(0.03f * static_cast<float>(rng.below(5))); break;
            case 2: m.socket->update(); break;
            default: server->update(0); break;
            }
        }
    }

    // A pile's cards are linked in its order, bottom to top.
    static bool linkedInOrder(const KartenstapelKiv& pile) {
        const std::vector<KarteKiv*>& cards = pile.karteList();
        for (size_t i = 0; i < cards.size(); ++i)
            if (cards[i]->getPrevKarte() != (i > 0 ? cards[i - 1] : nullptr) ||
                cards[i]->getNextKarte() != (i + 1 < cards.size() ? cards[i + 1] : nullptr))
                return false;
        return true;
    }

    // What a player sees of the table: where each table card lies (where it
    // heads, in pixels of the shared screen size), which of two overlapping
    // ones is drawn over the other, which show the mark of a carried group,
    // and melds that cover one another.
    struct Layout {
        std::vector<std::tuple<int, float, float>> cards;
        std::vector<std::pair<int, int>> covers; // below, above
        std::vector<std::pair<int, int>> marks;  // card, group distance
        std::string meldsOverlapping;
    };
    static bool overlap(const IntRect& a, const IntRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    }
    static Layout layoutOf(RommeKiv& game) {
        Layout layout;
        std::vector<KarteKiv*> table;
        for (KarteKiv* card : game.drawOrderList())
            if (card->isMarked() && card->getOwnerId() == -1 && !card->getStapel()) table.push_back(card);
        for (KarteKiv* card : table) {
            layout.cards.emplace_back(card->getId(), card->getPosition(false).x, card->getPosition(false).y);
            if (card->getGroupDistance() != 0) layout.marks.emplace_back(card->getId(), card->getGroupDistance());
        }
        std::sort(layout.cards.begin(), layout.cards.end());
        std::sort(layout.marks.begin(), layout.marks.end());
        for (size_t i = 0; i < table.size(); ++i)
            for (size_t j = i + 1; j < table.size(); ++j)
                if (overlap(table[i]->getBounds(false, false), table[j]->getBounds(false, false)))
                    layout.covers.emplace_back(table[i]->getId(), table[j]->getId());
        std::sort(layout.covers.begin(), layout.covers.end());
        std::vector<KarteKiv*> melds;
        for (KarteKiv* card : table)
            if (card->getFirstKarte() == card && card->getNextKarte()) melds.push_back(card);
        for (size_t i = 0; i < melds.size(); ++i)
            for (size_t j = i + 1; j < melds.size(); ++j)
                if (overlap(melds[i]->getBounds(false, true), melds[j]->getBounds(false, true)))
                    layout.meldsOverlapping += " the meld of " + cardName(melds[i]) + " and that of " + cardName(melds[j]) + ";";
        return layout;
    }
    static std::string layoutDifference(const Layout& a, const Layout& b) {
        if (a.cards.size() != b.cards.size()) return "the table holds other cards";
        for (size_t i = 0; i < a.cards.size(); ++i) {
            const auto& [id, x, y] = a.cards[i];
            const auto& [otherId, otherX, otherY] = b.cards[i];
            if (id != otherId) return "the table holds other cards";
            if (std::fabs(x - otherX) > 1.0f || std::fabs(y - otherY) > 1.0f)
                return "card #" + std::to_string(id) + " lies at " + std::to_string(otherX) + "," + std::to_string(otherY) +
                       ", at the host at " + std::to_string(x) + "," + std::to_string(y);
        }
        for (size_t i = 0; i < std::max(a.covers.size(), b.covers.size()); ++i) {
            if (i < a.covers.size() && i < b.covers.size() && a.covers[i] == b.covers[i]) continue;
            const auto& pair = i < a.covers.size() ? a.covers[i] : b.covers[i];
            return "card #" + std::to_string(pair.second) + " over #" + std::to_string(pair.first) +
                   (i < a.covers.size() ? " at the host only" : " here only") + " (or stacked the other way)";
        }
        if (a.marks != b.marks) {
            const auto& mark = b.marks.empty() ? a.marks.front() : b.marks.front();
            return "card #" + std::to_string(mark.first) + " shows the mark of a carried group" +
                   (b.marks.empty() ? " at the host only" : " here");
        }
        return {};
    }

    // Until nothing is on its way and nothing waits to go out; then every
    // machine has run its frame and the tables must agree.
    ::testing::AssertionResult settleAndCompare(Rng& rng) {
        const auto start = std::chrono::steady_clock::now();
        int quiet = 0;
        while (quiet < 2) {
            if (std::chrono::steady_clock::now() - start > std::chrono::seconds(10))
                return ::testing::AssertionFailure() << "the table never came to rest\n" << report();
            pumpOnce(&rng);
            if (inFlight()) {
                quiet = 0;
                continue;
            }
            for (auto& m : machines)
                if (m->alive) {
                    m->game.update(0.0f);
                    m->controller->update(0.2f);
                }
            quiet = inFlight() || changesWaiting() ? 0 : quiet + 1;
        }
        ++stats.checks;
        for (auto& m : machines)
            if (m->alive && (!m->brokenPeer.empty() || m->differed))
                return ::testing::AssertionFailure()
                       << m->label << (m->differed ? " found the tables differ" : " gave up a peer for a move against the rules")
                       << "\n" << report();
        for (auto& m : machines) {
            if (!m->alive) continue;
            std::vector<KartenstapelKiv*> piles{m->game.getStock(), m->game.getDiscardPile(), m->game.getFinishedPile()};
            for (int i = 0; i < m->game.getPlayerCount(); ++i) piles.push_back(m->game.getPlayer(i)->getHandPile());
            for (KartenstapelKiv* pile : piles)
                if (pile && !linkedInOrder(*pile))
                    return ::testing::AssertionFailure() << m->label << "'s pile " << pile->getId()
                                                         << " is linked out of its order\n" << report();
        }
        RoundMachine& host = hostMachine();
        if (!host.alive) return ::testing::AssertionSuccess();
        const std::vector<int32_t> reference = tableState(host.game, true);
        for (auto& m : machines) {
            if (!m->alive || m.get() == &host) continue;
            const std::vector<int32_t> state = tableState(m->game, true);
            if (state != reference)
                return ::testing::AssertionFailure()
                       << m->label << "'s table differs from the host's " << describeTableDifference(reference, state)
                       << "\n" << report();
            if (!onlinetest::cardsWhole(m->game, m->game.karteList().size()))
                return ::testing::AssertionFailure() << m->label << "'s cards are broken\n" << report();
        }
        const Layout hostLayout = layoutOf(host.game);
        for (auto& m : machines) {
            if (!m->alive) continue;
            const Layout layout = m.get() == &host ? hostLayout : layoutOf(m->game);
            if (!layout.meldsOverlapping.empty())
                return ::testing::AssertionFailure() << m->label << "'s melds overlap:" << layout.meldsOverlapping << "\n" << report();
            if (m.get() == &host) continue;
            const std::string difference = layoutDifference(hostLayout, layout);
            if (!difference.empty())
                return ::testing::AssertionFailure() << m->label << "'s table looks other than the host's: " << difference << "\n" << report();
        }
        return ::testing::AssertionSuccess();
    }

    // ------------------------------------------------------------ the players' hands

    static D3DXVECTOR2 grabPoint(KarteKiv* card) {
        const IntRect bounds = card->getBounds(true, false);
        return {static_cast<float>(bounds.left) + 6.0f, card->getPosition(true).y};
    }
    // Press on the card, move by the offset to `to`, release.
    bool drag(RoundMachine& m, KarteKiv* card, D3DXVECTOR2 to) {
        HumanRommePlayerKiv* human = m.self();
        m.game.update(0.0f);
        const D3DXVECTOR2 grab = grabPoint(card);
        m.game.onMouseDown({grab.x, grab.y}, 0);
        KarteKiv* picked = human->getPickedKarte();
        if (!picked) return false;
        const D3DXVECTOR2 drop = to + (grab - picked->getPosition(true));
        m.game.onMouseMove({drop.x, drop.y});
        m.game.onMouseUp({drop.x, drop.y}, 0);
        m.game.update(0.0f);
        return true;
    }
    void click(RoundMachine& m, D3DXVECTOR2 at) {
        m.game.onMouseDown({at.x, at.y}, 0);
        m.game.onMouseUp({at.x, at.y}, 0);
        m.game.update(0.0f);
    }
    static std::vector<KarteKiv*> ownCards(RoundMachine& m) {
        std::vector<KarteKiv*> own;
        const int id = m.self()->getPlayerId();
        for (KarteKiv* card : m.game.karteList())
            if (card->getOwnerId() == id) own.push_back(card);
        return own;
    }
    // The player discards the last of its cards that is no joker: that card, or null.
    KarteKiv* discardANonJoker(RoundMachine& m) {
        KarteKiv* thrown = nullptr;
        for (KarteKiv* card : ownCards(m))
            if (!card->isJoker()) thrown = card;
        return thrown && drag(m, thrown, m.game.getDiscardPile()->getPosition(true)) ? thrown : nullptr;
    }
    static std::vector<KarteKiv*> tableCards(RoundMachine& m) {
        std::vector<KarteKiv*> table;
        for (KarteKiv* card : m.game.karteList())
            if (card->isMarked() && card->getOwnerId() == -1 && !card->getStapel()) table.push_back(card);
        return table;
    }
    template <class T>
    T pick(Rng& rng, const std::vector<T>& from) {
        return from[static_cast<size_t>(rng.below(static_cast<int>(from.size())))];
    }
    D3DXVECTOR2 inRect(Rng& rng, float left, float top, float right, float bottom) {
        return {left + rng.unit() * (right - left), top + rng.unit() * (bottom - top)};
    }
    D3DXVECTOR2 tableSpot(Rng& rng, RoundMachine& m) {
        const IntRect area = m.game.getTableArea();
        return inRect(rng, static_cast<float>(area.left) + 40, static_cast<float>(area.top) + 50,
                      static_cast<float>(area.right) - 40, static_cast<float>(area.bottom) - 50);
    }
    D3DXVECTOR2 handSpot(Rng& rng, RoundMachine& m) {
        const FloatRectLRTB& hand = m.self()->getHandRect();
        return inRect(rng, hand.left + 40, hand.top + 20, hand.right - 40, hand.bottom - 20);
    }
    static std::string cardName(const KarteKiv* card) {
        return card->isJoker() ? "joker#" + std::to_string(card->getId())
                               : std::to_string(card->getRank()) + "/" + std::to_string(card->getSuit()) + "#" +
                                     std::to_string(card->getId());
    }

    // Moves that lead somewhere: a group big enough goes to the table, else
    // two cards that belong together (a joker, the same rank) are paired.
    bool aimAtAMeld(Rng& rng, RoundMachine& m, const std::vector<KarteKiv*>& own) {
        const int minimum = m.game.getGameParams().MIN_SIZE_STAPEL_TISCH;
        std::vector<KarteKiv*> group;
        for (KarteKiv* c : own) {
            if (c->getStapel() || c->getPrevKarte()) continue;
            c->getGroupKarten(group);
            if (static_cast<int>(group.size()) >= minimum && group.size() < own.size()) {
                note(m.label + " lays its group of " + cardName(c));
                return drag(m, c, tableSpot(rng, m));
            }
        }
        auto partners = [&](KarteKiv* a, KarteKiv* b) {
            return a != b && (a->isJoker() || b->isJoker() || a->getRank() == b->getRank() ||
                              (a->getSuit() == b->getSuit() && std::abs(a->getRank() - b->getRank()) == 1));
        };
        std::vector<std::pair<KarteKiv*, KarteKiv*>> pairs;
        for (KarteKiv* a : own)
            for (KarteKiv* b : own)
                if (partners(a, b) && !b->getStapel() && !a->getPrevKarte() && !a->getNextKarte()) pairs.emplace_back(a, b);
        if (!pairs.empty()) {
            const auto [a, b] = pick(rng, pairs);
            note(m.label + " pairs " + cardName(a) + " with its " + cardName(b));
            return drag(m, a, b->getPosition(true) + D3DXVECTOR2(rng.chance(50) ? 20.0f : -20.0f, 0.0f));
        }
        for (KarteKiv* a : own)
            for (KarteKiv* b : own)
                if (partners(a, b) && a->getStapel()) {
                    note(m.label + " puts " + cardName(a) + " loose to pair it");
                    return drag(m, a, handSpot(rng, m));
                }
        return false;
    }

    // One move of the player on turn, or a hand arranged off turn.
    void act(Rng& rng) {
        std::vector<RoundMachine*> alive;
        RoundMachine* actor = nullptr;
        for (auto& m : machines)
            if (m->alive) {
                alive.push_back(m.get());
                if (m->onTurn()) actor = m.get();
            }
        if (!actor || rng.chance(10)) {
            RoundMachine& other = *pick(rng, alive);
            const std::vector<KarteKiv*> own = ownCards(other);
            if (own.empty() || !other.self()) return;
            KarteKiv* card = pick(rng, own);
            note(other.label + " arranges " + cardName(card));
            if (rng.chance(20)) other.game.executeCommandFor(rng.chance(50) ? COMMAND_GATHER : COMMAND_SPLIT, other.self());
            else drag(other, card, handSpot(rng, other));
            return;
        }
        RoundMachine& m = *actor;
        HumanRommePlayerKiv* human = m.self();
        std::vector<KarteKiv*> own = ownCards(m);
        const std::vector<KarteKiv*> table = tableCards(m);
        if (!human->hasDrawn() && rng.chance(75)) {
            const bool fromDiscard = rng.chance(30) && m.game.getDiscardPile()->getTopKarte();
            KarteKiv* top = fromDiscard ? m.game.getDiscardPile()->getTopKarte() : m.game.getStock()->getTopKarte();
            if (!top) return;
            note(m.label + " draws from the " + (fromDiscard ? "discard pile" : "stock"));
            click(m, top->getPosition(true));
            return;
        }
        if (own.empty()) return;
        const int choice = rng.below(100);
        KarteKiv* card = pick(rng, own);
        if (human->hasDrawn() && rng.chance(35) && aimAtAMeld(rng, m, own)) return;
        if (choice < 18) {
            // A pair in the hand area: loose first, then another card onto it.
            std::vector<KarteKiv*> loose;
            for (KarteKiv* c : own)
                if (!c->getStapel()) loose.push_back(c);
            if (loose.empty() || rng.chance(30)) {
                note(m.label + " puts " + cardName(card) + " loose in the hand area");
                drag(m, card, handSpot(rng, m));
                return;
            }
            KarteKiv* target = pick(rng, loose);
            std::vector<KarteKiv*> jokers;
            for (KarteKiv* c : own)
                if (c->isJoker() && c != target) jokers.push_back(c);
            if (!jokers.empty() && rng.chance(60)) card = pick(rng, jokers);
            if (card == target) return;
            note(m.label + " drops " + cardName(card) + " onto its " + cardName(target));
            drag(m, card, target->getPosition(true) + D3DXVECTOR2(rng.chance(50) ? 20.0f : -20.0f, 0.0f));
        } else if (choice < 40) {
            // A loose group to the table, often partly over another meld.
            std::vector<KarteKiv*> groups;
            for (KarteKiv* c : own)
                if (!c->getStapel() && (c->getNextKarte() || c->getPrevKarte())) groups.push_back(c);
            KarteKiv* laid = groups.empty() ? card : pick(rng, groups);
            D3DXVECTOR2 to = tableSpot(rng, m);
            if (!table.empty() && rng.chance(50)) {
                KarteKiv* under = pick(rng, table);
                to = under->getPosition(true) + D3DXVECTOR2(rng.unit() * 80.0f - 40.0f, rng.unit() * 60.0f - 30.0f);
                note(m.label + " lays " + cardName(laid) + "'s group partly over " + cardName(under));
            } else {
                note(m.label + " lays " + cardName(laid) + "'s group on the table");
            }
            drag(m, laid, to);
        } else if (choice < 55 && !table.empty()) {
            KarteKiv* target = pick(rng, table);
            std::vector<KarteKiv*> jokers;
            for (KarteKiv* c : table)
                if (c->isJoker()) jokers.push_back(c);
            if (!jokers.empty() && rng.chance(40)) target = pick(rng, jokers);
            note(m.label + " drops " + cardName(card) + " onto the meld card " + cardName(target));
            drag(m, card, target->getPosition(true) + D3DXVECTOR2(rng.chance(50) ? 25.0f : -25.0f, 0.0f));
        } else if (choice < 62) {
            note(m.label + " undoes its turn");
            m.game.executeCommandFor(COMMAND_UNDO, human);
        } else if (choice < 85) {
            // Going out is the point of the round: the last card goes first.
            if (own.size() == 1) card = own.front();
            note(m.label + " discards " + cardName(card));
            drag(m, card, m.game.getDiscardPile()->getPosition(true));
        } else if (choice < 92 && !table.empty()) {
            KarteKiv* meld = pick(rng, table);
            note(m.label + " moves the meld of " + cardName(meld));
            drag(m, meld, tableSpot(rng, m));
        } else {
            const D3DXVECTOR2 screen = StyleManagerKiv::instance().getScreenSize();
            note(m.label + " drops " + cardName(card) + " anywhere");
            drag(m, card, inRect(rng, 0, 0, screen.x, screen.y));
        }
    }

    void randomRules(Rng& rng, GameParams& rules) {
        rules.ANZ_STARTKARTEN = 5 + rng.below(3);
        rules.ANZ_DECKS = 1 + rng.below(2);
        rules.ANZ_JOKER = rng.chance(50) ? 10 : rng.below(7);
        rules.MIN_SIZE_STAPEL_TISCH = rng.chance(60) ? 2 : 3;
        rules.MIN_PUNKTE_FUER_RAUS = rng.chance(60) ? 0 : 10 * rng.below(4);
        rules.ERSTMELDUNG_MIT_EINEM_STAPEL = rng.chance(50);
        rules.JOKER_ABWERFEN_ERLAUBT = rng.chance(50);
        rules.USE_JOKER_AT_START = !rng.chance(15);
        rules.KARTENWERT_MIN = rng.chance(50) ? 6 : 0;
        rules.MP_MAX_TIME_PER_PLAYER = 0;
        if (rng.chance(25)) {
            // The table a divergence was first seen at.
            rules.ANZ_STARTKARTEN = 5;
            rules.ANZ_JOKER = 10;
            rules.MIN_PUNKTE_FUER_RAUS = 0;
            rules.MIN_SIZE_STAPEL_TISCH = 2;
        }
        std::ostringstream text;
        text << rules.ANZ_STARTKARTEN << " cards, " << rules.ANZ_DECKS << " decks, " << rules.ANZ_JOKER << " jokers, melds of "
             << rules.MIN_SIZE_STAPEL_TISCH << ", " << rules.MIN_PUNKTE_FUER_RAUS << " points to come out"
             << (rules.ERSTMELDUNG_MIT_EINEM_STAPEL ? " in one meld" : "")
             << (rules.JOKER_ABWERFEN_ERLAUBT ? ", jokers may be discarded" : "")
             << (rules.USE_JOKER_AT_START ? "" : ", no jokers in the first meld") << ", lowest rank " << rules.KARTENWERT_MIN;
        rulesText = text.str();
    }

    // Five cards each from one deck with ten jokers, melds of two and no minimum to come
    // out: a few moves bring jokers onto the table.
    static void shortRoundsWithManyJokers(GameParams& rules) {
        rules.ANZ_DECKS = 1;
        rules.ANZ_STARTKARTEN = 5;
        rules.ANZ_JOKER = 10;
        rules.MIN_PUNKTE_FUER_RAUS = 0;
        rules.MIN_SIZE_STAPEL_TISCH = 2;
    }

    // The first seed from which the host draws `seat` to open a table of `count`.
    static uint32_t seedWhereSeatOpens(int seat, int count) {
        for (uint32_t seed = 1;; ++seed) {
            kissSeed(seed);
            if (int((kissRandom() & 3) % uint32_t(count)) == seat) return seed;
        }
    }

    // A table of `count` machines, dealt from `seed` under the rules `setRules` gives.
    ::testing::AssertionResult openTable(int count, uint32_t seed, const std::function<void(GameParams&)>& setRules,
                                         uint32_t openerSeed) {
        log.clear();
        machines.clear();
        restartWith({});
        static const char* const names[] = {"Hanna", "Anton", "Berta", "Carl"};
        for (int i = 0; i < count; ++i) {
            machines.push_back(std::make_unique<RoundMachine>(static_cast<char>('1' + i), names[i], i == 0));
            RoundMachine* m = machines.back().get();
            m->heard = [this](RoundMachine& to, const std::string& sender, const char* data, unsigned int length) {
                ++stats.packets;
                note("-> " + to.label + " via " + sender.substr(0, 1) + ": " + describePacket(data, length));
            };
            if (m->host)
                static_cast<CountingSocket<TCPRelayServerSocket>&>(*m->socket).sent =
                    [this, m](const RelayBaseDatenpaket_OLD& p) { countSend(*m, p); };
            else
                static_cast<CountingSocket<TCPRelayClientSocket>&>(*m->socket).sent =
                    [this, m](const RelayBaseDatenpaket_OLD& p) { countSend(*m, p); };
        }
        RoundMachine& host = hostMachine();
        sockets.clear();
        for (auto& m : machines) {
            m->socket->connect("127.0.0.1", port());
            sockets.push_back(m->socket.get());
        }
        if (!pump([&] {
                for (auto& m : machines)
                    if (!m->socket->isAuthenticated()) return false;
                return true;
            }))
            return ::testing::AssertionFailure() << "no sign-in";
        for (size_t i = 1; i < machines.size(); ++i) {
            auto& client = static_cast<TCPRelayClientSocket&>(*machines[i]->socket);
            RelayConnectionDatenPaket_OLD request(client.getPeerId(), host.id(), client.getName(), VerbindungJoinRequest);
            client.send(&request, false, false);
            if (!pump([&] { return client.isJoined(); })) return ::testing::AssertionFailure() << "no join";
            host.controller->clientEntries.push_back(
                {client.getPeerId(), std::wstring(machines[i]->label.begin(), machines[i]->label.end())});
            machines[i]->controller->selectedServer = host.id();
        }
        setRules(host.controller->onlineSpielParams);
        // The host draws the opener's seat from the engine's generator.
        kissSeed(openerSeed);
        if (!host.controller->startGame(seed, L"Hanna", nullptr)) return ::testing::AssertionFailure() << "no start";
        if (!pump([&] {
                for (auto& m : machines)
                    if (m->playStarts != 1) return false;
                return true;
            }))
            return ::testing::AssertionFailure() << "play never started\n" << report();
        return ::testing::AssertionSuccess();
    }

    // One round from the deal to its end (or a step bound, or a vanished guest).
    ::testing::AssertionResult playRound(uint32_t seed) {
        roundSeed = seed;
        Rng rng(seed);
        const int count = 2 + rng.below(3);
        if (::testing::AssertionResult opened =
                openTable(count, seed, [&](GameParams& rules) { randomRules(rng, rules); }, seed);
            !opened)
            return opened;
        ++stats.rounds;
        const int vanishAt = rng.chance(8) ? 5 + rng.below(60) : -1;
        for (int step = 0; step < 600; ++step) {
            ++stats.steps;
            if (step == vanishAt) {
                RoundMachine& gone = *machines[static_cast<size_t>(1 + rng.below(count - 1))];
                note(gone.label + " vanishes");
                gone.alive = false;
                gone.controller->detach();
                gone.socket.reset();
                ++stats.drops;
                return settleAndCompare(rng);
            }
            act(rng);
            churn(rng, rng.below(12));
            if (::testing::AssertionResult same = settleAndCompare(rng); !same) return same;
            int over = 0;
            for (auto& m : machines) over += m->game.isRoundOver() ? 1 : 0;
            if (over == count) {
                ++stats.finished;
                return ::testing::AssertionSuccess();
            }
            if (over > 0) return ::testing::AssertionFailure() << "the round ended on " << over << " of " << count
                                                               << " machines\n" << report();
        }
        return ::testing::AssertionSuccess();
    }
};

} // namespace onlinerounds

namespace onlinerounds {

// Hanna's melds 6♦ 7♦ and D♦ + joker on the table, Anton's hand K♥, 5♥,
// a joker, 9♠ and 10♣: the same steps on every machine.
void arrangeReportedTable(RommeKiv& game) {
    auto find = [&](int rank, int suit, int skip = 0) -> KarteKiv* {
        for (KarteKiv* card : game.karteList())
            if (card->getRank() == rank && (rank == 13 || card->getSuit() == suit) && skip-- == 0) return card;
        return nullptr;
    };
    auto lift = [](KarteKiv* card) {
        if (card->getStapel()) card->getStapel()->removeKarte(card);
        card->unlink();
    };
    PlayerKiv* hanna = game.getPlayer(0);
    PlayerKiv* anton = game.getPlayer(1);
    for (KarteKiv* card : anton->getHandPile()->getKarten()) {
        lift(card);
        game.getFinishedPile()->addKarte(card);
        card->storeOwnerId(-2);
    }
    const IntRect area = game.getTableArea();
    auto meld = [&](KarteKiv* first, KarteKiv* second, float x) {
        for (KarteKiv* card : {first, second}) {
            lift(card);
            card->storeOwnerId(-1);
            card->setMarked(true, false);
            card->setFaceUp(true, false);
        }
        first->setNextKarte(second);
        first->setMoveTarget({static_cast<float>(area.left) + x, static_cast<float>(area.top + area.bottom) / 2.0f}, 0.0f);
        first->layoutGroup(false, 0.0f);
    };
    meld(find(4, 1), find(5, 1), 150.0f);
    meld(find(10, 1), find(13, 0, 0), 420.0f);
    for (KarteKiv* card : {find(11, 0), find(3, 0), find(13, 0, 1), find(7, 2), find(8, 3)}) {
        lift(card);
        anton->takeKarte(card);
    }
    for (PlayerKiv* player : {hanna, anton}) static_cast<RommePlayerKiv*>(player)->collectKarten();
    game.clearChangedKarten();
    // The turn is judged from here on.
    game.turnStarted.emit(game);
}

} // namespace onlinerounds

using namespace onlinerounds;

TEST_F(OnlineRounds, EveryMachineKeepsTheHostsTableThroughRandomRounds) {
    const char* longRun = std::getenv("ROMME_ONLINE_ROUNDS_SECONDS");
    const double budget = longRun ? std::atof(longRun) : 15.0;
    const char* firstSeed = std::getenv("ROMME_ONLINE_ROUNDS_SEED");
    uint32_t seed = firstSeed ? static_cast<uint32_t>(std::strtoul(firstSeed, nullptr, 10)) : 1;
    const auto start = std::chrono::steady_clock::now();
    double seconds = 0;
    // At least a few rounds, however slow the machine.
    while (stats.rounds < 3 || seconds < budget) {
        ::testing::AssertionResult same = playRound(seed);
        if (!same) {
            ADD_FAILURE() << same.message();
            break;
        }
        ++seed;
        const double before = seconds;
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // A long run says where it stands now and then.
        if (longRun && static_cast<long>(seconds / 60) != static_cast<long>(before / 60))
            std::printf("online rounds so far: %ld rounds (%ld to their end, %ld with a vanished guest), %ld moves, "
                        "%ld packets in %.0f s\n",
                        stats.rounds, stats.finished, stats.drops, stats.steps, stats.packets, seconds),
                std::fflush(stdout);
    }
    std::printf("online rounds: %ld rounds (%ld to their end, %ld with a vanished guest), %ld moves, %ld packets, "
                "%ld table checks in %.1f s, seeds up to %u\n",
                stats.rounds, stats.finished, stats.drops, stats.steps, stats.packets, stats.checks, seconds, seed);
}

// Rounds the random rounds once found going wrong, replayed. A joker
// exchange on a meld built on another machine was judged by the values its
// jokers had kept from before (they travel with no card), so an honest
// player's machine let a card in that the meld did not take, and the host
// gave that player up. A meld moved over a freed joker, and a joker tried
// and not exchanged, were stacked otherwise on one machine than on the others.
TEST_F(OnlineRounds, RoundsThatOnceWentWrongStayOneGame) {
    for (const uint32_t seed : {8001353u, 9001828u, 8400175u, 8400219u})
        EXPECT_TRUE(playRound(seed));
}

// Anton's K♥ refused on Hanna's run went back into his hand pile, and the
// whole pile went out as his screen has it; the host linked its copy of the
// pile in that order, and taking his next meld out of the pile tore the
// host's cards apart: his meld stayed in his hand there.
TEST_F(OnlineRounds, AMeldLaidAfterARefusedDropLandsOnEveryTable) {
    const uint32_t openerSeed = seedWhereSeatOpens(0, 2); // Hanna opens
    ASSERT_TRUE(openTable(2, 77, shortRoundsWithManyJokers, openerSeed));
    RoundMachine& hanna = *machines[0];
    RoundMachine& anton = *machines[1];
    Rng rng(5);
    ASSERT_TRUE(hanna.onTurn());
    ASSERT_NE(discardANonJoker(hanna), nullptr);
    ASSERT_TRUE(settleAndCompare(rng));
    ASSERT_TRUE(anton.onTurn());
    for (auto& m : machines) arrangeReportedTable(m->game);
    ASSERT_TRUE(settleAndCompare(rng));

    RommeKiv& game = anton.game;
    auto card = [&](int rank, int suit) {
        for (KarteKiv* c : ownCards(anton))
            if (c->getRank() == rank && (rank == 13 || c->getSuit() == suit)) return c;
        return static_cast<KarteKiv*>(nullptr);
    };
    KarteKiv* sixOfDiamonds = nullptr;
    for (KarteKiv* c : tableCards(anton))
        if (c->getRank() == 4) sixOfDiamonds = c;
    ASSERT_NE(sixOfDiamonds, nullptr);
    click(anton, game.getStock()->getTopKarte()->getPosition(true));
    ASSERT_TRUE(anton.self()->hasDrawn());
    KarteKiv* king = card(11, 0);
    ASSERT_TRUE(drag(anton, king, sixOfDiamonds->getPosition(true) + D3DXVECTOR2(25.0f, 0.0f)));
    EXPECT_FALSE(king->isMarked()); // not come out yet: refused
    EXPECT_EQ(king->getStapel(), anton.self()->getHandPile());
    ASSERT_TRUE(settleAndCompare(rng));

    // 5♥ loose in the hand area, the joker onto it, the pair onto the table
    // partly over Hanna's D♦ and joker, and a discard.
    KarteKiv* five = card(3, 0);
    KarteKiv* joker = card(13, 0);
    for (int attempt = 0; attempt < 20 && five->getStapel(); ++attempt) drag(anton, five, handSpot(rng, anton));
    ASSERT_EQ(five->getStapel(), nullptr);
    drag(anton, joker, five->getPosition(true) + D3DXVECTOR2(20.0f, 0.0f));
    ASSERT_TRUE(five->getNextKarte() == joker || five->getPrevKarte() == joker);
    KarteKiv* queen = nullptr;
    for (KarteKiv* c : tableCards(anton))
        if (c->getRank() == 10) queen = c;
    ASSERT_NE(queen, nullptr);
    const D3DXVECTOR2 offsets[] = {{70, 45}, {-70, 45}, {80, -45}, {-80, -45}, {60, 70}, {100, 0}, {0, 90}, {-100, 0}};
    for (const D3DXVECTOR2& offset : offsets) {
        if (five->isMarked()) break;
        drag(anton, joker, queen->getPosition(true) + offset);
    }
    ASSERT_TRUE(five->isMarked() && joker->isMarked());
    ASSERT_TRUE(drag(anton, card(7, 2), game.getDiscardPile()->getPosition(true)));
    ASSERT_TRUE(settleAndCompare(rng));
    KarteKiv* atHost = hanna.game.findKarteById(five->getId());
    EXPECT_TRUE(atHost->isMarked());
    EXPECT_EQ(atHost->getOwnerId(), -1);
    EXPECT_TRUE(hanna.onTurn());
}

// Anton moves Hanna's 6♦ 7♦ partly over a joker freed from a meld. Which of
// two cards lies on top comes from each machine's own past (the order its
// hand piles had), so Hanna's machine showed the joker over the meld and
// Anton's the meld over the joker. The meld moves clear of the joker: it
// lies in sight, and every table shows it alike.
TEST_F(OnlineRounds, AMeldMovedOntoAFreedJokerLeavesItInSightOnEveryMachine) {
    const uint32_t openerSeed = seedWhereSeatOpens(0, 2); // Hanna opens
    ASSERT_TRUE(openTable(2, 77, shortRoundsWithManyJokers, openerSeed));
    RoundMachine& hanna = *machines[0];
    RoundMachine& anton = *machines[1];
    Rng rng(6);
    ASSERT_NE(discardANonJoker(hanna), nullptr);
    ASSERT_TRUE(settleAndCompare(rng));
    ASSERT_TRUE(anton.onTurn());
    for (auto& m : machines) {
        RommeKiv& game = m->game;
        // a joker left single on the table by an exchange, right of the melds
        KarteKiv* joker = nullptr;
        for (KarteKiv* card : game.karteList())
            if (card->isJoker() && card->getStapel() == game.getStock()) joker = card;
        ASSERT_NE(joker, nullptr);
        game.getStock()->removeKarte(joker);
        joker->unlink();
        joker->storeOwnerId(-1);
        joker->setMarked(true, false);
        joker->setFaceUp(true, false);
        const IntRect area = game.getTableArea();
        joker->setMoveTarget({static_cast<float>(area.left) + 700.0f, static_cast<float>(area.top + area.bottom) / 2.0f}, 0.0f);
        arrangeReportedTable(game);
        // Each machine stacks them by its own past: the joker on top at the
        // host, the meld on top at Anton's.
        KarteKiv* six = nullptr;
        for (KarteKiv* card : game.karteList())
            if (card->isMarked() && card->getRank() == 4 && card->getSuit() == 1) six = card;
        ASSERT_NE(six, nullptr);
        const bool jokerOnTop = m.get() == &hanna;
        joker->setLayer(jokerOnTop ? 1000 : 0);
        six->setLayer(jokerOnTop ? 0 : 1000);
        game.update(0.0f);
    }
    ASSERT_TRUE(settleAndCompare(rng));

    RommeKiv& game = anton.game;
    click(anton, game.getStock()->getTopKarte()->getPosition(true));
    ASSERT_TRUE(anton.self()->hasDrawn());
    KarteKiv* six = nullptr;
    KarteKiv* joker = nullptr;
    for (KarteKiv* card : tableCards(anton)) {
        if (card->getRank() == 4) six = card;
        if (card->isJoker() && !card->getPrevKarte() && !card->getNextKarte()) joker = card;
    }
    ASSERT_TRUE(six && joker);
    // the 7♦ over the joker's left part, the grip and the 6♦ clear of it
    const IntRect jokerBox = joker->getBounds(false, false);
    const float cardWidth = static_cast<float>(jokerBox.right - jokerBox.left);
    ASSERT_TRUE(drag(anton, six, joker->getPosition(false) - D3DXVECTOR2(0.9f * cardWidth, 0.0f)));
    EXPECT_TRUE(six->isMarked());
    ASSERT_TRUE(settleAndCompare(rng));
    for (auto& m : machines) {
        KarteKiv* freed = m->game.findKarteById(joker->getId());
        const IntRect box = freed->getBounds(false, false);
        for (KarteKiv* card : tableCards(*m)) {
            if (card == freed) continue;
            const IntRect other = card->getBounds(false, false);
            EXPECT_FALSE(other.left < box.right && box.left < other.right && other.top < box.bottom &&
                         box.top < other.bottom)
                << m->label << ": card #" << card->getId() << " lies on the freed joker";
        }
    }
}

// Under the rule of several first melds, the meld that brings Hanna out
// sends its cards at once; they went as still carried, and the other
// machines kept the carried group's mark over them for good.
TEST_F(OnlineRounds, TheMeldThatBringsAPlayerOutShowsNoCarriedMarkElsewhere) {
    const uint32_t openerSeed = seedWhereSeatOpens(0, 2); // Hanna opens
    ASSERT_TRUE(openTable(2, 77, [](GameParams& rules) {
        shortRoundsWithManyJokers(rules);
        rules.ERSTMELDUNG_MIT_EINEM_STAPEL = false;
        rules.USE_JOKER_AT_START = true;
    }, openerSeed));
    RoundMachine& hanna = *machines[0];
    RoundMachine& anton = *machines[1];
    Rng rng(4);
    ASSERT_TRUE(hanna.onTurn());
    KarteKiv* joker = nullptr;
    KarteKiv* other = nullptr;
    for (KarteKiv* card : ownCards(hanna)) {
        if (card->isJoker() && !joker) joker = card;
        else if (!card->isJoker()) other = card;
    }
    ASSERT_TRUE(joker && other);
    for (int attempt = 0; attempt < 20 && other->getStapel(); ++attempt) drag(hanna, other, handSpot(rng, hanna));
    ASSERT_EQ(other->getStapel(), nullptr);
    drag(hanna, joker, other->getPosition(true) + D3DXVECTOR2(20.0f, 0.0f));
    ASSERT_TRUE(other->getNextKarte() == joker || other->getPrevKarte() == joker);
    const IntRect area = hanna.game.getTableArea();
    ASSERT_TRUE(drag(hanna, other, {static_cast<float>(area.left + area.right) / 2.0f,
                                    static_cast<float>(area.top + area.bottom) / 2.0f}));
    ASSERT_TRUE(other->isMarked() && joker->isMarked());
    ASSERT_TRUE(hanna.self()->hasComeOut());
    EXPECT_TRUE(settleAndCompare(rng));
    for (KarteKiv* laid : {other, joker}) EXPECT_EQ(anton.game.findKarteById(laid->getId())->getGroupDistance(), 0);
}

// A guest whose table is not the host's says so at the next turn's start,
// and the host hears it from that guest: nobody plays on in two games.
TEST_F(OnlineRounds, AGuestWhoseTableDiffersFromTheHostsReportsIt) {
    const uint32_t openerSeed = seedWhereSeatOpens(0, 3); // Hanna opens
    ASSERT_TRUE(openTable(3, 99, [](GameParams& rules) { rules.ANZ_STARTKARTEN = 5; }, openerSeed));
    RoundMachine& hanna = *machines[0];
    RoundMachine& anton = *machines[1];
    RoundMachine& berta = *machines[2];
    struct Heard : sigslot::has_slots {
        std::vector<std::string> from;
        void onDiffer(const std::string& peerId) { from.push_back(peerId); }
    } atHost;
    hanna.controller->tablesDiffer.connect(&atHost, &Heard::onDiffer);
    // Anton's stock lost its order, unseen.
    KartenstapelKiv* stock = anton.game.getStock();
    KarteKiv* bottom = stock->karteList().front();
    stock->removeKarte(bottom);
    stock->addKarte(bottom);
    anton.game.clearChangedKarten();
    ASSERT_NE(discardANonJoker(hanna), nullptr);
    ASSERT_TRUE(pump([&] {
        for (auto& m : machines) m->game.update(0.0f), m->controller->update(0.2f);
        return !atHost.from.empty();
    })) << report();
    EXPECT_TRUE(anton.differed);
    EXPECT_FALSE(berta.differed);
    EXPECT_EQ(atHost.from, std::vector<std::string>{anton.id()});
}

// A deal that hands out every card leaves the opener nothing to draw: its
// discard is a turn by the rules on every machine.
TEST_F(OnlineRounds, AnOpenerWithNothingLeftToDrawMayDiscard) {
    const uint32_t openerSeed = seedWhereSeatOpens(1, 2); // Anton opens
    ASSERT_TRUE(openTable(2, 5, [](GameParams& rules) {
        rules.ANZ_DECKS = 1;
        rules.ANZ_JOKER = 0;
        rules.KARTENWERT_MIN = 6;
        rules.ANZ_STARTKARTEN = 14;
    }, openerSeed));
    RoundMachine& anton = *machines[1];
    ASSERT_EQ(anton.game.getStock()->size(), 0);
    ASSERT_TRUE(anton.onTurn());
    Rng rng(3);
    ASSERT_TRUE(drag(anton, ownCards(anton).front(), anton.game.getDiscardPile()->getPosition(true)));
    ASSERT_TRUE(settleAndCompare(rng));
    EXPECT_TRUE(machines[0]->onTurn());
}

// A card another machine's player takes is that player's on every machine,
// as the first meld counts it: a card Anton drew once held by Hanna must
// not count for her coming out once he lays it.
TEST_F(OnlineRounds, ACardTakenOnAnotherMachineIsHeldByItsTaker) {
    const uint32_t openerSeed = seedWhereSeatOpens(0, 2); // Hanna opens
    ASSERT_TRUE(openTable(2, 11, [](GameParams& rules) { rules.ANZ_STARTKARTEN = 5; }, openerSeed));
    RoundMachine& hanna = *machines[0];
    RoundMachine& anton = *machines[1];
    Rng rng(2);
    KarteKiv* const thrown = discardANonJoker(hanna);
    ASSERT_NE(thrown, nullptr);
    ASSERT_TRUE(settleAndCompare(rng));
    ASSERT_TRUE(anton.onTurn());
    click(anton, anton.game.getDiscardPile()->getTopKarte()->getPosition(true));
    ASSERT_TRUE(anton.self()->hasDrawn());
    ASSERT_TRUE(settleAndCompare(rng));
    EXPECT_EQ(hanna.game.findKarteById(thrown->getId())->getHolder(), hanna.game.getPlayer(1));
}
