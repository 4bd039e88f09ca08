// The whole landscape in one object file, worked through the console as a
// level editor would: loaded, listed, drawn, saved and reloaded in a fresh
// engine, the device lost and reset, removed again; and drawn on the GL
// device against its checked-in image.
#include "TerrainStub.h"
#include "scene_support.h"

#include "BaumObjekt.h"
#include "DisplayDevice.h"
#include "ImageEncode.h"
#include "OffscreenGL.h"
#include "RecordingDevice.h"
#include "GoldenImage.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <tuple>
#include <typeinfo>

using namespace LandscapeTest;
using ObjectsTest::typed;

namespace {

// Where a copy or an object stands: copies go by their source's name (their
// own names carry new ids after a reload).
struct Placed {
    std::wstring name;
    std::string kind;
    D3DXVECTOR3 position, scale;
    D3DXQUATERNION rotation;
};

// Shared base of the recording and the GL tests. The camera is built with each fixture object and
// not changed here, so frames drawn within one test show the same view and can be compared.
class SceneFixture : public LandscapeFixture {
protected:
    // The order matters: the object system is rebuilt first, so the loaded objects are gone before
    // the mesh data and effects they were drawn with. The global device pointer is then set to
    // null, because in WholeScene it points at a member that dies with the fixture.
    void TearDown() override {
        engine().rebuildObjectSystemForTests();
        meshDataStore().clear();
        EffectManager::instance().clear();
        platform::setRenderDevice(nullptr);
        LandscapeFixture::TearDown();
    }
    // Returns the console's reply. The tests take an empty reply as a failed load, and a good one
    // starts with the number of objects.
    std::wstring loadScene() { return typed(std::wstring(L"OBJ_LoadFile ") + LandscapeScene::kSceneFile); }

    std::unique_ptr<TestSupport::EyeCamera> camera = LandscapeScene::makeCamera();
};

class WholeScene : public SceneFixture {
protected:
    // The recording device is made the current one and given its back buffer size before the
    // effects are registered and the resources prepared on it.
    void SetUp() override {
        SceneFixture::SetUp();
        platform::setRenderDevice(&device);
        device.backWidth = LandscapeScene::kWidth;
        device.backHeight = LandscapeScene::kHeight;
        LandscapeScene::registerRecordingEffects();
        ASSERT_TRUE(LandscapeScene::prepareResources(&device));
    }
    // Draws one frame and keeps only its draw lines. The log is cleared first, so two results can
    // be compared directly, without lines from an earlier frame or from loading.
    std::vector<std::wstring> frameDraws() {
        device.log.clear();
        LandscapeScene::drawFrame(*camera, 3);
        std::vector<std::wstring> lines;
        // With a start position of 0, rfind can match only at the beginning of the line, so a line
        // that merely contains "draw" further on is left out.
        for (const std::wstring& line : device.log)
            if (line.rfind(L"draw", 0) == 0) lines.push_back(line);
        return lines;
    }
    // Takes a sorted snapshot by value. It holds no object pointers, so it can still be compared
    // after the objects have been removed and loaded again.
    static std::vector<Placed> placements() {
        std::vector<BaseObjekt*> all;
        manager().collectObjekte(L"", all);
        std::vector<Placed> out;
        for (BaseObjekt* object : all) {
            // An object without an instance root, or one that is its own root, keeps its own name.
            // A copy of Fels is entered as "Fels", not under its Fels_INSTANZ_ name, which would
            // differ after a reload.
            BaseObjekt* root = object->getInstanceRoot();
            const bool copy = root && root != object;
            out.push_back({copy ? root->getName() : object->getName(), typeid(*object).name(), object->getPosition(),
                           object->getScale(), object->getRotation()});
        }
        // Many copies share a name, so the position is needed to put them in a repeatable order.
        // The comparison goes index by index and must not depend on the order in which the manager
        // hands the objects out.
        auto key = [](const Placed& p) { return std::make_tuple(p.name, p.position.x, p.position.z, p.position.y); };
        std::sort(out.begin(), out.end(), [&](const Placed& a, const Placed& b) { return key(a) < key(b); });
        return out;
    }
    static void expectSamePlacements(const std::vector<Placed>& before, const std::vector<Placed>& after) {
        // The sizes must agree before the loop, which indexes both lists by the length of the
        // first. A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            const Placed &a = before[i], &b = after[i];
            SCOPED_TRACE(std::string(a.name.begin(), a.name.end()) + " " + std::to_string(i));
            // A different name ends the comparison at once: after one missing or extra entry the
            // lists are shifted, and the later rows would only repeat the same error.
            ASSERT_EQ(a.name, b.name);
            EXPECT_EQ(a.kind, b.kind);
            EXPECT_TRUE(ObjectsTest::near(a.position, b.position, 1e-3f));
            EXPECT_TRUE(ObjectsTest::near(a.scale, b.scale, 1e-3f));
            // q and -q are the same turn.
            const float dot = a.rotation.x * b.rotation.x + a.rotation.y * b.rotation.y +
                              a.rotation.z * b.rotation.z + a.rotation.w * b.rotation.w;
            // For unit quaternions the absolute dot product is the cosine of half the angle
            // between the two turns. A tolerance of 1e-4 therefore lets through about 1.6 degrees:
            // cos(0.8°) is roughly 0.9999.
            EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
        }
    }

