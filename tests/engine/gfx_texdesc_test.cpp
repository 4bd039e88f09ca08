// Texture descriptions: folder listings, includes, aliases, groups, pickable textures,
// atlases, region lookup, damaged YAML, and the groups the menu manager fills.

#include "gfx/TovTexture.h"
#include "gfx/TovTextureDescription.h"
#include "gfx_fixture.h"
#include "gui/TovMenu.h"
#include "gui/TovMenuManager.h"
#include "gui/TovWindow.h"

#include <algorithm>
#include <memory>

using namespace TovEngine;

namespace {

// Several entries are wrong on purpose, and each feeds a check further down: an alias that names
// an existing texture, an alias to a file that isn't there, the group TG_A given twice, and atlas
// rects with letters or only three numbers. Changing an entry usually means changing the matching
// expectation.
const char* kMain = R"(Includes: [textures/extra.yaml, textures/broken.yaml, textures/missing.yaml]
TextureDirectory: textures/cards
SearchSubdirectoriesRecursively: true
TextureAliases:
  ACE: herz/ass.png
  back.png: atlas.png
  ACE2: herz/ass.png
  NOPE: missing.png
TextureGroups:
  TG_A: [herz/ass.png, ACE, back.png, unknown]
  TG_EMPTY: [unknown]
  TG_A: [atlas.png]
PickableTextures: [ACE]
TextureAtlases:
  ATLAS1:
    Texture: atlas.png
    Rects:
      R1: [0, 0, 16, 16]
      INV: [10, 20, 5, 40]
      ACE: [0, 0, 1, 1]
      BAD: [a, b, c, d]
      SHORT: [1, 2, 3]
)";

// Read through the Includes line of the main text. Its own TextureDirectory must not displace the
// main one, since back.png is still expected from textures/cards. BACK names a texture that only
// the main folder lists, and ATLAS2 refers to its texture by that alias. R1 repeats a rect name of
// ATLAS1, to see which of the two atlases keeps it.
const char* kExtra = R"(TextureDirectory: elsewhere
TextureAliases:
  BACK: back.png
TextureAtlases:
  ATLAS2:
    Texture: BACK
    Rects:
      R1: [1, 1, 2, 2]
      R2: [0, 0, 4, 4]
)";

class GfxTextureDescription : public gfxtest::SdlFixture {
protected:
    void SetUp() override {
        SdlFixture::SetUp();
        archive = gfxtest::tempPath("desc.gob");
        gfxtest::writeGob(archive, {
                                       {"textures/cards/herz/ass.png", gfxtest::pngBytes(20, 10, 0xFF0000FF)},
                                       {"textures/cards/back.png", gfxtest::pngBytes(8, 8, 0x00FF00FF)},
                                       {"textures/cards/atlas.png", gfxtest::pngBytes(64, 32, 0x0000FFFF)},
                                       {"textures/sheet.yaml", kMain},
                                       {"textures/extra.yaml", kExtra},
                                       {"textures/broken.yaml", "TextureAliases: {[: oops"},
                                   });
        files = std::make_unique<TovFileSystem>();
        // Folder contents come from this index, where a leading "]" marks a folder. notes.txt is
        // listed so that the tests can show it is not taken for a texture. The YAML files are only
        // in the archive and are opened by their path.
        files->parseAssetIndex("]textures/cards\ntextures/cards/herz/ass.png\ntextures/cards/back.png\n"
                               "textures/cards/atlas.png\ntextures/cards/notes.txt\n");
        ASSERT_TRUE(files->openGobArchive(archive));
    }
    // The managers are locals of the test bodies, so they are already gone here; they were given
    // plain pointers to the file system and the renderer, which must outlive them. The file system
    // goes before the archive it opened is deleted.
    void beforeRendererGoes() override {
        files.reset();
        std::remove(archive.c_str());
    }

    std::string archive;
    std::unique_ptr<TovFileSystem> files;
};

// An absent group and an empty one both come back as an empty list, so a test that must tell them
// apart also asks hasTextureGroup.
std::vector<std::string> groupOf(const TovTextureManager& m, const std::string& g) {
    const auto* list = m.textureGroup(g);
    return list ? *list : std::vector<std::string>{};
}

} // namespace

