/*
 * Takes vertex and index buffers from creation to drawing, first on a RecordingDevice that notes
 * calls and checks ranges, then on an OpenGL device whose pixels are read back. The usual order is
 * to create a buffer, fill it under a lock, unlock it, bind it with a layout and stride, and draw.
 * A layout comes either from a flexible vertex format or from a declaration, and stream
 * frequencies turn a draw into an instanced one. Failures show as id 0, a null pointer or false.
 */
#include "RecordingDevice.h"
#include "RenderDevice.h"
#include "OffscreenGL.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

using namespace Velkor::platform;

namespace {

// Three floats and a 32-bit colour, 16 bytes without padding. That has to match FVF_XYZ |
// FVF_DIFFUSE and the stride of 16 written out in the tests.
struct ColouredVertex {
    float x, y, z;
    uint32_t colour;
};

// Copies the items to the start of the buffer, which must be at least that large. Offset 0 with
// size 0 locks the whole of it. A failed ASSERT leaves only this helper, so the calling test runs
// on.
template <typename T>
void fill(RenderDevice& device, BufferId buffer, const std::vector<T>& items, unsigned flags = 0) {
    void* data = device.lockBuffer(buffer, 0, 0, flags);
    ASSERT_NE(data, nullptr);
    std::memcpy(data, items.data(), items.size() * sizeof(T));
    ASSERT_TRUE(device.unlockBuffer(buffer));
}

} // namespace

TEST(DeviceGeometry, FlexibleFormatsGiveLayoutAndStride) {
    struct Case {
        uint32_t fvf;
        unsigned stride;
        size_t elements;
    };
    // Strides add up by part: position 12 (16 with RHW), normal 12, each colour 4, each texture
    // coordinate pair 8. The third case is 12 + 12 + 4 + 8 = 36; the last is 12 + 4 + 4 + 2 * 8 =
    // 36, with five elements.
    const Case cases[] = {
        {FVF_XYZ, 12, 1},
        {FVF_XYZ | FVF_DIFFUSE, 16, 2},
        {FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX1, 36, 4},
        {FVF_XYZRHW | FVF_DIFFUSE | FVF_TEX1, 28, 3},
        {FVF_XYZ | FVF_DIFFUSE | FVF_SPECULAR | FVF_TEX2, 36, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fvf);
        EXPECT_EQ(strideOfFVF(c.fvf), c.stride);
        EXPECT_EQ(elementsOfFVF(c.fvf).size(), c.elements);
    }
    const auto layout = elementsOfFVF(FVF_XYZ | FVF_NORMAL | FVF_DIFFUSE | FVF_TEX1);
    EXPECT_EQ(layout[2].usage, DeclUsage::Colour);
    // Position and normal take 12 bytes each, so the colour starts at 24 and the texture
    // coordinates four bytes later.
    EXPECT_EQ(layout[2].offset, 24);
    EXPECT_EQ(layout[3].offset, 28);
}

TEST(DeviceGeometry, LocksCoverTheirRangeOnceAndFailuresCanBeInjected) {
    RecordingDevice device;
    const BufferId vertices = device.createVertexBuffer(128, USAGE_DYNAMIC | USAGE_WRITEONLY, 0, Pool::Default);
    const BufferId indices = device.createIndexBuffer(144, USAGE_WRITEONLY, IndexFormat::Bits32, Pool::Managed);
    ASSERT_NE(vertices, 0u);
    ASSERT_NE(indices, 0u);
    // A buffer of no bytes is refused with id 0 and is not counted as live below.
    EXPECT_EQ(device.createVertexBuffer(0, 0, 0, Pool::Default), 0u);
    EXPECT_EQ(device.liveBuffers(Pool::Default), 1u);
    EXPECT_EQ(device.liveBuffers(Pool::Managed), 1u);

    // Locks 32 bytes from offset 16. The pointer is to the first locked byte, so bytes[0] turns up
    // as data[16].
    auto* bytes = static_cast<uint8_t*>(device.lockBuffer(vertices, 16, 32, LOCK_DISCARD));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(device.lockBuffer(vertices, 0, 0, 0), nullptr) << "locked twice";
    bytes[0] = 7;
    EXPECT_TRUE(device.unlockBuffer(vertices));
    // An unlock needs a lock before it; the second in a row fails.
    EXPECT_FALSE(device.unlockBuffer(vertices));
    EXPECT_EQ(device.geometry.find(vertices)->data[16], 7);
    // The refused second lock passed flags of 0 and has not overwritten those of the lock that
    // succeeded.
    EXPECT_EQ(device.geometry.find(vertices)->lockFlags, LOCK_DISCARD);
    // 120 + 16 is 136, beyond the 128 bytes. The next lock has size 0, but its offset alone lies
    // outside.
    EXPECT_EQ(device.lockBuffer(vertices, 120, 16, 0), nullptr) << "past the end";
    EXPECT_EQ(device.lockBuffer(vertices, 129, 0, 0), nullptr);

    // Counts from here: the first lock works, the second fails, the third works again, so the
    // setting fires once. failBufferCreateAt is used the same way with the very next creation.
    device.failBufferLockAt = 2;
    EXPECT_NE(device.lockBuffer(indices, 0, 0, 0), nullptr);
    device.unlockBuffer(indices);
    EXPECT_EQ(device.lockBuffer(indices, 0, 0, 0), nullptr);
    EXPECT_NE(device.lockBuffer(indices, 0, 0, 0), nullptr);
    device.unlockBuffer(indices);
    device.failBufferCreateAt = 1;
    EXPECT_EQ(device.createIndexBuffer(96, 0, IndexFormat::Bits16, Pool::Default), 0u);

    device.destroyBuffer(vertices);
    device.destroyBuffer(indices);
    EXPECT_EQ(device.liveBuffers(Pool::Default), 0u);
    EXPECT_EQ(device.liveBuffers(Pool::Managed), 0u);
}

