// RP_ transcripts through the console hub: typed line, reply, state, signals
// and completions, on the engine's render manager over the recording device.
#include "AttachPoint.h"
#include "PostEffect.h"
#include "RenderPass.h"
#include "render_fixture.h"

#include <cmath>
#include <map>

using namespace render_test;

namespace {

// Writes every signal as text into one list, so that the order between different signals can be
// compared as well as their values.
struct SignalLog : sigslot::has_slots {
    std::vector<std::wstring> events;
    void skip(const unsigned long& level) { events.push_back(L"skip " + std::to_wstring(level)); }
    void shadow(const MyQuality& q) { events.push_back(L"shadow " + std::to_wstring(static_cast<int>(q))); }
    void water(const MyQuality& q) { events.push_back(L"water " + std::to_wstring(static_cast<int>(q))); }
    void hdr(const unsigned long& mode) { events.push_back(L"hdr " + std::to_wstring(mode)); }
    void deferred(const bool& on) { events.push_back(on ? L"deferred on" : L"deferred off"); }
    void size(RenderManager&) { events.push_back(L"size"); }
    // Carries the new quality first and the old one second: "light 0 3" is a change from 3 to 0.
    void light(const MyQuality& q, const MyQuality& old) {
        events.push_back(L"light " + std::to_wstring(static_cast<int>(q)) + L" " + std::to_wstring(static_cast<int>(old)));
    }
    void connect(RenderManager& m) {
        m.onPostEffectSkipChanged.connect(this, &SignalLog::skip);
        m.onShadowQualityChanged.connect(this, &SignalLog::shadow);
        m.onWaterQualityChanged.connect(this, &SignalLog::water);
        m.getHDRRenderer().onModeChanged.connect(this, &SignalLog::hdr);
        m.getDeferredRenderer().onEnabledChanged.connect(this, &SignalLog::deferred);
        m.onRenderSizeChanged.connect(this, &SignalLog::size);
        // This signal belongs to no manager, so the log hears light quality changes whichever
        // manager caused them.
        lightQualityChanged().connect(this, &SignalLog::light);
    }
};

// A post effect that records what the manager asks of it.
class ProbeEffect : public PostEffect {
public:
    ProbeEffect(const std::wstring& name, int effectPriority) : PostEffect(name) { priority = effectPriority; }
    void activate() override { calls.push_back(L"activate"); }
    void deactivate() override { calls.push_back(L"deactivate"); }
    void setSkipLevel(const int& level) override { calls.push_back(L"skip " + std::to_wstring(level)); }
    void setDeferred(const bool& on) override { calls.push_back(on ? L"deferred 1" : L"deferred 0"); }
    bool setParamFloat(const std::wstring& own, const float& value) override {
        floats[own] = value;
        // The value is stored in any case; only the answer is false for this one name. That gives
        // the tests a parameter that refuses to be set.
        return own != L"readonly";
    }
    bool setParamVector(const std::wstring& own, const D3DXVECTOR4& value) override {
        vectors[own] = value;
        return true;
    }
    // A name never set reads as 0, because the map creates the entry on lookup.
    float getParamFloat(const std::wstring& own) override { return floats[own]; }
    D3DXVECTOR4 getParamVector(const std::wstring& own) override { return vectors[own]; }
    std::vector<std::wstring> calls;
    std::map<std::wstring, float> floats;
    std::map<std::wstring, D3DXVECTOR4> vectors;
};

// Offers effects without owning them: it keeps plain pointers and takes no references, so the test
// that made the effects releases them.
class ProbeProvider : public PostEffectProvider {
public:
    explicit ProbeProvider(std::vector<ProbeEffect*> offered) : PostEffectProvider(L"Probes"), effects(offered) {}
    PostEffect* findPostEffect(const std::wstring& name) override {
        // An exact comparison, so "bloom" doesn't find "Bloom".
        for (ProbeEffect* effect : effects)
            if (effect->getName() == name) return effect;
        return nullptr;
    }
    std::vector<ProbeEffect*> effects;
};

class RenderManagerCommands : public RenderFixture {};

} // namespace

