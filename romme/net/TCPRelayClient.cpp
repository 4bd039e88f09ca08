/*
 * Drives one non-blocking TCP connection to the relay from repeated update() calls: dial, receive,
 * send, and at the end a goodbye wait. Received bytes go into stream_, which cuts them into
 * frames; transfer_ turns frames into whole messages, and handleLongCommand acts on those.
 * Outgoing messages are queued in transfer_ and leave through sendStep. connectToRelay comes
 * first, and peers can be reached only after the relay has confirmed the login. Many steps can end
 * in close(), directly or through a listener, so the loops check socket_ again before they go on.
 */
#include "TCPRelayClient.h"

#include "Logger.h"
#include "RelayKeyStore.h"
#include "RelayNetRegistry.h"
#include "VelkorClock.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace Velkor {

namespace {

// Receiving stops for one update after this many bytes, so the game keeps its frame.
constexpr size_t kReceivePerUpdate = 1024 * 1024;

// The command is padded with zeros, not blanks, up to total, and no terminator is copied. total
// must be at least the length of the copied text, or the copy runs past the vector.
std::vector<uint8_t> commandMessage(const char* text, size_t total = relay::kCommandLength) {
    std::vector<uint8_t> message(total, 0);
    std::memcpy(message.data(), text, std::min(std::strlen(text), relay::kCommandLength));
    return message;
}

// The first 20 bytes as text, blank-padded, for the log lines.
std::string preview(const uint8_t* data, size_t size) {
    std::string text(20, ' ');
    for (size_t i = 0; i < std::min<size_t>(size, 20); ++i) {
        const uint8_t c = data[i];
        text[i] = c >= 32 && c < 127 ? static_cast<char>(c) : '.';
    }
    return text;
}

} // namespace

// A peer id of the wrong length does not throw: it leaves usable_ false, and connecting, relaying
// and updating then do nothing. Later code copies kPeerIdLength bytes from peerId_ and relies on
// this check.
TCPRelayClient::TCPRelayClient(const std::string& peerId, std::string name, bool host, int logThreshold)
    : logThreshold_(logThreshold), key_(installationRelayKey()), host_(host), usable_(peerId.size() == relay::kPeerIdLength),
      peerId_(peerId) {
    name_ = name.substr(0, kNameLength);
    lastTick_ = platform::tickCount();
    if (!usable_) log(1, "Wrong peerid length. This relay client wont be usable.");
}

// close() emits onClosed even when no connection is open, so listeners are called during
// destruction too.
TCPRelayClient::~TCPRelayClient() { close(); }

void TCPRelayClient::log(int level, const char* format, ...) {
    // A threshold of 0 silences the client; levels above 5 pass if the threshold allows them and
    // are labelled Debug.
    if (level < 1 || level > logThreshold_) return;
    char message[1000];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    static const char* words[] = {"", "Error", "Warning", "Info", "Verbose", "Debug"};
    // message holds at most 999 characters, and prefix, word and newline add at most 28, so 1100
    // bytes keep the closing newline.
    char line[1100];
    std::snprintf(line, sizeof line, "[TCPRelayClient]  %s: %s\n", words[std::min(level, 5)], message);
    const std::wstring wide(line, line + std::strlen(line));
    const LogLevel kind = level == 1 ? LogLevel::Error : level == 2 ? LogLevel::Warning : level == 3 ? LogLevel::Info : LogLevel::Misc;
    // The format is the line's kind: a peer that repeats a fault is told once a minute.
    Logger::instance().write(level <= 2 ? 100 : 50, kind, wide, std::strcmp(format, "%s") == 0 ? "" : format);
}

void TCPRelayClient::printData(const uint8_t* data, size_t size) {
    if (logThreshold_ < 5) return;
    if (size > relay::kMaxReceive) {
        log(1, "Print data. Data size greater than 65535 bytes.");
        return;
    }
    // Lines of at most 900 characters, so none is cut.
    std::string line = "(";
    for (size_t i = 0; i < size; ++i) {
        // Bytes are printed as signed numbers: 0xFF appears as -1.
        line += std::to_string(static_cast<int8_t>(data[i])) + " ";
        // Tested after the append: a value adds up to five characters ("-128 "), so a full line
        // leaves with 901 to 905, still below the 999 that log() can hold.
        if (line.size() > 900) {
            log(5, "%s", line.c_str());
            line.clear();
        }
    }
    line += ")";
    log(5, "%s", line.c_str());
}

