// The OBJ_ commands: replies, completion, copies with their names, removal
// and the last-loaded list, and what taking many copies away costs.

#include "AllocationCount.h"
#include "objects_test_support.h"

#include <functional>

using namespace ObjectsTest;

namespace {

// Each test starts with these three objects registered, so registry sizes below count from 3. The
// names are picked up by the completion rows: Fels and Fenster share the prefix Fe, Baum stands
// alone.
class CommandsTest : public ObjectsFixture {
protected:
    void SetUp() override {
        ObjectsFixture::SetUp();
        rock = makeNamed(L"Fels", L"<BASE_DATA><POSITION X=\"1\" Y=\"2\" Z=\"3\"/></BASE_DATA>");
        tree = makeNamed(L"Baum", L"<BASE_DATA><POSITION X=\"3\" Y=\"2\" Z=\"3\"/></BASE_DATA>");
        makeNamed(L"Fenster");
    }
    // Snapshot of the copies in the order of the root's instance table. Tests index the result and
    // expect the oldest copy first. The pointers are borrowed and dangle once a copy is removed,
    // so take a new snapshot after such a change.
    std::vector<BaseObjekt*> copiesOf(BaseObjekt* root) {
        std::vector<BaseObjekt*> out;
        for (const auto& entry : root->instanceTable().entries()) out.push_back(entry.second);
        return out;
    }
    BaseObjekt* rock = nullptr;
    BaseObjekt* tree = nullptr;
};

} // namespace

// The rows run in order on the same Fels, so each reply builds on the state left before it.
// Command names match in any case, while object names must match exactly: fels is not found. A
// coordinate left out becomes 0 and does not keep its old value, as with 4 5 giving 4 5 0.
TEST_F(CommandsTest, TransformCommandsReplyWithTheStateAfterwards) {
    const struct {
        const wchar_t* line;
        const wchar_t* reply;
    } rows[] = {
        {L"OBJ_SetPosition Fels", L"Objekt auf Position 1 2 3"},
        {L"OBJ_SetPosition Fels 4 5", L"Objekt auf Position 4 5 0"},
        {L"obj_setposition Fels 4 5 6", L"Objekt auf Position 4 5 6"},
        {L"OBJ_SetPosition fels 1 1 1", L"Objekt nicht gefunden!"},
        {L"OBJ_SetScale Fels 2 3 4", L"Objekt skaliert auf 2 3 4"},
        {L"OBJ_SetRotationYawPitchRoll Fels 45 30 0", L"Objekt rotiert auf Yaw: 45 Pitch: 30 Roll: 0"},
        {L"OBJ_SetRotationEuler Fels 30 20 10", L"Objekt rotiert auf Heading: 30 Attitude: 20 Bank: 10"},
        {L"obj_SetRotationQuaternion Fels 0 0 0 2", L"Objekt rotiert auf x: 0 y: 0 z: 0 w: 1"},
        {L"obj_SetRotationQuaternion Fels 0 0 0", L"Objekt rotiert auf x: 0 y: 0 z: 0 w: 0"},
        {L"obj_SetRotationQuaternion Fels 0 3 0 4", L"Objekt rotiert auf x: 0 y: 0.6 z: 0 w: 0.8"},
        {L"OBJ_SetPosition", L"OBJ_setPosition Objektname x y z; setzt das Objekt auf die angegebene Position"},
        {L"OBJ_ToggleLicht Fels 1", L""},
        {L"OBJ_ToggleLicht keiner 1", L""},
    };
    // Quaternions are normalised before they are stored: 0 3 0 4 has length 5 and becomes 0 0.6 0
    // 0.8. With only three numbers w is 0, the length is 0, and the zero quaternion stays as it
    // is.
    for (const auto& row : rows) EXPECT_EQ(typed(row.line), row.reply) << row.line;
    EXPECT_TRUE(near(rock->getScale(), {2, 3, 4}));
}

TEST_F(CommandsTest, CloneRemoveAndTheirReplies) {
    EXPECT_EQ(typed(L"OBJ_Clone Fels Kiesel"), L"Objekt kopiert!");
    BaseObjekt* pebble = manager().findObjekt(L"Kiesel");
    ASSERT_NE(pebble, nullptr);
    EXPECT_EQ(pebble->getInstanceSource(), rock);
    // A plain clone is registered and linked to its source but is not put into the scene graph,
    // unlike the copies made by OBJ_EditCloneNTimes.
    EXPECT_FALSE(graph().contains(pebble));
    EXPECT_EQ(typed(L"OBJ_Clone Fels Baum"), L"Objekt existiert bereits!");
    // Baum is taken as well, yet the reply names the missing source, so that error wins over the
    // duplicate name.
    EXPECT_EQ(typed(L"OBJ_Clone Stein Baum"), L"Objekt nicht gefunden!");
    // Neither refused clone may leave an entry behind: only Kiesel counts.
    EXPECT_EQ(rock->instanceTable().size(), 1u);
    // Several names are handled one by one, each with its own reply line, and an unknown name does
    // not stop the others. Removing the copy also takes it out of its source's table.
    EXPECT_EQ(typed(L"OBJ_Remove Kiesel Sand"), L"Kiesel Objekt entfernt!\nSand nicht gefunden!");
    EXPECT_TRUE(rock->instanceTable().empty());
    EXPECT_EQ(typed(L"OBJ_Remove Sand"), L"Sand nicht gefunden!");
}

