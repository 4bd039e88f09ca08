// Every HDR mode, deferred on and off, and every shadow and water quality
// through device loss, reset and resolution changes on the recording device:
// nothing default-pool lives at a loss, and every target has its format and
// size afterwards.
#include "render_fixture.h"

using namespace render_test;

namespace {

// Gathers what the signals report during the long cycle test. Losses and leftover resources add up
// over the whole run, while the test clears the two vectors whenever a new stretch is to be judged
// on its own.
struct CycleProbe : sigslot::has_slots {
    platform::RecordingDevice* device = nullptr;
    int losses = 0;
    size_t liveAtLoss = 0;
    std::vector<unsigned long> modes;
    std::vector<bool> deferredSwitches;
    // Connected after every renderer, so it sees what they left behind.
    void lost() {
        ++losses;
        // Summed rather than assigned, so a leftover at one loss still shows in the final zero
        // check after later losses that left nothing.
        liveAtLoss += device->liveDefaultResources();
    }
    void mode(const unsigned long& m) { modes.push_back(m); }
    void deferred(const bool& on) { deferredSwitches.push_back(on); }
};

// The index is the quality level, and the same index picks the expected edge from the tables in
// the test.
const wchar_t* kWords[] = {L"off", L"low", L"med", L"high"};

class RenderDeviceCycle : public RenderFixture {};

} // namespace

