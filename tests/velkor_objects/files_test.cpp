// Object files: the loader's lists and phases, both file encodings, and the
// save commands read back into a fresh object manager and scene graph.

#include "Files.h"
#include "objects_test_support.h"

#include <algorithm>
#include <set>

using namespace ObjectsTest;

namespace {

// The save tests share one path: buildScene fills the world, snapshot copies it into plain values,
// a save command writes a file, reloadFresh starts over from that file, and expectSameWorld
// compares the two snapshots. Names that a test still needs after reloadFresh are copied out
// before it.
class FilesTest : public ObjectsFixture {
protected:
    // The scene the save tests write: two sources in the graph, instances of
    // each, one instance taken out of the graph.
    void buildScene() {
        writeBytes("scene.xml",
                   "<OBJEKTE>"
                   "<OBJEKT NAME=\"Fels\" TYPE=\"TESTBOX\"><BASE_DATA ALPHA=\"0.5\" PRIORITY=\"3\">"
                   "<POSITION X=\"1\"/><LIGHT_PARAMS LIGHT_TYPE=\"2\"><LIGHT_ATTACH NAME=\"l\" LIGHT_ON=\"19 1\"/>"
                   "</LIGHT_PARAMS></BASE_DATA></OBJEKT>"
                   "<OBJEKT NAME=\"Baum\" TYPE=\"TESTBOX\"><BASE_DATA><SCALE X=\"2\" Y=\"2\" Z=\"2\"/></BASE_DATA>"
                   "</OBJEKT>"
                   "<OBJEKT NAME=\"Haus\" TYPE=\"FIXED\"><BASE_DATA INSERT_IN_SCENEGRAPH=\"0\"/></OBJEKT>"
                   "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"Fels\"/><INSTANZEN>"
                   "<INSTANZ><POSITION X=\"10\"/></INSTANZ><INSTANZ><POSITION X=\"20\"/><ROTATION YAW=\"90\"/>"
                   "</INSTANZ><INSTANZ><POSITION X=\"30\"/></INSTANZ></INSTANZEN></OBJEKT_ANORDNUNG>"
                   "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"Baum\"/><RANDOM ANZAHL=\"2\"><MAXPOS X=\"5\" Z=\"5\"/>"
                   "</RANDOM></OBJEKT_ANORDNUNG>"
                   "</OBJEKTE>");
        // Three sources (Fels, Baum, Haus), three placed instances of Fels and two random ones of
        // Baum make eight objects.
        ASSERT_EQ(load("scene.xml"), L"8 Objekte geladen");
        rock = manager().findObjekt(L"Fels");
        // The table holds the instances alone. Fels itself is not in it, so three placements give
        // three entries.
        ASSERT_EQ(rock->instanceTable().size(), 3u);
        // The third instance leaves the graph but stays an object of the manager. That gives the
        // visible-only saves something to leave out, while the saves by source still count it.
        hidden = rock->instanceTable().entries()[2].second;
        graph().removeObjekt(hidden, true);
    }