// With a second object the step is its offset from the source, and the first copy lands one step
// beyond that object: Fels at x 1 and Baum at x 3 give step 2, hence 5, 7, 9. With typed numbers
// the first copy lies one step from the source: 2, 3, 4. No step or an unknown name puts the
// copies on the source, and a negative count creates none but still replies with success.
TEST_F(CommandsTest, CloneNTimesPlacesNamedCopies) {
    const struct {
        const wchar_t* line;
        std::vector<D3DXVECTOR3> positions;
    } rows[] = {
        {L"OBJ_EditCloneNTimes Fels 3 Baum", {{5, 2, 3}, {7, 2, 3}, {9, 2, 3}}},
        {L"OBJ_EditCloneNTimes Fels 3 1 0 0", {{2, 2, 3}, {3, 2, 3}, {4, 2, 3}}},
        {L"OBJ_EditCloneNTimes Fels 2", {{1, 2, 3}, {1, 2, 3}}},
        {L"OBJ_EditCloneNTimes Fels 2 Keiner", {{1, 2, 3}, {1, 2, 3}}},
        {L"OBJ_EditCloneNTimes Fels -4", {}},
    };
    for (const auto& row : rows) {
        // Each row needs a source without copies. This call destroys the old rock, so the pointer
        // has to be set again before it is used.
        manager().removeAllObjekte();
        rock = makeNamed(L"Fels", L"<BASE_DATA><POSITION X=\"1\" Y=\"2\" Z=\"3\"/></BASE_DATA>");
        makeNamed(L"Baum", L"<BASE_DATA><POSITION X=\"3\" Y=\"2\" Z=\"3\"/></BASE_DATA>");
        EXPECT_EQ(typed(row.line), L"erstellt!") << row.line;
        const std::vector<BaseObjekt*> copies = copiesOf(rock);
        ASSERT_EQ(copies.size(), row.positions.size()) << row.line;
        for (size_t i = 0; i < copies.size(); ++i) {
            EXPECT_TRUE(near(copies[i]->getPosition(), row.positions[i])) << row.line << " " << i;
            // The id in the name keeps generated names distinct, and the registry must find each
            // copy under it.
            EXPECT_EQ(copies[i]->getName(), L"Fels_INSTANZ_" + std::to_wstring(copies[i]->getId()));
            EXPECT_EQ(manager().findObjekt(copies[i]->getName()), copies[i]);
            EXPECT_TRUE(graph().contains(copies[i]));
        }
    }
    // A copy of a copy is named after the root.
    BaseObjekt* copy = copiesOf(rock).empty() ? nullptr : copiesOf(rock).front();
    // The last row asked for -4 copies, so the table has to be empty here; the two counts below
    // depend on that.
    EXPECT_EQ(copy, nullptr);
    typed(L"OBJ_EditCloneNTimes Fels 1");
    copy = copiesOf(rock).front();
    typed(L"OBJ_EditCloneNTimes " + copy->getName() + L" 1");
    // The second copy was made from the first, but it is entered in the table of rock, so instance
    // chains stay one level deep.
    ASSERT_EQ(copiesOf(rock).size(), 2u);
    EXPECT_EQ(copiesOf(rock)[1]->getName().rfind(L"Fels_INSTANZ_", 0), 0u);
    EXPECT_EQ(typed(L"OBJ_EditCloneNTimes Stein 2"), L"Objekt nicht gefunden!");
}

TEST_F(CommandsTest, CopyCountsAreCapped) {
    EXPECT_EQ(ObjektManager::copiesPerCommandLimit, 10000);
    // The limit is static and outlives this test, so it must be put back below or later tests
    // would run with 25.
    ObjektManager::copiesPerCommandLimit = 25;
    EXPECT_EQ(typed(L"OBJ_EditCloneNTimes Fenster 2000000000 0 0 0"), L"erstellt!\nAnzahl auf 25 begrenzt!");
    // 26 is the first count that is cut and 25 the last that is not, so only the former adds the
    // note about the limit. Three commands of 25 copies each give the 75 counted at the end.
    EXPECT_EQ(typed(L"OBJ_EditCloneArray Fels 26 1 0"), L"erstellt!\nAnzahl auf 25 begrenzt!");
    EXPECT_EQ(typed(L"OBJ_EditCloneArray Fels 25 1 0"), L"erstellt!");
    ObjektManager::copiesPerCommandLimit = ObjektManager::kMaxCopiesPerCommand;
    EXPECT_EQ(manager().size(), 3u + 75u);
}