// True means that the dial has begun, not that the relay can be used: update() finishes the
// connection and the login follows. A failure past the first check goes through close(), so
// onClosed is emitted before false is returned.
bool TCPRelayClient::connectToRelay(const std::string& address, int port) {
    if (!usable_) return false;
    // Closing the old connection also drops its queued messages, its login and its dial-up time,
    // so none of them carry over to the new one.
    if (socket_ >= 0) close();
    RelayNetRegistry::getInstance().markStarted();
    address_ = address;
    port_ = port;
    connected_ = false;
    socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (socket_ < 0) {
        log(1, "Could not create tcp socket. Error %d occured. %s", errno, std::strerror(errno));
        close();
        return false;
    }
    // Non-blocking from before the connect, so a slow relay gives EINPROGRESS below instead of
    // holding the caller.
    const int flags = fcntl(socket_, F_GETFL, 0);
    fcntl(socket_, F_SETFL, flags | O_NONBLOCK);
    const int reuse = 1;
    if (setsockopt(socket_, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse) != 0) {
        log(1, "Could not set reuse address option on tcp socket. Error %d occured. %s", errno, std::strerror(errno));
        close();
        return false;
    }
    // Stop-and-wait sends small frames: no waiting for more bytes.
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, &reuse, sizeof reuse);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<uint16_t>(port));
    // htons above has already cut the port to 16 bits, so 65537 would dial port 1; the range test
    // stops it before the connect. EINVAL is named outright because inet_pton sets no errno for
    // malformed text.
    if (port < 1 || port > 65535 || inet_pton(AF_INET, address.c_str(), &server.sin_addr) != 1) {
        log(1, "Could not connect to relay server %s:%d. Error %d occured. %s", address.c_str(), port, EINVAL, std::strerror(EINVAL));
        close();
        return false;
    }
    // The dial-up time is summed from steps since lastTick_, so time spent before this call must
    // not count.
    lastTick_ = platform::tickCount();
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&server), sizeof server) == 0) {
        connected_ = true;
        log(3, "Successfully joined the relay server instantly. Address: %s:%d. Wait for server to authenticate me.", address.c_str(), port);
        return true;
    }
    if (errno == EINPROGRESS || errno == EWOULDBLOCK) return true;
    // Kept at once, since the calls made while logging may change errno.
    const int error = errno;
    log(1, "Could not connect to relay server %s:%d. Error %d occured. %s", address.c_str(), port, error, std::strerror(error));
    close();
    return false;
}

bool TCPRelayClient::hasPendingWork() { return transfer_.hasPendingWork(); }

bool TCPRelayClient::hasOutgoingWork() { return transfer_.hasOutgoing(); }

// Tells whether an update() would find something to do, without waiting. False is no leave to stop
// calling update(): the dial-up and acknowledgement limits are checked only there.
bool TCPRelayClient::hasNewsWaiting() {
    if (!usable_ || socket_ < 0) return false;
    if (shutdownRequested_ || hasPendingWork() || hasOutgoingWork()) return true;
    pollfd entry{socket_, static_cast<short>(connected_ ? POLLIN : POLLOUT), 0};
    // While dialling, writability is the news. A failed poll gives -1 and counts as news as well,
    // so that update() runs and meets the error itself.
    return ::poll(&entry, 1, 0) != 0;
}

// Only queues the message; its bytes leave in sendStep during an update().
bool TCPRelayClient::enqueue(std::vector<uint8_t> message) {
    if (message.size() > relay::kMaxMessage) {
        log(1, "Enqueuing data to send failed. Data size greater than 65534 bytes.");
        return false;
    }
    if (!transfer_.enqueue(std::move(message))) {
        log(1, "Enqueuing data to send failed. The message cannot be framed.");
        return false;
    }
    return true;
}

