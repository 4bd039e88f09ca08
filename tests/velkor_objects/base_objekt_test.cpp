// The base object: markup, writing, transforms and their signals, camera
// following with the far test, lights, render passes and effect parameters.

#include "DeferredRenderer.h"
#include "Effect.h"
#include "RenderManager.h"
#include "objects_test_support.h"

#include <cfloat>
#include <cmath>
#include <cstring>

using namespace ObjectsTest;

namespace {

class BaseObjektTest : public ObjectsFixture {};

// The text starts inside the opening tag, so the caller supplies any attributes and then the
// closing '>' itself: FAR_DIST="1 5"> for attributes alone, or ><SCALE X="2"/> for children alone.
BaseObjekt* fromBaseData(BaseObjektTest& test, const std::wstring& name, const std::wstring& baseData) {
    return test.makeNamed(name, L"<BASE_DATA " + baseData + L"</BASE_DATA>");
}

} // namespace

TEST_F(BaseObjektTest, ElementWithoutBaseDataKeepsEveryDefault) {
    BaseObjekt* object = make(L"<OBJEKT NAME=\"plain\"/>");
    EXPECT_TRUE(near(object->getPosition(), {0, 0, 0}));
    EXPECT_TRUE(near(object->getScale(), {1, 1, 1}));
    EXPECT_EQ(object->getRotation().w, 1.0f);
    EXPECT_EQ(object->getAlpha(), 1.0f);
    // Four channels of 1 add up to exactly 4, so one comparison covers the default mask colour.
    EXPECT_EQ(object->getMaskColor().x + object->getMaskColor().y + object->getMaskColor().z + object->getMaskColor().w, 4.0f);
    EXPECT_TRUE(object->getInsertInSceneGraph());
    EXPECT_TRUE(object->getAutoSwitchLights());
    EXPECT_FALSE(object->getLightsOn());
    // With no CAMERA_ATTACH in the markup the object still gets one attach point, named DEFAULT,
    // so there is a point to use for a camera.
    ASSERT_EQ(object->getCameraAttachPoints().size(), 1u);
    EXPECT_EQ(object->getCameraAttachPoints()[0]->getName(), L"DEFAULT");
    // No name: the running id.
    BaseObjekt* unnamed = make(L"<OBJEKT/>");
    EXPECT_EQ(unnamed->getName(), std::to_wstring(unnamed->getId()));
}

TEST_F(BaseObjektTest, BaseDataEdgeCases) {
    BaseObjekt* scaled = fromBaseData(*this, L"s", L"><SCALE X=\"2\"/>");
    // The default scale of 1 holds for a missing SCALE element. Once the element is there, axes it
    // leaves out are read as 0.
    EXPECT_TRUE(near(scaled->getScale(), {2, 0, 0}));

    // The first number of the list is the enable flag and the rest are distances. Two distances
    // fill the last two slots (100 200 gives 0, 0, 100, 200), four fill them all, and a sixth
    // number is ignored. A single distance goes to the first slot and leaves the last two at
    // FLT_MAX, which means practically no limit. Unreadable text and the overflowing 1e400 both
    // become 0, but still count as numbers when the slots are chosen.
    struct FarCase {
        const wchar_t* list;
        float expected[4];
        bool enabled;
    } farCases[] = {
        {L"1 100 200", {0, 0, 100, 200}, true},
        {L"1 5 10 100 200", {5, 10, 100, 200}, true},
        {L"1 5", {5, 0, FLT_MAX, FLT_MAX}, true},
        {L"0 5 10 100 200 300", {5, 10, 100, 200}, false},
        {L"1 nonsense 1e400", {0, 0, 0, 0}, true},
    };
    // Gives each object its own name, far0, far1 and so on, as they all live in the manager
    // together.
    int index = 0;
    for (const FarCase& c : farCases) {
        BaseObjekt* object = fromBaseData(*this, L"far" + std::to_wstring(index++),
                                          L"FAR_DIST=\"" + std::wstring(c.list) + L"\">");
        for (int i = 0; i < 4; ++i) EXPECT_EQ(object->getFarDistances()[i], c.expected[i]) << c.list << " " << i;
        EXPECT_EQ(object->isFarDistanceEnabled(), c.enabled) << c.list;
    }

    BaseObjekt* quatWins = fromBaseData(*this, L"q",
                                        L"><ROTATION YAW=\"90\"/><ROTATION_QUAT X=\"0\" Y=\"0\" Z=\"0\" W=\"2\"/>");
    // The quaternion wins over the yaw of 90 degrees and is normalised on reading: a W of 2 comes
    // back as 1. With the yaw still in play, y would not be 0.
    EXPECT_EQ(quatWins->getRotation().w, 1.0f);
    EXPECT_EQ(quatWins->getRotation().y, 0.0f);

    BaseObjekt* cameras = fromBaseData(*this, L"c", L"><CAMERA_ATTACH NAME=\"eye\"/><CAMERA_ATTACH NAME=\"back\"/>");
    // Named points replace the DEFAULT one and keep the order of the markup.
    ASSERT_EQ(cameras->getCameraAttachPoints().size(), 2u);
    EXPECT_EQ(cameras->getCameraAttachPoints()[0]->getName(), L"eye");
    EXPECT_EQ(cameras->getCameraAttachPoints()[1]->getName(), L"back");
}

