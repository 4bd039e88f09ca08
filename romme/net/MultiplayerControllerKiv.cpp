#include "MultiplayerControllerKiv.h"

#include "GamePackets.h"
#include "Logger.h"
#include "MeldRules.h"
#include "ProfilKiv.h"
#include "Random.h"
#include "RommeKiv.h"
#include "StyleKiv.h"
#include "TCPRelaySocket.h"
#include "TableState.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Velkor;

namespace {

constexpr int kLogLinesPerWindow = 20;
constexpr float kLogWindowSeconds = 10.0f;
// Far above any turn's moves; a peer asking for more is not playing.
constexpr int kMaxUndoPoints = 500;
// The shared piles' ids on the wire.
constexpr int32_t kStockPile = 100;
constexpr int32_t kDiscardPile = 200;
constexpr int32_t kFinishedPile = 300;

int32_t pileIdOf(const KarteKiv& card) { return card.getStapel() ? card.getStapel()->getId() : -1; }
bool drawPile(int32_t pileId) { return pileId == kStockPile || pileId == kDiscardPile; }
// A meld card: marked, nobody's, in no pile.
bool onTable(const KarteKiv& card) { return card.isMarked() && card.getOwnerId() == -1 && !card.getStapel(); }

void applyStyleBaseValues() {
    if (StyleKiv* style = StyleManagerKiv::instance().getStyle()) style->applyBaseValues();
}

float arrangeSpeed() { return StyleManagerKiv::instance().style().ANORDNENSPEED; }

D3DXVECTOR2 screenSize() {
    const D3DXVECTOR2 size = StyleManagerKiv::instance().getScreenSize();
    return {size.x > 0 ? size.x : 1.0f, size.y > 0 ? size.y : 1.0f};
}

// A fraction of the screen from the wire: finite, and at most one screen
// beyond an edge (the hands reach past the edges; nothing lies further out).
float clampFraction(float value) { return std::isfinite(value) ? std::clamp(value, -1.0f, 2.0f) : 0.0f; }

// The player at a seat: ids 0, 1, ... in turn, else the last one looked at.
const PlayerKiv* playerAtSeat(const GameKiv& game, unsigned seat) {
    const PlayerKiv* found = nullptr;
    for (int id = 0; id < game.getPlayerCount(); ++id) {
        const PlayerKiv* player = game.findPlayerById(id);
        if (!player) continue;
        found = player;
        if (player->getSeat() == static_cast<int>(seat)) break;
    }
    return found;
}

struct HandBox {
    float left, right, top, bottom;
};

bool handBox(const GameKiv& game, unsigned seat, HandBox& box) {
    const PlayerKiv* player = playerAtSeat(game, seat);
    if (!player) return false;
    const FloatRectLRTB& rect = player->getHandRect();
    box = {rect.left, rect.right, rect.top, rect.bottom};
    return std::isfinite(box.left) && std::isfinite(box.right) && std::isfinite(box.top) && std::isfinite(box.bottom) &&
           box.right > box.left && box.bottom > box.top;
}

// Would linking `card` between prev and next close a ring?
bool closesRing(const KarteKiv* prev, const KarteKiv* next, size_t cardCount) {
    if (!prev || !next) return false;
    const KarteKiv* walk = next;
    for (size_t step = 0; walk && step <= cardCount; ++step, walk = walk->getNextKarte())
        if (walk == prev) return true;
    return false;
}

std::wstring withoutControls(const std::wstring& text) {
    std::wstring clean;
    for (wchar_t c : text)
        if (c >= 32 && c != 127 && !(c >= 128 && c < 160)) clean.push_back(c);
    return clean;
}

} // namespace

bool screenToHandCoords(const GameKiv& game, float x, float y, unsigned seat, float& u, float& v) {
    HandBox box;
    if (seat > 3 || !handBox(game, seat, box)) return false;
    const D3DXVECTOR2 screen = screenSize();
    const float px = x * screen.x, py = y * screen.y;
    const float width = box.right - box.left, height = box.bottom - box.top;
    switch (seat) {
    case 0: u = (px - box.left) / width; v = (box.bottom - py) / height; break;
    case 1: u = (px - box.left) / width; v = (py - box.top) / height; break;
    case 2: u = (py - box.top) / height; v = (px - box.left) / width; break;
    default: u = (py - box.top) / height; v = (box.right - px) / width; break;
    }
    return true;
}

bool handToScreenCoords(const GameKiv& game, float u, float v, unsigned seat, float& x, float& y) {
    if (seat > 3) {
        x = y = 0.0f;
        return true;
    }
    HandBox box;
    if (!handBox(game, seat, box)) return false;
    const D3DXVECTOR2 screen = screenSize();
    const float width = box.right - box.left, height = box.bottom - box.top;
    float px, py;
    switch (seat) {
    case 0: px = box.left + width * u; py = box.bottom - height * v; break;
    case 1: px = box.left + width * u; py = box.top + height * v; break;
    case 2: px = box.left + width * v; py = box.top + height * u; break;
    default: px = box.right - width * v; py = box.top + height * u; break;
    }
    x = px / screen.x;
    y = py / screen.y;
    return true;
}

MultiplayerControllerKiv::MultiplayerControllerKiv(RommeKiv& romme) : game(romme) {
    logBudget = kLogLinesPerWindow;
    game.undoCreated.connect(this, &MultiplayerControllerKiv::sendCreateUndo);
    game.undoUsed.connect(this, &MultiplayerControllerKiv::sendUseUndo);
    game.undoReset.connect(this, &MultiplayerControllerKiv::sendResetUndo);
    game.turnStarted.connect(this, &MultiplayerControllerKiv::onTurnStarted);
    game.roundOver.connect(this, &MultiplayerControllerKiv::onRoundOver);
}

MultiplayerControllerKiv::~MultiplayerControllerKiv() { detach(); }

void MultiplayerControllerKiv::attach(TCPRelaySocket* socket, bool host) {
    detach();
    gameSocket = socket;
    isHost = host;
    isOnline = socket != nullptr;
    disconnecting = false;
    inGame = false;
    game.setOnline(isOnline);
    game.setHost(host);
    if (socket) socket->onUserPacket.connect(this, &MultiplayerControllerKiv::onUserPaket);
}

void MultiplayerControllerKiv::detach() {
    if (gameSocket) gameSocket->onUserPacket.disconnect(this);
    gameSocket = nullptr;
    isOnline = false;
    inGame = false;
    tablePeers.clear();
    resendList.clear();
    brokenPeers.clear(); // a new session judges anew
    turnDigests.clear();
    differed = false;
}

std::string MultiplayerControllerKiv::ownPeerId() const { return gameSocket ? gameSocket->getPeerId() : std::string(); }

std::string MultiplayerControllerKiv::receiverId() const { return selectedServer; }

void MultiplayerControllerKiv::send(const RelayUserDatenPaket_OLD& packet) {
    // A guest whose host has gone (the lobby forgot it) has nobody to send to.
    if (!gameSocket || (!isHost && selectedServer.empty())) return;
    gameSocket->send(&packet, false, false);
}

