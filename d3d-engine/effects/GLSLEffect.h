#pragma once
// Effects whose techniques are GLSL programs on the drawing device, the
// stand-in for effect files on this platform: each technique is a vertex and
// a fragment source, each parameter a uniform of the same name. Registered
// under an effect name, such a program is found like any built-in one.

#include "Effect.h"
#include "RenderDevice.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkor {

struct GLSLTechnique {
    std::wstring name;
    std::string vertexSource;
    std::string fragmentSource;
};

// The uniform names a GLSL source declares, in order of declaration, without
// array sizes; uniform blocks are left out.
std::vector<std::string> declaredUniforms(const std::string& source);

// Techniques are linked on the device in use at their first commit. A commit
// makes the selected technique (the first while none is selected) the
// program geometry draws go through and sends it the parameters changed
// since it last received them. Device loss releases the programs, reset
// links again those that were linked and sends every value anew.
class GLSLEffectProgram : public EffectProgram {
public:
    explicit GLSLEffectProgram(std::vector<GLSLTechnique> techniques);
    ~GLSLEffectProgram() override;
    GLSLEffectProgram(const GLSLEffectProgram&) = delete;
    GLSLEffectProgram& operator=(const GLSLEffectProgram&) = delete;

    std::vector<std::wstring> techniques() const override;
    // Every uniform any technique declares.
    std::vector<std::wstring> parameters() const override { return parameterNames_; }
    bool isParameterUsed(const std::wstring& parameter, const std::wstring& technique) const override;
    bool setValue(const std::wstring& parameter, const void* data, size_t bytes) override;
    // False when the technique does not link (draws then take the device's own program).
    bool commitChanges() override;
    void onDeviceLost() override;
    void onDeviceReset() override;

    // The device program of a technique: 0 before its first commit, after
    // device loss and when it does not link.
    platform::ProgramId deviceProgram(const std::wstring& technique) const;

private:
    struct Technique {
        GLSLTechnique sources;
        std::vector<size_t> parameters; // indexes into parameterNames_
        platform::ProgramId program = 0;
        bool failed = false;
        bool linkAgain = false;          // linked before the device was lost
        std::vector<uint64_t> sent;      // the version of each parameter it holds
    };
    bool link(Technique& technique);
    void releasePrograms(bool linkOnReset);
    size_t selectedIndex() const;

    std::vector<Technique> techniques_;
    std::vector<std::wstring> parameterNames_;
    std::vector<std::string> uniformNames_; // beside parameterNames_
    std::vector<uint64_t> versions_;        // beside parameterNames_; 0: never set
    uint64_t nextVersion_ = 1;
    platform::RenderDevice* device_ = nullptr; // the device the programs live on
};

// Lists a GLSL effect under the name in the effect registry, following the
// device's loss and reset; null, with a log line, when the name is taken or
// there is no technique. The registry holds the effect.
Effect* registerGLSLEffect(const std::wstring& effectName, std::vector<GLSLTechnique> techniques);

} // namespace Velkor
