// The relay's logins as peers may send them: each input is a run of
// connections that answer the relay's challenge with a login of fuzzed id,
// name, role, version and key (signed right or wrong, or in the old form),
// relay a little and leave, while the clock moves; then the owners are
// written and read back by a new relay.
#include "../romme_net/RelayTestSupport.h"
#include "user_file_support.h"

#include <cstdint>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Plays a run of peers against a relay server within one process, then starts a second relay on
// the owners file the first one left. Each 20-byte record becomes a socket pair: the server adopts
// one end and a Pipe keeps the other. Pipe::pump passes received bytes through the frame reader
// and the transfer, collects whole messages and sends what the transfer has waiting, so it has to
// alternate with server.update for either side to get an answer. Both relays read the same clock
// variable, which moves only between records.
struct Pipe {
    int fd = -1;
    Velkor::relay::FrameReader reader;
    Velkor::relay::TransferEndpoint transfer;
    std::vector<std::vector<uint8_t>> messages;
    void pump() {
        uint8_t buffer[65536];
        // Asks for no more than the reader has room for. With no room left the request is for 0
        // bytes, recv returns nothing positive and the loop ends.
        for (ssize_t n; (n = ::recv(fd, buffer, std::min(sizeof buffer, reader.roomLeft()), MSG_DONTWAIT)) > 0;) {
            reader.append(buffer, static_cast<size_t>(n));
            const uint8_t* frame;
            size_t length;
            while (reader.next(frame, length))
                if (transfer.handleFrame(frame, length).outcome == Velkor::relay::FrameOutcome::Message)
                    messages.push_back(transfer.message());
        }
        size_t length = 0;
        while (const uint8_t* bytes = transfer.pendingBytes(length)) {
            // The socket may take only part of the bytes, so the count it really took is what gets
            // reported to the transfer.
            const ssize_t n = ::send(fd, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n <= 0) break;
            transfer.bytesWritten(static_cast<size_t>(n), 0);
        }
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor::relay;
    if (size > 2000) return 0;
    fuzzsupport::writeUserFilesWithoutSync();
    static const RelayKey keys[3] = {makeRelayKey(), makeRelayKey(), makeRelayKey()};
    const std::string owners = fuzzsupport::scratchPath("relay_owners").string();
    // A file left by an earlier input would make this run depend on it.
    std::remove(owners.c_str());
    uint64_t clock = 1000;
    RelayServerOptions options;
    options.logLevel = 0;
    options.ownersFile = owners;
    options.maxOwners = 4;
    options.port = 0;
    // the pipes have no address of their own: the relay goes by this name
    options.relayNames = {"127.0.0.1:7777"};
    {
        RelayServer server(options, [&clock] { return clock; }, [](int, const std::string&) {});
        std::vector<std::unique_ptr<Pipe>> pipes;
        // A tail shorter than 20 bytes is ignored: 45 bytes make two records. The limit of 24
        // counts only pipes still open, since peers that leave are not kept.
        for (size_t at = 0; at + 20 <= size && pipes.size() < 24; at += 20) {
            const uint8_t* record = data + at;
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0, pair) != 0) break;
            server.adoptConnection(pair[0], 0x0100007fu + (record[1] & 3));
            auto pipe = std::make_unique<Pipe>();
            pipe->fd = pair[1];
            // These rounds come before the login because the peer copies the messages received so
            // far, and its login answers the challenge among them.
            for (int i = 0; i < 4; ++i) {
                server.update(0);
                pipe->pump();
            }
            relaytest::RawPeer peer;
            peer.key = keys[record[0] % 3];
            peer.messages = pipe->messages;
            // now and then a login for another relay
            peer.relayName = record[1] & 4 ? "127.0.0.2:7777" : options.relayNames[0];
            const std::string id = relaytest::peerId(static_cast<char>('0' + (record[0] >> 2) % 4));
            const std::string name(reinterpret_cast<const char*>(record + 4), 15);
            const char role = record[2] & 1 ? 'S' : 'C';
            std::vector<uint8_t> login;
            // Byte 0 chooses key, id and login form together. For 29 the key is 29 % 3 = 2, the id
            // digit is 7 % 4 = 3 and the form is 1, a login with byte 3 as its version.
            switch ((record[0] >> 4) % 4) {
            case 0: login = peer.login(id, name, role); break;
            case 1: login = peer.login(id, name, role, record[3]); break;
            case 2: login = relaytest::RawPeer::authent(id, name, role); break;
            default:
                login = peer.login(id, name, role);
                // The mask is 1 to 128, never 0, so the byte does change. Its place is counted
                // from the end: 205 % 200 = 5 hits the sixth byte from the last. The login must be
                // at least 200 bytes long for every offset to fit.
                login[login.size() - 1 - record[3] % 200] ^= static_cast<uint8_t>(1 + (record[2] >> 1));
                break;
            }
            pipe->transfer.enqueue(login);
            if (record[19] & 1) {
                // The command covers the first 10 bytes and leaves 100 equal digits. Bit 0 is set
                // here, so the digit can only be '1' or '3'.
                std::vector<uint8_t> relay(110, '0' + record[19] % 4);
                std::memcpy(relay.data(), "relay     ", 10);
                relay.insert(relay.end(), record + 4, record + 19);
                pipe->transfer.enqueue(relay);
            }
            for (int i = 0; i < 6; ++i) {
                server.update(0);
                pipe->pump();
            }
            // Pipe has no destructor that closes its descriptor, so a leaving peer is closed here
            // and the kept ones after the loop.
            if (record[3] & 0x80) {
                ::close(pipe->fd);
                pipe->fd = -1;
            } else {
                pipes.push_back(std::move(pipe));
            }
            clock += uint64_t(record[2]) * 1000;
            server.update(0);
        }
        server.saveOwners();
        server.stop();
        for (auto& pipe : pipes) ::close(pipe->fd);
    }
    // The inner scope has already destroyed the first relay; apart from options and clock, the
    // owners file is all that passes to this one.
    RelayServer again(options, [&clock] { return clock; }, [](int, const std::string&) {});
    again.start();
    again.stop();
    std::remove(owners.c_str());
    return 0;
}