void MultiplayerControllerKiv::drop(const char* reason, const std::string& sender) {
    ++dropped;
    if (logBudget <= 0) {
        ++suppressedLogs;
        return;
    }
    --logBudget;
    const std::string line = std::string("Online game: dropped a packet from ") + sender.substr(0, 12) + "...: " + reason;
    Logger::instance().write(100, LogLevel::Warning, std::wstring(line.begin(), line.end()) + L"\n");
}

LobbyPeerEntry* MultiplayerControllerKiv::findEntry(const std::string& peerId) {
    for (LobbyPeerEntry& entry : clientEntries)
        if (entry.peerId == peerId) return &entry;
    return nullptr;
}

bool MultiplayerControllerKiv::isTablePeer(const std::string& peerId) const {
    return std::find(tablePeers.begin(), tablePeers.end(), peerId) != tablePeers.end();
}

// The host hears only its clients, each under its own id; a client hears
// only its host, which may forward what another player of the table sent.
bool MultiplayerControllerKiv::acceptSender(const std::string& relaySender, const RelayUserDatenPaket_OLD& header) {
    // At a guest the host's forwards of a guest given up count as that guest's.
    if (std::find(brokenPeers.begin(), brokenPeers.end(), relaySender) != brokenPeers.end() ||
        (!isHost && std::find(brokenPeers.begin(), brokenPeers.end(), header.getSender()) != brokenPeers.end())) {
        drop("a peer that broke the rules", relaySender);
        return false;
    }
    if (isHost) {
        if (!findEntry(relaySender)) {
            drop("not a client of this table", relaySender);
            return false;
        }
        if (header.getSender() != relaySender) {
            drop("claims another sender", relaySender);
            return false;
        }
        return true;
    }
    if (selectedServer.empty() || relaySender != selectedServer) {
        drop("not this client's host", relaySender);
        return false;
    }
    // A chat line the host forwards may come from a guest this client does not
    // know yet (before the start): its sender only tells the own echo apart.
    if (header.getSender() != selectedServer && !isTablePeer(header.getSender()) &&
        header.getPacketType() != PaketString) {
        drop("names a sender outside the table", relaySender);
        return false;
    }
    return true;
}

void MultiplayerControllerKiv::onUserPaket(const std::string& sender, const RelayUserDatenPaket_OLD* header,
                                           const char* data, unsigned int length) {
    if (disconnecting || !header || !data || !isOnline) return;
    if (!acceptSender(sender, *header)) return;
    const int size = static_cast<int>(std::min<unsigned int>(length, 1u << 16));
    const int32_t type = header->getPacketType();
    // Packets only the host may send a client, and only a client the host.
    const bool fromHostOnly = type == PaketStartParams || type == PaketWaitMenu || type == PaketStartSignal ||
                              type == PaketNextRound;
    const bool toHostOnly = type == PaketLoadFinished || type == PaketAuswertungFertig;
    if ((fromHostOnly && (isHost || header->getSender() != selectedServer)) || (toHostOnly && !isHost)) {
        drop("a packet this machine does not take", sender);
        return;
    }
    switch (type) {
    case PaketString: {
        StringDatenPaketKiv packet;
        if (packet.read(data, size) < 0) return drop("short chat line", sender);
        packet.text = cleanChatText(packet.text);
        if (isHost || packet.getSender() != ownPeerId()) chatLine.emit(packet.text);
        if (isHost) forwardToOtherClients(packet, sender);
        break;
    }
    case PaketStartParams: {
        StartParamsDatenpaketKiv packet;
        if (packet.read(data, size) < 0) return drop("short start parameters", sender);
        if (!startParamsInRange(packet)) return drop("start parameters out of range", sender);
        applyStartParams(packet);
        break;
    }
    case PaketWaitMenu:
        waitMenuRequested.emit();
        break;
    case PaketLoadFinished:
        onLoadFinished(sender);
        break;
    case PaketStartSignal:
        if (game.getPlayerCount() == 0) return drop("start signal before the start parameters", sender);
        game.setRunning(true);
        inGame = true;
        playStarted.emit();
        break;
    case PaketKarte: {
        KartenDatenpaketKiv packet;
        if (packet.read(data, size) < 0) return drop("short card packet", sender);
        applyKartenPaket(packet, sender);
        break;
    }
    case PaketPlayer: {
        PlayerDatenPaketKiv packet;
        if (packet.read(data, size) < 0) return drop("short player data", sender);
        applyPlayerPaket(packet, sender);
        break;
    }
    case PaketCreateUndo: {
        // Only the player on turn undoes, and only back to its turn's start.
        if (!fromPlayerOnTurn(*header)) return drop("undo from a player not on turn", sender);
        if (game.getHistorySize() >= kMaxUndoPoints) return drop("too many undo points", sender);
        CreateUndoDatenPaketKiv packet;
        packet.read(data, size);
        if (isHost) forwardToOtherClients(packet, sender);
        game.createUndoPoint(true, true);
        break;
    }
    case PaketUseUndo:
    case PaketResetUndo: {
        UseUndoDatenPaketKiv packet; // both carry one index; the type stays the header's
        if (packet.read(data, size) < 0) return drop("short undo packet", sender);
        if (!fromPlayerOnTurn(*header)) return drop("undo from a player not on turn", sender);
        const int turnStart = game.getTurnUndoBase() - 1;
        if (packet.undoIndex != turnStart || turnStart < 0 || turnStart >= game.getHistorySize())
            return drop("undo index other than the turn's start", sender);
        if (isHost) forwardToOtherClients(packet, sender);
        applyUndo(type, packet.undoIndex);
        break;
    }
    case PaketAuswertungFertig:
        onEvaluationDone(sender);
        break;
    case PaketTableCheck: {
        TableCheckPaketKiv packet;
        if (packet.read(data, size) < 0) return drop("short table check", sender);
        onTableCheck(packet, sender);
        break;
    }
    case PaketNextRound: {
        NextRoundPaketKiv packet;
        if (packet.read(data, size) < 0) return drop("short next round", sender);
        if (game.getPlayerCount() == 0) return drop("next round before the start parameters", sender);
        onNextRound(packet.seed);
        break;
    }
    default:
        drop("unknown packet type", sender);
        break;
    }
}

bool MultiplayerControllerKiv::fromPlayerOnTurn(const RelayUserDatenPaket_OLD& header) const {
    const PlayerKiv* onTurn = game.getCurrentPlayer();
    return onTurn && onTurn->isRemote() && !header.getSender().empty() && onTurn->getPeerId() == header.getSender();
}

// Applied straight to the game: its undo signals stay quiet, nothing goes back.
void MultiplayerControllerKiv::applyUndo(int type, int32_t index) {
    if (type == PaketUseUndo) game.useUndo(index);
    else game.resetUndo(index);
}

void MultiplayerControllerKiv::forwardToOtherClients(const RelayUserDatenPaket_OLD& packet, const std::string& sender) {
    if (!isOnline || !isHost || !gameSocket) return;
    std::unique_ptr<RelayBaseDatenpaket_OLD> copy(packet.clone());
    for (const LobbyPeerEntry& entry : clientEntries) {
        if (entry.peerId == sender) continue;
        copy->setReceiver(entry.peerId);
        gameSocket->send(copy.get(), false, false);
    }
}