TEST(DeviceGeometry, DrawsStayInsideTheirBuffers) {
    RecordingDevice device;
    // Room for exactly four vertices of 16 bytes and six 16-bit indices, so that the cases below
    // can step just over either end.
    const BufferId vertices = device.createVertexBuffer(4 * 16, 0, FVF_XYZ | FVF_DIFFUSE, Pool::Default);
    const BufferId indices = device.createIndexBuffer(6 * 2, 0, IndexFormat::Bits16, Pool::Default);
    // The vertices stay zero, since the checks depend on index values and buffer sizes and not on
    // positions.
    fill(device, vertices, std::vector<ColouredVertex>(4));
    fill(device, indices, std::vector<uint16_t>{0, 1, 2, 2, 1, 3});
    device.setFVF(FVF_XYZ | FVF_DIFFUSE);
    ASSERT_TRUE(device.setStreamSource(0, vertices, 0, 16));
    ASSERT_TRUE(device.setIndices(indices));
    EXPECT_FALSE(device.setIndices(vertices)) << "a vertex buffer is no index buffer";

    struct Case {
        PrimitiveType type;
        int base;
        unsigned start, count;
        bool drawn;
    };
    // The count is in primitives: n list triangles read 3n indices, a strip of n reads n + 2. Four
    // strip triangles from index 0 use all six; from index 1 they would need index 6, one too
    // many. A draw of no primitives is refused as well.
    const Case cases[] = {
        {PrimitiveType::TriangleList, 0, 0, 2, true},
        {PrimitiveType::TriangleList, 1, 0, 2, false},  // index 3 + 1 reads vertex 4
        {PrimitiveType::TriangleList, 0, 3, 2, false},  // indices 3 to 8 of 6
        {PrimitiveType::TriangleStrip, 0, 0, 4, true},  // six indices
        {PrimitiveType::TriangleStrip, 0, 1, 4, false},
        {PrimitiveType::TriangleList, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.type) << " base " << c.base << " start " << c.start);
        EXPECT_EQ(device.drawIndexedPrimitive(c.type, c.base, 0, 4, c.start, c.count), c.drawn);
    }
    // A locked buffer is not drawn from.
    device.lockBuffer(vertices, 0, 0, 0);
    EXPECT_FALSE(device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2));
    device.unlockBuffer(vertices);
    // Releasing a bound buffer unbinds it.
    device.destroyBuffer(indices);
    EXPECT_EQ(device.geometry.currentIndices(), 0u);
    EXPECT_FALSE(device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 4, 0, 2));
    // Only the two accepted cases are recorded; refused draws leave no trace in the list.
    EXPECT_EQ(device.geometryDraws.size(), 2u);
}