    struct Snapshot {
        std::wstring name;
        std::wstring typeName;
        D3DXVECTOR3 position, scale;
        D3DXVECTOR4 rotation;
        bool inGraph;
        float alpha;
        int priority;
        uint32_t lightType;
        size_t lights;
        std::wstring root;
    };
    // Values are copied rather than pointers kept, because the snapshot taken before a save is
    // compared after the object system has been rebuilt.
    static std::vector<Snapshot> snapshot() {
        std::vector<Snapshot> out;
        std::vector<BaseObjekt*> all;
        manager().collectObjekte(L"", all);
        for (BaseObjekt* o : all) {
            const D3DXQUATERNION& q = o->getRotation();
            BaseObjekt* root = o->getInstanceRoot();
            // The type is reduced to fixed or not fixed. The root name is filled in for instances
            // only, so an object that is its own root is recorded like one without a root.
            out.push_back({o->getName(), dynamic_cast<FixedObjekt*>(o) ? L"fixed" : L"box", o->getPosition(),
                           o->getScale(), {q.x, q.y, q.z, q.w}, graph().contains(o), o->getAlpha(),
                           o->getPriority(), o->getLightType(), o->getLightAttachPoints().size(),
                           root && root != o ? root->getName() : L""});
        }
        return out;
    }
    // Instances carry new ids in their names: compare them by transform.
    static void expectSameWorld(std::vector<Snapshot> before, std::vector<Snapshot> after) {
        // The key replaces an instance's generated name with its root's name and lets the
        // transform tell siblings apart: the Fels instances at x 10 and x 20 sort as Fels/10 and
        // Fels/20 whatever ids they carry. Two instances with the same root, x, z and rotation y
        // would tie, so test scenes need distinct placements.
        auto key = [](const Snapshot& s) {
            const bool instance = s.name.find(L"_INSTANZ_") != std::wstring::npos;
            return std::make_tuple(instance ? s.root : s.name, s.position.x, s.position.z, s.rotation.y);
        };
        auto order = [&](const Snapshot& a, const Snapshot& b) { return key(a) < key(b); };
        std::sort(before.begin(), before.end(), order);
        std::sort(after.begin(), after.end(), order);
        // The loop below indexes both lists with the size of the first, so a difference in size
        // has to stop the comparison here.
        ASSERT_EQ(before.size(), after.size());
        for (size_t i = 0; i < before.size(); ++i) {
            const Snapshot& a = before[i];
            const Snapshot& b = after[i];
            // Names the object in the message of any failure below, since the index after sorting
            // says little. Narrowing the name character by character suits the plain ASCII names
            // of this scene.
            SCOPED_TRACE(std::string(a.name.begin(), a.name.end()));
            EXPECT_EQ(a.typeName, b.typeName);
            EXPECT_TRUE(near(a.position, b.position, 1e-3f));
            EXPECT_TRUE(near(a.scale, b.scale, 1e-3f));
            EXPECT_NEAR(a.rotation.x, b.rotation.x, 1e-4);
            EXPECT_NEAR(a.rotation.y, b.rotation.y, 1e-4);
            EXPECT_NEAR(a.rotation.w, b.rotation.w, 1e-4);
            EXPECT_EQ(a.inGraph, b.inGraph);
            // Alpha is compared exactly, unlike the transforms: the 0.5 used in the scene has an
            // exact binary form and survives being written as text.
            EXPECT_EQ(a.alpha, b.alpha);
            EXPECT_EQ(a.priority, b.priority);
            EXPECT_EQ(a.lightType, b.lightType);
            EXPECT_EQ(a.lights, b.lights);
            EXPECT_EQ(a.root, b.root);
        }
    }
    // Works on its own copy, so calls can be nested to drop several names and the caller's list
    // stays whole. A name that is not in the list changes nothing.
    static std::vector<Snapshot> without(std::vector<Snapshot> all, const std::wstring& name) {
        all.erase(std::remove_if(all.begin(), all.end(), [&](const Snapshot& s) { return s.name == name; }), all.end());
        return all;
    }
    // Files load in the order given, which matters when one refers to objects of another:
    // arrangements name their sources, so the sources' file goes first.
    void reloadFresh(const std::vector<std::string>& files) {
        engine().rebuildObjectSystemForTests();
        for (const std::string& file : files) EXPECT_NE(load(file), L"") << file;
    }