// True means queued, not delivered. The message is the command, the target id and the data, and
// the data is copied, so the caller's buffer is free again on return.
bool TCPRelayClient::relayToPeer(const std::string& targetPeerId, const char* data, unsigned int size) {
    if (!connected_ || !authenticated_ || !usable_ || socket_ < 0 || !data || size == 0) return false;
    if (size > kMaxRelayData) {
        log(1, "Relaying data to peer %s failed. Header + data size is greater than 65534 bytes.", targetPeerId.c_str());
        return false;
    }
    // The copy below reads kPeerIdLength bytes whatever the string holds, so a shorter id must
    // stop here. A longer one is used up to that length.
    if (targetPeerId.size() < relay::kPeerIdLength) {
        log(1, "Relaying data to peer %s failed. Wrong peerid length.", targetPeerId.c_str());
        return false;
    }
    std::vector<uint8_t> message = commandMessage("relay     ", kRelayHeader + size);
    std::memcpy(message.data() + relay::kCommandLength, targetPeerId.data(), relay::kPeerIdLength);
    std::memcpy(message.data() + kRelayHeader, data, size);
    if (!enqueue(std::move(message))) return false;
    lastTrafficAt_ = platform::tickCount();
    log(3, "Enqueued data to send/relay to peer %s via relay server.", targetPeerId.substr(0, relay::kPeerIdLength).c_str());
    return true;
}

// Before the login or after a close the request is dropped without a log line. The answer arrives
// later through onServerList.
void TCPRelayClient::requestServerList() {
    if (!connected_ || !authenticated_ || !usable_ || socket_ < 0) return;
    if (enqueue(commandMessage("listserver"))) log(3, "Enqueued data to send server list request to relay server.");
}

// Without delay the next update() closes and drops what is queued. With delay, updates go on
// sending until the wait is over and onShutdownReady is emitted; shutdownRequested_ still stands
// then, so the following update() closes.
void TCPRelayClient::requestShutdown(bool delayed, double seconds) {
    shutdownRequested_ = true;
    if (delayed) waitForPendingWork(seconds);
}

// Called by itself this leads to onShutdownReady but does not close the connection, since
// shutdownRequested_ is not set. Negative seconds switch the stall limit off and leave just
// kGoodbyeLimitMs.
void TCPRelayClient::waitForPendingWork(double seconds) {
    delayedWait_ = true;
    waitedMs_ = 0;
    stalledMs_ = 0;
    waitProgress_ = transfer_.outgoingProgress();
    delaySeconds_ = seconds;
    lastTick_ = platform::tickCount();
}

// Counts only the time in which nothing of the own data moved: a slow
// machine whose updates come seconds apart still gets its goodbyes out.
bool TCPRelayClient::goodbyeWaitOver(uint64_t step) {
    waitedMs_ += step;
    if (transfer_.outgoingProgress() != waitProgress_) {
        waitProgress_ = transfer_.outgoingProgress();
        stalledMs_ = 0;
    } else {
        stalledMs_ += step;
    }
    // Tested before the limits, so a queue emptied at the last moment ends the wait without the
    // warning.
    if (!hasOutgoingWork()) return true;
    if (waitedMs_ > kGoodbyeLimitMs) {
        log(2, "Closing with data still unsent after %u ms.", static_cast<unsigned>(waitedMs_));
        return true;
    }
    // With 0.5 seconds, three steps of 200 ms without progress give 200, 400 and 600, and the
    // third ends the wait because 600 exceeds 500. A step with progress starts the count at 0
    // again.
    return delaySeconds_ >= 0 && static_cast<double>(stalledMs_) > delaySeconds_ * 1000.0;
}

