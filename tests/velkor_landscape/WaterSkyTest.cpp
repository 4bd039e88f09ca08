// Water, ice, reflection and sky objects on the recording device: markup,
// technique choice, the parameters each pass sends, the clock and saving.
#include "Clock.h"
#include "SunLightSystem.h"
#include "SunObjekt.h"
#include "VelkorClock.h"
#include "WaterObjekt.h"
#include "water_sky_support.h"

#include <cwchar>
#include <typeinfo>

using namespace Velkor;
using namespace ObjektTest;
using namespace LandscapeTest;

namespace {

// Absolute tolerance, wide enough for 0x80 / 255 = 0.50196 to match a written 0.502.
bool closeTo(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// Reads as many floats from actual as there are expected values, so the pointer must lead to at
// least that many in a row. Passing &colour.x relies on x, y, z and w lying next to each other.
// Further elements are not checked.
void expectValues(const float* actual, std::initializer_list<float> expected, const char* what) {
    size_t i = 0;
    for (float value : expected) {
        EXPECT_TRUE(closeTo(actual[i], value)) << what << "[" << i << "] = " << actual[i] << ", expected " << value;
        ++i;
    }
}

// Runs surfaces and skies against an effect program that logs what it receives instead of shading.
// A test builds an object with surface(), draws it with drawIn() and asks sent() or wasSent() what
// arrived. Time moves only through step().
class WaterSky : public ObjektFixture {
protected:
    void SetUp() override {
        ObjektFixture::SetUp();
        // Lists the technique names the tests expect objects to choose from, so a choice is not
        // limited by the effect lacking one.
        skyEffect = new Effect(L"skyfx", std::make_unique<RecordingEffectProgram>(
                                             std::vector<std::wstring>{L"Render", L"RenderWater", L"RenderWaterHIGH",
                                                                       L"RenderReflection", L"RenderNormal"},
                                             surfaceParameters()));
        EffectManager::instance().addEffect(skyEffect);
        // The manager keeps the effect alive from here on; skyEffect is only a borrowed pointer.
        skyEffect->decRefCount();
        // surface() refers to these meshes by name, so they must be stored before a test creates
        // its objects.
        storeMesh(L"lake", waterPlaneGeometry(4, 4), &device);
        storeMesh(L"dome", skyDomeGeometry(50, 6, 12), &device);
        // The fake must be in place before the timer is updated, or the first step would be
        // measured against real time.
        clock.install();
        timer().update(); // from here on, steps are what the test moves the fake clock by
    }
    void TearDown() override {
        // The timer belongs to the engine and outlives the test. Clearing the flag here keeps a
        // test that stopped early while paused from freezing the clock for the next one.
        timer().setPauseFlag(0, false);
        // The clock is a member of the fixture, so it has to be uninstalled while it still exists.
        platform::FakeClock::uninstall();
        ObjektFixture::TearDown();
    }

    static PerfTimer& timer() { return VelkorEngine::instance().getPerfTimer(); }
    // Moving the fake clock alone changes nothing for the objects; the timer has to take the new
    // time in, and after that each object needs its own update().
    void step(uint64_t milliseconds) {
        clock.now += milliseconds;
        timer().update();
    }

    // Pastes inner into the element as it stands, so it must be well-formed markup. The result has
    // no owner object; tests wrap it in held<> to manage its lifetime.
    BaseObjekt* surface(const std::wstring& type, const std::wstring& inner, const std::wstring& mesh = L"lake") {
        const XMLNode element = parseMarkup(L"<OBJEKT NAME=\"s\" TYPE=\"" + type +
                                            L"\"><BASE_DATA EFFECT=\"skyfx\"/><MESH_DATA NAME=\"" + mesh + L"\"/>" +
                                            inner + L"</OBJEKT>");
        return createObjektFromXml(element, nullptr);
    }

    // The cast is valid because SetUp built this effect with a RecordingEffectProgram.
    RecordingEffectProgram& skyProgram() { return *static_cast<RecordingEffectProgram*>(skyEffect->program()); }
    std::vector<float> sent(const std::wstring& name) { return lastSent(skyProgram(), name); }
    // A null texture still counts as sent, because it is recorded as a single 0. Only a parameter
    // missing from the log gives an empty list.
    bool wasSent(const std::wstring& name) { return !sent(name).empty(); }
    void drawIn(BaseObjekt& object, int passKind, int quality = 0) {
        object.techniqueForPass(passKind, quality);
        // Cleared after the technique is chosen and before the draw, so the logs hold this draw
        // alone. Otherwise a value from an earlier draw could satisfy wasSent(), or spoil a check
        // that something was not sent.
        skyProgram().log.clear();
        device.log.clear();
        object.draw(*camera);
    }
    // The object written out and read back, as a saved file would be.
    BaseObjekt* reloaded(BaseObjekt& object) {
        // Goes through the encoded file bytes and not just the node tree, so encoding, decoding
        // and parsing are covered along with the object's own writing and reading.
        XMLNode element(L"OBJEKT");
        object.writeToXml(element);
        const std::string bytes = markupFileBytes(element);
        XMLNode again;
        // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns
        // a value.
        EXPECT_TRUE(loadXMLNode(again, decodeMarkupBytes(bytes.data(), bytes.size()), 1));
        return createObjektFromXml(again, nullptr);
    }

    Effect* skyEffect = nullptr;
    platform::FakeClock clock;
};

} // namespace

TEST_F(WaterSky, WaterMarkupFloatFormsWinAndShortListsChangeOnlyTheirValues) {
    auto water = held<WaterObjekt>(surface(L"WATER", L"<WATER_DATA WATER_COLOR=\"0x80FF0000\"/>"));
    ASSERT_TRUE(water);
    // The hex form is ordered alpha, red, green, blue: 0x80 becomes alpha 128 / 255 = 0.502 and
    // 0xFF becomes red 1.
    expectValues(&water->getWaterColor().x, {1, 0, 0, 0.502f}, "hex colour");
    expectValues(&water->getFogColor().x, {0.71f, 0.75f, 0.85f, 0.25f}, "fog default");

    water = held<WaterObjekt>(
        surface(L"WATER", L"<WATER_DATA WATER_COLOR_FLOAT=\"0.2 0.3\" WATER_COLOR=\"0x80FF0000\" WAVE_TILING=\"3\" "
                          L"FOG_COLOR=\"0xFF000000\" FOG_COLOR_FLOAT=\"0.5\" WATER_SPEED=\"0.1 0.2 0.9\" "
                          L"FRESNEL_FAKTOR=\"1.5\" MAX_REFRACT_DEPTH=\"40\"/>"));
    ASSERT_TRUE(water);
    // The float list has two values, so it replaces red and green; blue 0 and alpha 0.502 remain
    // from the hex form, although that attribute comes later in the markup.
    expectValues(&water->getWaterColor().x, {0.2f, 0.3f, 0, 0.502f}, "float over hex");
    // The hex form first gives opaque black (0, 0, 0, 1), then the single float sets red to 0.5.
    // Nothing of the default fog colour is left.
    expectValues(&water->getFogColor().x, {0.5f, 0, 0, 1}, "fog");
    // One value given, so the second keeps its default of 10.
    expectValues(water->getWaveTiling(), {3, 10}, "wave tiling");
    // There are two slots, so the third number, 0.9, must be dropped.
    expectValues(water->getWaterSpeed(), {0.1f, 0.2f}, "speed");
    expectValues(water->getWaterTiling(), {1, 1}, "tiling default");
    EXPECT_FLOAT_EQ(water->getFresnelFactor(), 1.5f);
    EXPECT_FLOAT_EQ(water->getMaxRefractDepth(), 40);

    auto ice = held<IceObjekt>(surface(L"ICE", L"<WATER_DATA MAX_REFRACT_DEPTH=\"40\"/>"
                                               L"<ICE_DATA MAX_REFRACT_DEPTH=\"7\" LERPS=\"0.5\" "
                                               L"SURFACE_TEXTURE=\"nowhere\"/>"));
    ASSERT_TRUE(ice);
    // Both elements carry the attribute; for ice the value in ICE_DATA wins, 7 over 40.
    EXPECT_FLOAT_EQ(ice->getMaxRefractDepth(), 7);
    expectValues(ice->getColorLerps(), {0.5f, 0.8f, 0.25f}, "lerps");
    // A texture name that cannot be found leaves a null pointer and does not stop the object from
    // being created.
    EXPECT_EQ(ice->getSurfaceTexture(), nullptr);
}

TEST_F(WaterSky, TechniqueFollowsPassKindAndWaterQuality) {
    struct Row {
        const wchar_t* type;
        int passKind, quality;
        const wchar_t* technique;
    };
    // In pass 0 the quality decides: water uses the high technique for 2 and 3 and falls back to
    // Render for 0 and for the out-of-range 4. Reflections use one technique for 1 to 3. In pass 6
    // the rows expect RenderNormal whatever quality they give.
    const Row rows[] = {
        {L"WATER", 0, 0, L"Render"},           {L"WATER", 0, 1, L"RenderWater"},
        {L"WATER", 0, 2, L"RenderWaterHIGH"},  {L"WATER", 0, 3, L"RenderWaterHIGH"},
        {L"WATER", 0, 4, L"Render"},           {L"WATER", 6, 1, L"RenderNormal"},
        {L"ICE", 0, 0, L"Render"},             {L"ICE", 0, 1, L"RenderWater"},
        {L"ICE", 0, 2, L"RenderWaterHIGH"},    {L"REFLECTION", 0, 0, L"Render"},
        {L"REFLECTION", 0, 1, L"RenderReflection"}, {L"REFLECTION", 0, 2, L"RenderReflection"},
        {L"REFLECTION", 0, 3, L"RenderReflection"}, {L"REFLECTION", 6, 2, L"RenderNormal"},
    };
    for (const Row& row : rows) {
        // Ice and reflection objects can be held as WaterObjekt because they derive from it.
        auto object = held<WaterObjekt>(surface(row.type, L""));
        ASSERT_TRUE(object);
        // From another pass first, so every row is a change of technique.
        object->techniqueForPass(6, 0);
        object->techniqueForPass(0, 3);
        object->techniqueForPass(row.passKind, row.quality);
        // Narrows the name character by character, which works because the type names are plain
        // ASCII.
        const std::string where = std::string(row.type, row.type + wcslen(row.type)) + " " +
                                  std::to_string(row.passKind) + "/" + std::to_string(row.quality);
        EXPECT_EQ(object->getActiveTechnique(), row.technique) << where;
        EXPECT_EQ(object->getActivePassKind(), row.passKind) << where;
        EXPECT_EQ(object->getEffect(), skyEffect) << where;
        // The object's getters show only what it remembers; the log shows that the choice reached
        // the effect program.
        EXPECT_EQ(skyProgram().log.back(), std::wstring(L"Technique ") + row.technique) << where;
    }
}

TEST_F(WaterSky, WaterDrawSendsFullShadingOnlyInShadingPassesAndBumpInNormalPass) {
    auto water = held<WaterObjekt>(surface(
        L"WATER", L"<WATER_DATA WATER_COLOR=\"0x80FF0000\" WATER_COLOR_FLOAT=\"0.2 0.3\" WAVE_HEIGHT=\"0.5 0.25\" "
                  L"WATER_SPEED=\"2 3\"/>"));
    ASSERT_TRUE(water);
    water->setPosition(D3DXVECTOR3(1, 2, 3));

    drawIn(*water, 0, 2);
    // Colour after merging both forms: red and green from the floats, blue and alpha 128 / 255
    // from the hex value.
    EXPECT_EQ(sent(L"g_WaterColor"), (std::vector<float>{0.2f, 0.3f, 0, 0.501961f}));
    EXPECT_EQ(sent(L"g_geschwindigkeit"), (std::vector<float>{2, 3}));
    EXPECT_EQ(sent(L"g_height_wave"), (std::vector<float>{0.5f, 0.25f}));
    EXPECT_EQ(sent(L"g_Emissive"), std::vector<float>{0});
    EXPECT_EQ(sent(L"g_Bump"), std::vector<float>{0}); // no bump texture
    EXPECT_TRUE(wasSent(L"g_FresnelFaktor"));
    // D3DX matrices keep the translation in the fourth row, so elements 12 to 14 are the object's
    // position.
    const std::vector<float> world = sent(L"g_World");
    ASSERT_EQ(world.size(), 16u);
    EXPECT_EQ((std::vector<float>{world[12], world[13], world[14]}), (std::vector<float>{1, 2, 3}));
    // The plane of 4 × 4 cells is one attribute range: one committed draw.
    EXPECT_EQ(std::count(skyProgram().log.begin(), skyProgram().log.end(), L"Commit"), 1);
    EXPECT_EQ(drawCalls(), 1u);
    EXPECT_EQ(refusedDraws(), 0u);

    // The normal pass needs what shapes the surface: bump texture, wave tiling and time. Colour,
    // fog and specular values would be wasted there and must stay out.
    drawIn(*water, 6);
    EXPECT_TRUE(wasSent(L"g_Bump"));
    EXPECT_TRUE(wasSent(L"g_tiling_wave"));
    EXPECT_TRUE(wasSent(L"g_time"));
    for (const wchar_t* colour : {L"g_WaterColor", L"g_WaterFogColor", L"g_geschwindigkeit", L"g_tiling",
                                  L"g_FresnelFaktor", L"g_SpecExpon", L"g_Ks", L"g_Emissive"})
        EXPECT_FALSE(wasSent(colour)) << std::string(colour, colour + wcslen(colour));
    EXPECT_EQ(drawCalls(), 1u);

    // Depth passes send neither group.
    drawIn(*water, 1);
    EXPECT_FALSE(wasSent(L"g_Bump"));
    EXPECT_FALSE(wasSent(L"g_WaterColor"));
    EXPECT_TRUE(wasSent(L"g_WorldViewProjection"));
}

TEST_F(WaterSky, SurfacesWithoutMeshOrEffectDrawNothing) {
    // The two cases fail differently: the ice names a mesh that was not stored, while the sun has
    // a mesh but no BASE_DATA to name an effect.
    auto noMesh = held<IceObjekt>(surface(L"ICE", L"", L"missing"));
    auto noEffect = held<SunObjekt>(
        createObjektFromXml(parseMarkup(L"<OBJEKT TYPE=\"SUN\"><MESH_DATA NAME=\"dome\"/></OBJEKT>"), nullptr));
    ASSERT_TRUE(noMesh && noEffect);
    for (BaseObjekt* object : {static_cast<BaseObjekt*>(noMesh.get()), static_cast<BaseObjekt*>(noEffect.get())}) {
        drawIn(*object, 0, 1);
        // An empty log means the draw gave up before sending any parameter, not just before the
        // draw call.
        EXPECT_TRUE(skyProgram().log.empty());
        EXPECT_EQ(drawCalls(), 0u);
    }
}

TEST_F(WaterSky, IceSendsItsSurfaceThenTheWater) {
    auto ice = held<IceObjekt>(surface(L"ICE", L"<ICE_DATA LERPS=\"0.1 0.2 0.3\" SURFACE_TEXTURE=\"nowhere\"/>"));
    ASSERT_TRUE(ice);
    drawIn(*ice, 0, 1);
    EXPECT_EQ(sent(L"g_colorlerp"), (std::vector<float>{0.1f, 0.2f, 0.3f}));
    // The missing texture is sent as null, so the slot cannot keep one from an earlier draw.
    EXPECT_EQ(sent(L"g_Textur"), std::vector<float>{0});
    EXPECT_TRUE(wasSent(L"g_WaterColor"));
    EXPECT_EQ(drawCalls(), 1u);
}

TEST_F(WaterSky, ClockDrivesWaterTimeAndCloudsAndStopsWhenPaused) {
    auto water = held<WaterObjekt>(surface(L"WATER", L""));
    auto clouds = held<SunObjekt>(surface(L"SUN", L"<SUN_DATA IS_CLOUD=\"1\" CLOUD_SPEED=\"0.5\"/>", L"dome"));
    // Speed 0 is the control: the clock runs for it too, yet its rotation must stay exactly 0.
    auto frozen = held<SunObjekt>(surface(L"SUN", L"<SUN_DATA IS_CLOUD=\"1\" CLOUD_SPEED=\"0\"/>", L"dome"));
    ASSERT_TRUE(water && clouds && frozen);
    auto updateAll = [&] {
        for (BaseObjekt* object : {static_cast<BaseObjekt*>(water.get()), static_cast<BaseObjekt*>(clouds.get()),
                                   static_cast<BaseObjekt*>(frozen.get())})
            object->update(*camera, 0);
    };
    step(400);
    updateAll();
    EXPECT_NEAR(water->getTime(), 0.4, 1e-9);
    // Rotation grows by speed times seconds: 0.5 * 0.4 = 0.2.
    EXPECT_NEAR(clouds->getCloudRotation(), 0.2f, 1e-6);
    EXPECT_EQ(frozen->getCloudRotation(), 0);

    timer().setPauseFlag(0, true);
    // A full second passes on the fake clock while paused; neither the water time nor the rotation
    // may take it in.
    step(1000);
    updateAll();
    EXPECT_NEAR(water->getTime(), 0.4, 1e-9);
    EXPECT_NEAR(clouds->getCloudRotation(), 0.2f, 1e-6);

    // A copy goes on from where its source stands.
    timer().setPauseFlag(0, false);
    auto copy = held<WaterObjekt>(water->clone());
    auto cloudCopy = held<SunObjekt>(clouds->clone());
    ASSERT_TRUE(copy && cloudCopy);
    EXPECT_NEAR(copy->getTime(), 0.4, 1e-9);
    // The copies start at 0.4 and 0.2, so 100 ms bring them to 0.5 and 0.2 + 0.5 * 0.1 = 0.25. The
    // paused second is not made up for after resuming.
    step(100);
    copy->update(*camera, 0);
    cloudCopy->update(*camera, 0);
    EXPECT_NEAR(copy->getTime(), 0.5, 1e-9);
    EXPECT_NEAR(cloudCopy->getCloudRotation(), 0.25f, 1e-6);
    drawIn(*copy, 0, 1);
    EXPECT_EQ(sent(L"g_time"), std::vector<float>{0.5f});
}

TEST_F(WaterSky, SkyKindFromMarkup) {
    struct Row {
        const wchar_t* data;
        int kind;
    };
    // The mere presence of IS_CLOUD selects clouds, even with "0" or an empty value, and it beats
    // IS_SUN. Without it, IS_SUN="0" means background, and a missing IS_SUN means sun.
    const Row rows[] = {
        {L"", SunObjekt::SUN},
        {L"IS_SUN=\"1\"", SunObjekt::SUN},
        {L"IS_SUN=\"0\"", SunObjekt::BACKGROUND},
        {L"IS_SUN=\"0\" IS_CLOUD=\"1\"", SunObjekt::CLOUDS},
        {L"IS_CLOUD=\"0\"", SunObjekt::CLOUDS},
        {L"IS_CLOUD=\"\" IS_SUN=\"1\"", SunObjekt::CLOUDS},
    };
    for (const Row& row : rows) {
        auto sky = held<SunObjekt>(surface(L"SUN", std::wstring(L"<SUN_DATA ") + row.data + L"/>", L"dome"));
        ASSERT_TRUE(sky);
        EXPECT_EQ(sky->getKind(), row.kind) << std::string(row.data, row.data + wcslen(row.data));
    }
    auto sky = held<SunObjekt>(surface(
        L"SUN", L"<SUN_DATA CLOUD_DENSITY_OFFSET=\"0.4\" CLOUD_COLOR=\"0xFF00FF00\" CLOUD_TEXTURE=\"nowhere\"/>",
        L"dome"));
    ASSERT_TRUE(sky);
    // One number given, so the second offset stays at 0.
    expectValues(sky->getCloudDensityOffset(), {0.4f, 0}, "density");
    expectValues(&sky->getCloudColor().x, {0, 1, 0, 1}, "cloud colour");
    EXPECT_EQ(sky->getCloudTexture(), nullptr);
    // The ray points straight up from the origin, towards the dome, and must still miss, so a sky
    // is never what a ray picks.
    EXPECT_FALSE(sky->intersectRay(D3DXVECTOR3(0, 0, 0), D3DXVECTOR3(0, 1, 0), 0, nullptr));
}

TEST_F(WaterSky, SkyDrawSendsItsKindsParametersAndSkipsTheCubeForThatDrawOnly) {
    struct Row {
        const wchar_t* data;
        bool cloudParameters, background;
    };
    // Strength, type and rotation go out for all three kinds; the cloud group is for clouds alone
    // and g_Background for the background alone.
    const Row rows[] = {{L"IS_SUN=\"1\"", false, false}, {L"IS_CLOUD=\"1\"", true, false}, {L"IS_SUN=\"0\"", false, true}};
    for (const Row& row : rows) {
        auto sky = held<SunObjekt>(surface(L"SUN",
                                           std::wstring(L"<SUN_DATA SUN_STRENGTH=\"7\" ") + row.data +
                                               L"/><TEXTURES USE_STANDARD_ENV=\"1\"/>",
                                           L"dome"));
        ASSERT_TRUE(sky);
        const std::string where(row.data, row.data + wcslen(row.data));
        drawIn(*sky, 0, 0);
        EXPECT_EQ(sent(L"g_SunStrength"), std::vector<float>{7}) << where;
        EXPECT_TRUE(wasSent(L"g_Type")) << where;
        EXPECT_TRUE(wasSent(L"g_cloudrotation")) << where;
        EXPECT_EQ(wasSent(L"g_Clouds"), row.cloudParameters) << where;
        EXPECT_EQ(wasSent(L"g_CloudColor"), row.cloudParameters) << where;
        EXPECT_EQ(wasSent(L"g_clouddensityoffset"), row.cloudParameters) << where;
        EXPECT_EQ(wasSent(L"g_Background"), row.background) << where;
        EXPECT_FALSE(wasSent(L"g_CubeMap")) << where;
        // The number of draws for a dome is left open; it only has to draw something, so the
        // missing cube is not due to a skipped draw.
        EXPECT_GT(drawCalls(), 0u) << where;
        // The object's own setting stays for saving and later draws.
        EXPECT_TRUE(sky->getUseStandardEnv()) << where;
        // Checks the saved form as well: if the draw switched the setting off and left it so, the
        // next save would lose it.
        XMLNode element(L"OBJEKT");
        sky->writeToXml(element);
        const XMLNode* textures = element.findChild(L"TEXTURES");
        // Fatal checks, because the lines after them dereference these pointers.
        ASSERT_NE(textures, nullptr);
        ASSERT_NE(textures->findAttribute(L"USE_STANDARD_ENV"), nullptr);
        EXPECT_TRUE(textures->findAttribute(L"USE_STANDARD_ENV")->asBool()) << where;
    }
    // A mesh object with the same setting does clear the cube slot.
    auto plain = held<MeshObjekt>(surface(L"MESH", L"<TEXTURES USE_STANDARD_ENV=\"1\"/>", L"dome"));
    ASSERT_TRUE(plain);
    drawIn(*plain, 0, 0);
    // Counterpart to the skies: it shows that g_CubeMap does get recorded when sent, so its
    // absence above means something.
    EXPECT_TRUE(wasSent(L"g_CubeMap"));
}

TEST_F(WaterSky, SavedSurfacesAndSkiesReloadWithTheirTypeAndData) {
    // The numbers all differ from one another, so two fields swapped on saving or loading would
    // show up.
    auto water = held<WaterObjekt>(surface(
        L"WATER", L"<WATER_DATA WATER_COLOR_FLOAT=\"0.2 0.3 0.4 0.5\" FOG_COLOR=\"0x40102030\" FRESNEL_FAKTOR=\"1.1\" "
                  L"WATER_SPEED=\"0.01 0.02\" WATER_TILING=\"2 3\" WAVE_TILING=\"4 5\" WAVE_HEIGHT=\"0.6 0.7\" "
                  L"MAX_REFRACT_DEPTH=\"12\"/>"));
    ASSERT_TRUE(water);
    auto water2 = held<WaterObjekt>(reloaded(*water));
    ASSERT_TRUE(water2);
    // typeid on a reference to a polymorphic class gives the object's real type. Holding it as
    // WaterObjekt is not enough, as a derived ice or reflection object would pass too.
    const BaseObjekt& reloadedWater = *water2;
    EXPECT_EQ(typeid(reloadedWater), typeid(WaterObjekt));
    // Both objects must point to the same stored mesh, found again by its name.
    EXPECT_EQ(water2->getMesh(), water->getMesh());
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ((&water2->getWaterColor().x)[i], (&water->getWaterColor().x)[i]);
        // Fog came from hex, and a channel such as 0x10 / 255 = 0.062745... has no short decimal
        // form, hence a tolerance here.
        EXPECT_NEAR((&water2->getFogColor().x)[i], (&water->getFogColor().x)[i], 1e-6);
    }
    for (int i = 0; i < 2; ++i) {
        EXPECT_FLOAT_EQ(water2->getWaterSpeed()[i], water->getWaterSpeed()[i]);
        EXPECT_FLOAT_EQ(water2->getWaterTiling()[i], water->getWaterTiling()[i]);
        EXPECT_FLOAT_EQ(water2->getWaveTiling()[i], water->getWaveTiling()[i]);
        EXPECT_FLOAT_EQ(water2->getWaveHeight()[i], water->getWaveHeight()[i]);
    }
    EXPECT_FLOAT_EQ(water2->getFresnelFactor(), 1.1f);
    EXPECT_FLOAT_EQ(water2->getMaxRefractDepth(), 12);

