/*
 * Finds GUI windows by name and changes how they look or respond, for callers elsewhere in the
 * application. Setters that take a name go through findWindow, while the texture setters expect a
 * window the caller has already checked.
 */
#include "AppWindows.h"

#include "EngineManagers.h"
#include "GUIButton.h"
#include "GUILabel.h"
#include "GUISystem.h"
#include "TextureManager.h"


using namespace Velkor;

GUIWindow* findWindow(const std::wstring& name) { return GUISystem::instance().findWindow(name); }

GUILabel* findLabel(const std::wstring& name) {
    // A window that was not found needs no check of its own: dynamic_cast of a null pointer gives
    // null, so both casts fail and the result is nullptr.
    GUIWindow* window = findWindow(name);
    if (auto* label = dynamic_cast<GUILabel*>(window)) return label;
    if (auto* button = dynamic_cast<GUIButton*>(window)) return button->getLabel();
    return nullptr;
}

void setWindowVisible(const std::wstring& name, bool visible) {
    if (GUIWindow* window = findWindow(name)) window->getOptions().visible = visible;
}

void setNormalTexture(GUIWindow& window, const std::wstring& textureName) {
    window.getDrawOptions().texNormal.reset(D3DInterface::instance().getTextureManager().findTexture2D(textureName));
}

void setNormalTextureInGoals(GUIWindow& window, const std::wstring& textureName) {
    Texture2D* texture = D3DInterface::instance().getTextureManager().findTexture2D(textureName);
    window.getDrawOptions().texNormal.reset(texture);
    // Goals without a normal texture are left alone, so a goal that brings no picture does not
    // gain one here.
    for (const auto& goal : window.getNamedGoals())
        if (goal->drawOptions.texNormal.get())
            goal->drawOptions.texNormal.reset(texture);
    window.captureCurrentGoal();
}

void setMarkTexture(GUIWindow& window, const std::wstring& textureName) {
    window.getDrawOptions().texMark.reset(D3DInterface::instance().getTextureManager().findTexture2D(textureName));
}

void setButtonEnabled(const std::wstring& name, bool enabled) {
    if (GUIWindow* window = findWindow(name)) {
        window->getOptions().enabled = enabled;
        window->getDrawOptions().alpha = enabled ? 1.0 : 0.5;
    }
}
