#pragma once
// Surfaces drawn with the water effect: a water plane, an ice sheet (a surface
// texture blended over the water) and a mirror. Each is a mesh object whose
// drawing feeds the effect colours, fog, Fresnel factor, wave and flow tiling
// and a running time.

#include "MeshObjekt.h"

#include <string>

namespace Velkor {

class Texture2D;

class WaterObjekt : public MeshObjekt {
public:
    WaterObjekt(const XMLNode& element, ObjektManager* owner);
    WaterObjekt(const WaterObjekt& other) = default;

    BaseObjekt* clone() override { return new WaterObjekt(*this); }
    void writeToXml(XMLNode& element) override;
    void update(Camera& camera, int ignored) override;
    void draw(Camera& camera) override;
    void techniqueForPass(const int& passKind, const int& quality) override;

    double getTime() const { return time_; }
    float getFresnelFactor() const { return fresnelFactor_; }
    const D3DXVECTOR4& getWaterColor() const { return waterColor_; }
    const D3DXVECTOR4& getFogColor() const { return fogColor_; }
    const float* getWaterSpeed() const { return waterSpeed_; }
    const float* getWaterTiling() const { return waterTiling_; }
    const float* getWaveTiling() const { return waveTiling_; }
    const float* getWaveHeight() const { return waveHeight_; }
    float getMaxRefractDepth() const { return maxRefractDepth_; }

protected:
    // The technique pass kind 0 uses at a water quality from LOW (1) to HIGH (3).
    virtual const wchar_t* waterTechnique(int quality) const;
    // Writes the water block under typeWord; subclasses add their own block.
    void writeWaterData(XMLNode& element, const wchar_t* typeWord);

    float maxRefractDepth_ = 200.0f;

private:
    void readWaterData(const XMLNode& element);

    double time_ = 0;
    float fresnelFactor_ = 1.33f;
    D3DXVECTOR4 waterColor_{0.6f, 0.72f, 1.0f, 1.0f};
    D3DXVECTOR4 fogColor_{0.71f, 0.75f, 0.85f, 0.25f};
    float waterSpeed_[2] = {0, 0};
    float waterTiling_[2] = {1, 1};
    float waveTiling_[2] = {10, 10};
    float waveHeight_[2] = {0, 0};
};

class IceObjekt : public WaterObjekt {
public:
    IceObjekt(const XMLNode& element, ObjektManager* owner);
    IceObjekt(const IceObjekt& other) = default;

    BaseObjekt* clone() override { return new IceObjekt(*this); }
    void writeToXml(XMLNode& element) override;
    void draw(Camera& camera) override;

    Texture2D* getSurfaceTexture() const { return surfaceTexture_; }
    const float* getColorLerps() const { return colorLerps_; }

private:
    Texture2D* surfaceTexture_ = nullptr; // not retained
    // Kept even when no texture answered to it, so saving keeps the file's word.
    std::wstring surfaceTextureName_;
    float colorLerps_[3] = {0.8f, 0.8f, 0.25f};
};

class ReflektionObjekt : public WaterObjekt {
public:
    ReflektionObjekt(const XMLNode& element, ObjektManager* owner) : WaterObjekt(element, owner) {}
    ReflektionObjekt(const ReflektionObjekt& other) = default;

    BaseObjekt* clone() override { return new ReflektionObjekt(*this); }
    void writeToXml(XMLNode& element) override;

protected:
    const wchar_t* waterTechnique(int quality) const override;
};

} // namespace Velkor
