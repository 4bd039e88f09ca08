// The instance relation, the arrangements of object files with their draws
// of the runtime generator, and random edit sequences that must keep the
// registry, the scene graph and the instance tables consistent.

#include "objects_test_support.h"

#include <map>
#include <set>

using namespace ObjectsTest;

namespace {

// Adds two helpers to the shared object fixture: one steers the runtime generator to a chosen
// first draw, the other builds the source lists that chooseSource reads.
class InstancingTest : public ObjectsFixture {
protected:
    // A seed whose first draw is the wanted value.
    static unsigned seedGiving(int wanted) {
        // Tries seeds from 1 upward and ends only when one gives the wanted first draw, so wanted
        // must be a value the generator can return first.
        for (unsigned seed = 1;; ++seed) {
            platform::runtimeSrand(seed);
            if (platform::runtimeRand() == wanted) {
                // The test draw above used up the first value, so the generator is seeded again
                // and the caller's next draw is the wanted one.
                platform::runtimeSrand(seed);
                return seed;
            }
        }
    }
    // The second number of each pair is a cumulative upper bound, not a share of its own: {one,
    // 0.25}, {two, 1.0} gives one a quarter and two the remaining three quarters.
    std::vector<ObjektManager::ArrangementSource> sources(std::initializer_list<std::pair<BaseObjekt*, double>> list) {
        std::vector<ObjektManager::ArrangementSource> out;
        for (const auto& entry : list) out.push_back({entry.first, entry.second});
        return out;
    }
};

} // namespace

TEST_F(InstancingTest, RelationAlwaysLandsInTheTopRoot) {
    BaseObjekt* root = makeNamed(L"root");
    BaseObjekt* a = makeNamed(L"a");
    BaseObjekt* b = makeNamed(L"b");
    BaseObjekt* c = makeNamed(L"c");
    EXPECT_TRUE(root->addInstance(a));
    EXPECT_TRUE(a->addInstance(b)); // lands with root
    EXPECT_EQ(b->getInstanceSource(), root);
    // The relation is one level deep: a and b are both direct entries of root, and a keeps no
    // table of its own.
    EXPECT_EQ(root->instanceTable().size(), 2u);
    EXPECT_FALSE(root->addInstance(a));
    EXPECT_FALSE(root->addInstance(nullptr));
    // Root is already the top of a, so accepting this would make root an instance of itself.
    EXPECT_FALSE(a->addInstance(root)); // a cycle
    EXPECT_FALSE(root->addInstance(root));
    // A root with instances joins another root: its table moves along.
    EXPECT_TRUE(c->addInstance(root));
    // The three entries are root itself and the a and b it brought along.
    EXPECT_EQ(c->instanceTable().size(), 3u);
    EXPECT_TRUE(root->instanceTable().empty());
    EXPECT_EQ(a->getInstanceRoot(), c);
    // An object that holds instances counts as its own root; one with neither source nor instances
    // gives null, as the end of the next test shows.
    EXPECT_EQ(c->getInstanceRoot(), c);
    // Copies of an instance belong to the same root.
    BaseObjekt* copy = b->clone();
    EXPECT_EQ(copy->getInstanceSource(), c);
    // Gives up the only reference to the copy. The count of three below shows that a dying
    // instance leaves no entry behind in its root's table.
    copy->decRefCount();
    EXPECT_EQ(c->instanceTable().size(), 3u);
}

TEST_F(InstancingTest, DyingRootsHandTheirInstancesOn) {
    BaseObjekt* root = makeNamed(L"root");
    BaseObjekt* first = makeNamed(L"first");
    BaseObjekt* second = makeNamed(L"second");
    BaseObjekt* third = makeNamed(L"third");
    root->addInstance(first);
    root->addInstance(second);
    root->addInstance(third);
    // The first instance takes over as root and the other two become its entries, so no instance
    // is left pointing at the dead object.
    manager().removeObjekt(root);
    EXPECT_EQ(first->getInstanceSource(), nullptr);
    EXPECT_EQ(first->getInstanceRoot(), first);
    EXPECT_EQ(second->getInstanceSource(), first);
    EXPECT_EQ(first->instanceTable().size(), 2u);
    // A root with a null source hands on as well.
    manager().removeObjekt(first);
    EXPECT_EQ(second->getInstanceSource(), nullptr);
    EXPECT_EQ(third->getInstanceSource(), second);
    EXPECT_EQ(second->instanceTable().size(), 1u);
    // Here an instance dies, not a root: nothing is handed on, the table of second just loses its
    // last entry.
    manager().removeObjekt(third);
    EXPECT_TRUE(second->instanceTable().empty());
    EXPECT_EQ(second->getInstanceRoot(), nullptr);
}

