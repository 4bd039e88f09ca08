#pragma once
// The GL device's geometry: each buffer is a GL buffer beside its CPU copy
// (locks write the copy, unlock uploads the range), and draws go through a
// shader program of the device's or the built-in one that transforms
// positions and passes the diffuse colour.
// Internal to the GL device.

#include "DeviceGeometry.h"
#include "RenderDevice.h"

#include <epoxy/gl.h>

#include <map>

namespace Velkor::platform {

class GLGeometry {
public:
    bool init();
    // GL objects go only while the context is usable.
    void release(bool usable);

    BufferId createVertexBuffer(size_t bytes, unsigned usage, uint32_t fvf, Pool pool);
    BufferId createIndexBuffer(size_t bytes, unsigned usage, IndexFormat format, Pool pool);
    void* lock(BufferId buffer, size_t offset, size_t bytes, unsigned flags);
    bool unlock(BufferId buffer);
    void destroy(BufferId buffer);
    void setTransform(const float (&matrix)[4][4]);
    // Depth testing of geometry draws (on until switched off).
    void setDepthTest(bool enabled) { depthTest_ = enabled; }
    // Blending of geometry draws (Unchanged until set).
    void setBlend(RenderDevice::GeometryBlend blend) { blend_ = blend; }
    // Draws a checked draw through its program (0: the built-in one), then
    // gives the device back its program, layout and depth state.
    bool draw(const GeometryDraw& draw);

    GeometryStore store;

private:
    // A GL buffer beside a stored one (0 passes through), filled from its copy.
    BufferId track(BufferId id, unsigned usage);
    GLuint upload(GLuint buffer, const uint8_t* data, size_t offset, size_t bytes, bool allocate, unsigned usage);
    std::map<BufferId, GLuint> buffers_;
    GLuint program_ = 0, vertexArray_ = 0;
    GLint transformLocation_ = -1;
    bool depthTest_ = true;
    RenderDevice::GeometryBlend blend_ = RenderDevice::GeometryBlend::Unchanged;
    float transform_[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

} // namespace Velkor::platform
