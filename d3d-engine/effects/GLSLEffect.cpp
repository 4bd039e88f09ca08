/*
 * Turns GLSL sources into an effect program by scanning their text for uniform declarations and
 * linking each technique when a commit first needs it. Setting a value stores its bytes through
 * the base class and stamps the parameter with a fresh version number. A commit compares that
 * stamp with the one the selected technique last received, and so decides what to send. Techniques
 * share one parameter list but each has its own device program, so each keeps its own record of
 * what was sent. Losing or changing the device discards programs and records, while stored values
 * and stamps stay and refill the next program.
 */
#include "GLSLEffect.h"

#include "Logger.h"
#include "TextFormat.h"
#include "Texture.h"

#include <algorithm>
#include <cctype>

namespace Velkor {

namespace {

// The cast matters: isalnum is undefined for negative values, which a plain char can hold for
// bytes outside ASCII.
bool identifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The source as a list of identifiers and single punctuation characters,
// comments and preprocessor lines left out.
std::vector<std::string> tokens(const std::string& source) {
    std::vector<std::string> out;
    size_t i = 0;
    // Stays true across blanks and comments, so an indented # still opens a preprocessor line.
    bool lineStart = true;
    while (i < source.size()) {
        const char c = source[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '/') {
            while (i < source.size() && source[i] != '\n') ++i;
        } else if (c == '/' && i + 1 < source.size() && source[i + 1] == '*') {
            const size_t end = source.find("*/", i + 2);
            i = end == std::string::npos ? source.size() : end + 2;
        } else if (c == '#' && lineStart) {
            while (i < source.size() && source[i] != '\n') ++i;
        } else if (identifierChar(c)) {
            const size_t start = i;
            while (i < source.size() && identifierChar(source[i])) ++i;
            out.push_back(source.substr(start, i - start));
            lineStart = false;
        } else {
            out.emplace_back(1, c);
            ++i;
            lineStart = false;
        }
    }
    return out;
}

// Words that may stand between "uniform" and the type; they are skipped so that the next word can
// be taken as the type.
bool isQualifier(const std::string& word) {
    return word == "lowp" || word == "mediump" || word == "highp" || word == "flat" || word == "smooth";
}

} // namespace

// Works on words alone: "uniform highp vec4 a[4], b;" skips highp, passes over vec4 as the type,
// takes a, jumps the bracketed size and takes b. Since preprocessor lines are dropped, both
// branches of a conditional are read, and a name declared in each is listed once.
std::vector<std::string> declaredUniforms(const std::string& source) {
    const std::vector<std::string> words = tokens(source);
    std::vector<std::string> names;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] != "uniform") continue;
        size_t at = i + 1;
        while (at < words.size() && isQualifier(words[at])) ++at;
        // At least one word must follow the type, which makes the read after the step below valid
        // even in a truncated source.
        if (at + 1 >= words.size()) break;
        ++at; // the type
        if (words[at] == "{") continue; // a uniform block
        // name [size], name [size], ... ;
        while (at < words.size() && words[at] != ";") {
            const std::string& word = words[at];
            if (word == "[") {
                while (at < words.size() && words[at] != "]" && words[at] != ";") ++at;
                if (at < words.size() && words[at] == "]") ++at;
                continue;
            }
            if (word == "=") break; // an initialiser ends what we read
            if (word != "," && identifierChar(word[0]) && !std::isdigit(static_cast<unsigned char>(word[0])) &&
                std::find(names.begin(), names.end(), word) == names.end())
                names.push_back(word);
            ++at;
        }
        i = at;
    }
    return names;
}

GLSLEffectProgram::GLSLEffectProgram(std::vector<GLSLTechnique> techniques) {
    for (GLSLTechnique& sources : techniques) {
        Technique technique;
        for (const std::string* source : {&sources.vertexSource, &sources.fragmentSource}) {
            for (const std::string& name : declaredUniforms(*source)) {
                auto found = std::find(uniformNames_.begin(), uniformNames_.end(), name);
                // Taken before the push_back below, which may invalidate the iterator. For a new
                // name the distance equals the old size, which is exactly the index the name is
                // about to get.
                const size_t index = static_cast<size_t>(found - uniformNames_.begin());
                if (found == uniformNames_.end()) {
                    uniformNames_.push_back(name);
                    parameterNames_.push_back(textformat::widen(name));
                }
                if (std::find(technique.parameters.begin(), technique.parameters.end(), index) ==
                    technique.parameters.end())
                    technique.parameters.push_back(index);
            }
        }
        // Moved only now, because the loop above reads both sources through pointers into this
        // object.
        technique.sources = std::move(sources);
        techniques_.push_back(std::move(technique));
    }
    versions_.assign(parameterNames_.size(), 0);
}

GLSLEffectProgram::~GLSLEffectProgram() { releasePrograms(false); }

std::vector<std::wstring> GLSLEffectProgram::techniques() const {
    std::vector<std::wstring> names;
    for (const Technique& technique : techniques_) names.push_back(technique.sources.name);
    return names;
}

bool GLSLEffectProgram::isParameterUsed(const std::wstring& parameter, const std::wstring& technique) const {
    auto name = std::find(parameterNames_.begin(), parameterNames_.end(), parameter);
    if (name == parameterNames_.end()) return false;
    const size_t index = static_cast<size_t>(name - parameterNames_.begin());
    for (const Technique& t : techniques_)
        if (t.sources.name == technique)
            return std::find(t.parameters.begin(), t.parameters.end(), index) != t.parameters.end();
    return false;
}