TEST_F(InstancingTest, SourceChoiceFollowsTheCumulativeShares) {
    BaseObjekt* one = makeNamed(L"one");
    BaseObjekt* two = makeNamed(L"two");
    BaseObjekt* three = makeNamed(L"three");
    const auto weighted = sources({{one, 0.25}, {two, 1.0}});
    const struct {
        // The draw is divided by 32767 and compared with the bounds: 8191 gives 0.24998 and stays
        // within 0.25, 8192 gives 0.25001 and passes to the next source. The extremes 0 and 32767
        // give exactly 0 and 1.
        int draw;
        size_t expected;
    } draws[] = {{8191, 0}, {8192, 1}, {0, 0}, {32767, 1}};
    for (const auto& d : draws) {
        seedGiving(d.draw);
        EXPECT_EQ(ObjektManager::chooseSource(weighted, nullptr), d.expected) << d.draw;
    }
    // Rounding that leaves the last share below 1 falls back to the last source.
    const auto short_ = sources({{one, 0.3}, {two, 0.6}, {three, 0.9999}});
    // This draw gives exactly 1.0, which is above the last bound of 0.9999, so no share covers it.
    seedGiving(32767);
    EXPECT_EQ(ObjektManager::chooseSource(short_, nullptr), 2u);
    const auto three_ = sources({{one, 0.3}, {two, 0.6}, {three, 1.0}});
    // An index passed by pointer picks the source directly and is clamped to the list: 7 becomes
    // 2, -2 becomes 0, and 1 stays.
    for (const auto& [index, expected] : std::vector<std::pair<int, size_t>>{{7, 2}, {-2, 0}, {1, 1}})
        EXPECT_EQ(ObjektManager::chooseSource(three_, &index), expected) << index;
}

TEST_F(InstancingTest, ExplicitInstancesFromAFile) {
    writeBytes("explicit.xml",
               "<OBJEKTE><OBJEKT NAME=\"Fels\"><BASE_DATA><POSITION X=\"1\" Y=\"1\" Z=\"1\"/>"
               "<SCALE X=\"2\" Y=\"2\" Z=\"2\"/></BASE_DATA></OBJEKT>"
               "<OBJEKT NAME=\"Kies\"/><OBJEKT NAME=\"Sand\"/>"
               "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"Fels\"/><SRC_OBJECT NAME=\"Fehlt\" PROP=\"9\"/>"
               "<SRC_OBJECT NAME=\"Kies\" PROP=\"0\"/><SRC_OBJECT NAME=\"Sand\" PROP=\"0\"/>"
               "<INSTANZEN MIN_Y=\"-5\">"
               "<INSTANZ OBJEKT_OVERRIDE=\"7\"><POSITION X=\"4\" Y=\"-9\"/></INSTANZ>"
               "<INSTANZ OBJEKT_OVERRIDE=\"-2\" MULTIPLY_SCALES=\"1\"><SCALE Y=\"3\"/><ROTATION YAW=\"90\"/>"
               "<ROTATION_QUAT X=\"0\" Y=\"0\" Z=\"0\" W=\"5\"/></INSTANZ>"
               "<INSTANZ><SCALE X=\"7\"/></INSTANZ>"
               "</INSTANZEN></OBJEKT_ANORDNUNG></OBJEKTE>");
    // Three plain objects and three instances. The source name that matches no object adds nothing
    // and does not stop the arrangement.
    EXPECT_EQ(load("explicit.xml"), L"6 Objekte geladen");
    BaseObjekt* rock = manager().findObjekt(L"Fels");
    BaseObjekt* sand = manager().findObjekt(L"Sand");
    // Override 7 is clamped to the last source, which is Sand even though its share is 0.
    ASSERT_EQ(sand->instanceTable().size(), 1u);
    BaseObjekt* low = sand->instanceTable().entries()[0].second;
    // MIN_Y lifts y from -9 to -5, and the Z left out of the markup stays at 0.
    EXPECT_TRUE(near(low->getPosition(), {4, -5, 0}));
    EXPECT_EQ(low->getName(), L"Sand_INSTANZ_" + std::to_wstring(low->getId()));
    EXPECT_TRUE(graph().contains(low));
    // One instance comes from override -2, clamped to the first source. The other has no override
    // and is drawn: Fels has the default share of 1 and the other sources found have 0, so each
    // draw lands on it.
    ASSERT_EQ(rock->instanceTable().size(), 2u);
    BaseObjekt* turned = rock->instanceTable().entries()[0].second;
    // With MULTIPLY_SCALES the source scale (2, 2, 2) is multiplied by (1, 3, 1), the axes left
    // out counting as 1.
    EXPECT_TRUE(near(turned->getScale(), {2, 6, 2}));
    EXPECT_EQ(turned->getRotation().w, 1.0f); // the quaternion wins
    // Without a POSITION element the instance stays where its source is.
    EXPECT_TRUE(near(turned->getPosition(), {1, 1, 1}));
    BaseObjekt* replaced = rock->instanceTable().entries()[1].second;
    // Without MULTIPLY_SCALES the given X replaces the source value, and Y and Z keep the 2 of the
    // source.
    EXPECT_TRUE(near(replaced->getScale(), {7, 2, 2}));
}