TEST_F(RenderManagerCommands, QualityWordsAndCommandNamesIgnoreCaseAndSignalOnlyChanges) {
    // The prefix is matched without regard to case, and the answer is the whole line, not just the
    // missing word.
    EXPECT_EQ(complete(L"RP_setShadowQuality M"), (std::vector<std::wstring>{L"RP_setShadowQuality med"}));
    EXPECT_EQ(complete(L"RP_setWaterQuality "),
              (std::vector<std::wstring>{L"RP_setWaterQuality off", L"RP_setWaterQuality low",
                                         L"RP_setWaterQuality med", L"RP_setWaterQuality high"}));
    // A manager of its own starts unset whatever ran before; the console reaches both.
    RenderManager fresh(-1, -1);
    SignalLog log;
    // Only the signals of the fresh manager are logged, though each typed line also reaches the
    // engine's own manager.
    log.connect(fresh);
    // Each row gives the state after its line. Unset to OFF counts as a change, and the same word
    // again signals nothing. An unknown word means OFF, so "xyz" takes water from 3 to 0. Only
    // shadow quality moves the light quality, and the light signal comes first.
    const struct {
        const wchar_t* line;
        MyQuality shadow, water;
        const wchar_t* events; // joined by "|"
    } steps[] = {
        {L"RP_setShadowQuality off", MyQuality::OFF, kNoQuality, L"light 0 3|shadow 0"},
        {L"RP_setShadowQuality off", MyQuality::OFF, kNoQuality, L""},
        {L"rp_setwaterquality HIGH", MyQuality::OFF, MyQuality::HIGH, L"water 3"},
        {L"RP_SETWATERQUALITY xyz", MyQuality::OFF, MyQuality::OFF, L"water 0"},
        {L"RP_setShadowQuality Med", MyQuality::MED, MyQuality::OFF, L"light 2 0|shadow 2"},
    };
    for (const auto& step : steps) {
        log.events.clear();
        EXPECT_EQ(type(step.line), L"gesetzt") << step.line;
        EXPECT_EQ(fresh.getShadowQuality(), step.shadow) << step.line;
        EXPECT_EQ(fresh.getWaterQuality(), step.water) << step.line;
        std::wstring joined;
        // Puts the separator before every entry but the first, so that no signals at all gives an
        // empty string.
        for (const std::wstring& e : log.events) joined += (joined.empty() ? L"" : L"|") + e;
        EXPECT_EQ(joined, step.events) << step.line;
    }
    // Too few arguments: the help text, nothing changed.
    EXPECT_EQ(type(L"RP_setShadowQuality"), L"RP_setShadowQuality OFF/LOW/MED/HIGH; setzt die Schattenqualität");
}

