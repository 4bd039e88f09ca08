// The online controller through the relay server: the start and round
// handshakes, equal deals, undo and chat across the table, and everything a
// peer may not do.
#include "CardInvariants.h"
#include "HumanRommePlayerKiv.h"
#include "Logger.h"
#include "MeldRules.h"
#include "OnlineTable.h"
#include "TableState.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

using namespace onlinetest;
using namespace Velkor;

namespace {

struct OnlineController : OnlineFixture {
    Machine host{'1', "Tisch", true};
    Machine anna{'2', "Anna", false};
    // Bert is scripted: the test sends his packets by hand.
    TCPRelayClientSocket bert{relaytest::peerId('3'), "Bert", &kGame};
    std::vector<std::vector<char>> bertReceived;
    struct Recorder : sigslot::has_slots {
        std::vector<std::vector<char>>* into;
        void packet(const std::string&, const RelayUserDatenPaket_OLD*, const char* data, unsigned int length) {
            into->emplace_back(data, data + length);
        }
    } recorder;

    void SetUp() override {
        OnlineFixture::SetUp();
        recorder.into = &bertReceived;
        bert.onUserPacket.connect(&recorder, &Recorder::packet);
        host.controller->onlineSpielParams.ANZ_STARTKARTEN = 5;
        host.controller->onlineSpielParams.MIN_PUNKTE_FUER_RAUS = 0;
        online(*host.socket);
        join(host, anna, L"Anna");
        join(host, bert, L"Bert");
    }
    int countType(int type) const {
        int count = 0;
        for (const auto& bytes : bertReceived) {
            RelayUserDatenPaket_OLD header;
            if (header.read(bytes.data(), static_cast<int>(bytes.size())) > 0 && header.getPacketType() == type) ++count;
        }
        return count;
    }
    void bertSends(const RelayUserDatenPaket_OLD& packet) { bert.send(&packet, false, false); }
    // The host draws the opener seat from the engine's generator: seed it so
    // that the player at list index `index` opens.
    static void openerAt(int index) {
        for (uint32_t seed = 1;; ++seed) {
            kissSeed(seed);
            if ((kissRandom() & 3) % 3 == static_cast<uint32_t>(index)) {
                kissSeed(seed);
                return;
            }
        }
    }
    // Starts the game; Bert's part of the start is the test's.
    void start(uint32_t seed) {
        ASSERT_TRUE(host.controller->startGame(seed, L"Gastgeber", nullptr));
        ASSERT_TRUE(pump([&] { return anna.game.getPlayerCount() == 3 && countType(PaketStartParams) == 1; }));
        settle();
    }
};

} // namespace

