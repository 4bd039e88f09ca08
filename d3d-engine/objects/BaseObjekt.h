#pragma once
// The common base of every 3D world object: name and reference count, the
// transform with its signals, lazy bounds, camera following, camera and light
// attach points, render passes, the effect and the instance relation.

#include "AttachPoint.h"
#include "D3DXMath.h"
#include "NamedObject.h"
#include "Primitives.h"
#include "sigslot.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Velkor {

class Camera;
class D3DInterface;
class DeferredLight;
class DirectInputInterface;
class Effect;
class ObjektManager;
class SceneGraph;
class TextureCube;
class VelkorEngine;
class XMLNode;
struct SceneNode;

using D3DCOLOR_VALUE32 = uint32_t;

// One render pass an object takes part in, with the deeper passes under it.
struct RenderPassEntry {
    bool enabled = true;
    std::wstring passName;
    std::vector<RenderPassEntry> children;
};

class RenderPassList {
public:
    void readFromXml(const XMLNode& element);
    void writeToXml(XMLNode& element) const;
    // Outermost pass first; the last entry naming a pass decides.
    bool isInRenderPass(const std::vector<std::wstring>& path) const;

    std::vector<RenderPassEntry> entries;
    bool defaultValue = false;
};

// Instances of a root in the order they joined, keyed by running id.
class InstanceTable {
public:
    bool contains(uint32_t id) const { return places_.count(id) != 0; }
    void insert(uint32_t id, class BaseObjekt* object);
    // Erases every entry under id; the number erased.
    size_t erase(uint32_t id);
    void clear() {
        entries_.clear();
        places_.clear();
        erased_ = 0;
    }
    bool empty() const { return places_.empty(); }
    size_t size() const { return places_.size(); }
    // In the order the instances were entered.
    const std::vector<std::pair<uint32_t, BaseObjekt*>>& entries() const;

private:
    void compact() const;
    // An erased entry stays as a gap (null object) until the entries are read
    // or the gaps outnumber the entries, so erasing one of many costs no shift.
    mutable std::vector<std::pair<uint32_t, BaseObjekt*>> entries_;
    mutable std::unordered_map<uint32_t, size_t> places_; // id -> index in entries_
    mutable size_t erased_ = 0;
};

class BaseObjekt : public NamedObject {
public:
    // A named transform carrying a deferred light, switched with the object.
    class LightAttachPoint : public AttachPoint {
    public:
        explicit LightAttachPoint(const XMLNode& node);
        LightAttachPoint(const LightAttachPoint& other);
        ~LightAttachPoint() override;
        void writeToXml(XMLNode& node) override;
        void switchOn();
        void switchOff();
        // Current times drawn anew from base and spread (copies of objects).
        void drawSwitchTimes();

        std::wstring lightName;
        DeferredLight* light = nullptr; // one reference
        float offTime = 1.5f, offBase = 1.5f, offSpread = 0;
        float onTime = 3.5f, onBase = 3.5f, onSpread = 0;
        bool lit = false;
    };

    BaseObjekt(const XMLNode& element, ObjektManager* owner);
    BaseObjekt(const BaseObjekt& other);
    BaseObjekt& operator=(const BaseObjekt&) = delete;
    ~BaseObjekt() override;

    // Writes the common part of an "OBJEKT" element; classes call it first.
    void writeToXml(XMLNode& element) override;

