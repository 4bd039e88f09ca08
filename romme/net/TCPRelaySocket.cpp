/*
 * Carries game packets over the relay connection and runs both ends of a table: the host's list of
 * clients and the client's single host. Outgoing packets are copied into queue_, and update()
 * hands them to the role's sendNow() once the relay has authenticated this peer. Incoming bytes
 * reach onRelayedData(), which reads the header, passes this game's connection packets to the role
 * and emits the packet signals. Both roles share the keep-alive, latency and clock code. Relayed
 * data is handled only after connect() has hooked up its slot, and queued packets and keep-alives
 * move only while update() keeps being called.
 */
#include "TCPRelaySocket.h"

#include "Engine.h"
#include "VelkorClock.h"

#include <cmath>

namespace Velkor {

namespace {
double realTime() { return VelkorEngine::instance().getPerfTimer().getRealTime(); }
// A clock value from a peer is taken only when it is a plausible time.
constexpr double kLatestPlausibleSeconds = 1.0e9;
} // namespace

// Both times start at the present, so a new peer gets its full ping and silence intervals. Left at
// 0, its age would be the whole tick count, and keepAlive() could report it silent at once.
RelayPeer::RelayPeer(std::string id) : peerId(std::move(id)) {
    lastHeard = lastPing = platform::tickCount();
}

// ------------------------------------------------------------ TCPRelaySocket

TCPRelaySocket::TCPRelaySocket(const std::string& peerId, const std::string& name, bool host, const RelayGameInfo* gameInfo)
    : TCPRelayClient(peerId, name, host, 3) {
    if (gameInfo) gameInfo_ = *gameInfo;
}

TCPRelaySocket::~TCPRelaySocket() = default;

void TCPRelaySocket::connect(const std::string& address, int port) {
    // The slot is removed before it is added, so a second connect() does not deliver each packet
    // twice.
    onDataReceived.disconnect(this);
    onDataReceived.connect(this, &TCPRelaySocket::onRelayedData);
    connectToRelay(address, port);
}

// Works on a clone, so stamping the game info leaves the caller's packet untouched. A join request
// also records whom this socket asked, which the client role later checks accepts and refusals
// against.
void TCPRelaySocket::send(const RelayBaseDatenpaket_OLD* packet, bool now, bool front) {
    if (!packet) return;
    std::unique_ptr<RelayBaseDatenpaket_OLD> copy(packet->clone());
    if (auto* connection = dynamic_cast<RelayConnectionDatenPaket_OLD*>(copy.get())) {
        connection->setGameInfo(gameInfo_);
        if (connection->getType() == VerbindungJoinRequest) pendingHostId = connection->getReceiver();
    }
    // A failed immediate send falls through to the queue, so the packet is tried again in
    // update().
    if (now && sendNow(copy.get(), front)) return;
    if (front) queue_.insert(queue_.begin(), std::move(copy));
    else queue_.push_back(std::move(copy));
}

bool TCPRelaySocket::hasPendingWork() { return TCPRelayClient::hasPendingWork() || !queue_.empty(); }

// A goodbye still in queue_ counts as unsent, although the base class has not been handed it yet.
bool TCPRelaySocket::hasOutgoingWork() { return TCPRelayClient::hasOutgoingWork() || !queue_.empty(); }

void TCPRelaySocket::update() {
    TCPRelayClient::update();
    if (!isAuthenticated()) return;
    // Packets queued before the authentication leave in their order.
    std::vector<std::unique_ptr<RelayBaseDatenpaket_OLD>> pending;
    // The queue is emptied before sending, so a packet queued while this loop runs waits for the
    // next update() and cannot disturb the iteration.
    pending.swap(queue_);
    for (auto& packet : pending) sendNow(packet.get(), false);
}

void TCPRelaySocket::dropQueuedPacketsTo(const std::string& peerId) {
    // Compares the receiver exactly, so a host's broadcasts, whose receiver is empty, stay queued.
    std::erase_if(queue_, [&](const std::unique_ptr<RelayBaseDatenpaket_OLD>& p) { return p->getReceiver() == peerId; });
}

void TCPRelaySocket::onRelayedData(const std::string& sender, const char* data, unsigned int length) {
    RelayBaseDatenpaket_OLD header;
    // Capped at 1048576 bytes so the conversion to int cannot turn negative. The slots still get
    // the uncapped length.
    const int size = static_cast<int>(std::min<unsigned int>(length, 1u << 20));
    if (header.read(data, size) < 0) {
        log(2, "Dropped a relayed packet of %u bytes from %s: too short.", length, sender.c_str());
        return;
    }
    // The header is read first only to learn the kind; the same bytes are then read again as the
    // full type. The packet handed to the slots is a local object, so a slot that wants to keep it
    // must copy it.
    if (header.getKind() == RelayBaseDatenpaket_OLD::KindConnection) {
        RelayConnectionDatenPaket_OLD packet;
        if (packet.read(data, size) < 0) {
            log(2, "Dropped a short connection packet from %s.", sender.c_str());
            return;
        }
        // Other games and other versions are none of ours.
        if (gameInfo_.matches(packet)) onConnectionPacket(sender, packet);
        else if (packet.getGameInfo().gameId == gameInfo_.gameId) onOtherVersion(sender, packet);
        // Emitted after the role has acted, so slots see the new state, and for connection packets
        // of other games too.
        onPacket.emit(sender, &packet, data, length);
        return;
    }
    if (header.getKind() == RelayBaseDatenpaket_OLD::KindUser) {
        RelayUserDatenPaket_OLD packet;
        if (packet.read(data, size) < 0) {
            log(2, "Dropped a short user packet from %s.", sender.c_str());
            return;
        }
        onUserPacket.emit(sender, &packet, data, length);
        onPacket.emit(sender, &packet, data, length);
        return;
    }
    // Any other kind goes out with the bare header; the slot has to read the rest from data.
    onPacket.emit(sender, &header, data, length);
}

RelayConnectionDatenPaket_OLD TCPRelaySocket::connectionPacket(const std::string& receiver, int32_t type, uint8_t flag) const {
    RelayConnectionDatenPaket_OLD packet(getPeerId(), receiver, getName(), type);
    packet.setGameInfo(gameInfo_);
    packet.setFlag(flag);
    return packet;
}

// Writes the packet into a buffer of its exact wire size. The receiver is passed separately
// because a broadcast keeps an empty receiver in the packet while the relay needs each client's
// id. True means queued, as with relayToPeer().
bool TCPRelaySocket::relayPacket(const RelayBaseDatenpaket_OLD& packet, const std::string& receiver) {
    std::vector<char> bytes(static_cast<size_t>(packet.wireSize()));
    if (packet.write(bytes.data(), static_cast<int>(bytes.size())) < 0) return false;
    return relayToPeer(receiver, bytes.data(), static_cast<unsigned int>(bytes.size()));
}

// The ping goes through the queue and so leaves with the next update(). Silence is reported on
// every call until the peer is heard or removed: last heard at tick 100000, it is reported from
// 160001 on.
void TCPRelaySocket::keepAlive(RelayPeer& peer, uint64_t now) {
    if (now - peer.lastPing > kPingIntervalMs) {
        peer.lastPing = now;
        const RelayConnectionDatenPaket_OLD ping = connectionPacket(peer.peerId, VerbindungPing);
        send(&ping, false, false);
    }
    // Kept last because a slot may remove the peer, after which the reference is dead.
    if (now - peer.lastHeard > kSilentAfterMs) onPeerSilent.emit(this, peer.peerId, static_cast<unsigned int>(now - peer.lastHeard));
}

bool TCPRelaySocket::usableTime(double seconds) {
    return std::isfinite(seconds) && seconds >= 0 && seconds < kLatestPlausibleSeconds;
}

void TCPRelaySocket::syncClockTo(double sendTime, double latency) {
    if (!usableTime(sendTime)) {
        log(2, "Ignored a clock sync with an implausible time.");
        return;
    }
    // The sender's time is already old by the length of the trip, so the measured latency is
    // added: 100.0 sent with a latency of 0.05 sets the clock to 100.05. Before any measurement
    // the latency is 0.
    VelkorEngine::instance().getPerfTimer().setRealTime(sendTime + latency);
}

void TCPRelaySocket::measureLatency(RelayPeer& peer, double sendTime) {
    // The answer echoes the request's send time, so only this side's clock is involved, and half
    // the round trip counts as one way: 100.0 echoed at 100.3 gives 0.15. A clock set back in
    // between can make the result negative, which is refused below.
    const double latency = (realTime() - sendTime) * 0.5;
    if (!usableTime(sendTime) || !std::isfinite(latency) || latency < 0 || latency > 60.0) {
        log(2, "Ignored a time answer with an implausible time.");
        return;
    }
    peer.latency = latency;
}

// ------------------------------------------------------------ host

TCPRelayServerSocket::TCPRelayServerSocket(const std::string& peerId, const std::string& name, const RelayGameInfo* gameInfo)
    : TCPRelaySocket(peerId, name, true, gameInfo) {
    onShutdownReady.connect(this, &TCPRelayServerSocket::onCloseDone);
}

bool TCPRelayServerSocket::full() const {
    // The unsigned cast turns the default maximum of -1 into 4294967295, which means no limit in
    // practice. A maximum of 0 is always full.
    return static_cast<unsigned int>(clients_.size()) >= static_cast<unsigned int>(maxClients_);
}

void TCPRelayServerSocket::setOpen(bool open) {
    // The table starts open, so a first setOpen(true) sends nothing.
    if (open == open_) return;
    open_ = open;
    const RelayConnectionDatenPaket_OLD state = connectionPacket(getPeerId(), VerbindungTableState, open ? 1 : 0);
    send(&state, false, false);
}

// The pointer goes into clients_ and is valid only until a client is added or removed.
RelayPeer* TCPRelayServerSocket::findClient(const std::string& peerId) {
    for (RelayPeer& client : clients_)
        if (client.peerId == peerId) return &client;
    return nullptr;
}

void TCPRelayServerSocket::answerJoinRequest(const std::string& peerId, const bool& accept) {
    if (accept && isClient(peerId)) return;
    // At the maximum an accept becomes a refusal: the table holds no more.
    if (!accept || full()) {
        const RelayConnectionDatenPaket_OLD refused = connectionPacket(peerId, VerbindungRefused);
        send(&refused, false, false);
        if (accept) onFull.emit(*this);
        return;
    }
    const RelayConnectionDatenPaket_OLD accepted = connectionPacket(peerId, VerbindungAccepted);
    send(&accepted, false, false);
    // Added after the accept is queued and before the signal, so the count includes the newcomer
    // and packets a slot appends to the queue follow the accept. With a maximum of 3 and two
    // clients, the count becomes 3 and onFull follows.
    clients_.emplace_back(peerId);
    onClientJoined.emit(*this, peerId, clientCount());
    if (full()) onFull.emit(*this);
}

void TCPRelayServerSocket::removeClient(const std::string& peerIdRef, bool kicked) {
    // The caller's id may live in the entry erased below (a silent peer's own record).
    const std::string peerId = peerIdRef;
    for (size_t i = clients_.size(); i-- > 0;) {
        // The index is checked again because an onClientLeft slot may itself have shortened the
        // list.
        if (i >= clients_.size() || clients_[i].peerId != peerId) continue;
        const RelayConnectionDatenPaket_OLD bye = connectionPacket(peerId, kicked ? VerbindungKick : VerbindungLeave);
        send(&bye, false, false);
        clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
        onClientLeft.emit(*this, peerId, clientCount(), false);
    }
}

// The goodbyes carry each client's id, so they still go out after the list is cleared. No
// onClientLeft is emitted here; the end is announced by onHostClosed.
void TCPRelayServerSocket::closeAll(bool kicked, bool shutDown) {
    for (const RelayPeer& client : clients_) {
        const RelayConnectionDatenPaket_OLD bye = connectionPacket(client.peerId, kicked ? VerbindungKick : VerbindungLeave);
        send(&bye, false, false);
    }
    clients_.clear();
    closing_ = true;
    if (shutDown) requestShutdown(true, 2.0);
    else waitForPendingWork(2.0);
}

void TCPRelayServerSocket::onCloseDone() {
    // onShutdownReady can also come from a shutdown that closeAll() did not start, and that one is
    // not reported as a closed host.
    if (!closing_) return;
    closing_ = false;
    onHostClosed.emit();
}

void TCPRelayServerSocket::update() {
    TCPRelaySocket::update();
    if (!isAuthenticated()) return;
    // A slot may remove clients: the length is read afresh each time.
    for (size_t i = 0; i < clients_.size(); ++i) keepAlive(clients_[i], platform::tickCount());
}

void TCPRelayServerSocket::onConnectionPacket(const std::string& sender, const RelayConnectionDatenPaket_OLD& packet) {
    // Null for a sender who is not at the table, so each case that uses it checks first.
    RelayPeer* client = findClient(sender);
    const uint64_t now = platform::tickCount();
    switch (packet.getType()) {
    case VerbindungJoinRequest:
        if (open_ && !full()) {
            if (autoAccept_) answerJoinRequest(sender, true);
            else onJoinRequest.emit(*this, sender, relay::printableName(packet.getName()));
        } else {
            // An open but full table answers with flag 1, a closed one with flag 0 even if it is
            // also full.
            const RelayConnectionDatenPaket_OLD refused =
                connectionPacket(sender, VerbindungRefused, open_ ? 1 : kRefusedFlagTableClosed);
            send(&refused, false, false);
        }
        break;
    case VerbindungPing:
        if (!client) break;
        // Moving lastPing as well spares the host its own ping for another interval, since the
        // client has just shown it is there.
        client->lastHeard = client->lastPing = now;
        {
            const RelayConnectionDatenPaket_OLD pong = connectionPacket(sender, VerbindungPong);
            send(&pong, false, false);
        }
        break;
    case VerbindungPong:
        if (client) client->lastHeard = client->lastPing = now;
        break;
    case VerbindungClockSync:
        if (client) syncClockTo(packet.getSendTime(), client->latency);
        break;
    case VerbindungTimeRequest: {
        // Only the host's own clients ask for its time: a stranger's requests
        // would fill the host's link with answers ahead of its game traffic.
        if (!client) break;
        RelayConnectionDatenPaket_OLD answer = connectionPacket(sender, VerbindungTimeAnswer, 0);
        answer.setSendTime(packet.getSendTime());
        send(&answer, false, false);
        break;
    }
    case VerbindungTimeAnswer:
        if (client) measureLatency(*client, packet.getSendTime());
        break;
    case VerbindungLeave:
        // Packets still queued for the sender would reach nobody at the table. The signal below is
        // emitted even if the sender was never a client, for instance one that withdrew its join
        // request, and the count is then unchanged.
        dropQueuedPacketsTo(sender);
        std::erase_if(clients_, [&](const RelayPeer& peer) { return peer.peerId == sender; });
        onClientLeft.emit(*this, sender, clientCount(), packet.getFlag() != kLeaveFlagConnectionLost);
        break;
    default: break; // 3, 4, 5, 12: not for a host; 13: its own, handed back by the relay
    }
}

void TCPRelayServerSocket::onOtherVersion(const std::string& sender, const RelayConnectionDatenPaket_OLD& packet) {
    if (packet.getType() != VerbindungJoinRequest || findClient(sender)) return;
    log(2, "Refused %s: the program is another version.", sender.substr(0, 12).c_str());
    RelayConnectionDatenPaket_OLD refused = connectionPacket(sender, VerbindungRefused);
    // The refusal carries the asker's own game info, so it passes the asker's match check.
    refused.setGameInfo(packet.getGameInfo());
    relayPacket(refused, sender); // past the queue, which stamps this program's version on
}

bool TCPRelayServerSocket::sendNow(const RelayBaseDatenpaket_OLD* packet, bool) {
    if (!packet) return false;
    if (!packet->getReceiver().empty()) return relayPacket(*packet, packet->getReceiver());
    bool all = true;
    // relayPacket() stands before "&& all" so that one failure does not keep the packet from the
    // remaining clients.
    for (size_t i = 0; i < clients_.size(); ++i) all = relayPacket(*packet, clients_[i].peerId) && all;
    return all;
}

double TCPRelayServerSocket::getLatency(const std::string& peerId) {
    const RelayPeer* client = findClient(peerId);
    return client ? client->latency : 0;
}

void TCPRelayServerSocket::requestTime() {
    // The empty receiver makes this a broadcast, and sendNow() picks the clients when the packet
    // leaves the queue, not when it is requested.
    const RelayConnectionDatenPaket_OLD request = connectionPacket("", VerbindungTimeRequest);
    send(&request, false, false);
}

void TCPRelayServerSocket::sendClockSync() {
    const RelayConnectionDatenPaket_OLD sync = connectionPacket("", VerbindungClockSync);
    send(&sync, false, false);
}

// ------------------------------------------------------------ client

TCPRelayClientSocket::TCPRelayClientSocket(const std::string& peerId, const std::string& name, const RelayGameInfo* gameInfo)
    : TCPRelaySocket(peerId, name, false, gameInfo) {
    onShutdownReady.connect(this, &TCPRelayClientSocket::onLeaveDone);
}

// Destroys the host's record, so callers emit their signals first and do not touch hostPeer_
// afterwards.
void TCPRelayClientSocket::forgetHost() {
    joined_ = false;
    leaving_ = false;
    hostPeer_.reset();
}

void TCPRelayClientSocket::leave(bool shutDown) {
    // Before the host has accepted, the goodbye goes to the host that was asked, which withdraws
    // the request.
    const RelayConnectionDatenPaket_OLD bye = connectionPacket(joined_ && hostPeer_ ? hostPeer_->peerId : pendingHostId, VerbindungLeave);
    send(&bye, false, false);
    leaving_ = true;
    if (shutDown) requestShutdown(true, 2.0);
    else waitForPendingWork(2.0);
}

void TCPRelayClientSocket::onLeaveDone() {
    if (!leaving_) return;
    // Emitted before the host is forgotten, so isJoined() and isHost() still answer as before
    // inside the slot.
    onHostGone.emit(*this, false, true, false);
    forgetHost();
}

void TCPRelayClientSocket::update() {
    TCPRelaySocket::update();
    // Checked after the base update, which may just have delivered a kick and cleared hostPeer_.
    // While leaving, no more pings are sent.
    if (!isAuthenticated() || !joined_ || leaving_ || !hostPeer_) return;
    keepAlive(*hostPeer_, platform::tickCount());
}

void TCPRelayClientSocket::onConnectionPacket(const std::string& sender, const RelayConnectionDatenPaket_OLD& packet) {
    const bool fromHost = isHost(sender);
    // Accepted and refused count only from the host this socket asked.
    const bool fromAskedHost = !sender.empty() && sender == pendingHostId;
    const uint64_t now = platform::tickCount();
    switch (packet.getType()) {
    case VerbindungAccepted:
        if (!fromAskedHost) break;
        hostPeer_ = std::make_unique<RelayPeer>(sender);
        joined_ = true;
        leaving_ = false;
        onJoinAccepted.emit(*this, sender);
        break;
    case VerbindungRefused:
        // Once joined, only the current host's refusal counts: a client at table A that has since
        // asked B keeps A when B refuses.
        if (!fromAskedHost || (joined_ && !fromHost)) break;
        onJoinRefused.emit(*this, packet.getFlag() == kRefusedFlagTableClosed);
        forgetHost();
        break;
    case VerbindungPing:
        if (!fromHost) break;
        {
            const RelayConnectionDatenPaket_OLD pong = connectionPacket(sender, VerbindungPong, 0);
            send(&pong, false, false);
        }
        hostPeer_->lastHeard = hostPeer_->lastPing = now;
        break;
    case VerbindungPong:
        // lastPing stays as it is, so this side's pings keep their rhythm, counted from the last
        // ping sent or received.
        if (fromHost) hostPeer_->lastHeard = now;
        break;
    case VerbindungClockSync:
        if (fromHost) syncClockTo(packet.getSendTime(), hostPeer_->latency);
        break;
    case VerbindungTimeRequest:
        if (fromHost) {
            RelayConnectionDatenPaket_OLD answer = connectionPacket(sender, VerbindungTimeAnswer, 1);
            answer.setSendTime(packet.getSendTime());
            send(&answer, false, false);
        }
        break;
    case VerbindungTimeAnswer:
        if (fromHost) measureLatency(*hostPeer_, packet.getSendTime());
        break;
    case VerbindungLeave:
    case VerbindungKick:
        if (!fromHost) break;
        // A kick gives true, false, false; a leave with flag 2 gives false, false, true; the
        // host's own goodbye with flag 1 gives three times false.
        onHostGone.emit(*this, packet.getType() == VerbindungKick, false,
                        packet.getType() == VerbindungLeave && packet.getFlag() == kLeaveFlagConnectionLost);
        forgetHost();
        break;
    default: break; // 2, 5: not for a client
    }
}

bool TCPRelayClientSocket::sendNow(const RelayBaseDatenpaket_OLD* packet, bool) {
    return packet && relayPacket(*packet, packet->getReceiver());
}

double TCPRelayClientSocket::getLatency(const std::string& peerId) {
    // isHost() is true only while hostPeer_ exists, so the access is valid; any other id gives 0.
    return isHost(peerId) ? hostPeer_->latency : 0;
}

void TCPRelayClientSocket::requestTime() {
    if (!joined_ || !hostPeer_) return;
    const RelayConnectionDatenPaket_OLD request = connectionPacket(hostPeer_->peerId, VerbindungTimeRequest);
    send(&request, false, false);
}

// Asks the host to take over this client's time, corrected by the latency the host has measured
// for it. Without a joined host nothing is queued.
void TCPRelayClientSocket::sendClockSync() {
    if (!joined_ || !hostPeer_) return;
    const RelayConnectionDatenPaket_OLD sync = connectionPacket(hostPeer_->peerId, VerbindungClockSync);
    send(&sync, false, false);
}

} // namespace Velkor