// The id, name and role, then the version, the public key and the signature
// of the relay's challenge (both in hex), then the relay the login is for as
// this client dialled it: the secret never leaves the machine, and a relay
// shown this login cannot use it at another.
std::vector<uint8_t> TCPRelayClient::authenticationMessage() const {
    std::vector<uint8_t> message = commandMessage("authent   ", 126);
    std::memcpy(message.data() + relay::kCommandLength, peerId_.data(), relay::kPeerIdLength);
    std::string padded = name_;
    // Blank-padded to its full width, so the role letter keeps its place at byte 125, the last of
    // the 126-byte head.
    padded.resize(kNameLength, ' ');
    std::memcpy(message.data() + kRelayHeader, padded.data(), kNameLength);
    const char role = host_ ? 'S' : 'C';
    message[125] = static_cast<uint8_t>(role);
    uint8_t version[4];
    relay::putU32(version, relay::kRelayProtocolVersion);
    message.insert(message.end(), version, version + 4);
    const std::string key = relay::toHex(key_.publicKey.data(), key_.publicKey.size());
    const std::string relayName = relay::relayNameOf(address_, port_);
    // The signature is made over the same relay name, peer id and role that the message carries; a
    // change to one of them here must reach both places.
    const auto signature = relay::signLogin(key_, challenge_.data(), relayName, peerId_, role);
    const std::string signed_ = relay::toHex(signature.data(), signature.size());
    message.insert(message.end(), key.begin(), key.end());
    message.insert(message.end(), signed_.begin(), signed_.end());
    message.insert(message.end(), relayName.begin(), relayName.end());
    return message;
}

void TCPRelayClient::update() {
    if (!usable_ || socket_ < 0) return;
    const uint64_t now = platform::tickCount();
    const uint64_t step = now - lastTick_;

    // Comes before the traffic, so an undelayed shutdown neither reads nor sends once more.
    if (shutdownRequested_ && !delayedWait_) {
        log(3, "Safe shutdown.");
        close();
        return;
    }
    if (!connected_) {
        pollfd entry{socket_, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, 0);
        if (ready < 0) {
            log(1, "Polling tcp socket. Error %d occured. %s", errno, std::strerror(errno));
            close();
            return;
        }
        if (ready > 0) {
            int error = 0;
            socklen_t length = sizeof error;
            // A failed dial makes the socket writable too, so writability alone proves no
            // connection; SO_ERROR tells the two apart.
            getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length);
            if (error != 0) {
                // A refused dial shows as an error on the socket; report it as the receive would.
                log(1, "Receiving data from relay server. Error %d occured. %s", error, std::strerror(error));
                if (error == ECONNREFUSED) onConnectionRefused.emit();
                close();
                return;
            }
            // Receiving starts with the next update(), since this one has taken the dialling
            // branch.
            connected_ = true;
            log(3, "Successfully joined the relay server. Address: %s:%d. Wait for server to authenticate me.", address_.c_str(), port_);
        } else {
            dialUpMs_ += step;
            if (dialUpMs_ > kDialUpLimitMs) {
                // Emitted before close(), so listeners hear the cause before onClosed.
                onDialUpTimeout.emit();
                log(1, "Cannot connect to server. Connection dial up timeout.");
                close();
                return;
            }
        }
    } else {
        // Receiving goes first, so an acknowledgement that has already arrived is handled before
        // ackOverdue() is asked.
        receiveStep(now);
        if (socket_ < 0) return;
        if (transfer_.ackOverdue(now)) {
            log(1, "Relay server left a message unanswered for 60 s.");
            close();
            return;
        }
        sendStep(now);
        if (socket_ < 0) return;
    }
    lastTick_ = now;
    if (delayedWait_ && goodbyeWaitOver(step)) {
        // Cleared before the signal, so a listener may start another wait or close the client
        // without its change being overwritten here.
        delayedWait_ = false;
        waitedMs_ = stalledMs_ = 0;
        onShutdownReady.emit();
    }
}