    auto ice = held<IceObjekt>(surface(L"ICE", L"<ICE_DATA LERPS=\"0.1 0.2 0.3\" MAX_REFRACT_DEPTH=\"9\" "
                                               L"SURFACE_TEXTURE=\"frost\"/>"));
    ASSERT_TRUE(ice);
    auto ice2 = held<IceObjekt>(reloaded(*ice));
    ASSERT_TRUE(ice2);
    expectValues(ice2->getColorLerps(), {0.1f, 0.2f, 0.3f}, "lerps");
    EXPECT_FLOAT_EQ(ice2->getMaxRefractDepth(), 9);
    // Writes the reloaded object out once more: the texture name has to survive loading, not just
    // appear in the first save.
    XMLNode iceElement(L"OBJEKT");
    ice2->writeToXml(iceElement);
    ASSERT_NE(iceElement.findChild(L"ICE_DATA"), nullptr);
    EXPECT_EQ(iceElement.findChild(L"ICE_DATA")->findAttribute(L"SURFACE_TEXTURE")->getValue(), L"frost");

    auto mirror = held<ReflektionObjekt>(surface(L"REFLECTION", L"<WATER_DATA FRESNEL_FAKTOR=\"2\"/>"));
    ASSERT_TRUE(mirror);
    auto mirror2 = held<ReflektionObjekt>(reloaded(*mirror));
    ASSERT_TRUE(mirror2);
    EXPECT_FLOAT_EQ(mirror2->getFresnelFactor(), 2);