TEST_F(InstancingTest, RandomPlacementDrawsInItsOrder) {
    writeBytes("random.xml",
               "<OBJEKTE><OBJEKT NAME=\"A\"/><OBJEKT NAME=\"B\"><BASE_DATA INSERT_IN_SCENEGRAPH=\"0\"/></OBJEKT>"
               "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"A\"/><SRC_OBJECT NAME=\"B\" PROP=\"3\"/>"
               "<RANDOM ANZAHL=\"4\"><MINPOS X=\"-10\" Y=\"0\" Z=\"-10\"/><MAXPOS X=\"10\" Y=\"2\" Z=\"10\"/>"
               "<MINSCALE X=\"1\" Y=\"1\" Z=\"1\"/><MAXSCALE X=\"2\" Y=\"3\" Z=\"4\"/>"
               "<MINROT YAW=\"0\"/><MAXROT YAW=\"90\" PITCH=\"10\"/></RANDOM>"
               "<RANDOM ANZAHL=\"-3\"/></OBJEKT_ANORDNUNG></OBJEKTE>");
    // The loader and the test's own generator start from the same seed, so the loop below can
    // replay each draw. One draw more, one less or a swapped pair in the loader shifts the values
    // that follow.
    platform::runtimeSrand(77);
    Generator generator{77};
    // Two sources and four copies; the negative count of the second RANDOM adds none.
    EXPECT_EQ(load("random.xml"), L"6 Objekte geladen");
    const std::vector<BaseObjekt*> loaded = manager().getLastLoaded();
    ASSERT_EQ(loaded.size(), 6u);
    // Entries 0 and 1 are the sources A and B, so the copies start at 2.
    for (size_t i = 2; i < loaded.size(); ++i) {
        BaseObjekt* copy = loaded[i];
        // The components are drawn in separate statements because C++ leaves the evaluation order
        // of function arguments open, and the order x, y, z matters here.
        D3DXVECTOR3 position(generator.ranged(-10, 10), 0, 0);
        position.y = generator.ranged(0, 2);
        position.z = generator.ranged(-10, 10);
        // These three scale draws are thrown away but must still be taken, or the later values
        // would not line up.
        generator.ranged(1, 2), generator.ranged(1, 3), generator.ranged(1, 4);
        const float t = generator.reverse();
        // A single factor t serves all three axes, each running from its minimum to its maximum: t
        // = 0.5 gives (1.5, 2, 2.5).
        const D3DXVECTOR3 scale(1 * t + 1, 2 * t + 1, 3 * t + 1);
        // The angles are held as yaw, pitch, roll, so x takes the YAW range of 0 to 90 and y the
        // PITCH range of 0 to 10.
        D3DXVECTOR3 angles(generator.ranged(0, 90), 0, 0);
        angles.y = generator.ranged(0, 10);
        angles.z = generator.ranged(0, 0);
        // The source is drawn last. A has the default share of 1 and B has 3, so A covers draws up
        // to 1 / 4 = 0.25.
        const double u = generator.next() / 32767.0;
        const std::wstring source = u <= 0.25 ? L"A" : L"B";
        SCOPED_TRACE(i);
        EXPECT_EQ(copy->getInstanceSource()->getName(), source);
        EXPECT_TRUE(near(copy->getPosition(), position));
        EXPECT_TRUE(near(copy->getScale(), scale));
        // The probe turns the angles into a quaternion through the object's own setter, so the
        // test needs no conversion of its own. It is made after loading and the loaded list is a
        // copy, so the loop is not disturbed.
        BaseObjekt* probe = makeNamed(L"probe" + std::to_wstring(i));
        probe->setRotationYawPitchRoll(angles);
        EXPECT_NEAR(copy->getRotation().x, probe->getRotation().x, 1e-6);
        EXPECT_NEAR(copy->getRotation().y, probe->getRotation().y, 1e-6);
        // Copies take over the source's setting for the scene graph: B was kept out of it, and so
        // are its copies.
        EXPECT_EQ(graph().contains(copy), source == L"A");
    }
}