// ------------------------------------------------------------ start and rounds

bool MultiplayerControllerKiv::startParamsInRange(const StartParamsDatenpaketKiv& packet) const {
    const StartRules& rules = packet.rules;
    auto within = [](int32_t value, int32_t low, int32_t high) { return value >= low && value <= high; };
    if (!within(rules.anzDecks, 1, 2) || !within(rules.anzJoker, 0, 10) || !within(rules.anzStartkarten, 5, 20) ||
        !within(rules.minSizeStapelTisch, 2, 5) || !within(rules.minPunkteFuerRaus, 0, 42) ||
        !within(rules.spielerOeffner, 0, 2) || !within(rules.rankLow, 0, 12) || !within(rules.rankHigh, rules.rankLow, 12) ||
        !within(rules.suitLow, 0, 3) || !within(rules.suitHigh, rules.suitLow, 3))
        return false;
    if (!within(packet.humanPlayers, 0, kMaxPlayers) || !within(packet.computerPlayers, 0, kMaxPlayers) ||
        !within(packet.humanPlayers + packet.computerPlayers, 2, kMaxPlayers))
        return false;
    // This machine is exactly one of the human players.
    int own = 0;
    for (int i = 0; i < kMaxPlayers; ++i)
        if (packet.isYou[static_cast<size_t>(i)]) {
            if (i >= packet.humanPlayers) return false;
            ++own;
        }
    return own == 1;
}

void MultiplayerControllerKiv::connectPlayers() {
    for (int i = 0; i < game.getPlayerCount(); ++i) {
        PlayerKiv* player = game.getPlayer(i);
        player->playerChanged.disconnect(this);
        player->playerChanged.connect(this, &MultiplayerControllerKiv::sendPlayerDaten);
        player->setNetPlayer(true);
        player->setHandVisibilityMode(1);
    }
}

void MultiplayerControllerKiv::restartCardSync() {
    resendList = game.getKarten();
    resendIndex = 0;
    resendTimer = 0.0f;
    game.clearChangedKarten();
}

bool MultiplayerControllerKiv::startGame(uint32_t seed, const std::wstring& ownName, ProfilKiv* profile) {
    const int clients = static_cast<int>(clientEntries.size());
    if (!isHost || !gameSocket || clients == 0 || clients > kMaxPlayers - 1) return false;
    for (LobbyPeerEntry& entry : clientEntries) entry.loaded = entry.evaluationDone = false;
    game.clearRoundStarted();
    game.setHost(true);
    game.setOnline(true);
    game.createPlayers(clients + 1, 0);
    connectPlayers();
    tablePeers.clear();
    for (int i = 0; i < game.getPlayerCount(); ++i) {
        PlayerKiv* player = game.getPlayer(i);
        player->setRemote(i != 0);
        if (i == 0) {
            if (profile) player->setProfil(profile);
            player->setName(cleanChatText(ownName));
            player->setPeerId(ownPeerId());
        } else {
            const LobbyPeerEntry& entry = clientEntries[static_cast<size_t>(i - 1)];
            player->setName(cleanChatText(entry.name));
            player->setPeerId(entry.peerId);
        }
        tablePeers.push_back(player->getPeerId());
    }
    onlineSpielParams.STARTSPIELER_SITZ = static_cast<int>(kissRandom() & 3);
    const std::vector<PlayerKiv*> players = [&] {
        std::vector<PlayerKiv*> list;
        for (int i = 0; i < game.getPlayerCount(); ++i) list.push_back(game.getPlayer(i));
        return list;
    }();
    for (size_t i = 0; i < clientEntries.size(); ++i) {
        StartParamsDatenpaketKiv packet(ownPeerId(), clientEntries[i].peerId, players, onlineSpielParams);
        packet.isYou[i + 1] = 1;
        packet.seed = static_cast<int32_t>(seed);
        send(packet);
    }
    game.setGameParams(onlineSpielParams);
    kissSeed(seed);
    game.newRound(true);
    restartCardSync();
    awaitingLoads = true;
    inGame = false;
    return true;
}

void MultiplayerControllerKiv::applyStartParams(const StartParamsDatenpaketKiv& packet) {
    game.clearRoundStarted();
    game.setHost(false);
    game.setOnline(true);
    game.createPlayers(packet.humanPlayers, packet.computerPlayers);
    packet.copyRulesTo(onlineSpielParams);
    game.setGameParams(onlineSpielParams);
    connectPlayers();
    tablePeers.clear();
    for (int i = 0; i < game.getPlayerCount() && i < kMaxPlayers; ++i) {
        PlayerKiv* player = game.getPlayer(i);
        player->setName(cleanChatText(packet.names[static_cast<size_t>(i)]));
        player->setPeerId(packet.peerIds[static_cast<size_t>(i)]);
        player->setRemote(packet.isYou[static_cast<size_t>(i)] == 0);
        if (!packet.peerIds[static_cast<size_t>(i)].empty()) tablePeers.push_back(packet.peerIds[static_cast<size_t>(i)]);
    }
    game.arrangeSeats();
    // Seeded right before the deal, so host and client deal alike.
    kissSeed(static_cast<uint32_t>(packet.seed));
    game.newRound(true);
    game.setRoundStarted();
    applyStyleBaseValues();
    game.setRunning(true);
    restartCardSync();
    inGame = false;
    startApplied.emit();
    send(LoadFinishedDatenpaketKiv(ownPeerId(), receiverId()));
}

void MultiplayerControllerKiv::startPlay() {
    awaitingLoads = false;
    send(StartSignalDatenpaketKiv(ownPeerId(), std::string()));
    game.setRoundStarted();
    applyStyleBaseValues();
    game.setRunning(true);
    inGame = true;
    playStarted.emit();
}

// Each client reports once per round; a repeated report never restarts play.
void MultiplayerControllerKiv::onLoadFinished(const std::string& sender) {
    LobbyPeerEntry* entry = findEntry(sender);
    if (!entry || entry->loaded) return drop("a loading report counted already", sender);
    entry->loaded = true;
    for (const LobbyPeerEntry& other : clientEntries)
        if (!other.loaded) return;
    if (awaitingLoads) startPlay();
}

// The winner's report can arrive in the same pass as the last move, before
// the host's own round end opens the evaluation: it still counts. Reports
// are cleared when the next round is dealt.
void MultiplayerControllerKiv::beginEvaluation() {
    if (!isHost) return;
    evaluationsPending.emit(static_cast<int>(std::count_if(clientEntries.begin(), clientEntries.end(),
                                                           [](const LobbyPeerEntry& e) { return !e.evaluationDone; })));
}

void MultiplayerControllerKiv::finishEvaluation() {
    if (gameSocket && !isHost) send(AuswertungFertigPaketKiv(ownPeerId(), receiverId()));
    waitMenuRequested.emit();
}