TEST_F(OnlineController, StartHandshakeDealsAlikeAndCountsEachReportOnce) {
    start(4711);
    // Anna dealt from the same seed: every pile holds the same cards.
    EXPECT_EQ(pileContents(anna.game), pileContents(host.game));
    EXPECT_EQ(anna.game.getCurrentIndex(), host.game.getCurrentIndex());
    EXPECT_EQ(anna.game.getPlayer(0)->getName(), L"Gastgeber");
    EXPECT_EQ(anna.game.getGameParams().ANZ_STARTKARTEN, 5);
    // Anna is player 2 (list index 1) and sees herself at the bottom.
    PlayerKiv* annaSelf = anna.game.findLocalNetPlayer();
    ASSERT_NE(annaSelf, nullptr);
    EXPECT_EQ(annaSelf->getPeerId(), anna.id());
    EXPECT_EQ(annaSelf->getSeat(), 0);
    EXPECT_EQ(host.game.findPlayerById(annaSelf->getPlayerId())->getSeat(), annaSelf->getPlayerId());
    // Her table lies between the hands as it does at the host, where melds are laid.
    const IntRect annaTable = anna.game.getTableArea(), hostTable = host.game.getTableArea();
    EXPECT_LT(hostTable.left, hostTable.right);
    EXPECT_LT(hostTable.top, hostTable.bottom);
    EXPECT_EQ(std::vector<int>({annaTable.left, annaTable.top, annaTable.right, annaTable.bottom}),
              std::vector<int>({hostTable.left, hostTable.top, hostTable.right, hostTable.bottom}));

    // The first of two loading reports (Anna's) starts nothing.
    EXPECT_TRUE(host.controller->clientEntries[0].loaded);
    EXPECT_FALSE(host.controller->inGame);
    EXPECT_EQ(countType(PaketStartSignal), 0);
    // Bert's report starts play everywhere, once.
    bertSends(LoadFinishedDatenpaketKiv(bert.getPeerId(), host.id()));
    ASSERT_TRUE(pump([&] { return anna.playStarts == 1 && countType(PaketStartSignal) == 1; }));
    EXPECT_TRUE(host.controller->inGame);
    EXPECT_TRUE(anna.controller->inGame);
    EXPECT_EQ(host.playStarts, 1);
    const int droppedBefore = host.controller->droppedPackets();
    bertSends(LoadFinishedDatenpaketKiv(bert.getPeerId(), host.id()));
    ASSERT_TRUE(pump([&] { return host.controller->droppedPackets() == droppedBefore + 1; }));
    settle();
    EXPECT_EQ(host.playStarts, 1);
    EXPECT_EQ(anna.playStarts, 1);

    // End of the round: the winner's report may come before the host's own
    // evaluation opens; each report counts once.
    bertSends(AuswertungFertigPaketKiv(bert.getPeerId(), host.id()));
    ASSERT_TRUE(pump([&] { return host.pendingEvaluations == 1; }));
    host.controller->beginEvaluation();
    EXPECT_EQ(host.pendingEvaluations, 1);
    EXPECT_FALSE(host.controller->startNextRound(99));
    anna.controller->finishEvaluation();
    ASSERT_TRUE(pump([&] { return host.pendingEvaluations == 0; }));
    anna.controller->finishEvaluation();
    bertSends(AuswertungFertigPaketKiv(bert.getPeerId(), host.id()));
    // Anna's second report and Bert's late one: both dropped, however they arrive together.
    ASSERT_TRUE(pump([&] { return host.controller->droppedPackets() == droppedBefore + 3; }));
    EXPECT_EQ(host.pendingEvaluations, 0);

    // The next round waits again for every loading report.
    ASSERT_TRUE(host.controller->startNextRound(1234));
    ASSERT_TRUE(pump([&] { return host.controller->clientEntries[0].loaded; }));
    EXPECT_EQ(pileContents(anna.game), pileContents(host.game));
    EXPECT_FALSE(host.controller->inGame);
    bertSends(LoadFinishedDatenpaketKiv(bert.getPeerId(), host.id()));
    ASSERT_TRUE(pump([&] { return anna.playStarts == 2; }));
    EXPECT_EQ(host.playStarts, 2);
}

