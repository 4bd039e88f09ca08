#pragma once
// Effects by name: an effect record (file, macros, pool, cache switch, user
// names of parameters and techniques) loaded through a compiler into a
// program with techniques and parameters; the compiled form may be cached in
// the user folder's FXCache. This platform has no effect compiler: it answers
// "unsupported", so only programs built into the engine exist.

#include "ConsoleCommand.h"
#include "NamedObject.h"
#include "XMLNode.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Velkor {

struct D3DXMATRIX;
struct D3DXVECTOR4;

// A program of techniques and parameters the engine can draw through.
// Parameter values are kept as the bytes a shader constant would hold (floats,
// 4-byte ints and bools, row-major matrices); they survive device loss and
// reach the shader at the next commit.
class EffectProgram {
public:
    virtual ~EffectProgram() = default;
    virtual std::vector<std::wstring> techniques() const = 0;
    virtual std::vector<std::wstring> parameters() const = 0;
    virtual bool isParameterUsed(const std::wstring& parameter, const std::wstring& technique) const;
    // An integer annotation of a technique; fallback when it has none.
    virtual int annotation(const std::wstring& technique, const std::wstring& name, int fallback) const;
    virtual void onDeviceLost() {}
    virtual void onDeviceReset() {}

    // Stores the bytes of a parameter; false when the program has no such
    // parameter. Every typed setter below ends here.
    virtual bool setValue(const std::wstring& parameter, const void* data, size_t bytes);
    // Sends the values changed since the last commit to the shader.
    virtual bool commitChanges();
    // False when the program has no such technique.
    virtual bool setTechnique(const std::wstring& technique);

    bool setMatrix(const std::wstring& parameter, const D3DXMATRIX& matrix);
    // Stores the transpose, so a column-major shader reads the matrix as given.
    bool setMatrixTranspose(const std::wstring& parameter, const D3DXMATRIX& matrix);
    bool setFloat(const std::wstring& parameter, float value);
    bool setInt(const std::wstring& parameter, int value);
    bool setBool(const std::wstring& parameter, bool value);
    bool setVector(const std::wstring& parameter, const D3DXVECTOR4& vector);
    bool setVectorArray(const std::wstring& parameter, const D3DXVECTOR4* vectors, size_t count);

    // The stored bytes of a parameter (empty when never set).
    const std::vector<unsigned char>& value(const std::wstring& parameter) const;
    float floatValue(const std::wstring& parameter) const;
    int intValue(const std::wstring& parameter) const;
    const std::wstring& currentTechnique() const { return technique_; }
    // Parameters changed since the last commit, in the order first changed.
    const std::vector<std::wstring>& pendingChanges() const { return pending_; }
    int commitCount() const { return commits_; }

private:
    bool knows(const std::vector<std::wstring>& names, const std::wstring& name) const;
    std::map<std::wstring, std::vector<unsigned char>> values_;
    std::vector<std::wstring> pending_;
    std::wstring technique_;
    int commits_ = 0;
};

// A program that only records what it is asked, for tests: every setter,
// commit and technique choice as one line ("SetFloat g_time 2.5", "Commit").
class RecordingEffectProgram : public EffectProgram {
public:
    RecordingEffectProgram(std::vector<std::wstring> techniques, std::vector<std::wstring> parameters)
        : techniques_(std::move(techniques)), parameters_(std::move(parameters)) {}
    std::vector<std::wstring> techniques() const override { return techniques_; }
    std::vector<std::wstring> parameters() const override { return parameters_; }
    bool setValue(const std::wstring& parameter, const void* data, size_t bytes) override;
    bool commitChanges() override;
    bool setTechnique(const std::wstring& technique) override;
    void onDeviceLost() override { log.push_back(L"Lost"); }
    void onDeviceReset() override { log.push_back(L"Reset"); }

    // Text: every call is also a log line. Counting: values are kept and
    // counted, only failures logged: a frame costs no text formatting.
    enum class Mode { Text, Counting };
    Mode mode = Mode::Text;
    size_t valuesSet = 0, commitsMade = 0;

    std::vector<std::wstring> log;
    // A parameter name whose setter should fail, to test callers' handling.
    std::wstring failParameter;

private:
    std::vector<std::wstring> techniques_, parameters_;
};

extern bool useCompiledEffectCache;
extern bool writeCompiledEffectCache;

