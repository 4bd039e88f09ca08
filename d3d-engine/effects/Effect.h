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

// A program of techniques and parameters the engine can draw through.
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
    bool selectTechniqueByUserName(const std::wstring& name);
    const std::wstring& getTechnique() const { return selectedTechnique_; }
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