TEST_F(OnlineController, UndoAndChatReachEveryoneButTheSender) {
    openerAt(1); // Anna
    start(99);
    bertSends(LoadFinishedDatenpaketKiv(bert.getPeerId(), host.id()));
    ASSERT_TRUE(pump([&] { return anna.playStarts == 1; }));

    // Anna, on turn, makes an undo point and then goes back to her turn's
    // start: host and Bert follow, Anna gets nothing back.
    ASSERT_EQ(anna.game.getCurrentPlayer(), anna.game.findLocalNetPlayer());
    const int history = host.game.getHistorySize();
    anna.game.createUndoPoint(true, true);
    anna.game.undoCreated.emit(anna.game);
    ASSERT_TRUE(pump([&] { return host.game.getHistorySize() == history + 1 && countType(PaketCreateUndo) == 1; }));
    const int index = anna.game.getTurnUndoBase() - 1;
    anna.game.useUndo(index);
    anna.game.undoUsed.emit(anna.game, index);
    ASSERT_TRUE(pump([&] { return countType(PaketUseUndo) == 1; }));
    EXPECT_EQ(host.game.getUndoIndex(), index);
    // Bert is not on turn: his undo changes nothing.
    const int dropped = host.controller->droppedPackets();
    std::wstring logText;
    Logger::instance().setCapture(&logText);
    bertSends(UseUndoDatenPaketKiv(bert.getPeerId(), host.id(), index));
    const bool droppedInTime = pump([&] { return host.controller->droppedPackets() == dropped + 1; });
    Logger::instance().setCapture(nullptr);
    ASSERT_TRUE(droppedInTime);
    // The drop is logged as a line of its own.
    EXPECT_NE(logText.find(L"dropped a packet"), std::wstring::npos) << logText;
    for (size_t at = logText.find(L"Online game:"); at != std::wstring::npos; at = logText.find(L"Online game:", at + 1)) {
        const size_t end = logText.find(L'\n', at);
        const std::wstring line = logText.substr(at, end == std::wstring::npos ? std::wstring::npos : end - at);
        EXPECT_TRUE(end != std::wstring::npos && line.find(L"[TCPRelayClient]") == std::wstring::npos) << line;
    }
    settle();
    EXPECT_EQ(anna.received[PaketCreateUndo] + anna.received[PaketUseUndo], 0);
    EXPECT_EQ(host.controller->droppedPackets(), dropped + 1);

    // Bert arranges his own hand meanwhile; Anna's undo later takes back her
    // turn only and leaves his hand and every card whole.
    PlayerKiv* bertPlayer = host.game.getPlayer(2);
    ASSERT_EQ(bertPlayer->getPeerId(), bert.getPeerId());
    KarteKiv* bertCard = bertPlayer->getHandPile()->karteList().front();
    bertSends(KartenDatenpaketKiv(bert.getPeerId(), host.id(),
                                  KartenZustand{bertCard->getId(), bertPlayer->getPlayerId(), -1, -1, 0, -1, 0, 0, 0.5f, 0.2f, 0}));
    ASSERT_TRUE(pump([&] { return bertCard->getStapel() == nullptr; }));
    anna.game.undoUsed.emit(anna.game, index);
    ASSERT_TRUE(pump([&] { return countType(PaketUseUndo) == 2; }));
    EXPECT_EQ(host.controller->droppedPackets(), dropped + 1);
    EXPECT_EQ(bertCard->getStapel(), nullptr);
    EXPECT_TRUE(cardsWhole(host.game, host.game.karteList().size()));

    // Chat: shown once on the sender, on the host and, forwarded, on Bert.
    EXPECT_FALSE(anna.controller->sendChatNachricht(L"_"));
    EXPECT_FALSE(anna.controller->sendChatNachricht(L" "));
    EXPECT_TRUE(anna.controller->sendChatNachricht(L"Hallo \x1b" L"Welt " + std::wstring(12, L'@')));
    const std::wstring line = L"Anna: Hallo Welt " + std::wstring(9, L'@');
    ASSERT_TRUE(pump([&] { return host.chat.size() == 1 && countType(PaketString) == 1; }));
    EXPECT_EQ(host.chat, std::vector<std::wstring>{line});
    EXPECT_EQ(anna.chat, std::vector<std::wstring>{line});
    StringDatenPaketKiv atBert;
    ASSERT_GT(atBert.read(bertReceived.back().data(), static_cast<int>(bertReceived.back().size())), 0);
    EXPECT_EQ(atBert.text, line);
    EXPECT_EQ(atBert.getSender(), anna.id()); // forwarded under the first sender's id
    host.controller->sendChatNachricht(L"Willkommen");
    ASSERT_TRUE(pump([&] { return anna.chat.size() == 2; }));
    EXPECT_EQ(anna.chat.back(), L"Tisch: Willkommen");
}

// At the table before the start nobody knows the other guests yet: a
// guest's line reaches the other guests through the host all the same.
TEST_F(OnlineController, AGuestsChatLineInTheLobbyReachesTheOtherGuests) {
    bertSends(StringDatenPaketKiv(bert.getPeerId(), host.id(), L"Bert: Hallo zusammen"));
    ASSERT_TRUE(pump([&] { return host.chat.size() == 1; }));
    ASSERT_TRUE(pump([&] { return anna.chat.size() == 1; }));
    EXPECT_EQ(anna.chat.front(), L"Bert: Hallo zusammen");
    // A line the host forwards under Anna's own id is her echo: not shown twice.
    ASSERT_TRUE(anna.controller->sendChatNachricht(L"Hallo Bert"));
    ASSERT_TRUE(pump([&] { return countType(PaketString) == 1; }));
    settle();
    EXPECT_EQ(anna.chat, (std::vector<std::wstring>{L"Bert: Hallo zusammen", L"Anna: Hallo Bert"}));
}

// A host that closed its table is forgotten at once, while the guest's table
// still stands: what the table does then has nobody to go to.
TEST_F(OnlineController, AGuestWhoseHostHasGoneSendsNothing) {
    std::wstring logText;
    Logger::instance().setCapture(&logText);
    anna.controller->selectedServer.clear();
    anna.game.undoCreated.emit(anna.game);
    anna.game.undoReset.emit(anna.game, 0);
    settle();
    Logger::instance().setCapture(nullptr);
    EXPECT_EQ(logText.find(L"Wrong peerid length"), std::wstring::npos) << logText;
    EXPECT_EQ(host.received[PaketCreateUndo] + host.received[PaketResetUndo], 0);
}