// Copy i lies at (offset factor + i * factor) * extent from the source. With extent 4, factor 1
// and offset 0.5 that is 2, 6 and 10, so x goes from 1 to 3, 7 and 11.
TEST_F(CommandsTest, CloneArrayStepsByTheExtent) {
    rock->setScale({2, 1, 1}); // box 4 wide
    EXPECT_EQ(typed(L"OBJ_EditCloneArray Fels 3 1 0.5 x world"), L"erstellt!");
    const std::vector<BaseObjekt*> copies = copiesOf(rock);
    ASSERT_EQ(copies.size(), 3u);
    EXPECT_TRUE(near(copies[0]->getPosition(), {3, 2, 3}));
    EXPECT_TRUE(near(copies[1]->getPosition(), {7, 2, 3}));
    EXPECT_TRUE(near(copies[2]->getPosition(), {11, 2, 3}));
    rock->setRotationYawPitchRoll({90, 0, 0});
    typed(L"OBJ_EditCloneArray Fels 1 1 1 x lokal");
    // Index 3 is the new copy, as the first three are still in the table. After a yaw of 90
    // degrees the local x axis points along -z, so a distance of 4 takes z from 3 to -1. The wider
    // tolerance absorbs the rounding of the rotation.
    EXPECT_TRUE(near(copiesOf(rock)[3]->getPosition(), {1, 2, -1}, 1e-3f));
    EXPECT_EQ(typed(L"OBJ_EditCloneArray Fels 1 1"), L"OBJ_EditCloneArray O1 N FAK OFFSETFAK [X/Y/Z] world/cam/lokal; "
                                                     L"kopiert das Objekt und fügt es Nmal in lokaler X/Y/Z Richtung ein");
}

// Only the last word is completed, and what it may become depends on its place in the line: B
// after OBJ_ToggleLicht is an object name, a 1 in the next place has no candidates. Prefixes match
// in any case, as MO shows.
TEST_F(CommandsTest, Completion) {
    const struct {
        const wchar_t* line;
        std::vector<std::wstring> expected;
    } rows[] = {
        {L"OBJ_Remove F", {L"OBJ_Remove Fels", L"OBJ_Remove Fenster"}},
        {L"OBJ_SetPosition Fe", {L"OBJ_SetPosition Fels", L"OBJ_SetPosition Fenster"}},
        {L"OBJ_Clone B", {L"OBJ_Clone Baum"}},
        {L"OBJ_ToggleLicht B", {L"OBJ_ToggleLicht Baum"}},
        {L"OBJ_ToggleLicht B 1", {}},
        {L"OBJ_SaveObject f.xml Fe", {L"OBJ_SaveObject f.xml Fels", L"OBJ_SaveObject f.xml Fenster"}},
        {L"OBJ_SaveObject_Instances f.xml B", {L"OBJ_SaveObject_Instances f.xml Baum"}},
        {L"OBJ_EditCloneNTimes Fels 3 B", {L"OBJ_EditCloneNTimes Fels 3 Baum"}},
        {L"OBJ_EditCloneNTimes Fe", {L"OBJ_EditCloneNTimes Fels", L"OBJ_EditCloneNTimes Fenster"}},
        {L"OBJ_SetEditMode MO", {L"OBJ_SetEditMode mouse_local_space", L"OBJ_SetEditMode move",
                                 L"OBJ_SetEditMode move_cam_space"}},
        {L"OBJ_SetEditObject x", {}},
    };
    for (const auto& row : rows) EXPECT_EQ(completions(row.line), row.expected) << row.line;
    // An empty last word matches all objects, listed in the order they were created, followed by
    // the longer command that begins with the same text.
    const std::vector<std::wstring> all = completions(L"OBJ_Remove ");
    EXPECT_EQ(all, (std::vector<std::wstring>{L"OBJ_Remove Fels", L"OBJ_Remove Baum", L"OBJ_Remove Fenster",
                                              L"OBJ_Remove_Last_Loaded"}));
}

