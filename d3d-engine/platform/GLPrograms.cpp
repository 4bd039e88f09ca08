/*
 * Keeps linked GLSL programs in a map under their GL names, each with a table of uniforms looked
 * up once at creation. Creation also hands samplers texture units. Setting a sampler only notes
 * the texture; bindTextures puts the noted textures on their units, so it has to run after the
 * samplers are set and before the draw that reads them. Other uniforms go to GL at once, converted
 * from raw bytes by the uniform's GL type. Creating a program and setting a value both change the
 * current program for a moment and put one back.
 */
#include "GLPrograms.h"
#include "GLShaders.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace Velkor::platform {

namespace {

// GL 3.3 offers at least 16 fragment texture units; unit 0 is the sprites'.
constexpr GLint kFirstSamplerUnit = 1;
// An end rather than a count: units 1 to 15 are handed out, so a program gets at most 15.
constexpr GLint kSamplerUnits = 16;

// Components of one element of a float or int uniform type, 0 for others.
int floatComponents(GLenum type) {
    switch (type) {
    case GL_FLOAT: return 1;
    case GL_FLOAT_VEC2: return 2;
    case GL_FLOAT_VEC3: return 3;
    case GL_FLOAT_VEC4: return 4;
    default: return 0;
    }
}

// Bools belong here because GL lets the integer calls set them, zero becoming false and anything
// else true.
int intComponents(GLenum type) {
    switch (type) {
    case GL_INT:
    case GL_BOOL: return 1;
    case GL_INT_VEC2:
    case GL_BOOL_VEC2: return 2;
    case GL_INT_VEC3:
    case GL_BOOL_VEC3: return 3;
    case GL_INT_VEC4:
    case GL_BOOL_VEC4: return 4;
    default: return 0;
    }
}

// Doubles as the test for a sampler: for 0 the callers go on to treat the uniform as a plain
// value.
GLenum samplerTarget(GLenum type) {
    switch (type) {
    case GL_SAMPLER_2D: return GL_TEXTURE_2D;
    case GL_SAMPLER_3D: return GL_TEXTURE_3D;
    case GL_SAMPLER_CUBE: return GL_TEXTURE_CUBE_MAP;
    default: return 0;
    }
}

// Elements of `size` that `bytes` reach (a partial last one counts), at least one.
GLsizei elementsReached(size_t bytes, size_t elementBytes, GLint size) {
    // Rounds up, then clamps to the array: 20 bytes of vec4 (16 bytes each) reach 2 elements,
    // while 100 bytes reach 7 but give 3 in an array of 3.
    const size_t reached = std::max<size_t>(1, (bytes + elementBytes - 1) / elementBytes);
    return static_cast<GLsizei>(std::min<size_t>(reached, static_cast<size_t>(size)));
}

// The elements reached, copied from the front and the rest zero.
template <typename T>
std::vector<T> frontFilled(const void* data, size_t bytes, size_t count) {
    // Zeros first, so short data leaves a defined tail: 20 bytes into two vec4s fill five floats
    // and leave three at 0. The min below keeps longer data from running past the vector.
    std::vector<T> out(count, T(0));
    std::memcpy(out.data(), data, std::min(bytes, count * sizeof(T)));
    return out;
}

} // namespace

ProgramId GLPrograms::create(const std::string& vertexSource, const std::string& fragmentSource) {
    const GLuint program = linkProgram(vertexSource.c_str(), fragmentSource.c_str());
    if (!program) return 0;
    Program entry;
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    GLint nextUnit = kFirstSamplerUnit;
    // glUniform1i in the loop writes to the current program, so this one must be current there;
    // the one found here goes back afterwards.
    GLint previous = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLsizei length = 0;
        Uniform uniform;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof name, &length, &uniform.size, &uniform.type, name);
        std::string key(name, static_cast<size_t>(std::max<GLsizei>(length, 0)));
        // Arrays report their first element.
        if (key.size() > 3 && key.compare(key.size() - 3, 3, "[0]") == 0) key.resize(key.size() - 3);
        uniform.location = glGetUniformLocation(program, key.c_str());
        if (uniform.location < 0) continue; // block members and struct fields are not parameters
        if (samplerTarget(uniform.type)) {
            if (nextUnit >= kSamplerUnits) {
                SDL_Log("Shader program: sampler %s left without a texture unit", key.c_str());
                // Skipped before it reaches the table, so setUniform returns false for this name.
                continue;
            }
            uniform.unit = nextUnit++;
            glUniform1i(uniform.location, uniform.unit);
        }
        // Keyed without the "[0]", so an array is set by its plain name; size holds its element
        // count.
        entry.uniforms[key] = uniform;
    }
    glUseProgram(static_cast<GLuint>(previous));
    programs_[program] = std::move(entry);
    return program;
}

