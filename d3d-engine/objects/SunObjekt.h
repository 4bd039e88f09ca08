#pragma once
// A sky element drawn as a mesh with the sky effect: the sun itself, a cloud
// layer turning with the game clock (cube cloud texture, colour, density) or
// the background. The day cycle drives a cloud layer through the setters.

#include "MeshObjekt.h"

#include <string>

namespace Velkor {

class TextureCube;

class SunObjekt : public MeshObjekt {
public:
    enum Kind { SUN = 0, CLOUDS = 1, BACKGROUND = 2 };

    SunObjekt(const XMLNode& element, ObjektManager* owner);
    SunObjekt(const SunObjekt& other);
    ~SunObjekt() override;

    BaseObjekt* clone() override { return new SunObjekt(*this); }
    void writeToXml(XMLNode& element) override;
    void update(Camera& camera, int ignored) override;
    void draw(Camera& camera) override;
    // The sky is never hit by picking rays.
    bool intersectRay(const D3DXVECTOR3&, const D3DXVECTOR3&, int, float*) override { return false; }

    void setCloudColor(float red, float green, float blue, float alpha) { cloudColor_ = {red, green, blue, alpha}; }
    void setCloudDensityOffset(float first, float second) {
        cloudDensityOffset_[0] = first;
        cloudDensityOffset_[1] = second;
    }
    void setCloudSpeed(float speed) { cloudSpeed_ = speed; }

    float getSunStrength() const { return sunStrength_; }
    int getKind() const { return kind_; }
    TextureCube* getCloudTexture() const { return cloudTexture_; }
    float getCloudRotation() const { return cloudRotation_; }
    float getCloudSpeed() const { return cloudSpeed_; }
    const float* getCloudDensityOffset() const { return cloudDensityOffset_; }
    const D3DXVECTOR4& getCloudColor() const { return cloudColor_; }

private:
    float sunStrength_ = 100.0f;
    int kind_ = SUN;
    TextureCube* cloudTexture_ = nullptr; // one reference
    // Kept even when no texture answered to it, so saving keeps the file's word.
    std::wstring cloudTextureName_;
    float cloudRotation_ = 0;
    float cloudSpeed_ = 0.1f;
    float cloudDensityOffset_[2] = {1.0f, 0.0f};
    D3DXVECTOR4 cloudColor_{1, 1, 1, 1};
};

} // namespace Velkor