TEST_F(OnlineController, SpoofsRangesAndDisconnectingChangeNothing) {
    TCPRelayClientSocket stranger(relaytest::peerId('9'), "Fremd", &kGame);
    online(stranger);
    openerAt(2); // Bert: the stock is his to take from
    start(5);
    bertSends(LoadFinishedDatenpaketKiv(bert.getPeerId(), host.id()));
    ASSERT_TRUE(pump([&] { return anna.playStarts == 1; }));
    const auto hostCards = cardStates(host.game);
    const auto annaCards = cardStates(anna.game);
    const auto annaPiles = pileContents(anna.game);

    // A card of the stock, moved onto the discard pile by whoever may.
    KarteKiv* stockTop = host.game.getStock()->getTopKarte();
    KartenZustand move{stockTop->getId(), -1, -1, -1, 1, 200, 1, 0, 0.5f, 0.5f, 0};
    auto card = [&](const TCPRelaySocket& from, const std::string& to, KartenZustand state) {
        return KartenDatenpaketKiv(from.getPeerId(), to, state);
    };
    StartParamsDatenpaketKiv goodStart;
    goodStart.humanPlayers = 3;
    goodStart.isYou[1] = 1;
    auto start = [&](const std::function<void(StartParamsDatenpaketKiv&)>& change) {
        StartParamsDatenpaketKiv packet = goodStart;
        packet.setSender(host.id());
        packet.setReceiver(anna.id());
        change(packet);
        return packet;
    };
    struct Case {
        const char* name;
        TCPRelaySocket* from;
        std::string to;
        std::function<std::unique_ptr<RelayBaseDatenpaket_OLD>()> packet;
        Machine* judge;
    };
    auto own = [](auto packet) { return std::unique_ptr<RelayBaseDatenpaket_OLD>(packet.clone()); };
    KartenZustand unknownCard = move, unknownOwner = move, unknownPile = move;
    unknownCard.cardId = 9999;
    unknownOwner.ownerId = 7;
    unknownPile.pileId = 55;
    const std::string hostId = host.id(), annaId = anna.id();
    std::vector<Case> cases = {
        {"stranger's card at the host", &stranger, hostId, [&] { return own(card(stranger, hostId, move)); }, &host},
        {"stranger's card at a client", &stranger, annaId, [&] { return own(card(stranger, annaId, move)); }, &anna},
        {"stranger's start at a client", &stranger, annaId, [&] { return own(start([&](auto& p) { p.setSender(stranger.getPeerId()); })); }, &anna},
        {"client claims another id", &bert, hostId, [&] {
             auto p = card(bert, hostId, move);
             p.setSender(annaId);
             return own(p);
         }, &host},
        {"unknown card", &bert, hostId, [&] { return own(card(bert, hostId, unknownCard)); }, &host},
        {"unknown owner", &bert, hostId, [&] { return own(card(bert, hostId, unknownOwner)); }, &host},
        {"unknown pile", &bert, hostId, [&] { return own(card(bert, hostId, unknownPile)); }, &host},
        {"an owned card on the discard pile", &bert, hostId, [&] {
             KartenZustand owned = move;
             owned.ownerId = 1;
             return own(card(bert, hostId, owned));
         }, &host},
        {"use undo past the history", &bert, hostId, [&] { return own(UseUndoDatenPaketKiv(bert.getPeerId(), hostId, 5000)); }, &host},
        {"reset undo below zero", &bert, hostId, [&] { return own(ResetUndoDatenPaketKiv(bert.getPeerId(), hostId, -3)); }, &host},
        {"next round from a client", &bert, hostId, [&] { return own(NextRoundPaketKiv(bert.getPeerId(), hostId, 1, 0)); }, &host},
        {"unknown type", &bert, hostId, [&] { return own(RelayUserDatenPaket_OLD(bert.getPeerId(), hostId, 77)); }, &host},
    };
    // Start parameters outside the menus' ranges, sent by the real host.
    const std::pair<const char*, std::function<void(StartParamsDatenpaketKiv&)>> ranges[] = {
        {"decks 0", [](auto& p) { p.rules.anzDecks = 0; }},
        {"decks 3", [](auto& p) { p.rules.anzDecks = 3; }},
        {"jokers 11", [](auto& p) { p.rules.anzJoker = 11; }},
        {"jokers -1", [](auto& p) { p.rules.anzJoker = -1; }},
        {"start cards 4", [](auto& p) { p.rules.anzStartkarten = 4; }},
        {"start cards 21", [](auto& p) { p.rules.anzStartkarten = 21; }},
        {"meld size 1", [](auto& p) { p.rules.minSizeStapelTisch = 1; }},
        {"meld size 6", [](auto& p) { p.rules.minSizeStapelTisch = 6; }},
        {"points 43", [](auto& p) { p.rules.minPunkteFuerRaus = 43; }},
        {"opener 3", [](auto& p) { p.rules.spielerOeffner = 3; }},
        {"rank 13", [](auto& p) { p.rules.rankHigh = 13; }},
        {"ranks crossed", [](auto& p) { p.rules.rankLow = 8; p.rules.rankHigh = 3; }},
        {"suit 4", [](auto& p) { p.rules.suitHigh = 4; }},
        {"one player", [](auto& p) { p.humanPlayers = 1; }},
        {"five players", [](auto& p) { p.humanPlayers = 3; p.computerPlayers = 2; }},
        {"nobody is this machine", [](auto& p) { p.isYou[1] = 0; }},
        {"two seats are this machine", [](auto& p) { p.isYou[2] = 1; }},
        {"this machine a computer", [](auto& p) { p.humanPlayers = 1; p.computerPlayers = 2; }},
    };
    for (const auto& [name, change] : ranges)
        cases.push_back({name, host.socket.get(), annaId, [&, change = change] { return own(start(change)); }, &anna});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = c.judge->controller->droppedPackets();
        auto packet = c.packet();
        c.from->send(packet.get(), false, false);
        ASSERT_TRUE(pump([&] { return c.judge->controller->droppedPackets() == before + 1; }));
    }
    settle();
    EXPECT_EQ(cardStates(host.game), hostCards);
    EXPECT_EQ(cardStates(anna.game), annaCards);
    EXPECT_EQ(pileContents(anna.game), annaPiles);
    EXPECT_EQ(countType(PaketKarte), 0); // nothing was forwarded

    // Player data for an unknown id changes no player.
    PlayerDatenPaketKiv nobody(bert.getPeerId(), hostId, 9);
    nobody.hasDrawn = 1;
    bertSends(nobody);
    // While disconnecting, even a good card packet changes nothing.
    host.controller->disconnecting = true;
    bertSends(card(bert, hostId, move));
    settle();
    EXPECT_EQ(cardStates(host.game), hostCards);
    host.controller->disconnecting = false;

    // A target off the screen or not a number is clamped onto it: Bert, the
    // opener, has drawn at the deal and discards a card of his.
    KarteKiv* bertsCard = host.game.getPlayer(2)->getHandPile()->getTopKarte();
    ASSERT_NE(bertsCard, nullptr);
    KartenZustand wild = move;
    wild.cardId = bertsCard->getId();
    wild.targetX = std::numeric_limits<float>::quiet_NaN();
    wild.targetY = 7.0f;
    bertSends(card(bert, hostId, wild));
    ASSERT_TRUE(pump([&] { return bertsCard->getStapel() == host.game.getDiscardPile(); }));
    EXPECT_TRUE(bertsCard->isFaceUp());
    // forwarded to Anna as the host applied it
    ASSERT_TRUE(pump([&] { return anna.game.findKarteById(bertsCard->getId())->getStapel() == anna.game.getDiscardPile(); }));
}