bool GLPrograms::destroy(ProgramId program) {
    // Erasing first means a name this map does not hold never reaches glDeleteProgram.
    if (!programs_.erase(program)) return false;
    glDeleteProgram(program);
    return true;
}

// False for an unknown program or name, for null data with a size, and for a type with no
// conversion. Zero bytes for a known uniform succeed and change nothing.
bool GLPrograms::setUniform(ProgramId program, const std::string& name, const void* data, size_t bytes,
                            GLuint restore) {
    auto found = programs_.find(program);
    if (found == programs_.end() || (bytes && !data)) return false;
    auto it = found->second.uniforms.find(name);
    if (it == found->second.uniforms.end()) return false;
    Uniform& uniform = it->second;
    if (bytes == 0) return true;
    if (samplerTarget(uniform.type)) {
        TextureId texture = 0;
        // The data is a texture name here, not a value; GL first sees it in bindTextures. Data
        // shorter than a name leaves the remaining bytes zero.
        std::memcpy(&texture, data, std::min(bytes, sizeof texture));
        uniform.texture = texture;
        return true;
    }
    // The glUniform calls act on the current program. No branch below returns early, so the
    // restore at the end is reached.
    glUseProgram(program);
    bool known = true;
    if (const int components = floatComponents(uniform.type)) {
        const GLsizei count = elementsReached(bytes, components * sizeof(float), uniform.size);
        const auto values = frontFilled<float>(data, bytes, static_cast<size_t>(count) * components);
        switch (components) {
        case 1: glUniform1fv(uniform.location, count, values.data()); break;
        case 2: glUniform2fv(uniform.location, count, values.data()); break;
        case 3: glUniform3fv(uniform.location, count, values.data()); break;
        default: glUniform4fv(uniform.location, count, values.data()); break;
        }
    } else if (const int ints = intComponents(uniform.type)) {
        const GLsizei count = elementsReached(bytes, ints * sizeof(GLint), uniform.size);
        const auto values = frontFilled<GLint>(data, bytes, static_cast<size_t>(count) * ints);
        switch (ints) {
        case 1: glUniform1iv(uniform.location, count, values.data()); break;
        case 2: glUniform2iv(uniform.location, count, values.data()); break;
        case 3: glUniform3iv(uniform.location, count, values.data()); break;
        default: glUniform4iv(uniform.location, count, values.data()); break;
        }
    } else if (uniform.type == GL_FLOAT_MAT4) {
        // Row-major bytes read column-major: the shader's M * v is v times the matrix.
        const GLsizei count = elementsReached(bytes, 16 * sizeof(float), uniform.size);
        // An element is a whole 64-byte matrix; 48 bytes still reach one, with its last four
        // floats zero.
        const auto values = frontFilled<float>(data, bytes, static_cast<size_t>(count) * 16);
        glUniformMatrix4fv(uniform.location, count, GL_FALSE, values.data());
    } else if (uniform.type == GL_FLOAT_MAT3) {
        // Each element comes as a 4x4 matrix; its upper-left 3x3 is the value.
        const GLsizei count = elementsReached(bytes, 16 * sizeof(float), uniform.size);
        const auto full = frontFilled<float>(data, bytes, static_cast<size_t>(count) * 16);
        std::vector<float> values(static_cast<size_t>(count) * 9);
        // The strides differ, 16 floats in and 9 out: element 1, row 2, column 0 moves from
        // full[24] to values[15].
        for (GLsizei e = 0; e < count; ++e)
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) values[e * 9 + r * 3 + c] = full[e * 16 + r * 4 + c];
        glUniformMatrix3fv(uniform.location, count, GL_FALSE, values.data());
    } else {
        known = false;
    }
    glUseProgram(restore);
    return known;
}

void GLPrograms::bindTextures(ProgramId program, const TextureTarget& targetOf) const {
    auto found = programs_.find(program);
    if (found == programs_.end()) return;
    for (const auto& [name, uniform] : found->second.uniforms) {
        // Plain values keep unit -1 and have no texture.
        if (uniform.unit < 0) continue;
        const GLenum wanted = samplerTarget(uniform.type);
        // A destroyed or mismatched texture samples as none rather than as a freed name.
        const GLuint texture = uniform.texture && targetOf(uniform.texture) == wanted ? uniform.texture : 0;
        // Binding 0 matters too: it takes away what an earlier program left on this unit's target.
        glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(uniform.unit));
        glBindTexture(wanted, texture);
    }
    // Later binds go to the active unit, so leaving a sampler's unit active would let them replace
    // its texture.
    glActiveTexture(GL_TEXTURE0);
}

void GLPrograms::release(bool usable) {
    if (usable)
        for (auto& [id, program] : programs_) glDeleteProgram(id);
    // Cleared in both cases, so ids from before the release are unknown afterwards.
    programs_.clear();
}

} // namespace Velkor::platform