bool GLSLEffectProgram::setValue(const std::wstring& parameter, const void* data, size_t bytes) {
    if (!EffectProgram::setValue(parameter, data, bytes)) return false;
    auto name = std::find(parameterNames_.begin(), parameterNames_.end(), parameter);
    // The base call has already turned away unknown names, so the search succeeds. Every call
    // takes a new number, even for equal bytes; two sets before one commit leave only the later
    // stamp, and the value is sent once.
    versions_[static_cast<size_t>(name - parameterNames_.begin())] = nextVersion_++;
    return true;
}

size_t GLSLEffectProgram::selectedIndex() const {
    for (size_t i = 0; i < techniques_.size(); ++i)
        if (techniques_[i].sources.name == currentTechnique()) return i;
    // Also the answer when there are no techniques, so callers must rule out an empty list before
    // indexing.
    return 0;
}

// Needs device_ to be set. The zeroed record differs from every stamp given out, so the next
// commit sends all values set so far. A failure is remembered, which keeps commits from compiling
// the same sources again each time.
bool GLSLEffectProgram::link(Technique& technique) {
    technique.program = device_->createProgram(technique.sources.vertexSource, technique.sources.fragmentSource);
    technique.failed = technique.program == 0;
    technique.sent.assign(parameterNames_.size(), 0);
    if (technique.failed) logError(L"GLSL technique " + technique.sources.name + L" does not link");
    return !technique.failed;
}

bool GLSLEffectProgram::commitChanges() {
    // The result is ignored: what reaches the device is decided by the version stamps below, so a
    // commit made without a device loses no value.
    EffectProgram::commitChanges();
    platform::RenderDevice* device = platform::renderDevice();
    if (!device || techniques_.empty()) return false;
    // Programs of a device no longer in use went with it.
    if (device != device_) {
        for (Technique& technique : techniques_) {
            // Only forgotten, not destroyed, since the number means nothing to the new device.
            // Clearing the failure mark gives the technique a fresh try there.
            technique.program = 0;
            technique.failed = technique.linkAgain = false;
        }
        device_ = device;
    }
    Technique& technique = techniques_[selectedIndex()];
    if (!technique.program && (technique.failed || !link(technique))) {
        // Deselects whatever program an earlier commit left in use, so draws do not go on with
        // another technique's shader.
        device->useProgram(0);
        return false;
    }
    device->useProgram(technique.program);
    for (size_t index : technique.parameters) {
        // Stamps are compared per technique: with a parameter at version 5, a technique that
        // received 5 skips it, while one that last received 3 gets it now.
        if (versions_[index] == 0 || technique.sent[index] == versions_[index]) continue;
        const std::vector<unsigned char>& bytes = value(parameterNames_[index]);
        // A uniform the linker dropped takes nothing; that is no failure.
        device->setProgramUniform(technique.program, uniformNames_[index], bytes.data(), bytes.size());
        technique.sent[index] = versions_[index];
    }
    return true;
}

void GLSLEffectProgram::releasePrograms(bool linkOnReset) {
    // Programs are destroyed only while their device is still the current one; otherwise the
    // pointer is not followed and the numbers are just dropped.
    const bool ours = device_ && device_ == platform::renderDevice();
    for (Technique& technique : techniques_) {
        // Must be read before the program number is zeroed below. Techniques that never linked, or
        // failed to, are left for their next commit.
        technique.linkAgain = linkOnReset && technique.program != 0;
        if (technique.program && ours) device_->destroyProgram(technique.program);
        technique.program = 0;
        technique.failed = false;
        technique.sent.clear();
    }
}

void GLSLEffectProgram::onDeviceLost() { releasePrograms(true); }

void GLSLEffectProgram::onDeviceReset() {
    // The device may be a different object after the reset, so the pointer is taken anew before
    // linking. A failed link here shows up as a false result from the next commit.
    device_ = platform::renderDevice();
    if (!device_) return;
    for (Technique& technique : techniques_)
        if (technique.linkAgain) {
            technique.linkAgain = false;
            link(technique);
        }
}

platform::ProgramId GLSLEffectProgram::deviceProgram(const std::wstring& technique) const {
    for (const Technique& t : techniques_)
        if (t.sources.name == technique) return t.program;
    return 0;
}

Effect* registerGLSLEffect(const std::wstring& effectName, std::vector<GLSLTechnique> techniques) {
    if (techniques.empty() || EffectManager::instance().findLoadedEffect(effectName)) {
        logError(L"GLSL effect " + effectName + L" not registered: no techniques or the name is taken");
        return nullptr;
    }
    // Nothing is linked at this point, so registering needs no device.
    auto* effect = new Effect(effectName, std::make_unique<GLSLEffectProgram>(std::move(techniques)));
    textureDeviceLost().connect(effect, &Effect::onDeviceLost);
    textureDeviceReset().connect(effect, &Effect::onDeviceReset);
    EffectManager::instance().addEffect(effect);
    // Gives up the creator's reference after the registry has taken its own; the other way round
    // the effect could be destroyed before it is listed. The returned pointer is therefore
    // borrowed, and a caller that keeps it must add a reference.
    effect->decRefCount();
    return effect;
}

} // namespace Velkor