// A peer's card packets may change its own player's cards at any time and the
// shared ones only on its turn; anything else is dropped where it arrives,
// so the undo of the player on turn afterwards finds every card whole.
TEST_F(OnlineController, ForgedCardPacketsAreDroppedAndUndoKeepsCardsWhole) {
    openerAt(1); // Anna
    start(42);
    bertSends(LoadFinishedDatenpaketKiv(bert.getPeerId(), host.id()));
    ASSERT_TRUE(pump([&] { return anna.playStarts == 1; }));
    ASSERT_EQ(anna.game.getCurrentPlayer(), anna.game.findLocalNetPlayer());
    const size_t cardCount = host.game.karteList().size();

    PlayerKiv* hostPlayer = host.game.getPlayer(0);
    PlayerKiv* annaPlayer = host.game.getPlayer(1);
    PlayerKiv* bertPlayer = host.game.getPlayer(2);
    const std::vector<KarteKiv*> annaHand = annaPlayer->getHandPile()->karteList();
    const std::vector<KarteKiv*> bertHand = bertPlayer->getHandPile()->karteList();
    const int annaId = annaPlayer->getPlayerId(), bertId = bertPlayer->getPlayerId();
    const int bertPile = bertPlayer->getHandPile()->getId(), annaPile = annaPlayer->getHandPile()->getId();
    const int annaCard = annaHand.front()->getId(), bertCard = bertHand.front()->getId();
    const int hostCard = hostPlayer->getHandPile()->karteList().front()->getId();
    const int stockCard = host.game.getStock()->getTopKarte()->getId();
    auto state = [](int card, int owner, int pile) {
        return KartenZustand{card, owner, -1, -1, 0, pile, 0, 0, 0.5f, 0.9f, 0};
    };
    const auto before = cardStates(host.game);
    struct Forged {
        const char* name;
        KartenZustand card;
    };
    const Forged forged[] = {
        {"another player's card into his hand", state(annaCard, bertId, bertPile)},
        {"another player's card moved in place", state(annaCard, annaId, -1)},
        {"his card given to another player", state(bertCard, annaId, annaPile)},
        {"his card linked after another player's", [&] { auto c = state(bertCard, bertId, -1); c.prevCardId = annaCard; return c; }()},
        {"his card linked before the host's", [&] { auto c = state(bertCard, bertId, -1); c.nextCardId = hostCard; return c; }()},
        {"the stock's card taken off turn", state(stockCard, bertId, bertPile)},
        {"his card discarded off turn", state(bertCard, -1, 200)},
        {"his card laid on the table off turn", [&] { auto c = state(bertCard, -1, -1); c.marked = 1; return c; }()},
        {"his card marked in his hand", [&] { auto c = state(bertCard, bertId, bertPile); c.marked = 1; return c; }()},
    };
    for (const Forged& packet : forged) {
        SCOPED_TRACE(packet.name);
        const int dropped = host.controller->droppedPackets();
        bertSends(KartenDatenpaketKiv(bert.getPeerId(), host.id(), packet.card));
        ASSERT_TRUE(pump([&] { return host.controller->droppedPackets() == dropped + 1; }));
    }
    settle();
    EXPECT_EQ(cardStates(host.game), before);
    EXPECT_EQ(countType(PaketKarte), 0);
    EXPECT_EQ(anna.received[PaketKarte], 0); // nothing forwarded

    // His own hand is his to arrange off turn: two of his cards loose and linked.
    bertSends(KartenDatenpaketKiv(bert.getPeerId(), host.id(), state(bertHand[1]->getId(), bertId, -1)));
    KartenZustand own = state(bertHand[0]->getId(), bertId, -1);
    own.nextCardId = bertHand[1]->getId();
    bertSends(KartenDatenpaketKiv(bert.getPeerId(), host.id(), own));
    ASSERT_TRUE(pump([&] { return anna.received[PaketKarte] == 2; }));
    EXPECT_EQ(bertHand[0]->getNextKarte(), bertHand[1]);

    // Anna takes her turn back on her own machine; host and Anna stay whole.
    const int undoIndex = anna.game.getTurnUndoBase() - 1;
    anna.game.executeCommandFor(COMMAND_UNDO, anna.game.findLocalNetPlayer());
    ASSERT_TRUE(pump([&] { return countType(PaketUseUndo) == 1; }));
    EXPECT_EQ(host.game.getUndoIndex(), undoIndex);
    EXPECT_TRUE(cardsWhole(host.game, cardCount));
    EXPECT_TRUE(cardsWhole(anna.game, cardCount));
    EXPECT_EQ(bertHand[0]->getNextKarte(), bertHand[1]);
    const int annaTop = anna.game.findKarteById(annaCard)->getOwnerId();
    EXPECT_EQ(annaTop, annaId);
}

