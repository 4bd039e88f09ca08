// The forward and post-effect renderers' own rules: which mode bits re-create
// their targets, pass users across deferred switches, render size, and
// creation waiting for the device.
#include "render_fixture.h"

using namespace render_test;

namespace {

// Counts how often the size signal fires. Deriving from has_slots is what lets changed() be
// connected, and it drops the connection when the log dies before the manager it listens to.
struct SizeLog : sigslot::has_slots {
    int changes = 0;
    void changed(RenderManager&) { ++changes; }
};

class Renderers : public RenderFixture {};

} // namespace

// Two rules are checked on the manager's own forward renderer. Bit 0 of the HDR mode alone decides
// the target's format, and the texture is made anew only when that bit changes. After that, the
// uses held on passes must move with the list that is in force.
TEST_F(Renderers, ForwardTargetFollowsModeBitZeroAndPassesFollowTheDeferredSwitch) {
    ForwardRenderer& forward = manager().getForwardRenderer();
    // The order matters, since every step starts from the mode the last one left. Going from 1 to
    // 3 keeps bit 0 and so the texture, 3 to 2 clears it and makes an 8-bit target, and 2 to 3
    // brings the float format back.
    const struct {
        unsigned long mode;
        D3DFORMAT format;
        bool remade;
    } steps[] = {{1, D3DFMT_A16B16G16R16F, true}, {3, D3DFMT_A16B16G16R16F, false}, {2, D3DFMT_A8R8G8B8, true},
                 {3, D3DFMT_A16B16G16R16F, true}, {0, D3DFMT_A8R8G8B8, true}};
    for (const auto& step : steps) {
        const platform::TextureId before = forward.target().id();
        forward.setHdrMode(step.mode);
        EXPECT_EQ(desc(forward.target()).format, step.format) << step.mode;
        EXPECT_EQ(forward.target().id() != before, step.remade) << step.mode;
    }
    auto* shadow = new RenderPassShadow(L"Schatten", MyQuality::LOW);
    auto* water = new RenderPassWater(L"Wasser", MyQuality::LOW);
    manager().renderPasses = {shadow, water};
    // Water is in both lists and shadow only in the deferred one, so a switch must leave water at
    // one use while shadow goes from 0 to 1 and back.
    forward.forwardPasses = {water};
    forward.deferredPasses = {shadow, water};
    // The lists were filled directly, which counts nothing, so the use that the forward list holds
    // has to be taken by hand. Without it the first switch would give back a use nobody took.
    water->acquire(); // the forward list is in force
    forward.setDeferred(true);
    // Repeating the current setting must not take the uses again, or shadow would stand at 2.
    forward.setDeferred(true);
    EXPECT_EQ(shadow->getActiveRefCount(), 1);
    EXPECT_EQ(water->getActiveRefCount(), 1);
    // A pass has its target only while somebody uses it: one at count 1, none once the count is
    // back to 0.
    EXPECT_EQ(shadow->targets().size(), 1u);
    forward.setDeferred(false);
    EXPECT_EQ(shadow->getActiveRefCount(), 0);
    EXPECT_TRUE(shadow->targets().empty());
    EXPECT_EQ(water->getActiveRefCount(), 1);
    // Argument 1 picks the deferred list and 0 the forward one. Deferred is off here, so only
    // clearing list 0 gives water's use back.
    forward.clearPassList(1); // not in force: no release
    EXPECT_EQ(water->getActiveRefCount(), 1);
    forward.clearPassList(0);
    EXPECT_EQ(water->getActiveRefCount(), 0);
    EXPECT_TRUE(forward.forwardPasses.empty());
}

TEST_F(Renderers, RenderSizeFollowsTheBackBufferOnlyWhenNotFixed) {
    SizeLog followed;
    manager().onRenderSizeChanged.connect(&followed, &SizeLog::changed);
    // A manager built with an explicit size keeps it, while the fixture's manager follows the back
    // buffer. Both live through the same resize, so the two counters show the difference.
    RenderManager fixed(800, 600);
    SizeLog kept;
    fixed.onRenderSizeChanged.connect(&kept, &SizeLog::changed);
    ASSERT_TRUE(resize(1280, 720));
    EXPECT_EQ(followed.changes, 1);
    EXPECT_EQ(kept.changes, 0);
    int w = 0, h = 0;
    manager().getRenderSize(w, h);
    EXPECT_EQ(w, 1280);
    fixed.getRenderSize(w, h);
    EXPECT_EQ(w, 800);
    EXPECT_EQ(desc(fixed.getForwardRenderer().target()), (Desc{800, 600, D3DFMT_A8R8G8B8}));
    EXPECT_EQ(desc(manager().getForwardRenderer().target()), (Desc{1280, 720, D3DFMT_A8R8G8B8}));

    // Without a device a size change leaves the target as it is.
    platform::RenderDevice* device = platform::renderDevice();
    // The pointer saved above has to be put back before anything else draws or creates, so no
    // ASSERT that could leave early stands between the two calls.
    platform::setRenderDevice(nullptr);
    const platform::TextureId before = manager().getForwardRenderer().target().id();
    // Emitting the signal by hand runs the renderer's listener without a real resize, which would
    // need the device.
    manager().onRenderSizeChanged.emit(manager());
    platform::setRenderDevice(device);
    EXPECT_EQ(manager().getForwardRenderer().target().id(), before);
}

