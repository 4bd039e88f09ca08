#pragma once
// How a window paints itself (drawers: rotation, centre, tint, and animated
// variants heading for random targets) and how it wanders around its home
// position (movers).

#include "D3DXMath.h"
#include "Interpolation.h"
#include "Shapes.h"

namespace Velkor {

class BaseSprite;
class GUIWindow;
class Texture2D;
class XMLNode;

// The sprite batch every GUI draw goes through.
void setGuiSprite(BaseSprite* sprite);
BaseSprite* guiSprite();

// 32-bit ARGB, each channel clamped to 0..1 and rounded.
uint32_t packColor(const D3DXCOLOR& colour);
// A list of one or two numbers: a range, both ends equal with one.
void readRange(const XMLNode& node, const wchar_t* key, float range[2]);

class GUIWindowDrawer {
public:
    GUIWindowDrawer() = default;
    explicit GUIWindowDrawer(const XMLNode& node);
    virtual ~GUIWindowDrawer() = default;
    virtual GUIWindowDrawer* clone() const { return new GUIWindowDrawer(*this); }
    virtual void draw(GUIWindow& window, const FloatRect& rect);
    virtual void drawShape(GUIWindow& window, const FloatRect& rect);
    virtual void update(double) {}
    virtual D3DXCOLOR getColor() const { return colour; }

    float rotation = 0;
    D3DXVECTOR2 rotationCentre{0.5f, 0.5f};
    D3DXCOLOR colour{1, 1, 1, 1};
};

class GUIWindowDrawerRotation : public GUIWindowDrawer {
public:
    explicit GUIWindowDrawerRotation(const XMLNode& node);
    GUIWindowDrawerRotation(const GUIWindowDrawerRotation& other);
    GUIWindowDrawer* clone() const override { return new GUIWindowDrawerRotation(*this); }
    void update(double seconds) override;
    void pickNextRotation();

    float minRange[2] = {0, 0};
    float maxRange[2] = {0, 0};
    Interpolation<float, float> motion;
    bool useMax = false;
};

class GUIWindowDrawerRotationCatmull : public GUIWindowDrawer {
public:
    explicit GUIWindowDrawerRotationCatmull(const XMLNode& node);
    GUIWindowDrawer* clone() const override { return new GUIWindowDrawerRotationCatmull(*this); }
    void update(double seconds) override;
    float randomRotation();

    float minRange[2] = {0, 0};
    float maxRange[2] = {0, 0};
    bool useMax = false;
    float path[4] = {0, 0, 0, 0};
    float pathParameter = 0;
    float pathSpeed = 1;
};

class GUIWindowDrawerColor : public GUIWindowDrawer {
public:
    explicit GUIWindowDrawerColor(const XMLNode& node);
    GUIWindowDrawerColor(const GUIWindowDrawerColor& other);
    GUIWindowDrawer* clone() const override { return new GUIWindowDrawerColor(*this); }
    void update(double seconds) override;
    void pickNextColor();

    D3DXCOLOR minColourA{1, 1, 1, 1}, minColourB{1, 1, 1, 1}, maxColourA{1, 1, 1, 1}, maxColourB{1, 1, 1, 1};
    Interpolation<D3DXCOLOR, float> motion;
    bool useMin = false;
};

class GUIWindowDrawerColorCatmull : public GUIWindowDrawer {
public:
    explicit GUIWindowDrawerColorCatmull(const XMLNode& node);
    GUIWindowDrawer* clone() const override { return new GUIWindowDrawerColorCatmull(*this); }
    void update(double seconds) override;
    D3DXCOLOR randomPathColor();

    D3DXCOLOR minColourA{1, 1, 1, 1}, minColourB{1, 1, 1, 1}, maxColourA{1, 1, 1, 1}, maxColourB{1, 1, 1, 1};
    bool useMin = false;
    D3DXCOLOR path[4];
    float pathParameter = 0;
    float pathSpeed = 1;
};

// TYPE ROTATION, ROTATION_CATMULL, COLOR, COLOR_CATMULL; anything else a plain drawer.
GUIWindowDrawer* createWindowDrawer(const XMLNode& node);

class GUIWindowMover {
public:
    explicit GUIWindowMover(const XMLNode& node);
    GUIWindowMover(const GUIWindowMover& other);
    virtual ~GUIWindowMover() = default;
    virtual GUIWindowMover* clone() const { return new GUIWindowMover(*this); }
    // Moves rect by the present offset; relative parts refer to reference.
    virtual void apply(FloatRect& rect, const FloatRect& reference) const;
    virtual void update(double seconds);
    D3DXVECTOR4 randomOffset() const;

    Interpolation<D3DXVECTOR4, float> offset;
    float angle = 0;
    float distanceRange[2] = {0, 0};
    float relativeDistanceRange[2] = {0, 0};
    float angleDeltaRange[2] = {135, 225};
    float startAngleRange[2] = {1, 1};
    float timeFactorRange[2] = {1, 1};

protected:
    void startWandering();
};

class GUIWindowMoverCatmull : public GUIWindowMover {
public:
    explicit GUIWindowMoverCatmull(const XMLNode& node);
    GUIWindowMover* clone() const override { return new GUIWindowMoverCatmull(*this); }
    void apply(FloatRect& rect, const FloatRect& reference) const override;
    void update(double seconds) override;

    D3DXVECTOR4 path[4];
    float pathParameter = 0;
    float pathSpeed = 1;
};

// TYPE CATMULL gives the path mover, anything else the plain one.
GUIWindowMover* createWindowMover(const XMLNode& node);

}  // namespace Velkor
