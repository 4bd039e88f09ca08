#pragma once
// The relay wire: frames ended by ten 0x40 bytes, and the acknowledged
// transfer that moves one message at a time inside "begin"/"segm"/"end"
// frames. Shared by the relay client and the relay server, so both ends cut,
// check and resend alike. Nothing here trusts the peer: every length is
// bounded and every buffer has a cap.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace Velkor::relay {

constexpr size_t kDelimiterLength = 10;
constexpr uint8_t kDelimiterByte = 0x40;
constexpr size_t kCommandLength = 10;
constexpr uint32_t kMaxMessage = 65534;     // largest message a transfer carries
constexpr uint32_t kMaxSegment = 1014;      // message bytes in one "segm"
constexpr size_t kMaxReceive = 65535;       // one receive call
constexpr size_t kStreamCap = 65545;        // bytes waiting for a delimiter
constexpr int kMaxAckFailures = 50;         // the next one gives up
constexpr uint32_t kAckTimeoutMs = 60000;   // a sent message unanswered this long
constexpr size_t kPeerIdLength = 100;
// The token relays before key logins gave and took back after the role: a
// login of that form comes from an older program.
constexpr size_t kRelayTokenLength = 32;
// Where the relay listens unless told otherwise: a port above 1024, as a
// lower one needs root.
constexpr uint16_t kDefaultRelayPort = 47080;

// zlib's CRC-32; 0 for an empty buffer.
uint32_t crc32(const uint8_t* data, size_t size);

// The command of a frame or message: its first ten bytes up to the first NUL.
std::string commandOf(const uint8_t* data, size_t size);
// Peer bytes fit for one log line: anything outside printable ASCII, the
// backslash and the quote become \xNN, so no peer can split or colour a line.
std::string loggable(const std::string& text);
bool startsWith(const uint8_t* data, size_t size, const char* prefix);
// A name fit for anyone's screen and list: control bytes (C0, DEL, C1) and the
// list's separators "," and ";" are left out, trailing blanks cut.
std::string printableName(const std::string& name);

// A message the transfer may carry: 1..65534 bytes, no ten 0x40 in a row and
// not ending in 0x40 (either would let the delimiter be found too early).
bool isSendable(const uint8_t* data, size_t size);

// Cuts a received byte stream into frames. The buffer never holds more than
// kStreamCap bytes; receive only roomLeft() bytes at a time.
class FrameReader {
public:
    // A smaller cap for an end that only ever receives short frames.
    explicit FrameReader(size_t cap = kStreamCap) : cap_(cap) {}
    size_t roomLeft() const { return cap_ - buffered(); }
    size_t buffered() const { return buffer_.size() - head_; }
    // False when the bytes do not fit: the peer sent no delimiter in time.
    bool append(const uint8_t* data, size_t size);
    // The next complete frame (without its delimiter), valid until the next call.
    bool next(const uint8_t*& frame, size_t& length);
    void clear();

private:
    size_t cap_;
    std::vector<uint8_t> buffer_;
    size_t head_ = 0;     // start of unconsumed bytes
    size_t scanFrom_ = 1; // offset from head_ where the delimiter search resumes
};

// What a received frame did.
enum class FrameOutcome {
    Handled,         // state advanced, nothing for the owner
    Message,         // a whole message arrived intact: see message()
    IgnoredBegin,    // "begin" announcing 0 or over 65534 bytes
    Damaged,         // size, CRC or overrun: "ackfail" goes back
    Unknown,         // unknown or out-of-place command
    TooManyFailures, // the peer refused one message too often: give up
};

enum class Damage { None, Size, Crc, Overrun };

struct FrameResult {
    FrameOutcome outcome = FrameOutcome::Handled;
    Damage damage = Damage::None;
    uint32_t expected = 0; // announced size or CRC
    uint32_t got = 0;      // received size or CRC
};

// One end of the stop-and-wait transfer: an out-queue of messages, the
// message being received and the acknowledgement owed to the peer. The owner
// moves bytes: it asks for the wire bytes of the next frame, writes what the
// socket takes and reports it, and feeds received frames in.
class TransferEndpoint {
public:
    // Queues a message; false when it is not sendable.
    bool enqueue(std::vector<uint8_t> message);

    // Bytes still to write of the current frame, preparing the next frame
    // when none is under way; empty when there is nothing to send now.
    const uint8_t* pendingBytes(size_t& length);
    // The socket took `count` of the pending bytes.
    void bytesWritten(size_t count, uint64_t nowMs);

    FrameResult handleFrame(const uint8_t* frame, size_t length);
    const std::vector<uint8_t>& message() const { return message_; }
    // Hands the received message over, leaving no copy behind.
    std::vector<uint8_t> takeMessage() { return std::move(message_); }
    // After a Message: its "acksucc" waits for releaseAck(). Meanwhile the
    // peer may start no other transfer.
    void holdAck();
    void releaseAck();
    bool ackHeld() const { return ackHeld_; }

    bool hasOutgoing() const { return !queue_.empty(); }
    bool hasIncoming() const { return receiving_ || ackHeld_; }
    bool ackPending() const { return ackPending_; }
    bool hasPendingWork() const { return hasOutgoing() || hasIncoming() || ackPending(); }
    bool midFrame() const { return wireOffset_ < wire_.size(); }
    // Grows whenever own bytes leave or a sent message is acknowledged.
    uint64_t outgoingProgress() const { return outgoingProgress_; }
    size_t queuedBytes() const { return queuedBytes_; }
    size_t queuedMessages() const { return queue_.size(); }
    // What the message under way in has taken so far, and what it announced.
    size_t incomingBytes() const { return incoming_.capacity(); }
    size_t incomingAnnounced() const { return receiving_ ? announced_ : 0; }
    int headFailCount() const { return queue_.empty() ? 0 : queue_.front().failCount; }
    // The head message went out whole and its answer is overdue.
    bool ackOverdue(uint64_t nowMs) const;
    void clear();

private:
    struct Outgoing {
        std::vector<uint8_t> data;
        uint32_t sent = 0;
        bool begun = false;
        bool ended = false;
        bool answered = false;
        bool failed = false;
        int failCount = 0;
    };
    enum class Wire { None, Ack, Begin, Segment, End };

    bool prepareFrame();
    void setFrame(Wire kind, const char* command, const uint8_t* body, size_t bodyLength);

    std::deque<Outgoing> queue_;
    size_t queuedBytes_ = 0;
    bool ackPending_ = false;
    bool ackSuccess_ = false;
    bool ackHeld_ = false;

    std::vector<uint8_t> wire_;
    size_t wireOffset_ = 0;
    Wire wireKind_ = Wire::None;
    uint32_t wireSegment_ = 0;
    uint64_t endSentMs_ = 0;
    uint64_t outgoingProgress_ = 0;

    bool receiving_ = false;
    uint32_t expectedCrc_ = 0;
    uint32_t announced_ = 0;
    uint32_t received_ = 0;
    std::vector<uint8_t> incoming_;
    std::vector<uint8_t> message_;
};

// Little-endian helpers for the wire layouts.
inline void putU32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}
inline uint32_t getU32(const uint8_t* in) {
    return uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16 | uint32_t(in[3]) << 24;
}

} // namespace Velkor::relay