namespace {

// A move a modified client might send, played by Bert through the relay to
// the host, which judges it against the rules.
enum class Verdict { Accepted, Dropped, Broken };
struct BadMove {
    const char* name;
    int opener; // the player on turn: 1 Anna, 2 Bert
    Verdict verdict;
};
void PrintTo(const BadMove& move, std::ostream* out) { *out << move.name; }

struct IllegalMoves : OnlineController, ::testing::WithParamInterface<BadMove> {
    struct BrokenPeers : sigslot::has_slots {
        std::vector<std::string> ids;
        void onBroken(const std::string& id) { ids.push_back(id); }
    } broken, annaBroken;
    PlayerKiv* bertPlayer = nullptr;
    std::vector<KarteKiv*> bertHand;

    void SetUp() override {
        OnlineController::SetUp();
        host.controller->peerBroken.connect(&broken, &BrokenPeers::onBroken);
        anna.controller->peerBroken.connect(&annaBroken, &BrokenPeers::onBroken);
        openerAt(GetParam().opener);
        start(17);
        bertSends(LoadFinishedDatenpaketKiv(bert.getPeerId(), host.id()));
        ASSERT_TRUE(pump([&] { return anna.playStarts == 1; }));
        bertPlayer = host.game.getPlayer(2);
        bertHand = bertPlayer->getHandPile()->karteList();
    }
    int bertId() const { return bertPlayer->getPlayerId(); }
    void sendCard(const KartenZustand& state) { bertSends(KartenDatenpaketKiv(bert.getPeerId(), host.id(), state)); }
    static KartenZustand discarded(const KarteKiv* card) {
        return KartenZustand{card->getId(), -1, -1, -1, 0, 200, 1, 0, 0.5f, 0.2f, 0};
    }
    KartenZustand inHand(const KarteKiv* card) const {
        return KartenZustand{card->getId(), bertId(), -1, -1, 0, bertPlayer->getHandPile()->getId(), 0, 0, 0.5f, 0.9f, 0};
    }
    // Three cards of the hand linked on the table, in that order.
    void layLinked(const std::vector<KarteKiv*>& cards) {
        for (size_t i = 0; i < cards.size(); ++i)
            sendCard({cards[i]->getId(), -1, i > 0 ? cards[i - 1]->getId() : -1,
                      i + 1 < cards.size() ? cards[i + 1]->getId() : -1, 1, -1, 1, 0, 0.3f + 0.05f * i, 0.4f, 0});
    }
    void endTurn(int playerId, bool cameOut = false) {
        PlayerDatenPaketKiv flags(bert.getPeerId(), host.id(), playerId);
        flags.hasDrawn = 1;
        flags.hasComeOut = cameOut ? 1 : 0;
        flags.turnFinished = 1;
        bertSends(flags);
    }
    // Three cards of the hand that are no set and no run.
    std::vector<KarteKiv*> noMeld() const {
        const GameParams& rules = host.game.getGameParams();
        for (size_t a = 0; a < bertHand.size(); ++a)
            for (size_t b = a + 1; b < bertHand.size(); ++b)
                for (size_t c = b + 1; c < bertHand.size(); ++c) {
                    std::vector<KarteKiv*> three{bertHand[a], bertHand[b], bertHand[c]};
                    if (std::any_of(three.begin(), three.end(), [](KarteKiv* card) { return card->isJoker(); })) continue;
                    bool isSet = false, isRunUp = false, isRunDown = false;
                    if (!checkMeld(three, isSet, isRunUp, isRunDown, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT,
                                   rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT, rules.ASS_MODUS, true))
                        return three;
                }
        return {};
    }
    void play(const std::string& name) {
        KartenstapelKiv* stock = host.game.getStock();
        const std::vector<KarteKiv*> stockCards = stock->karteList();
        if (name == "a legal turn: one discard") {
            sendCard(discarded(bertHand.front()));
            endTurn(bertId());
        } else if (name == "a legal turn: the card drawn at the deal discarded") {
            sendCard(discarded(bertHand.back())); // the opener's hand takes the drawn card last
            endTurn(bertId());
        } else if (name == "turn data for another player") {
            endTurn(host.game.getPlayer(1)->getPlayerId());
        } else if (name == "turn ended out of turn") {
            endTurn(bertId());
        } else if (name == "a second draw") {
            sendCard(inHand(stock->getTopKarte()));
        } else if (name == "a card from under the stock's top") {
            sendCard(inHand(stockCards[stockCards.size() / 2]));
        } else if (name == "a discard of a card not in the hand") {
            sendCard(discarded(stockCards[stockCards.size() / 2]));
        } else if (name == "two discards") {
            sendCard(discarded(bertHand[0]));
            sendCard(discarded(bertHand[1]));
        } else if (name == "a turn ended without a discard") {
            endTurn(bertId());
        } else if (name == "a meld that is no set or run") {
            const std::vector<KarteKiv*> three = noMeld();
            ASSERT_EQ(three.size(), 3u);
            layLinked(three);
            for (KarteKiv* card : bertHand)
                if (std::find(three.begin(), three.end(), card) == three.end()) {
                    sendCard(discarded(card));
                    break;
                }
            endTurn(bertId(), true);
        } else if (name == "a meld that is no set or run, the turn going on") {
            const std::vector<KarteKiv*> three = noMeld();
            ASSERT_EQ(three.size(), 3u);
            layLinked(three);
        } else if (name == "a meld of two cards, the turn going on") {
            layLinked({bertHand[0], bertHand[1]});
        } else if (name == "a meld of two cards") {
            layLinked({bertHand[0], bertHand[1]});
            sendCard(discarded(bertHand[2]));
            endTurn(bertId(), true);
        } else if (name == "came out without a meld") {
            sendCard(discarded(bertHand.front()));
            endTurn(bertId(), true);
        } else if (name == "turn data for an unknown player") {
            endTurn(9);
        } else if (name == "turn data cut short") {
            bertSends(RelayUserDatenPaket_OLD(bert.getPeerId(), host.id(), PaketPlayer));
        } else {
            FAIL() << "no such move";
        }
    }
};

} // namespace

