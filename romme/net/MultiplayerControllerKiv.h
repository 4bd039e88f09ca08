#pragma once
// Keeps the Rummy games of one online table equal. Every machine runs the
// whole game; the host hands out one seed per round, and what the players do
// travels as state: card changes (throttled), turn flags and undo events.
// The table is a star: clients talk to the host, which applies and forwards.
// Nothing a peer sends is trusted: senders, ids, ranges and positions are
// checked, and whatever fails is dropped with a rate-limited log line. The
// moves are checked against the rules too: each draw, discard and meld as it
// comes, the whole turn (melds, first meld, one draw, one discard) when the
// player ends it. A peer that breaks them has its turn taken back on every
// machine and is given up as a broken peer. The host sends the digest of its
// table as each turn starts and as the round ends; a guest whose own differs
// says so, and the table ends: nobody plays on in another game.
// No GUI here: the program listens to the signals and shows what they say.

#include "GameParams.h"
#include "sigslot.h"

#include <cstdint>
#include <string>
#include <vector>

class GameKiv;
class KarteKiv;
class PlayerKiv;
struct PlayerFlags;
class ProfilKiv;
class RommeKiv;

namespace Velkor {
class RelayUserDatenPaket_OLD;
class TCPRelaySocket;
class KartenDatenpaketKiv;
struct KartenZustand;
class PlayerDatenPaketKiv;
class StartParamsDatenpaketKiv;
class TableCheckPaketKiv;
} // namespace Velkor

// One client at the host's table.
struct LobbyPeerEntry {
    std::string peerId;
    std::wstring name;
    bool loaded = false;
    bool evaluationDone = false;
};

// Hand coordinates: u along the hand, v from the screen edge inward, both
// 0..1 inside the hand rectangle of the player at `seat`. Positions are
// fractions of the screen. False (and the position untouched) without a
// player or with an empty hand rectangle.
bool screenToHandCoords(const GameKiv& game, float x, float y, unsigned seat, float& u, float& v);
bool handToScreenCoords(const GameKiv& game, float u, float v, unsigned seat, float& x, float& y);

class MultiplayerControllerKiv : public sigslot::has_slots {
public:
    static constexpr float kSendInterval = 0.1f;
    static constexpr float kResendInterval = 1.0f;
    static constexpr int kMaxPlayers = 4;

    explicit MultiplayerControllerKiv(RommeKiv& game);
    ~MultiplayerControllerKiv() override;

    // Joins a game socket (host or client) and hears its game packets; null
    // leaves online play. The socket stays the caller's.
    void attach(Velkor::TCPRelaySocket* socket, bool host);
    void detach();
    Velkor::TCPRelaySocket* socket() const { return gameSocket; }

    // The host starts the game with its clients (at most three): players
    // built, start parameters sent, dealt from `seed`. False without clients.
    bool startGame(uint32_t seed, const std::wstring& ownName, ProfilKiv* profile);
    // The host deals the next round once every client has seen the evaluation.
    bool startNextRound(uint32_t seed);
    // The round's evaluation opens on the host: every client evaluates anew.
    void beginEvaluation();
    // A client has closed its evaluation.
    void finishEvaluation();

    // Every update tick: the send timer runs down and changed cards go out.
    void update(float seconds);

    void onUserPaket(const std::string& sender, const Velkor::RelayUserDatenPaket_OLD* header, const char* data,
                     unsigned int length);
    void sendKartenPakete(bool force);
    void sendPlayerDaten(PlayerKiv& player);
    void sendCreateUndo(GameKiv& game);
    void sendUseUndo(GameKiv& game, const int& index);
    void sendResetUndo(GameKiv& game, const int& index);
    // A chat line from this machine, "name: text"; false when not sent.
    bool sendChatNachricht(const std::wstring& text);
    // The host to one client only, as it stands (no name before it).
    bool sendChatTo(const std::string& peerId, const std::wstring& text);
    void forwardToOtherClients(const Velkor::RelayUserDatenPaket_OLD& packet, const std::string& sender);

    // Adapt a received card packet to this machine's seating.
    void mapKartenPaketToLocalSeat(Velkor::KartenDatenpaketKiv& packet) const;
    void setKartenPaketVertical(Velkor::KartenDatenpaketKiv& packet) const;

    // Chat text as it may travel: control characters dropped, runs of ten
    // or more '@' shortened (the relay refuses them).
    static std::wstring cleanChatText(const std::wstring& text);

    bool isOnline = false;
    bool isHost = false;
    bool disconnecting = false;
    bool inGame = false;
    std::vector<LobbyPeerEntry> clientEntries;
    // On a client: the host's peer id; empty while none is chosen.
    std::string selectedServer;
    GameParams onlineSpielParams;

    // Card sync: one card per interval unless forced.
    float sendTimer = kSendInterval;
    float sendInterval = kSendInterval;
    int cardsPerSend = 1;
    // The host's round robin over every card; it sends nothing (zero cards).
    std::vector<KarteKiv*> resendList;
    int resendIndex = 0;
    float resendTimer = kResendInterval;
    float resendInterval = kResendInterval;
    int cardsPerResend = 0;

    int droppedPackets() const { return dropped; }