struct EffectCompileResult {
    bool ok = false;
    std::string compiled;
    std::wstring errorText;
};
// Compiles effect source (with macros as name/definition pairs and an include
// reader); the platform's answers "unsupported".
using EffectCompiler = std::function<EffectCompileResult(
    const std::string& source, const std::vector<std::pair<std::string, std::string>>& macros,
    const std::function<bool(const std::string& name, std::string& out)>& include, unsigned flags)>;
// Makes a program from compiled bytes; null and an error text when it cannot.
using EffectCreator = std::function<std::unique_ptr<EffectProgram>(const std::string& compiled, std::wstring& error)>;
void setEffectCompiler(EffectCompiler compiler); // empty: the platform's
void setEffectCreator(EffectCreator creator);

class Effect : public NamedObject {
public:
    Effect();
    explicit Effect(const std::wstring& name) : NamedObject(name) {}
    // A built-in program under a name (loaded, nothing to reload from).
    Effect(const std::wstring& name, std::unique_ptr<EffectProgram> builtIn);
    ~Effect() override;

    bool load(const XMLNode& entry);
    bool reload();
    // Selects a technique by its user (or own) name and tells the program.
    bool selectTechniqueByUserName(const std::wstring& name);
    bool setTechniqueByUserName(const std::wstring& name) { return selectTechniqueByUserName(name); }
    const std::wstring& getTechnique() const { return selectedTechnique_; }
    // Parameter setters by user (or own) name; false when the effect is not
    // loaded or has no such parameter.
    bool setMatrix(const std::wstring& name, const D3DXMATRIX& matrix);
    bool setMatrixTranspose(const std::wstring& name, const D3DXMATRIX& matrix);
    bool setFloat(const std::wstring& name, float value);
    bool setInt(const std::wstring& name, int value);
    bool setBool(const std::wstring& name, bool value);
    bool setVector(const std::wstring& name, const D3DXVECTOR4& vector);
    bool setVectorArray(const std::wstring& name, const D3DXVECTOR4* vectors, size_t count);
    bool setValue(const std::wstring& name, const void* data, size_t bytes);
    bool commitChanges();
    // The program's own name of a parameter (empty when unknown).
    std::wstring programParameter(const std::wstring& name) const;
    bool hasTechnique(const std::wstring& name) const { return techniques_.count(name) != 0; }
    bool hasParameter(const std::wstring& name) const { return parameters_.count(name) != 0; }
    EffectProgram* program() { return program_.get(); }
    // The compiled copy's path, empty when the names cannot make a safe one.
    const std::wstring& cachePath() const { return cachePath_; }
    bool isLoaded() const { return loaded_; }
    void onDeviceLost();
    void onDeviceReset();

    sigslot::signal1<Effect*> reloaded;
    sigslot::signal1<Effect*> loading;
    bool preCompile = false;
    bool shaderDebugging = false;
    std::vector<std::pair<std::string, std::string>> macros;

private:
    void clearProgram();
    std::unique_ptr<EffectProgram> program_;
    // user (or own) name -> the program's name
    std::map<std::wstring, std::wstring> parameters_, techniques_;
    std::wstring selectedTechnique_;
    XMLNode kept_;
    bool loaded_ = false;
    bool builtIn_ = false;
    std::wstring cachePath_;
};

class EffectManager : public ConsoleCommandReceiver {
public:
    static EffectManager& instance();
    ~EffectManager() override;

    NamedObject* findEffect(const std::wstring& name) const;
    Effect* findLoadedEffect(const std::wstring& name) const;
    NamedObject* findEffectPool(const std::wstring& name) const;
    void reloadAll();
    void deleteCacheFiles();
    // Lists an effect (one reference); nothing of the program adds one.
    void addEffect(Effect* effect);
    void clear();

    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    void completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) override;

private:
    EffectManager();
    std::vector<Effect*> effects_;
    std::vector<NamedObject*> objectEffects_;
    std::vector<NamedObject*> pools_;
};

// The cache file of an effect: FXCache below the user folder, name, file
// title and macros; empty when a name holds a separator or "..".
std::wstring effectCachePath(const std::wstring& userFolder, const std::wstring& effectName,
                             const std::wstring& fileTitle, const std::vector<std::pair<std::string, std::string>>& macros);

} // namespace Velkor
