/*
 * Ties the renderers, render passes and post effects together and exposes them as console
 * commands. executeCommand reads the typed arguments, calls the matching setter and writes a
 * reply, and completeCommand offers words for some of the same commands. A change of HDR or
 * deferred mode comes back as a signal from its renderer, and the manager passes it on to the
 * others. Renderers ask getRenderSize for their target size, where -1 follows the back buffer. The
 * destructor gives up the references behind the pass and provider lists.
 */
#include "RenderManager.h"

#include "DisplayDevice.h"
#include "PostEffect.h"
#include "RenderPass.h"

#include <algorithm>
#include <sstream>

namespace Velkor {

namespace {

template <class T> bool contains(const std::vector<T*>& list, const T* item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

void sortByPriority(std::vector<PostEffect*>& effects) {
    // Lower priority comes first, and the stable sort keeps effects of equal priority in the order
    // they were added.
    std::stable_sort(effects.begin(), effects.end(),
                     [](const PostEffect* a, const PostEffect* b) { return a->priority < b->priority; });
}

// Gives the short stream form, 0.5 where std::to_wstring would give 0.500000.
std::wstring streamed(float value) {
    std::wostringstream out;
    out << value;
    return out.str();
}

// Reads the bytes from the top as alpha, red, green and blue and scales them by 1/255: 0x80FF0000
// becomes red 1 with alpha about 0.502. A six-digit value such as FF0000 leaves alpha at 0.
D3DXCOLOR colorFromHex(unsigned long argb) {
    const float scale = 0.003921569f;
    return D3DXCOLOR(static_cast<float>((argb >> 16) & 0xFF) * scale, static_cast<float>((argb >> 8) & 0xFF) * scale,
                     static_cast<float>(argb & 0xFF) * scale, static_cast<float>((argb >> 24) & 0xFF) * scale);
}

// Reads three arguments in a row: first = 2 takes arguments 2, 3 and 4.
D3DXVECTOR3 vectorArgs(const TypedConsoleCommand& typed, int first) {
    return D3DXVECTOR3(typed.argAsFloat(first), typed.argAsFloat(first + 1), typed.argAsFloat(first + 2));
}

std::wstring saveReply(const SaveResult& result, const std::wstring& folder) {
    if (result.ok()) return L"gespeichert!";
    // A folder that could not be made is reported alone, ahead of the list of failed names.
    if (result.folderFailed) return L"Ordner konnte nicht angelegt werden: " + folder;
    std::wstring names;
    for (const std::wstring& name : result.failed) names += (names.empty() ? L"" : L", ") + name;
    return L"nicht gespeichert: " + names;
}

} // namespace

// The renderers receive this while the manager is still being built and may call getRenderSize
// from their constructors, so renderWidth_ and renderHeight_ have to be initialised before them.
// The members' declaration order decides that, not the order of this list.
RenderManager::RenderManager(const int& width, const int& height)
    : renderWidth_(width), renderHeight_(height), forward_(this), deferred_(this), hdr_(this), postEffects_(this) {
    registerCommands();
    // Connected only now, so signals sent while the renderers were constructed are not heard;
    // setSceneGraph hands the current HDR mode on later.
    hdr_.onModeChanged.connect(this, &RenderManager::onHdrModeChanged);
    deferred_.onEnabledChanged.connect(this, &RenderManager::onDeferredChanged);
    renderDisplay().onBackBufferSizeChanged.connect(this, &RenderManager::onResolutionChanged);
}

RenderManager::~RenderManager() {
    // clearPassList calls releaseUse on the passes of the list in force, so both lists are emptied
    // before the references in renderPasses are dropped.
    forward_.clearPassList(0);
    forward_.clearPassList(1);
    for (RenderPass* pass : renderPasses) pass->decRefCount();
    renderPasses.clear();
    for (PostEffectProvider* provider : postEffectProviders) provider->decRefCount();
    postEffectProviders.clear();
    postEffects_.activeEffects.clear();
    postEffectParams.clear();
}

void RenderManager::registerCommands() {
    // Each entry needs a branch in executeCommand under the lower-case form of its name, spelled
    // the same way: RP_HDR_MinMaxLuminace is matched as rp_hdr_minmaxluminace. The number counts
    // the required arguments, so RP_POST_setParamVector asks for 5, a name and four numbers.
    const struct {
        const wchar_t* name;
        int minArgs;
        const wchar_t* help;
    } commands[] = {
        {L"RP_POST_addActiveEffect", 1, L"RP_POST_addActiveEffect Name; fügt Posteffekt hinzu"},
        {L"RP_POST_removeActiveEffect", 1, L"RP_POST_removeActiveEffect Name; entfernt Posteffekt"},
        {L"RP_POST_setParamFloat", 2, L"RP_POST_setParamFloat Name Wert; setzt einen Posteffect Parameter Float"},
        {L"RP_POST_setParamVector", 5, L"RP_POST_setParamVector Name Wert; setzt einen Posteffect Parameter Vector"},
        {L"RP_POST_getParamFloat", 1, L"RP_POST_getParamFloat Name; gibt einen Posteffect Parameter Float"},
        {L"RP_POST_getParamVector", 1, L"RP_POST_getParamVector Name; gibt einen Posteffect Parameter Vector"},
        {L"RP_POST_getAllParamListe", 0, L"RP_POST_getAllParamListe; gibt Liste mit allen Posteffect Parametern"},
        {L"RP_setShadowQuality", 1, L"RP_setShadowQuality OFF/LOW/MED/HIGH; setzt die Schattenqualität"},
        {L"RP_setWaterQuality", 1, L"RP_setWaterQuality OFF/LOW/MED/HIGH; setzt die Wasserqualität"},
        {L"RP_skipPosteffects", 1, L"RP_skipPosteffects 0 - 10; setzt die Posteffektqualität (kleiner ist besser)"},
        {L"RP_printActiveRefCnts", 0, L"RP_printActiveRefCnts; zeigt wie oft auf einen Renderpass verwiesen wird"},
        {L"RP_HDR", 1, L"RP_HDR 0-7; HDR aktivieren"},
        {L"RP_HDR_MiddleGray", 1, L"RP_HDR_MiddleGray 0 - 1; Referenzwert für Tonemapping"},
        {L"RP_HDR_Tonemapping", 1, L"RP_HDR_Tonemapping 0 - 2; Tonemappingoperator 0 = aus"},
        {L"RP_HDR_Blueshift", 1, L"RP_HDR_Blueshift 0 / 1; Blueshift an / aus"},
        {L"RP_HDR_BloomStarScale", 2, L"RP_HDR_BloomStarScale bloom star; Bloom- und StarScale setzen"},
        {L"RP_HDR_GlareType", 1, L"RP_HDR_GlareType type; Glaretype setzen"},
        {L"RP_HDR_MinMaxLuminace", 2, L"RP_HDR_MinMaxLuminace min max; setze die maximal adaptierte Lichtstärke"},
        {L"RP_HDR_BrightPassParams", 2,
         L"RP_HDR_BrightPassParams threshold offset; setze die Parameter für den Brightpass"},
        {L"RP_HDR_SaveAll", 0, L"RP_HDR_SaveAll; speichert alle HDR TexturBuffer"},
        {L"RP_DEF", 1, L"RP_DEF 0/1; aktiviert Deferred Rendering"},
        {L"RP_DEF_SaveAll", 0, L"RP_DEF_SaveAll; speichert alle Deferred TexturBuffer"},
        {L"RP_DEF_addPointLight", 7, L"RP_DEF_addPointLight Name color_hex x y z radius i; fügt ein Punktlicht hinzu"},
        {L"RP_DEF_addDirectionalLight", 6,
         L"RP_DEF_addDirectionalLight Name color_hex dx dy dz i; fügt ein Richtungslicht hinzu"},
        {L"RP_DEF_addSpotLight", 11,
         L"RP_DEF_addSpotLight Name color_hex x y z dx dy dz radius theta i; fügt ein Spotlicht hinzu"},
        {L"RP_DEF_removeLight", 1, L"RP_DEF_removeLight Name; löscht ein vorhandenes Licht"},
        {L"RP_DEF_BlurLights", 1, L"RP_DEF_BlurLights 0/1; zeichnet die Lightmap weich an/aus"},
    };
    for (const auto& command : commands) registerCommand(new ConsoleCommand(command.name, command.minArgs, command.help));
}

void RenderManager::setSceneGraph(SceneGraph* graph) {
    sceneGraph_ = graph;
    for (RenderPass* pass : renderPasses) pass->setSceneGraph(graph);
    for (PostEffect* effect : postEffects_.activeEffects) effect->activate();
    forward_.setSceneGraph(graph);
    deferred_.setSceneGraph(graph);
    // The mode is pushed by hand because onModeChanged fires only on a change. The forward and
    // post-effect renderers compare bits, so a mode they already have costs them no rebuild.
    const unsigned long mode = hdr_.getMode();
    deferred_.setHdrMode(mode);
    postEffects_.setHdrMode(mode);
    forward_.setHdrMode(mode);
}

// -1 is resolved for each axis alone: width 1024 and height -1 with a 1920 x 1080 back buffer give
// 1024 x 1080.
void RenderManager::getRenderSize(int& width, int& height) const {
    width = renderWidth_ == -1 ? static_cast<int>(renderBackBufferWidth()) : renderWidth_;
    height = renderHeight_ == -1 ? static_cast<int>(renderBackBufferHeight()) : renderHeight_;
}

// The first exact match in list order wins. nullptr means no such pass, and callers such as
// rebuildEffectTargets check for it.
RenderPass* RenderManager::findRenderPass(const std::wstring& name) const {
    for (RenderPass* pass : renderPasses)
        if (pass->getName() == name) return pass;
    return nullptr;
}

// Asks the providers in list order and takes the first hit, so an earlier provider hides a later
// one that has an effect of the same name.
PostEffect* RenderManager::findPostEffect(const std::wstring& name) const {
    for (PostEffectProvider* provider : postEffectProviders)
        if (PostEffect* effect = provider->findPostEffect(name)) return effect;
    return nullptr;
}

void RenderManager::addActiveEffect(PostEffect* effect) {
    std::vector<PostEffect*>& active = postEffects_.activeEffects;
    // Null and an effect that is already active are ignored, so adding twice does not put an
    // effect in the chain twice.
    if (!effect || contains(active, effect)) return;
    effect->activate();
    if (effect->needsOwnTargets()) postEffects_.rebuildEffectTargets();
    active.push_back(effect);
    effect->setDeferred(deferred_.isEnabled());
    sortByPriority(active);
    // Passing the present level again gives it to the new effect without a signal, since the level
    // has not changed.
    setPostEffectSkip(postEffectSkip_);
}

void RenderManager::removeActiveEffect(PostEffect* effect) {
    if (!effect) return;
    effect->deactivate();
    std::vector<PostEffect*>& active = postEffects_.activeEffects;
    // Runs from the back so that erasing an entry does not shift the ones still to be checked.
    for (size_t i = active.size(); i-- > 0;)
        if (active[i] == effect) active.erase(active.begin() + static_cast<std::ptrdiff_t>(i));
    sortByPriority(active);
    effect->setDeferred(deferred_.isEnabled());
}

// The level is stored and handed to the effects before the signal, so listeners find it in force.
// The same level again still reaches the effects but sends no signal.
void RenderManager::setPostEffectSkip(const int& level) {
    const int previous = postEffectSkip_;
    postEffectSkip_ = level;
    for (PostEffect* effect : postEffects_.activeEffects) effect->setSkipLevel(level);
    if (level != previous) {
        const unsigned long signalled = static_cast<unsigned long>(level);
        onPostEffectSkipChanged.emit(signalled);
    }
}

// Only shadow passes whose quality differs are changed. Light quality and shadowQuality_ are set
// before the signal, so listeners already find the new value.
void RenderManager::setShadowQuality(const MyQuality& quality) {
    for (RenderPass* pass : renderPasses)
        if (auto* shadow = dynamic_cast<RenderPassShadow*>(pass); shadow && shadow->getQuality() != quality)
            shadow->changeQuality(quality);
    setLightQuality(quality);
    const MyQuality previous = shadowQuality_;
    shadowQuality_ = quality;
    if (quality != previous) onShadowQualityChanged.emit(quality);
}

void RenderManager::setWaterQuality(const MyQuality& quality) {
    for (RenderPass* pass : renderPasses)
        if (auto* water = dynamic_cast<RenderPassWater*>(pass); water && water->getQuality() != quality)
            water->changeQuality(quality);
    // A second walk, so that the water passes have the new quality before the first reflection
    // pass changes.
    for (RenderPass* pass : renderPasses)
        if (auto* reflection = dynamic_cast<RenderPassReflection*>(pass);
            reflection && reflection->getQuality() != quality)
            reflection->changeQuality(quality);
    const MyQuality previous = waterQuality_;
    waterQuality_ = quality;
    if (quality != previous) onWaterQualityChanged.emit(quality);
}

// Flattens the map: one public name may stand for parameters of several effects, and each pair
// whose effect has a parameter called ownName yields a record. A pair without a match is left out.
std::vector<PostEffectParamRecord> RenderManager::getPostEffectParams() const {
    std::vector<PostEffectParamRecord> records;
    for (const auto& [publicName, entries] : postEffectParams)
        for (const auto& [effect, ownName] : entries)
            for (const PostEffectParamInfo& param : effect->params)
                if (param.name == ownName) records.push_back({publicName, effect->getName(), ownName, param.type});
    return records;
}

bool RenderManager::setParamFloat(const std::wstring& publicName, const float& value) {
    auto it = postEffectParams.find(publicName);
    if (it == postEffectParams.end()) return false;
    bool all = true;
    // The call stands left of && so that each effect is set even after an earlier one refused; one
    // refusal still makes the result false.
    for (auto& [effect, ownName] : it->second) all = effect->setParamFloat(ownName, value) && all;
    return all;
}

bool RenderManager::setParamVector(const std::wstring& publicName, const D3DXVECTOR4& value) {
    auto it = postEffectParams.find(publicName);
    if (it == postEffectParams.end()) return false;
    bool all = true;
    for (auto& [effect, ownName] : it->second) all = effect->setParamVector(ownName, value) && all;
    return all;
}

bool RenderManager::getParamFloat(const std::wstring& publicName, float& value) {
    auto it = postEffectParams.find(publicName);
    if (it == postEffectParams.end()) return false;
    // With several effects behind the name, the caller gets the value of the last one. An unknown
    // name has already returned false and left value untouched.
    for (auto& [effect, ownName] : it->second) value = effect->getParamFloat(ownName);
    return true;
}

bool RenderManager::getParamVector(const std::wstring& publicName, D3DXVECTOR4& value) {
    auto it = postEffectParams.find(publicName);
    if (it == postEffectParams.end()) return false;
    for (auto& [effect, ownName] : it->second) value = effect->getParamVector(ownName);
    return true;
}

void RenderManager::onResolutionChanged(const unsigned long&, const unsigned long&) {
    // With both sizes fixed, a new back buffer does not alter the render size. The signal's own
    // sizes are ignored because getRenderSize reads the back buffer itself.
    if (renderWidth_ == -1 || renderHeight_ == -1) onRenderSizeChanged.emit(*this);
}

// The post-effect and forward renderers switch their targets and pass uses first; providers and
// active effects are told afterwards.
void RenderManager::onDeferredChanged(const bool& enabled) {
    postEffects_.setDeferred(enabled);
    forward_.setDeferred(enabled);
    for (PostEffectProvider* provider : postEffectProviders) provider->setDeferred(enabled);
    for (PostEffect* effect : postEffects_.activeEffects) effect->setDeferred(enabled);
}

// Each renderer picks its own bits: mode 5 has bits 0 and 2 set, which gives floating point to
// both the forward target and the ping and pong targets.
void RenderManager::onHdrModeChanged(const unsigned long& mode) {
    deferred_.setHdrMode(mode);
    postEffects_.setHdrMode(mode);
    forward_.setHdrMode(mode);
}

std::wstring RenderManager::addLightReply(DeferredLight* light) {
    std::wstring reply = L"erstellt";
    if (deferred_.findActiveLight(light->getName()))
        reply = L"es gibt bereits ein Licht mit diesen Namen!";
    else
        deferred_.addActiveLight(light);
    // The reference held since creation is given up on both paths: a refused light is not kept,
    // and an accepted one has to be held by the deferred renderer.
    light->decRefCount();
    return reply;
}

// Compares the lower-case name branch by branch, and a name without a branch leaves the reply as
// it was. The branches do not count arguments themselves and go by the minimum given in
// registerCommands.
void RenderManager::executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) {
    const std::wstring& name = command.lowerName;
    std::wstring& reply = typed.reply;
    if (name == L"rp_post_addactiveeffect" || name == L"rp_post_removeactiveeffect") {
        const bool adding = name == L"rp_post_addactiveeffect";
        PostEffect* effect = findPostEffect(typed.argAsString(0));
        if (!effect) {
            reply = L"Posteffekt nicht gefunden";
            return;
        }
        if (adding)
            addActiveEffect(effect);
        else
            removeActiveEffect(effect);
        reply = adding ? L"gesetzt" : L"entfernt";
    } else if (name == L"rp_post_setparamfloat") {
        reply = setParamFloat(typed.argAsString(0), typed.argAsFloat(1)) ? L"gesetzt" : L"Param wurde nicht gefunden";
    } else if (name == L"rp_post_setparamvector") {
        const D3DXVECTOR4 value(typed.argAsFloat(1), typed.argAsFloat(2), typed.argAsFloat(3), typed.argAsFloat(4));
        reply = setParamVector(typed.argAsString(0), value) ? L"gesetzt" : L"Param wurde nicht gefunden";
    } else if (name == L"rp_post_getparamfloat") {
        float value = 0;
        reply = getParamFloat(typed.argAsString(0), value) ? L"Wert: " + streamed(value) : L"Param wurde nicht gefunden";
    } else if (name == L"rp_post_getparamvector") {
        D3DXVECTOR4 value;
        if (getParamVector(typed.argAsString(0), value))
            reply = L"Wert: " + streamed(value.x) + L" " + streamed(value.y) + L" " + streamed(value.z) + L" " +
                    streamed(value.w) + L" ";
        else
            reply = L"Param wurde nicht gefunden";
    } else if (name == L"rp_post_getallparamliste") {
        std::wstring lines;
        for (const PostEffectParamRecord& record : getPostEffectParams()) {
            // Codes above 29 are not listed. Of the rest, only 1 and 12 have a word of their own
            // and the others read as FLOAT.
            if (record.type > 29) continue;
            if (!lines.empty()) lines += L"\n";
            lines += record.publicName + L" Typ: " +
                     (record.type == kParamVector   ? L"VECTOR"
                      : record.type == kParamMatrix ? L"MATRIX"
                                                    : L"FLOAT");
        }
        reply = lines;
    } else if (name == L"rp_setshadowquality") {
        setShadowQuality(qualityFromWord(typed.argAsString(0)));
        reply = L"gesetzt";
    } else if (name == L"rp_setwaterquality") {
        setWaterQuality(qualityFromWord(typed.argAsString(0)));
        reply = L"gesetzt";
    } else if (name == L"rp_skipposteffects") {
        setPostEffectSkip(typed.argAsInt(0));
        reply = L"gesetzt";
    } else if (name == L"rp_printactiverefcnts") {
        std::wstring lines;
        for (RenderPass* pass : renderPasses)
            lines += pass->getName() + L" " + std::to_wstring(pass->getActiveRefCount()) + L"\n";
        reply = lines;
    } else if (name == L"rp_hdr") {
        // The request is stored before setMode because HDRRenderer::apply reads it and makes no
        // targets while it is 0.
        hdrRequestedMode() = typed.argAsInt(0);
        // Going through unsigned keeps a negative number at 32 bits on platforms where unsigned
        // long is wider.
        hdr_.setMode(static_cast<unsigned long>(static_cast<unsigned>(hdrRequestedMode())));
        reply = L"gesetzt";
    } else if (name == L"rp_hdr_middlegray") {
        hdr_.setMiddleGray(typed.argAsFloat(0));
        reply = L"gesetzt";
    } else if (name == L"rp_hdr_tonemapping") {
        hdr_.setToneMapping(typed.argAsInt(0));
        reply = L"gesetzt";
    } else if (name == L"rp_hdr_blueshift") {
        hdr_.setBlueShift(typed.argAsBool(0));
        reply = L"gesetzt";
    } else if (name == L"rp_hdr_bloomstarscale") {
        hdr_.setBloomStarScale(typed.argAsFloat(0), typed.argAsFloat(1));
        reply = L"gesetzt";
    } else if (name == L"rp_hdr_glaretype") {
        hdr_.setGlareType(typed.argAsInt(0));
        reply = L"gesetzt";
    } else if (name == L"rp_hdr_minmaxluminace") {
        hdr_.setMinMaxLuminance(typed.argAsFloat(0), typed.argAsFloat(1));
        reply = L"gesetzt";
    } else if (name == L"rp_hdr_brightpassparams") {
        hdr_.setBrightPassParams(typed.argAsFloat(0), typed.argAsFloat(1));
        reply = L"gesetzt";
    } else if (name == L"rp_hdr_saveall") {
        reply = saveReply(hdr_.saveAll(typed.argAsString(0)), typed.argAsString(0));
    } else if (name == L"rp_def") {
        deferredRequested() = typed.argAsBool(0);
        // The returned state is compared with the request, so switching on counts as failed when
        // false comes back, while switching off expects false.
        const bool on = deferred_.setEnabled(deferredRequested());
        reply = on == deferredRequested() ? L"gesetzt" : L"Deferred Rendering konnte nicht aktiviert werden";
    } else if (name == L"rp_def_saveall") {
        reply = saveReply(deferred_.saveAll(typed.argAsString(0)), typed.argAsString(0));
    } else if (name == L"rp_def_addpointlight") {
        reply = addLightReply(DeferredLight::createPointLight(typed.argAsString(0), colorFromHex(typed.argAsHex(1)),
                                                             vectorArgs(typed, 2), typed.argAsFloat(5),
                                                             typed.argAsFloat(6)));
    } else if (name == L"rp_def_adddirectionallight") {
        reply = addLightReply(DeferredLight::createDirectionalLight(
            typed.argAsString(0), colorFromHex(typed.argAsHex(1)), vectorArgs(typed, 2), typed.argAsFloat(5)));
    } else if (name == L"rp_def_addspotlight") {
        // Arguments 2 to 4 are the position and 5 to 7 the direction, followed by radius, theta
        // and i: eleven with name and colour.
        reply = addLightReply(DeferredLight::createSpotLight(typed.argAsString(0), colorFromHex(typed.argAsHex(1)),
                                                            vectorArgs(typed, 2), vectorArgs(typed, 5),
                                                            typed.argAsFloat(8), typed.argAsFloat(9),
                                                            typed.argAsFloat(10)));
    } else if (name == L"rp_def_removelight") {
        DeferredLight* light = deferred_.findActiveLight(typed.argAsString(0));
        // A missing light skips the removal and gets the same reply as a removal that failed.
        reply = light && deferred_.removeActiveLight(light) ? L"gelöscht!" : L"es gibt kein Licht mit diesen Namen!";
    } else if (name == L"rp_def_blurlights") {
        deferred_.setBlurLights(typed.argAsBool(0));
        reply = L"gesetzt";
    }
}

void RenderManager::completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) {
    const std::wstring& name = typed.lowerName;
    const std::wstring prefix = typed.argAsString(0);
    auto offer = [&](const std::wstring& word, const std::wstring& start) {
        // True when word begins with start, case included. An empty start matches every word, and
        // a word shorter than start does not match.
        if (word.compare(0, start.size(), start) == 0) candidates.push_back(word);
    };
    if (name == L"rp_post_setparamfloat" || name == L"rp_post_setparamvector") {
        const bool vectors = name == L"rp_post_setparamvector";
        for (const PostEffectParamRecord& record : getPostEffectParams()) {
            const bool isVector = record.type == kParamVector;
            // A float is any type but vector and matrix, as in the parameter list above, so a
            // matrix is offered for neither command.
            if (vectors ? isVector : !isVector && record.type != kParamMatrix) offer(record.publicName, prefix);
        }
    } else if (name == L"rp_post_addactiveeffect") {
        for (PostEffectProvider* provider : postEffectProviders) offer(provider->getName(), prefix);
    } else if (name == L"rp_post_removeactiveeffect") {
        for (PostEffect* effect : postEffects_.activeEffects) offer(effect->getName(), prefix);
    } else if (name == L"rp_setshadowquality" || name == L"rp_setwaterquality") {
        // The words are lower case, so the typed text is lowered before comparing: LO still offers
        // low.
        for (const wchar_t* word : {L"off", L"low", L"med", L"high"}) offer(word, typed.argAsLowerString(0));
    } else if (name == L"rp_def_removelight") {
        for (DeferredLight* light : deferred_.activeLights) offer(light->getName(), prefix);
    }
}

} // namespace Velkor