// Takes everything that has arrived (up to a bound), so a peer that sends a
// lot delays the others' messages by no more than one update.
void TCPRelayClient::receiveStep(uint64_t now) {
    pollfd entry{socket_, POLLIN | POLLPRI, 0};
    const int ready = ::poll(&entry, 1, 0);
    if (ready < 0) {
        log(1, "Polling tcp socket for incoming data. Error %d occured. %s", errno, std::strerror(errno));
        close();
        return;
    }
    // POLLERR and POLLHUP count as readable, so the receive reports the error.
    if (ready == 0 || !(entry.revents & (POLLIN | POLLPRI | POLLERR | POLLHUP))) return;
    // The bound is tested before a receive, so the last one may pass it by up to kMaxReceive
    // bytes. The socket test ends the loop when a message or a send has closed the client.
    for (size_t taken = 0; socket_ >= 0 && taken < kReceivePerUpdate;) {
        const size_t count = receiveOnce();
        if (count == 0) return;
        taken += count;
        // Answers go out at once, so the relay sends the next message meanwhile.
        sendStep(now);
    }
}

// Returns 0 both when nothing can be read now and when the client has closed; socket_ tells which.
// After a successful read it returns the byte count even if a handler closed the client meanwhile.
size_t TCPRelayClient::receiveOnce() {
    // Reads no more than stream_ can take. No room at all means that the buffer is full without a
    // complete frame, and more bytes could not help, so the connection ends.
    const size_t room = std::min(relay::kMaxReceive, stream_.roomLeft());
    if (room == 0) {
        log(1, "Receiving stream data failed. No delimiter within 65545 bytes.");
        close();
        return 0;
    }
    std::vector<uint8_t> buffer(room);
    const ssize_t count = ::recv(socket_, buffer.data(), room, MSG_DONTWAIT);
    // room is not 0 here, so a count of 0 can only mean that the relay has ended its side of the
    // stream.
    if (count == 0) {
        log(3, "Relay server closed the connection. Address %s:%d. ", address_.c_str(), port_);
        close();
        return 0;
    }
    if (count < 0) {
        const int error = errno;
        // Nothing to read yet, or interrupted by a signal: the connection stays and a later
        // update() tries again.
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) return 0;
        log(1, "Receiving data from relay server. Error %d occured. %s", error, std::strerror(error));
        if (error == ECONNREFUSED) onConnectionRefused.emit();
        close();
        return 0;
    }
    if (logThreshold_ >= 3)
        log(3, "Stream data received, %d bytes  crc %8X (%s...)", static_cast<int>(count),
            relay::crc32(buffer.data(), static_cast<size_t>(count)), preview(buffer.data(), static_cast<size_t>(count)).c_str());
    lastTrafficAt_ = platform::tickCount();
    printData(buffer.data(), static_cast<size_t>(count));
    stream_.append(buffer.data(), static_cast<size_t>(count));
    const uint8_t* frame = nullptr;
    size_t length = 0;
    while (socket_ >= 0 && stream_.next(frame, length)) handleFrame(frame, length);
    return static_cast<size_t>(count);
}

// Runs bytes from memory through the same framing as received ones. Input larger than the free
// room goes in by pieces, with the finished frames taken out between them. A full buffer is
// emptied here instead of closing the client.
void TCPRelayClient::feedStream(const uint8_t* data, size_t size) {
    while (size > 0) {
        const size_t room = stream_.roomLeft();
        if (room == 0) {
            log(1, "Receiving stream data failed. No delimiter within 65545 bytes.");
            stream_.clear();
            return;
        }
        const size_t count = std::min(size, room);
        stream_.append(data, count);
        data += count;
        size -= count;
        const uint8_t* frame = nullptr;
        size_t length = 0;
        while (stream_.next(frame, length)) handleFrame(frame, length);
    }
}

void TCPRelayClient::handleFrame(const uint8_t* frame, size_t length) {
    const relay::FrameResult result = transfer_.handleFrame(frame, length);
    switch (result.outcome) {
    case relay::FrameOutcome::Handled:
    case relay::FrameOutcome::IgnoredBegin: break;
    case relay::FrameOutcome::Message: {
        // Copied, because handling it can queue an answer or call close(), which clears transfer_
        // while the message is still being read.
        const std::vector<uint8_t> message = transfer_.message();
        handleLongCommand(message);
        break;
    }
    case relay::FrameOutcome::Damaged:
        if (result.damage == relay::Damage::Crc)
            log(2, "Crc check failed. Expecting %8X, got %8X.", result.expected, result.got);
        else
            log(2, "Data has wrong size. Expecting %u bytes, got %u bytes.", result.expected, result.got);
        break;
    case relay::FrameOutcome::Unknown:
        log(1, "Relay server sends unknown short command (%s,%d).", relay::loggable(relay::commandOf(frame, length)).c_str(), static_cast<int>(length));
        break;
    case relay::FrameOutcome::TooManyFailures: close(); break;
    }
}