    // ---- the virtual interface every world object shares
    virtual BaseObjekt* clone() = 0;
    virtual unsigned getSetupPhaseCount() { return 1; }
    virtual void onDeviceState(const int& phase) { (void)phase; }
    virtual void update(Camera& camera, int ignored);
    virtual void draw(Camera& camera) { (void)camera; }
    virtual bool usesInstancing() { return false; }
    virtual void submitBounds(D3DCOLOR_VALUE32 colour, bool solid);
    virtual void attachLights();
    virtual void detachLights();
    virtual void updateLightsByTime(const float& time);
    virtual void setLightsOn(const bool& on, const int& autoSwitch);
    // distance: world units along direction (as given) from origin.
    virtual bool intersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, int ignored, float* distance);
    virtual const Box3* getWorldBox(Camera& camera);
    virtual void computeBounds() = 0;
    virtual void computeBoundingSphere() = 0;
    virtual bool setPosition(const D3DXVECTOR3& position, bool notify = true);
    virtual bool setScale(const D3DXVECTOR3& scale);
    virtual bool setRotationYawPitchRoll(const D3DXVECTOR3& degrees, bool notify = true);
    virtual bool setRotationQuat(const D3DXQUATERNION& rotation, bool notify = true);
    virtual bool setRotationMatrix(const D3DXMATRIX& rotation, bool notify = true);
    virtual bool setRotationEuler(const D3DXVECTOR3& degrees, bool notify = true);
    virtual bool setTransform(const D3DXMATRIX& transform, bool notify = true);
    virtual void setVelocity(const D3DXVECTOR3& velocity) { (void)velocity; }
    virtual void followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride);
    virtual void setAlpha(const float& alpha);
    virtual void applyLightParams(const D3DXVECTOR3* direction, const D3DXVECTOR4* diffuse,
                                  const D3DXVECTOR4* ambient);
    virtual Effect* getEffect() { return activeEffect_; }
    virtual void techniqueForPass(const int& passKind, const int& quality);
    virtual bool isInRenderPass(const std::vector<std::wstring>& path) { return renderPasses_.isInRenderPass(path); }
    virtual void setMaskColor(const D3DXVECTOR4& colour);
    virtual bool reservedQuery() { return false; }
    virtual void reservedHook() {}

    // ---- transform
    void updateWorldMatrix();
    const D3DXVECTOR3& getPosition() const { return position_; }
    const D3DXVECTOR3& getBasePosition() const { return basePosition_; }
    const D3DXVECTOR3& getCameraOffset() const { return cameraOffset_; }
    const D3DXVECTOR3& getScale() const { return scale_; }
    const D3DXQUATERNION& getRotation() const { return rotation_; }
    const D3DXMATRIX& getWorldMatrix() const { return world_; }
    const D3DXMATRIX& getPreTransform() const { return preTransform_; }
    // Readouts in degrees: the first inverts setRotationEuler, the second
    // setRotationYawPitchRoll (angles in [0, 360)).
    D3DXVECTOR3 getRotationEulerDegrees() const;
    D3DXVECTOR3 getRotationYawPitchRollDegrees() const;

    // ---- bounds and camera data
    const Box3* getWorldBox();
    const Sphere* getBoundingSphere();
    const double* getCameraDistanceSq() const { return &cameraDistanceSq_; }
    int skipsCulling() const { return moveWithCamera_; }
    bool isWithinFarDistance() const { return withinFarDistance_; }
    const D3DXVECTOR3& getCameraPosition() const { return cameraPosition_; }

    // ---- scene membership (the scene graph calls these)
    void setSceneGraph(SceneGraph* graph);
    void setSceneNode(SceneNode* node);
    SceneGraph* getSceneGraph() const { return sceneGraph_; }
    SceneNode* getSceneNode() const { return sceneNode_; }

    // ---- effect and shared parameters
    // The world, view and projection matrices on the active effect.
    void setMatrixParameters(Camera& camera, const D3DXMATRIX* worldOverride);
    // "g_fardist", "g_CameraPosWorld", "g_MaskColor" on the active effect.
    void setSharedParameters();
    Effect* getConfiguredEffect() const { return configuredEffect_; }
    int getActivePassKind() const { return activePassKind_; }
    const std::wstring& getActiveTechnique() const { return activeTechnique_; }

    // ---- instance relation
    bool addInstance(BaseObjekt* object);
    void setInstanceSource(BaseObjekt* source);
    void onInstanceDestroyed(NamedObject* object);
    BaseObjekt* getInstanceRoot();
    BaseObjekt* getInstanceSource() const { return instanceSource_; }
    InstanceTable getInstances() const { return instances_; }
    const InstanceTable& instanceTable() const { return instances_; }

    ObjektManager* getOwner() const { return owner_; }
    const std::vector<AttachPoint*>& getCameraAttachPoints() const { return cameraPoints_; }
    const std::vector<LightAttachPoint*>& getLightAttachPoints() const { return lightPoints_; }
    const RenderPassList& getRenderPasses() const { return renderPasses_; }
    const D3DXVECTOR4& getMaskColor() const { return maskColor_; }
    float getAlpha() const { return alpha_; }
    const float* getFarDistances() const { return farDist_; }
    bool isFarDistanceEnabled() const { return farDistEnabled_; }
    bool getLightsOn() const { return lightsOn_; }
    bool getAutoSwitchLights() const { return autoSwitchLights_; }
    uint32_t getLightType() const { return lightType_; }
    bool getInsertInSceneGraph() const { return insertInSceneGraph_; }
    int getBillboard() const { return billboard_; }
    int getMoveWithCamera() const { return moveWithCamera_; }
    int getPriority() const { return priority_; }
    bool isTransparent() const { return transparent_; }
    TextureCube* getSkyCube() const { return skyCube_; }
    bool getUseStandardEnv() const { return useStandardEnv_; }
    std::vector<BaseObjekt*>& getInstanceDrawList() { return instanceDrawList_; }

    bool instanceMark = false;
    std::wstring sourceName;

    sigslot::signal2<BaseObjekt&, const D3DXVECTOR3&> onMoved;
    sigslot::signal2<BaseObjekt&, const D3DXVECTOR3&> onScaled;
    sigslot::signal2<BaseObjekt&, const D3DXQUATERNION&> onRotated;
    sigslot::signal1<BaseObjekt&> onChanged;

