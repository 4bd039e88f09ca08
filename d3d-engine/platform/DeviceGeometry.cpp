/*
 * Keeps the CPU copy of vertex and index buffers, the vertex layouts and the state bound for
 * drawing, and checks a draw against them before handing it out. Buffers and declarations sit in
 * maps keyed by ids that count up from 1, so 0 can mean none. Callers create a buffer, fill it
 * between lock and unlock, bind it to a stream or as indices, and pick a declaration or an FVF.
 * prepare and prepareIndexed then build a GeometryDraw through startDraw and test its reach with
 * layoutFits. A buffer that is still locked fails the draw, so unlock must come first.
 */
#include "DeviceGeometry.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace Velkor::platform {

namespace {
// The low 30 bits of a stream frequency hold the count; the two bits above them are the indexed
// and instance flags.
constexpr unsigned kFrequencyMask = (1u << 30) - 1;
constexpr size_t kMaxBufferBytes = size_t(1) << 30;
} // namespace

unsigned declTypeSize(DeclType type) {
    switch (type) {
    case DeclType::Float1: return 4;
    case DeclType::Float2: return 8;
    case DeclType::Float3: return 12;
    case DeclType::Float4: return 16;
    case DeclType::Colour:
    case DeclType::UByte4:
    case DeclType::UByte4N:
    case DeclType::Short2:
    case DeclType::Short2N:
    case DeclType::UShort2N:
    case DeclType::Float16x2: return 4;
    case DeclType::Short4:
    case DeclType::Short4N:
    case DeclType::UShort4N:
    case DeclType::Float16x4: return 8;
    case DeclType::Unused: return 0;
    }
    return 0;
}

std::vector<VertexElement> elementsOfFVF(uint32_t fvf) {
    std::vector<VertexElement> out;
    uint16_t offset = 0;
    // Appends at the running offset, so the order of the calls below is the memory order of the
    // fields. FVF_XYZ, FVF_NORMAL and FVF_TEX1 together give offsets 0, 12 and 24 and a stride of
    // 32.
    auto add = [&](DeclType type, DeclUsage usage, uint8_t index) {
        VertexElement e;
        e.offset = offset;
        e.type = type;
        e.usage = usage;
        e.usageIndex = index;
        out.push_back(e);
        offset = static_cast<uint16_t>(offset + declTypeSize(type));
    };
    // The transformed position wins when both position bits are set, so a layout gets at most one
    // position.
    if (fvf & FVF_XYZRHW) add(DeclType::Float4, DeclUsage::PositionT, 0);
    else if (fvf & FVF_XYZ) add(DeclType::Float3, DeclUsage::Position, 0);
    if (fvf & FVF_NORMAL) add(DeclType::Float3, DeclUsage::Normal, 0);
    if (fvf & FVF_PSIZE) add(DeclType::Float1, DeclUsage::PointSize, 0);
    if (fvf & FVF_DIFFUSE) add(DeclType::Colour, DeclUsage::Colour, 0);
    // Specular is the second colour, usage index 1, which attributeLocationOf maps to location 15.
    if (fvf & FVF_SPECULAR) add(DeclType::Colour, DeclUsage::Colour, 1);
    // The count field is four bits wide and could say 15; it is cut to the 8 sets that have
    // attribute locations.
    const unsigned textures = std::min(8u, (fvf & FVF_TEXCOUNT_MASK) >> FVF_TEXCOUNT_SHIFT);
    for (unsigned t = 0; t < textures; ++t) add(DeclType::Float2, DeclUsage::TexCoord, static_cast<uint8_t>(t));
    return out;
}

unsigned strideOfFVF(uint32_t fvf) {
    unsigned stride = 0;
    for (const VertexElement& e : elementsOfFVF(fvf)) stride += declTypeSize(e.type);
    return stride;
}

size_t indexCountOf(PrimitiveType type, unsigned primitiveCount) {
    // Strips and fans add a constant, so without this test zero primitives would count as 1 or 2
    // indices. Four strip triangles read 4 + 2 = 6.
    if (primitiveCount == 0) return 0;
    const size_t n = primitiveCount;
    switch (type) {
    case PrimitiveType::PointList: return n;
    case PrimitiveType::LineList: return n * 2;
    case PrimitiveType::LineStrip: return n + 1;
    case PrimitiveType::TriangleList: return n * 3;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return n + 2;
    }
    return 0;
}