    // Runs once for each kind, since the kind is stored through which attribute is written and
    // must come back the same.
    for (const wchar_t* kind : {L"IS_SUN=\"1\"", L"IS_SUN=\"0\"", L"IS_CLOUD=\"1\""}) {
        auto sky = held<SunObjekt>(surface(L"SUN",
                                           std::wstring(L"<SUN_DATA SUN_STRENGTH=\"30\" CLOUD_SPEED=\"0.25\" "
                                                        L"CLOUD_COLOR=\"0x80402010\" CLOUD_DENSITY_OFFSET=\"0.3 "
                                                        L"0.7\" CLOUD_TEXTURE=\"cumulus\" ") +
                                               kind + L"/>",
                                           L"dome"));
        ASSERT_TRUE(sky);
        auto sky2 = held<SunObjekt>(reloaded(*sky));
        ASSERT_TRUE(sky2);
        EXPECT_EQ(sky2->getKind(), sky->getKind());
        EXPECT_FLOAT_EQ(sky2->getSunStrength(), 30);
        EXPECT_FLOAT_EQ(sky2->getCloudSpeed(), 0.25f);
        // Alpha comes first in 0x80402010 but last in the vector, so the expected order is 40, 20,
        // 10, 80.
        expectValues(&sky2->getCloudColor().x, {0x40 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f, 0x80 / 255.0f}, "colour");
        expectValues(sky2->getCloudDensityOffset(), {0.3f, 0.7f}, "density");
        XMLNode skyElement(L"OBJEKT");
        sky2->writeToXml(skyElement);
        // The type stays SUN for clouds and backgrounds too; what tells them apart is in SUN_DATA.
        EXPECT_EQ(skyElement.findAttribute(L"TYPE")->getValue(), L"SUN");
        EXPECT_EQ(skyElement.findChild(L"SUN_DATA")->findAttribute(L"CLOUD_TEXTURE")->getValue(), L"cumulus");
    }
}

