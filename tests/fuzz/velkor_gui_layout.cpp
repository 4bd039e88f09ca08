// Layout files over arbitrary bytes: the whole loader and the widget factory
// with templates, goals, drawers, movers and tooltips, then a few frames of
// updates, drawing and mouse input, against a recording device.
#include "GUISystem.h"
#include "GUIWindow.h"
#include "Logger.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLFile.h"

#include <cstdint>
#include <string>

namespace {

// Builds a managed square texture that a layout can refer to by name. It is returned with no
// release here; the entry point passes it straight to the texture manager.
Velkor::Texture2D* texture(const wchar_t* name, unsigned size) {
    auto* t = new Velkor::Texture2D();
    t->setName(name);
    t->createEmpty(size, size, 1, 0, Velkor::D3DFMT_A8R8G8B8, Velkor::POOL_MANAGED);
    const float half[4] = {1, 1, 1, 0.5f};
    // Only the texel at 0,0 becomes half-transparent white: the whole image at size 1, but one of
    // sixteen texels at size 4.
    t->writeTexel(half, 0, 0);
    return t;
}

}  // namespace

// Loads one layout into a fresh GUISystem and runs three frames of move, press, drag, update,
// release and draw. The device and sprite are static and set up once, while the texture manager
// and the GUI live in an inner block and are gone before the device's records are cleared.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Velkor::platform::RecordingDevice device;
    static Velkor::D3DXSprite sprite;
    static const bool once = [] {
        Velkor::Logger::instance().setQuiet(true);
        Velkor::platform::setRenderDevice(&device);
        sprite.OnCreateDevice();
        Velkor::setGuiSprite(&sprite);
        return true;
    }();
    (void)once;
    if (size > 1 << 14) return 0;
    Velkor::platform::setRenderDevice(&device);
    const std::wstring text = Velkor::decodeMarkupBytes(reinterpret_cast<const char*>(data), size);
    Velkor::XMLNode root;
    if (!Velkor::loadXMLNode(root, text, 1)) return 0;
    {
        Velkor::TextureManager textures;
        textures.addTexture(texture(L"a", 4), true);
        textures.addTexture(texture(L"b", 1), true);
        Velkor::setGuiTextureManager(&textures);
        Velkor::GUISystem gui;
        // A parse result without a name is taken as a wrapper, so its first child is the layout;
        // otherwise the root itself is.
        gui.loadLayout(root.name.empty() && !root.children.empty() ? *root.children.front() : root);
        for (int frame = 0; frame < 3; ++frame) {
            // The three frames press at (0, 0), (397, 211) and (794, 422), using buttons 0, 1 and
            // 2 in turn.
            const float x = static_cast<float>((frame * 397) % 1024), y = static_cast<float>((frame * 211) % 768);
            gui.moveTo(x, y, false);
            gui.pressAt(x, y, frame % 3);
            gui.moveTo(x + 5, y + 7, true);
            gui.update(0.3);
            gui.releaseAt(x + 5, y + 7, frame % 3);
            // Collected anew in each frame, after input and update have run, so no window pointer
            // is carried over from an earlier frame.
            std::vector<Velkor::GUIWindow*> all;
            gui.collectAllWindows(all);
            for (Velkor::GUIWindow* window : all) {
                if (!window->getNamedGoals().empty()) window->blendToGoal(window->getNamedGoals().front()->name, 1, false);
                if (Velkor::GUITooltipParam* tooltip = window->getFirstTooltip()) tooltip->getText();
            }
            gui.draw();
        }
        gui.clear();
        // The global pointer refers to a local manager, so it is reset before the block ends; the
        // GUI is cleared first, while the textures still exist.
        Velkor::setGuiTextureManager(nullptr);
    }
    device.draws.clear();
    device.log.clear();
    device.textures.clear();
    return 0;
}
