#pragma once
// The container of the world objects that take part in the scene. It listens
// to each object's destroyed and changed signals and owns the sun.

#include "ConsoleCommand.h"
#include "Primitives.h"
#include "SunLightSystem.h"

#include <list>
#include <unordered_map>
#include <vector>

namespace Velkor {

class BaseObjekt;
class Camera;
class NamedObject;
class SceneGraph;

// One octree node; nothing subdivides, so every object lives in the root.
struct SceneNode {
    Box3 box;
    int objectThreshold = 1;
    int descendantCount = 0;
    int ownCount = 0;
    bool hasChildren = false;
    SceneNode* children[8] = {};
    SceneNode* parent = nullptr;
    std::list<BaseObjekt*> objects; // insertion order, no references held
    // Where each object stands in objects, so that taking one out is cheap.
    std::unordered_map<const NamedObject*, std::list<BaseObjekt*>::iterator> places;

    bool insert(BaseObjekt& object);
    bool remove(BaseObjekt& object);
    // Erases without calling the object (it is being destroyed).
    bool removePointer(const NamedObject* object);
};

class SceneGraph : public ConsoleCommandReceiver {
public:
    SceneGraph();
    ~SceneGraph() override;

    void addObjekt(BaseObjekt& object, bool connect);
    void removeObjekt(BaseObjekt* object, bool disconnect);
    void collectVisible(Camera* camera, std::vector<BaseObjekt*>& out);
    void collectAll(std::vector<BaseObjekt*>& out);
    bool contains(const BaseObjekt* object) const;
    size_t size() const { return root_.objects.size(); }

    void onObjektDestroyed(NamedObject* object);
    void onObjektChanged(BaseObjekt& object);

    SceneNode& getRoot() { return root_; }
    SunLightSystem& getSunLightSystem() { return sun_; }

    void executeCommand(ConsoleCommand& command, TypedConsoleCommand& typed) override;
    void completeCommand(const TypedConsoleCommand& typed, std::vector<std::wstring>& candidates) override;

private:
    SceneNode root_;
    SunLightSystem sun_;
};

} // namespace Velkor