TEST_F(RenderManagerCommands, PostEffectsAreFoundByProviderSortedBySkipAndParameters) {
    // Two effects share priority 5, to show that equal ones keep the order in which they were
    // added, while Blur with 1 moves to the front although it comes last.
    auto* bloom = new ProbeEffect(L"Bloom", 5);
    auto* blur = new ProbeEffect(L"Blur", 1);
    auto* grain = new ProbeEffect(L"Grain", 5);
    // Flag 0 means a float, as the parameter list further down shows; the other two flags mark
    // vector and matrix.
    bloom->params = {{L"strength", 0}, {L"tint", kParamVector}, {L"view", kParamMatrix}};
    blur->params = {{L"radius", 0}, {L"readonly", 0}};
    manager().postEffectProviders.push_back(new ProbeProvider({bloom, blur, grain}));
    SignalLog log;
    log.connect(manager());

    EXPECT_EQ(type(L"RP_POST_getAllParamListe"), L"");
    EXPECT_EQ(type(L"RP_POST_addActiveEffect Bloom"), L"gesetzt");
    EXPECT_EQ(type(L"RP_POST_addActiveEffect Grain"), L"gesetzt");
    EXPECT_EQ(type(L"RP_POST_addActiveEffect Blur"), L"gesetzt");
    EXPECT_EQ(type(L"RP_POST_addActiveEffect Bloom"), L"gesetzt"); // already active: nothing
    EXPECT_EQ(manager().getPostEffectRenderer().activeEffects,
              (std::vector<PostEffect*>{blur, bloom, grain})); // by priority, equal ones in order
    // Adding Bloom gives the first three calls. Each later addition sends the skip level to all
    // active effects again, so Grain and Blur bring one "skip 0" each. The repeated Bloom adds
    // none.
    EXPECT_EQ(bloom->calls, (std::vector<std::wstring>{L"activate", L"deferred 0", L"skip 0", L"skip 0", L"skip 0"}));
    // An unknown name changes nothing and says so.
    EXPECT_EQ(type(L"RP_POST_addActiveEffect bloom"), L"Posteffekt nicht gefunden");
    EXPECT_EQ(type(L"RP_POST_removeActiveEffect Nebel"), L"Posteffekt nicht gefunden");
    EXPECT_EQ(manager().getPostEffectRenderer().activeEffects.size(), 3u);
    // Adding completes to provider names, removing to the names of active effects in priority
    // order.
    EXPECT_EQ(complete(L"RP_POST_addActiveEffect "), (std::vector<std::wstring>{L"RP_POST_addActiveEffect Probes"}));
    EXPECT_EQ(complete(L"RP_POST_removeActiveEffect B"),
              (std::vector<std::wstring>{L"RP_POST_removeActiveEffect Blur", L"RP_POST_removeActiveEffect Bloom"}));

    // The skip level reaches every active effect each time; the signal only on change.
    bloom->calls.clear();
    EXPECT_EQ(type(L"RP_skipPosteffects 3"), L"gesetzt");
    EXPECT_EQ(type(L"RP_skipPosteffects 3"), L"gesetzt");
    // The log has been connected since before the effects were added, so this also shows that
    // adding them raised none of the logged signals.
    EXPECT_EQ(log.events, (std::vector<std::wstring>{L"skip 3"}));
    EXPECT_EQ(bloom->calls, (std::vector<std::wstring>{L"skip 3", L"skip 3"}));

    EXPECT_EQ(type(L"RP_POST_removeActiveEffect Grain"), L"entfernt");
    // Removal ends by telling the effect that deferred rendering is off, so it isn't left with a
    // stale flag.
    EXPECT_EQ(grain->calls.back(), L"deferred 0");
    EXPECT_EQ(manager().getPostEffectRenderer().activeEffects, (std::vector<PostEffect*>{blur, bloom}));

    // Published parameters: one public name may drive several effects.
    manager().postEffectParams[L"Staerke"] = {{bloom, L"strength"}, {blur, L"radius"}};
    manager().postEffectParams[L"Farbe"] = {{bloom, L"tint"}};
    manager().postEffectParams[L"Sicht"] = {{bloom, L"view"}};
    manager().postEffectParams[L"Fest"] = {{blur, L"readonly"}};
    EXPECT_EQ(type(L"RP_POST_setParamFloat Staerke 2.5"), L"gesetzt");
    EXPECT_FLOAT_EQ(bloom->floats[L"strength"], 2.5f);
    EXPECT_FLOAT_EQ(blur->floats[L"radius"], 2.5f);
    // An effect that refuses the value gets the same reply as an unknown name in the next line.
    EXPECT_EQ(type(L"RP_POST_setParamFloat Fest 1"), L"Param wurde nicht gefunden");
    EXPECT_EQ(type(L"RP_POST_setParamFloat Nichts 1"), L"Param wurde nicht gefunden");
    EXPECT_EQ(type(L"RP_POST_getParamFloat Staerke"), L"Wert: 2.5");
    EXPECT_EQ(type(L"RP_POST_setParamVector Farbe 1 2 3 4"), L"gesetzt");
    // The space after the last component is part of the reply.
    EXPECT_EQ(type(L"RP_POST_getParamVector Farbe"), L"Wert: 1 2 3 4 ");
    EXPECT_EQ(type(L"RP_POST_getParamVector Nichts"), L"Param wurde nicht gefunden");
    // The order of the list is left open; each entry only has to occur, and no line break may
    // follow the last one.
    std::wstring list = type(L"RP_POST_getAllParamListe");
    for (const wchar_t* line : {L"Staerke Typ: FLOAT", L"Farbe Typ: VECTOR", L"Sicht Typ: MATRIX", L"Fest Typ: FLOAT"})
        EXPECT_NE(list.find(line), std::wstring::npos) << line;
    EXPECT_NE(list.back(), L'\n');
    // Only names of the fitting type are offered, so the float and matrix parameters are missing
    // here.
    EXPECT_EQ(complete(L"RP_POST_setParamVector "), (std::vector<std::wstring>{L"RP_POST_setParamVector Farbe"}));
    std::vector<std::wstring> floats = complete(L"RP_POST_setParamFloat S");
    // Staerke comes twice, once for each effect it drives. Sicht also begins with S but is a
    // matrix and is left out.
    EXPECT_EQ(floats, (std::vector<std::wstring>{L"RP_POST_setParamFloat Staerke", L"RP_POST_setParamFloat Staerke"}));

    // The deferred switch reaches the active effects.
    bloom->calls.clear();
    EXPECT_EQ(type(L"RP_DEF 1"), L"gesetzt");
    EXPECT_EQ(bloom->calls, (std::vector<std::wstring>{L"deferred 1"}));
    // Both containers hold plain pointers to the effects, so they are emptied before the
    // references are dropped. Otherwise the RP_DEF 0 in TearDown could call a destroyed effect.
    manager().getPostEffectRenderer().activeEffects.clear();
    manager().postEffectParams.clear();
    for (ProbeEffect* effect : {bloom, blur, grain}) effect->decRefCount();
}

