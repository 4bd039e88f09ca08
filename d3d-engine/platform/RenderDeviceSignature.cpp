#include "RenderDevice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velkor::platform {

namespace {
uint64_t mixed(uint64_t hash, uint64_t value) {
    hash = (hash ^ value) * 0x9E3779B97F4A7C15ull;
    return hash ^ (hash >> 29);
}

// The pixels a quad may touch: its corners' box and one pixel around for filtering.
PixelArea quadArea(const QuadVertex* corner) {
    float left = corner[0].x, right = corner[0].x, top = corner[0].y, bottom = corner[0].y;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, corner[i].x);
        right = std::max(right, corner[i].x);
        top = std::min(top, corner[i].y);
        bottom = std::max(bottom, corner[i].y);
    }
    // Far off or not a number: as far as an int may say.
    const auto pixel = [](float at) { return !(at > -1e8f) ? -(1 << 29) : !(at < 1e8f) ? 1 << 29 : static_cast<int>(at); };
    return {pixel(std::floor(left)) - 1, pixel(std::floor(top)) - 1, pixel(std::ceil(right)) + 1,
            pixel(std::ceil(bottom)) + 1};
}

constexpr PixelArea kEverywhere{-(1 << 30), -(1 << 30), 1 << 30, 1 << 30};
} // namespace

void RenderDevice::beginSignature() {
    signing_ = true;
    signature_ = 0x243F6A8885A308D3ull;
    signedParts_.clear();
    partsUnbounded_ = false;
}

uint64_t RenderDevice::endSignature() {
    signing_ = false;
    // A picture on a back buffer of another size, or after new texels, is another picture.
    const uint64_t key = static_cast<uint64_t>(static_cast<uint32_t>(width())) << 32 | static_cast<uint32_t>(height());
    sign(key);
    sign(uploads_);
    signedKey_ = mixed(key, uploads_);
    return signature_;
}

namespace {
// Past this many parts come or gone the frame's order is matched no further.
constexpr int kMostMatchedEdits = 256;

// The parts of the old and the new frame that have no match when the two
// sequences are matched in drawing order with the fewest parts left over
// (Myers' difference); false when more than kMostMatchedEdits are.
template <class Part>
bool unmatchedParts(const std::vector<Part>& before, const std::vector<Part>& now, std::vector<const Part*>& out) {
    const int n = static_cast<int>(before.size()), m = static_cast<int>(now.size());
    const int most = std::min(n + m, kMostMatchedEdits);
    const int offset = most + 1;
    std::vector<int> reach(static_cast<size_t>(2 * most + 3), 0);
    std::vector<std::vector<int>> trace;
    for (int d = 0; d <= most; ++d) {
        trace.push_back(reach);
        for (int k = -d; k <= d; k += 2) {
            int x = k == -d || (k != d && reach[offset + k - 1] < reach[offset + k + 1]) ? reach[offset + k + 1]
                                                                                         : reach[offset + k - 1] + 1;
            int y = x - k;
            while (x < n && y < m && before[static_cast<size_t>(x)] == now[static_cast<size_t>(y)]) ++x, ++y;
            reach[offset + k] = x;
            if (x < n || y < m) continue;
            // Back along the path: each step off the diagonal leaves one part unmatched.
            for (int back = d; back > 0; --back) {
                const std::vector<int>& at = trace[static_cast<size_t>(back)];
                const int kk = x - y;
                const int previousK =
                    kk == -back || (kk != back && at[offset + kk - 1] < at[offset + kk + 1]) ? kk + 1 : kk - 1;
                const int previousX = at[offset + previousK], previousY = previousX - previousK;
                while (x > previousX && y > previousY) --x, --y;
                if (x == previousX)
                    out.push_back(&now[static_cast<size_t>(previousY)]);
                else
                    out.push_back(&before[static_cast<size_t>(previousX)]);
                x = previousX;
                y = previousY;
            }
            return true;
        }
    }
    return false;
}
} // namespace

