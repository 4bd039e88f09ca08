#pragma once
// Vertex and index buffers, vertex layouts and indexed draws of the drawing
// device, in the shape the 3D code expects: buffers are created with a size,
// usage, pool and (for indices) 16- or 32-bit format, written through
// lock/unlock, bound to streams with a stride and, for instancing, a
// frequency. GeometryStore holds what both devices share: the CPU copy of
// each buffer, the lock rules, the bound state and the checks that keep a
// draw inside its buffers.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

namespace Velkor::platform {

using BufferId = uint32_t;      // 0: none
using DeclarationId = uint32_t; // 0: none

enum class Pool : uint8_t { Default = 0, Managed = 1, SystemMemory = 2, Scratch = 3 };
enum class IndexFormat : uint8_t { Bits16, Bits32 };

// Buffer usage bits.
constexpr unsigned USAGE_WRITEONLY = 0x8;
constexpr unsigned USAGE_DYNAMIC = 0x200;

// Lock flags.
constexpr unsigned LOCK_READONLY = 0x10;
constexpr unsigned LOCK_NOSYSLOCK = 0x800;
constexpr unsigned LOCK_NOOVERWRITE = 0x1000;
constexpr unsigned LOCK_DISCARD = 0x2000;

// Flexible vertex format bits, in the order the fields follow each other.
constexpr uint32_t FVF_XYZ = 0x002;
constexpr uint32_t FVF_XYZRHW = 0x004;
constexpr uint32_t FVF_NORMAL = 0x010;
constexpr uint32_t FVF_PSIZE = 0x020;
constexpr uint32_t FVF_DIFFUSE = 0x040;
constexpr uint32_t FVF_SPECULAR = 0x080;
constexpr uint32_t FVF_TEXCOUNT_MASK = 0xF00;
constexpr uint32_t FVF_TEXCOUNT_SHIFT = 8;
constexpr uint32_t FVF_TEX1 = 0x100;
constexpr uint32_t FVF_TEX2 = 0x200;

// Stream frequency: stream 0 draws the geometry INDEXED_DATA | n times, a
// stream marked INSTANCE_DATA | 1 advances once per instance.
constexpr unsigned STREAM_INDEXED_DATA = 1u << 30;
constexpr unsigned STREAM_INSTANCE_DATA = 2u << 30;

enum class DeclType : uint8_t {
    Float1 = 0, Float2 = 1, Float3 = 2, Float4 = 3, Colour = 4, UByte4 = 5, Short2 = 6, Short4 = 7,
    UByte4N = 8, Short2N = 9, Short4N = 10, UShort2N = 11, UShort4N = 12, Float16x2 = 15, Float16x4 = 16,
    Unused = 17
};
enum class DeclUsage : uint8_t {
    Position = 0, BlendWeight = 1, BlendIndices = 2, Normal = 3, PointSize = 4, TexCoord = 5, Tangent = 6,
    Binormal = 7, TessFactor = 8, PositionT = 9, Colour = 10, Fog = 11, Depth = 12, Sample = 13
};

struct VertexElement {
    uint16_t stream = 0;
    uint16_t offset = 0;
    DeclType type = DeclType::Float3;
    uint8_t method = 0;
    DeclUsage usage = DeclUsage::Position;
    uint8_t usageIndex = 0;
    bool operator==(const VertexElement& o) const {
        return stream == o.stream && offset == o.offset && type == o.type && method == o.method && usage == o.usage &&
               usageIndex == o.usageIndex;
    }
};

enum class PrimitiveType : uint8_t { PointList = 1, LineList = 2, LineStrip = 3, TriangleList = 4, TriangleStrip = 5, TriangleFan = 6 };

// Bytes of one element of a type (0 for Unused).
unsigned declTypeSize(DeclType type);
// The layout a flexible vertex format stands for (stream 0) and its stride;
// texture coordinates are two floats each.
std::vector<VertexElement> elementsOfFVF(uint32_t fvf);
unsigned strideOfFVF(uint32_t fvf);
// Indices a draw of count primitives reads.
size_t indexCountOf(PrimitiveType type, unsigned primitiveCount);
// The vertex input location of shader programs an element feeds, by usage:
// 0 POSITION (or POSITIONT), 1 COLOR0, 2 NORMAL, 3..10 TEXCOORD0..7,
// 11 TANGENT, 12 BINORMAL, 13 BLENDWEIGHT, 14 BLENDINDICES, 15 COLOR1;
// -1 for anything else.
int attributeLocationOf(DeclUsage usage, unsigned usageIndex);
constexpr int kAttributeLocations = 16;

struct GeometryBuffer {
    bool isIndex = false;
    size_t bytes = 0;
    unsigned usage = 0;
    uint32_t fvf = 0;
    IndexFormat format = IndexFormat::Bits16;
    Pool pool = Pool::Default;
    std::vector<uint8_t> data;
    bool locked = false;
    size_t lockOffset = 0, lockBytes = 0;
    unsigned lockFlags = 0;
};

struct StreamBinding {
    BufferId buffer = 0;
    unsigned offset = 0;
    unsigned stride = 0;
    unsigned frequency = 1;
};

// What one indexed draw reads, once checked: the layout and the bound streams.
struct GeometryDraw {
    PrimitiveType type = PrimitiveType::TriangleList;
    int baseVertex = 0;
    unsigned minIndex = 0, vertexCount = 0, startIndex = 0, primitiveCount = 0;
    bool indexed = true;
    unsigned instances = 1;
    std::vector<VertexElement> layout;
    std::vector<std::pair<unsigned, StreamBinding>> streams; // stream number, binding
    BufferId indices = 0;
    uint32_t program = 0; // the shader program drawn through, 0: the device's own
};

class GeometryStore {
public:
    static constexpr unsigned kStreams = 8;

