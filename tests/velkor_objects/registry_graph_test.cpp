// The object registry and the scene graph: ownership, null entries, renames,
// insertion order, membership through signals and the SG_ commands.

#include "objects_test_support.h"

using namespace ObjectsTest;

namespace {

// Adds to the fixture a way to make an object the registry does not list yet, so that a test can
// call addObjekt itself and watch both its answer and the reference count.
class RegistryTest : public ObjectsFixture {
protected:
    // The caller holds the one reference of the new object and must pass it on or release it. The
    // name goes into the XML unescaped, so it may hold no markup characters.
    BaseObjekt* loose(const std::wstring& name) {
        return createObjektFromXml(parse(L"<OBJEKT NAME=\"" + name + L"\"/>"), &manager());
    }
};

} // namespace

TEST_F(RegistryTest, AddingUnderATakenNameKeepsTheListedObject) {
    BaseObjekt* first = loose(L"a");
    EXPECT_TRUE(manager().addObjekt(first, true));
    BaseObjekt* adopted = loose(L"a");
    // With true the caller's reference is handed over even when the name is refused, so adopted
    // must not be touched after this call.
    EXPECT_FALSE(manager().addObjekt(adopted, true)); // released
    BaseObjekt* kept = loose(L"a");
    // With false the caller keeps its own reference: a refused object is still at 1 and has to be
    // released by hand.
    EXPECT_FALSE(manager().addObjekt(kept, false));
    EXPECT_EQ(kept->getRefCount(), 1);
    kept->decRefCount();
    EXPECT_EQ(manager().findObjekt(L"a"), first);
    BaseObjekt* shared = loose(L"b");
    EXPECT_TRUE(manager().addObjekt(shared, false));
    // One reference belongs to the test and one to the registry; dropping the test's leaves the
    // object alive in its entry.
    EXPECT_EQ(shared->getRefCount(), 2);
    shared->decRefCount();
    EXPECT_FALSE(manager().addObjekt(nullptr, true));
}

TEST_F(RegistryTest, NullEntriesAndInsertionOrder) {
    makeNamed(L"z");
    // Asking for an entry under an unknown name creates one that holds null. It takes its place in
    // the order, here between z and a.
    EXPECT_EQ(manager().getObjektEntry(L"hole"), nullptr);
    makeNamed(L"a");
    EXPECT_EQ(manager().findObjekt(L"hole"), nullptr);
    std::vector<BaseObjekt*> all;
    // The empty filter counts the null entry too: z, hole and a make 3.
    EXPECT_EQ(manager().collectObjekte(L"", all), 3u);
    std::vector<BaseObjekt*> filtered;
    EXPECT_EQ(manager().collectObjekte(L"o", filtered), 0u); // "hole" holds null
    EXPECT_EQ(manager().names(), (std::vector<std::wstring>{L"z", L"hole", L"a"}));
    BaseObjekt* filler = createObjektFromXml(parse(L"<OBJEKT NAME=\"hole\"/>"), &manager());
    // A name whose entry holds null is not taken, so the object fills the existing entry and
    // addObjekt succeeds.
    EXPECT_TRUE(manager().addObjekt(filler, true));
    EXPECT_EQ(manager().findObjekt(L"hole"), filler);
    EXPECT_TRUE(manager().removeObjektByName(L"hole"));
    EXPECT_FALSE(manager().removeObjektByName(L"hole"));
}

TEST_F(RegistryTest, RenamesMoveEntriesAndRemovalErasesTheHoldingEntry) {
    BaseObjekt* a = makeNamed(L"a");
    BaseObjekt* b = makeNamed(L"b");
    a->setName(L"c");
    EXPECT_EQ(manager().findObjekt(L"c"), a);
    EXPECT_EQ(manager().findObjekt(L"a"), nullptr);
    a->setName(L"b"); // taken: stays listed as "c"
    EXPECT_EQ(manager().findObjekt(L"c"), a);
    EXPECT_EQ(manager().findObjekt(L"b"), b);
    // The extra reference keeps a alive after the registry lets go of its own, so that the calls
    // below may still use the pointer.
    a->incRefCount();
    // Removal goes by the pointer and not by the name last given: a sits under "c", and a search
    // for "b" would have thrown out the other object.
    EXPECT_TRUE(manager().removeObjekt(a));
    EXPECT_EQ(manager().findObjekt(L"b"), b);
    EXPECT_EQ(manager().findObjekt(L"c"), nullptr);
    EXPECT_FALSE(manager().removeObjekt(a)); // not listed: not released again
    EXPECT_EQ(a->getRefCount(), 1);
    a->decRefCount();

    // Destroyed while listed under its old name.
    BaseObjekt* d = makeNamed(L"d");
    d->setName(L"b");
    // The added reference outlasts removeObjekt, so the decRefCount that follows is what destroys
    // d. Neither step may disturb the entry of b, whose name d was given.
    d->incRefCount();
    manager().removeObjekt(d);
    d->decRefCount();
    EXPECT_EQ(manager().findObjekt(L"b"), b);
    EXPECT_EQ(manager().findObjekt(L"d"), nullptr);
    EXPECT_EQ(manager().names(), (std::vector<std::wstring>{L"b"}));
}

