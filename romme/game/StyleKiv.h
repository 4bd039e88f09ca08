#pragma once
// Card styles: card size and scale, pile stacking and jitter, group spacing
// and fan, mark fade, invalid colour, shadow and the speeds of every kind of
// card movement. The registry knows the current style, card set and back.

#include "D3DXMath.h"
#include "NamedObject.h"

#include <string>
#include <vector>

namespace Velkor {
class XMLNode;
}
class KartensetKiv;

using Velkor::D3DXCOLOR;
using Velkor::D3DXVECTOR2;

struct StyleLayoutValues {
    D3DXVECTOR2 defaultSize{88.0f, 128.0f};
    float scale = 1.0f;
    float scaleBig = 1.0f;
    D3DXVECTOR2 pileStep{0.25f, 0.15f};
    D3DXVECTOR2 pileJitter{2.0f, 2.0f};
    float pileRotation = 3.0f;
    D3DXVECTOR2 groupStep{0.25f, 0.15f};
    int markFalloff = 3;
    float markMin = 0.2f;
    float groupStepRotation = 0.00175f;
    float rotationDelta = 2.0f;
    unsigned invalidColor = 0xFFFF0000u;
};

class StyleKiv : public Velkor::NamedObject {
public:
    explicit StyleKiv(const Velkor::XMLNode& node);
    explicit StyleKiv(const std::wstring& name);

    void readFromXml(const Velkor::XMLNode& node) override;
    void writeToXml(Velkor::XMLNode& node) override;
    void applyBaseValues() { working = base; }

    // (screen width / 1024, screen height / 768) times SCALE, or SCALE_BIG.
    D3DXVECTOR2 getScale2D() const;
    D3DXVECTOR2 getBigScale2D() const;

    StyleLayoutValues base;    // as built in or read
    StyleLayoutValues working; // what cards and piles read

    // One copy only: index 0 for ordinary cards, 1 for pointed ones.
    D3DXVECTOR2 shadowDist[2] = {{3.0f, 3.0f}, {3.0f, 3.0f}};
    D3DXCOLOR shadowColor[2] = {{0.0f, 0.0f, 0.0f, 64.0f / 255.0f}, {0.0f, 0.0f, 0.0f, 64.0f / 255.0f}};
    float shadowBlur[2] = {2.0f, 2.0f};
    int shadowRings[2] = {1, 1};
    int shadowSamples[2] = {8, 8};

    float ANORDNENSPEED = 1.0f;
    float ANORDNENSPEED_SWAP = 1.0f;
    float ANORDNENSPEED_MOVE = 0.0f;
    float ANORDNENSPEED_MOVE_KI = 1.0f;
    float ANORDNENSPEED_UNDO = 1.0f;
    float ANORDNENSPEED_SCALE = 1.0f;
    float ANORDNENSPEED_SPEED_MULT = 100.0f;
    float ANORDNENSPEED_MAX_LIN_DIST = 100.0f;
};

// ARGB number to the four float channels.
D3DXCOLOR colorFromArgb(unsigned argb);

class StyleManagerKiv {
public:
    static StyleManagerKiv& instance();
    ~StyleManagerKiv();

    sigslot::signal0 pileSignal;
    sigslot::signal0 cardSignal;

    void addKartenset(KartensetKiv* set);
    void loadStyles(const Velkor::XMLNode& root);

    StyleKiv* getStyle() const { return current; }
    int getStyleIndex() const;
    void setStyle(const int& index);
    void selectStyleByName(const std::wstring& name);
    const std::vector<StyleKiv*>& getStyles() const { return styles; }

    KartensetKiv* getKartenset() const { return currentSet; }
    int getKartensetIndex() const;
    void setKartenset(const int& index);
    void selectKartensetByName(const std::wstring& name);
    const std::vector<KartensetKiv*>& getKartensets() const { return sets; }

    int getBackType() const { return backType; }
    void setBackType(int value);

    // The drawing surface the cards lay out on; the application sets it from
    // the device, tests set it themselves.
    D3DXVECTOR2 getScreenSize() const { return screenSize; }
    void setScreenSize(const D3DXVECTOR2& size) { screenSize = size; }

    // The current style, or built-in values while none is loaded.
    const StyleKiv& style();

    // Drops every set and style (tests and shutdown).
    void clear();

private:
    // Makes a set the current one; only the current set is kept decoded.
    void choose(KartensetKiv* set);
    StyleManagerKiv() = default;
    void addStyle(StyleKiv* style);

    std::vector<KartensetKiv*> sets;
    KartensetKiv* currentSet = nullptr;
    std::vector<StyleKiv*> styles;
    StyleKiv* current = nullptr;
    int backType = 0;
    D3DXVECTOR2 screenSize{1024.0f, 768.0f};
    StyleKiv* fallback = nullptr;
};

// The style the cards and piles are drawn in now.
inline const StyleKiv& currentStyle() { return StyleManagerKiv::instance().style(); }
