// With the world objects linked, the engine builds its object manager and
// scene graph through these hooks: the foundation knows the classes by name.

#include "EngineManagers.h"
#include "ObjektManager.h"
#include "SceneGraph.h"

namespace Velkor {
namespace {
bool registerObjectSystem() {
    ObjectSystemHooks hooks;
    hooks.createManager = [] { return new ObjektManager(); };
    hooks.createSceneGraph = [] { return new SceneGraph(); };
    hooks.createDeviceBuffers = [](ObjektManager* manager) { manager->createDeviceBuffers(); };
    hooks.destroyManager = [](ObjektManager* manager) { delete manager; };
    hooks.destroySceneGraph = [](SceneGraph* graph) { delete graph; };
    setObjectSystemHooks(std::move(hooks));
    return true;
}
const bool kRegistered = registerObjectSystem();
} // namespace
} // namespace Velkor

// Named in the library's link options, so every program linking the objects
// keeps this file and with it the registration above.
extern "C" const bool velkor_object_system_hooks = Velkor::kRegistered;
