/*
 * Gives each object test a clean engine and a private folder, plus small object types whose
 * results are easy to predict. SetUp registers the types, rebuilds the object system, seeds the
 * random generator and points the user folder at the scratch folder, and TearDown undoes this.
 * Tests then build objects from markup through the factory and the current manager, or type
 * console lines as a user would. Generator and LookAtCamera stand apart from the fixture and serve
 * for working out expected values and views.
 */
#pragma once
// What the object tests share: a plain box object registered in the factory
// (the default type too), a fresh object manager and scene graph per test,
// console lines entered at the engine's console, markup from text and a
// scratch folder.

#include "AppInfo.h"
#include "BaseObjekt.h"
#include "CRuntimeRand.h"
#include "Camera.h"
#include "ConsoleCommand.h"
#include "Engine.h"
#include "EngineConsole.h"
#include "Logger.h"
#include "ObjektFactory.h"
#include "ObjektManager.h"
#include "SceneGraph.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ObjectsTest {

using namespace Velkor;

// A box from -1 to 1 under the world matrix; writes its own type word.
class BoxObjekt : public BaseObjekt {
public:
    BoxObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner) {}
    BoxObjekt(const BoxObjekt& other) = default;
    // The copy constructor is the default one, so a clone also takes over the source's
    // boundsComputed count.
    BaseObjekt* clone() override { return new BoxObjekt(*this); }
    void writeToXml(XMLNode& element) override {
        BaseObjekt::writeToXml(element);
        writeTypeWord(element, L"TESTBOX");
    }
    void computeBounds() override {
        // Counts the calls, so that a test can tell a recomputed box from a kept one.
        ++boundsComputed;
        worldBox_.reset();
        D3DXVECTOR3 corners[8];
        Box3 unit;
        unit.setMinMax({-1, -1, -1}, {1, 1, 1});
        unit.getCorners(corners);
        for (int i = 0; i < 8; ++i) {
            D3DXVECTOR3 p;
            D3DXVec3TransformCoord(&p, &corners[i], &world_);
            // The first corner seeds the box, so no older extent gets into it. All eight corners
            // are needed because a rotation can make any of them the outermost: a 45 degree turn
            // about y widens x to about 1.414.
            if (i == 0)
                worldBox_.setMinMax(p, p);
            else
                worldBox_.addPoint(p);
        }
    }
    // The sphere goes around the world box, with half its diagonal as radius: sqrt(3), about
    // 1.732, for an object that is neither scaled nor turned.
    void computeBoundingSphere() override {
        const Box3* box = getWorldBox();
        const D3DXVECTOR3 half = (box->getMax() - box->getMin()) * 0.5f;
        boundingSphere_.set(box->getMin() + half, D3DXVec3Length(&half));
    }
    int boundsComputed = 0;
};

// Records its set-up phases in a shared log; two phases like a street.
class PhasedObjekt : public BoxObjekt {
public:
    PhasedObjekt(const XMLNode& element, ObjektManager* owner) : BoxObjekt(element, owner) {}
    unsigned getSetupPhaseCount() override { return 2; }
    // An entry reads name:phase, for example "house:0", so the log shows the order across several
    // objects as well as within one.
    void onDeviceState(const int& phase) override { log().push_back(getName() + L":" + std::to_wstring(phase)); }
    // The list lives as long as the process and the fixture does not clear it, so a test that
    // compares its contents has to empty it first.
    static std::vector<std::wstring>& log() {
        static std::vector<std::wstring> entries;
        return entries;
    }
};

// Not copyable, like a forest.
class FixedObjekt : public BoxObjekt {
public:
    FixedObjekt(const XMLNode& element, ObjektManager* owner) : BoxObjekt(element, owner) {}
    // Callers of clone have to cope with null, and this type is there to exercise that path.
    BaseObjekt* clone() override { return nullptr; }
    void writeToXml(XMLNode& element) override {
        BoxObjekt::writeToXml(element);
        writeTypeWord(element, L"FIXED");
    }
};

// Runs in the SetUp of each test, so the same type words are registered again and again within one
// process.
inline void registerTestTypes() {
    auto box = [](const XMLNode& e, ObjektManager* o) -> BaseObjekt* { return new BoxObjekt(e, o); };
    registerObjektType(L"TESTBOX", box);
    setDefaultObjektType(box);
    registerObjektType(L"PHASED", [](const XMLNode& e, ObjektManager* o) -> BaseObjekt* { return new PhasedObjekt(e, o); });
    registerObjektType(L"FIXED", [](const XMLNode& e, ObjektManager* o) -> BaseObjekt* { return new FixedObjekt(e, o); });
}

inline XMLNode parse(const std::wstring& text) {
    XMLNode node;
    // A failed parse is reported but does not stop the test, and the node is returned as it is.
    // The text is narrowed character by character for the message, so only plain ASCII stays
    // readable there.
    EXPECT_TRUE(loadXMLNode(node, text, 1)) << std::string(text.begin(), text.end());
    return node;
}

inline std::wstring typed(const std::wstring& line) { return TestSupport::enteredAtConsole(line); }

inline std::vector<std::wstring> completions(const std::wstring& line) {
    TypedConsoleCommand command(line);
    std::vector<std::wstring> out;
    ConsoleCommandHub::instance().requestCompletion(command, out);
    return out;
}

