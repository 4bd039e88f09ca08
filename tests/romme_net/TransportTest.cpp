// Framing and the acknowledged transfer, end against end, without sockets.
#include "RelayTransport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

using namespace Velkor::relay;

namespace {

std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// The letters run from a to z and start over, so the data never holds 0x40; a test that wants an
// '@' has to plant it.
std::vector<uint8_t> patterned(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<uint8_t>('a' + i % 26);
    return data;
}

// Writes every pending frame of `from` whole, returns the frames' commands.
std::vector<std::string> drain(TransferEndpoint& from, std::vector<uint8_t>& wire) {
    std::vector<std::string> commands;
    size_t length = 0;
    // A null ends the loop. With one message queued that comes after its "end" frame, as the
    // sender then waits for the answer, so a single drain holds one attempt at the message.
    while (const uint8_t* pending = from.pendingBytes(length)) {
        commands.push_back(commandOf(pending, length));
        // A pending frame is 10 command bytes, the body and the 10-byte delimiter, so a length of
        // 1034 is noted as segm:1014.
        if (commands.back() == "segm") commands.back() += ":" + std::to_string(length - 20);
        wire.insert(wire.end(), pending, pending + length);
        // Reporting the whole length moves the endpoint on to its next frame; without this call
        // the same bytes would stay pending and the loop would not end.
        from.bytesWritten(length, 0);
    }
    return commands;
}

// Feeds wire bytes in chunks of `chunk`, optionally damaging them first.
std::vector<FrameResult> feed(TransferEndpoint& to, FrameReader& reader, const std::vector<uint8_t>& wire, size_t chunk,
                              std::vector<std::vector<uint8_t>>* messages = nullptr) {
    // Holds one result per completed frame, not per chunk: a chunk may finish several frames or
    // none.
    std::vector<FrameResult> results;
    // `chunk` must not be 0, or `at` would stand still. An empty wire runs no pass, so passing
    // wire.size() for it is fine.
    for (size_t at = 0; at < wire.size(); at += chunk) {
        const size_t count = std::min(chunk, wire.size() - at);
        EXPECT_TRUE(reader.append(wire.data() + at, count));
        const uint8_t* frame = nullptr;
        size_t length = 0;
        // Frames are taken out after each append, so the reader carries only an unfinished rest
        // into the next chunk.
        while (reader.next(frame, length)) {
            results.push_back(to.handleFrame(frame, length));
            // The message is copied as soon as it is complete, so frames handled later cannot
            // change what the test compares.
            if (results.back().outcome == FrameOutcome::Message && messages) messages->push_back(to.message());
        }
    }
    return results;
}

// Builds a frame as handleFrame takes it, already cut from the stream and so without a delimiter.
// Short commands are padded with zeros: "begin" gets five, while "acksucc   " fills all ten bytes
// with its own spaces.
std::vector<uint8_t> frame(const std::string& command, const std::vector<uint8_t>& body = {}) {
    std::vector<uint8_t> out(10, 0);
    std::memcpy(out.data(), command.data(), std::min<size_t>(command.size(), 10));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// The checksum comes first, the announced size at offset 4.
std::vector<uint8_t> beginBody(uint32_t crc, uint32_t size) {
    std::vector<uint8_t> body(8);
    putU32(body.data(), crc);
    putU32(body.data() + 4, size);
    return body;
}

} // namespace

TEST(RelayTransport, Crc32IsZlibs) {
    const std::string check = "123456789";
    EXPECT_EQ(crc32(reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xCBF43926u);
    // No bytes at all is valid input, even with a null pointer.
    EXPECT_EQ(crc32(nullptr, 0), 0u);
}

TEST(RelayTransport, SendableMessages) {
    struct Case { const char* what; std::vector<uint8_t> data; bool sendable; };
    // The x at either end keeps the run inside the message, so these two cases test the run's
    // length and not the rule about the last byte.
    std::vector<uint8_t> nineAt = bytes("x@@@@@@@@@x"), tenAt = bytes("x@@@@@@@@@@x");
    const Case cases[] = {
        {"empty", {}, false},
        {"one byte", bytes("a"), true},
        {"largest", patterned(65534), true},
        {"one too large", patterned(65535), false},
        {"nine 0x40 in a row", nineAt, true},
        {"ten 0x40 in a row", tenAt, false},
        {"ends in 0x40", bytes("abc@"), false},
    };
    // "abc@" is refused because the delimiter's ten 0x40 would follow its own, making eleven in a
    // row with no telling where the data stops.
    for (const Case& c : cases) EXPECT_EQ(isSendable(c.data.data(), c.data.size()), c.sendable) << c.what;
}

TEST(RelayTransport, SegmentsOfAMessage) {
    struct Case { size_t size; size_t atSignAt; std::vector<std::string> frames; };
    const Case cases[] = {
        {1014, SIZE_MAX, {"begin", "segm:1014", "end"}},
        {1015, SIZE_MAX, {"begin", "segm:1014", "segm:1", "end"}},
        {1, SIZE_MAX, {"begin", "segm:1", "end"}},
        // a segment never ends in 0x40: the cut moves before it
        {1015, 1013, {"begin", "segm:1013", "segm:2", "end"}},
    };
    for (const Case& c : cases) {
        TransferEndpoint sender, receiver;
        FrameReader reader;
        std::vector<uint8_t> data = patterned(c.size);
        // SIZE_MAX is never below the size and so plants nothing. Index 1013 is the last byte of a
        // full 1014-byte segment: the first segment stops at 1013 bytes, and the '@' opens the
        // second, which holds 2.
        if (c.atSignAt < data.size()) data[c.atSignAt] = '@';
        ASSERT_TRUE(sender.enqueue(data));
        std::vector<uint8_t> wire;
        EXPECT_EQ(drain(sender, wire), c.frames) << c.size;
        std::vector<std::vector<uint8_t>> got;
        feed(receiver, reader, wire, wire.size(), &got);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0], data);
        EXPECT_TRUE(receiver.ackPending());
        // the answer releases the sender's queue
        std::vector<uint8_t> answer;
        EXPECT_EQ(drain(receiver, answer), std::vector<std::string>{"acksucc   "});
        FrameReader back;
        feed(sender, back, answer, answer.size());
        size_t length = 0;
        // A null alone would not show the release, since the drain above already ended on one
        // while the answer was still due; hasOutgoing has to agree.
        EXPECT_EQ(sender.pendingBytes(length), nullptr);
        EXPECT_FALSE(sender.hasOutgoing());
    }
}