TEST_F(WaterSky, DayCycleDrivesABoundCloudLayerAndLetsItGo) {
    auto clouds = held<SunObjekt>(surface(L"SUN", L"<SUN_DATA IS_CLOUD=\"1\"/>", L"dome"));
    ASSERT_TRUE(clouds);
    // The baseline for the counts below, taken before the light system holds the object.
    const int references = clouds->getRefCount();
    {
        SunLightSystem day;
        day.readFromXml(parseMarkup(L"<SUN><CLOUD_PARAM><MITTAG COLOR=\"0xFF336699\" SPEED=\"0.75\" DENSITY=\"0.4 "
                                    L"0.6\"/></CLOUD_PARAM></SUN>"));
        ASSERT_EQ(day.clouds.size(), 1u);
        // The record holds a plain pointer but releases a reference when it goes, so the test has
        // to add one for it by hand.
        day.clouds[0].sunObject = clouds.get();
        clouds->incRefCount();
        day.setTime(12, 0, 0); // midday, no blend towards the evening yet
        // 0x33, 0x66 and 0x99 divided by 255 are 0.2, 0.4 and 0.6.
        expectValues(&clouds->getCloudColor().x, {0.2f, 0.4f, 0.6f, 1}, "cloud colour");
        expectValues(clouds->getCloudDensityOffset(), {0.4f, 0.6f}, "density");
        EXPECT_FLOAT_EQ(clouds->getCloudSpeed(), 0.75f);
        // New records drop the old ones with their sun objects.
        clouds->incRefCount();
        // The count stands at references + 2 here; dropping the old record releases one and leaves
        // references + 1.
        day.readFromXml(parseMarkup(L"<SUN><CLOUD_PARAM/></SUN>"));
        EXPECT_EQ(clouds->getRefCount(), references + 1);
        // Hands the remaining extra reference to the new record, so no further increment is
        // needed. The light system releases it when the block ends, which brings the count back to
        // the baseline.
        day.clouds[0].sunObject = clouds.get();
    }
    EXPECT_EQ(clouds->getRefCount(), references);
}