void MultiplayerControllerKiv::onEvaluationDone(const std::string& sender) {
    LobbyPeerEntry* entry = findEntry(sender);
    if (!entry || entry->evaluationDone) return drop("an evaluation report counted already", sender);
    entry->evaluationDone = true;
    const int pending = static_cast<int>(std::count_if(clientEntries.begin(), clientEntries.end(),
                                                       [](const LobbyPeerEntry& e) { return !e.evaluationDone; }));
    evaluationsPending.emit(pending);
}

bool MultiplayerControllerKiv::startNextRound(uint32_t seed) {
    if (!isHost || !gameSocket) return false;
    for (const LobbyPeerEntry& entry : clientEntries)
        if (!entry.evaluationDone) return false;
    for (LobbyPeerEntry& entry : clientEntries) entry.loaded = entry.evaluationDone = false;
    send(NextRoundPaketKiv(ownPeerId(), std::string(), static_cast<int32_t>(seed), game.hasOpenerIndex() ? 1 : 0));
    game.clearRoundStarted();
    kissSeed(seed);
    game.newRound(false);
    restartCardSync();
    awaitingLoads = true;
    inGame = false;
    return true;
}

void MultiplayerControllerKiv::onNextRound(int32_t seed) {
    game.clearRoundStarted();
    kissSeed(static_cast<uint32_t>(seed));
    game.newRound(false);
    game.setRoundStarted();
    applyStyleBaseValues();
    game.setRunning(true);
    restartCardSync();
    inGame = false;
    send(LoadFinishedDatenpaketKiv(ownPeerId(), receiverId()));
}

// ------------------------------------------------------------ senders

void MultiplayerControllerKiv::update(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) seconds = 0.0f;
    logWindow += seconds;
    if (logWindow >= kLogWindowSeconds) {
        logWindow = 0.0f;
        logBudget = kLogLinesPerWindow;
        if (suppressedLogs > 0) {
            const std::wstring line = L"Online game: " + std::to_wstring(suppressedLogs) + L" more packets dropped";
            Logger::instance().write(100, LogLevel::Warning, line + L"\n");
            suppressedLogs = 0;
        }
    }
    if (!isOnline) return;
    sendTimer -= seconds;
    sendKartenPakete(false);
    if (!isHost) return;
    resendTimer -= seconds;
    if (resendTimer < 0.0f && !resendList.empty()) {
        resendTimer = resendInterval;
        const D3DXVECTOR2 screen = screenSize();
        for (int i = 0; i < cardsPerResend; ++i) {
            resendIndex %= static_cast<int>(resendList.size());
            KartenDatenpaketKiv packet(ownPeerId(), std::string(), *resendList[static_cast<size_t>(resendIndex)], screen.x,
                                       screen.y);
            packet.setFlag(0);
            send(packet);
            ++resendIndex;
        }
    }
}

void MultiplayerControllerKiv::sendKartenPakete(bool force) {
    if (!isOnline || !gameSocket) return;
    std::vector<KarteKiv*>* changed = game.getChangedKarten();
    if (!(sendTimer < 0.0f || force)) return;
    const std::vector<KarteKiv*> waiting = *changed;
    if (waiting.empty()) return;
    sendTimer = sendInterval;
    const D3DXVECTOR2 screen = screenSize();
    for (size_t i = 0; (static_cast<int>(i) < cardsPerSend || force) && i < waiting.size(); ++i) {
        send(KartenDatenpaketKiv(ownPeerId(), receiverId(), *waiting[i], screen.x, screen.y));
        eraseKartenFromList(*changed, waiting[i], false);
    }
}

void MultiplayerControllerKiv::sendPlayerDaten(PlayerKiv& player) {
    if (!gameSocket) return;
    sendKartenPakete(true);
    send(PlayerDatenPaketKiv(ownPeerId(), receiverId(), player));
}

void MultiplayerControllerKiv::sendCreateUndo(GameKiv&) {
    if (isOnline && gameSocket) send(CreateUndoDatenPaketKiv(ownPeerId(), receiverId()));
}

void MultiplayerControllerKiv::sendUseUndo(GameKiv&, const int& index) {
    if (isOnline && gameSocket) send(UseUndoDatenPaketKiv(ownPeerId(), receiverId(), index));
}

void MultiplayerControllerKiv::sendResetUndo(GameKiv&, const int& index) {
    if (isOnline && gameSocket) send(ResetUndoDatenPaketKiv(ownPeerId(), receiverId(), index));
}

std::wstring MultiplayerControllerKiv::cleanChatText(const std::wstring& text) {
    std::wstring clean = withoutControls(text);
    std::wstring out;
    size_t run = 0;
    for (wchar_t c : clean) {
        run = c == L'@' ? run + 1 : 0;
        if (run < 10) out.push_back(c);
    }
    return out;
}

bool MultiplayerControllerKiv::sendChatNachricht(const std::wstring& typed) {
    // Control keys (a Return) are no text: a line of nothing else, or of blanks, is not sent.
    const std::wstring text = withoutControls(typed);
    if (!gameSocket || text.find_first_not_of(L' ') == std::wstring::npos || text == L"_") return false;
    const std::wstring line = cleanChatText(relayToWide(gameSocket->getName()) + L": " + text)
                                  .substr(0, StringDatenPaketKiv::kMaxText);
    chatLine.emit(line);
    if (isHost) send(StringDatenPaketKiv(ownPeerId(), std::string(), line));
    else if (!selectedServer.empty()) send(StringDatenPaketKiv(ownPeerId(), selectedServer, line));
    return true;
}

bool MultiplayerControllerKiv::sendChatTo(const std::string& peerId, const std::wstring& text) {
    if (!isOnline || !isHost || !gameSocket || peerId.empty() || !findEntry(peerId)) return false;
    const std::wstring line = cleanChatText(text).substr(0, StringDatenPaketKiv::kMaxText);
    if (line.empty()) return false;
    send(StringDatenPaketKiv(ownPeerId(), peerId, line));
    return true;
}

// ------------------------------------------------------------ card mirroring

void MultiplayerControllerKiv::setKartenPaketVertical(KartenDatenpaketKiv& packet) const {
    KartenZustand& card = packet.card;
    if (card.marked || card.ownerId < 0 || card.ownerId >= game.getPlayerCount()) return;
    const PlayerKiv* owner = game.findPlayerById(card.ownerId);
    if (!owner) return;
    card.vertical = owner->getSeat() == 2 || owner->getSeat() == 3 ? 1 : 0;
}

void MultiplayerControllerKiv::mapKartenPaketToLocalSeat(KartenDatenpaketKiv& packet) const {
    KartenZustand& card = packet.card;
    if (card.marked || card.ownerId < 0 || card.ownerId >= game.getPlayerCount()) return;
    const PlayerKiv* owner = game.findPlayerById(card.ownerId);
    if (!owner) return;
    // A client's own cards come as they lie on its screen, at its seat 0;
    // the host's packets carry its layout, where player k sits at seat k.
    const unsigned from = isHost ? 0u : static_cast<unsigned>(card.ownerId);
    if (from > 3) return;
    float u, v, x, y;
    if (!screenToHandCoords(game, card.targetX, card.targetY, from, u, v)) return;
    if (!handToScreenCoords(game, u, v, static_cast<unsigned>(owner->getSeat()), x, y)) return;
    card.targetX = clampFraction(x);
    card.targetY = clampFraction(y);
}