TEST(DeviceGeometry, DeclarationsAndInstanceStreams) {
    RecordingDevice device;
    // The first number of an element is its stream and the last its usage index, so the second
    // element feeds TexCoord 1 from stream 1.
    std::vector<VertexElement> elements(2);
    elements[0] = {0, 0, DeclType::Float3, 0, DeclUsage::Position, 0};
    elements[1] = {1, 0, DeclType::Float4, 0, DeclUsage::TexCoord, 1};
    const DeclarationId declaration = device.createVertexDeclaration(elements);
    ASSERT_NE(declaration, 0u);
    // Differs from the accepted position element only in its stream number, 9, and is refused for
    // it.
    EXPECT_EQ(device.createVertexDeclaration({{9, 0, DeclType::Float3, 0, DeclUsage::Position, 0}}), 0u);

    const BufferId mesh = device.createVertexBuffer(3 * 12, 0, 0, Pool::Default);
    // Three records of 16 bytes, one Float4 for each of three instances.
    const BufferId perInstance = device.createVertexBuffer(3 * 16, 0, 0, Pool::Default);
    const BufferId indices = device.createIndexBuffer(3 * 4, 0, IndexFormat::Bits32, Pool::Default);
    fill(device, indices, std::vector<uint32_t>{0, 1, 2});
    device.setVertexDeclaration(declaration);
    device.setStreamSource(0, mesh, 0, 12);
    device.setStreamSource(1, perInstance, 0, 16);
    device.setIndices(indices);

    // The flag is combined with a number: on stream 0 it is how many instances to draw, on stream
    // 1 how many instances share a record. With 1, three instances read records 0 to 2.
    device.setStreamSourceFrequency(0, STREAM_INDEXED_DATA | 3);
    device.setStreamSourceFrequency(1, STREAM_INSTANCE_DATA | 1);
    ASSERT_TRUE(device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 1));
    EXPECT_EQ(device.geometryDraws.back().instances, 3u);
    EXPECT_EQ(device.geometryDraws.back().streams.size(), 2u);
    // The numbers repeat the arguments of the call in order, beginning with the primitive type,
    // and x3 is the instance count.
    EXPECT_EQ(device.log.back(), L"draw indexed 4 0 0 3 0 1 x3");
    // Four instances would read a fourth record the stream does not have.
    device.setStreamSourceFrequency(0, STREAM_INDEXED_DATA | 4);
    EXPECT_FALSE(device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 1));
    // An FVF replaces the declaration.
    device.setFVF(FVF_XYZ);
    EXPECT_EQ(device.geometry.currentDeclaration(), 0u);
    // Stream 0 goes back to a single plain draw. Stream 1 is still bound, but the format has just
    // a position, so the recorded layout has one element.
    device.setStreamSourceFrequency(0, 1);
    EXPECT_TRUE(device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, 3, 0, 1));
    EXPECT_EQ(device.geometryDraws.back().layout.size(), 1u);
}

namespace {

// The GL device on Mesa's software rasteriser through SDL's offscreen driver.
class GeometryOnGL : public ::testing::Test {
protected:
    // Runs once for the suite, so its tests share one window and one device. SetUp checks both
    // pointers before anything uses them.
    static void SetUpTestSuite() {
        TestGL::openOffscreenGL("gl", 64, 32, window, device);
    }
    // Gives every test the same start: size 64 by 32, default draw state, opaque black and depth
    // 1. A fatal failure here keeps the test body from running.
    void SetUp() override {
        ASSERT_NE(window, nullptr) << SDL_GetError();
        ASSERT_NE(device, nullptr);
        device->reset(64, 32, false);
        device->setState(DrawState());
        device->clear(CLEAR_TARGET | CLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0);
    }
    // Reads the frame on the first call and answers later ones from that copy, so pixels must be
    // cleared after further drawing or old colours come back. Bytes lie as blue, green, red, alpha
    // and are joined to 0xAARRGGBB. At width 64, pixel (56, 16) starts at byte (16 * 64 + 56) * 4
    // = 4320.
    uint32_t pixel(int x, int y) {
        if (pixels.empty()) device->readPixels(pixels);
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * device->width() + x) * 4];
        return static_cast<uint32_t>(p[3]) << 24 | p[2] << 16 | p[1] << 8 | p[0];
    }
    static inline SDL_Window* window = nullptr;
    static inline RenderDevice* device = nullptr;
    // Belongs to the fixture object, which is new for each test, so the copy starts out empty.
    std::vector<uint8_t> pixels;
};

} // namespace