// Walks 8 x 2 x 4 x 4 = 256 combinations on one device. Each is set up at 1366 x 768, then taken
// through a reset and two resizes, so the next one starts from 1024 x 768 with HDR at 0.
TEST_F(RenderDeviceCycle, TargetsFollowModesQualitiesLossResetAndResize) {
    RenderManager& m = manager();
    // The passes go into the manager's list, and the fixture's TearDown drops these references, so
    // the test doesn't release them itself.
    auto* shadow = new RenderPassShadow(L"Schatten");
    auto* water = new RenderPassWater(L"Wasser");
    auto* reflection = new RenderPassReflection(L"Spiegel");
    m.renderPasses = {shadow, water, reflection};
    // A pass holds targets only while it has a user; without this call the size checks below would
    // find empty lists.
    for (RenderPass* pass : m.renderPasses) pass->acquire();
    CycleProbe probe;
    probe.device = recording();
    display().onDeviceLost.connect(&probe, &CycleProbe::lost);
    m.getHDRRenderer().onModeChanged.connect(&probe, &CycleProbe::mode);
    m.getDeferredRenderer().onEnabledChanged.connect(&probe, &CycleProbe::deferred);

    // A default Desc is what desc() answers for a target that doesn't exist.
    const Desc none;
    // The HDR mode is a bit mask: 1 stands for the forward target, 2 for the deferred ones, 4 for
    // the manager's post-effect pair. Mode 5 therefore expects 16-bit float in the first and last
    // and 8 bits in the deferred light target.
    auto color = [](unsigned long mode, unsigned bit) { return (mode & bit) ? D3DFMT_A16B16G16R16F : D3DFMT_A8R8G8B8; };
    // An ASSERT in here leaves only the lambda, not the test, and guards the indexing after it.
    // The caller runs on until the HasFailure check at the end of the combination.
    auto passEdges = [&](int shadowLevel, int waterLevel, int shadowEdge, int waterEdge, const char* where) {
        SCOPED_TRACE(where);
        ASSERT_EQ(shadow->targets().empty(), shadowLevel == 0);
        if (shadowLevel) EXPECT_EQ(desc(*shadow->targets()[0]), (Desc{shadowEdge, shadowEdge, D3DFMT_R32F}));
        ASSERT_EQ(water->targets().size(), waterLevel ? 3u : 0u);
        ASSERT_EQ(reflection->targets().size(), waterLevel ? 1u : 0u);
        if (waterLevel) {
            EXPECT_EQ(desc(*water->targets()[2]), (Desc{waterEdge, waterEdge, D3DFMT_X8R8G8B8}));
            EXPECT_EQ(desc(*reflection->targets()[0]), (Desc{waterEdge, waterEdge, D3DFMT_X8R8G8B8}));
        }
    };
    // Shadow edge and water edges at 1366, 1280 and 1024 wide back buffers, per level.
    const int shadowEdges[] = {0, 1024, 2048, 4096};
    // In these tables the top water level equals the smallest power of two not below the width:
    // 1366 and 1280 give 2048, 1024 gives 1024. Each level down halves it. Shadow edges don't
    // depend on the width, so one table serves all three sizes.
    const int water1366[] = {0, 512, 1024, 2048}, water1280[] = {0, 512, 1024, 2048}, water1024[] = {0, 256, 512, 1024};

    for (unsigned long hdrMode = 0; hdrMode < 8; ++hdrMode) {
        for (int deferredOn = 0; deferredOn < 2; ++deferredOn) {
            for (int shadowLevel = 0; shadowLevel < 4; ++shadowLevel) {
                for (int waterLevel = 0; waterLevel < 4; ++waterLevel) {
                    SCOPED_TRACE(testing::Message() << "hdr " << hdrMode << " def " << deferredOn << " shadow "
                                                    << shadowLevel << " water " << waterLevel);
                    // Comes before the commands, because the previous combination ended at 1024 x
                    // 768 and the checks below expect targets made for 1366.
                    ASSERT_TRUE(resize(1366, 768));
                    type(std::wstring(L"RP_setShadowQuality ") + kWords[shadowLevel]);
                    type(std::wstring(L"RP_setWaterQuality ") + kWords[waterLevel]);
                    ASSERT_EQ(type(L"RP_DEF " + std::to_wstring(deferredOn)), L"gesetzt");
                    // Cleared just before the HDR command so that the last recorded mode can only
                    // come from it. The mode was 0 until then, so a nonzero one is a change and
                    // has to be signalled.
                    probe.modes.clear();
                    ASSERT_EQ(type(L"RP_HDR " + std::to_wstring(hdrMode)), L"gesetzt");

                    // Settings in force at 1366 x 768.
                    HDRRenderer& hdr = m.getHDRRenderer();
                    DeferredRenderer& deferred = m.getDeferredRenderer();
                    EXPECT_EQ(hdr.getMode(), hdrMode);
                    EXPECT_EQ(hdr.isCreated(), hdrMode != 0);
                    if (hdrMode) {
                        EXPECT_EQ(probe.modes.back(), hdrMode);
                        // The crop rounds down to a multiple of 8: 1366 becomes 170 x 8 = 1360,
                        // while 768 is one already.
                        EXPECT_EQ(hdr.cropWidth(), 1360u);
                        EXPECT_EQ(hdr.cropHeight(), 768u);
                        EXPECT_EQ(desc(hdr.scene), (Desc{1366, 768, D3DFMT_X8R8G8B8}));
                        // A quarter of the crop, 1360 / 4 by 768 / 4.
                        EXPECT_EQ(desc(hdr.star[11]), (Desc{340, 192, D3DFMT_A16B16G16R16F}));
                        EXPECT_EQ(desc(hdr.bloom[0]), (Desc{170, 96, D3DFMT_A8R8G8B8}));
                        // An eighth of the crop, 170 x 96, plus a border of one texel on each
                        // side. The quarter-size bright pass and star source grow the same way,
                        // from 340 x 192 to 342 x 194.
                        EXPECT_EQ(desc(hdr.bloom[1]), (Desc{172, 98, D3DFMT_A8R8G8B8}));
                        EXPECT_EQ(desc(hdr.bloom[2]), (Desc{172, 98, D3DFMT_A8R8G8B8}));
                        EXPECT_EQ(desc(hdr.brightPass), (Desc{342, 194, D3DFMT_A8R8G8B8}));
                        EXPECT_EQ(desc(hdr.starSource), (Desc{342, 194, D3DFMT_A8R8G8B8}));
                        EXPECT_EQ(desc(hdr.bloomSource), (Desc{172, 98, D3DFMT_A8R8G8B8}));
                        // Taken from the full width, not from the crop: 1366 / 4 cuts to 341,
                        // where the crop would give 340.
                        EXPECT_EQ(desc(hdr.scaled), (Desc{341, 192, D3DFMT_A16B16G16R16F}));
                        EXPECT_EQ(desc(hdr.adaptedLumCur), (Desc{1, 1, D3DFMT_G16R16F}));
                        EXPECT_EQ(desc(hdr.toneMap[3]), (Desc{64, 64, D3DFMT_G16R16F}));
                        EXPECT_EQ(desc(hdr.source), none);
                    } else {
                        EXPECT_EQ(desc(hdr.scene), none);
                    }
                    // The forward target and the post-effect pair exist in every mode; the mode
                    // changes only their format.
                    EXPECT_EQ(desc(m.getForwardRenderer().target()), (Desc{1366, 768, color(hdrMode, 1)}));
                    EXPECT_EQ(desc(m.getPostEffectRenderer().ping()), (Desc{1366, 768, color(hdrMode, 4)}));
                    EXPECT_EQ(deferred.isEnabled(), deferredOn == 1);
                    if (deferredOn) {
                        EXPECT_EQ(desc(deferred.light()), (Desc{1366, 768, color(hdrMode, 2)}));
                        EXPECT_EQ(desc(deferred.backbuffer()), (Desc{1366, 768, color(hdrMode, 2)}));
                        // Depth and colour keep their formats in every HDR mode; only the light
                        // and back buffer targets follow bit 2.
                        EXPECT_EQ(desc(deferred.depth()), (Desc{1366, 768, D3DFMT_R32F}));
                        EXPECT_EQ(desc(deferred.color()), (Desc{1366, 768, D3DFMT_A8R8G8B8}));
                        // The deferred renderer has a ping-pong pair of its own, which follows bit
                        // 2 and not bit 4. In mode 4 the manager's pair is float and this one
                        // stays at 8 bits.
                        EXPECT_EQ(desc(deferred.postEffects().pong()), (Desc{1366, 768, color(hdrMode, 2)}));
                    } else {
                        EXPECT_EQ(desc(deferred.light()), none);
                        EXPECT_EQ(desc(deferred.postEffects().ping()), none);
                    }
                    passEdges(shadowLevel, waterLevel, shadowEdges[shadowLevel], water1366[waterLevel], "1366");

                    // Lost and reset: nothing default-pool survives the loss, HDR is off
                    // afterwards with one mode-0 signal, the rest comes back in 8 bits.
                    const int lossesBefore = probe.losses;
                    // From here both lists collect over the reset and the two resizes together;
                    // they are judged once, at the end of the combination.
                    probe.modes.clear();
                    probe.deferredSwitches.clear();
                    ASSERT_TRUE(display().resetDevice());
                    EXPECT_EQ(probe.losses, lossesBefore + 1);
                    EXPECT_EQ(hdr.getMode(), 0u);
                    EXPECT_FALSE(hdr.isCreated());
                    EXPECT_EQ(desc(m.getForwardRenderer().target()), (Desc{1366, 768, D3DFMT_A8R8G8B8}));
                    EXPECT_EQ(desc(m.getPostEffectRenderer().ping()), (Desc{1366, 768, D3DFMT_A8R8G8B8}));
                    EXPECT_EQ(deferred.isEnabled(), deferredOn == 1);
                    // Deferred rendering stays on through the loss, but its light target comes
                    // back in 8 bits because the mode is now 0.
                    if (deferredOn) EXPECT_EQ(desc(deferred.light()), (Desc{1366, 768, D3DFMT_A8R8G8B8}));
                    passEdges(shadowLevel, waterLevel, shadowEdges[shadowLevel], water1366[waterLevel], "reset");

                    ASSERT_TRUE(resize(1280, 720));
                    EXPECT_EQ(desc(m.getForwardRenderer().target()), (Desc{1280, 720, D3DFMT_A8R8G8B8}));
                    if (deferredOn) {
                        // Corners lie half a pixel up and left so that texels meet pixel centres
                        // in Direct3D 9: 1280 - 0.5 = 1279.5 and 720 - 0.5 = 719.5.
                        EXPECT_FLOAT_EQ(deferred.quad().vertices[3][0], 1279.5f);
                        EXPECT_FLOAT_EQ(deferred.quad().vertices[3][1], 719.5f);
                        EXPECT_FLOAT_EQ(deferred.halfTexel()[0], 0.5f / 1280);
                    }
                    passEdges(shadowLevel, waterLevel, shadowEdges[shadowLevel], water1280[waterLevel], "1280");

                    ASSERT_TRUE(resize(1024, 768));
                    const ScreenQuad& quad = m.getPostEffectRenderer().quad();
                    // From -0.5 to 1023.5 the quad spans exactly 1024 pixels, so a quad left over
                    // from the 1280 back buffer would fail here.
                    EXPECT_FLOAT_EQ(quad.vertices[1][0], 1023.5f);
                    EXPECT_FLOAT_EQ(quad.vertices[2][1], 767.5f);
                    EXPECT_FLOAT_EQ(quad.vertices[0][0], -0.5f);
                    EXPECT_FLOAT_EQ(quad.vertices[3][4], 1.0f);
                    passEdges(shadowLevel, waterLevel, shadowEdges[shadowLevel], water1024[waterLevel], "1024");

                    // Only the reset may signal, and only if HDR was on. With mode 0 nothing
                    // changes, so the list has to stay empty.
                    EXPECT_EQ(probe.modes, hdrMode ? std::vector<unsigned long>{0} : std::vector<unsigned long>{});
                    EXPECT_TRUE(probe.deferredSwitches.empty());
                    EXPECT_EQ(probe.liveAtLoss, 0u);
                    // Stops at the first bad combination, whose state would otherwise carry over
                    // into the following ones and fill the log.
                    if (HasFailure()) return;
                }
            }
        }
    }
}

