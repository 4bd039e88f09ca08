/*
 * Holds scene objects in one root node and answers the console commands that list, add and remove
 * them. An insertion-ordered list and a lookup table from object to list position change together,
 * so removal needs no search through the list. addObjekt subscribes to the object's signals: a
 * change takes the object out and puts it back, and destruction erases only the stored pointer.
 * The console handlers go through the same add, remove and collect methods as other callers.
 */
#include "SceneGraph.h"

#include "BaseObjekt.h"
#include "Camera.h"
#include "ObjektManager.h"

#include <algorithm>
#include <sstream>

namespace Velkor {

// ------------------------------------------------------------ node

bool SceneNode::insert(BaseObjekt& object) {
    // A second insert of the same object is refused here; without this check the list would gain
    // an entry that the table, which keeps one place per key, could not find again.
    if (places.count(&object)) return false;
    places.emplace(&object, objects.insert(objects.end(), &object));
    object.setSceneNode(this);
    ++ownCount;
    return true;
}

// The pointer is erased first, and the object's node is cleared only if it really stood here, so
// an object held by another node keeps its link.
bool SceneNode::remove(BaseObjekt& object) {
    if (!removePointer(&object)) return false;
    object.setSceneNode(nullptr);
    return true;
}

// The address serves only as a lookup key and is not dereferenced, which lets onObjektDestroyed
// call this for an object already being torn down. The list entry goes first because its iterator
// is read from the table entry.
bool SceneNode::removePointer(const NamedObject* object) {
    auto place = places.find(object);
    if (place == places.end()) return false;
    objects.erase(place->second);
    places.erase(place);
    --ownCount;
    return true;
}

// ------------------------------------------------------------ graph

SceneGraph::SceneGraph() {
    registerCommand(new ConsoleCommand(L"SG_getVisibleObjectNames", 1,
                                       L"SG_getVisibleObjectNames Cameraname/NULL; gibt eine Liste der sichtbaren "
                                       L"Objekten aus"));
    registerCommand(new ConsoleCommand(L"SG_addObject", 1, L"SG_addObject Objektname; fügt das Objekt dem Rendering hinzu"));
    registerCommand(new ConsoleCommand(L"SG_removeObject", 1,
                                       L"SG_removeObject Objektname; entfernt das Objekt vom Rendering"));
    registerCommand(new ConsoleCommand(L"SG_getAllObjectNames", 0,
                                       L"SG_getAllObjectNames; gibt alle sichtbaren Objektenamen aus"));
}

SceneGraph::~SceneGraph() {
    // The objects are not told; the slot holder drops its connections.
    root_.objects.clear();
    root_.places.clear();
    root_.ownCount = 0;
}

bool SceneGraph::contains(const BaseObjekt* object) const {
    return root_.places.count(object) != 0;
}

// An object that already has a node is left alone, so repeated calls neither list it twice nor
// connect its signals twice. Pass connect as false when the connections already exist, as
// onObjektChanged does.
void SceneGraph::addObjekt(BaseObjekt& object, bool connect) {
    if (object.getSceneNode()) return;
    root_.insert(object);
    object.setSceneGraph(this);
    if (connect) {
        object.destroyed.connect(this, &SceneGraph::onObjektDestroyed);
        object.onChanged.connect(this, &SceneGraph::onObjektChanged);
    }
}

// An object without a node is tried against the root, where remove simply returns false if it is
// not listed. The signals and the graph link are handled whether or not anything was erased.
void SceneGraph::removeObjekt(BaseObjekt* object, bool disconnect) {
    if (!object) return;
    SceneNode* node = object->getSceneNode() ? object->getSceneNode() : &root_;
    node->remove(*object);
    if (disconnect) {
        object->destroyed.disconnect(this);
        object->onChanged.disconnect(this);
    }
    object->setSceneGraph(nullptr);
}

// The camera is not consulted: the root's objects are all appended, and what out already holds is
// kept.
void SceneGraph::collectVisible(Camera*, std::vector<BaseObjekt*>& out) {
    out.insert(out.end(), root_.objects.begin(), root_.objects.end());
}

void SceneGraph::collectAll(std::vector<BaseObjekt*>& out) {
    out.insert(out.end(), root_.objects.begin(), root_.objects.end());
}

void SceneGraph::onObjektDestroyed(NamedObject* object) { root_.removePointer(object); }

// An object with a node is taken out and reinserted, which moves it to the end of the insertion
// order. One without a node is added again with connect false, so its existing signal connections
// are not doubled.
void SceneGraph::onObjektChanged(BaseObjekt& object) {
    if (object.getSceneNode()) {
        root_.remove(object);
        root_.insert(object);
        return;
    }
    root_.remove(object);
    object.setSceneGraph(nullptr);
    addObjekt(object, false);
}

// ------------------------------------------------------------ console

namespace {

// Takes the vector by value, so sorting leaves the caller's order untouched. The largest squared
// camera distance comes first, and the stable sort keeps equal distances in collected order.
std::wstring listLines(std::vector<BaseObjekt*> objects) {
    std::stable_sort(objects.begin(), objects.end(), [](BaseObjekt* a, BaseObjekt* b) {
        return *a->getCameraDistanceSq() > *b->getCameraDistanceSq();
    });
    std::wostringstream reply;
    for (BaseObjekt* object : objects) {
        const D3DXVECTOR3& p = object->getPosition();
        reply << object->getName() << L" Pos: " << p.x << L" " << p.y << L" " << p.z << L"\n";
    }
    return reply.str();
}

} // namespace

void SceneGraph::executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) {
    ObjektManager* manager = engineObjektManager();
    if (command.isNamed(L"SG_getVisibleObjectNames")) {
        CameraManager& cameras = CameraManager::getInstance();
        // The literal argument NULL selects the active camera; other text is looked up as a camera
        // name. Either way a null result ends in the reply below.
        Camera* camera = typed.argAsString(0) == L"NULL" ? cameras.getActiveCamera()
                                                          : cameras.findCamera(typed.argAsString(0));
        if (!camera) {
            typed.reply = L"Camera nicht gefunden";
            return;
        }
        std::vector<BaseObjekt*> visible;
        collectVisible(camera, visible);
        // Each object follows the chosen camera before listLines reads the distances it sorts by.
        // The loop walks a copied vector, so a reordering of the root's list would not disturb it.
        for (BaseObjekt* object : visible) object->followCamera(*camera, nullptr);
        typed.reply = listLines(visible);
    } else if (command.isNamed(L"SG_addObject")) {
        // A missing manager and an unknown name both give null and share one reply.
        BaseObjekt* object = manager ? manager->findObjekt(typed.argAsString(0)) : nullptr;
        if (!object) {
            typed.reply = L"Objekt nicht gefunden!";
            return;
        }
        addObjekt(*object, true);
        typed.reply = L"Objekt hinzugefügt!";
    } else if (command.isNamed(L"SG_removeObject")) {
        BaseObjekt* object = manager ? manager->findObjekt(typed.argAsString(0)) : nullptr;
        if (!object) {
            typed.reply = L"Objekt nicht gefunden!";
            return;
        }
        removeObjekt(object, true);
        typed.reply = L"Objekt entfernt!";
    } else if (command.isNamed(L"SG_getAllObjectNames")) {
        std::vector<BaseObjekt*> all;
        collectAll(all);
        // No followCamera call comes before this, so the order rests on the distances the objects
        // currently report.
        typed.reply = listLines(all);
    }
}

void SceneGraph::completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) {
    const std::wstring prefix = typed.argAsString(0);
    // Case-sensitive prefix test: "Ba" matches "Baum" but not "B", and an empty prefix matches
    // every name.
    auto begins = [&prefix](const std::wstring& name) { return name.compare(0, prefix.size(), prefix) == 0; };
    if (typed.isNamed(L"SG_removeObject")) {
        // Removal offers only names in the graph, while adding offers names from the manager that
        // still resolve to an object.
        for (BaseObjekt* object : root_.objects)
            if (begins(object->getName())) candidates.push_back(object->getName());
    } else if (typed.isNamed(L"SG_addObject")) {
        if (ObjektManager* manager = engineObjektManager())
            for (const std::wstring& name : manager->names())
                if (manager->findObjekt(name) && begins(name)) candidates.push_back(name);
    }
}

} // namespace Velkor