class LookAtCamera : public Camera {
public:
    LookAtCamera(const std::wstring& name, const D3DXVECTOR3& eye, const D3DXVECTOR3& at)
        : Camera(name), eye_(eye), at_(at) {
        rebuild();
    }
    D3DXVECTOR3* getPosition(D3DXVECTOR3* out) const override {
        *out = eye_;
        return out;
    }
    D3DXMATRIX* getCameraMatrix(D3DXMATRIX* out) const override {
        *out = getView();
        return out;
    }
    // The target stays fixed, so the camera turns to keep looking at the same point from its new
    // place.
    void setEyePosition(const D3DXVECTOR3& eye) override {
        eye_ = eye;
        rebuild();
    }
    D3DXVECTOR3* getEyePosition(D3DXVECTOR3* out) const override { return getPosition(out); }

private:
    // Has to run after each change of eye_ or at_, as the matrices are stored and not derived on
    // demand. The eye must not coincide with the target or lie straight above or below it, since
    // no view direction or right axis could be formed.
    void rebuild() {
        const D3DXVECTOR3 up(0, 1, 0);
        D3DXMATRIX view, projection;
        D3DXMatrixLookAtLH(&view, &eye_, &at_, &up);
        // A 90 degree view with aspect 1 sees as far to each side as the depth: at 10 units, from
        // -10 to 10. Depths run from 1 to 100.
        D3DXMatrixPerspectiveFovLH(&projection, 1.5707963f, 1.0f, 1.0f, 100.0f);
        setMatrices(view, projection);
    }
    D3DXVECTOR3 eye_, at_;
};

inline bool near(const D3DXVECTOR3& a, const D3DXVECTOR3& b, float tolerance = 1e-4f) {
    // Compares axis by axis, not by distance, and a difference equal to the tolerance still
    // passes.
    return std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance;
}

// The runtime generator, stepped alongside to predict a placement's draws.
struct Generator {
    uint32_t state;
    int next() {
        // Relies on unsigned 32-bit wrap-around. From state 1 the new state is 2745024, whose
        // upper half gives 41 as the first draw.
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
    float ranged(float minimum, float maximum) {
        // Runs backwards: a draw of 0 gives the maximum and 32767 the minimum. For ranged(2, 10)
        // these are 10 and 2, so the arguments must not be swapped to look natural.
        return static_cast<float>(next()) / 32767.0f * (minimum - maximum) + maximum;
    }
    float reverse() { return static_cast<float>(next()) / 32767.0f * -1.0f + 1.0f; }
};

class ObjectsFixture : public ::testing::Test {
public:
    void SetUp() override {
        Logger::instance().setQuiet(true);
        registerTestTypes();
        engine().rebuildObjectSystemForTests();
        // A Generator started with state 1 follows the same sequence, provided it takes its draws
        // in the same order as the engine.
        platform::runtimeSrand(1);
        // The process id keeps test programs that run side by side out of each other's folders.
        folder = std::filesystem::temp_directory_path() /
                 ("velkor_objects_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        // The scratch folder is the user folder, where saves go and loads look first.
        const char* home = std::getenv("HOME");
        // A std::string cannot be built from null, so an unset HOME is kept as empty text. The
        // copy is taken before setenv, which may invalidate the pointer from getenv.
        savedHome = home ? home : "";
        // HOME is the parent and the save folder name is the last path part, so the two together
        // lead back to the scratch folder.
        setenv("HOME", folder.parent_path().c_str(), 1);
        AppInfo::instance().setFolderMode(AppInfo::Home);
        AppInfo::instance().setSaveFolderName(folder.filename().wstring());
    }
    void TearDown() override {
        // The objects go first, while the folder and the user settings they were made under are
        // still in place.
        engine().rebuildObjectSystemForTests();
        std::filesystem::remove_all(folder);
        setenv("HOME", savedHome.c_str(), 1);
        AppInfo::instance().setFolderMode(AppInfo::WorkingFolder);
    }
    static VelkorEngine& engine() { return VelkorEngine::instance(); }
    // Asks the engine on each call, because a rebuild replaces the manager. A reference kept
    // across a rebuild would point to the old one.
    static ObjektManager& manager() { return *engine().getObjektManager(); }
    static SceneGraph& graph() { return *engine().getSceneGraph(); }

    // An object of the given markup, registered (the registry holds it).
    BaseObjekt* make(const std::wstring& markup) {
        const XMLNode node = parse(markup);
        BaseObjekt* object = createObjektFromXml(node, &manager());
        EXPECT_TRUE(manager().addObjekt(object, true));
        return object;
    }
    BaseObjekt* makeNamed(const std::wstring& name, const std::wstring& inner = L"") {
        // The name goes into the markup unescaped, so it must not contain quotes or angle
        // brackets.
        return make(L"<OBJEKT NAME=\"" + name + L"\" TYPE=\"TESTBOX\">" + inner + L"</OBJEKT>");
    }
    // A file as typed (relative to the user folder) and where it lies.
    std::wstring path(const std::string& name) const { return std::wstring(name.begin(), name.end()); }
    std::wstring onDisk(const std::string& name) const { return (folder / name).wstring(); }
    void writeBytes(const std::string& name, const std::string& bytes) const {
        // Binary mode writes the bytes as given, so line ends and encoding marks reach the loader
        // unchanged.
        std::ofstream out(folder / name, std::ios::binary);
        out << bytes;
    }
    // Loads a file through the console; the reply.
    std::wstring load(const std::string& name) { return typed(L"OBJ_LoadFile " + path(name)); }

    std::filesystem::path folder;
    std::string savedHome;
};

} // namespace ObjectsTest