TEST_F(CommandsTest, EveryCommandHasItsHelpText) {
    const wchar_t* const names[] = {L"OBJ_SetEditMouseMode", L"OBJ_EditCopyTransforms", L"OBJ_SaveObject"};
    for (const wchar_t* name : names) {
        // A command typed without arguments answers with its help: the name, its parameters, then
        // a semicolon before the description.
        const std::wstring help = typed(name);
        EXPECT_EQ(help.rfind(std::wstring(name) + L" ", 0), 0u) << help;
        EXPECT_NE(help.find(L"; "), std::wstring::npos) << help;
    }
}

TEST_F(CommandsTest, LastLoadedListNeverReleasesTwice) {
    writeBytes("two.xml", "<OBJEKTE><OBJEKT NAME=\"eins\"/><OBJEKT NAME=\"zwei\"/><OBJEKT NAME=\"eins\"/></OBJEKTE>");
    // The second eins is a duplicate name and is not counted, so the list holds two objects.
    EXPECT_EQ(load("two.xml"), L"2 Objekte geladen");
    EXPECT_EQ(manager().getLastLoaded().size(), 2u);
    EXPECT_EQ(typed(L"OBJ_Remove eins"), L"eins Objekt entfernt!");
    // Removing eins by name must also have dropped it from the last-loaded list, otherwise this
    // would release it a second time and report 2.
    EXPECT_EQ(typed(L"OBJ_Remove_Last_Loaded"), L"1 Objekte entfernt");
    EXPECT_EQ(manager().findObjekt(L"zwei"), nullptr);
    EXPECT_EQ(typed(L"OBJ_Remove_Last_Loaded"), L"0 Objekte entfernt");
    EXPECT_EQ(manager().size(), 3u);

    // del and toSG together: the objects stay valid while they are added.
    EXPECT_EQ(typed(L"OBJ_LoadFile " + path("two.xml") + L" 1 0 1"), L"2 Objekte geladen");
    EXPECT_EQ(manager().findObjekt(L"eins"), nullptr);
    EXPECT_EQ(graph().size(), 0u);
    EXPECT_EQ(typed(L"OBJ_LoadFile " + path("two.xml") + L" 1"), L"2 Objekte geladen");
    EXPECT_EQ(graph().size(), 2u);
    // A file that cannot be loaded gives an empty reply and leaves the previous last-loaded list
    // as it was.
    EXPECT_EQ(typed(L"OBJ_LoadFile " + path("missing.xml")), L"");
    EXPECT_EQ(manager().getLastLoaded().size(), 2u);
}

// Taking many copies away costs in proportion to their number: a source that
// goes first hands all its remaining copies on to a new root, again and again.
// Counted in heap requests (each hand-over makes a connection per copy), so
// twice the copies may cost about twice as much, not four times.
TEST_F(CommandsTest, RemovingCopiesCostsInProportionToTheirNumber) {
    const struct {
        const char* way;
        std::function<void()> remove;
    } ways[] = {
        {"OBJ_Remove_Last_Loaded", [] { EXPECT_NE(typed(L"OBJ_Remove_Last_Loaded").find(L"Objekte entfernt"), std::wstring::npos); }},
        {"OBJ_LoadFile del", [this] { EXPECT_NE(load("copies.xml 0 0 1"), L""); }},
        {"removeAllObjekte", [] { manager().removeAllObjekte(); }},
    };
    for (const auto& way : ways) {
        // Returns the heap requests made while the given way removes one source with its copies.
        // Building the file and loading it beforehand stay outside the count.
        auto heapRequests = [&](int copies) {
            writeBytes("copies.xml", "<OBJEKTE><OBJEKT NAME=\"Quelle\"/><OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"Quelle\"/>"
                                     "<RANDOM ANZAHL=\"" + std::to_string(copies) + "\"/></OBJEKT_ANORDNUNG></OBJEKTE>");
            // The del way loads and removes within one command, so nothing is loaded for it in
            // advance and its count includes the loading. The source itself is the extra object in
            // the reply.
            if (std::string(way.way) != "OBJ_LoadFile del")
                EXPECT_EQ(load("copies.xml"), std::to_wstring(copies + 1) + L" Objekte geladen");
            TovTest::resetAllocationCount();
            TovTest::countAllocations(true);
            way.remove();
            TovTest::countAllocations(false);
            EXPECT_EQ(manager().findObjekt(L"Quelle"), nullptr) << way.way;
            return TovTest::allocationsCounted();
        };
        const long few = heapRequests(150), many = heapRequests(300);
        // Linear cost gives a ratio near 2 and quadratic cost one near 4; the bound of 2.5 lies
        // between them and leaves room for fixed overhead. With 1000 requests for 150 copies, 300
        // copies must stay below 2500.
        EXPECT_LT(many, few * 5 / 2) << way.way << ": " << few << " then " << many;
    }
}