TEST_F(GfxTextureDescription, ListsFolderRecursivelyOrNot) {
    struct { bool recursive; std::vector<std::string> names; } cases[] = {
        {true, {"herz/ass.png", "back.png", "atlas.png"}},
        {false, {"back.png", "atlas.png"}},
    };
    for (const auto& c : cases) {
        // The directory ends in a slash here but not in the main description; texture names must
        // come out relative to the folder either way, "back.png" and not "/back.png".
        std::string text = std::string("TextureDirectory: textures/cards/\nSearchSubdirectoriesRecursively: ") +
                           (c.recursive ? "true" : "false") + "\n";
        // With an empty file name the description is taken from the text in the last argument, so
        // no YAML file has to be in the archive.
        TovTextureManager m(files.get(), renderer, "", text);
        EXPECT_EQ(m.textureCount(), c.names.size());
        for (const auto& n : c.names) EXPECT_NE(m.findTexture(n), nullptr) << n;
        EXPECT_EQ(m.findTexture("notes.txt"), nullptr);
    }
}

TEST_F(GfxTextureDescription, AliasesGroupsPickableAndAtlases) {
    TovTextureManager m(files.get(), renderer, "textures/sheet.yaml");
    TovTexture* ace = m.findTexture("herz/ass.png");
    TovTexture* back = m.findTexture("back.png");
    TovTexture* atlas = m.findTexture("atlas.png");
    ASSERT_TRUE(ace && back && atlas);
    EXPECT_EQ(ace->getRect(), TovRect(0, 0, 20, 10)); // probed, not decoded
    EXPECT_FALSE(ace->isCreated());

    // Aliases: an alias named like a texture is refused; a second alias is taken and becomes the texture's.
    EXPECT_EQ(m.findTexture("ACE"), ace);
    EXPECT_EQ(m.findTexture("ACE2"), ace);
    // A texture remembers one alias, the last one taken, while lookup goes on answering to both
    // ACE and ACE2.
    EXPECT_EQ(ace->getAlias(), "ACE2");
    EXPECT_EQ(m.findTexture("NOPE"), nullptr);
    EXPECT_EQ(m.findTexture("BACK"), back); // from the include

    // Groups: one entry per texture, name or alias; the first definition stays; empty groups don't exist.
    EXPECT_EQ(groupOf(m, "TG_A"), (std::vector<std::string>{"herz/ass.png", "back.png"}));
    EXPECT_FALSE(m.hasTextureGroup("TG_EMPTY"));

    // PickableTextures names the alias ACE, and the flag has to land on the texture behind it.
    EXPECT_TRUE(ace->getKeepSurface());
    EXPECT_FALSE(back->getKeepSurface());

    // Atlases: rects named like aliases or another atlas's rect are refused, bad ones skipped.
    const auto& atlases = m.atlases();
    ASSERT_EQ(atlases.count("ATLAS1"), 1u);
    ASSERT_EQ(atlases.count("ATLAS2"), 1u);
    const TovTextureAtlas& a1 = atlases.at("ATLAS1");
    const TovTextureAtlas& a2 = atlases.at("ATLAS2");
    EXPECT_EQ(a1.texture, atlas);
    EXPECT_EQ(a2.texture, back);
    EXPECT_TRUE(a1.hasRegion("R1"));
    EXPECT_FALSE(a1.hasRegion("ACE"));
    EXPECT_FALSE(a1.hasRegion("BAD"));
    EXPECT_FALSE(a1.hasRegion("SHORT"));
    EXPECT_FALSE(a2.hasRegion("R1"));
    EXPECT_TRUE(a2.hasRegion("R2"));
    // The rect is given as left 10, top 20, right 5, bottom 40. A right edge before the left one
    // is raised to it, not swapped with it, so the region stays but is 0 wide.
    EXPECT_EQ(a1.regions.at("INV").rect, TovRect(10, 20, 10, 40));

    // Region lookup: texture name, alias (remembered), atlas rect.
    TovTextureRegion* r = m.findRegion("ACE", true);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->texture, ace);
    // The region keeps the name it was asked for, ACE, although the texture's own alias is by now
    // ACE2.
    EXPECT_EQ(r->getLookupName(), "ACE");
    TovTextureRegion* r2 = m.findRegion("R2");
    ASSERT_NE(r2, nullptr);
    // R2 leads through two steps: ATLAS2 names its texture as BACK, and BACK is the alias of
    // back.png.
    EXPECT_EQ(r2->texture, back);
    EXPECT_EQ(r2->rect, TovRect(0, 0, 4, 4));
    EXPECT_EQ(m.findRegion("nothing"), nullptr);
}

