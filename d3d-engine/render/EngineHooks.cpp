// With the renderers linked, the engine builds its render manager through
// these hooks: the foundation below knows the class by name only.

#include "EngineManagers.h"
#include "RenderManager.h"

namespace Velkor {
namespace {
bool registerRenderManager() {
    RenderManagerHooks hooks;
    hooks.create = [](const int& width, const int& height) { return new RenderManager(width, height); };
    hooks.setSceneGraph = [](RenderManager* manager, SceneGraph* graph) { manager->setSceneGraph(graph); };
    hooks.destroy = [](RenderManager* manager) { delete manager; };
    setRenderManagerHooks(std::move(hooks));
    return true;
}
const bool kRegistered = registerRenderManager();
} // namespace
} // namespace Velkor

// Named in the library's link options, so every program linking the renderers
// keeps this file and with it the registration above.
extern "C" const bool velkor_render_manager_hooks = Velkor::kRegistered;
