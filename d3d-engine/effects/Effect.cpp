/*
 * Loads shader effects and passes named values to their programs. An effect reads its XML entry,
 * takes compiled code from a cache file or the installed compiler, and has the installed creator
 * turn it into a program; without a creator no effect loads from a file. Callers use the effect's
 * own names, which two tables translate into the program's names before values are stored as raw
 * bytes and committed. The manager holds references to effects and serves the console commands
 * that reload them.
 */
#include "Effect.h"

#include "AppInfo.h"
#include "D3DXMath.h"
#include "EngineManagers.h"
#include "Files.h"
#include "MarkupValues.h"
#include "TextFormat.h"
#include "Texture.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Velkor {

// Turning this off stops both reading and writing of cache files; the flag below stops only
// writing. An effect must also have preCompile set to use the cache.
bool useCompiledEffectCache = true;
bool writeCompiledEffectCache = true;

namespace {

// A static inside a function is built on first use, so the hook can be installed while other
// statics are still being initialised.
EffectCompiler& compilerHook() {
    static EffectCompiler compiler;
    return compiler;
}
EffectCreator& creatorHook() {
    static EffectCreator creator;
    return creator;
}

// Without an installed compiler the result is a failure with a text, which load shows to the user
// like any compile error.
EffectCompileResult compile(const std::string& source, const std::vector<std::pair<std::string, std::string>>& macros,
                            const std::function<bool(const std::string&, std::string&)>& include, unsigned flags) {
    if (compilerHook()) return compilerHook()(source, macros, include, flags);
    EffectCompileResult result;
    result.errorText = L"unsupported";
    return result;
}

std::unique_ptr<EffectProgram> create(const std::string& compiled, std::wstring& error) {
    if (creatorHook()) return creatorHook()(compiled, error);
    error = L"unsupported";
    return nullptr;
}

// Finds path separators, two dots in a row and a zero character, which would end the name early
// for the file system. A name such as a..b is refused too.
bool unsafeName(const std::wstring& name) {
    return name.find(L'/') != std::wstring::npos || name.find(L'\\') != std::wstring::npos ||
           name.find(L"..") != std::wstring::npos || name.find(L'\0') != std::wstring::npos;
}

// The limit counts bytes after narrowing, not wide characters.
std::string narrowCapped(const std::wstring& text) {
    std::string out = textformat::narrow(text);
    if (out.size() > 1024) out.resize(1024);
    return out;
}

} // namespace

// The base has no shader to inspect, so it reports every parameter as used and leaves annotations
// to the fallback.
bool EffectProgram::isParameterUsed(const std::wstring&, const std::wstring&) const { return true; }
int EffectProgram::annotation(const std::wstring&, const std::wstring&, int fallback) const { return fallback; }

