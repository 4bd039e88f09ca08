// Cards drawn on the recording device with a generated card set: shadow
// copies, face, invalid and mark overlays in their colours, backs by type,
// and the pixel-exact hit test reading the face's alpha.
#include "AppInfo.h"
#include "Files.h"
#include "KarteKiv.h"
#include "KartensetKiv.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "StyleKiv.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include "TestFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

using namespace Velkor;

namespace {
// Colours of the recorded quads, in order, one per quad.
std::vector<uint32_t> quadColours(const platform::RecordingDevice& device) {
    std::vector<uint32_t> colours;
    for (const auto& draw : device.draws)
        for (size_t i = 0; i + 3 < draw.corners.size(); i += 4)
            colours.push_back(draw.corners[i].colour);
    return colours;
}
} // namespace

TEST(RommeDrawing, ShadowsOverlaysAndBacks) {
    const std::string gob = CG_BINARY_DIR "/bin/romme/romme.gob";
    if (!std::filesystem::exists(gob))
        GTEST_SKIP() << "built without data";
    const std::string oldDir = std::filesystem::current_path().string();
    const std::string dir = TovTest::makeTempDir("romme_drawing");
    ASSERT_EQ(chdir(dir.c_str()), 0);
    AppInfo::instance().refreshWorkingFolder();
    GOBRegistry::instance().reset();
    std::filesystem::copy_file(gob, dir + "/romme.gob");
    GOBRegistry::instance().addArchive(new GOBFile(L"BASEGOB", L"romme.gob", 0));
    GOBRegistry::instance().rebuildDefaultOrder(1);
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    {
        StyleManagerKiv& registry = StyleManagerKiv::instance();
        registry.clear();
        XMLNode root;
        ASSERT_TRUE(loadXMLNode(root, L"data\\Kartenset1.set", 0));
        auto* set = new KartensetKiv(root);
        registry.addKartenset(set);
        set->decRefCount();
        XMLNode styles;
        ASSERT_TRUE(loadXMLNode(styles, L"<STYLES><STYLE NAME=\"S\"><KARTEN SHADOW_SAMPLES=\"6 4\" SHADOW_RINGS=\"2 3\" "
                                        L"SHADOW_COLOR=\"40000000 80102030\" MARK_FALLOFF=\"3\" MARK_MIN=\"0.2\" "
                                        L"INVALID_COLOR=\"C0FF0000\"/></STYLE></STYLES>", 1));
        registry.loadStyles(styles);
        D3DXSprite sprite;
        ASSERT_TRUE(sprite.OnCreateDevice());

        KarteKiv card(12, 2, {88, 128});
        card.setMoveTarget({300, 300}, 0);
        card.setFaceUpFlag(true);
        auto drawOnce = [&](const CardDrawOptions& options) {
            device.draws.clear();
            sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
            card.draw(sprite, options);
            sprite.End();
            return quadColours(device);
        };
        // an ordinary card: 6 x 2 shadow copies, then the face in white
        std::vector<uint32_t> colours = drawOnce({true, true});
        ASSERT_EQ(colours.size(), 13u);
        EXPECT_EQ(std::count(colours.begin(), colours.end(), 0x40000000u), 12);
        EXPECT_EQ(colours.back(), 0xFFFFFFFFu);
        EXPECT_EQ(drawOnce({false, true}).size(), 1u); // the profile's shadows off

        // pointed two places away and invalid: the pointed shadow, the invalid colour, a fainter mark
        KarteKiv neighbour(11, 2, {88, 128});
        neighbour.setNextKarte(&card);
        neighbour.setGroupDistance(1, true);
        ASSERT_EQ(card.getGroupDistance(), 2);
        card.setValid(false, false);
        colours = drawOnce({true, true});
        ASSERT_EQ(colours.size(), 4u * 3u + 3u);
        EXPECT_EQ(colours[0], 0x80102030u);
        EXPECT_EQ(colours[12], 0xFFFFFFFFu);
        EXPECT_EQ(colours[13], 0xC0FF0000u);
        EXPECT_EQ(colours[14], 0xAAFFFFFFu); // 1 - (2 - 1) / 3
        card.setGroupDistance(9, false);
        EXPECT_EQ(drawOnce({false, true}).back(), 0x33FFFFFFu); // never below MARK_MIN

        // face down: the back of the registry's type, nothing else
        card.setFaceUpFlag(false);
        std::set<std::pair<float, float>> backPlaces; // each type its own region of the atlas
        for (int type = 0; type < 4; ++type) {
            registry.setBackType(type);
            colours = drawOnce({true, true});
            ASSERT_EQ(colours.size(), 1u);
            EXPECT_EQ(colours[0], 0xFFFFFFFFu);
            backPlaces.insert({device.draws.back().corners[0].u, device.draws.back().corners[0].v});
        }
        EXPECT_EQ(backPlaces.size(), 4u);

        // the pixel test reads the face's outline: the centre hits, the very corner does not
        const IntRect bounds = card.getBounds(true, false);
        const float cx = (bounds.left + bounds.right) / 2.0f, cy = (bounds.top + bounds.bottom) / 2.0f;
        EXPECT_EQ(card.hitTest({cx, cy, cx + 1, cy + 1}, true, false, true), 1.0f);
        const float corner[2] = {static_cast<float>(bounds.left), static_cast<float>(bounds.top)};
        EXPECT_EQ(card.hitTest({corner[0], corner[1], corner[0] + 1, corner[1] + 1}, true, false, true), 0.0f);
        registry.clear();
    }
    platform::setRenderDevice(nullptr);
    GOBRegistry::instance().reset();
    ASSERT_EQ(chdir(oldDir.c_str()), 0);
    AppInfo::instance().refreshWorkingFolder();
    std::filesystem::remove_all(dir);
}