    platform::RecordingDevice device;
};

} // namespace

TEST_F(WholeScene, ConsoleLoadsListsSavesReloadsSurvivesDeviceLossAndRemoves) {
    const std::wstring reply = loadScene();
    // Kept as the reference for the removal further down, which must report the same number and so
    // take the copies along with the eight named objects.
    const size_t loaded = manager().size();
    EXPECT_EQ(reply, std::to_wstring(loaded) + L" Objekte geladen");
    for (const wchar_t* name : {L"Gelaende", L"Landstrasse", L"Wald", L"See", L"Himmel", L"Wolken", L"Fels", L"Findling"})
        ASSERT_NE(manager().findObjekt(name), nullptr) << std::string(name, name + wcslen(name));
    // Copies from every method: three explicit, six in the box, eight by
    // parameter, seven along the spline, one per fir.
    auto* forest = dynamic_cast<BaumObjekt*>(manager().findObjekt(L"Wald"));
    ASSERT_NE(forest, nullptr);
    const size_t firs = forest->getAllTrees().size();
    EXPECT_EQ(firs, 160u);
    EXPECT_EQ(instancesOf(L"Fels").size() + instancesOf(L"Findling").size(), 3u + 6 + 8 + 7 + firs);
    // Eight named objects and 3 + 6 + 8 + 7 + 160 = 184 copies give 192. instancesOf leaves the
    // sources out, so they are added here as part of the eight.
    EXPECT_EQ(loaded, 8u + 3 + 6 + 8 + 7 + firs);

    // One line per object in the graph, every kind among them.
    const std::wstring names = typed(L"SG_getAllObjectNames");
    // Each entry of the reply ends in a newline, so counting newlines counts entries.
    EXPECT_EQ(static_cast<size_t>(std::count(names.begin(), names.end(), L'\n')), graph().size());
    for (const wchar_t* name : {L"Gelaende Pos:", L"Landstrasse Pos:", L"Wald Pos:", L"See Pos:", L"Himmel Pos:",
                                L"Wolken Pos:", L"Fels Pos:", L"Fels_INSTANZ_"})
        EXPECT_NE(names.find(name), std::wstring::npos) << std::string(name, name + wcslen(name));

    // A lost device draws no buffers; the reset brings every draw back.
    const std::vector<std::wstring> drawn = frameDraws();
    // Makes sure the frame has real content, since the comparisons after the loss and the reset
    // would say little about a nearly empty one.
    EXPECT_GT(drawn.size(), 8u);
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost.emit();
    EXPECT_LT(frameDraws().size(), drawn.size());
    display.onDeviceReset.emit();
    // Compares the text and order of the draw lines, not just how many there are, so a buffer
    // restored with other draw arguments shows up too.
    EXPECT_EQ(frameDraws(), drawn);

    // Must be taken before the removal, which leaves manager and graph empty.
    const std::vector<Placed> before = placements();
    EXPECT_EQ(typed(L"OBJ_SaveAllVisibleObjects saved.xml 1"), L"\nObjekte gespeichert!");
    EXPECT_EQ(typed(L"OBJ_Remove_Last_Loaded"), std::to_wstring(loaded) + L" Objekte entfernt");
    EXPECT_EQ(manager().size(), 0u);
    EXPECT_EQ(graph().size(), 0u);

    // From here on the objects can come only from saved.xml. The effects and resources from SetUp
    // are not prepared a second time.
    engine().rebuildObjectSystemForTests();
    EXPECT_NE(typed(L"OBJ_LoadFile saved.xml"), L"");
    expectSamePlacements(before, placements());
    // After the reload only the number of draws has to agree, unlike after the reset, where the
    // lines themselves must.
    EXPECT_EQ(frameDraws().size(), drawn.size());
}

namespace {

class WholeSceneOnGL : public SceneFixture {
protected:
    // Runs once for the suite, so its tests share one window and device. The environment is set
    // before the context is opened because the driver reads these variables while it starts.
    static void SetUpTestSuite() {
        // The rasteriser draws on this thread and the shader cache stays off the disk: their
        // worker threads, still alive at exit, at times made LeakSanitizer's tracer crash
        // after the test had passed.
        setenv("LP_NUM_THREADS", "0", 1);
        setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
        TestGL::openOffscreenGL("scene", LandscapeScene::kWidth, LandscapeScene::kHeight, window, gl);
    }
    void SetUp() override {
        SceneFixture::SetUp();
        // A failed open in SetUpTestSuite surfaces here as a null device, with SDL's message. The
        // check has to precede startFrame, which gets the device by reference; after a fatal
        // failure in SetUp the test body is not run.
        ASSERT_NE(gl, nullptr) << SDL_GetError();
        TestGL::startFrame(*gl, LandscapeScene::kWidth, LandscapeScene::kHeight, 0xFF808080u);
        ASSERT_TRUE(LandscapeScene::registerGLSLEffects());
        ASSERT_TRUE(LandscapeScene::prepareResources(gl));
    }
    std::array<int, 3> pixelAt(const std::vector<uint8_t>& pixels, const D3DXVECTOR3& point) {
        return TestGL::pixelAt(pixels, LandscapeScene::kWidth, LandscapeScene::kHeight, *camera, point);
    }

    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* gl = nullptr;
};

} // namespace