int attributeLocationOf(DeclUsage usage, unsigned usageIndex) {
    switch (usage) {
    case DeclUsage::Position:
    // Both position usages share location 0, so a program reads either one from the same input.
    case DeclUsage::PositionT: return usageIndex == 0 ? 0 : -1;
    case DeclUsage::Colour: return usageIndex == 0 ? 1 : usageIndex == 1 ? 15 : -1;
    case DeclUsage::Normal: return usageIndex == 0 ? 2 : -1;
    case DeclUsage::TexCoord: return usageIndex < 8 ? 3 + static_cast<int>(usageIndex) : -1;
    case DeclUsage::Tangent: return usageIndex == 0 ? 11 : -1;
    case DeclUsage::Binormal: return usageIndex == 0 ? 12 : -1;
    case DeclUsage::BlendWeight: return usageIndex == 0 ? 13 : -1;
    case DeclUsage::BlendIndices: return usageIndex == 0 ? 14 : -1;
    default: return -1;
    }
}

BufferId GeometryStore::createVertexBuffer(size_t bytes, unsigned usage, uint32_t fvf, Pool pool) {
    // Id 0 reports a refused size; nothing is stored and no id is used up.
    if (bytes == 0 || bytes > kMaxBufferBytes) return 0;
    GeometryBuffer& b = buffers_[nextBuffer_];
    b.bytes = bytes;
    b.usage = usage;
    b.fvf = fvf;
    b.pool = pool;
    b.data.assign(bytes, 0);
    return nextBuffer_++;
}

BufferId GeometryStore::createIndexBuffer(size_t bytes, unsigned usage, IndexFormat format, Pool pool) {
    if (bytes == 0 || bytes > kMaxBufferBytes) return 0;
    GeometryBuffer& b = buffers_[nextBuffer_];
    b.isIndex = true;
    b.bytes = bytes;
    b.usage = usage;
    b.format = format;
    b.pool = pool;
    // The storage gets its full, zeroed size here, and lock hands out pointers into it, so it must
    // not be resized while locked.
    b.data.assign(bytes, 0);
    return nextBuffer_++;
}

uint8_t* GeometryStore::lock(BufferId buffer, size_t offset, size_t bytes, unsigned flags) {
    auto it = buffers_.find(buffer);
    if (it == buffers_.end() || it->second.locked) return nullptr;
    GeometryBuffer& b = it->second;
    // Checked before the subtractions below, which are unsigned and would wrap if offset were past
    // the end.
    if (offset > b.bytes) return nullptr;
    // For a buffer of 100 bytes, offset 40 with bytes 0 locks the last 60. Offset 100 leaves
    // nothing to lock and is refused on the next line.
    if (bytes == 0) bytes = b.bytes - offset;
    if (bytes > b.bytes - offset || bytes == 0) return nullptr;
    b.locked = true;
    b.lockOffset = offset;
    b.lockBytes = bytes;
    b.lockFlags = flags;
    return b.data.data() + offset;
}

const GeometryBuffer* GeometryStore::unlock(BufferId buffer) {
    auto it = buffers_.find(buffer);
    if (it == buffers_.end() || !it->second.locked) return nullptr;
    // Only the locked mark is cleared. lockOffset, lockBytes and lockFlags stay, because the
    // caller reads the written range from the returned buffer.
    it->second.locked = false;
    return &it->second;
}

bool GeometryStore::destroy(BufferId buffer) {
    if (!buffers_.erase(buffer)) return false;
    // Bindings to the dead id are dropped as well, which puts the stream's offset, stride and
    // frequency back to their defaults.
    for (StreamBinding& s : streams_)
        if (s.buffer == buffer) s = StreamBinding();
    if (indices_ == buffer) indices_ = 0;
    return true;
}

const GeometryBuffer* GeometryStore::find(BufferId buffer) const {
    auto it = buffers_.find(buffer);
    // The pointer stays valid while other buffers come and go, since map nodes do not move; it
    // ends with destroy of this buffer or clear.
    return it == buffers_.end() ? nullptr : &it->second;
}

size_t GeometryStore::liveBuffers(Pool pool) const {
    return static_cast<size_t>(
        std::count_if(buffers_.begin(), buffers_.end(), [pool](const auto& b) { return b.second.pool == pool; }));
}