TEST(RelayTransport, FramesAcrossReceives) {
    // two frames in one block, a delimiter split over two blocks, single bytes
    std::vector<uint8_t> wire;
    for (const char* text : {"alpha", "beta@@@@@@@@@x"}) {
        wire.insert(wire.end(), text, text + std::strlen(text));
        wire.insert(wire.end(), 10, '@');
    }
    // The wire is 5 + 10 + 14 + 10 = 39 bytes. Chunks of 9 split the first delimiter 4 to 6,
    // chunks of 10 split it 5 to 5. The nine '@' inside the second text must come through as data
    // each time.
    for (size_t chunk : {wire.size(), size_t(9), size_t(1), size_t(10)}) {
        FrameReader reader;
        std::vector<std::string> frames;
        for (size_t at = 0; at < wire.size(); at += chunk) {
            ASSERT_TRUE(reader.append(wire.data() + at, std::min(chunk, wire.size() - at)));
            const uint8_t* f;
            size_t n;
            while (reader.next(f, n)) frames.emplace_back(reinterpret_cast<const char*>(f), n);
        }
        EXPECT_EQ(frames, (std::vector<std::string>{"alpha", "beta@@@@@@@@@x"})) << chunk;
        EXPECT_EQ(reader.buffered(), 0u);
    }
}