// Whose cards a packet may change. The packet's first sender speaks for its
// own player; the host also for the computer players it runs. A player
// arranges its own hand at any time; the shared cards (stock, discard pile,
// table melds) move only on its turn, another player's cards never. Undo
// online leaves the off-turn players' cards alone, which holds only while
// nobody else can have touched them.
bool MultiplayerControllerKiv::speaksFor(const std::string& origin, const PlayerKiv& player) const {
    if (origin.empty()) return false;
    if (player.getPeerId() == origin) return true;
    const std::string& hostId = isHost ? ownPeerId() : selectedServer;
    return origin == hostId && !player.isHuman();
}

// Only the player this machine has on turn: an undo of that turn restores
// the shared cards, so nobody else may have moved them meanwhile.
bool MultiplayerControllerKiv::onTurn(const std::string& origin) const {
    const PlayerKiv* current = game.getCurrentPlayer();
    return current && speaksFor(origin, *current);
}

const char* MultiplayerControllerKiv::refuseCardChange(const std::string& origin, const KartenZustand& state,
                                                       const KarteKiv& card, const KarteKiv* prev,
                                                       const KarteKiv* next) const {
    const bool turn = onTurn(origin);
    auto mayTouch = [&](int ownerId) {
        if (ownerId < 0) return turn;
        const PlayerKiv* owner = game.findPlayerById(ownerId);
        return owner && speaksFor(origin, *owner);
    };
    if (!mayTouch(card.getOwnerId())) return "a card the sender may not move";
    if (!mayTouch(state.ownerId)) return "a card given to another player";
    // Linking changes both neighbours, and unlinking the old ones.
    const KarteKiv* const neighbours[] = {prev, next, card.getPrevKarte(), card.getNextKarte()};
    for (const KarteKiv* neighbour : neighbours)
        if (neighbour && neighbour != &card && !mayTouch(neighbour->getOwnerId()))
            return "links to a card the sender may not move";
    if (!turn && (state.marked || card.isMarked())) return "a meld mark off turn";
    return nullptr;
}

void MultiplayerControllerKiv::applyKartenPaket(const KartenDatenpaketKiv& received, const std::string& sender) {
    const PlayerKiv* local = game.findLocalNetPlayer();
    if (!local) return drop("card before this machine has a player", sender);
    // A machine is the only one that moves its own player's cards.
    if (received.card.ownerId == local->getPlayerId()) return;
    KarteKiv* card = game.findKarteById(received.card.cardId);
    if (!card) return drop("unknown card id", sender);
    // -1 is nobody's, -2 a finished meld's.
    const int32_t ownerId = received.card.ownerId;
    if (ownerId != -1 && ownerId != -2 && !game.findPlayerById(ownerId)) return drop("unknown owner id", sender);
    KartenstapelKiv* pile = received.card.pileId == -1 ? nullptr : game.findStapelById(received.card.pileId);
    if (received.card.pileId != -1 && !pile) return drop("unknown pile id", sender);
    // A hand pile holds its player's cards only; the shared piles nobody's.
    if (pile) {
        const PlayerKiv* handOwner = nullptr;
        for (int i = 0; i < game.getPlayerCount(); ++i)
            if (game.getPlayer(i)->getHandPile() == pile) handOwner = game.getPlayer(i);
        if (handOwner ? ownerId != handOwner->getPlayerId() : ownerId >= 0)
            return drop("owner and pile disagree", sender);
    }

    KarteKiv* prevCard = received.card.prevCardId == -1 ? nullptr : game.findKarteById(received.card.prevCardId);
    KarteKiv* nextCard = received.card.nextCardId == -1 ? nullptr : game.findKarteById(received.card.nextCardId);
    catchUpTurn(received.getSender());
    if (const char* refusal = refuseCardChange(received.getSender(), received.card, *card, prevCard, nextCard))
        return drop(refusal, sender);
    if (const char* illegal = refusePlay(received.card, *card)) return breakPeer(illegal, sender, received.getSender());
    if (drawPile(pileIdOf(*card)) && received.card.pileId != pileIdOf(*card)) drawnThisTurn = card->getId();
    if (received.card.pileId == kDiscardPile && pileIdOf(*card) != kDiscardPile) discardedThisTurn = true;

    KartenDatenpaketKiv copy(received);
    copy.card.targetX = clampFraction(copy.card.targetX);
    copy.card.targetY = clampFraction(copy.card.targetY);
    mapKartenPaketToLocalSeat(copy);
    setKartenPaketVertical(copy);
    if (isHost) forwardToOtherClients(copy, sender);

    const float speed = arrangeSpeed();
    const KartenZustand& state = copy.card;
    KartenstapelKiv* touched = nullptr;
    if (pile) {
        pile->addKarte(card);
        pile->layoutKarten(speed);
        touched = pile;
    } else if (KartenstapelKiv* old = card->getStapel()) {
        old->removeKarte(card);
        touched = old;
    }
    KarteKiv* prev = prevCard;
    KarteKiv* next = nextCard;
    if (prev == card) prev = nullptr;
    if (next == card) next = nullptr;
    // A neighbour still in a pile here comes with its own packet: linked now,
    // it would tear its pile's chain, and taking it out later would stitch
    // the pile to this card.
    const bool waitsForNeighbour = (prev && prev->getStapel()) || (next && next->getStapel());
    if (prev && prev->getStapel()) prev = nullptr;
    if (next && next->getStapel()) next = nullptr;
    // A pile links its cards in its own order: the sender's order of a hand
    // pile is its screen's, and its links would tie the pile's chain in knots.
    if (!pile && (card->getPrevKarte() != prev || card->getNextKarte() != next)) {
        card->unlink();
        // Links that would close a ring keep only the card's left side.
        if (closesRing(prev, next, game.karteList().size())) {
            drop("card links that close a ring", sender);
            next = nullptr;
        }
        card->linkBetween(prev, next);
    }
    if (touched) touched->layoutKarten(speed);

    card->setOwnerId(state.ownerId, false);
    // Who took the card last, as taking it on its own machine records: the
    // first meld counts the melds of the cards a player held.
    if (state.ownerId >= 0)
        if (PlayerKiv* holder = game.findPlayerById(state.ownerId)) card->setHolder(holder);
    card->setVertical(state.vertical != 0);
    card->setFaceUp(state.faceUp != 0, false);
    card->setMarked(state.marked != 0, false);
    card->setGroupDistance(state.groupDistance, false);
    card->setFaceUpFlag(state.marked != 0 || state.pileId == 200);
    if (state.marked && !waitsForNeighbour)
        if (const char* illegal = refuseLaidMeld(*card)) return breakPeer(illegal, sender, received.getSender());

    const D3DXVECTOR2 screen = screenSize();
    float targetX = state.targetX * screen.x, targetY = state.targetY * screen.y;
    const PlayerKiv* owner = state.ownerId >= 0 && state.ownerId < game.getPlayerCount()
                                 ? game.findPlayerById(state.ownerId)
                                 : nullptr;
    if (!state.marked && owner) {
        const IntRect bounds = card->getBounds(true, false);
        const float width = static_cast<float>(bounds.right - bounds.left);
        const float height = static_cast<float>(bounds.bottom - bounds.top);
        const FloatRectLRTB& hand = owner->getHandRect();
        switch (owner->getSeat()) {
        case 0: targetY = std::max(targetY, std::trunc(hand.top) + 0.5f * height); break;
        case 1: targetY = std::min(targetY, std::trunc(hand.bottom) - 0.5f * height); break;
        case 2: targetX = std::min(targetX, std::trunc(hand.right) - 0.5f * width); break;
        case 3: targetX = std::max(targetX, std::trunc(hand.left) + 0.5f * width); break;
        default: break;
        }
    }
    if (!std::isfinite(targetX) || !std::isfinite(targetY)) return;
    card->setMoveTarget({targetX, targetY}, speed);
    card->layoutGroup(false, speed);
}