bool EffectProgram::knows(const std::vector<std::wstring>& names, const std::wstring& name) const {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Copies the bytes, so the caller's buffer may go away afterwards. The name must be among
// parameters(), but neither size nor type is checked here. Null data is accepted only with a
// length of 0, which stores an empty value.
bool EffectProgram::setValue(const std::wstring& parameter, const void* data, size_t bytes) {
    if (bytes && !data) return false;
    // A parameter once stored is known: the name list is asked only the first time.
    auto stored = values_.find(parameter);
    if (stored == values_.end()) {
        if (!knows(parameters(), parameter)) return false;
        stored = values_.emplace(parameter, std::vector<unsigned char>()).first;
    }
    const auto* begin = static_cast<const unsigned char*>(data);
    stored->second.assign(begin, begin + bytes);
    // A name stands in the list once however often it is set before the next commit, in the order
    // of first setting.
    if (std::find(pending_.begin(), pending_.end(), parameter) == pending_.end()) pending_.push_back(parameter);
    return true;
}

// The base only empties the pending list and counts; the stored values stay readable through
// value().
bool EffectProgram::commitChanges() {
    pending_.clear();
    ++commits_;
    return true;
}

// An unknown name leaves the technique chosen before in place.
bool EffectProgram::setTechnique(const std::wstring& technique) {
    if (!knows(techniques(), technique)) return false;
    technique_ = technique;
    return true;
}

// Stores the 16 floats row by row, as the matrix holds them.
bool EffectProgram::setMatrix(const std::wstring& parameter, const D3DXMATRIX& matrix) {
    return setValue(parameter, matrix.m, sizeof matrix.m);
}

// Swaps rows and columns before storing: a translation in m[3][0] ends up at row 0, column 3.
bool EffectProgram::setMatrixTranspose(const std::wstring& parameter, const D3DXMATRIX& matrix) {
    float transposed[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) transposed[r][c] = matrix.m[c][r];
    return setValue(parameter, transposed, sizeof transposed);
}

bool EffectProgram::setFloat(const std::wstring& parameter, float value) {
    return setValue(parameter, &value, sizeof value);
}

bool EffectProgram::setInt(const std::wstring& parameter, int value) {
    const int32_t stored = value;
    return setValue(parameter, &stored, sizeof stored);
}

bool EffectProgram::setBool(const std::wstring& parameter, bool value) {
    // Shader bools are 4 bytes wide.
    const int32_t stored = value ? 1 : 0;
    return setValue(parameter, &stored, sizeof stored);
}

bool EffectProgram::setVector(const std::wstring& parameter, const D3DXVECTOR4& vector) {
    const float stored[4] = {vector.x, vector.y, vector.z, vector.w};
    return setValue(parameter, stored, sizeof stored);
}

// Packs four floats per vector without gaps, so 3 vectors make 48 bytes. A count of 0 stores an
// empty value.
bool EffectProgram::setVectorArray(const std::wstring& parameter, const D3DXVECTOR4* vectors, size_t count) {
    if (count && !vectors) return false;
    std::vector<float> stored;
    stored.reserve(count * 4);
    for (size_t i = 0; i < count; ++i) {
        stored.push_back(vectors[i].x);
        stored.push_back(vectors[i].y);
        stored.push_back(vectors[i].z);
        stored.push_back(vectors[i].w);
    }
    return setValue(parameter, stored.data(), stored.size() * sizeof(float));
}

// An unknown parameter and a known one never set both give the same empty vector. The result is a
// reference, so its contents change with the next setValue for that name.
const std::vector<unsigned char>& EffectProgram::value(const std::wstring& parameter) const {
    static const std::vector<unsigned char> none;
    auto found = values_.find(parameter);
    return found == values_.end() ? none : found->second;
}

// Reads the first four bytes, whatever was stored: for a matrix that is its first element. A value
// shorter than that gives 0. The bytes are copied because the buffer is not an array of floats.
float EffectProgram::floatValue(const std::wstring& parameter) const {
    const std::vector<unsigned char>& bytes = value(parameter);
    float out = 0;
    if (bytes.size() >= sizeof out) std::memcpy(&out, bytes.data(), sizeof out);
    return out;
}

// Reads a value stored by setBool as 0 or 1.
int EffectProgram::intValue(const std::wstring& parameter) const {
    const std::vector<unsigned char>& bytes = value(parameter);
    int32_t out = 0;
    if (bytes.size() >= sizeof out) std::memcpy(&out, bytes.data(), sizeof out);
    return out;
}

// Stores the value through the base and records what happened. The parameter named by
// failParameter is refused before the base sees it, so its old value remains. Refusals are logged
// in both modes, successful values only outside Counting.
bool RecordingEffectProgram::setValue(const std::wstring& parameter, const void* data, size_t bytes) {
    if (!failParameter.empty() && parameter == failParameter) {
        log.push_back(L"Failed " + parameter);
        return false;
    }
    if (!EffectProgram::setValue(parameter, data, bytes)) {
        log.push_back(L"Unknown " + parameter);
        return false;
    }
    ++valuesSet;
    if (mode == Mode::Counting) return true;
    // Floats as the shader would read them: one line per parameter.
    std::wostringstream line;
    line << L"Set " << parameter;
    const size_t floats = bytes / sizeof(float);
    // Up to 16 floats are written, a whole matrix; longer values end in dots. Integers are shown
    // by their bit pattern as a float, so a stored 1 appears as 1.4013e-45. The copy avoids
    // reading a float from an address that may not be aligned.
    for (size_t i = 0; i < floats && i < 16; ++i) {
        float f;
        std::memcpy(&f, static_cast<const unsigned char*>(data) + i * sizeof f, sizeof f);
        line << L' ' << f;
    }
    if (floats > 16) line << L" ...";
    log.push_back(line.str());
    return true;
}

bool RecordingEffectProgram::commitChanges() {
    ++commitsMade;
    if (mode == Mode::Text) log.push_back(L"Commit");
    return EffectProgram::commitChanges();
}

// A refused technique is logged even in Counting mode, where successes are left out.
bool RecordingEffectProgram::setTechnique(const std::wstring& technique) {
    const bool ok = EffectProgram::setTechnique(technique);
    if (mode == Mode::Text || !ok) log.push_back((ok ? L"Technique " : L"Unknown technique ") + technique);
    return ok;
}

// Replacing a hook affects later loads only; programs already created stay with their effects.
void setEffectCompiler(EffectCompiler compiler) { compilerHook() = std::move(compiler); }
void setEffectCreator(EffectCreator creator) { creatorHook() = std::move(creator); }

std::wstring effectCachePath(const std::wstring& userFolder, const std::wstring& effectName,
                             const std::wstring& fileTitle,
                             const std::vector<std::pair<std::string, std::string>>& macros) {
    std::wstring name = effectName + L"_" + fileTitle;
    if (!macros.empty()) {
        std::wstring joined;
        for (size_t i = 0; i < macros.size(); ++i) {
            if (i) joined += L"_";
            joined += textformat::widen(macros[i].first) + L"_" + textformat::widen(macros[i].second);
        }
        name += L"_(" + joined + L")";
    }
    // A name that could leave the cache folder never becomes a path.
    if (effectName.empty() || unsafeName(name)) return {};
    return userFolder + L"/FXCache/" + name + L".fxo";
}

Effect::Effect() : NamedObject() {}

// Wraps a finished program: its techniques and parameters are entered under their own names. With
// a null program the effect stays unloaded and its setters return false. Device signals are not
// connected here; whoever creates the effect does that.
Effect::Effect(const std::wstring& name, std::unique_ptr<EffectProgram> builtIn) : NamedObject(name) {
    program_ = std::move(builtIn);
    if (!program_) return;
    loaded_ = builtIn_ = true;
    for (const std::wstring& t : program_->techniques()) techniques_.emplace(t, t);
    for (const std::wstring& p : program_->parameters()) parameters_.emplace(p, p);
}

Effect::~Effect() = default;

// Drops what came from the program. Name, macros, cache path and the kept XML entry remain, and
// reload depends on that entry.
void Effect::clearProgram() {
    program_.reset();
    loaded_ = builtIn_ = false;
    parameters_.clear();
    techniques_.clear();
    selectedTechnique_.clear();
}

// Replaces the program by the one the entry describes. The old program goes first, so a failure at
// any later step leaves the effect unloaded with empty name tables. Attributes and macro lists the
// entry lacks keep their earlier values.
bool Effect::load(const XMLNode& entry) {
    clearProgram();
    if (const XMLAttribute* a = entry.findAttribute(L"NAME")) setName(a->getValue());
    if (const XMLAttribute* a = entry.findAttribute(L"PRE_COMPILE")) preCompile = a->asBool();
    if (const XMLNode* list = entry.findChild(L"MACROS")) {
        // A MACROS element replaces the whole list. Macros without a name or a definition are
        // skipped.
        macros.clear();
        for (const XMLNode* macro : list->children) {
            if (macro->name != L"MACRO") continue;
            const XMLAttribute* name = macro->findAttribute(L"NAME");
            const XMLAttribute* definition = macro->findAttribute(L"DEFINITION");
            if (!name || !definition) continue;
            macros.emplace_back(narrowCapped(name->getValue()), narrowCapped(definition->getValue()));
        }
    }
    const XMLNode* fileNode = entry.findChild(L"FILE");
    if (!fileNode) return false;
    File file(*fileNode);
    std::vector<unsigned char> bytes;
    if (!file.isOpen() || !file.readBytes(bytes)) return false;
    const std::wstring path = file.getPath();
    const std::wstring folder = folderOrSelf(path);
    // Sent once the file has been read, before flags and cache path are worked out. The load can
    // still fail after it.
    loading.emit(this);
    const unsigned flags = shaderDebugging ? 0x1005u : 0x1000u;
    cachePath_ = effectCachePath(AppInfo::instance().getUserFolder(), getName(), fileNameOf(path, true), macros);
    const bool useCache = useCompiledEffectCache && preCompile && !cachePath_.empty();
    std::string compiled;
    bool fromCache = false;
    if (useCache) {
        // A cache file that opens is used in place of compiling the source. To force a new compile
        // it has to be deleted first, as FX_reloadEffect does on request.
        std::ifstream cached(textformat::narrow(cachePath_), std::ios::binary);
        if (cached) {
            std::ostringstream content;
            content << cached.rdbuf();
            compiled = content.str();
            fromCache = true;
        }
    }
    if (!fromCache) {
        const std::string source = textformat::narrow(file.readText());
        // Resolves an include against the folder of the effect file, also when it stands inside
        // another included file. The folder is captured by value. Returning false tells the
        // compiler that the file could not be read.
        auto include = [folder](const std::string& name, std::string& out) {
            const std::wstring wide = textformat::widen(name.substr(0, 1024));
            File included(wide);
            if (!included.open(collapseBackslashes(joinPath(folder, wide)), GOBRegistry::instance().findOrder(L"DEFAULT")))
                return false;
            std::vector<unsigned char> data;
            if (!included.readBytes(data)) return false;
            out.assign(data.begin(), data.end());
            return true;
        };
        const EffectCompileResult result = compile(source, macros, include, flags);
        if (!result.ok) {
            // A failure without a text is silent; the caller then learns of it only from the
            // return value.
            if (!result.errorText.empty())
                showErrorBox(path + L"\nCompileEffect() schlug fehl\n" + result.errorText);
            return false;
        }
        compiled = result.compiled;
        if (useCache && writeCompiledEffectCache) {
            // Errors from creating the folder or writing the file are ignored, because the
            // compiled code is already in hand and only the next load would gain from the cache.
            std::error_code ec;
            std::filesystem::create_directories(textformat::narrow(AppInfo::instance().getUserFolder() + L"/FXCache"), ec);
            writeFileAtomically(textformat::narrow(cachePath_), compiled);
        }
    }
    std::wstring error;
    std::unique_ptr<EffectProgram> program = create(compiled, error);
    if (!program) {
        if (!error.empty()) showErrorBox(path + L"\nD3DXCreateEffect() schlug fehl\n" + error);
        return false;
    }
    // Taken over only now that compiling and creating have succeeded, so loaded_ never stands
    // without a program.
    program_ = std::move(program);
    loaded_ = true;
    // A reload passes here again, so the old connections are removed first; otherwise each device
    // signal would arrive several times.
    textureDeviceLost().disconnect(this);
    textureDeviceReset().disconnect(this);
    textureDeviceLost().connect(this, &Effect::onDeviceLost);
    textureDeviceReset().connect(this, &Effect::onDeviceReset);
    // reload reads this copy, so the caller's entry need not outlive the call.
    if (&kept_ != &entry) kept_ = entry;
    for (const std::wstring& t : program_->techniques()) techniques_.emplace(t, t);
    for (const std::wstring& p : program_->parameters()) parameters_.emplace(p, p);
    // Replaces a table key by the name the entry assigns. With NAME g_World and USER_NAME World,
    // the key World leads to g_World and the key g_World is gone. Names the program does not have
    // are skipped, and a user name already in the table has its target overwritten.
    auto rename = [&](std::map<std::wstring, std::wstring>& table, const wchar_t* element) {
        for (const XMLNode* child : entry.children) {
            if (child->name != element) continue;
            const XMLAttribute* name = child->findAttribute(L"NAME");
            const XMLAttribute* user = child->findAttribute(L"USER_NAME");
            if (!name || !user) continue;
            auto found = table.find(name->getValue());
            if (found == table.end()) continue;
            // Copied before the erase, which destroys the element it comes from.
            const std::wstring target = found->second;
            table.erase(found);
            table[user->getValue()] = target;
        }
    };
    rename(parameters_, L"HANDLE_USERNAME");
    rename(techniques_, L"TECHNIQUE_USERNAME");
    return true;
}

// Loads a file effect again from its kept entry. The new program starts without the old values or
// technique, so users of the effect set them again when reloaded is sent. A built-in program stays
// the same object and keeps its stored values.
bool Effect::reload() {
    if (!loaded_) return false;
    // A program built into the engine has no file to read again: it is
    // rebuilt on the device instead of being dropped.
    if (builtIn_) {
        program_->onDeviceLost();
        program_->onDeviceReset();
        reloaded.emit(this);
        return true;
    }
    clearProgram();
    // load writes to kept_ while it is still reading the entry, so it is given a separate copy.
    const XMLNode entry(kept_);
    if (load(entry)) reloaded.emit(this);
    return loaded_;
}

// Remembers the program's own technique name, not the user name. A technique the program refuses
// leaves the earlier selection unchanged.
bool Effect::selectTechniqueByUserName(const std::wstring& name) {
    auto found = techniques_.find(name);
    if (found == techniques_.end()) return false;
    if (program_ && !program_->setTechnique(found->second)) return false;
    selectedTechnique_ = found->second;
    return true;
}

// An unknown name gives an empty string.
std::wstring Effect::programParameter(const std::wstring& name) const {
    auto found = parameters_.find(name);
    return found == parameters_.end() ? std::wstring() : found->second;
}

// Like the setters below, translates the name through the table and passes the value on. The
// result is false without a program, for a name not in the table, or when the program refuses. A
// renamed parameter is reached only by its user name.
bool Effect::setMatrix(const std::wstring& name, const D3DXMATRIX& matrix) {
    auto found = parameters_.find(name);
    return program_ && found != parameters_.end() && program_->setMatrix(found->second, matrix);
}
bool Effect::setMatrixTranspose(const std::wstring& name, const D3DXMATRIX& matrix) {
    auto found = parameters_.find(name);
    return program_ && found != parameters_.end() && program_->setMatrixTranspose(found->second, matrix);
}
bool Effect::setFloat(const std::wstring& name, float value) {
    auto found = parameters_.find(name);
    return program_ && found != parameters_.end() && program_->setFloat(found->second, value);
}
bool Effect::setInt(const std::wstring& name, int value) {
    auto found = parameters_.find(name);
    return program_ && found != parameters_.end() && program_->setInt(found->second, value);
}
bool Effect::setBool(const std::wstring& name, bool value) {
    auto found = parameters_.find(name);
    return program_ && found != parameters_.end() && program_->setBool(found->second, value);
}
bool Effect::setVector(const std::wstring& name, const D3DXVECTOR4& vector) {
    auto found = parameters_.find(name);
    return program_ && found != parameters_.end() && program_->setVector(found->second, vector);
}
bool Effect::setVectorArray(const std::wstring& name, const D3DXVECTOR4* vectors, size_t count) {
    auto found = parameters_.find(name);
    return program_ && found != parameters_.end() && program_->setVectorArray(found->second, vectors, count);
}
// Takes raw bytes for types without a setter of their own; the caller must supply the layout the
// program expects.
bool Effect::setValue(const std::wstring& name, const void* data, size_t bytes) {
    auto found = parameters_.find(name);
    return program_ && found != parameters_.end() && program_->setValue(found->second, data, bytes);
}
// Returns false without a program, so a caller can skip drawing.
bool Effect::commitChanges() { return program_ && program_->commitChanges(); }

// Connected to the device signals, which can also arrive while a failed load has left no program.
void Effect::onDeviceLost() {
    if (program_) program_->onDeviceLost();
}
void Effect::onDeviceReset() {
    if (program_) program_->onDeviceReset();
}

// The manager

EffectManager& EffectManager::instance() {
    // Built on the first call, and the console commands are registered with it; before that call
    // they do not exist.
    static EffectManager manager;
    return manager;
}

EffectManager::EffectManager() {
    registerCommand(new ConsoleCommand(L"FX_reloadAllEffects", 0, L"FX_reloadAllEffects; lädt alle Effekte neu"));
    registerCommand(new ConsoleCommand(L"FX_reloadEffect", 1, L"FX_reloadEffect eff; lädt Effekt neu"));
    registerCommand(new ConsoleCommand(
        L"FX_enableShaderDebugging", 2,
        L"FX_enableShaderDebugging eff 0/1; kompiliert den Effekt neu mit Shaderdebugging an/aus"));
}

EffectManager::~EffectManager() { clear(); }

// Each list is swapped into a local before its references are dropped. An object destroyed on the
// way that calls back into the manager then finds an empty list instead of one being walked.
void EffectManager::clear() {
    for (auto* list : {&objectEffects_, &pools_}) {
        std::vector<NamedObject*> items;
        items.swap(*list);
        for (NamedObject* o : items) o->decRefCount();
    }
    std::vector<Effect*> effects;
    effects.swap(effects_);
    for (Effect* e : effects) e->decRefCount();
}

// Takes a reference of its own, which clear gives back. Null is ignored, but an effect added twice
// is held twice and reloaded twice.
void EffectManager::addEffect(Effect* effect) {
    if (!effect) return;
    effect->incRefCount();
    effects_.push_back(effect);
}

// Searches the object effects only; effects handed to addEffect are found by findLoadedEffect.
NamedObject* EffectManager::findEffect(const std::wstring& name) const {
    for (NamedObject* o : objectEffects_)
        if (o->getName() == name) return o;
    return nullptr;
}

// With equal names the effect added first is returned.
Effect* EffectManager::findLoadedEffect(const std::wstring& name) const {
    for (Effect* e : effects_)
        if (e->getName() == name) return e;
    return nullptr;
}

NamedObject* EffectManager::findEffectPool(const std::wstring& name) const {
    for (NamedObject* o : pools_)
        if (o->getName() == name) return o;
    return nullptr;
}

// An effect that fails does not stop the rest. Handlers of the reloaded signal must not add or
// remove effects here, since that would invalidate the loop over the list.
void EffectManager::reloadAll() {
    for (Effect* e : effects_) e->reload();
}

// Effects without a cache path, such as built-in ones, are passed over. The error code keeps a
// file that is already gone from throwing.
void EffectManager::deleteCacheFiles() {
    for (Effect* e : effects_) {
        if (e->cachePath().empty()) continue;
        std::error_code ec;
        std::filesystem::remove(textformat::narrow(e->cachePath()), ec);
    }
}

void EffectManager::executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) {
    if (command.isNamed(L"FX_reloadAllEffects")) {
        if (typed.args.size() >= 2 && typed.argAsBool(1)) deleteCacheFiles();
        reloadAll();
        typed.reply = L"alle Effekte neu geladen";
    } else if (command.isNamed(L"FX_reloadEffect")) {
        Effect* effect = findLoadedEffect(typed.argAsString(0));
        if (!effect) {
            typed.reply = L"Effekt nicht gefunden!";
            return;
        }
        // A true second argument deletes the cache file before the reload, so the source is
        // compiled again.
        if (typed.args.size() >= 2 && typed.argAsBool(1) && !effect->cachePath().empty()) {
            std::error_code ec;
            std::filesystem::remove(textformat::narrow(effect->cachePath()), ec);
        }
        effect->reload();
        typed.reply = L"Effekt neu geladen!";
    } else if (command.isNamed(L"FX_enableShaderDebugging")) {
        Effect* effect = findLoadedEffect(typed.argAsString(0));
        if (!effect) {
            typed.reply = L"Effekt nicht gefunden!";
            return;
        }
        const bool on = typed.argAsBool(1);
        // Asking for the setting already in force does not reload the effect.
        if (on != effect->shaderDebugging) {
            effect->shaderDebugging = on;
            effect->reload();
        }
        typed.reply = L"Effekt neu kompiliert!";
    }
}

// Offers effect names for the first argument of the two commands that take one. The comparison
// respects case, so Wa offers Water but not water, and an empty argument offers every effect.
void EffectManager::completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) {
    if (!typed.isNamed(L"FX_reloadEffect") && !typed.isNamed(L"FX_enableShaderDebugging")) return;
    const std::wstring prefix = typed.argAsString(0);
    for (Effect* e : effects_)
        if (e->getName().compare(0, prefix.size(), prefix) == 0) candidates.push_back(e->getName());
}

} // namespace Velkor
