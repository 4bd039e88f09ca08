#pragma once
// A world object drawing one static mesh of the device's mesh store, with its
// own shading settings (bump, parallax, specular, reflection, emissive glow,
// shadow reception) and optional textures that replace the mesh's.

#include "BaseObjekt.h"

#include <cstdint>

#include <string>

namespace Velkor {

class BaseTexture;
class Effect;
class MeshResource;
class Texture2D;

class MeshObjekt : public BaseObjekt {
public:
    MeshObjekt(const XMLNode& element, ObjektManager* owner);
    MeshObjekt(const MeshObjekt& other);
    ~MeshObjekt() override;

    BaseObjekt* clone() override { return new MeshObjekt(*this); }
    void writeToXml(XMLNode& element) override;
    void draw(Camera& camera) override;
    bool usesInstancing() override;
    void computeBounds() override;
    void computeBoundingSphere() override;
    bool intersectRay(const D3DXVECTOR3& origin, const D3DXVECTOR3& direction, int ignored, float* distance) override;
    void attachLights() override;
    void detachLights() override;
    void updateLightsByTime(const float& time) override;

    MeshResource* getMesh() const { return mesh_; }
    float getEmissiveAmount() const { return emissiveAmount_; }
    float getConfiguredEmissive() const { return configuredEmissive_; }
    float getShadowFactor() const { return shadowFactor_; }
    const float* getParallaxAmount() const { return parallaxAmount_; }
    int getParallaxMinSamples() const { return parallaxMinSamples_; }
    int getParallaxMaxSamples() const { return parallaxMaxSamples_; }
    bool getOverrideDiffuse() const { return overrideDiffuse_; }
    const float* getDamageParams() const { return damageParams_; }

protected:
    // Shared with the classes that only replace the drawing.
    MeshResource* mesh_ = nullptr; // one reference
    float bumpAmount_ = 0;
    float parallaxAmount_[2] = {0, 0};
    int parallaxMinSamples_ = 5, parallaxMaxSamples_ = 50;
    int parallaxLodThreshold_ = 1;
    BaseTexture* bumpTexture_ = nullptr;
    float reflectionAmount_ = 0;
    BaseTexture* reflectionTexture_ = nullptr;
    float specularAmount_ = 0;
    float specularPower_ = 55.0f;
    float emissiveAmount_ = 0;
    float configuredEmissive_ = 0;
    float shadowFactor_ = 0;
    BaseTexture* diffuseTexture_ = nullptr;
    bool overrideDiffuse_ = false;
    bool ownBumpTexture_ = false;
    bool ownReflectionTexture_ = false;
    bool takeEmissiveParams_ = false;
    bool takeSpecularParams_ = false;
    bool switchEmissiveOff_ = false;
    float damageParams_[3] = {1.0f, 0.5f, 0.5f};

private:
    void readMeshData(const XMLNode& element);
    void setObjectMatrices(Camera& camera, const D3DXMATRIX& world);
    void emissiveFollowsLights();
};

// Pass kind codes the mesh-family drawing tells apart.
constexpr int kPassRender = 0;
constexpr int kPassShadowReceive = 4;
constexpr int kPassNormal = 6;
constexpr int kPassSsao = 8;
constexpr int kPassDeferred = 9;
// Passes that shade: colours, specular and environment reach the effect.
inline bool isFullShadingPass(int pass) {
    return pass == kPassRender || pass == kPassShadowReceive || pass == kPassDeferred;
}
// Passes that read the bump map.
inline bool isBumpPass(int pass) { return isFullShadingPass(pass) || pass == kPassSsao; }

// "g_WorldTransposeInv" for a world matrix: its inverse, or the identity when
// it has none (a zero scale), so the shader never reads stale or undefined data.
D3DXMATRIX inverseOrIdentity(const D3DXMATRIX& world);

// A native texture id of a texture for an effect parameter (0 for none).
uint32_t textureParameter(BaseTexture* texture);
void setTexture(Effect& effect, const wchar_t* name, BaseTexture* texture);
// The 2D texture of that name; null when missing or while no device is up.
Texture2D* lookUpTexture(const std::wstring& name);

// Numbers of a markup list: count values joined by blanks; read back, each
// value only where the list has one.
std::wstring joinNumbers(const float* values, size_t count);
void readNumbersInto(const XMLNode& node, const wchar_t* key, float* values, size_t count);

// Corners of a local box through a matrix, and the box around them.
void transformBox(const D3DXVECTOR3& min, const D3DXVECTOR3& max, const D3DXMATRIX& world, D3DXVECTOR3& outMin,
                  D3DXVECTOR3& outMax);
// A local sphere under an object's transform: centre through the world
// matrix, radius grown by the largest scale factor.
void transformSphere(const D3DXVECTOR3& centre, float radius, const D3DXMATRIX& world, const D3DXVECTOR3& scale,
                     D3DXVECTOR3& outCentre, float& outRadius);

} // namespace Velkor