TEST_F(WholeSceneOnGL, TestCameraFrameMatchesItsImage) {
    ASSERT_NE(loadScene(), L"");
    LandscapeScene::drawFrame(*camera, 3);
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(gl->readPixels(pixels));
    std::filesystem::create_directories("/tmp/40z-shots");
    // Written before the checks, so the picture is there to look at when one of them fails.
    platform::writePNG("/tmp/40z-shots/whole_scene.png", LandscapeScene::kWidth, LandscapeScene::kHeight, pixels);
    // Frame points (B, G, R): the sky above, the sun's disc, the lake in front,
    // the forest on the far hill, the street's lane across the middle.
    auto at = [&](int x, int y) {
        // Rows lie one after another with four bytes to a pixel, so the offset is (y * width + x)
        // * 4. Index 0 of the result is blue and index 2 is red.
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * LandscapeScene::kWidth + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const std::array<int, 3> sky = at(512, 20), sun = at(636, 150), lake = at(300, 650), fir = at(450, 300),
                             lane = at(450, 405);
    EXPECT_GT(sky[0], sky[2] + 60);
    EXPECT_GT(sun[2], 240);
    EXPECT_GT(sun[1], sky[1]);
    EXPECT_GT(lake[0], lake[2] + 20);
    EXPECT_GT(fir[1], fir[2] + 60);
    EXPECT_GT(fir[1], fir[0] + 60);
    // The lane must be dark and nearly grey. A pixel (90, 95, 100) passes with a maximum of 100
    // and a spread of 10; (60, 60, 90) is dark enough but fails with a spread of 30.
    EXPECT_LT(std::max({lane[0], lane[1], lane[2]}), 110);
    EXPECT_LT(std::max({lane[0], lane[1], lane[2]}) - std::min({lane[0], lane[1], lane[2]}), 20);
    TestGL::expectMatchesGolden(*gl, LandscapeScene::kWidth, LandscapeScene::kHeight, "velkor_landscape",
                                "whole_scene");
}

TEST_F(WholeScene, CountingRecordsTheSameFrameAsTheTextLog) {
    ASSERT_NE(loadScene(), L"");
    std::vector<RecordingEffectProgram*> programs;
    for (const std::wstring& name : LandscapeScene::effectNames()) {
        Effect* effect = EffectManager::instance().findLoadedEffect(name);
        ASSERT_NE(effect, nullptr);
        // The effects keep their programs; these raw pointers hold good until TearDown clears the
        // effect manager. The cast gives null for another kind of program, which the next check
        // catches.
        programs.push_back(dynamic_cast<RecordingEffectProgram*>(effect->program()));
        ASSERT_NE(programs.back(), nullptr);
    }
    // Records one frame from a clean start and returns, per program, the number of values set and
    // the bytes each recorded parameter ended up with. Without resetting valuesSet the second
    // frame would include the first one's count.
    auto frame = [&] {
        for (RecordingEffectProgram* program : programs) program->log.clear(), program->valuesSet = 0;
        LandscapeScene::drawFrame(*camera, 3);
        std::vector<std::pair<size_t, std::map<std::wstring, std::vector<unsigned char>>>> seen;
        for (RecordingEffectProgram* program : programs) {
            std::map<std::wstring, std::vector<unsigned char>> values;
            for (const std::wstring& parameter : LandscapeScene::recordedParameters())
                values[parameter] = program->value(parameter);
            seen.emplace_back(program->valuesSet, std::move(values));
        }
        return seen;
    };
    const auto text = frame();
    size_t lines = 0;
    for (RecordingEffectProgram* program : programs)
        lines += std::count_if(program->log.begin(), program->log.end(),
                               [](const std::wstring& line) { return line.rfind(L"Set ", 0) == 0; });
    size_t counted = 0;
    for (const auto& [setCount, values] : text) counted += setCount;
    EXPECT_EQ(counted, lines);
    // Keeps the equality above from passing as 0 == 0.
    EXPECT_GT(counted, 50u);

    // The mode changes only after the text frame has been recorded. The second frame must give the
    // same counts and bytes for each program while writing no log lines.
    for (RecordingEffectProgram* program : programs) program->mode = RecordingEffectProgram::Mode::Counting;
    EXPECT_EQ(frame(), text);
    for (RecordingEffectProgram* program : programs) EXPECT_TRUE(program->log.empty());
}
