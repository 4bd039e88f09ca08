#pragma once
// The GL device's shader programs for geometry: linked from GLSL, their
// active uniforms looked up once, values converted from the shape effect
// parameters hold, samplers on texture units of their own. Internal to the
// GL device.

#include "RenderDevice.h"

#include <epoxy/gl.h>

#include <functional>
#include <map>
#include <string>

namespace Velkor::platform {

class GLPrograms {
public:
    // The GL target a texture name binds to, 0 for names the device does not hold.
    using TextureTarget = std::function<GLenum(TextureId)>;

    ProgramId create(const std::string& vertexSource, const std::string& fragmentSource);
    bool destroy(ProgramId program);
    bool knows(ProgramId program) const { return programs_.count(program) != 0; }
    // Leaves the program in use as the caller had it (restore).
    bool setUniform(ProgramId program, const std::string& name, const void* data, size_t bytes, GLuint restore);
    // Binds the textures of the program's samplers (units 1 and up: unit 0
    // stays the sprite path's); names the device no longer holds bind nothing.
    void bindTextures(ProgramId program, const TextureTarget& targetOf) const;
    // GL objects go only while the context is usable.
    void release(bool usable);

private:
    struct Uniform {
        GLint location = -1;
        GLenum type = 0;
        GLint size = 1;
        GLint unit = -1;      // samplers
        TextureId texture = 0; // samplers
    };
    struct Program {
        std::map<std::string, Uniform> uniforms;
    };
    std::map<ProgramId, Program> programs_;
};

} // namespace Velkor::platform
