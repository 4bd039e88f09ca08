// Cards drawn on the recording device with a generated card set: shadow
// picture, face, invalid and mark overlays in their colours, backs by type,
// and the pixel-exact hit test reading the face's alpha.
#include "Files.h"
#include "KarteKiv.h"
#include "KartensetKiv.h"
#include "KartenstapelKiv.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "StyleKiv.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include "OffscreenGL.h"
#include "RommeArchiveFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <filesystem>
#include <map>
#include <set>

using namespace Velkor;

namespace {
// The program's archive in a folder of its own, the first card set in the
// registry; undone at the end of the scope.
class CardSetInUse {
public:
    CardSetInUse() {
        if (!std::filesystem::exists(TovTest::RommeArchiveFolder::archive()) || !folder.enter("romme_drawing")) return;
        StyleManagerKiv::instance().clear();
        XMLNode root;
        if (!loadXMLNode(root, L"data\\Kartenset1.set", 0)) return;
        set = new KartensetKiv(root);
        StyleManagerKiv::instance().addKartenset(set);
        set->decRefCount();
    }
    ~CardSetInUse() {
        StyleManagerKiv::instance().clear();
        folder.leave();
    }
    KartensetKiv* set = nullptr;

private:
    TovTest::RommeArchiveFolder folder;
};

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
    if (!std::filesystem::exists(CG_BINARY_DIR "/bin/romme/romme.gob"))
        GTEST_SKIP() << "built without data";
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    {
        CardSetInUse data;
        ASSERT_NE(data.set, nullptr);
        StyleManagerKiv& registry = StyleManagerKiv::instance();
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
        // an ordinary card: its shadow as one picture, moved by the shadow's
        // distance, then the face in white
        std::vector<uint32_t> colours = drawOnce({true, true});
        ASSERT_EQ(colours.size(), 2u);
        EXPECT_EQ(colours, (std::vector<uint32_t>{0xFFFFFFFFu, 0xFFFFFFFFu}));
        ASSERT_EQ(device.draws.size(), 2u);
        const platform::RecordingDevice::Draw shadowDraw = device.draws[0];
        const platform::RecordingDevice::Draw faceDraw = device.draws[1];
        ASSERT_NE(shadowDraw.texture, faceDraw.texture);
        // Centred on the face moved by SHADOW_DIST (3, 3), reaching further out.
        auto centre = [](const platform::RecordingDevice::Draw& draw, float platform::QuadVertex::*axis) {
            float sum = 0;
            for (const platform::QuadVertex& corner : draw.corners) sum += corner.*axis;
            return sum / 4;
        };
        EXPECT_NEAR(centre(shadowDraw, &platform::QuadVertex::x) - centre(faceDraw, &platform::QuadVertex::x), 3.0f, 0.01f);
        EXPECT_NEAR(centre(shadowDraw, &platform::QuadVertex::y) - centre(faceDraw, &platform::QuadVertex::y), 3.0f, 0.01f);
        EXPECT_GT(shadowDraw.corners[1].x - shadowDraw.corners[0].x, faceDraw.corners[1].x - faceDraw.corners[0].x + 3.0f);
        // Inside the outline the 6 x 2 copies of alpha 0x40 pile up; the colour stays black.
        const platform::RecordingDevice::Texture& shadowPicture = device.textures.at(shadowDraw.texture);
        auto texel = [](const platform::RecordingDevice::Texture& picture, int x, int y) {
            return &picture.pixels[(static_cast<size_t>(y) * picture.width + x) * 4];
        };
        const uint8_t* middle = texel(shadowPicture, shadowPicture.width / 2, shadowPicture.height / 2);
        EXPECT_NEAR(middle[3], 255.0 * (1.0 - std::pow(1.0 - 64.0 / 255.0, 12)), 1.5);
        EXPECT_EQ(middle[0] | middle[1] | middle[2], 0);
        EXPECT_EQ(texel(shadowPicture, 0, 0)[3], 0); // the corner lies outside every copy
        EXPECT_EQ(drawOnce({false, true}).size(), 1u); // the profile's shadows off

        // pointed two places away and invalid: the pointed shadow, the invalid colour, a fainter mark
        KarteKiv neighbour(11, 2, {88, 128});
        neighbour.setNextKarte(&card);
        neighbour.setGroupDistance(1, true);
        ASSERT_EQ(card.getGroupDistance(), 2);
        card.setValid(false, false);
        colours = drawOnce({true, true});
        ASSERT_EQ(colours.size(), 4u);
        EXPECT_EQ(colours[1], 0xFFFFFFFFu);
        EXPECT_EQ(colours[2], 0xC0FF0000u);
        EXPECT_EQ(colours[3], 0xAAFFFFFFu); // 1 - (2 - 1) / 3
        const platform::RecordingDevice::Texture& pointedShadow = device.textures.at(device.draws[0].texture);
        middle = texel(pointedShadow, pointedShadow.width / 2, pointedShadow.height / 2);
        EXPECT_NEAR(middle[3], 255.0 * (1.0 - std::pow(1.0 - 128.0 / 255.0, 12)), 1.5);
        // B, G, R, A: the face's colours times the pointed shadow's colour 102030
        EXPECT_GT(middle[2], 0);
        EXPECT_LE(middle[2], 0x10);
        EXPECT_LT(middle[2], middle[1]);
        EXPECT_LE(middle[1], 0x20);
        EXPECT_LT(middle[1], middle[0]);
        EXPECT_LE(middle[0], 0x30);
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
    }
    platform::setRenderDevice(nullptr);
}