// ------------------------------------------------------------ the rules of a turn

void MultiplayerControllerKiv::catchUpTurn(const std::string& origin) {
    // A machine that is slow to pass on a finished turn catches up first: the
    // next player's moves come only after that turn has ended.
    if (!onTurn(origin) && game.getCurrentPlayer() && game.getCurrentPlayer()->isTurnFinished(false) &&
        !game.isRoundOver())
        game.update(0.0f);
}

void MultiplayerControllerKiv::onTurnStarted(GameKiv&) {
    const std::vector<KarteKiv*>& cards = game.karteList();
    turnStart.assign(cards.size(), TurnStartCard{});
    for (const KarteKiv* card : cards)
        if (card->getId() >= 0 && static_cast<size_t>(card->getId()) < turnStart.size())
            turnStart[static_cast<size_t>(card->getId())] = {card->getOwnerId(), pileIdOf(*card), card->isMarked()};
    turnStartDiscard.clear();
    if (const KartenstapelKiv* discard = game.getDiscardPile())
        for (const KarteKiv* card : discard->karteList()) turnStartDiscard.push_back(card->getId());
    const auto* current = dynamic_cast<const RommePlayerKiv*>(game.getCurrentPlayer());
    turnStartOut = current && current->hasComeOut();
    drawnThisTurn = -1;
    discardedThisTurn = false;
    firstMeldSeen = false;
    // A deal that used up every card leaves the opener nothing to draw.
    nothingToDraw = (!game.getStock() || !game.getStock()->getTopKarte()) &&
                    (!game.getDiscardPile() || !game.getDiscardPile()->getTopKarte());
    recordDigest(game.getTurnUndoBase());
}

void MultiplayerControllerKiv::onRoundOver(GameKiv&, std::vector<PlayerKiv*>) { recordDigest(TableCheckPaketKiv::kRoundOver); }

void MultiplayerControllerKiv::recordDigest(int32_t turn) {
    if (!isOnline) return;
    const TurnDigest entry{game.getRoundNumber(), turn, tableDigest(game)};
    std::erase_if(turnDigests, [&](const TurnDigest& kept) { return kept.round == entry.round && kept.turn == turn; });
    turnDigests.push_back(entry);
    if (turnDigests.size() > 8) turnDigests.erase(turnDigests.begin());
    if (!isHost || !gameSocket) return;
    TableCheckPaketKiv packet(ownPeerId(), std::string(), TableCheckPaketKiv::Digest);
    packet.round = entry.round;
    packet.turn = entry.turn;
    packet.digest = entry.digest;
    send(packet);
}

// Everything the host did before it sent the digest has reached this guest
// before it: a guest that has not come as far after its own frame, or whose
// table then is another, plays another game.
void MultiplayerControllerKiv::checkDigest(const TableCheckPaketKiv& packet, const std::string& sender) {
    if (differed || game.getPlayerCount() == 0) return;
    auto find = [&] {
        return std::find_if(turnDigests.begin(), turnDigests.end(), [&](const TurnDigest& entry) {
            return entry.round == packet.round && entry.turn == packet.turn;
        });
    };
    auto reached = [&] {
        if (game.getRoundNumber() != packet.round) return game.getRoundNumber() > packet.round;
        if (packet.turn == TableCheckPaketKiv::kRoundOver) return game.isRoundOver();
        return game.getTurnUndoBase() >= packet.turn;
    };
    if (!reached() && game.getCurrentPlayer() && game.getCurrentPlayer()->isTurnFinished(false) && !game.isRoundOver())
        game.update(0.0f);
    const auto known = find();
    // A turn passed longer ago than is kept says nothing.
    if (known != turnDigests.end() ? known->digest == packet.digest : reached()) return;
    differed = true;
    const std::string line = "Online game: this table is not the host's (round " + std::to_string(packet.round) +
                             ", turn " + std::to_string(packet.turn) + ")";
    Logger::instance().write(100, LogLevel::Warning, std::wstring(line.begin(), line.end()) + L"\n");
    send(TableCheckPaketKiv(ownPeerId(), receiverId(), TableCheckPaketKiv::Differs));
    tablesDiffer.emit(sender);
}

void MultiplayerControllerKiv::onTableCheck(const TableCheckPaketKiv& packet, const std::string& sender) {
    switch (packet.kind) {
    case TableCheckPaketKiv::Digest:
        if (isHost || packet.getSender() != selectedServer) return drop("a table digest not from the host", sender);
        checkDigest(packet, sender);
        break;
    case TableCheckPaketKiv::Differs:
        if (!isHost) return drop("a table report not for the host", sender);
        if (differed) return;
        differed = true;
        tablesDiffer.emit(sender);
        break;
    case TableCheckPaketKiv::TableEnds:
        if (isHost || packet.getSender() != selectedServer) return drop("a table end not from the host", sender);
        if (packet.reason < TableCheckPaketKiv::PlayerLost || packet.reason > TableCheckPaketKiv::PlayerLeft)
            return drop("a table end for no known reason", sender);
        tableEnding.emit(packet.reason, cleanChatText(packet.playerName));
        break;
    default:
        drop("an unknown table check", sender);
        break;
    }
}

void MultiplayerControllerKiv::sendTableEnds(int reason, const std::wstring& playerName) {
    if (!isOnline || !isHost || !gameSocket) return;
    TableCheckPaketKiv packet(ownPeerId(), std::string(), TableCheckPaketKiv::TableEnds);
    packet.reason = reason;
    packet.playerName = cleanChatText(playerName).substr(0, StringDatenPaketKiv::kMaxText);
    // Addressed one by one: the guests are let go right after, and a packet
    // for all would find none left when it leaves the queue.
    for (const LobbyPeerEntry& entry : clientEntries) {
        packet.setReceiver(entry.peerId);
        send(packet);
    }
}