TEST_F(BaseObjektTest, MaskColourIsWrittenAsClampedBytesAndReadBack) {
    BaseObjekt* object = makeNamed(L"mask");
    object->setMaskColor({0.5f, 1.2f, -1.0f, 1.0f});
    XMLNode written(L"OBJEKT");
    object->writeToXml(written);
    // Alpha comes first, then red, green, blue. Red 0.5 * 255 is 127.5 and rounds up to 80 hex;
    // green 1.2 is clamped to FF and blue -1 to 00.
    EXPECT_EQ(written.findChild(L"BASE_DATA")->findAttribute(L"MASK_COLOR")->asHex(), 0xFF80FF00u);
    BaseObjekt* back = createObjektFromXml(written, &manager());
    // The written markup carries the name "mask", which the first object still holds in the same
    // manager, so the second one is renamed.
    back->setName(L"mask2");
    // A byte cannot hold 0.5 exactly: 128 / 255 is about 0.502, so the round trip is compared with
    // the byte's value and not with the original colour.
    EXPECT_NEAR(back->getMaskColor().x, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(back->getMaskColor().y, 1.0f);
    EXPECT_EQ(back->getMaskColor().z, 0.0f);
    EXPECT_EQ(back->getMaskColor().w, 1.0f);
    // The object came from createObjektFromXml directly, so the test gives back the reference
    // itself.
    back->decRefCount();
}

TEST_F(BaseObjektTest, WrittenObjectReadsBackWithEverySetting) {
    // Settings such as alpha, the far distances, the light switches and the scene graph flag are
    // given values other than their defaults; otherwise a setting lost in writing would go
    // unnoticed after reading. A new setting belongs in this markup and in the checks below.
    BaseObjekt* object = make(
        L"<OBJEKT NAME=\"full\" TYPE=\"TESTBOX\"><BASE_DATA FAR_DIST=\"1 1 2 3 4\" TRANSPARENT=\"1\" ALPHA=\"0.25\" "
        L"MASK_COLOR=\"80FF0000\" BILLBOARD=\"2\" MOVE_WITH_CAMERA=\"1\" PRIORITY=\"7\" INSERT_IN_SCENEGRAPH=\"0\">"
        L"<POSITION X=\"1\" Y=\"2\" Z=\"3\"/><SCALE X=\"2\" Y=\"3\" Z=\"4\"/><ROTATION YAW=\"45\" PITCH=\"30\"/>"
        L"<RENDERPASSES DEFAULT=\"1\"><Render><Shadow ENABLED=\"0\"/></Render></RENDERPASSES>"
        L"<LIGHT_PARAMS LIGHTS_ON=\"1\" AUTO_SWITCH_LIGHTS=\"0\" LIGHT_TYPE=\"5\">"
        L"<LIGHT_ATTACH NAME=\"lamp\" LIGHT_NAME=\"bulb\" LIGHT_ON=\"20 1\" LIGHT_OFF=\"6 0.5\"/></LIGHT_PARAMS>"
        L"<CAMERA_ATTACH NAME=\"eye\"><POSITION Y=\"2\"/></CAMERA_ATTACH></BASE_DATA>"
        L"<TEXTURES USE_STANDARD_ENV=\"1\"/></OBJEKT>");
    XMLNode written(L"OBJEKT");
    object->writeToXml(written);
    EXPECT_EQ(written.findAttribute(L"TYPE")->getValue(), L"TESTBOX");
    EXPECT_EQ(written.findChild(L"BASE_DATA")->findChild(L"LIGHT_PARAMS")->findAttribute(L"LIGHT_TYPE")->getValue(), L"5");
    // Renamed in the markup before reading, since "full" is still alive in the manager.
    written.findAttribute(L"NAME")->setValue(L"full2");
    BaseObjekt* back = createObjektFromXml(written, &manager());
    ASSERT_NE(back, nullptr);
    // TYPE decides which class is created, so the cast shows that the type survived and not just
    // the data.
    EXPECT_NE(dynamic_cast<BoxObjekt*>(back), nullptr);
    EXPECT_TRUE(near(back->getPosition(), {1, 2, 3}));
    EXPECT_TRUE(near(back->getScale(), {2, 3, 4}));
    // The looser tolerance allows for the way from angles to a quaternion, through text and back
    // to angles.
    EXPECT_TRUE(near(back->getRotationYawPitchRollDegrees(), {45, 30, 0}, 1e-2f));
    // The list was "1 1 2 3 4": the leading 1 is the flag, so slot i holds i + 1.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(back->getFarDistances()[i], static_cast<float>(i + 1));
    EXPECT_TRUE(back->isFarDistanceEnabled());
    EXPECT_TRUE(back->isTransparent());
    EXPECT_EQ(back->getAlpha(), 0.25f);
    EXPECT_NEAR(back->getMaskColor().w, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(back->getBillboard(), 2);
    EXPECT_EQ(back->getMoveWithCamera(), 1);
    EXPECT_EQ(back->getPriority(), 7);
    EXPECT_FALSE(back->getInsertInSceneGraph());
    EXPECT_TRUE(back->getLightsOn());
    EXPECT_FALSE(back->getAutoSwitchLights());
    EXPECT_EQ(back->getLightType(), 5u);
    EXPECT_TRUE(back->getUseStandardEnv());
    ASSERT_EQ(back->getLightAttachPoints().size(), 1u);
    const auto* lamp = back->getLightAttachPoints()[0];
    EXPECT_EQ(lamp->lightName, L"bulb");
    EXPECT_EQ(lamp->onBase, 20.0f);
    EXPECT_EQ(lamp->onSpread, 1.0f);
    EXPECT_EQ(lamp->offBase, 6.0f);
    EXPECT_EQ(lamp->offSpread, 0.5f);
    ASSERT_EQ(back->getCameraAttachPoints().size(), 1u);
    EXPECT_EQ(back->getCameraAttachPoints()[0]->getName(), L"eye");
    // Shadow is switched off below Render while Render itself stays on. Water appears nowhere in
    // the list, so it takes the answer of DEFAULT="1".
    EXPECT_TRUE(back->isInRenderPass({L"Render"}));
    EXPECT_FALSE(back->isInRenderPass({L"Render", L"Shadow"}));
    EXPECT_TRUE(back->isInRenderPass({L"Water"}));
    back->decRefCount();
}

TEST_F(BaseObjektTest, SettersSignalOnlyOnChangeAndScaleSignalsBeforeTheMatrix) {
    BaseObjekt* object = makeNamed(L"t");
    struct Listener : sigslot::has_slots {
        std::vector<std::wstring> events;
        float worldScaleSeen = 0;
        void moved(BaseObjekt&, const D3DXVECTOR3&) { events.push_back(L"moved"); }
        // Runs while the signal is being emitted, so it records what a listener really sees in the
        // world matrix. Without a rotation, m[0][0] is the x scale.
        void scaled(BaseObjekt& o, const D3DXVECTOR3&) {
            events.push_back(L"scaled");
            worldScaleSeen = o.getWorldMatrix().m[0][0];
        }
        void rotated(BaseObjekt&, const D3DXQUATERNION&) { events.push_back(L"rotated"); }
        void changed(BaseObjekt&) { events.push_back(L"changed"); }
    } listener;
    object->onMoved.connect(&listener, &Listener::moved);
    object->onScaled.connect(&listener, &Listener::scaled);
    object->onRotated.connect(&listener, &Listener::rotated);
    object->onChanged.connect(&listener, &Listener::changed);

    // The setters return whether the value changed; the new object already stands at the origin,
    // so this one returns false and sends nothing.
    EXPECT_FALSE(object->setPosition({0, 0, 0}));
    EXPECT_TRUE(object->setPosition({1, 0, 0}));
    EXPECT_TRUE(object->setScale({3, 3, 3}));
    // A listener on onScaled still gets the matrix with scale 1, and the new scale of 3 shows
    // after the call. Code that needs the new matrix must not read it inside this signal.
    EXPECT_EQ(listener.worldScaleSeen, 1.0f); // the old matrix
    EXPECT_EQ(object->getWorldMatrix().m[0][0], 3.0f);
    EXPECT_FALSE(object->setScale({3, 3, 3}));
    EXPECT_TRUE(object->setRotationYawPitchRoll({90, 0, 0}));
    // The same angles give exactly the same quaternion again, so the second call counts as no
    // change.
    EXPECT_FALSE(object->setRotationYawPitchRoll({90, 0, 0}));
    // Three real changes give six events: each specific signal is followed by "changed", and the
    // rejected calls leave no trace.
    EXPECT_EQ(listener.events, (std::vector<std::wstring>{L"moved", L"changed", L"scaled", L"changed", L"rotated",
                                                          L"changed"}));
    // The transform of the current world matrix changes nothing exactly held.
    BaseObjekt* identity = makeNamed(L"id");
    EXPECT_FALSE(identity->setTransform(identity->getWorldMatrix()));
    D3DXMATRIX moved = identity->getWorldMatrix();
    // Row 3 of a D3DX matrix holds the translation, so column 1 is the y position.
    moved.m[3][1] = 5;
    EXPECT_TRUE(identity->setTransform(moved));
    EXPECT_EQ(identity->getPosition().y, 5.0f);
}

TEST_F(BaseObjektTest, RotationReadoutsInvertTheirSetters) {
    BaseObjekt* object = makeNamed(L"r");
    // Each vector is yaw, pitch, roll in degrees. The pitches stay at 45 or below because at 90
    // yaw and roll turn about the same axis and cannot be told apart when read back.
    const D3DXVECTOR3 yawPitchRoll[] = {{0, 0, 0}, {45, 30, 0}, {10, 20, 30}, {300, 45, 200}, {90, 0, 0}};
    for (const D3DXVECTOR3& angles : yawPitchRoll) {
        object->setRotationYawPitchRoll(angles);
        const D3DXVECTOR3 read = object->getRotationYawPitchRollDegrees();
        EXPECT_TRUE(near(read, angles, 2e-2f)) << angles.x << " " << angles.y << " " << angles.z << " -> " << read.x
                                               << " " << read.y << " " << read.z;
        // The range is half open: a full turn has to read as 0 and not as 360, and a yaw of 300
        // must not come back as -60.
        for (float value : {read.x, read.y, read.z}) {
            EXPECT_GE(value, 0.0f);
            EXPECT_LT(value, 360.0f);
        }
    }
    // This readout keeps its sign, unlike the yaw, pitch, roll one: -60 is expected back as -60.
    const D3DXVECTOR3 headingAttitudeBank[] = {{30, 20, 10}, {-60, 40, 5}};
    for (const D3DXVECTOR3& angles : headingAttitudeBank) {
        object->setRotationEuler(angles);
        EXPECT_TRUE(near(object->getRotationEulerDegrees(), angles, 2e-2f)) << angles.x;
    }
}

TEST_F(BaseObjektTest, FarDistanceTestMeasuresFromTheNearestBoxPoint) {
    BaseObjekt* object = fromBaseData(*this, L"far", L"FAR_DIST=\"1 0 0 0 50\">");
    object->getWorldBox(); // -1..1
    struct Case {
        D3DXVECTOR3 eye;
        // The limit is the last distance, 50, and the box reaches from -1 to 1. An eye at 0.5 is
        // inside the box, 61 is 60 away from its face and too far, and 51 is exactly 50 away,
        // which still counts as within.
        bool within;
    } cases[] = {{{0.5f, 0, 0}, true}, {{61, 0, 0}, false}, {{51, 0, 0}, true}, {{0, 0, -1000}, false}};
    for (const Case& c : cases) {
        LookAtCamera camera(L"cam", c.eye, {0, 0, 0});
        object->followCamera(camera, nullptr);
        EXPECT_EQ(object->isWithinFarDistance(), c.within) << c.eye.x << " " << c.eye.z;
        EXPECT_TRUE(near(object->getCameraPosition(), c.eye));
    }
    // An override moves (mode 2) and measures, but keeps position and far state.
    BaseObjekt* sky = fromBaseData(*this, L"sky", L"MOVE_WITH_CAMERA=\"2\">");
    LookAtCamera camera(L"cam", {0, 0, -10}, {0, 0, 0});
    const D3DXVECTOR3 elsewhere(5, 5, 5);
    sky->followCamera(camera, &elsewhere);
    EXPECT_TRUE(near(sky->getPosition(), elsewhere));
    // The stored camera position is still the initial one, because a call with an override does
    // not record the camera.
    EXPECT_TRUE(near(sky->getCameraPosition(), {0, 0, 0}));
    // Measured from the eye to the override: (5, 5, 5) minus (0, 0, -10) is (5, 5, 15), and the
    // squares add up to 275.
    EXPECT_NEAR(*sky->getCameraDistanceSq(), 25 + 25 + 225, 1e-3);
    // Mode 1 follows only on update.
    BaseObjekt* slow = fromBaseData(*this, L"slow", L"MOVE_WITH_CAMERA=\"1\">");
    slow->followCamera(camera, nullptr);
    EXPECT_TRUE(near(slow->getPosition(), {0, 0, 0}));
    slow->update(camera, 0);
    EXPECT_TRUE(near(slow->getPosition(), {0, 0, -10}));
}

TEST_F(BaseObjektTest, LightsFollowSceneMembershipAndTheTimeOfDay) {
    DeferredRenderer& deferred = engine().getRenderManager().getDeferredRenderer();
    // The test holds the reference to this template and puts it into the list by hand, so it also
    // has to take it out again at the end.
    DeferredLight* bulb = DeferredLight::createPointLight(L"bulb", {1, 1, 1, 1}, {0, 0, 0}, 1, 1);
    deferred.lightTemplates.push_back(bulb);
    BaseObjekt* house = makeNamed(L"house", L"<BASE_DATA><LIGHT_PARAMS LIGHTS_ON=\"1\"><LIGHT_ATTACH NAME=\"l\" "
                                            L"LIGHT_NAME=\"bulb\" LIGHT_ON=\"20\" LIGHT_OFF=\"6\"/></LIGHT_PARAMS>"
                                            L"</BASE_DATA>");
    auto* lamp = house->getLightAttachPoints()[0];
    // LIGHTS_ON="1" is a wish so far: the lamp is not lit until the object joins a scene graph.
    EXPECT_FALSE(lamp->lit);
    graph().addObjekt(*house, true);
    EXPECT_TRUE(lamp->lit);
    ASSERT_NE(lamp->light, nullptr);
    EXPECT_EQ(deferred.findActiveLight(L"bulb"), lamp->light);
    graph().removeObjekt(house, true);
    EXPECT_FALSE(lamp->lit);
    // Leaving the graph also takes the light out of the renderer's active ones, so no light stays
    // behind without its object.
    EXPECT_EQ(deferred.findActiveLight(L"bulb"), nullptr);

    graph().addObjekt(*house, true);
    struct Step {
        float time;
        // The lamp goes on at 20 and off at 6, a span that runs over midnight: 22 and 3 light it,
        // 12 puts it out. At exactly 20 or 6 nothing is switched, so both rows for each of these
        // times keep the state they start with.
        bool litBefore, litAfter;
    } steps[] = {{12, true, false}, {22, false, true}, {12, true, false}, {3, false, true},
                 {20, true, true},  {6, true, true},   {12, true, false}, {20, false, false}, {6, false, false}};
    for (const Step& step : steps) {
        // Brings the lamp into the row's starting state by hand, so that a row does not depend on
        // the ones before it.
        if (lamp->lit != step.litBefore) step.litBefore ? lamp->switchOn() : lamp->switchOff();
        house->updateLightsByTime(step.time);
        EXPECT_EQ(lamp->lit, step.litAfter) << step.time;
    }
    // Outside a graph, lights wanted on stay off; attachLights ignores the wish.
    BaseObjekt* shed = makeNamed(L"shed", L"<BASE_DATA><LIGHT_PARAMS><LIGHT_ATTACH NAME=\"l\" LIGHT_NAME=\"none\"/>"
                                          L"</LIGHT_PARAMS></BASE_DATA>");
    shed->setLightsOn(true, 0);
    EXPECT_TRUE(shed->getLightsOn());
    EXPECT_FALSE(shed->getLightAttachPoints()[0]->lit);
    shed->setLightsOn(false, 0);
    shed->attachLights();
    // lit can be true while light is null, as no template is called "none". Code that uses the
    // light has to check the pointer and not the flag.
    EXPECT_TRUE(shed->getLightAttachPoints()[0]->lit); // lit without a template
    EXPECT_EQ(shed->getLightAttachPoints()[0]->light, nullptr);
    // Objects go first, which also ends their active lights. The template then leaves the list
    // before its reference is dropped, so the list does not keep a pointer to a freed light.
    manager().removeAllObjekte();
    EXPECT_EQ(deferred.findActiveLight(L"bulb"), nullptr);
    deferred.lightTemplates.pop_back();
    bulb->decRefCount();
}

TEST_F(BaseObjektTest, CopiesDrawTheirOwnSwitchTimesAndJoinTheRoot) {
    BaseObjekt* house = makeNamed(L"house", L"<BASE_DATA><LIGHT_PARAMS><LIGHT_ATTACH NAME=\"l\" LIGHT_ON=\"20 2\" "
                                            L"LIGHT_OFF=\"6 1\"/></LIGHT_PARAMS></BASE_DATA>");
    BaseObjekt* first = house->clone();
    BaseObjekt* second = house->clone();
    const auto* a = first->getLightAttachPoints()[0];
    const auto* b = second->getLightAttachPoints()[0];
    EXPECT_NE(a->onTime, b->onTime);
    for (const auto* point : {a, b}) {
        // The second number is a spread to both sides: 20 with 2 gives 18 to 22, and 6 with 1
        // gives 5 to 7. Each copy draws its own times, so a row of equal houses does not switch at
        // one moment.
        EXPECT_GE(point->onTime, 18.0f);
        EXPECT_LE(point->onTime, 22.0f);
        EXPECT_GE(point->offTime, 5.0f);
        EXPECT_LE(point->offTime, 7.0f);
    }
    EXPECT_EQ(first->getInstanceSource(), house);
    EXPECT_EQ(second->getInstanceSource(), house);
    EXPECT_EQ(house->instanceTable().size(), 2u);
    // Dropping the test's references is enough to empty the table, so the table does not keep the
    // copies alive; a copy removes itself from its source when it goes.
    first->decRefCount();
    second->decRefCount();
    EXPECT_TRUE(house->instanceTable().empty());
}

TEST_F(BaseObjektTest, RenderPassPaths) {
    BaseObjekt* object = makeNamed(L"p", L"<BASE_DATA><RENDERPASSES><Render><Shadow ENABLED=\"0\"/></Render>"
                                         L"<X PASS=\"Twice\"/><Twice ENABLED=\"0\"/></RENDERPASSES></BASE_DATA>");
    const struct {
        std::vector<std::wstring> path;
        // Water below Render is not listed and follows its parent, while Water at the top has no
        // DEFAULT to fall back on and is off. The PASS attribute replaces the element name, so the
        // X element speaks for Twice and no pass called X exists. For Twice, listed twice, the
        // later entry with ENABLED="0" decides.
        bool expected;
    } cases[] = {{{L"Render"}, true},  {{L"Render", L"Shadow"}, false}, {{L"Render", L"Water"}, true},
                 {{L"Water"}, false},  {{L"Twice"}, false},             {{L"X"}, false}};
    for (const auto& c : cases) EXPECT_EQ(object->isInRenderPass(c.path), c.expected) << c.path.back().size();
}

TEST_F(BaseObjektTest, TechniqueForPassAndMatrixParameters) {
    // The first list holds the techniques the program offers, the second its parameters. The
    // effect owns the program through the unique_ptr; the raw pointer is kept to look at what was
    // set and is valid until the effect goes.
    auto* program = new RecordingEffectProgram(
        {L"Render", L"RenderShadowMED", L"Render_Deferred_3Rts", L"RenderDepth"},
        {L"g_World", L"g_WorldView", L"g_ViewInv", L"g_WorldTransposeInv", L"g_WorldViewProjection", L"g_fardist",
         L"g_MaskColor", L"g_CameraPosWorld", L"g_LightDir"});
    auto* effect = new Effect(L"objtest", std::unique_ptr<EffectProgram>(program));
    EffectManager::instance().addEffect(effect);
    effect->decRefCount(); // the manager's reference keeps it
    BaseObjekt* object = makeNamed(L"e", L"<BASE_DATA EFFECT=\"objtest\"/>");
    EXPECT_EQ(object->getConfiguredEffect(), effect);
    // Naming an effect in the markup configures it, but it does not become the current one until
    // techniqueForPass() has run, as the check after the loop shows.
    EXPECT_EQ(object->getEffect(), nullptr);

    // Pass 4 picks the shadow technique at quality 2 and plain Render at quality 0. Passes 12 and
    // 9 are handled as kinds 4 and 5, so the kind is not always the pass number.
    const struct {
        int pass, quality;
        const wchar_t* technique;
        int kind;
    } cases[] = {{4, 2, L"RenderShadowMED", 4}, {4, 0, L"Render", 4}, {12, 0, L"Render", 4},
                 {5, 1, L"Render_Deferred_3Rts", 5}, {9, 1, L"Render_Deferred_3Rts", 5}, {1, 0, L"RenderDepth", 1}};
    for (const auto& c : cases) {
        object->techniqueForPass(c.pass, c.quality);
        EXPECT_EQ(program->currentTechnique(), c.technique) << c.pass << " " << c.quality;
        EXPECT_EQ(object->getActivePassKind(), c.kind) << c.pass;
    }
    EXPECT_EQ(object->getEffect(), effect);

    LookAtCamera camera(L"cam", {0, 0, -10}, {0, 0, 0});
    // A scale of 0 on x leaves the world matrix without an inverse. The identity has to be sent in
    // its place, which the loop below checks entry by entry.
    object->setScale({0, 1, 1}); // singular world
    object->setMatrixParameters(camera, nullptr);
    D3DXMATRIX sent;
    // The size is asserted before the memcpy, which would otherwise read past the end of a missing
    // or shorter value.
    ASSERT_EQ(program->value(L"g_WorldTransposeInv").size(), sizeof(sent));
    std::memcpy(&sent, program->value(L"g_WorldTransposeInv").data(), sizeof(sent));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) EXPECT_EQ(sent.m[r][c], r == c ? 1.0f : 0.0f);
    object->setSharedParameters();
    // 16 bytes are four floats: the four far distances here, the four colour channels below.
    EXPECT_EQ(program->value(L"g_fardist").size(), 16u);
    EXPECT_EQ(program->value(L"g_MaskColor").size(), 16u);

    const struct {
        float in, out;
    } alphas[] = {{1.5f, 1}, {-0.2f, 0}, {0.5f, 0.5f}, {NAN, 0}};
    for (const auto& a : alphas) {
        object->setAlpha(a.in);
        EXPECT_EQ(object->getAlpha(), a.out) << a.in;
    }
    // The object refers to the effect, so it goes before the effects are cleared. After that,
    // program and effect must not be used any more.
    manager().removeAllObjekte();
    EffectManager::instance().clear();
}
