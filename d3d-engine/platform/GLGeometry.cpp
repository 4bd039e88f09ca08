/*
 * Draws vertex and index geometry through OpenGL while keeping a CPU copy of each buffer in the
 * store. Creating a buffer fills the store first and then a GL buffer filed under the same id;
 * lock hands out store memory, and unlock pushes the written range to GL. A draw picks the
 * caller's program or the built-in one, points the attributes at the streams its layout names, and
 * then puts back the program, vertex array and blend switch it found. init must succeed before
 * draw does anything, and the GL calls need a current context.
 */
#include "GLGeometry.h"
#include "GLShaders.h"

#include <SDL.h>

#include <algorithm>

namespace Velkor::platform {

namespace {

// Positions at 0, the diffuse colour at 1 (attributeLocationOf); other inputs
// are not read by the built-in program.
const char* kGeometryVertexShader = R"(#version 330 core
layout(location = 0) in vec4 position;
layout(location = 1) in vec4 colour;
uniform mat4 transform;
out vec4 tint;
void main() {
    gl_Position = transform * position;
    tint = colour;
}
)";

const char* kGeometryFragmentShader = R"(#version 330 core
in vec4 tint;
out vec4 result;
void main() {
    result = tint;
}
)";

GLenum glMode(PrimitiveType type) {
    switch (type) {
    case PrimitiveType::PointList: return GL_POINTS;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::TriangleFan: return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

// The offset is a byte position inside the buffer bound to GL_ARRAY_BUFFER, passed as a pointer
// because the GL call takes one, so that buffer must be bound first. The fourth GL argument
// decides scaling: a byte of 255 reaches the shader as 255.0 for UByte4 but as 1.0 for UByte4N.
void attributePointer(int location, DeclType type, unsigned stride, size_t offset) {
    const void* at = reinterpret_cast<const void*>(offset);
    const auto s = static_cast<GLsizei>(stride);
    switch (type) {
    case DeclType::Float1: glVertexAttribPointer(location, 1, GL_FLOAT, GL_FALSE, s, at); break;
    case DeclType::Float2: glVertexAttribPointer(location, 2, GL_FLOAT, GL_FALSE, s, at); break;
    case DeclType::Float3: glVertexAttribPointer(location, 3, GL_FLOAT, GL_FALSE, s, at); break;
    case DeclType::Float4: glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, s, at); break;
    // B, G, R, A bytes in memory.
    case DeclType::Colour: glVertexAttribPointer(location, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, s, at); break;
    case DeclType::UByte4: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_FALSE, s, at); break;
    case DeclType::UByte4N: glVertexAttribPointer(location, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, at); break;
    case DeclType::Short2: glVertexAttribPointer(location, 2, GL_SHORT, GL_FALSE, s, at); break;
    case DeclType::Short4: glVertexAttribPointer(location, 4, GL_SHORT, GL_FALSE, s, at); break;
    case DeclType::Short2N: glVertexAttribPointer(location, 2, GL_SHORT, GL_TRUE, s, at); break;
    case DeclType::Short4N: glVertexAttribPointer(location, 4, GL_SHORT, GL_TRUE, s, at); break;
    case DeclType::UShort2N: glVertexAttribPointer(location, 2, GL_UNSIGNED_SHORT, GL_TRUE, s, at); break;
    case DeclType::UShort4N: glVertexAttribPointer(location, 4, GL_UNSIGNED_SHORT, GL_TRUE, s, at); break;
    case DeclType::Float16x2: glVertexAttribPointer(location, 2, GL_HALF_FLOAT, GL_FALSE, s, at); break;
    case DeclType::Float16x4: glVertexAttribPointer(location, 4, GL_HALF_FLOAT, GL_FALSE, s, at); break;
    case DeclType::Unused: break;
    }
}

} // namespace

bool GLGeometry::init() {
    program_ = linkProgram(kGeometryVertexShader, kGeometryFragmentShader);
    if (!program_) return false;
    transformLocation_ = glGetUniformLocation(program_, "transform");
    // Attribute pointers and the element binding are recorded in a vertex array, and a core
    // profile refuses to draw without one. This single object is reused by every draw.
    glGenVertexArrays(1, &vertexArray_);
    return true;
}

// With usable false no GL call is made and the names are merely forgotten, which suits a context
// that can no longer be used. Either way program_ ends at 0, so draw returns false until init runs
// again.
void GLGeometry::release(bool usable) {
    if (usable) {
        for (auto& [id, buffer] : buffers_) glDeleteBuffers(1, &buffer);
        if (program_) glDeleteProgram(program_);
        if (vertexArray_) glDeleteVertexArrays(1, &vertexArray_);
    }
    buffers_.clear();
    program_ = vertexArray_ = 0;
    store.clear();
}

// data points at the start of the whole CPU copy, not at the changed range. An update with offset
// 64 and bytes 32 copies data[64] to data[95] into the same place in the GL buffer. When
// allocating, offset is ignored and usage picks the storage hint; when updating, usage is ignored.
GLuint GLGeometry::upload(GLuint buffer, const uint8_t* data, size_t offset, size_t bytes, bool allocate,
                          unsigned usage) {
    // The copy-write target leaves the array and element bindings alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    if (allocate)
        glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), data,
                     (usage & USAGE_DYNAMIC) ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    else
        glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(bytes),
                        data + offset);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    return buffer;
}

BufferId GLGeometry::createVertexBuffer(size_t bytes, unsigned usage, uint32_t fvf, Pool pool) {
    return track(store.createVertexBuffer(bytes, usage, fvf, pool), usage);
}

BufferId GLGeometry::createIndexBuffer(size_t bytes, unsigned usage, IndexFormat format, Pool pool) {
    return track(store.createIndexBuffer(bytes, usage, format, pool), usage);
}