protected:
    // The type word a class's writer puts in "TYPE" (empty: the base's).
    void writeTypeWord(XMLNode& element, const std::wstring& typeWord);

    VelkorEngine* engine_;
    D3DInterface* device_;
    DirectInputInterface* input_;
    ObjektManager* owner_;

    D3DXVECTOR3 cameraOffset_{0, 0, 0};
    D3DXVECTOR3 basePosition_{0, 0, 0};
    D3DXVECTOR3 position_{0, 0, 0};
    D3DXVECTOR3 scale_{1, 1, 1};
    D3DXQUATERNION rotation_{0, 0, 0, 1};
    D3DXMATRIX world_;
    bool boxStale_ = true;
    bool sphereStale_ = true;
    Box3 worldBox_;
    Sphere boundingSphere_;
    std::vector<AttachPoint*> cameraPoints_;
    std::vector<LightAttachPoint*> lightPoints_;
    bool autoSwitchLights_ = true;
    bool lightsOn_ = false;
    uint32_t lightType_ = 0;
    double cameraDistanceSq_ = 0;
    bool transparent_ = false;
    float alpha_ = 1.0f;
    D3DXVECTOR3 cameraPosition_{0, 0, 0};
    float farDist_[4];
    bool farDistEnabled_ = false;
    bool withinFarDistance_ = true;
    Effect* activeEffect_ = nullptr;
    std::wstring activeTechnique_;
    Effect* configuredEffect_ = nullptr;
    RenderPassList renderPasses_;
    TextureCube* skyCube_ = nullptr;
    bool useStandardEnv_ = false;
    int billboard_ = 0;
    int moveWithCamera_ = 0;
    D3DXMATRIX preTransform_;
    int priority_ = 0;
    D3DXVECTOR4 maskColor_{1, 1, 1, 1};
    bool insertInSceneGraph_ = true;
    SceneGraph* sceneGraph_ = nullptr;
    SceneNode* sceneNode_ = nullptr;
    InstanceTable instances_;
    std::vector<BaseObjekt*> instanceDrawList_;
    BaseObjekt* instanceSource_;
    // -1 until a technique is chosen; copies keep the source's.
    int activePassKind_ = -1;

private:
    void readBaseData(const XMLNode& data);
    void handOverInstances();
};

// Quaternion from heading, attitude and bank in degrees (unnormalised).
D3DXQUATERNION quaternionFromEulerDegrees(const D3DXVECTOR3& degrees);
// 0xAARRGGBB as (R, G, B, A) floats and back (channels clamped to a byte).
D3DXVECTOR4 colourFromArgb(uint32_t argb);
uint32_t argbFromColour(const D3DXVECTOR4& colour);

} // namespace Velkor
