#include "AppWindows.h"

#include "EngineManagers.h"
#include "GUIButton.h"
#include "GUILabel.h"
#include "GUISystem.h"
#include "GameParams.h"
#include "TextureManager.h"

#include <algorithm>

using namespace Velkor;

GUIWindow* findWindow(const std::wstring& name) { return GUISystem::instance().findWindow(name); }

GUILabel* findLabel(const std::wstring& name) {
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

void setMarkTexture(GUIWindow& window, const std::wstring& textureName) {
    window.getDrawOptions().texMark.reset(D3DInterface::instance().getTextureManager().findTexture2D(textureName));
}

void setButtonEnabled(const std::wstring& name, bool enabled) {
    if (GUIWindow* window = findWindow(name)) {
        window->getOptions().enabled = enabled;
        window->getDrawOptions().alpha = enabled ? 1.0 : 0.5;
    }
}

int countDeckCards(const GameParams& params) {
    auto excluded = [](const std::vector<int>& list, int value) {
        return std::find(list.begin(), list.end(), value) != list.end();
    };
    int perDeck = 0;
    for (int rank = params.KARTENWERT_MIN; rank <= params.KARTENWERT_MAX; ++rank) {
        if (excluded(params.KARTENWERT_AUSGESCHLOSSEN, rank)) continue;
        for (int suit = params.FARBE_MIN; suit <= params.FARBE_MAX; ++suit)
            if (!excluded(params.FARBE_AUSGESCHLOSSEN, suit)) ++perDeck;
    }
    return std::max(params.ANZ_DECKS, 0) * perDeck + params.ANZ_JOKER;
}