bool RenderDevice::changedArea(PixelArea& area) const {
    area = {};
    if (partsUnbounded_ || drawnUnbounded_ || signedKey_ != drawnKey_) return false;
    // A pixel that only matched parts touch gets the same draws in the same
    // order, so it stays as it was; the parts that came, went or changed
    // their place in the order hold every pixel that may differ.
    std::vector<const SignedPart*> unmatched;
    if (unmatchedParts(drawnParts_, signedParts_, unmatched)) {
        for (const SignedPart* part : unmatched) area.add(part->area);
    } else {
        // Too much changed to match: what stayed the same at the start and at
        // the end of the draw sequence paints the same pixels; the parts
        // between them may differ anywhere they reach.
        const size_t before = drawnParts_.size(), now = signedParts_.size();
        size_t head = 0;
        while (head < before && head < now && drawnParts_[head] == signedParts_[head]) ++head;
        size_t tail = 0;
        while (tail < before - head && tail < now - head &&
               drawnParts_[before - 1 - tail] == signedParts_[now - 1 - tail])
            ++tail;
        for (size_t i = head; i < before - tail; ++i) area.add(drawnParts_[i].area);
        for (size_t i = head; i < now - tail; ++i) area.add(signedParts_[i].area);
    }
    const PixelArea screen{0, 0, width(), height()};
    area.left = std::max(area.left, screen.left);
    area.top = std::max(area.top, screen.top);
    area.right = std::min(area.right, screen.right);
    area.bottom = std::min(area.bottom, screen.bottom);
    return true;
}

void RenderDevice::signedFrameDrawn() {
    drawnParts_.swap(signedParts_);
    drawnKey_ = signedKey_;
    drawnUnbounded_ = partsUnbounded_;
}

void RenderDevice::signClear(unsigned flags, uint32_t argb, float depth, uint8_t stencil) {
    uint32_t depthBits = 0;
    std::memcpy(&depthBits, &depth, sizeof depthBits);
    const uint64_t part = mixed(mixed(0xC1EA5ull, static_cast<uint64_t>(flags) << 8 | stencil),
                                static_cast<uint64_t>(argb) << 32 | depthBits);
    sign(part);
    signedParts_.push_back({part, kEverywhere});
}

void RenderDevice::signQuads(TextureId texture, const QuadVertex* corners, size_t quadCount, const DrawState& state) {
    uint64_t call = mixed(0x5A17E5ull, static_cast<uint64_t>(texture));
    call = mixed(call, static_cast<uint64_t>(state.stencilEnabled) | static_cast<uint64_t>(state.stencilFunc) << 1 |
         static_cast<uint64_t>(state.stencilRef) << 8 | static_cast<uint64_t>(state.stencilReadMask) << 16 |
         static_cast<uint64_t>(state.stencilWriteMask) << 24 | static_cast<uint64_t>(state.stencilFail) << 32 |
         static_cast<uint64_t>(state.stencilDepthFail) << 40 | static_cast<uint64_t>(state.stencilPass) << 48 |
         static_cast<uint64_t>(state.colourWrite) << 56 | static_cast<uint64_t>(state.scissorEnabled) << 57 |
         static_cast<uint64_t>(state.blending) << 58);
    if (state.blending)
        call = mixed(call, static_cast<uint64_t>(state.srcBlend) | static_cast<uint64_t>(state.destBlend) << 8 |
             static_cast<uint64_t>(state.blendOp) << 16 | static_cast<uint64_t>(state.separateAlphaBlend) << 24 |
             static_cast<uint64_t>(state.srcBlendAlpha) << 32 | static_cast<uint64_t>(state.destBlendAlpha) << 40 |
             static_cast<uint64_t>(state.blendOpAlpha) << 48);
    if (state.scissorEnabled) {
        call = mixed(call, static_cast<uint64_t>(static_cast<uint32_t>(state.scissorLeft)) << 32 |
                               static_cast<uint32_t>(state.scissorTop));
        call = mixed(call, static_cast<uint64_t>(static_cast<uint32_t>(state.scissorRight)) << 32 |
                               static_cast<uint32_t>(state.scissorBottom));
    }
    // Each quad's own signature: the call's texture and state, and its
    // corners' positions, texture coordinates and colours as the bits the
    // device would get. The frame's signature takes them in order.
    static_assert(sizeof(QuadVertex) == 20, "a quad's corners fill whole 64-bit words");
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(corners);
    constexpr size_t kQuadBytes = 4 * sizeof(QuadVertex);
    for (size_t quad = 0; quad < quadCount; ++quad) {
        uint64_t part = call;
        for (size_t at = 0; at < kQuadBytes; at += sizeof(uint64_t)) {
            uint64_t word = 0;
            std::memcpy(&word, bytes + quad * kQuadBytes + at, sizeof word);
            part = mixed(part, word);
        }
        sign(part);
        signedParts_.push_back({part, quadArea(corners + quad * 4)});
    }
}

} // namespace Velkor::platform
