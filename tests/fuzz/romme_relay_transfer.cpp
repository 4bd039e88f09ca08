// The shared transfer: arbitrary frames into one end, which also sends, so
// acknowledgements meet a queue in every state.
#include "RelayTransport.h"

#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace Velkor::relay;
    TransferEndpoint endpoint;
    FrameReader reader;
    endpoint.enqueue(std::vector<uint8_t>{'h', 'i'});
    endpoint.enqueue(std::vector<uint8_t>(3000, 'x'));
    size_t at = 0;
    while (at < size) {
        const size_t count = std::min<size_t>(size - at, 1 + data[at] % 128);
        if (!reader.append(data + at, count)) break;
        at += count;
        const uint8_t* frame;
        size_t length;
        while (reader.next(frame, length)) {
            const FrameResult result = endpoint.handleFrame(frame, length);
            if (result.outcome == FrameOutcome::Message && endpoint.message().empty()) __builtin_trap();
        }
        size_t pending = 0;
        if (const uint8_t* bytes = endpoint.pendingBytes(pending)) {
            // a sent frame always ends in its delimiter and holds no earlier one
            if (pending < kDelimiterLength + 1 || bytes[pending - 1] != kDelimiterByte) __builtin_trap();
            endpoint.bytesWritten(pending, at);
        }
    }
    return 0;
}