TEST_F(GfxTextureDescription, GroupsLoadAndUnload) {
    TovTextureManager m(files.get(), renderer, "textures/sheet.yaml");
    TovTexture* ace = m.findTexture("ACE");
    TovTexture* atlas = m.findTexture("atlas.png");
    m.loadTextureGroup("TG_A");
    // Loading a group nobody declared must do nothing, so callers need not check first.
    m.loadTextureGroup("TG_UNKNOWN");
    EXPECT_TRUE(ace->isReady());
    EXPECT_NE(ace->getSurface(), nullptr); // pickable keeps its pixels
    EXPECT_TRUE(m.findTexture("back.png")->isReady());
    // Only the second TG_A entry in the description lists atlas.png. It staying unloaded confirms
    // that the duplicate was not merged in.
    EXPECT_FALSE(atlas->isReady());

    m.addToTextureGroup("TG_A", "R1"); // the atlas rect's texture joins
    m.addToTextureGroup("TG_A", "ACE"); // already in
    m.addToTextureGroup("TG_NONE", "R1");
    EXPECT_EQ(groupOf(m, "TG_A"), (std::vector<std::string>{"herz/ass.png", "back.png", "atlas.png"}));
    // Joining a group does not load a texture; the group has to be loaded again, with two of its
    // three members ready already.
    m.loadTextureGroup("TG_A");
    EXPECT_TRUE(atlas->isReady());

    std::vector<TovTexture*> loaded;
    m.collectLoadedTextures(loaded);
    EXPECT_EQ(loaded.size(), 3u);
    m.unloadTextureGroup("TG_A");
    EXPECT_FALSE(ace->isReady());
    m.clearTextureGroup("TG_A");
    // Clearing empties the list but keeps the group declared, unlike TG_EMPTY, which never came to
    // exist because nothing in it could be resolved.
    EXPECT_TRUE(m.hasTextureGroup("TG_A"));
    EXPECT_TRUE(groupOf(m, "TG_A").empty());
}

TEST_F(GfxTextureDescription, NamesAndRenderTargets) {
    TovTextureManager m(files.get(), renderer, "textures/sheet.yaml");
    // Names share one space: a texture name is refused if an atlas rect has it, and the alias in
    // the second argument is checked as well. An empty name is never free.
    EXPECT_FALSE(m.isNameFree("R1", ""));
    EXPECT_FALSE(m.isNameFree("x", "ACE"));
    EXPECT_FALSE(m.isNameFree("", ""));
    EXPECT_FALSE(m.createRenderTargetTexture("back.png", "", 4, 4));
    EXPECT_TRUE(m.createRenderTargetTexture("RT", "RT_ALIAS", 4, 4));
    EXPECT_EQ(m.findTexture("RT_ALIAS"), m.findTexture("RT"));

    const std::string prefix = "render texture__generated__ID_";
    std::string name = m.generateName("render texture");
    // Without this the loop below could pass on an empty suffix, having checked no character.
    ASSERT_GT(name.size(), prefix.size());
    EXPECT_EQ(name.compare(0, prefix.size(), prefix), 0);
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        EXPECT_GE(name[i], '!');
        EXPECT_LE(name[i], '}');
    }
}

TEST_F(GfxTextureDescription, DamagedDescriptionsLoadWhatTheyCan) {
    // "textures" is the number expected from the folder, and "alias" tells whether X can be looked
    // up. An unreadable recursion flag counts as false, hence 2 textures and not 3, and the
    // aliases after the faulty group entry are still read. In the last case X is an atlas rect,
    // found even though its atlas names a texture that doesn't exist.
    struct { const char* what; const char* text; size_t textures; bool alias; } cases[] = {
        {"not yaml", "TextureDirectory: [unclosed", 0, false},
        {"not a map", "- a\n- b\n", 0, false},
        {"directory not a scalar", "TextureDirectory: [a, b]\nTextureAliases: {X: back.png}\n", 0, false},
        {"missing directory", "TextureDirectory: nowhere\nTextureAliases: {X: back.png}\n", 0, false},
        {"bad bool and bad group", "TextureDirectory: textures/cards\nSearchSubdirectoriesRecursively: maybe\n"
                                   "TextureGroups: 5\nTextureAliases: {X: back.png}\n", 2, true},
        {"atlas without rects before a good one", "TextureDirectory: textures/cards\nTextureAtlases:\n"
                                                  "  A0: {Texture: back.png}\n  A1: {Texture: nope, Rects: {X: [0, 0, 1, 1]}}\n", 2, true},
    };
    for (const auto& c : cases) {
        TovTextureManager m(files.get(), renderer, "", c.text);
        EXPECT_EQ(m.textureCount(), c.textures) << c.what;
        EXPECT_EQ(m.findRegion("X") != nullptr, c.alias) << c.what;
    }
    TovTextureManager missing(files.get(), renderer, "textures/none.yaml");
    EXPECT_EQ(missing.textureCount(), 0u);
}