DeclarationId GeometryStore::createDeclaration(const std::vector<VertexElement>& elements) {
    if (elements.empty()) return 0;
    // layoutFits indexes streams_ with e.stream unchecked, so the range must be enforced here. One
    // bad element refuses the whole declaration.
    for (const VertexElement& e : elements)
        if (e.stream >= kStreams || e.type == DeclType::Unused || declTypeSize(e.type) == 0) return 0;
    declarations_[nextDeclaration_] = elements;
    return nextDeclaration_++;
}

bool GeometryStore::destroyDeclaration(DeclarationId declaration) {
    if (!declarations_.erase(declaration)) return false;
    if (declaration_ == declaration) declaration_ = 0;
    return true;
}

const std::vector<VertexElement>* GeometryStore::declaration(DeclarationId declaration) const {
    auto it = declarations_.find(declaration);
    return it == declarations_.end() ? nullptr : &it->second;
}

void GeometryStore::setDeclaration(DeclarationId declaration) {
    // An unknown id selects no declaration, and in that case the FVF stays as it was.
    declaration_ = declarations_.count(declaration) ? declaration : 0;
    if (declaration_) fvf_ = 0;
}

void GeometryStore::setFVF(uint32_t fvf) {
    fvf_ = fvf;
    // An FVF of 0 leaves the current declaration in place; only a real format replaces it.
    if (fvf) declaration_ = 0;
}

bool GeometryStore::setStreamSource(unsigned stream, BufferId buffer, unsigned offset, unsigned stride) {
    if (stream >= kStreams) return false;
    // Id 0 unbinds the stream. Any other id must name an existing vertex buffer, or the old
    // binding stays untouched.
    if (buffer) {
        const GeometryBuffer* b = find(buffer);
        if (!b || b->isIndex) return false;
    }
    // The frequency is set separately and survives a change of buffer. Offset and stride are taken
    // as given here and tested against the buffer size at draw time.
    streams_[stream].buffer = buffer;
    streams_[stream].offset = offset;
    streams_[stream].stride = stride;
    return true;
}

bool GeometryStore::setStreamFrequency(unsigned stream, unsigned frequency) {
    if (stream >= kStreams) return false;
    streams_[stream].frequency = frequency;
    return true;
}

bool GeometryStore::setIndices(BufferId buffer) {
    if (buffer) {
        const GeometryBuffer* b = find(buffer);
        if (!b || !b->isIndex) return false;
    }
    indices_ = buffer;
    return true;
}

// Checks for each element of the layout that the last vertex or instance it reads ends inside the
// buffer bound to its stream. Strides are unsigned, so the last one reaches furthest and the ones
// before it need no test.
bool GeometryStore::layoutFits(const GeometryDraw& draw, long long firstVertex, unsigned vertexCount) const {
    if (draw.layout.empty()) return false;
    for (const VertexElement& e : draw.layout) {
        const StreamBinding& s = streams_[e.stream];
        const GeometryBuffer* b = find(s.buffer);
        if (!b || b->locked) return false;
        const bool perInstance = (s.frequency & STREAM_INSTANCE_DATA) != 0;
        // Instance streams start at their first record whatever the vertex range, and advance by
        // instance instead of by vertex.
        long long first = perInstance ? 0 : firstVertex;
        long long count = vertexCount;
        if (perInstance) {
            const long long divisor = std::max(1u, s.frequency & kFrequencyMask);
            // Rounds up, since a partly used record is still read: 10 instances with a divisor of
            // 4 need (10 + 3) / 4 = 3 records.
            count = (draw.instances + divisor - 1) / divisor;
        }
        if (first < 0 || count <= 0) return false;
        // The end of the last read, in bytes. With first 10, count 4, stride 32 and a 12-byte
        // element at offset 12 in a stream bound at 0, it is 13 * 32 + 12 + 12 = 440, so the
        // buffer needs at least 440 bytes.
        const long long last = static_cast<long long>(s.offset) + (first + count - 1) * static_cast<long long>(s.stride) +
                               e.offset + declTypeSize(e.type);
        if (last > static_cast<long long>(b->bytes)) return false;
    }
    return true;
}

