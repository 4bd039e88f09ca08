#pragma once
// Flip-book animations over 2D textures: frames (each one or more textured
// parts), a speed in frames per second that a speed expression may modulate,
// and a play type (loop, forward-backward, once). Animation lists fill one
// shared store; users draw clones.

#include "NamedObject.h"
#include "SpeedTerm.h"
#include "SpriteLayout.h"
#include "Win32Types.h"
#include "XMLNode.h"

#include <memory>
#include <vector>

namespace Velkor {

class BaseSprite;
class Texture2D;
class TextureManager;

// A retained texture reference.
class TextureRef {
public:
    TextureRef() = default;
    explicit TextureRef(Texture2D* texture);
    TextureRef(const TextureRef& other) : TextureRef(other.texture_) {}
    TextureRef& operator=(const TextureRef& other);
    ~TextureRef();
    Texture2D* get() const { return texture_; }

private:
    Texture2D* texture_ = nullptr;
};

struct AnimationFramePart {
    TextureRef texture;
    RECT rect;
    float topLeft[2] = {0, 0};
    float bottomRight[2] = {0, 0};
};

struct AnimationFrame {
    AnimationFrame() = default;
    AnimationFrame(Texture2D* texture, const RECT& rect);
    // Splits frame-pixel tiles into tiles of the parts' textures.
    void mapTilesToParts(const std::vector<SpriteTile>& tiles, std::vector<SpriteTile>& out) const;

    std::vector<AnimationFramePart> parts;
    float width = 0, height = 0;
    TextureRef texture;
    RECT rect;
};

constexpr uint32_t PLAY_FORWARD_BACKWARD = 1, PLAY_ONCE = 2;

class Texture2DAnimation;

struct Texture2DAnimationStore {
    Texture2DAnimationStore();
    ~Texture2DAnimationStore();
    Texture2DAnimationStore(const Texture2DAnimationStore&) = delete;
    Texture2DAnimationStore& operator=(const Texture2DAnimationStore&) = delete;
    // Releases every animation (tests, and before a reload).
    void clear();
    std::unique_ptr<TextureManager> textures;
    std::vector<Texture2DAnimation*> animations;
};

class Texture2DAnimation : public NamedObject {
public:
    explicit Texture2DAnimation(const XMLNode& node);
    Texture2DAnimation(const Texture2DAnimation& other);
    ~Texture2DAnimation() override;

    static Texture2DAnimationStore& sharedTextureManager();

    void readFromXml(const XMLNode& node) override;
    virtual void reload();
    virtual void writePlayState(XMLNode& node) const;
    virtual void readPlayState(const XMLNode& node);
    virtual Texture2DAnimation* clone() const;
    virtual void advance(double seconds);
    // Seconds until advancing shows another frame; infinity when it never does.
    double secondsToNextFrame() const;
    virtual const AnimationFrame& getCurrentFrame() const;
    virtual const AnimationFrame* getFrame(unsigned index) const;
    virtual unsigned getFrameCount() const { return static_cast<unsigned>(frames.size()); }

    void play();
    float getSpeed() const { return speed; }
    void setSpeed(float value) { speed = value; }
    void setFrame(float value);
    int getCurrentFrameIndex() const;
    void setReversed(bool value);
    void drawTiled(BaseSprite& sprite, const SpritePlacement& placement, unsigned horizontalMode,
                   unsigned verticalMode, uint32_t colour) const;

    sigslot::signal1<Texture2DAnimation*> started;
    sigslot::signal1<Texture2DAnimation*> endReached;

    std::vector<AnimationFrame> frames;
    AnimationFrame emptyFrame;
    uint32_t playType = 0;
    float speed = 20.f;
    float position = 0.f;
    float width = 0, height = 0;
    bool playing = false;
    bool reversed = false;
    std::unique_ptr<SpeedTermNode> speedTerm;
    XMLNode keptNode;
    bool reloadOnClone = false;
    std::shared_ptr<TextureManager> ownTextures;

protected:
    // Own textures, then the store's, then the device's.
    Texture2D* findTexture(const std::wstring& name) const;
    void readFramesElement(const XMLNode& element, std::vector<AnimationFrame>& out) const;
    void resetState();
};

// Frames of a source list picked by the ORDER element's items.
std::vector<AnimationFrame> applyFrameOrder(const XMLNode& order, const std::vector<AnimationFrame>& source);
// The cells of a grid over a texture rectangle (FRAME_PARAMS keys).
std::vector<RECT> frameGrid(const XMLNode& params, const RECT& textureRect);

void loadTextureAnimations(Texture2DAnimationStore& store, const XMLNode& node);
Texture2DAnimation* findTextureAnimation(Texture2DAnimationStore& store, const std::wstring& name);
Texture2DAnimation* createTextureAnimation(const XMLNode& node);

} // namespace Velkor