// The pile's pixel test reads its underlay's outline as the underlay is
// drawn into the pile's rectangle: inside it hits, the rounded corners do
// not; the covered fraction stays the rectangle's, and without a card set
// the rectangle decides. The corner hit.
TEST(RommeDrawing, ThePilesPixelTestReadsItsUnderlaysOutline) {
    if (!std::filesystem::exists(CG_BINARY_DIR "/bin/romme/romme.gob"))
        GTEST_SKIP() << "built without data";
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    {
        CardSetInUse data;
        ASSERT_NE(data.set, nullptr);
        ASSERT_NE(data.set->getStapel(), nullptr);
        KartenstapelKiv pile({300, 300}, {88, 128});
        const IntRect b = pile.getBounds();
        const float cx = (b.left + b.right) / 2.0f, cy = (b.top + b.bottom) / 2.0f;
        auto at = [&](float x, float y) { return pile.hitTest({x, y, x + 1, y + 1}, true); };
        EXPECT_EQ(at(cx, cy), 1.0f);
        EXPECT_EQ(at(b.left + 0.1f * (b.right - b.left), cy), 1.0f);
        EXPECT_EQ(at(b.left + 1.0f, b.top + 1.0f), 0.0f) << "the rounded corner";
        EXPECT_EQ(at(b.right - 2.0f, b.bottom - 2.0f), 0.0f) << "the rounded corner";
        EXPECT_EQ(at(b.left - 5.0f, cy), 0.0f) << "beside the pile";
        const FloatBox half{static_cast<float>(b.left), static_cast<float>(b.top), cx,
                            static_cast<float>(b.bottom)};
        EXPECT_NEAR(pile.hitTest(half, false), 0.5f, 0.02f);
        StyleManagerKiv::instance().clear();
        EXPECT_EQ(at(b.left + 1.0f, b.top + 1.0f), 1.0f) << "no card set: the rectangle";
    }
    platform::setRenderDevice(nullptr);
}