TEST_F(RenderManagerCommands, LightsAreAddedOnceByNameAndRemovedByName) {
    // A point light takes position, radius and intensity, a directional one direction and
    // intensity, a spot light position, direction, radius, theta and intensity. The last line
    // lacks the intensity, so it gets the help text and makes no light.
    const struct {
        const wchar_t* line;
        const wchar_t* reply;
    } steps[] = {
        {L"RP_DEF_addPointLight L1 ffff0000 0 1 0 5 2", L"erstellt"},
        {L"RP_DEF_addPointLight L1 ff00ff00 9 9 9 1 1", L"es gibt bereits ein Licht mit diesen Namen!"},
        {L"RP_DEF_addDirectionalLight Sonne 80ffffff 0 -1 0 1.5", L"erstellt"},
        {L"RP_DEF_addSpotLight L2 00ffff 1 2 3 0 0 1 7 30 3", L"erstellt"},
        {L"RP_DEF_addSpotLight L3 00ffff 1 2 3 0 0 1 7 30", L"RP_DEF_addSpotLight Name color_hex x y z dx dy dz radius "
                                                              L"theta i; fügt ein Spotlicht hinzu"},
    };
    for (const auto& step : steps) EXPECT_EQ(type(step.line), step.reply) << step.line;
    DeferredRenderer& deferred = manager().getDeferredRenderer();
    ASSERT_EQ(deferred.activeLights.size(), 3u);
    DeferredLight* point = deferred.findActiveLight(L"L1");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->kind, DeferredLight::POINT);
    // Red at 1 and green at 0 show that the refused second L1 line, a green one, left the first
    // light as it was.
    EXPECT_FLOAT_EQ(point->color.r, 1.0f);
    EXPECT_FLOAT_EQ(point->color.g, 0.0f);
    EXPECT_FLOAT_EQ(point->color.a, 1.0f);
    EXPECT_FLOAT_EQ(point->position.y, 1.0f);
    EXPECT_FLOAT_EQ(point->radius, 5.0f);
    EXPECT_FLOAT_EQ(point->intensity, 2.0f);
    EXPECT_FLOAT_EQ(point->direction.y, 1.0f); // defaults kept
    EXPECT_FLOAT_EQ(point->theta, 45.0f);
    EXPECT_EQ(point->getRefCount(), 1); // the renderer's reference only
    DeferredLight* sun = deferred.findActiveLight(L"Sonne");
    EXPECT_FLOAT_EQ(sun->direction.y, -1.0f);
    EXPECT_FLOAT_EQ(sun->radius, 1.0f);
    // The colour is hexadecimal with alpha first: 80 is 128, and 128 / 255 is about 0.502.
    EXPECT_FLOAT_EQ(sun->color.a, 128 * 0.003921569f);
    DeferredLight* spot = deferred.findActiveLight(L"L2");
    EXPECT_FLOAT_EQ(spot->color.a, 0.0f); // six digits: alpha 0
    EXPECT_FLOAT_EQ(spot->theta, 30.0f);
    EXPECT_FLOAT_EQ(spot->direction.z, 1.0f);

    EXPECT_EQ(complete(L"RP_DEF_removeLight L"),
              (std::vector<std::wstring>{L"RP_DEF_removeLight L1", L"RP_DEF_removeLight L2"}));
    // Asking for completions must not run the command, so all three lights are still there.
    EXPECT_EQ(deferred.activeLights.size(), 3u);
    EXPECT_EQ(type(L"RP_DEF_removeLight L1"), L"gelöscht!");
    EXPECT_EQ(type(L"RP_DEF_removeLight L1"), L"es gibt kein Licht mit diesen Namen!");
    EXPECT_EQ(deferred.activeLights.size(), 2u);

    // A light object offered twice is taken once; removing one not held answers false.
    DeferredLight* lamp = DeferredLight::createPointLight(L"Lampe", D3DXCOLOR(1, 1, 1, 1), {}, 1, 1);
    // The renderer holds a reference of its own and gives back only that one. The test's reference
    // keeps the lamp usable after its removal, until the release near the end.
    EXPECT_TRUE(deferred.addActiveLight(lamp));
    EXPECT_FALSE(deferred.addActiveLight(lamp));
    EXPECT_TRUE(deferred.removeActiveLight(lamp));
    EXPECT_FALSE(deferred.removeActiveLight(lamp));
    // A clone copies the light and its children, not its place.
    lamp->children.push_back(DeferredLight::createSpotLight(L"Kegel", D3DXCOLOR(1, 0, 0, 1), {}, {0, -1, 0}, 2, 20, 1));
    lamp->qualitySizes[3] = 1024;
    DeferredLight* copy = lamp->clone();
    EXPECT_EQ(copy->getName(), L"Lampe");
    // The clone shares the name but gets an id of its own.
    EXPECT_NE(copy->getId(), lamp->getId());
    EXPECT_EQ(copy->qualitySizes[3], 1024);
    ASSERT_EQ(copy->children.size(), 1u);
    EXPECT_FLOAT_EQ(copy->children[0]->theta, 20.0f);
    // The children are cloned too, so changing or releasing one light leaves the other's children
    // alone.
    EXPECT_NE(copy->children[0], lamp->children[0]);
    // Attached lights follow their point with their children until it goes.
    auto* hook = new AttachPoint(L"Haken");
    copy->attachTo(hook);
    EXPECT_EQ(copy->children[0]->attachPoint, hook);
    // Drops the last reference to the hook, since attached lights hold none. Its end has to clear
    // the pointers in the light and its child, or both would point at a destroyed object.
    hook->decRefCount();
    EXPECT_EQ(copy->attachPoint, nullptr);
    EXPECT_EQ(copy->children[0]->attachPoint, nullptr);
    copy->decRefCount();
    lamp->decRefCount();
    EXPECT_EQ(type(L"RP_DEF_BlurLights 1"), L"gesetzt");
    EXPECT_TRUE(deferred.getBlurLights());
}