// The failure counter starts when it is set, so each block picks which of the next creations
// fails. The resource count after both blocks shows whether the targets made before the failure
// were given back.
TEST_F(RenderDeviceCycle, HalfMadeTargetsAreReleasedSoTheNextResetWorks) {
    // Deferred: the third target fails; the renderer stays off and says so.
    recording()->failCallAt = 3;
    // Two targets exist by the time the third is refused, and switching on has to undo both.
    EXPECT_EQ(type(L"RP_DEF 1"), L"Deferred Rendering konnte nicht aktiviert werden");
    EXPECT_FALSE(manager().getDeferredRenderer().isEnabled());
    EXPECT_EQ(desc(manager().getDeferredRenderer().color()), Desc{});
    // HDR: the tenth target fails; the mode falls to 0, nothing of it stays.
    recording()->failCallAt = 10;
    // Unlike RP_DEF, this command answers as if it had worked, so only the mode and the targets
    // show the failure.
    EXPECT_EQ(type(L"RP_HDR 3"), L"gesetzt");
    EXPECT_EQ(manager().getHDRRenderer().getMode(), 0u);
    EXPECT_FALSE(manager().getHDRRenderer().isCreated());
    EXPECT_EQ(desc(manager().getHDRRenderer().scene), Desc{});
    // The forward target, the post-effect ping-pong pair and its quad buffer only.
    EXPECT_EQ(recording()->liveDefaultResources(), 4u);
    // Works only if the two failed attempts left nothing behind, since the device refuses a reset
    // while default-pool resources live.
    EXPECT_TRUE(display().resetDevice());
    // Both switch on once the device allows it.
    EXPECT_EQ(type(L"RP_DEF 1"), L"gesetzt");
    // With HDR and deferred both on, plenty is alive for the direct device reset below, which
    // doesn't go through the display and so gives the renderers no chance to release.
    EXPECT_EQ(type(L"RP_HDR 3"), L"gesetzt");
    EXPECT_TRUE(manager().getHDRRenderer().isCreated());
    // A reset with something alive is refused by the recording device.
    EXPECT_FALSE(recording()->reset(1024, 768, false));
}