TEST(RelayTransport, StreamBufferIsCapped) {
    FrameReader reader;
    // Without a delimiter no frame can be cut out, so nothing makes room again and even one more
    // byte is refused.
    std::vector<uint8_t> junk(kStreamCap, 'x');
    EXPECT_TRUE(reader.append(junk.data(), junk.size()));
    const uint8_t* f;
    size_t n;
    EXPECT_FALSE(reader.next(f, n));
    EXPECT_EQ(reader.roomLeft(), 0u);
    EXPECT_FALSE(reader.append(junk.data(), 1));
}

TEST(RelayTransport, OutOfPlaceFrames) {
    const std::vector<uint8_t> body = patterned(4);
    const uint32_t crc = crc32(body.data(), body.size());
    // `last` and `damage` describe the result of the final frame only; the results of the frames
    // before it are overwritten unchecked.
    struct Case { const char* what; std::vector<std::vector<uint8_t>> frames; FrameOutcome last; Damage damage; };
    const Case cases[] = {
        {"begin of 0 bytes", {frame("begin", beginBody(0, 0))}, FrameOutcome::IgnoredBegin, Damage::None},
        {"begin of 65535 bytes", {frame("begin", beginBody(0, 65535))}, FrameOutcome::IgnoredBegin, Damage::None},
        {"begin during a transfer", {frame("begin", beginBody(crc, 4)), frame("begin", beginBody(crc, 4))}, FrameOutcome::Unknown, Damage::None},
        {"ack on an empty queue", {frame("acksucc   ")}, FrameOutcome::Unknown, Damage::None},
        {"segment without begin", {frame("segm", body)}, FrameOutcome::Unknown, Damage::None},
        {"end without begin", {frame("end")}, FrameOutcome::Unknown, Damage::None},
        {"unknown command", {frame("hello")}, FrameOutcome::Unknown, Damage::None},
        {"short end", {frame("begin", beginBody(crc, 4)), frame("segm", {1, 2}), frame("end")}, FrameOutcome::Damaged, Damage::Size},
        {"wrong crc", {frame("begin", beginBody(crc ^ 1, 4)), frame("segm", body), frame("end")}, FrameOutcome::Damaged, Damage::Crc},
        {"segment past the size", {frame("begin", beginBody(crc, 4)), frame("segm", patterned(5))}, FrameOutcome::Damaged, Damage::Overrun},
        {"intact", {frame("begin", beginBody(crc, 4)), frame("segm", body), frame("end")}, FrameOutcome::Message, Damage::None},
    };
    for (const Case& c : cases) {
        // A new endpoint per case, so a transfer left open by one cannot change the next.
        TransferEndpoint endpoint;
        FrameResult result;
        for (const auto& f : c.frames) result = endpoint.handleFrame(f.data(), f.size());
        EXPECT_EQ(result.outcome, c.last) << c.what;
        EXPECT_EQ(result.damage, c.damage) << c.what;
        // Only a finished transfer, good or damaged, owes the peer an answer; ignored and unknown
        // frames owe none.
        EXPECT_EQ(endpoint.ackPending(), c.last == FrameOutcome::Damaged || c.last == FrameOutcome::Message) << c.what;
        // Bites only in the damaged cases: the broken transfer must be dropped at once, even for
        // an overrun, where no "end" has arrived yet.
        EXPECT_FALSE(endpoint.hasIncoming() && c.last == FrameOutcome::Damaged) << c.what;
    }
}

TEST(RelayTransport, TheFiftyFirstRefusalGivesUp) {
    TransferEndpoint sender;
    ASSERT_TRUE(sender.enqueue(patterned(3)));
    const std::vector<uint8_t> fail = frame("ackfail   ");
    for (int round = 1; round <= 51; ++round) {
        std::vector<uint8_t> wire;
        // Each refusal makes the sender offer the whole message again from "begin", not just a
        // part of it.
        ASSERT_EQ(drain(sender, wire), (std::vector<std::string>{"begin", "segm:3", "end"})) << round;
        const FrameOutcome outcome = sender.handleFrame(fail.data(), fail.size()).outcome;
        // Refusals 1 to 50 are handled by sending again; number 51 reports that the limit is
        // passed.
        EXPECT_EQ(outcome, round == 51 ? FrameOutcome::TooManyFailures : FrameOutcome::Handled) << round;
        // an answer is taken only for a message sent whole
        EXPECT_EQ(sender.handleFrame(fail.data(), fail.size()).outcome, FrameOutcome::Unknown);
    }
}