TEST_F(Renderers, PostEffectTargetsWaitForTheDeviceAndFollowModeBitTwo) {
    platform::RenderDevice* device = platform::renderDevice();
    platform::setRenderDevice(nullptr);
    PostEffectRenderer early(&manager());
    // Switching off and on asks for the targets a second time, and this too must leave them
    // uncreated while there is no device.
    early.setEnabled(false);
    early.setEnabled(true);
    EXPECT_FALSE(early.isCreated());
    platform::setRenderDevice(device);
    // The renderer is already enabled, so the device signal alone has to create its targets, at
    // the 1024 x 768 render size.
    display().onDeviceCreated.emit();
    ASSERT_TRUE(early.isCreated());
    EXPECT_EQ(desc(early.ping()), (Desc{1024, 768, D3DFMT_A8R8G8B8}));

    // Mode 4 is bit 2 alone. Going to 5 changes only bit 0, so the texture id stays, while 1
    // clears bit 2 and brings the 8-bit format back.
    early.setHdrMode(4);
    EXPECT_EQ(desc(early.pong()).format, D3DFMT_A16B16G16R16F);
    const platform::TextureId floating = early.ping().id();
    early.setHdrMode(5);
    EXPECT_EQ(early.ping().id(), floating);
    early.setHdrMode(1);
    EXPECT_EQ(desc(early.ping()).format, D3DFMT_A8R8G8B8);
    early.setEnabled(false);
    EXPECT_FALSE(early.ping().exists());
    EXPECT_FALSE(early.isCreated());
}

TEST_F(Renderers, EffectTargetsHoldOneUseOfTheirPassInTheModeThatNeedsThem) {
    auto* depthPass = new RenderPassShadow(L"Tiefe", MyQuality::LOW);
    auto* maskPass = new RenderPassShadow(L"Maske", MyQuality::LOW);
    manager().renderPasses = {depthPass, maskPass};
    PostEffectRenderer& post = manager().getPostEffectRenderer();
    post.effectTargets[L"depth"].passName = L"Tiefe";
    post.effectTargets[L"depth"].neededForward = 1;
    post.effectTargets[L"depth"].format = D3DFMT_R32F;
    post.effectTargets[L"mask"].passName = L"Maske";
    post.effectTargets[L"mask"].neededDeferred = 1;
    // Two entries name the same pass, and this one is needed in both modes. In forward mode
    // depthPass is therefore used twice, by "depth" and "both", and in deferred mode once.
    post.effectTargets[L"both"].passName = L"Tiefe";
    post.effectTargets[L"both"].neededForward = post.effectTargets[L"both"].neededDeferred = 1;
    post.rebuildEffectTargets();
    // A second rebuild has to give back the uses of the first before taking new ones, otherwise
    // depthPass would stand at 4.
    post.rebuildEffectTargets();
    EXPECT_EQ(depthPass->getActiveRefCount(), 2);
    EXPECT_EQ(maskPass->getActiveRefCount(), 0);
    EXPECT_EQ(desc(*post.effectTargets[L"depth"].texture), (Desc{1024, 768, D3DFMT_R32F}));
    EXPECT_FALSE(post.effectTargets[L"mask"].texture->exists());

    // The switch goes through the console command, so the effect targets have to follow it without
    // another call to rebuildEffectTargets().
    ASSERT_EQ(type(L"RP_DEF 1"), L"gesetzt");
    EXPECT_EQ(depthPass->getActiveRefCount(), 1);
    EXPECT_EQ(maskPass->getActiveRefCount(), 1);
    EXPECT_FALSE(post.effectTargets[L"depth"].texture->exists());
    EXPECT_TRUE(post.effectTargets[L"mask"].texture->exists());
    ASSERT_EQ(type(L"RP_DEF 0"), L"gesetzt");
    EXPECT_EQ(depthPass->getActiveRefCount(), 2);
    EXPECT_EQ(maskPass->getActiveRefCount(), 0);
    // A loss gives every use back; the reset takes them again.
    display().onDeviceLost.emit();
    EXPECT_EQ(depthPass->getActiveRefCount(), 0);
    EXPECT_FALSE(post.effectTargets[L"both"].texture->exists());
    // The loss has already brought depthPass to 0, so dropping the entries leaves no use of it
    // behind.
    post.effectTargets.clear();
}