TEST_F(InstancingTest, ArrangementsAreBoundedAndStopAtUncopyableSources) {
    // The limit is static and outlives this test, so it is put back at the end. The check in
    // between is an EXPECT, which lets the test run on to that line even when the count is wrong.
    ObjektManager::maxCopiesPerElement = 3;
    writeBytes("bounded.xml",
               "<OBJEKTE><OBJEKT NAME=\"A\"/><OBJEKT NAME=\"W\" TYPE=\"FIXED\"/>"
               "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"A\"/><RANDOM ANZAHL=\"2000000000\"/></OBJEKT_ANORDNUNG>"
               "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"W\"/><INSTANZEN><INSTANZ/><INSTANZ/></INSTANZEN>"
               "<RANDOM ANZAHL=\"2\"/></OBJEKT_ANORDNUNG>"
               "<OBJEKT_ANORDNUNG><SRC_OBJECT NAME=\"nobody\"/><RANDOM ANZAHL=\"2\"/></OBJEKT_ANORDNUNG></OBJEKTE>");
    // A, W and three copies of A, the two billion being cut to the limit of 3. The FIXED object W
    // yields no copies, and neither does the unknown source.
    EXPECT_EQ(load("bounded.xml"), L"5 Objekte geladen");
    ObjektManager::maxCopiesPerElement = ObjektManager::kMaxCopiesPerCommand;
}

// Random copies, renames, removals, relation changes and graph changes; after
// every step the registry, the graph and the instance tables must agree.
TEST_F(InstancingTest, RandomEditSequencesStayConsistent) {
    // A fixed seed makes each run take the same steps, so the step number printed by a failed
    // check can be reproduced.
    Generator pick{12345};
    std::vector<std::wstring> names;
    for (int i = 0; i < 6; ++i) {
        names.push_back(L"o" + std::to_wstring(i));
        makeNamed(names.back());
    }
    // Collects the list anew on each call, so an object removed in an earlier step cannot be
    // picked. Returns null when none are left.
    auto anyObject = [&]() -> BaseObjekt* {
        std::vector<BaseObjekt*> all;
        manager().collectObjekte(L"", all);
        return all.empty() ? nullptr : all[static_cast<size_t>(pick.next()) % all.size()];
    };
    for (int step = 0; step < 400; ++step) {
        BaseObjekt* object = anyObject();
        // Removals can empty the registry; a new object then keeps the sequence going, and the
        // checks are skipped for this step.
        if (!object) {
            makeNamed(L"fresh" + std::to_wstring(step));
            continue;
        }
        switch (pick.next() % 8) {
        case 0: typed(L"OBJ_EditCloneNTimes " + object->getName() + L" 2 1 0 0"); break;
        case 1: typed(L"OBJ_Clone " + object->getName() + L" c" + std::to_wstring(step)); break;
        case 2: object->setName(L"r" + std::to_wstring(pick.next() % 20)); break; // may be taken
        case 3: typed(L"OBJ_Remove " + object->getName()); break;
        case 4: manager().removeObjekt(object); break;
        // The other object may be the same one or already related; such calls may be refused, and
        // the tables must hold either way.
        case 5: if (BaseObjekt* other = anyObject()) object->addInstance(other); break;
        case 6: graph().addObjekt(*object, true); break;
        case 7: graph().removeObjekt(object, pick.next() % 2 == 0); break;
        }
        // Registry: every entry holds a live object listed once.
        std::vector<BaseObjekt*> all;
        // The picked object may be gone after a removal, so the checks work on a fresh list and do
        // not touch it again.
        manager().collectObjekte(L"", all);
        std::set<BaseObjekt*> live(all.begin(), all.end());
        ASSERT_EQ(live.size(), all.size()) << step;
        // Graph: listed once, each with the root as node.
        std::vector<BaseObjekt*> inGraph;
        graph().collectAll(inGraph);
        std::set<BaseObjekt*> graphSet(inGraph.begin(), inGraph.end());
        ASSERT_EQ(graphSet.size(), inGraph.size()) << step;
        for (BaseObjekt* o : inGraph) {
            // Membership is checked before the pointer is used in the next line, so a stale entry
            // ends the test instead of being dereferenced.
            ASSERT_TRUE(live.count(o)) << step; // everything in the graph is owned here
            ASSERT_EQ(o->getSceneNode(), &graph().getRoot()) << step;
        }
        // Instances: each table entry points back to its root, roots are roots.
        for (BaseObjekt* o : all) {
            for (const auto& entry : o->instanceTable().entries()) {
                ASSERT_TRUE(live.count(entry.second)) << step;
                ASSERT_EQ(entry.second->getInstanceSource(), o) << step;
                ASSERT_TRUE(entry.second->instanceTable().empty()) << step;
            }
            BaseObjekt* source = o->getInstanceSource();
            // A null source or the object itself names no other table to look in. Any other source
            // must list this object by its id, which is the reverse of the check above.
            if (source && source != o) {
                ASSERT_TRUE(live.count(source)) << step;
                ASSERT_TRUE(source->instanceTable().contains(o->getId())) << step;
            }
        }
    }
}