    // Both are set by buildScene and belong to the scene it loaded. They stay null in tests that
    // don't call it and must not be used after reloadFresh.
    BaseObjekt* rock = nullptr;
    BaseObjekt* hidden = nullptr;
};

// Writes the byte order mark FF FE and then each character low byte first, so ü (U+00FC) becomes
// FC 00. Only the low 16 bits of a character are kept, which is enough for the text used here.
std::string utf16File(const std::wstring& text) {
    std::string bytes = "\xFF\xFE";
    for (wchar_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return bytes;
}

} // namespace

TEST_F(FilesTest, LoaderListsPhasesAndTypeWords) {
    // The log is shared by all phased objects, so entries from earlier loads would spoil the exact
    // comparison below.
    PhasedObjekt::log().clear();
    writeBytes("lists.xml",
               "<WELT><OBJEKT NAME=\"s\" TYPE=\"PHASED\"/>"
               "<OBJEKT NAME=\"a\"><BASE_DATA INSERT_IN_SCENEGRAPH=\"0\"/></OBJEKT>"
               "<OBJEKT NAME=\"b\"/><OBJEKT NAME=\"c\"/><OBJEKT NAME=\"d\"/>"
               "<OBJEKT NAME=\"e\"><BASE_DATA INSERT_IN_SCENEGRAPH=\"0\"/></OBJEKT>"
               "<OBJEKT NAME=\"h\" TYPE=\"PHASED\"/><OBJEKT NAME=\"d\" TYPE=\"FIXED\"/>"
               "<OBJEKT NAME=\"low\" TYPE=\"fixed\"/><OBJEKT NAME=\"up\" TYPE=\"FIXED\"/>"
               "<ADD_2_SCENEGRAPH>\"|a|\" \"|b|\"</ADD_2_SCENEGRAPH>"
               "<DONTADD_2_SCENEGRAPH>\"|b|\" \"|c|\"</DONTADD_2_SCENEGRAPH>"
               "<ADD_2_SCENEGRAPH>\"|e|\"</ADD_2_SCENEGRAPH>"
               "<CREATE_PHYSX>\"|a|\"</CREATE_PHYSX></WELT>");
    // The file has ten OBJEKT elements, but the second "d" repeats a name and is not counted.
    EXPECT_EQ(load("lists.xml"), L"9 Objekte geladen");
    // The rows pin down which setting wins. "a" is added by the list despite its own flag, "b"
    // stands in both lists and is added, "c" is only in the list against adding, and "d" and "s"
    // follow the default. "e" is named only in a second ADD_2_SCENEGRAPH element, which has no
    // effect, so its own flag holds.
    const struct {
        const wchar_t* name;
        bool inGraph;
    } rows[] = {{L"a", true}, {L"b", true}, {L"c", false}, {L"d", true}, {L"e", false}, {L"s", true}};
    for (const auto& row : rows) EXPECT_EQ(graph().contains(manager().findObjekt(row.name)), row.inGraph) << row.name;
    // Phases run across the whole file: both objects finish phase 0 before either enters phase 1,
    // and within a phase they keep file order.
    EXPECT_EQ(PhasedObjekt::log(), (std::vector<std::wstring>{L"s:0", L"h:0", L"s:1", L"h:1"}));
    EXPECT_EQ(dynamic_cast<FixedObjekt*>(manager().findObjekt(L"d")), nullptr); // the first "d" stays
    // Type words are case-sensitive: "fixed" still yields an object, but not a FixedObjekt.
    EXPECT_EQ(dynamic_cast<FixedObjekt*>(manager().findObjekt(L"low")), nullptr);
    EXPECT_NE(dynamic_cast<FixedObjekt*>(manager().findObjekt(L"up")), nullptr);
    const std::vector<BaseObjekt*> loaded = manager().getLastLoaded();
    ASSERT_EQ(loaded.size(), 9u);
    EXPECT_EQ(loaded.front()->getName(), L"s");
}

TEST_F(FilesTest, BothEncodingsLoad) {
    writeBytes("utf16.xml", utf16File(L"<OBJEKTE><OBJEKT NAME=\"Brücke\"/></OBJEKTE>"));
    // The literal is split after \xFC because a hex escape takes every hex digit that follows, and
    // the "c" of "cke2" would be read as part of it.
    writeBytes("latin1.xml", "<OBJEKTE><OBJEKT NAME=\"Br\xFC" "cke2\"/></OBJEKTE>");
    EXPECT_EQ(load("utf16.xml"), L"1 Objekte geladen");
    EXPECT_EQ(load("latin1.xml"), L"1 Objekte geladen");
    EXPECT_NE(manager().findObjekt(L"Brücke"), nullptr);
    EXPECT_NE(manager().findObjekt(L"Brücke2"), nullptr);
    // The length is passed explicitly because the text contains zero bytes, at which a plain C
    // string would end. The six bytes are the mark and the two characters "<O", a tag that breaks
    // off.
    writeBytes("broken.xml", std::string("\xFF\xFE<\x00O\x00", 6));
    const std::wstring reply = load("broken.xml");
    EXPECT_TRUE(reply.empty() || reply == L"0 Objekte geladen") << std::string(reply.begin(), reply.end());
    // The two objects loaded above are still there and the broken file has added none.
    EXPECT_EQ(manager().size(), 2u);
}

TEST_F(FilesTest, SaveObjectReadsBackTheSameObjects) {
    buildScene();
    const std::vector<Snapshot> before = snapshot();
    // An unknown name in the middle of the list is reported and skipped, and the names after it
    // are still saved.
    EXPECT_EQ(typed(L"OBJ_SaveObject " + path("objs.xml") + L" Fels Sand Baum Haus"),
              L"\nSand nicht gefunden!\nObjekt gespeichert!");
    reloadFresh({"objs.xml"});
    // Saving an object by name writes that object without its instances, so three of the eight
    // snapshots are expected back.
    std::vector<Snapshot> expected;
    for (const Snapshot& s : before)
        if (s.name == L"Fels" || s.name == L"Baum" || s.name == L"Haus") expected.push_back(s);
    expectSameWorld(expected, snapshot());
}

TEST_F(FilesTest, SaveAllVisibleObjectsInEveryMode) {
    buildScene();
    // Instance names are generated at load, so the test reads them from the table instead of
    // spelling them out.
    const std::wstring excluded = rock->instanceTable().entries()[0].second->getName();
    const std::vector<Snapshot> before = snapshot();
    // Of the eight objects six remain: the three sources, one Fels instance and two Baum
    // instances. Haus is among them although it is not in the graph, since sources are expected
    // back regardless; only instances are dropped for being hidden.
    const std::vector<Snapshot> visible = without(without(before, hidden->getName()), excluded);
    const std::wstring keptInstance = rock->instanceTable().entries()[1].second->getName();
    // All modes and the sources file are written before the first reload, because reloading
    // replaces the scene they are saved from.
    for (int mode = 0; mode <= 3; ++mode) {
        const std::wstring file = path("all" + std::to_string(mode) + ".xml");
        EXPECT_EQ(typed(L"OBJ_SaveAllVisibleObjects " + file + L" " + std::to_wstring(mode) + L" " + excluded),
                  L"\nObjekte gespeichert!");
    }
    EXPECT_EQ(typed(L"OBJ_SaveObject " + path("sources.xml") + L" Fels Baum Haus"), L"\nObjekt gespeichert!");

    // Mode 1: every source with an arrangement of its visible instances.
    reloadFresh({"all1.xml"});
    expectSameWorld(visible, snapshot());
    // Mode 0: the arrangements alone, loaded beside their sources.
    reloadFresh({"sources.xml", "all0.xml"});
    expectSameWorld(visible, snapshot());
    // Mode 3: sources and instances as full descriptions, names kept.
    reloadFresh({"all3.xml"});
    std::vector<Snapshot> plain = visible;
    // The generated names still mark these objects as instances for the sort key, so with the root
    // cleared they are ordered by transform alone.
    for (Snapshot& s : plain) s.root.clear(); // written as objects of their own
    expectSameWorld(plain, snapshot());
    // The old name is found again here, whereas instances loaded from an arrangement receive new
    // ids.
    EXPECT_NE(manager().findObjekt(keptInstance), nullptr);
    // Mode 2: only the visible instances.
    reloadFresh({"all2.xml"});
    // Taking the three sources from the six visible objects leaves three: one Fels instance and
    // two Baum instances.
    EXPECT_EQ(manager().size(), visible.size() - 3);
}

TEST_F(FilesTest, TransformAndInstanceFilesAndTheirReplies) {
    buildScene();
    // A name that isn't found does not stop the save: a file is still written, with a root element
    // and no children.
    EXPECT_EQ(typed(L"OBJ_SaveObjectTransform " + path("t.xml") + L" x"), L"x nicht gefunden!\nDaten gespeichert!");
    XMLNode written;
    ASSERT_TRUE(loadXMLNode(written, onDisk("t.xml"), 0));
    EXPECT_EQ(written.name, L"TRANSFORMS");
    EXPECT_TRUE(written.children.empty());
    EXPECT_EQ(typed(L"OBJ_SaveObjectTransform " + path("t.xml") + L" Fels x"),
              L"Fels  wird gespeichert!\nx nicht gefunden!\nDaten gespeichert!");
    const std::wstring someInstance = rock->instanceTable().entries()[1].second->getName();
    // Naming any one instance saves the whole set of its source. The count of 3 includes the
    // instance taken out of the graph, and BASENAME below carries the source's name.
    EXPECT_EQ(typed(L"OBJ_SaveObjectTransform_Instances " + path("ti.xml") + L" " + someInstance + L" y"),
              L"Fels 3 werden gespeichert!\ny nicht gefunden!\nDaten gespeichert!");
    XMLNode instances;
    ASSERT_TRUE(loadXMLNode(instances, onDisk("ti.xml"), 0));
    ASSERT_EQ(instances.countChildren(L"INSTANZEN"), 1);
    EXPECT_EQ(instances.findChild(L"INSTANZEN")->findAttribute(L"BASENAME")->getValue(), L"Fels");
    EXPECT_EQ(instances.findChild(L"INSTANZEN")->countChildren(L"INSTANZ"), 3);

    for (int mode = 0; mode <= 2; ++mode) {
        const std::wstring file = path("oi" + std::to_string(mode) + ".xml");
        // Here the source is written too, so the count is 4 in every mode: Fels and its three
        // instances.
        EXPECT_EQ(typed(L"OBJ_SaveObject_Instances " + file + L" " + someInstance + L" " + std::to_wstring(mode)),
                  L"Fels 4 werden gespeichert!\nObjekte gespeichert!");
    }
    EXPECT_EQ(typed(L"OBJ_SaveObject_Instances " + path("none.xml") + L" zz"), L"zz nicht gefunden!");
    const struct {
        const char* file;
        size_t objects;
    } reloads[] = {{"oi0.xml", 4}, {"oi1.xml", 1}, {"oi2.xml", 4}};
    for (const auto& row : reloads) {
        reloadFresh({row.file});
        EXPECT_EQ(manager().size(), row.objects) << row.file;
        ASSERT_NE(manager().findObjekt(L"Fels"), nullptr);
    }
}

TEST_F(FilesTest, AFailedWriteIsReported) {
    makeNamed(L"a");
    // None of these folders exists. The save must report that instead of creating them, which the
    // last check confirms.
    const std::wstring unwritable = path("no/such/folder/x.xml");
    const std::wstring reply = typed(L"OBJ_SaveObject " + unwritable + L" a");
    EXPECT_EQ(reply, L"\nDatei konnte nicht gespeichert werden: " + unwritable);
    EXPECT_NE(typed(L"OBJ_SaveAllVisibleObjects " + unwritable).find(L"nicht gespeichert"), std::wstring::npos);
    EXPECT_NE(typed(L"OBJ_SaveObjectTransform " + unwritable + L" a").find(L"nicht gespeichert"), std::wstring::npos);
    EXPECT_FALSE(std::filesystem::exists(folder / "no"));
}

TEST_F(FilesTest, TypedPathsStayInTheUserAndDataFolders) {
    makeNamed(L"a");
    // A sibling of the test folder, with a name derived from it so that tests in different folders
    // don't meet on the same file.
    const std::filesystem::path outside = folder.parent_path() / (folder.filename().string() + "_outside.xml");
    // An absolute path, a step up, a step up hidden behind a subfolder, and a drive path. In the
    // third, "sub" cancels the first ".." and the second one leaves the folder.
    const std::wstring escapes[] = {outside.wstring(), L"../" + outside.filename().wstring(), L"sub/../../x.xml",
                                    L"C:\\x.xml"};
    for (const std::wstring& typedPath : escapes) {
        EXPECT_EQ(typed(L"OBJ_SaveObject " + typedPath + L" a"), L"\nDateiname ungültig: " + typedPath);
        EXPECT_EQ(typed(L"OBJ_SaveAllVisibleObjects " + typedPath), L"\nDateiname ungültig: " + typedPath);
    }
    EXPECT_FALSE(std::filesystem::exists(outside));

    // Saves land in the user folder, subfolders included, and load back from there.
    std::filesystem::create_directories(folder / "level");
    // The subfolder was created beforehand, as a save does not create missing folders.
    EXPECT_EQ(typed(L"OBJ_SaveObject level/a.xml a"), L"\nObjekt gespeichert!");
    EXPECT_TRUE(std::filesystem::exists(folder / "level" / "a.xml"));
    reloadFresh({"level/a.xml"});
    EXPECT_NE(manager().findObjekt(L"a"), nullptr);

    // A file outside stays unread whatever the typed path; a data folder is searched.
    writeBytes("data.xml", "<OBJEKTE><OBJEKT NAME=\"b\" TYPE=\"TESTBOX\"/></OBJEKTE>");
    // A loadable copy is placed outside so that the replies below show a refusal and not merely a
    // missing file.
    std::filesystem::copy_file(folder / "data.xml", outside);
    EXPECT_EQ(typed(L"OBJ_LoadFile " + outside.wstring()), L"");
    EXPECT_EQ(typed(L"OBJ_LoadFile ../" + outside.filename().wstring()), L"");
    // The copy lies beside the test folder, not in it, so the test removes it itself.
    std::filesystem::remove(outside);
    const std::filesystem::path data = folder / "data";
    std::filesystem::create_directories(data);
    // Moved rather than copied: with the file gone from the user folder, only the added search
    // folder can supply it.
    std::filesystem::rename(folder / "data.xml", data / "shipped.xml");
    GOBRegistry::instance().addSearchFolder(data.wstring());
    EXPECT_EQ(typed(L"OBJ_LoadFile shipped.xml"), L"1 Objekte geladen");
}