TEST(RelayTransport, DamagedBytesAreSentAgain) {
    // Both directions through a channel that flips one byte of the first
    // segment and delivers in odd-sized pieces.
    const std::vector<uint8_t> message = patterned(3000);
    TransferEndpoint sender, receiver;
    // The readers outlive the loop because pieces of 7 and 3 bytes leave frames unfinished between
    // appends.
    FrameReader toReceiver, toSender;
    ASSERT_TRUE(sender.enqueue(message));
    std::vector<std::vector<uint8_t>> got;
    bool flipped = false;
    int refusals = 0;
    uint64_t now = 0;
    // `got` is checked only at the top, so the step that delivers the message still carries its
    // acknowledgement back to the sender.
    for (int step = 0; step < 100 && got.empty(); ++step) {
        std::vector<uint8_t> wire;
        drain(sender, wire);
        if (!flipped && wire.size() > 100) {
            // The "begin" frame takes 10 + 8 + 10 = 28 bytes and the segment's command 10 more, so
            // byte 60 is payload byte 22, a 'w' that becomes 'v'. Framing and size stay right and
            // only the checksum can tell.
            wire[60] ^= 0x01;
            flipped = true;
        }
        feed(receiver, toReceiver, wire, 7, &got);
        std::vector<uint8_t> back;
        drain(receiver, back);
        feed(sender, toSender, back, 3);
        // The highest count is kept, because the refused message leaves the queue once it is
        // acknowledged.
        refusals = std::max(refusals, sender.headFailCount());
        ++now;
    }
    ASSERT_TRUE(flipped);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], message);
    EXPECT_EQ(refusals, 1); // refused once, then acknowledged
    EXPECT_EQ(sender.queuedMessages(), 0u);
    size_t length = 0;
    EXPECT_EQ(sender.pendingBytes(length), nullptr);
    EXPECT_FALSE(sender.hasPendingWork());
}

TEST(RelayTransport, PartialWritesContinueFromTheirOffset) {
    TransferEndpoint sender, receiver;
    FrameReader reader;
    const std::vector<uint8_t> message = patterned(2500);
    ASSERT_TRUE(sender.enqueue(message));
    std::vector<uint8_t> wire;
    size_t length = 0;
    // The guard turns a sender that makes no progress into a failed check below instead of an
    // endless loop.
    for (int guard = 0; guard < 10000; ++guard) {
        const uint8_t* pending = sender.pendingBytes(length);
        if (!pending) break;
        // A 1034-byte frame goes out as 333, 333, 333 and 35 bytes, and each call to pendingBytes
        // must offer exactly the rest.
        const size_t taken = std::min<size_t>(length, 333);
        wire.insert(wire.end(), pending, pending + taken);
        sender.bytesWritten(taken, 0);
    }
    std::vector<std::vector<uint8_t>> got;
    feed(receiver, reader, wire, wire.size(), &got);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], message);
}

TEST(RelayTransport, AnUnansweredMessageIsOverdueAfterSixtySeconds) {
    TransferEndpoint sender;
    ASSERT_TRUE(sender.enqueue(patterned(3)));
    size_t length = 0;
    while (const uint8_t* pending = sender.pendingBytes(length)) {
        (void)pending;
        // Every frame is written at time 1000, so the wait for the answer counts from there.
        sender.bytesWritten(length, 1000);
    }
    // Exactly 60000 ms after the write is still in time; one millisecond more is overdue.
    EXPECT_FALSE(sender.ackOverdue(61000));
    EXPECT_TRUE(sender.ackOverdue(61001));
    // a clock read before the end went out (the same update) is not 60 s later
    EXPECT_FALSE(sender.ackOverdue(999));
}