    BufferId createVertexBuffer(size_t bytes, unsigned usage, uint32_t fvf, Pool pool);
    BufferId createIndexBuffer(size_t bytes, unsigned usage, IndexFormat format, Pool pool);
    // Null when the buffer is unknown, already locked or the range does not
    // fit; bytes 0 locks from offset to the end.
    uint8_t* lock(BufferId buffer, size_t offset, size_t bytes, unsigned flags);
    // The range just unlocked, for the device to upload; null when not locked.
    const GeometryBuffer* unlock(BufferId buffer);
    bool destroy(BufferId buffer);
    const GeometryBuffer* find(BufferId buffer) const;
    size_t liveBuffers(Pool pool) const;
    size_t liveBuffers() const { return buffers_.size(); }

    DeclarationId createDeclaration(const std::vector<VertexElement>& elements);
    bool destroyDeclaration(DeclarationId declaration);
    const std::vector<VertexElement>* declaration(DeclarationId declaration) const;
    size_t liveDeclarations() const { return declarations_.size(); }

    // Bound state; a declaration replaces the FVF and the other way round.
    void setDeclaration(DeclarationId declaration);
    void setFVF(uint32_t fvf);
    bool setStreamSource(unsigned stream, BufferId buffer, unsigned offset, unsigned stride);
    bool setStreamFrequency(unsigned stream, unsigned frequency);
    bool setIndices(BufferId buffer);
    DeclarationId currentDeclaration() const { return declaration_; }
    uint32_t currentFVF() const { return fvf_; }
    const StreamBinding& stream(unsigned number) const { return streams_[number < kStreams ? number : 0]; }
    BufferId currentIndices() const { return indices_; }

    // Checks an indexed draw against the bound buffers: every index read lies
    // in the index buffer, and every vertex from baseVertex + minIndex on for
    // vertexCount vertices (instances for instance streams) lies in its
    // stream's buffer. False leaves out unchanged.
    bool prepareIndexed(PrimitiveType type, int baseVertex, unsigned minIndex, unsigned vertexCount,
                        unsigned startIndex, unsigned primitiveCount, GeometryDraw& out) const;
    bool prepare(PrimitiveType type, unsigned startVertex, unsigned primitiveCount, GeometryDraw& out) const;

    // Forgets every buffer and declaration (device gone).
    void clear();

private:
    bool layoutFits(const GeometryDraw& draw, long long firstVertex, unsigned vertexCount) const;
    std::map<BufferId, GeometryBuffer> buffers_;
    std::map<DeclarationId, std::vector<VertexElement>> declarations_;
    BufferId nextBuffer_ = 1;
    DeclarationId nextDeclaration_ = 1;
    DeclarationId declaration_ = 0;
    uint32_t fvf_ = 0;
    StreamBinding streams_[kStreams];
    BufferId indices_ = 0;
};

} // namespace Velkor::platform