TEST_F(RenderManagerCommands, HdrSettingsAndGlareLibrary) {
    HDRRenderer& hdr = manager().getHDRRenderer();
    // Where a line carries two values, the second one is checked, so a swapped or dropped argument
    // shows. "abc" is read as 0 instead of being refused.
    const struct {
        const wchar_t* line;
        float HDRRenderer::*field;
        float value;
    } floats[] = {{L"RP_HDR_MiddleGray 0.25", &HDRRenderer::middleGray, 0.25f},
                  {L"RP_HDR_BloomStarScale 2 0.75", &HDRRenderer::starScale, 0.75f},
                  {L"RP_HDR_MinMaxLuminace 0.5 8", &HDRRenderer::maxLuminance, 8.0f},
                  {L"RP_HDR_BrightPassParams 3 abc", &HDRRenderer::brightPassOffset, 0.0f}};
    // The default is the largest float, which in effect means no upper limit. It is checked before
    // the loop, whose third line sets it to 8.
    EXPECT_FLOAT_EQ(hdr.maxLuminance, 3.4028235e38f);
    for (const auto& step : floats) {
        EXPECT_EQ(type(step.line), L"gesetzt");
        EXPECT_FLOAT_EQ(hdr.*step.field, step.value) << step.line;
    }
    EXPECT_EQ(type(L"RP_HDR_Tonemapping 2"), L"gesetzt");
    EXPECT_EQ(hdr.toneMapping, 2);
    EXPECT_EQ(type(L"RP_HDR_Blueshift 1"), L"gesetzt");
    EXPECT_TRUE(hdr.blueShift);

    EXPECT_EQ(hdr.getGlareType(), 4);
    EXPECT_EQ(type(L"RP_HDR_GlareType 8"), L"gesetzt");
    const GlareDefinition& glare = hdr.getGlare();
    EXPECT_EQ(glare.name, L"Sunny Cross Filter");
    EXPECT_EQ(glare.star.name, L"SunnyCross");
    ASSERT_EQ(glare.star.lines.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(glare.star.lines[i].attenuation, i % 2 == 0 ? 0.95f : 0.88f);
        EXPECT_NEAR(glare.star.lines[i].inclination, i * 45 * 3.14159265 / 180, 1e-5);
        EXPECT_EQ(glare.star.lines[i].nPasses, 3);
    }
    // Out of range: the type is stored, the definition kept.
    EXPECT_EQ(type(L"RP_HDR_GlareType 12"), L"gesetzt");
    EXPECT_EQ(hdr.getGlareType(), 12);
    EXPECT_EQ(hdr.getGlare().name, L"Sunny Cross Filter");
    // Works on a copy, so the shared library entry isn't touched whatever fromLibrary does.
    GlareDefinition unchanged = glareLibrary(1);
    EXPECT_FALSE(unchanged.fromLibrary(12));
    EXPECT_EQ(unchanged.name, L"Camera");

    const StarDefinition& snow = starLibrary(3);
    EXPECT_EQ(snow.name, L"snowCross");
    EXPECT_NEAR(snow.inclination, 20 * 3.14159265 / 180, 1e-6);
    ASSERT_EQ(snow.lines.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(snow.lines[i].inclination, i * 60 * 3.14159265 / 180, 1e-5);
    // Glare and star libraries are numbered separately: glare 6 uses star 3.
    EXPECT_EQ(glareLibrary(6).star.name, L"snowCross");
    EXPECT_FLOAT_EQ(glareLibrary(0).ghostDistortion, 0.01f);
    EXPECT_FLOAT_EQ(chromaticAberrationColors()[4].b, 1.0f);
}

TEST_F(RenderManagerCommands, PassesReportTheirUsersAndQualityPicksTheirTargets) {
    EXPECT_EQ(type(L"RP_printActiveRefCnts"), L"");
    auto* shadow = new RenderPassShadow(L"Schatten");
    auto* water = new RenderPassWater(L"Wasser");
    manager().renderPasses = {shadow, water};
    // Uses are counted apart from object references: two uses and one make the 2 and 1 in the
    // report, while the passes' lifetime hangs on the references TearDown drops.
    shadow->acquire();
    shadow->acquire();
    water->acquire();
    EXPECT_EQ(type(L"RP_printActiveRefCnts"), L"Schatten 2\nWasser 1\n");
    EXPECT_EQ(manager().findRenderPass(L"Wasser"), water);
    // Pass names are compared with case, unlike command names and quality words.
    EXPECT_EQ(manager().findRenderPass(L"wasser"), nullptr);

    // Runs downwards from high, so each step has to replace larger targets with smaller ones, and
    // the last has to remove them.
    const struct {
        const wchar_t* word;
        int shadowEdge, waterEdge; // 0: no targets
    } levels[] = {{L"high", 4096, 1024}, {L"med", 2048, 512}, {L"low", 1024, 256}, {L"off", 0, 0}};
    for (const auto& level : levels) {
        type(std::wstring(L"RP_setShadowQuality ") + level.word);
        type(std::wstring(L"RP_setWaterQuality ") + level.word);
        // Holds at off as well: it says that the pass has what its quality asks for, which at off
        // is nothing.
        EXPECT_TRUE(shadow->targetsCreated());
        if (level.shadowEdge == 0) {
            EXPECT_TRUE(shadow->targets().empty());
            EXPECT_TRUE(water->targets().empty());
            continue;
        }
        ASSERT_EQ(shadow->targets().size(), 1u);
        EXPECT_EQ(desc(*shadow->targets()[0]), (Desc{level.shadowEdge, level.shadowEdge, D3DFMT_R32F})) << level.word;
        EXPECT_TRUE(shadow->hasDepthStencil());
        ASSERT_EQ(water->targets().size(), 3u);
        for (auto& target : water->targets())
            EXPECT_EQ(desc(*target), (Desc{level.waterEdge, level.waterEdge, D3DFMT_X8R8G8B8})) << level.word;
        // The viewport has to shrink with the targets, or drawing would still be laid out for the
        // old edge.
        EXPECT_EQ(water->viewport().width, level.waterEdge);
    }
    // Failing creations step the pass down until it succeeds: at OFF it always does.
    type(L"RP_setShadowQuality low");
    // Two creations in a row fail, which uses up high (4096) and med (2048), so the pass ends at
    // low with 1024.
    recording()->failCallAt = 1;
    recording()->failRepeat = 2;
    type(L"RP_setShadowQuality high");
    EXPECT_EQ(shadow->getQuality(), MyQuality::LOW);
    EXPECT_EQ(desc(*shadow->targets()[0]).width, 1024);
    // With three failures high, med and low all fall through, and only off is left, which creates
    // nothing.
    recording()->failCallAt = 1;
    recording()->failRepeat = 3;
    // Makes the following high a real change, since a repeated setting signals nothing. Off
    // creates no targets, so all three armed failures are still there for high.
    type(L"RP_setShadowQuality off");
    type(L"RP_setShadowQuality high");
    EXPECT_EQ(shadow->getQuality(), MyQuality::OFF);
    EXPECT_TRUE(shadow->targetsCreated());
    EXPECT_TRUE(shadow->targets().empty());
    // The last user gone, the targets go.
    water->releaseUse();
    // The loop above left water at off with no targets, so a quality that would need some has to
    // be set to show that a pass without users creates none.
    type(L"RP_setWaterQuality med");
    EXPECT_TRUE(water->targets().empty());
    EXPECT_EQ(water->getActiveRefCount(), 0);
}