TEST_P(IllegalMoves, AreJudgedByTheRulesWhereTheyArrive) {
    const BadMove& move = GetParam();
    const size_t cardCount = host.game.karteList().size();
    PlayerKiv* onTurn = host.game.getCurrentPlayer();
    const auto before = cardStates(host.game);
    const int dropped = host.controller->droppedPackets();
    PlayerFlags bertBefore;
    bertPlayer->saveFlags(bertBefore);
    play(move.name);
    if (HasFatalFailure()) return;
    switch (move.verdict) {
    case Verdict::Accepted:
        ASSERT_TRUE(pump([&] { return static_cast<RommePlayerKiv*>(bertPlayer)->isTurnFinishedFlag(); }));
        ASSERT_TRUE(pump([&] { return static_cast<RommePlayerKiv*>(anna.game.getPlayer(2))->isTurnFinishedFlag(); }));
        EXPECT_TRUE(broken.ids.empty());
        EXPECT_TRUE(annaBroken.ids.empty());
        break;
    case Verdict::Dropped:
        ASSERT_TRUE(pump([&] { return host.controller->droppedPackets() > dropped; }));
        settle();
        EXPECT_TRUE(broken.ids.empty());
        EXPECT_TRUE(annaBroken.ids.empty());
        EXPECT_EQ(cardStates(host.game), before);
        break;
    case Verdict::Broken:
        ASSERT_TRUE(pump([&] { return !broken.ids.empty(); }));
        settle();
        EXPECT_EQ(broken.ids, std::vector<std::string>{bert.getPeerId()});
        // The other guest, where it saw the move, blames Bert too, never the host.
        EXPECT_TRUE(annaBroken.ids.empty() || annaBroken.ids == std::vector<std::string>{bert.getPeerId()})
            << "Anna gave up " << (annaBroken.ids.front() == host.id() ? "the host" : annaBroken.ids.front().substr(0, 12));
        // The turn is taken back: the table holds what it held, the turn
        // has not ended here nor at the other client.
        EXPECT_EQ(cardStates(host.game), before);
        EXPECT_EQ(host.game.getCurrentPlayer(), onTurn);
        EXPECT_FALSE(static_cast<RommePlayerKiv*>(anna.game.getPlayer(2))->isTurnFinishedFlag());
        // The other guest takes back what it saw of the turn.
        EXPECT_TRUE(pump([&] { return tableState(anna.game, false) == tableState(host.game, false); }))
            << describeTableDifference(tableState(host.game, false), tableState(anna.game, false));
        // Nothing more is taken from the broken peer.
        bertSends(KartenDatenpaketKiv(bert.getPeerId(), host.id(), inHand(bertHand.front())));
        ASSERT_TRUE(pump([&] { return host.controller->droppedPackets() > dropped + 1; }));
        break;
    }
    PlayerFlags bertAfter;
    bertPlayer->saveFlags(bertAfter);
    if (move.verdict != Verdict::Accepted) EXPECT_EQ(bertAfter.turnFinished, bertBefore.turnFinished);
    EXPECT_TRUE(cardsWhole(host.game, cardCount));
    EXPECT_TRUE(cardsWhole(anna.game, cardCount));
}

