/*
 * Cuts the relay's byte stream into frames and moves messages over it one at a time, each
 * acknowledged before the next begins. Outgoing, enqueue() stores a message, pendingBytes() lays
 * out its next frame, and bytesWritten() advances the state once that frame has left whole.
 * Incoming, the owner appends bytes to a FrameReader, drains next() until it is false and passes
 * each frame to handleFrame(), which collects the message and marks an answer as owed. That answer
 * leaves through the same pendingBytes() path, ahead of queued messages.
 */
#include "RelayTransport.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace Velkor::relay {

uint32_t crc32(const uint8_t* data, size_t size) {
    if (!data || size == 0) return 0;
    uLong crc = ::crc32(0L, Z_NULL, 0);
    while (size > 0) {
        // zlib takes the length as a uInt, which may be narrower than size_t, so large buffers go
        // in pieces of at most 1 GiB.
        const uInt chunk = static_cast<uInt>(std::min<size_t>(size, 1u << 30));
        crc = ::crc32(crc, data, chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<uint32_t>(crc);
}

// Blanks are kept, as only a NUL ends the command: a "begin" frame gives "begin", but an
// acknowledgement gives "acksucc" with its three trailing blanks.
std::string commandOf(const uint8_t* data, size_t size) {
    std::string command;
    for (size_t i = 0; i < std::min(size, kCommandLength) && data[i] != 0; ++i)
        command.push_back(static_cast<char>(data[i]));
    return command;
}

std::string loggable(const std::string& text) {
    static const char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped too, so a peer that sends the four characters \x0a cannot be
        // mistaken for one that sent a newline.
        if (byte >= 0x20 && byte < 0x7f && byte != '\\' && byte != '"') {
            out.push_back(c);
        } else {
            out += "\\x";
            out.push_back(hex[byte >> 4]);
            out.push_back(hex[byte & 15]);
        }
    }
    return out;
}

bool startsWith(const uint8_t* data, size_t size, const char* prefix) {
    const size_t length = std::strlen(prefix);
    return size >= length && std::memcmp(data, prefix, length) == 0;
}

std::string printableName(const std::string& name) {
    std::string out;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || (byte >= 0x7f && byte < 0xa0) || c == ',' || c == ';') continue;
        out.push_back(c);
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

bool isSendable(const uint8_t* data, size_t size) {
    if (!data || size == 0 || size > kMaxMessage) return false;
    if (data[size - 1] == kDelimiterByte) return false;
    size_t run = 0;
    for (size_t i = 0; i < size; ++i) {
        // Nine delimiter bytes in a row still pass; the tenth makes the message unsendable.
        run = data[i] == kDelimiterByte ? run + 1 : 0;
        if (run >= kDelimiterLength) return false;
    }
    return true;
}

// ------------------------------------------------------------ FrameReader

bool FrameReader::append(const uint8_t* data, size_t size) {
    if (size > roomLeft()) return false;
    // With everything consumed the buffer can restart at the front without moving bytes. Appending
    // may also reallocate, so a frame from next() must be dealt with before this call.
    if (head_ > 0 && head_ == buffer_.size()) {
        buffer_.clear();
        head_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
    return true;
}

bool FrameReader::next(const uint8_t*& frame, size_t& length) {
    const size_t available = buffered();
    const uint8_t* base = buffer_.data() + head_;
    // Position 0 is never a delimiter: no frame is empty.
    for (size_t p = std::max<size_t>(scanFrom_, 1); p + kDelimiterLength <= available; ++p) {
        if (base[p] != kDelimiterByte) continue;
        size_t run = 1;
        while (run < kDelimiterLength && base[p + run] == kDelimiterByte) ++run;
        // A shorter run is message data, since a frame may hold up to nine 0x40 in a row.
        if (run == kDelimiterLength) {
            // The frame points into buffer_. Moving head_ past it leaves the bytes in place until
            // a later call, so several frames from one read are handed out without copying.
            frame = base;
            length = p;
            head_ += p + kDelimiterLength;
            scanFrom_ = 1;
            return true;
        }
        p += run - 1; // the byte after the run is no 0x40
    }
    // Keep what was searched; move leftovers to the front once consumed bytes pile up.
    if (head_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    // Resumes at the first position that lacked ten bytes to test: with 30 bytes buffered, starts
    // 1 to 20 were ruled out and the search goes on at 21. A delimiter split across two reads is
    // therefore still found.
    scanFrom_ = available >= kDelimiterLength ? available - kDelimiterLength + 1 : 1;
    return false;
}

void FrameReader::clear() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    head_ = 0;
    scanFrom_ = 1;
}

// ------------------------------------------------------------ TransferEndpoint

bool TransferEndpoint::enqueue(std::vector<uint8_t> message) {
    if (!isSendable(message.data(), message.size())) return false;
    // Counted until the peer confirms the message, so bytes already sent but unanswered still
    // weigh in queuedBytes().
    queuedBytes_ += message.size();
    Outgoing entry;
    entry.data = std::move(message);
    queue_.push_back(std::move(entry));
    return true;
}

void TransferEndpoint::setFrame(Wire kind, const char* command, const uint8_t* body, size_t bodyLength) {
    // The zero fill pads a short command to its ten bytes. A "begin" with its 8-byte body takes 10
    // + 8 + 10 = 28 bytes on the wire.
    wire_.assign(kCommandLength + bodyLength + kDelimiterLength, 0);
    std::memcpy(wire_.data(), command, std::min(std::strlen(command), kCommandLength));
    if (bodyLength) std::memcpy(wire_.data() + kCommandLength, body, bodyLength);
    std::memset(wire_.data() + kCommandLength + bodyLength, kDelimiterByte, kDelimiterLength);
    wireOffset_ = 0;
    wireKind_ = kind;
}

bool TransferEndpoint::prepareFrame() {
    // The answer owed goes before the queue. Behind it, two ends that each wait for an answer
    // would both stop at head.ended below and never send theirs.
    if (ackPending_) {
        setFrame(Wire::Ack, ackSuccess_ ? "acksucc   " : "ackfail   ", nullptr, 0);
        return true;
    }
    while (!queue_.empty()) {
        Outgoing& head = queue_.front();
        if (head.answered && !head.failed) {
            queuedBytes_ -= head.data.size();
            queue_.pop_front();
            continue;
        }
        // A refused message starts over from "begin", which is why its data is kept whole until it
        // is confirmed. failCount survives the reset, so repeated refusals add up.
        if (head.answered && head.failed) {
            head.sent = 0;
            head.begun = head.ended = head.answered = head.failed = false;
        }
        if (head.ended) return false; // waiting for the answer
        if (!head.begun) {
            uint8_t body[8];
            putU32(body, crc32(head.data.data(), head.data.size()));
            // The size is at most 65534, so the body's last byte is 0 and cannot run into the
            // delimiter.
            putU32(body + 4, static_cast<uint32_t>(head.data.size()));
            setFrame(Wire::Begin, "begin", body, sizeof body);
        } else if (head.sent < head.data.size()) {
            // isSendable() allows no more than nine 0x40 in a row and none at the message's end,
            // so the trim below takes at most nine bytes: 1014 shrinks to 1005 at worst, and the
            // bytes left off open the next segment.
            uint32_t length = std::min<uint32_t>(static_cast<uint32_t>(head.data.size()) - head.sent, kMaxSegment);
            // A segment ending in 0x40 would run into the delimiter.
            while (length > 1 && head.data[head.sent + length - 1] == kDelimiterByte) --length;
            setFrame(Wire::Segment, "segm", head.data.data() + head.sent, length);
            wireSegment_ = length;
        } else {
            setFrame(Wire::End, "end", nullptr, 0);
        }
        return true;
    }
    return false;
}

const uint8_t* TransferEndpoint::pendingBytes(size_t& length) {
    // Until bytesWritten() reports progress, repeated calls return the same bytes, so a socket
    // that takes nothing loses nothing.
    if (!midFrame() && !prepareFrame()) {
        length = 0;
        return nullptr;
    }
    length = wire_.size() - wireOffset_;
    return wire_.data() + wireOffset_;
}

void TransferEndpoint::bytesWritten(size_t count, uint64_t nowMs) {
    if (count > 0) ++outgoingProgress_;
    wireOffset_ = std::min(wire_.size(), wireOffset_ + count);
    // A partly written frame changes no transfer state; the flags below move once its last byte is
    // out.
    if (wireOffset_ < wire_.size()) return;
    switch (wireKind_) {
    case Wire::Ack: ackPending_ = false; break;
    case Wire::Begin: if (!queue_.empty()) queue_.front().begun = true; break;
    case Wire::Segment: if (!queue_.empty()) queue_.front().sent += wireSegment_; break;
    case Wire::End:
        if (!queue_.empty()) queue_.front().ended = true;
        // The wait for an answer is timed from here, so a slow transfer does not use up the
        // timeout.
        endSentMs_ = nowMs;
        break;
    case Wire::None: break;
    }
    wire_.clear();
    wireOffset_ = 0;
    wireKind_ = Wire::None;
}

// `nowMs` must come from the clock given to bytesWritten(). With "end" out at 1000, the answer is
// not overdue at 61000 but is at 61001.
bool TransferEndpoint::ackOverdue(uint64_t nowMs) const {
    if (queue_.empty()) return false;
    const Outgoing& head = queue_.front();
    // A clock read before the end went out is no overdue answer.
    return head.ended && !head.answered && nowMs > endSentMs_ && nowMs - endSentMs_ > kAckTimeoutMs;
}

FrameResult TransferEndpoint::handleFrame(const uint8_t* frame, size_t length) {
    FrameResult result;
    if (!frame || length == 0 || length > kMaxReceive) {
        result.outcome = FrameOutcome::Unknown;
        return result;
    }
    // 18 bytes are the command, the CRC at offset 10 and the size at 14. During a transfer or
    // while an acknowledgement is held, a "begin" falls through to Unknown and changes nothing.
    if (startsWith(frame, length, "begin") && length == 18 && !receiving_ && !ackHeld_) {
        const uint32_t size = getU32(frame + 14);
        if (size == 0 || size > kMaxMessage) {
            result.outcome = FrameOutcome::IgnoredBegin;
            return result;
        }
        receiving_ = true;
        expectedCrc_ = getU32(frame + 10);
        announced_ = size;
        received_ = 0;
        incoming_.clear();
        return result;
    }
    if (startsWith(frame, length, "end") && length == 10 && receiving_) {
        const uint32_t crc = crc32(incoming_.data(), received_);
        // The transfer is closed whatever the checks find, and an answer is owed either way;
        // ackSuccess_ below decides which.
        receiving_ = false;
        ackPending_ = true;
        if (received_ != announced_) {
            result = {FrameOutcome::Damaged, Damage::Size, announced_, received_};
        } else if (crc != expectedCrc_) {
            result = {FrameOutcome::Damaged, Damage::Crc, expectedCrc_, crc};
        } else {
            // Replaces a message the owner has not yet taken, so take it before feeding further
            // frames.
            message_ = std::move(incoming_);
            result.outcome = FrameOutcome::Message;
        }
        ackSuccess_ = result.outcome == FrameOutcome::Message;
        // A fresh vector also drops the capacity, which incomingBytes() reports.
        incoming_ = std::vector<uint8_t>();
        return result;
    }
    if (startsWith(frame, length, "segm") && length > 10 && receiving_) {
        const uint32_t bodyLength = static_cast<uint32_t>(length - 10);
        // received_ never exceeds announced_, so the subtraction cannot wrap. With 2000 announced
        // and 1014 received, 986 are left and another 1014 is an overrun.
        if (bodyLength > announced_ - received_) {
            // More than announced: the transfer is broken, have it sent again.
            result = {FrameOutcome::Damaged, Damage::Overrun, announced_, received_ + bodyLength};
            receiving_ = false;
            ackPending_ = true;
            ackSuccess_ = false;
            incoming_.clear();
            incoming_.shrink_to_fit();
            return result;
        }
        // Grown as the bytes come: an announcement alone reserves nothing.
        if (incoming_.capacity() < received_ + bodyLength)
            incoming_.reserve(std::min<size_t>(announced_, std::max<size_t>(2 * incoming_.capacity(), received_ + bodyLength)));
        incoming_.insert(incoming_.end(), frame + 10, frame + length);
        received_ += bodyLength;
        return result;
    }
    // An answer counts only after "end" has left whole, so a stray one cannot remove a message
    // still on its way out.
    const bool awaitingAnswer = !queue_.empty() && queue_.front().ended && !queue_.front().answered;
    if (startsWith(frame, length, "acksucc") && length == 10 && awaitingAnswer) {
        // Done with: the next message may be queued and prepared at once.
        queuedBytes_ -= queue_.front().data.size();
        queue_.pop_front();
        ++outgoingProgress_;
        return result;
    }
    if (startsWith(frame, length, "ackfail") && length == 10 && awaitingAnswer) {
        Outgoing& head = queue_.front();
        // Only marks the refusal; prepareFrame() rewinds the message when the next frame is due.
        head.answered = true;
        head.failed = true;
        // The 51st refusal reports TooManyFailures, yet the message stays queued and would be sent
        // again, so the owner has to end it, for example with clear().
        if (++head.failCount > kMaxAckFailures) result.outcome = FrameOutcome::TooManyFailures;
        return result;
    }
    result.outcome = FrameOutcome::Unknown;
    return result;
}

void TransferEndpoint::holdAck() {
    // Call this before the next pendingBytes(): once the answer is laid out in wire_, clearing the
    // flag no longer stops it. A refusal is not held back.
    if (!ackPending_ || !ackSuccess_) return;
    ackPending_ = false;
    ackHeld_ = true;
}

void TransferEndpoint::releaseAck() {
    if (!ackHeld_) return;
    ackHeld_ = false;
    // The answer goes out with the next frame pendingBytes() prepares; a second release does
    // nothing.
    ackPending_ = true;
    ackSuccess_ = true;
}

// Drops a half-written frame as well, so the stream cannot be continued where it stopped.
// outgoingProgress_ keeps its value and so never runs backwards.
void TransferEndpoint::clear() {
    queue_.clear();
    queuedBytes_ = 0;
    ackPending_ = false;
    ackHeld_ = false;
    wire_.clear();
    wireOffset_ = 0;
    wireKind_ = Wire::None;
    receiving_ = false;
    incoming_.clear();
    incoming_.shrink_to_fit();
    message_.clear();
}

} // namespace Velkor::relay