std::wstring MultiplayerControllerKiv::playerNameOf(const std::string& peerId) const {
    for (int i = 0; i < game.getPlayerCount(); ++i)
        if (game.getPlayer(i)->getPeerId() == peerId) return game.getPlayer(i)->getName();
    for (const LobbyPeerEntry& entry : clientEntries)
        if (entry.peerId == peerId) return entry.name;
    return {};
}

const MultiplayerControllerKiv::TurnStartCard* MultiplayerControllerKiv::startOf(const KarteKiv& card) const {
    if (turnStart.size() != game.karteList().size() || card.getId() < 0 ||
        static_cast<size_t>(card.getId()) >= turnStart.size())
        return nullptr;
    return &turnStart[static_cast<size_t>(card.getId())];
}

// A card came off the stock or the discard pile this turn. The opener's draw
// at the deal is made on every machine alike, not sent, and the card may
// have gone on to the discard pile since.
bool MultiplayerControllerKiv::hasDrawnThisTurn() const {
    if (drawnThisTurn >= 0 || nothingToDraw) return true;
    for (const KarteKiv* card : game.karteList()) {
        const TurnStartCard* start = startOf(*card);
        if (start && drawPile(start->pileId) && pileIdOf(*card) != start->pileId) return true;
    }
    return false;
}

int MultiplayerControllerKiv::discardsThisTurn() const {
    int count = 0;
    if (const KartenstapelKiv* discard = game.getDiscardPile())
        for (const KarteKiv* card : discard->karteList()) {
            const TurnStartCard* start = startOf(*card);
            if (start && start->pileId != kDiscardPile) ++count;
        }
    return count;
}

// Only the changes the turn's owner may make at all reach this (see
// refuseCardChange); here they meet the rules of a turn.
const char* MultiplayerControllerKiv::refusePlay(const KartenZustand& state, const KarteKiv& card) const {
    const TurnStartCard* start = startOf(card);
    if (!start) return nullptr;
    const int32_t pileNow = pileIdOf(card);
    if (state.ownerId == -2 || state.pileId == kFinishedPile || card.getOwnerId() == -2 || pileNow == kFinishedPile)
        return "a card moved into or out of the finished melds";
    if (start->marked && start->ownerId == -1 && start->pileId == -1 &&
        (!state.marked || state.ownerId != -1 || state.pileId != -1))
        return "a card taken off the table";
    if (state.pileId == kStockPile && pileNow != kStockPile) return "a card put into the stock";
    const bool draws = drawPile(pileNow) && state.pileId != pileNow;
    if (draws) {
        if (card.getStapel()->getTopKarte() != &card) return "a card drawn from under a pile's top";
        if (hasDrawnThisTurn()) return "a second draw in one turn";
    }
    if (state.pileId == kDiscardPile && pileNow != kDiscardPile) {
        if (!draws && card.getOwnerId() < 0) return "a discard of a card the player does not hold";
        if (discardedThisTurn || discardsThisTurn() > 0) return "a second discard in one turn";
        if (!draws && !hasDrawnThisTurn()) return "a discard before the draw";
    }
    if (state.marked && !card.isMarked() && !draws) {
        if (card.getOwnerId() < 0) return "a card laid that the player does not hold";
        if (!hasDrawnThisTurn()) return "a card laid before the draw";
    }
    return nullptr;
}

bool MultiplayerControllerKiv::legalMeld(const std::vector<KarteKiv*>& group) const {
    const GameParams& rules = game.getGameParams();
    // The meld tests assign the jokers' values: what the table shows stays.
    std::vector<std::pair<int, int>> values;
    values.reserve(group.size());
    for (const KarteKiv* card : group) values.emplace_back(card->effectiveRank, card->effectiveSuit);
    bool isSet = false, isRunUp = false, isRunDown = false;
    const bool legal = checkMeld(group, isSet, isRunUp, isRunDown, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT,
                                 rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT, rules.ASS_MODUS, true) &&
                       rateMeldFullness(group, false, rules.SEQUENZEN_BEGRENZT) <= 1;
    for (size_t i = 0; i < group.size(); ++i) {
        group[i]->effectiveRank = values[i].first;
        group[i]->effectiveSuit = values[i].second;
    }
    return legal;
}

// A meld is judged when its last card has arrived, so that a peer cannot
// keep an illegal one on every table by never ending its turn. Only groups
// that hold a card laid this turn; a joker set free by an exchange lies
// alone until the player lays it again, which the turn's end judges.
const char* MultiplayerControllerKiv::refuseLaidMeld(KarteKiv& card) {
    if (!onTable(card)) return nullptr;
    std::vector<KarteKiv*> group;
    card.getGroupKarten(group);
    if (group.size() == 1 && group.front()->isJoker()) return nullptr;
    bool anyNew = false, allNew = true, anyJoker = false;
    for (const KarteKiv* member : group) {
        if (!onTable(*member)) return nullptr; // the rest is on its way
        const TurnStartCard* start = startOf(*member);
        const bool laid = start && !(start->marked && start->ownerId == -1 && start->pileId == -1);
        anyNew = anyNew || laid;
        allNew = allNew && laid;
        anyJoker = anyJoker || member->isJoker();
    }
    if (!anyNew) return nullptr;
    const GameParams& rules = game.getGameParams();
    // A joker set free by an exchange grows into a meld card by card: the
    // size of a group with a joker counts at the turn's end.
    if (static_cast<int>(group.size()) < rules.MIN_SIZE_STAPEL_TISCH && !anyJoker) return "a meld too small";
    if (!legalMeld(group)) return "a meld that is no set or run";
    if (allNew && (!anyJoker || rules.USE_JOKER_AT_START) &&
        group.front()->getMeldValue(true, rules.ASS_HOCHWERT, rules.ASS_UM_DIE_ECKE_NIEDRIG) >= rules.MIN_PUNKTE_FUER_RAUS)
        firstMeldSeen = true;
    return nullptr;
}

