#pragma once
// The three plain records every window and every goal carries: placement
// (GUIWindowParams), behaviour (GUIOptions) and looks (GUIDrawOptions), with
// their markup readers and the placement computation.

#include "D3DXMath.h"
#include "Shapes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Velkor {

class XMLNode;
class Texture2D;
class Texture2DAnimation;
class TextureManager;
class GUILayoutManager;
class LanguageManager;

// The back buffer's size, which the screen terms of a placement refer to.
struct GUIScreen {
    float width = 1024;
    float height = 768;
};
GUIScreen& guiScreen();

// The texture manager that DRAWOPTIONS names are looked up in; none until the
// GUI system plugs one in (tests may leave it empty).
void setGuiTextureManager(TextureManager* manager);
TextureManager* guiTextureManager();

// The language texts that text ids are looked up in; without one every id
// reads as an empty text.
void setGuiLanguage(const LanguageManager* languages);
std::wstring guiText(const std::wstring& id);

// A length or coordinate: X = X_REL * reference width + X_OFF + X_REL_SCREEN * screen width.
struct GUIRect {
    float xRel = 0, yRel = 0, xOff = 0, yOff = 0, xRelScreen = 0, yRelScreen = 0;

    static GUIRect fromPairs(float relX, float relY, float offX, float offY, float screenX = 0, float screenY = 0);
    GUIRect operator+(const GUIRect& other) const;
    bool operator==(const GUIRect& other) const;
    // Six keys, each one number or a quotient "a b"; a divisor of 0 reads as 0.
    static GUIRect read(const XMLNode& node);
    float& component(int index);
    float component(int index) const;
};

enum GUIAnchor : int32_t {
    ANCHOR_TOP = 1,
    ANCHOR_VCENTER = 2,
    ANCHOR_BOTTOM = 4,
    ANCHOR_LEFT = 8,
    ANCHOR_HCENTER = 16,
    ANCHOR_RIGHT = 32,
    PLACEMENT_SIZE = 64,
};

struct GUIWindowParams {
    int32_t aspectX = 0;
    int32_t aspectY = 0;
    int32_t anchor = ANCHOR_TOP | ANCHOR_LEFT;
    GUIRect position;
    GUIRect size;
    GUIRect aspect;

    void reset() { *this = GUIWindowParams(); }
    const GUIRect& getPosition() const { return position; }
    const GUIRect& getSize() const { return size; }
    // Reads a GUIRECT element over the present values.
    void read(const XMLNode& node);
    void computeRect(FloatRect& out, const FloatRect& parent) const;
    // The size with the offsets grown by what the aspect adjustment changes,
    // computed inside reference without screen terms or size limits.
    void effectiveSize(GUIRect& out, const FloatRect& reference) const;
};

// Placement element name -> anchor code; 0 when the name is no placement.
int32_t placementCode(const std::wstring& name);

enum GUIInputIgnore : uint32_t {
    INPUT_IGNORE_SELF = 1,
    INPUT_IGNORE_CHILDREN = 2,
};

struct GUIOptions {
    bool visible = true;
    bool enabled = true;
    bool drawSubwindows = true;
    bool useTextureCheck = false;
    uint8_t textureCheckValue = 16;
    bool activateParent = false;
    bool canBringParentToFront = false;
    bool canBringToFront = true;
    bool mouseMove = false;
    bool moveParent = false;
    bool drawInClientOnly = false;
    bool usableForLayoutManager = true;
    std::unique_ptr<GUILayoutManager> layoutManager;
    std::wstring layoutParam = L"NULL";
    bool inputToParent = false;
    uint32_t inputIgnore = 0;

    GUIOptions();
    GUIOptions(const GUIOptions& other);
    GUIOptions& operator=(const GUIOptions& other);
    ~GUIOptions();

    void read(const XMLNode& node);
    // "DEFAULT_USEOFFEST" and "DEFAULT" make the two docking layouts; any other name none.
    void setLayoutManager(const std::wstring& name);
    void setLayoutManagerLike(const GUILayoutManager* other);
    // The flags that blending and templates copy, without the layout manager.
    void copyFlagsFrom(const GUIOptions& other);
};

