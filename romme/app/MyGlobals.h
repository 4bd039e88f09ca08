#pragma once
// The program's hooks into the engine: the interface language and the relay
// endpoint kept in config.cfg, the data loaded once the device exists (boxes,
// card styles; card sets on first need), and the translucent boxes cut from "RECTS".

#include "Engine.h"
#include "RelaySettings.h"
#include "Shapes.h"

#include <string>
#include <vector>

namespace Velkor {
class BaseSprite;
class Texture2D;
} // namespace Velkor

class MyGlobals : public Velkor::UserGlobals {
public:
    MyGlobals();
    bool readParams(Velkor::XMLNode& apiParams) override;
    bool writeParams(Velkor::XMLNode& apiParams) override;
    bool afterInit(Velkor::EngineInitParams& params) override;
    // The seven card sets, built on first need: the first menus show no card.
    // The active profile's set (else the one Styles.sty names) is chosen.
    void ensureKartensets();

    // A box of up to three tinted layers over area; the caller opens the sprite batch.
    void drawBox(Velkor::BaseSprite& sprite, Velkor::FloatRect area, int corner, uint32_t colour1, uint32_t colour3,
                 uint32_t colour2, int row, int column1, int column3, int column2);
    void selectTile(int row, int column);
    bool isGerman() const { return lang == L"GER"; }

    std::wstring lang = L"GER";
    Velkor::RelaySettings relay;
    Velkor::Texture2D* rectsTexture = nullptr;
    bool kartensetsBuilt = false;
    std::wstring styleFileKartenset;
    Velkor::RECT cellRects[9];
    Velkor::RECT tileRects[9];
};

// The engine's hooks object as the program's own (null before it is set).
MyGlobals* myGlobals();

// What config.cfg holds that the exit's write would drop or change: keys and
// sections no version writes (a damaged name) and values read as something
// else (a damaged number or address); each as a line for the log. The values
// every start sets whatever the file holds are no damage.
std::vector<std::wstring> refusedConfigValues(const Velkor::XMLNode& root);