TEST_F(GeometryOnGL, IndexedStripsBaseVertexAndInstanceColours) {
    // Two quads: the left half of the screen and the right half.
    const std::vector<ColouredVertex> quads = {
        {-1, -1, 0, 0xFFFF0000u}, {-1, 1, 0, 0xFFFF0000u}, {0, -1, 0, 0xFFFF0000u}, {0, 1, 0, 0xFFFF0000u},
        {0, -1, 0, 0xFF00FF00u},  {0, 1, 0, 0xFF00FF00u},  {1, -1, 0, 0xFF00FF00u}, {1, 1, 0, 0xFF00FF00u},
    };
    const BufferId vertices = device->createVertexBuffer(quads.size() * 16, USAGE_WRITEONLY, FVF_XYZ | FVF_DIFFUSE,
                                                         Pool::Default);
    const BufferId indices = device->createIndexBuffer(4 * 4, USAGE_WRITEONLY, IndexFormat::Bits32, Pool::Default);
    fill(*device, vertices, quads, LOCK_DISCARD);
    fill(*device, indices, std::vector<uint32_t>{0, 1, 2, 3});
    device->setFVF(FVF_XYZ | FVF_DIFFUSE);
    device->setStreamSource(0, vertices, 0, 16);
    device->setIndices(indices);
    EXPECT_TRUE(device->drawIndexedPrimitive(PrimitiveType::TriangleStrip, 0, 0, 4, 0, 2));
    // Base vertex 4 turns indices 0 to 3 into vertices 4 to 7, the right quad, without a second
    // index buffer.
    EXPECT_TRUE(device->drawIndexedPrimitive(PrimitiveType::TriangleStrip, 4, 0, 4, 0, 2));
    // Clip x from -1 to 0 covers columns 0 to 31 of 64, so column 8 lies in the left quad and
    // column 56 in the right.
    EXPECT_EQ(pixel(8, 16), 0xFFFF0000u);
    EXPECT_EQ(pixel(56, 16), 0xFF00FF00u);

    // The left quad again, three instances whose colour comes from a second
    // stream: the last instance covers the others.
    std::vector<VertexElement> layout(2);
    // Only the position is taken from stream 0. Its stride stays 16, which steps over the red
    // stored in each vertex.
    layout[0] = {0, 0, DeclType::Float3, 0, DeclUsage::Position, 0};
    layout[1] = {1, 0, DeclType::Colour, 0, DeclUsage::Colour, 0};
    const DeclarationId declaration = device->createVertexDeclaration(layout);
    const BufferId colours = device->createVertexBuffer(3 * 4, 0, 0, Pool::Managed);
    fill(*device, colours, std::vector<uint32_t>{0xFF0000FFu, 0xFFFFFFFFu, 0xFF00FFFFu});
    device->setVertexDeclaration(declaration);
    device->setStreamSource(1, colours, 0, 4);
    device->setStreamSourceFrequency(0, STREAM_INDEXED_DATA | 3);
    device->setStreamSourceFrequency(1, STREAM_INSTANCE_DATA | 1);
    EXPECT_TRUE(device->drawIndexedPrimitive(PrimitiveType::TriangleStrip, 0, 0, 4, 0, 2));
    // Frequencies outlast the draw; without going back to 1, later draws would still be set up for
    // instancing.
    device->setStreamSourceFrequency(0, 1);
    device->setStreamSourceFrequency(1, 1);
    // The copy dates from before the instanced draw and has to be dropped for the new colours to
    // be seen.
    pixels.clear();
    EXPECT_EQ(pixel(8, 16), 0xFF00FFFFu);
    EXPECT_EQ(pixel(8, 2), 0xFF00FFFFu);
    // Nothing was cleared in between, so the right half still shows the green of the earlier draw.
    EXPECT_EQ(pixel(56, 16), 0xFF00FF00u);

    // The quad drawing of the sprites still works beside it.
    const uint8_t white[4] = {255, 255, 255, 255};
    const TextureId texture = device->createTexture(1, 1, white);
    // Corners are given in pixels, followed by texture coordinates and colour. White texture times
    // white colour must replace the instance colour at (1, 1).
    const QuadVertex corners[4] = {{0, 0, 0, 0, 0xFFFFFFFFu}, {4, 0, 1, 0, 0xFFFFFFFFu}, {4, 4, 1, 1, 0xFFFFFFFFu},
                                   {0, 4, 0, 1, 0xFFFFFFFFu}};
    device->drawQuads(texture, corners, 1);
    pixels.clear();
    EXPECT_EQ(pixel(1, 1), 0xFFFFFFFFu);
    device->destroyTexture(texture);

    device->destroyVertexDeclaration(declaration);
    for (BufferId b : {vertices, indices, colours}) device->destroyBuffer(b);
    // Counts the Default pool only; colours lives in the Managed pool and is destroyed above all
    // the same.
    EXPECT_EQ(device->liveBuffers(Pool::Default), 0u);
}
