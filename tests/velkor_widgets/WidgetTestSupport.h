/*
 * Widget tests draw into a recording device instead of a screen and compare the result as a plain
 * list of quads. The fixture installs its device, sprite and texture manager as the globals the
 * widgets draw with, and fills the manager with textures of known names. quadsOf draws a window,
 * reads back the recorded corners and uses nameOf to turn device texture ids into those names. The
 * free functions build and unwrap the markup such windows are created from.
 */
#pragma once
// A recording device with a sprite batch and solid textures of known names,
// the quads a window tree draws, and markup helpers for the widget tests.

#include "../velkor_gui/GuiTestSupport.h"
#include "GUIDrawer.h"
#include "GUIWidgetParts.h"
#include "RecordingDevice.h"
#include "Sprite.h"
#include "Texture.h"
#include "TextureManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace widgettest {

// A parse result with an empty name is taken as a wrapper around the real element, its first
// child. The reference points into parsed, which has to outlive it.
inline const Velkor::XMLNode& root(const Velkor::XMLNode& parsed) {
    return parsed.name.empty() ? *parsed.children.at(0) : parsed;
}

inline Velkor::Texture2D* solidTexture(const std::wstring& name, unsigned width, unsigned height, uint32_t argb) {
    auto* texture = new Velkor::Texture2D();
    texture->setName(name);
    texture->createEmpty(width, height, 1, 0, Velkor::D3DFMT_A8R8G8B8, Velkor::POOL_MANAGED);
    // Unpacks ARGB into red, green, blue and alpha from 0 to 1: 0xFF00FF00 becomes 0, 1, 0, 1.
    const float c[4] = {((argb >> 16) & 0xFF) / 255.f, ((argb >> 8) & 0xFF) / 255.f, (argb & 0xFF) / 255.f,
                        (argb >> 24) / 255.f};
    for (unsigned y = 0; y < height; ++y)
        for (unsigned x = 0; x < width; ++x) texture->writeTexel(c, x, y);
    return texture;
}

struct Quad {
    std::wstring texture;
    float left, top, right, bottom;
    float uLeft, uRight;
    int alpha;
};

class WidgetDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // The device goes in first so that the sprite and textures created below can find it.
        Velkor::platform::setRenderDevice(&device);
        ASSERT_TRUE(sprite.OnCreateDevice());
        Velkor::setGuiSprite(&sprite);
        Velkor::setGuiTextureManager(&textures);
        Velkor::registerWidgetTypes();
        // A name added here has to be added in nameOf too, otherwise its quads are reported as
        // "?".
        for (const wchar_t* name : {L"normal", L"press", L"mark", L"pressmark", L"back", L"fore", L"edge", L"fill",
                                    L"corner", L"own"})
            textures.addTexture(solidTexture(name, 16, 16, 0xFFFFFFFFu), true);
        textures.addTexture(solidTexture(L"wide", 200, 20, 0xFF00FF00u), true);
    }
    // The globals point at members of this fixture, so they are cleared before those members are
    // destroyed.
    void TearDown() override {
        Velkor::setGuiSprite(nullptr);
        Velkor::setGuiTextureManager(nullptr);
        Velkor::platform::setRenderDevice(nullptr);
    }
    std::wstring nameOf(Velkor::platform::TextureId id) {
        for (const wchar_t* name : {L"normal", L"press", L"mark", L"pressmark", L"back", L"fore", L"edge", L"fill",
                                    L"corner", L"own", L"wide"})
            if (Velkor::Texture2D* t = textures.findTexture2D(name))
                if (const Velkor::NativeTexturePtr* native = t->getNativeTexture())
                    if (*native && (*native)->deviceTexture() == id) return name;
        return L"?";
    }
    // Every textured quad the window draws, in order.
    std::vector<Quad> quadsOf(Velkor::GUIWindow& window) {
        device.draws.clear();
        window.drawTree(true);
        std::vector<Quad> quads;
        for (const auto& draw : device.draws) {
            // Draws with colour writes off leave nothing visible and are not counted.
            if (!draw.state.colourWrite) continue;
            // Four corners make one quad, and corners 0 and 2 lie diagonally opposite. Taking min
            // and max gives the same edges whichever corner comes first, but it also hides
            // mirroring. Alpha is the top byte of the first corner: 0x80FFFFFF gives 128.
            for (size_t i = 0; i + 3 < draw.corners.size(); i += 4) {
                const auto& a = draw.corners[i];
                const auto& c = draw.corners[i + 2];
                quads.push_back(Quad{nameOf(draw.texture), std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x),
                                     std::max(a.y, c.y), std::min(a.u, c.u), std::max(a.u, c.u),
                                     static_cast<int>(a.colour >> 24)});
            }
        }
        return quads;
    }

    // Declared first, so the device outlives the sprite and textures.
    Velkor::platform::RecordingDevice device;
    Velkor::D3DXSprite sprite;
    Velkor::TextureManager textures;
};

inline std::wstring placed(const std::wstring& name, const std::wstring& type, float width, float height,
                           const std::wstring& inner, const std::wstring& drawOptions = L"") {
    return L"<WINDOW NAME=\"" + name + L"\" TYPE=\"" + type + L"\"><WINDOW_PARAMS><GUIRECT><POS_TL X_OFF=\"0\"/><SIZE X_OFF=\"" +
           std::to_wstring(width) + L"\" Y_OFF=\"" + std::to_wstring(height) + L"\"/></GUIRECT>" +
           (drawOptions.empty() ? L"" : L"<DRAWOPTIONS " + drawOptions + L"/>") + L"</WINDOW_PARAMS>" + inner +
           L"</WINDOW>";
}

inline float width(const Velkor::FloatRect& r) { return r.right - r.left; }
inline float height(const Velkor::FloatRect& r) { return r.bottom - r.top; }

}  // namespace widgettest