// A card that grows or shrinks in flight passes a size a frame: its shadow is
// the one of the size it goes to, stretched over the card as it is, not a
// picture made, kept and put on the device for each size passed.
TEST(RommeDrawing, ACardChangingSizeInFlightKeepsOneShadowPicture) {
    if (!std::filesystem::exists(CG_BINARY_DIR "/bin/romme/romme.gob"))
        GTEST_SKIP() << "built without data";
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    {
        CardSetInUse data;
        ASSERT_NE(data.set, nullptr);
        XMLNode styles;
        ASSERT_TRUE(loadXMLNode(styles, L"<STYLES><STYLE NAME=\"S\"><KARTEN SHADOW_SAMPLES=\"6 4\" SHADOW_RINGS=\"2 3\" "
                                        L"SHADOW_COLOR=\"40000000 80102030\"/></STYLE></STYLES>", 1));
        StyleManagerKiv::instance().loadStyles(styles);
        D3DXSprite sprite;
        ASSERT_TRUE(sprite.OnCreateDevice());
        KarteKiv card(12, 2, {88, 128});
        card.setMoveTarget({100, 100}, 0);
        card.setFaceUpFlag(true);
        card.setMoveTarget({700, 500}, 1.0f);
        // The size changes over about a second of the way.
        card.setScaleTarget(0.6f, 1.0f / 720.0f);
        std::set<platform::TextureId> shadows;
        std::set<int> widths;
        for (int frame = 0; frame < 2000 && card.getScale(true) != card.getScale(false); ++frame) {
            card.update(0.02f);
            device.draws.clear();
            sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
            card.draw(sprite, {true, true});
            sprite.End();
            ASSERT_EQ(device.draws.size(), 2u);
            shadows.insert(device.draws[0].texture);
            const IntRect bounds = card.getBounds(true, false);
            widths.insert(bounds.right - bounds.left);
        }
        ASSERT_GT(widths.size(), 5u) << "the card did not change size";
        EXPECT_LE(shadows.size(), 2u) << "the size gone to, give or take a pixel of its place";
    }
    platform::setRenderDevice(nullptr);
}

// A table laid out anew draws its cards at new sizes, round after round: the
// shadows of sizes no longer drawn go after a while, their device textures
// with them, so that what a round holds does not add up over the rounds.
TEST(RommeDrawing, ShadowsOfSizesNoLongerDrawnAreLetGo) {
    if (!std::filesystem::exists(CG_BINARY_DIR "/bin/romme/romme.gob"))
        GTEST_SKIP() << "built without data";
    platform::RecordingDevice device;
    platform::setRenderDevice(&device);
    const uint32_t clockBefore = textureClock;
    {
        CardSetInUse data;
        ASSERT_NE(data.set, nullptr);
        D3DXSprite sprite;
        ASSERT_TRUE(sprite.OnCreateDevice());
        auto drawAt = [&](int width) {
            KarteKiv card(3, 1, {static_cast<float>(width), static_cast<float>(width) * 1.45f});
            card.setMoveTarget({200, 200}, 0);
            card.setFaceUpFlag(true);
            sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
            card.draw(sprite, {true, true});
            sprite.End();
            device.draws.clear();
        };
        drawAt(88);
        const size_t texturesWithOne = device.textures.size();
        const size_t picturesWithOne = pictureCensus().pictures;
        // Twenty layouts of a round, a tenth of a second apart.
        for (int width = 60; width < 80; ++width) {
            textureClock += 100;
            drawAt(width);
        }
        ASSERT_EQ(data.set->shadowPictureCount(), 21u);
        // Then only the hand's size is drawn, for a few seconds.
        for (uint32_t ms = 0; ms <= KartensetKiv::kShadowUnusedMs + 2000; ms += 500) {
            textureClock += 500;
            drawAt(88);
        }
        EXPECT_EQ(data.set->shadowPictureCount(), 1u);
        EXPECT_EQ(pictureCensus().pictures, picturesWithOne);
        EXPECT_EQ(device.textures.size(), texturesWithOne);
    }
    textureClock = clockBefore;
    platform::setRenderDevice(nullptr);
}

namespace {

// One card of the first set on the GL device, drawn over the table's green.
class CardOnScreen : public ::testing::Test {
protected:
    static constexpr int kWidth = 320, kHeight = 240;
    static constexpr uint32_t kFelt = 0xFF2F6A3Cu;

    static void SetUpTestSuite() { TestGL::openOffscreenGL("card shadow", kWidth, kHeight, window, device); }