INSTANTIATE_TEST_SUITE_P(
    Table, IllegalMoves,
    ::testing::Values(BadMove{"a legal turn: one discard", 2, Verdict::Accepted},
                      BadMove{"a legal turn: the card drawn at the deal discarded", 2, Verdict::Accepted},
                      BadMove{"turn data for another player", 2, Verdict::Broken},
                      BadMove{"turn ended out of turn", 1, Verdict::Broken},
                      BadMove{"a second draw", 2, Verdict::Broken},
                      BadMove{"a card from under the stock's top", 2, Verdict::Broken},
                      BadMove{"a discard of a card not in the hand", 2, Verdict::Broken},
                      BadMove{"two discards", 2, Verdict::Broken},
                      BadMove{"a turn ended without a discard", 2, Verdict::Broken},
                      BadMove{"a meld that is no set or run", 2, Verdict::Broken},
                      BadMove{"a meld of two cards", 2, Verdict::Broken},
                      BadMove{"a meld that is no set or run, the turn going on", 2, Verdict::Broken},
                      BadMove{"a meld of two cards, the turn going on", 2, Verdict::Broken},
                      BadMove{"came out without a meld", 2, Verdict::Broken},
                      BadMove{"turn data for an unknown player", 2, Verdict::Dropped},
                      BadMove{"turn data cut short", 2, Verdict::Dropped}),
    [](const ::testing::TestParamInfo<BadMove>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        return name;
    });
