#include "SunObjekt.h"

#include "Camera.h"
#include "Clock.h"
#include "Effect.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "MarkupValues.h"
#include "ObjektFactory.h"
#include "SunLightSystem.h"
#include "Texture.h"
#include "TextureManager.h"
#include "XMLNode.h"

#include <cmath>

namespace Velkor {

SunObjekt::SunObjekt(const XMLNode& element, ObjektManager* owner) : MeshObjekt(element, owner) {
    const XMLNode* data = element.findChild(L"SUN_DATA");
    if (!data) return;
    sunStrength_ = readFloat(*data, L"SUN_STRENGTH", sunStrength_);
    if (data->findAttribute(L"IS_SUN")) kind_ = readBool(*data, L"IS_SUN", true) ? SUN : BACKGROUND;
    // Its presence alone makes a cloud layer, whatever it says.
    if (data->findAttribute(L"IS_CLOUD")) kind_ = CLOUDS;
    cloudSpeed_ = readFloat(*data, L"CLOUD_SPEED", cloudSpeed_);
    if (const XMLAttribute* name = data->findAttribute(L"CLOUD_TEXTURE")) {
        cloudTextureName_ = name->getValue();
        if (device_->isDeviceReady()) cloudTexture_ = device_->getTextureManager().findTextureCube(cloudTextureName_);
        if (cloudTexture_) cloudTexture_->incRefCount();
    }
    if (const XMLAttribute* colour = data->findAttribute(L"CLOUD_COLOR")) cloudColor_ = colourFromArgb(colour->asHex());
    readNumbersInto(*data, L"CLOUD_DENSITY_OFFSET", cloudDensityOffset_, 2);
}

SunObjekt::SunObjekt(const SunObjekt& other)
    : MeshObjekt(other), sunStrength_(other.sunStrength_), kind_(other.kind_), cloudTexture_(other.cloudTexture_),
      cloudTextureName_(other.cloudTextureName_), cloudRotation_(other.cloudRotation_),
      cloudSpeed_(other.cloudSpeed_), cloudColor_(other.cloudColor_) {
    cloudDensityOffset_[0] = other.cloudDensityOffset_[0];
    cloudDensityOffset_[1] = other.cloudDensityOffset_[1];
    if (cloudTexture_) cloudTexture_->incRefCount();
}

SunObjekt::~SunObjekt() {
    if (cloudTexture_) cloudTexture_->decRefCount();
}

void SunObjekt::writeToXml(XMLNode& element) {
    MeshObjekt::writeToXml(element);
    writeTypeWord(element, L"SUN");
    auto* data = new XMLNode(L"SUN_DATA");
    data->addAttribute(new XMLAttribute(L"SUN_STRENGTH", sunStrength_));
    if (kind_ == CLOUDS)
        data->addAttribute(new XMLAttribute(L"IS_CLOUD", true));
    else
        data->addAttribute(new XMLAttribute(L"IS_SUN", kind_ == SUN));
    data->addAttribute(new XMLAttribute(L"CLOUD_SPEED", cloudSpeed_));
    const std::wstring name = cloudTexture_ ? cloudTexture_->getName() : cloudTextureName_;
    if (!name.empty()) data->addAttribute(new XMLAttribute(L"CLOUD_TEXTURE", name));
    auto* colour = new XMLAttribute(L"CLOUD_COLOR");
    colour->setHex(static_cast<int>(argbFromColour(cloudColor_)));
    data->addAttribute(colour);
    data->addAttribute(new XMLAttribute(L"CLOUD_DENSITY_OFFSET", joinNumbers(cloudDensityOffset_, 2)));
    element.addChild(data);
}

void SunObjekt::update(Camera& camera, int ignored) {
    MeshObjekt::update(camera, ignored);
    const double step = engine_ ? engine_->getPerfTimer().getGameDelta() : 0.0;
    const float turned = cloudRotation_ + static_cast<float>(step * cloudSpeed_);
    // A non-finite speed or step would leave the layer turned to NaN for good.
    if (std::isfinite(turned)) cloudRotation_ = turned;
}

void SunObjekt::draw(Camera& camera) {
    if (!activeEffect_) {
        MeshObjekt::draw(camera);
        return;
    }
    Effect& effect = *activeEffect_;
    effect.setFloat(L"g_SunStrength", sunStrength_);
    effect.setInt(L"g_Type", kind_);
    effect.setFloat(L"g_cloudrotation", cloudRotation_);
    if (kind_ == CLOUDS) {
        setTexture(effect, L"g_Clouds", cloudTexture_);
        effect.setValue(L"g_clouddensityoffset", cloudDensityOffset_, sizeof cloudDensityOffset_);
        effect.setVector(L"g_CloudColor", cloudColor_);
    } else if (kind_ == BACKGROUND) {
        setTexture(effect, L"g_Background", nullptr);
    }
    // The sky sets no environment cube, for this draw only: the object keeps
    // its TEX_SKY and USE_STANDARD_ENV for saving and for later draws.
    TextureCube* const skyCube = skyCube_;
    const bool useStandardEnv = useStandardEnv_;
    skyCube_ = nullptr;
    useStandardEnv_ = false;
    MeshObjekt::draw(camera);
    skyCube_ = skyCube;
    useStandardEnv_ = useStandardEnv;
}

namespace {

void takeCloudValues(SunObjekt& sun, const SunCloudRecord& record) {
    const D3DXCOLOR& colour = record.currentColour;
    sun.setCloudColor(colour.r, colour.g, colour.b, colour.a);
    sun.setCloudDensityOffset(record.currentDensity[0], record.currentDensity[1]);
    sun.setCloudSpeed(record.currentSpeed);
}

void releaseSun(SunObjekt& sun) { sun.decRefCount(); }

// With the class's registration: a program with sky objects lets the day cycle drive them.
const bool kDayCycleHooks = (sunObjectHooks() = {&takeCloudValues, &releaseSun}, true);

} // namespace

} // namespace Velkor

VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_sun, L"SUN", Velkor::SunObjekt);