// Id 0 from the store means creation failed, and it is passed on without making a GL buffer.
// Otherwise the GL buffer is allocated at full size at once, so later unlocks only have to replace
// ranges.
BufferId GLGeometry::track(BufferId id, unsigned usage) {
    if (!id) return 0;
    const GeometryBuffer* stored = store.find(id);
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    buffers_[id] = upload(buffer, stored->data.data(), 0, stored->bytes, true, usage);
    return id;
}

void* GLGeometry::lock(BufferId buffer, size_t offset, size_t bytes, unsigned flags) {
    return store.lock(buffer, offset, bytes, flags);
}

bool GLGeometry::unlock(BufferId buffer) {
    const GeometryBuffer* b = store.unlock(buffer);
    if (!b) return false;
    // The lock's offset, length and flags are still read from the stored buffer here, so only the
    // locked range is sent. A read-only lock changed nothing and skips the upload.
    if (!(b->lockFlags & LOCK_READONLY)) upload(buffers_[buffer], b->data.data(), b->lockOffset, b->lockBytes, false, 0);
    return true;
}

void GLGeometry::destroy(BufferId buffer) {
    // The GL buffer goes only once the store has agreed to drop the id, so the two stay in step.
    if (!store.destroy(buffer)) return;
    auto it = buffers_.find(buffer);
    if (it == buffers_.end()) return;
    glDeleteBuffers(1, &it->second);
    buffers_.erase(it);
}

// Only stores the matrix; each draw with the built-in program uploads it. A caller's own program
// gets no transform from here.
void GLGeometry::setTransform(const float (&matrix)[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) transform_[r][c] = matrix[r][c];
}

bool GLGeometry::draw(const GeometryDraw& draw) {
    if (!program_) return false;
    GLint deviceProgram = 0, deviceVertexArray = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &deviceProgram);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &deviceVertexArray);
    if (draw.program) {
        glUseProgram(draw.program);
    } else {
        glUseProgram(program_);
        // Row vectors times a row-major matrix read as GL's column-major product.
        glUniformMatrix4fv(transformLocation_, 1, GL_FALSE, &transform_[0][0]);
    }
    if (depthTest_) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    }
    // The quads switch blending by what they draw; geometry says what it wants.
    const GLboolean quadBlending = glIsEnabled(GL_BLEND);
    // Any other blend mode leaves the state the quads had set.
    if (blend_ == RenderDevice::GeometryBlend::Alpha) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else if (blend_ == RenderDevice::GeometryBlend::Off) {
        glDisable(GL_BLEND);
    }
    glBindVertexArray(vertexArray_);
    // The shared vertex array still holds the arrays enabled by the previous draw. Each must be
    // switched off, or a location missing from this layout would read an old buffer instead of its
    // constant.
    for (int location = 0; location < kAttributeLocations; ++location) glDisableVertexAttribArray(location);
    // Inputs the layout lacks read these: a white diffuse colour, else zeros.
    for (int location = 0; location < kAttributeLocations; ++location) glVertexAttrib4f(location, 0, 0, 0, 1);
    glVertexAttrib4f(1, 1, 1, 1, 1);
    for (const VertexElement& e : draw.layout) {
        const int location = attributeLocationOf(e.usage, e.usageIndex);
        // An element with no attribute location, or whose stream has no known buffer, is skipped
        // and its location keeps the constant set above.
        if (location < 0) continue;
        StreamBinding binding;
        for (const auto& [number, bound] : draw.streams)
            if (number == e.stream) binding = bound;
        auto gl = buffers_.find(binding.buffer);
        if (gl == buffers_.end()) continue;
        glBindBuffer(GL_ARRAY_BUFFER, gl->second);
        attributePointer(location, e.type, binding.stride, static_cast<size_t>(binding.offset) + e.offset);
        const bool perInstance = (binding.frequency & STREAM_INSTANCE_DATA) != 0;
        // The low 30 bits hold the step count: 3 on an instance stream moves on one element every
        // 3 instances. A count of 0 is raised to 1 because GL takes a divisor of 0 as per-vertex
        // data.
        glVertexAttribDivisor(location, perInstance ? std::max(1u, binding.frequency & ((1u << 30) - 1)) : 0);
        glEnableVertexAttribArray(location);
    }
    const auto instances = static_cast<GLsizei>(draw.instances);
    const auto count = static_cast<GLsizei>(indexCountOf(draw.type, draw.primitiveCount));
    if (draw.indexed) {
        const GeometryBuffer* indexBuffer = store.find(draw.indices);
        const bool wide = indexBuffer && indexBuffer->format == IndexFormat::Bits32;
        // The element binding belongs to the vertex array, so this has to follow
        // glBindVertexArray.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[draw.indices]);
        // GL wants bytes, not an index number: startIndex 6 becomes 12 with 16-bit indices and 24
        // with 32-bit ones.
        const size_t byteOffset = static_cast<size_t>(draw.startIndex) * (wide ? 4 : 2);
        glDrawElementsInstancedBaseVertex(glMode(draw.type), count, wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                          reinterpret_cast<const void*>(byteOffset), instances, draw.baseVertex);
    } else {
        // Without indices, startIndex is the first vertex and baseVertex is not used.
        glDrawArraysInstanced(glMode(draw.type), static_cast<GLint>(draw.startIndex), count, instances);
    }
    if (depthTest_) glDisable(GL_DEPTH_TEST);
    if (quadBlending) glEnable(GL_BLEND);
    else glDisable(GL_BLEND);
    glBindVertexArray(static_cast<GLuint>(deviceVertexArray));
    glUseProgram(static_cast<GLuint>(deviceProgram));
    return glGetError() == GL_NO_ERROR;
}

} // namespace Velkor::platform