// The login runs as challenge, toauthent, then authentic or refused, and these count only while
// authenticated_ is false; the other commands need it true. A known command in the wrong state or
// with the wrong size falls through to the last branch and is only logged.
void TCPRelayClient::handleLongCommand(const std::vector<uint8_t>& message) {
    const uint8_t* data = message.data();
    const size_t size = message.size();
    using relay::startsWith;
    // Two hex digits stand for one byte, hence twice the challenge length after the 10 bytes of
    // command. The challenge is stored for the signature that the toauthent request calls for.
    if (startsWith(data, size, "challenge") && size == 10 + 2 * relay::kChallengeLength && !authenticated_) {
        if (!relay::parseHex(std::string(data + 10, data + size), challenge_.data(), challenge_.size()))
            log(2, "Relay server sends a challenge that is no hex text.");
    } else if (startsWith(data, size, "toauthent") && size == 10 && !authenticated_) {
        log(3, "Received authentication request from relay server.");
        enqueue(authenticationMessage());
    } else if (startsWith(data, size, "refused") && !authenticated_) {
        const std::string reason = relay::loggable(std::string(data + 10, data + size));
        log(1, "Relay server refused the login: %s", reason.c_str());
        onLoginRefused.emit(reason);
        close();
    } else if (startsWith(data, size, "authentic") && size == 10 && !authenticated_) {
        // Set before the signal, so a listener can already relay data or ask for the server list.
        authenticated_ = true;
        onAuthenticated.emit();
        log(3, "Sucessfully authenticated by relay server.");
    } else if (startsWith(data, size, "list") && size >= 10 && authenticated_) {
        const char* text = reinterpret_cast<const char*>(data + 10);
        // The list need not end in a NUL, so the search for one stops at the message's end.
        lastListText_.assign(text, strnlen(text, size - 10));
        log(3, "Sucessfully received server list from relay server.");
        const std::vector<ServerInfo> entries = parseServerList(lastListText_);
        onServerList.emit(entries);
    } else if (startsWith(data, size, "relay") && size > kRelayHeader && authenticated_) {
        const char* id = reinterpret_cast<const char*>(data + 10);
        // An id of full length has no terminator; a shorter one ends at its first NUL.
        const std::string sender(id, strnlen(id, relay::kPeerIdLength));
        log(3, "Received relayed data from %s via relay server. Crc %8X.", sender.c_str(), relay::crc32(data, size));
        // The data pointer leads into the message and holds only during the call; a listener that
        // needs the bytes later must copy them.
        onDataReceived.emit(sender, reinterpret_cast<const char*>(data + kRelayHeader), static_cast<unsigned int>(size - kRelayHeader));
    } else if (startsWith(data, size, "bundle") && size > 10 && authenticated_) {
        deliverBundle(message);
    } else if (startsWith(data, size, "alive") && size == 10 && authenticated_) {
        log(3, "Relay server requests alive message.");
        enqueue(commandMessage("alive"));
    } else {
        log(2, "Relay server sends unknown long command.");
    }
}