namespace {
// The layout in use and the instances stream 0 asks for.
bool startDraw(const GeometryStore& store, PrimitiveType type, unsigned primitiveCount, GeometryDraw& draw) {
    if (primitiveCount == 0) return false;
    // A declaration takes precedence; with none set the layout comes from the FVF. An FVF of 0
    // gives an empty layout, which layoutFits refuses.
    if (const auto* declared = store.declaration(store.currentDeclaration())) draw.layout = *declared;
    else draw.layout = elementsOfFVF(store.currentFVF());
    draw.type = type;
    draw.primitiveCount = primitiveCount;
    const unsigned frequency = store.stream(0).frequency;
    // Without the indexed flag the geometry is drawn once, and a flagged count of 0 is raised to
    // 1.
    draw.instances = (frequency & STREAM_INDEXED_DATA) ? std::max(1u, frequency & kFrequencyMask) : 1;
    for (const VertexElement& e : draw.layout) {
        // Several elements often share a stream, so each stream's binding is copied just once, in
        // order of first use.
        auto known = std::find_if(draw.streams.begin(), draw.streams.end(),
                                  [&](const auto& s) { return s.first == e.stream; });
        if (known == draw.streams.end()) draw.streams.emplace_back(e.stream, store.stream(e.stream));
    }
    return true;
}
} // namespace

bool GeometryStore::prepareIndexed(PrimitiveType type, int baseVertex, unsigned minIndex, unsigned vertexCount,
                                   unsigned startIndex, unsigned primitiveCount, GeometryDraw& out) const {
    GeometryDraw draw;
    if (!startDraw(*this, type, primitiveCount, draw)) return false;
    const GeometryBuffer* indexBuffer = find(indices_);
    if (!indexBuffer || indexBuffer->locked) return false;
    const size_t indexSize = indexBuffer->format == IndexFormat::Bits32 ? 4 : 2;
    const size_t count = indexCountOf(type, primitiveCount);
    // Counts whole indices only: 7 bytes of 16-bit indices hold 3. The sum is made in size_t so
    // that a large startIndex does not wrap in 32 bits.
    if (static_cast<size_t>(startIndex) + count > indexBuffer->bytes / indexSize) return false;
    // The vertices really read: every index of the range, shifted by the base.
    unsigned lowest = std::numeric_limits<unsigned>::max(), highest = 0;
    const uint8_t* bytes = indexBuffer->data.data() + static_cast<size_t>(startIndex) * indexSize;
    for (size_t i = 0; i < count; ++i) {
        unsigned index;
        if (indexSize == 4) {
            uint32_t v;
            // The data is a plain byte array; copying avoids reading it through a pointer of
            // another type.
            std::memcpy(&v, bytes + i * 4, 4);
            index = v;
        } else {
            uint16_t v;
            std::memcpy(&v, bytes + i * 2, 2);
            index = v;
        }
        lowest = std::min(lowest, index);
        highest = std::max(highest, index);
    }
    // Indices 5, 9 and 7 with base 100 check 5 vertices from 105 on. The sum is signed, so a
    // negative base that leads below vertex 0 is refused. The caller's minIndex and vertexCount
    // are passed on in the draw but do not set this range.
    if (!layoutFits(draw, static_cast<long long>(baseVertex) + lowest, highest - lowest + 1)) return false;
    draw.indexed = true;
    draw.baseVertex = baseVertex;
    draw.minIndex = minIndex;
    draw.vertexCount = vertexCount;
    draw.startIndex = startIndex;
    draw.indices = indices_;
    // out is written only after the checks have passed, so a refused draw leaves the caller's
    // value alone.
    out = std::move(draw);
    return true;
}

bool GeometryStore::prepare(PrimitiveType type, unsigned startVertex, unsigned primitiveCount, GeometryDraw& out) const {
    GeometryDraw draw;
    if (!startDraw(*this, type, primitiveCount, draw)) return false;
    const size_t count = indexCountOf(type, primitiveCount);
    // The vertex count must fit an unsigned: 2,000,000,000 listed triangles would need
    // 6,000,000,000 vertices, and the cast below would cut that short.
    if (count > std::numeric_limits<unsigned>::max()) return false;
    if (!layoutFits(draw, startVertex, static_cast<unsigned>(count))) return false;
    draw.indexed = false;
    // A draw without indices carries its first vertex in startIndex; baseVertex stays 0.
    draw.startIndex = startVertex;
    draw.vertexCount = static_cast<unsigned>(count);
    out = std::move(draw);
    return true;
}

// The id counters are not reset, so ids handed out before do not come to name new buffers or
// declarations.
void GeometryStore::clear() {
    buffers_.clear();
    declarations_.clear();
    declaration_ = 0;
    fvf_ = 0;
    for (StreamBinding& s : streams_) s = StreamBinding();
    indices_ = 0;
}

} // namespace Velkor::platform