// The menu manager gathers each menu's pictures in the group "TG_" + menu name: a group
// the description declares keeps its textures and gets the menu's, a menu the
// description names no group for gets one; each texture once, whatever its name.
TEST_F(GfxTextureDescription, MenusGatherTheirPicturesInAGroupEach) {
    TovTextureManager m(files.get(), renderer, "textures/sheet.yaml");
    // Sorted because these checks fix which textures a group holds, not the order in which the
    // windows were visited.
    auto sorted = [&](const std::string& g) {
        std::vector<std::string> v = groupOf(m, g);
        std::sort(v.begin(), v.end());
        return v;
    };
    // Builds a window whose two designs both draw the given regions. The layer counter runs on
    // across the designs: for R2 and ACE2, "normal" gets layer0 and layer1, "pressed" layer2 and
    // layer3. Each texture therefore turns up at least twice and must still be gathered once.
    auto windowDrawing = [&](const std::string& name, std::vector<const char*> regions) {
        auto* w = new TovWindow(name);
        int i = 0;
        for (const char* design : {"normal", "pressed"}) {
            TovWindowDesign d;
            for (const char* r : regions)
                if (TovTextureRegion* region = m.findRegion(r, true))
                    d.layers["layer" + std::to_string(i++)] = *region;
            w->addDesign(d, design);
        }
        w->setDesign("normal");
        return w;
    };
    TovMenuManager menus;
    struct MenuCase {
        const char* name;
        std::vector<const char*> rootRegions, childRegions;
    };
    // A draws atlas.png through R1 and herz/ass.png through ACE; back.png is in its group only by
    // declaration. MENU_OPTIONS reaches back.png through R2, herz/ass.png through ACE2 and, in the
    // child window, atlas.png through R1. So both groups end with the same three names.
    const MenuCase cases[] = {{"A", {"R1"}, {"ACE"}},                // declared as TG_A
                              {"MENU_OPTIONS", {"R2", "ACE2"}, {"R1"}}, // declared nowhere
                              {"MENU_EMPTY", {}, {}}};
    for (const MenuCase& c : cases) {
        auto* menu = new TovMenu(c.name);
        ASSERT_TRUE(menus.addMenu(menu));
        TovWindow* root = windowDrawing(std::string("WND_") + c.name, c.rootRegions);
        // Part of the pictures hang on a child window, so the gathering has to go down the window
        // tree and not stop at the root.
        root->addChild(windowDrawing(std::string("CHILD_") + c.name, c.childRegions));
        menu->bindRootWindow(root);
    }
    EXPECT_FALSE(m.hasTextureGroup("TG_MENU_OPTIONS"));
    menus.buildTextureGroups(&m);

    EXPECT_EQ(sorted("TG_A"), (std::vector<std::string>{"atlas.png", "back.png", "herz/ass.png"}));
    ASSERT_TRUE(m.hasTextureGroup("TG_MENU_OPTIONS"));
    EXPECT_EQ(sorted("TG_MENU_OPTIONS"), (std::vector<std::string>{"atlas.png", "back.png", "herz/ass.png"}));
    // A menu without pictures still gets its group, so loading by menu name finds one; a
    // description's empty group is dropped instead.
    EXPECT_TRUE(m.hasTextureGroup("TG_MENU_EMPTY"));
    EXPECT_TRUE(groupOf(m, "TG_MENU_EMPTY").empty());

    // The new group loads and releases its menu's pictures as a declared one does.
    m.loadTextureGroup("TG_MENU_OPTIONS");
    EXPECT_TRUE(m.findTexture("atlas.png")->isReady());
    EXPECT_TRUE(m.findTexture("back.png")->isReady());
    m.unloadTextureGroup("TG_MENU_OPTIONS");
    EXPECT_FALSE(m.findTexture("atlas.png")->isReady());

    // A second run adds nothing twice.
    menus.buildTextureGroups(&m);
    EXPECT_EQ(groupOf(m, "TG_MENU_OPTIONS").size(), 3u);
}