// Several relayed messages in one transfer: each its length (u32), sender id
// and data. Handed on one by one, as if each had come alone.
void TCPRelayClient::deliverBundle(const std::vector<uint8_t>& message) {
    size_t at = relay::kCommandLength;
    // A listener may close the client in the middle of a bundle; the remaining entries are then
    // not delivered.
    while (at < message.size() && socket_ >= 0 && authenticated_) {
        if (message.size() - at < 4) break;
        const uint32_t length = relay::getU32(message.data() + at);
        at += 4;
        // The length covers id and data, so it must exceed the id's length: five bytes of data are
        // announced as kPeerIdLength + 5. at has not passed the message's end, so the subtraction
        // cannot wrap, and an entry reaching beyond it is refused.
        if (length <= relay::kPeerIdLength || length > message.size() - at) break;
        const char* id = reinterpret_cast<const char*>(message.data() + at);
        const std::string sender(id, strnlen(id, relay::kPeerIdLength));
        log(3, "Received relayed data from %s via relay server.", sender.c_str());
        onDataReceived.emit(sender, id + relay::kPeerIdLength, length - static_cast<uint32_t>(relay::kPeerIdLength));
        at += length;
    }
    if (at != message.size()) log(2, "Relay server sends a bundle that is cut wrong.");
}

void TCPRelayClient::sendStep(uint64_t now) {
    // Every frame the socket takes now: an answer and a whole message need no
    // update each.
    for (int frames = 0; frames < 256 && socket_ >= 0; ++frames)
        if (!sendFrame(now)) return;
}

// True asks for another round: the frame went out whole. False means nothing is pending, the
// socket is full, part of the frame was taken, or the client has closed.
bool TCPRelayClient::sendFrame(uint64_t now) {
    size_t length = 0;
    const uint8_t* bytes = transfer_.pendingBytes(length);
    if (!bytes) return false;
    // MSG_NOSIGNAL turns a write to a connection the relay has ended into an error return;
    // otherwise SIGPIPE could end the process.
    const ssize_t count = ::send(socket_, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count < 0) {
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK || error == EINTR) return false;
        log(1, "Sending data to relay server failed. Error %d occured. %s", error, std::strerror(error));
        close();
        return false;
    }
    if (logThreshold_ >= 3 && static_cast<size_t>(count) == length)
        log(3, "Stream data send, %d bytes  crc %8X (%s...)", static_cast<int>(count), relay::crc32(bytes, length), preview(bytes, length).c_str());
    // Printed before bytesWritten() is told, because that call moves transfer_ on from the bytes
    // shown here.
    printData(bytes, static_cast<size_t>(count));
    // A part taken goes on from its offset at the next update.
    transfer_.bytesWritten(static_cast<size_t>(count), now);
    return static_cast<size_t>(count) == length;
}

// Puts the client back to its state before a dial and drops what was unsent. peerId_, name_ and
// key_ stay, so connectToRelay can be called again.
void TCPRelayClient::close() {
    log(3, "Client shuts down.");
    transfer_.clear();
    stream_.clear();
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
    connected_ = false;
    authenticated_ = false;
    dialUpMs_ = 0;
    lastTick_ = platform::tickCount();
    shutdownRequested_ = false;
    delayedWait_ = false;
    waitedMs_ = stalledMs_ = 0;
    delaySeconds_ = 0.5;
    // Last of all, so a listener finds the state already reset and may dial again from inside the
    // signal.
    onClosed.emit();
}

// Records end at a semicolon, fields at a comma. From "a1,Anna,x;b2,Bob" come {a1, Anna} and {b2,
// Bob}: the x is collected but not used. A record with fewer than two fields gives no entry.
std::vector<ServerInfo> TCPRelayClient::parseServerList(const std::string& text) {
    std::vector<ServerInfo> entries;
    std::vector<std::string> fields;
    std::string field;
    auto closeRecord = [&] {
        fields.push_back(field);
        // No control byte of a name reaches the screen, whatever the relay let through.
        if (fields.size() >= 2) entries.push_back({fields[0], relay::printableName(fields[1])});
        fields.clear();
        field.clear();
    };
    for (const char c : text) {
        if (c == ';') {
            closeRecord();
        } else if (c == ',') {
            // only the first two fields matter
            if (fields.size() < 2) fields.push_back(field);
            field.clear();
        } else {
            field.push_back(c);
        }
    }
    // The last record needs no semicolon. After a trailing one, or for an empty text, this closes
    // a record with a single empty field, which is dropped.
    closeRecord();
    return entries;
}

} // namespace Velkor
