#pragma once
// A world object playing an animated mesh of the device's mesh store. The
// frames are shared with every object using the mesh; each object owns its
// own animation controller and re-poses the frames just before it draws.

#include "BaseObjekt.h"

#include <memory>

namespace Velkor {

class AnimatedMeshResource;
class AnimationController;
class AnimationSet;
class BaseTexture;
struct MeshContainer;
struct MeshFrame;

class AnimatedMeshObjekt : public BaseObjekt {
public:
    static constexpr double kLongestStep = 2.0;
    static constexpr int kWatchedTracks = 10;

    AnimatedMeshObjekt(const XMLNode& element, ObjektManager* owner);
    AnimatedMeshObjekt(const AnimatedMeshObjekt& other);
    ~AnimatedMeshObjekt() override;

    BaseObjekt* clone() override { return new AnimatedMeshObjekt(*this); }
    void writeToXml(XMLNode& element) override;
    void update(Camera& camera, int ignored) override;
    void draw(Camera& camera) override;
    void computeBounds() override;
    void computeBoundingSphere() override;

    // One animation step of seconds (limited to the longest step); update
    // calls it with the game clock's step.
    void advanceAnimation(double seconds);

    AnimatedMeshResource* getMesh() const { return mesh_; }
    AnimationController* getController() const { return controller_.get(); }

    // (this object, track, its set) when a set completes a cycle.
    sigslot::signal3<AnimatedMeshObjekt&, const int&, AnimationSet*&> onAnimationSetDone;

private:
    void readAnimeshData(const XMLNode& element);
    void cloneController();
    void setObjectMatrices(Camera& camera, const D3DXMATRIX& world);
    void setMaterialGroup(const MeshContainer& container, size_t index);
    void drawFrame(Camera& camera, MeshFrame* frame);
    void drawContainer(Camera& camera, MeshFrame& frame, MeshContainer& container);

    AnimatedMeshResource* mesh_ = nullptr; // one reference, so a dropped store entry stays valid
    std::unique_ptr<AnimationController> controller_;
    float bumpAmount_ = 0;
    BaseTexture* bumpTexture_ = nullptr;
    float reflectionAmount_ = 0;
    BaseTexture* reflectionTexture_ = nullptr;
    float specularAmount_ = 0;
    float specularPower_ = 55.0f;
    float shadowFactor_ = 0;
    bool ownBumpTexture_ = false;
    bool ownReflectionTexture_ = false;
};

// Whether a track moving from position before to after (both in periods of
// its set) completed a cycle.
bool completedCycle(double before, double after);

} // namespace Velkor