TEST_F(RegistryTest, SceneGraphMembershipFollowsSignals) {
    BaseObjekt* a = makeNamed(L"a");
    BaseObjekt* b = makeNamed(L"b");
    graph().addObjekt(*a, true);
    // A second add of the same object changes nothing: two objects give size 2, not 3.
    graph().addObjekt(*a, true);
    graph().addObjekt(*b, true);
    EXPECT_EQ(graph().size(), 2u);
    a->setPosition({1, 0, 0}); // changed: to the end
    std::vector<BaseObjekt*> all;
    graph().collectAll(all);
    EXPECT_EQ(all, (std::vector<BaseObjekt*>{b, a}));

    // With false the object leaves the list but its signals stay connected, so the next change of
    // position brings it back. With true, further down, it is cut off for good.
    graph().removeObjekt(a, false);
    EXPECT_FALSE(graph().contains(a));
    a->setPosition({2, 0, 0}); // still connected: back in
    EXPECT_TRUE(graph().contains(a));
    EXPECT_EQ(a->getSceneGraph(), &graph());
    graph().removeObjekt(a, true);
    a->setPosition({3, 0, 0});
    EXPECT_FALSE(graph().contains(a));

    manager().removeObjekt(b); // last reference: destroyed, leaves the graph
    EXPECT_EQ(graph().size(), 0u);
    EXPECT_EQ(typed(L"SG_getAllObjectNames"), L"");
}

TEST_F(RegistryTest, SceneGraphCommandsAndCompletion) {
    BaseObjekt* near = makeNamed(L"nah", L"<BASE_DATA><POSITION X=\"1\"/></BASE_DATA>");
    BaseObjekt* far = makeNamed(L"fern", L"<BASE_DATA><POSITION Z=\"40\"/></BASE_DATA>");
    makeNamed(L"nix");
    EXPECT_EQ(typed(L"SG_addObject nah"), L"Objekt hinzugefügt!");
    // Command names ignore case, object names do not: sg_addobject works, while "Fern" below is
    // not found. Adding an object already in the graph still reports success.
    EXPECT_EQ(typed(L"sg_addobject fern"), L"Objekt hinzugefügt!");
    EXPECT_EQ(typed(L"SG_addObject fern"), L"Objekt hinzugefügt!");
    EXPECT_EQ(typed(L"SG_addObject Fern"), L"Objekt nicht gefunden!");
    EXPECT_EQ(typed(L"SG_getVisibleObjectNames NULL"), L"Camera nicht gefunden");
    EXPECT_EQ(typed(L"SG_getVisibleObjectNames nocam"), L"Camera nicht gefunden");
    // The camera manager has to keep the camera alive once the creating reference is dropped,
    // because the next command looks it up by name.
    auto* camera = new LookAtCamera(L"objcam", {0, 0, -10}, {0, 0, 0});
    CameraManager::getInstance().addCamera(camera);
    camera->decRefCount();
    // Both listings put fern first although nah was added first; the completions further down give
    // nah first.
    EXPECT_EQ(typed(L"SG_getVisibleObjectNames objcam"), L"fern Pos: 0 0 40\nnah Pos: 1 0 0\n");
    EXPECT_EQ(typed(L"SG_getAllObjectNames"), L"fern Pos: 0 0 40\nnah Pos: 1 0 0\n");
    // Completion for removal offers just members of the graph, so nix is missing here. For adding
    // it offers registered objects, including nah, which is already a member.
    EXPECT_EQ(completions(L"SG_removeObject n"), (std::vector<std::wstring>{L"SG_removeObject nah"}));
    EXPECT_EQ(completions(L"SG_addObject n"), (std::vector<std::wstring>{L"SG_addObject nah", L"SG_addObject nix"}));
    EXPECT_EQ(completions(L"SG_removeObject "), (std::vector<std::wstring>{L"SG_removeObject nah",
                                                                          L"SG_removeObject fern"}));
    EXPECT_EQ(typed(L"SG_removeObject nah"), L"Objekt entfernt!");
    // Removing an object that is no longer in the graph gives the same reply; the error is kept
    // for names the registry does not know.
    EXPECT_EQ(typed(L"SG_removeObject nah"), L"Objekt entfernt!");
    EXPECT_EQ(typed(L"SG_removeObject zz"), L"Objekt nicht gefunden!");
    EXPECT_FALSE(graph().contains(near));
    EXPECT_TRUE(graph().contains(far));
    EXPECT_EQ(typed(L"SG_addObject"), L"SG_addObject Objektname; fügt das Objekt dem Rendering hinzu");
    // The camera manager is one shared instance, so a camera left in it would still be there for
    // later tests.
    CameraManager::getInstance().clear();
}

TEST_F(RegistryTest, SunCommandsReachTheProgramThroughTheGraph) {
    EXPECT_EQ(typed(L"SUN_SetTime 6 0 0"), L"Tageszeit geändert auf:6:0:0");
    // Read from the graph's own sun system rather than from the reply text.
    EXPECT_EQ(graph().getSunLightSystem().currentPhase, SunLightSystem::NACHT);
}