    void SetUp() override {
        if (!std::filesystem::exists(CG_BINARY_DIR "/bin/romme/romme.gob")) GTEST_SKIP() << "built without data";
        ASSERT_NE(device, nullptr) << "no GL device";
        TestGL::useDevice(device, kWidth, kHeight);
    }
    void TearDown() override { platform::setRenderDevice(nullptr); }

    template <class Drawing>
    static std::vector<uint8_t> frame(D3DXSprite& sprite, const Drawing& drawing) {
        device->clear(platform::CLEAR_TARGET, kFelt, 1.0f, 0);
        sprite.Begin(D3DXSPRITE_ALPHABLEND, nullptr);
        drawing();
        sprite.End();
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(device->readPixels(pixels));
        return pixels;
    }

    // Darkening of a pixel against the bare felt (green channel, 0..255).
    static int darkening(const std::vector<uint8_t>& pixels, int x, int y) {
        return 0x6A - pixels[(static_cast<size_t>(y) * kWidth + x) * 4 + 1];
    }

    static inline SDL_Window* window = nullptr;
    static inline platform::RenderDevice* device = nullptr;
};

} // namespace

// The shadow drawn as one picture against the copies of the face it stands
// for, each drawn on its own in the shadow's colour: the same soft edge in
// the same place, for the shipped styles' two kinds of shadow, a card at the
// table's sizes and turned.
TEST_F(CardOnScreen, AShadowLooksLikeItsCopiesDrawnOneByOne) {
    CardSetInUse data;
    ASSERT_NE(data.set, nullptr);
    StyleManagerKiv& registry = StyleManagerKiv::instance();
    XMLNode styles;
    ASSERT_TRUE(loadXMLNode(styles, L"data\\Styles.sty", 0));
    registry.loadStyles(styles);
    D3DXSprite sprite;
    ASSERT_TRUE(sprite.OnCreateDevice());

    struct Case {
        const wchar_t* style;
        float scale;
        float angle;
        bool pointed;
    };
    const Case cases[] = {{L"Klassisch", 1.0f, 0.0f, false},  {L"Klassisch", 1.15f, 0.0f, false},
                          {L"Klassisch", 1.0f, 7.0f, false},  {L"Fächer", 1.0f, 0.0f, true},
                          {L"Fächer", 1.15f, -4.0f, true},    {L"Schwebend", 1.25f, 3.0f, true}};
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << "style " << std::string(test.style, test.style + wcslen(test.style))
                                        << ", scale " << test.scale << ", angle " << test.angle
                                        << (test.pointed ? ", pointed" : ""));
        int index = -1;
        for (size_t i = 0; i < registry.getStyles().size(); ++i)
            if (registry.getStyles()[i]->getName() == test.style) index = static_cast<int>(i);
        ASSERT_GE(index, 0);
        registry.setStyle(index);
        const StyleKiv& style = registry.style();

        KarteKiv card(5, 1, {88, 128});
        KarteKiv neighbour(4, 1, {88, 128});
        card.setFaceUpFlag(true);
        card.setScaleTarget(test.scale, 0);
        card.setRotationTarget(test.angle, 0);
        card.setMoveTarget({kWidth / 2.0f, kHeight / 2.0f}, 0);
        if (test.pointed) {
            neighbour.setNextKarte(&card);
            neighbour.setGroupDistance(1, true);
        }
        const int kind = card.getGroupDistance() != 0 ? 1 : 0;
        ASSERT_EQ(kind, test.pointed ? 1 : 0);

        Texture2D* face = data.set->getFace(5, 1, true);
        ASSERT_NE(face, nullptr);
        const IntRect bounds = card.getBounds(true, false);
        const float angle = card.getRotation(true) + static_cast<float>(card.getWobble());
        auto place = [&](float dx, float dy, D3DCOLOR colour) {
            const SpritePlacement placement(FloatRect(bounds.left + dx, bounds.top + dy, bounds.right + dx,
                                                      bounds.bottom + dy),
                                            angle, D3DXVECTOR2(0.5f, 0.5f), PIVOT_RELATIVE);
            const unsigned mode = SDP_SCALE;
            sprite.DrawTexturePlaced(face, nullptr, &placement, &mode, &mode, &colour);
        };
        const D3DXCOLOR tint = style.shadowColor[kind];
        const D3DCOLOR tintArgb = static_cast<D3DCOLOR>(std::lround(tint.a * 255.0f)) << 24 |
                                  static_cast<D3DCOLOR>(std::lround(tint.r * 255.0f)) << 16 |
                                  static_cast<D3DCOLOR>(std::lround(tint.g * 255.0f)) << 8 |
                                  static_cast<D3DCOLOR>(std::lround(tint.b * 255.0f));
        const std::vector<uint8_t> copies = frame(sprite, [&] {
            const int samples = style.shadowSamples[kind], rings = style.shadowRings[kind];
            for (int s = 0; s < samples; ++s)
                for (int r = 1; r <= rings; ++r) {
                    const double around = 2.0 * 3.14159265358979 * s / samples;
                    const double radius = style.shadowBlur[kind] * r / rings;
                    place(static_cast<float>(radius * std::sin(around)) + style.shadowDist[kind].x,
                          static_cast<float>(radius * std::cos(around)) + style.shadowDist[kind].y, tintArgb);
                }
            card.draw(sprite, {false, true});
        });
        const std::vector<uint8_t> once = frame(sprite, [&] { card.draw(sprite, {true, true}); });
        const std::vector<uint8_t> bare = frame(sprite, [&] { card.draw(sprite, {false, true}); });
        ASSERT_EQ(copies.size(), once.size());
        ASSERT_EQ(copies.size(), bare.size());

        int largest = 0;
        size_t total = 0, shaded = 0;
        for (size_t i = 0; i < copies.size(); ++i) {
            const int difference = std::abs(copies[i] - once[i]);
            largest = std::max(largest, difference);
            total += static_cast<size_t>(difference);
        }
        for (size_t i = 1; i < once.size(); i += 4) shaded += once[i] + 12 < bare[i] ? 1 : 0;
        ASSERT_GT(shaded, 200u) << "no shadow to see";
        EXPECT_LE(largest, 24) << "a shadow pixel far from its copies";
        // Rounding: the copies round at each blend, the picture once.
        EXPECT_LE(static_cast<double>(total) / (3.0 * shaded), 4.0) << "of " << shaded << " shaded pixels";

        // Where a user sees it: beside the right and below the bottom edge of
        // an upright card, fading out over a few pixels; never above or left.
        if (test.angle == 0.0f) {
            const int middleY = (bounds.top + bounds.bottom) / 2, middleX = (bounds.left + bounds.right) / 2;
            std::vector<int> rightward, downward;
            for (int step = 0; step < 16; ++step) {
                rightward.push_back(darkening(once, bounds.right + step, middleY));
                downward.push_back(darkening(once, middleX, bounds.bottom + step));
            }
            for (const std::vector<int>* edge : {&rightward, &downward}) {
                EXPECT_GT((*edge)[0], 20) << "no shadow along the edge";
                EXPECT_LE(edge->back(), 1) << "the shadow reaches too far";
                std::set<int> softLevels;
                for (size_t i = 1; i < edge->size(); ++i) {
                    EXPECT_LE((*edge)[i], (*edge)[i - 1] + 1) << "the shadow darkens outward at " << i;
                    if ((*edge)[i] > 2 && (*edge)[i] < (*edge)[0] - 2) softLevels.insert((*edge)[i]);
                }
                EXPECT_GE(softLevels.size(), 2u) << "a hard shadow edge";
            }
            for (int step = 1; step < 6; ++step) {
                EXPECT_LE(std::abs(darkening(once, bounds.left - step, middleY)), 1) << "shadow left of the card";
                EXPECT_LE(std::abs(darkening(once, middleX, bounds.top - step)), 1) << "shadow above the card";
            }
        }
        neighbour.setNextKarte(nullptr);
    }
}