    // What the screens show.
    sigslot::signal1<const std::wstring&> chatLine;
    sigslot::signal0 waitMenuRequested;
    // Play begins on this machine (in-game menu, chat hidden).
    sigslot::signal0 playStarted;
    // A client has applied the start parameters (its players exist now).
    sigslot::signal0 startApplied;
    // Host: clients still evaluating; 0 once all are done.
    sigslot::signal1<int> evaluationsPending;
    // A peer broke the rules with a move: nothing more is taken from it and
    // the program gives it up as a peer that left. The id is the peer that
    // made the move: at a guest the host, or the guest whose move the host
    // forwarded.
    sigslot::signal1<const std::string&> peerBroken;
    // The games differ: at a guest, its table is not the host's; at the host,
    // a guest (its peer id) reported so. The table cannot go on.
    sigslot::signal1<const std::string&> tablesDiffer;
    // A guest hears why the host ends the table (a TableCheckPaketKiv reason)
    // and for which player.
    sigslot::signal2<int, const std::wstring&> tableEnding;

    // The host tells every guest why the table ends, before it lets them go.
    void sendTableEnds(int reason, const std::wstring& playerName);
    // The name a peer plays under here; empty when it plays none.
    std::wstring playerNameOf(const std::string& peerId) const;

private:
    std::string ownPeerId() const;
    std::string receiverId() const;
    void send(const Velkor::RelayUserDatenPaket_OLD& packet);
    void drop(const char* reason, const std::string& sender);
    bool acceptSender(const std::string& relaySender, const Velkor::RelayUserDatenPaket_OLD& header);
    LobbyPeerEntry* findEntry(const std::string& peerId);
    bool isTablePeer(const std::string& peerId) const;
    bool fromPlayerOnTurn(const Velkor::RelayUserDatenPaket_OLD& header) const;
    bool speaksFor(const std::string& origin, const PlayerKiv& player) const;
    bool onTurn(const std::string& origin) const;
    // Why a card packet from `origin` may not be applied; null when it may.
    const char* refuseCardChange(const std::string& origin, const Velkor::KartenZustand& state, const KarteKiv& card,
                                 const KarteKiv* prev, const KarteKiv* next) const;
    void connectPlayers();
    void restartCardSync();
    void startPlay();

    void applyStartParams(const Velkor::StartParamsDatenpaketKiv& packet);
    bool startParamsInRange(const Velkor::StartParamsDatenpaketKiv& packet) const;
    void applyKartenPaket(const Velkor::KartenDatenpaketKiv& packet, const std::string& sender);
    void applyPlayerPaket(const Velkor::PlayerDatenPaketKiv& packet, const std::string& sender);
    // A turn that another machine has ended is ended here first.
    void catchUpTurn(const std::string& origin);

    // Each card as the turn found it, by card id: what its moves are judged against.
    struct TurnStartCard {
        int32_t ownerId = -1;
        int32_t pileId = -1;
        bool marked = false;
    };
    void onTurnStarted(GameKiv& game);
    void onRoundOver(GameKiv& game, std::vector<PlayerKiv*> ranking);
    // The table as this turn starts (or the round ends): kept, and sent by the host.
    void recordDigest(int32_t turn);
    void checkDigest(const Velkor::TableCheckPaketKiv& packet, const std::string& sender);
    void onTableCheck(const Velkor::TableCheckPaketKiv& packet, const std::string& sender);
    const TurnStartCard* startOf(const KarteKiv& card) const;
    bool hasDrawnThisTurn() const;
    int discardsThisTurn() const;
    // Why a change of a shared card breaks the rules of a turn; null when it does not.
    const char* refusePlay(const Velkor::KartenZustand& state, const KarteKiv& card) const;
    // Why the turn the player ends with these flags breaks the rules; null when it does not.
    const char* refuseTurnEnd(const PlayerKiv& player, const PlayerFlags& flags);
    const char* refuseTable(const PlayerKiv& player, bool& laidOwn, bool& firstMeldReached);
    // Why the table group of a card just laid breaks the rules, judged once
    // all its cards have arrived; null when it does not (or is still arriving).
    const char* refuseLaidMeld(KarteKiv& card);
    bool legalMeld(const std::vector<KarteKiv*>& group) const;
    // `sender` is the peer heard from, `origin` the packet's first sender.
    void breakPeer(const char* reason, const std::string& sender, const std::string& origin);
    void onLoadFinished(const std::string& sender);
    void onEvaluationDone(const std::string& sender);
    void onNextRound(int32_t seed);
    void applyUndo(int type, int32_t index);

    RommeKiv& game;
    Velkor::TCPRelaySocket* gameSocket = nullptr;
    std::vector<std::string> tablePeers; // a client's: the peer ids of the start parameters
    bool awaitingLoads = false; // host: dealt, play not started yet
    std::vector<TurnStartCard> turnStart;
    std::vector<int> turnStartDiscard; // card ids, bottom to top
    bool turnStartOut = false;         // the player on turn had come out
    int drawnThisTurn = -1;            // the card a packet drew, by id
    bool discardedThisTurn = false;
    bool nothingToDraw = false;        // stock and discard pile were empty as the turn began
    // A meld laid this turn reached the first meld's minimum when it was
    // laid; lay-offs onto it later (a joker) do not take that back.
    bool firstMeldSeen = false;
    std::vector<std::string> brokenPeers;
    struct TurnDigest {
        int32_t round;
        int32_t turn;
        uint64_t digest;
    };
    std::vector<TurnDigest> turnDigests; // the last few, oldest first
    bool differed = false;               // reported once
    int dropped = 0;
    int logBudget = 0;
    int suppressedLogs = 0;
    float logWindow = 0.0f;
};