class ThreeRenderTargets : public RenderFixture {};

TEST_F(ThreeRenderTargets, DeferredNeedsFourSimultaneousTargets) {
    // Set after the engine is up: the limit has to be looked at when deferred rendering is
    // switched on, which is also why raising it to 4 further down is enough.
    recording()->maxRenderTargets = 3;
    bool switched = false;
    struct Listener : sigslot::has_slots {
        bool* flag;
        void on(const bool&) { *flag = true; }
    } listener;
    listener.flag = &switched;
    manager().getDeferredRenderer().onEnabledChanged.connect(&listener, &Listener::on);
    // A baseline instead of a fixed number, so the check holds whatever the engine itself keeps
    // alive.
    const size_t before = recording()->liveDefaultResources();
    EXPECT_EQ(type(L"RP_DEF 1"), L"Deferred Rendering konnte nicht aktiviert werden");
    EXPECT_FALSE(switched);
    EXPECT_FALSE(manager().getDeferredRenderer().isMrtSupported());
    EXPECT_EQ(recording()->liveDefaultResources(), before);
    // Switching off what is already off counts as success.
    EXPECT_EQ(type(L"RP_DEF 0"), L"gesetzt");
    recording()->maxRenderTargets = 4;
    EXPECT_EQ(type(L"RP_DEF 1"), L"gesetzt");
    EXPECT_TRUE(switched);
}