// The melds on the table after the turn: each made of table cards only,
// large enough and legal under the round's rules; each card laid was the
// player's or drawn this turn. Whether the player came out with them is
// reported for the first-meld rule.
const char* MultiplayerControllerKiv::refuseTable(const PlayerKiv& player, bool& laidOwn, bool& firstMeldReached) {
    const GameParams& rules = game.getGameParams();
    const std::vector<KarteKiv*>& cards = game.karteList();
    laidOwn = false;
    firstMeldReached = false;
    // The meld tests assign the jokers' values: what the table shows stays.
    std::vector<std::pair<int, int>> values;
    values.reserve(cards.size());
    for (const KarteKiv* card : cards) values.emplace_back(card->effectiveRank, card->effectiveSuit);
    struct Restore {
        const std::vector<KarteKiv*>& cards;
        const std::vector<std::pair<int, int>>& values;
        ~Restore() {
            for (size_t i = 0; i < cards.size(); ++i) {
                cards[i]->effectiveRank = values[i].first;
                cards[i]->effectiveSuit = values[i].second;
            }
        }
    } restore{cards, values};

    auto laidThisTurn = [&](const KarteKiv& card) {
        const TurnStartCard* start = startOf(card);
        return start && !(start->marked && start->ownerId == -1 && start->pileId == -1);
    };
    int newMeldsValue = 0;
    std::vector<KarteKiv*> group;
    for (KarteKiv* card : cards) {
        if (card->isMarked() && !onTable(*card)) return "a meld mark off the table";
        if (!onTable(*card)) continue;
        if (laidThisTurn(*card)) {
            // Only the top card can have left the piles: that is the draw.
            const TurnStartCard* start = startOf(*card);
            if (start->ownerId != player.getPlayerId() && !drawPile(start->pileId))
                return "a card laid that the player did not hold";
            laidOwn = true;
        }
        if (card->getPrevKarte()) continue; // each meld once, from its first card
        card->getGroupKarten(group);
        bool allNew = true, anyJoker = false;
        for (const KarteKiv* member : group) {
            if (!onTable(*member)) return "a meld linked to a card off the table";
            allNew = allNew && laidThisTurn(*member);
            anyJoker = anyJoker || member->isJoker();
        }
        if (static_cast<int>(group.size()) < rules.MIN_SIZE_STAPEL_TISCH) return "a meld too small";
        bool isSet = false, isRunUp = false, isRunDown = false;
        if (!checkMeld(group, isSet, isRunUp, isRunDown, rules.MEHR_JOKER_ALS_REINE_KARTEN_ERLAUBT,
                       rules.AUFEINANDERFOLGENDE_JOKER_ERLAUBT, rules.ASS_MODUS, true) ||
            rateMeldFullness(group, false, rules.SEQUENZEN_BEGRENZT) > 1)
            return "a meld that is no set or run";
        if (!allNew || (anyJoker && !rules.USE_JOKER_AT_START)) continue;
        const int value = card->getMeldValue(true, rules.ASS_HOCHWERT, rules.ASS_UM_DIE_ECKE_NIEDRIG);
        newMeldsValue += value;
        if (rules.ERSTMELDUNG_MIT_EINEM_STAPEL ? value >= rules.MIN_PUNKTE_FUER_RAUS
                                               : newMeldsValue >= rules.MIN_PUNKTE_FUER_RAUS)
            firstMeldReached = true;
    }
    return nullptr;
}

const char* MultiplayerControllerKiv::refuseTurnEnd(const PlayerKiv& player, const PlayerFlags& flags) {
    if (turnStart.size() != game.karteList().size()) return nullptr; // no turn seen yet
    const GameParams& rules = game.getGameParams();
    if (!flags.hasDrawn || !hasDrawnThisTurn()) return "a turn ended without a draw";
    const KartenstapelKiv* discardPile = game.getDiscardPile();
    const KarteKiv* top = discardPile ? discardPile->getTopKarte() : nullptr;
    const bool thrownBack = discardsThisTurn() == 0 && top && top->getId() == drawnThisTurn &&
                            !turnStartDiscard.empty() && turnStartDiscard.back() == drawnThisTurn;
    if (discardsThisTurn() != 1 && !thrownBack) return "a turn ended without exactly one discard";
    const TurnStartCard* topStart = top ? startOf(*top) : nullptr;
    if (!top || (!thrownBack && (!topStart || topStart->pileId == kDiscardPile)))
        return "a turn ended with another card on the discard pile";
    // Counted afresh: the player's list is gathered once a frame, the packets came since.
    const bool stillHolds = std::any_of(game.karteList().begin(), game.karteList().end(),
                                        [&](const KarteKiv* card) { return card->getOwnerId() == player.getPlayerId(); });
    if (top->isJoker() && !rules.JOKER_ABWERFEN_ERLAUBT && stillHolds) return "a joker discarded";
    bool laidOwn = false, firstMeldReached = false;
    if (const char* refusal = refuseTable(player, laidOwn, firstMeldReached)) return refusal;
    if (!turnStartOut && laidOwn && !firstMeldReached && !firstMeldSeen) return "a first meld below the minimum";
    if (!turnStartOut && !laidOwn && flags.hasComeOut) return "came out without a meld";
    return nullptr;
}

void MultiplayerControllerKiv::applyPlayerPaket(const PlayerDatenPaketKiv& packet, const std::string& sender) {
    PlayerKiv* player = game.findPlayerById(packet.playerId);
    if (!player) return drop("unknown player id", sender);
    if (!speaksFor(packet.getSender(), *player)) return breakPeer("turn data for a player the sender does not play", sender, packet.getSender());
    catchUpTurn(packet.getSender());
    const PlayerFlags flags = packet.flags();
    PlayerFlags now;
    player->saveFlags(now);
    if (player != game.getCurrentPlayer() || game.isRoundOver()) {
        // Off turn nothing of a turn changes.
        if (flags.hasDrawn != now.hasDrawn || flags.hasComeOut != now.hasComeOut ||
            flags.turnFinished != now.turnFinished)
            return breakPeer("turn data out of turn", sender, packet.getSender());
        return;
    }
    if (flags.hasDrawn && !now.hasDrawn && !hasDrawnThisTurn()) return breakPeer("a draw claimed without a card", sender, packet.getSender());
    // Coming out over several melds is reported once they lie on the table:
    // what they reach then counts, whatever is laid onto them later.
    if (flags.hasComeOut && !now.hasComeOut && !turnStartOut && turnStart.size() == game.karteList().size()) {
        bool laidOwn = false, reached = false;
        if (!refuseTable(*player, laidOwn, reached) && laidOwn && reached) firstMeldSeen = true;
    }
    if (flags.turnFinished && !now.turnFinished)
        if (const char* illegal = refuseTurnEnd(*player, flags)) return breakPeer(illegal, sender, packet.getSender());
    player->loadFlags(flags);
    if (isHost) forwardToOtherClients(packet, sender);
}

// The turn of a player the peer plays is taken back to its start, so the
// table holds only legal melds when the program lets the peer go.
// The peer given up is the one that made the move: at a guest a move the
// host forwarded from another guest is that guest's, not the host's.
void MultiplayerControllerKiv::breakPeer(const char* reason, const std::string& sender, const std::string& origin) {
    ++dropped;
    const std::string& culprit = !isHost && isTablePeer(origin) && origin != ownPeerId() ? origin : sender;
    const std::string line = std::string("Online game: a move against the rules from ") + culprit.substr(0, 12) +
                             "...: " + reason + "; the peer is given up";
    Logger::instance().write(100, LogLevel::Warning, std::wstring(line.begin(), line.end()) + L"\n");
    if (std::find(brokenPeers.begin(), brokenPeers.end(), culprit) != brokenPeers.end()) return;
    brokenPeers.push_back(culprit);
    const int turnStartIndex = game.getTurnUndoBase() - 1;
    if (onTurn(origin) && turnStartIndex >= 0 && turnStartIndex < game.getHistorySize()) {
        game.useUndo(turnStartIndex);
        // The other guests take the turn back too: they may have seen some of it.
        if (isHost) forwardToOtherClients(UseUndoDatenPaketKiv(origin, std::string(), turnStartIndex), sender);
    }
    peerBroken.emit(culprit);
}