// A counted reference to a texture of the texture manager.
class GUITextureRef {
public:
    GUITextureRef() = default;
    explicit GUITextureRef(Texture2D* texture);
    GUITextureRef(const GUITextureRef& other);
    GUITextureRef& operator=(const GUITextureRef& other);
    ~GUITextureRef();
    void reset(Texture2D* texture = nullptr);
    Texture2D* get() const { return texture_; }
    explicit operator bool() const { return texture_ != nullptr; }
    bool operator==(const GUITextureRef& other) const { return texture_ == other.texture_; }

private:
    Texture2D* texture_ = nullptr;
};

struct GUIDrawType {
    unsigned x = 1;
    unsigned y = 1;
};

struct GUIDrawOptions {
    double alpha = 1.0;
    D3DXCOLOR modulateColor{1, 1, 1, 1};
    double activeBlend = 0;
    double inactiveBlend = 0;
    bool playAniOnFocus = false;
    bool crossBlend = false;
    bool drawUseFrect = true;
    GUIDrawType drawType{1, 1};
    GUIDrawType shapeDrawType{1, 1};
    GUIDrawType backDrawType{4, 4};
    GUIDrawType foreDrawType{4, 4};
    uint32_t layer = 0;
    GUITextureRef texNormal;
    GUITextureRef texPress;
    GUITextureRef texMark;
    GUITextureRef texPressMark;
    GUITextureRef texDisable;
    GUITextureRef texShape;
    GUITextureRef texBackground;
    GUITextureRef texForeground;
    // Clones of the animation store's entries; copies of the record share them.
    std::shared_ptr<Texture2DAnimation> aniNormal;
    std::shared_ptr<Texture2DAnimation> aniMark;
    std::shared_ptr<Texture2DAnimation> aniBackground;
    std::shared_ptr<Texture2DAnimation> aniForeground;

    void read(const XMLNode& node);
    // Gives this record clones of its own (a cloned window plays apart from its source).
    void cloneAnimations();
    Texture2D* getNormalTexture() const { return texNormal.get(); }
    Texture2D* getPressTexture() const { return texPress.get(); }
    Texture2D* getMarkTexture() const { return texMark.get(); }
    Texture2D* getBackgroundTexture() const { return texBackground.get(); }
    Texture2D* getForegroundTexture() const { return texForeground.get(); }
    void setNormalTexture(Texture2D* texture) { texNormal.reset(texture); }
    void setMarkTexture(Texture2D* texture) { texMark.reset(texture); }
    void setBackgroundTexture(Texture2D* texture) { texBackground.reset(texture); }
    void setDrawType(unsigned x, unsigned y) { drawType = GUIDrawType{x, y}; }
};

// Holds an animation by its reference count, released with the last holder.
std::shared_ptr<Texture2DAnimation> ownAnimation(Texture2DAnimation* animation);

// 0xAARRGGBB, each byte over 255.
D3DXCOLOR colorFromArgb(uint32_t argb);
// Fill-mode words separated by blanks, or-ed; unknown words add nothing.
unsigned parseDrawTypeWords(const std::wstring& words);

// Which parts of a window a template gives or copies.
enum GUIPartMask : int32_t {
    PART_POSITION = 1,
    PART_SIZE = 2,
    PART_TEXTURES = 4,
    PART_TIMES = 8,
    PART_COLORS = 16,
    PART_TEXTIDS = 32,
    PART_OPTIONS = 64,
    PART_ANIMATION_GOALS = 128,
    PART_FONTSTYLES = 256,
    PART_DRAWTYPES = 512,
    PART_ALL = -1,
};

int32_t parsePartMask(const std::vector<std::wstring>& words, size_t first, size_t limit);

struct GUITemplateRef {
    std::wstring name;
    int32_t parts = 0;
    // The first word names the template, the rest select its parts.
    static GUITemplateRef parse(const std::wstring& value);
};

std::vector<std::wstring> splitWords(const std::wstring& text);

}  // namespace Velkor
