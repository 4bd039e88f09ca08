/*
 * Draws water, ice and reflecting surfaces as meshes with effect techniques of their own. The
 * constructor reads the settings from XML, and writing produces the same elements again. In a
 * frame, update advances the running time, techniqueForPass chooses effect and technique, and draw
 * then sends matrices and surface values for that pass before issuing the triangles. Ice and
 * reflection reuse this path: ice adds a surface texture and three colour factors, reflection only
 * another technique name.
 */
#include "WaterObjekt.h"

#include "Camera.h"
#include "Clock.h"
#include "Effect.h"
#include "Engine.h"
#include "MarkupValues.h"
#include "MeshResource.h"
#include "ObjektFactory.h"
#include "RenderDevice.h"
#include "Texture.h"
#include "XMLNode.h"

#include <cfloat>
#include <cmath>

namespace Velkor {

namespace {

// Render qualities outside 1 to 3 are left to MeshObjekt; 1 gets the plain water technique, 2 and
// 3 the HIGH one.
constexpr int kQualityLow = 1;
constexpr int kQualityHigh = 3;

// The water sends its bump in the normal pass too.
bool isWaterBumpPass(int pass) { return isFullShadingPass(pass) || pass == kPassNormal || pass == kPassSsao; }

void readArgbInto(const XMLNode& node, const wchar_t* key, D3DXVECTOR4& colour) {
    if (const XMLAttribute* attribute = node.findAttribute(key)) colour = colourFromArgb(attribute->asHex());
}

// A game step that moves a running value: never backwards, never NaN.
double usableStep(VelkorEngine* engine) {
    const double step = engine ? engine->getPerfTimer().getGameDelta() : 0.0;
    return std::isfinite(step) && step > 0 ? step : 0.0;
}

} // namespace

WaterObjekt::WaterObjekt(const XMLNode& element, ObjektManager* owner) : MeshObjekt(element, owner) {
    readWaterData(element);
}

void WaterObjekt::readWaterData(const XMLNode& element) {
    const XMLNode* data = element.findChild(L"WATER_DATA");
    // Without WATER_DATA the members keep their initial values.
    if (!data) return;
    // The float forms come after the hexadecimal ones and win over them.
    readArgbInto(*data, L"WATER_COLOR", waterColor_);
    fresnelFactor_ = readFloat(*data, L"FRESNEL_FAKTOR", fresnelFactor_);
    readNumbersInto(*data, L"WATER_COLOR_FLOAT", &waterColor_.x, 4);
    readArgbInto(*data, L"FOG_COLOR", fogColor_);
    readNumbersInto(*data, L"FOG_COLOR_FLOAT", &fogColor_.x, 4);
    maxRefractDepth_ = readFloat(*data, L"MAX_REFRACT_DEPTH", maxRefractDepth_);
    readNumbersInto(*data, L"WATER_SPEED", waterSpeed_, 2);
    readNumbersInto(*data, L"WATER_TILING", waterTiling_, 2);
    readNumbersInto(*data, L"WAVE_TILING", waveTiling_, 2);
    readNumbersInto(*data, L"WAVE_HEIGHT", waveHeight_, 2);
}

void WaterObjekt::writeWaterData(XMLNode& element, const wchar_t* typeWord) {
    MeshObjekt::writeToXml(element);
    // The word must match the one the class is registered under at the end, or the saved element
    // would not load as the same type.
    writeTypeWord(element, typeWord);
    auto* data = new XMLNode(L"WATER_DATA");
    // Colours are saved only as floats, the form that wins on reading, so nothing is rounded to
    // eight bits per channel.
    data->addAttribute(new XMLAttribute(L"WATER_COLOR_FLOAT", joinNumbers(&waterColor_.x, 4)));
    data->addAttribute(new XMLAttribute(L"FRESNEL_FAKTOR", fresnelFactor_));
    data->addAttribute(new XMLAttribute(L"FOG_COLOR_FLOAT", joinNumbers(&fogColor_.x, 4)));
    data->addAttribute(new XMLAttribute(L"MAX_REFRACT_DEPTH", maxRefractDepth_));
    data->addAttribute(new XMLAttribute(L"WATER_SPEED", joinNumbers(waterSpeed_, 2)));
    data->addAttribute(new XMLAttribute(L"WATER_TILING", joinNumbers(waterTiling_, 2)));
    data->addAttribute(new XMLAttribute(L"WAVE_TILING", joinNumbers(waveTiling_, 2)));
    data->addAttribute(new XMLAttribute(L"WAVE_HEIGHT", joinNumbers(waveHeight_, 2)));
    element.addChild(data);
}

void WaterObjekt::writeToXml(XMLNode& element) { writeWaterData(element, L"WATER"); }

void WaterObjekt::update(Camera& camera, int ignored) {
    MeshObjekt::update(camera, ignored);
    // One NaN added here would stay in the sum for good, hence the filtered step.
    time_ += usableStep(engine_);
}

const wchar_t* WaterObjekt::waterTechnique(int quality) const {
    return quality == kQualityLow ? L"RenderWater" : L"RenderWaterHIGH";
}

void WaterObjekt::techniqueForPass(const int& passKind, const int& quality) {
    if (passKind != kPassRender || quality < kQualityLow || quality > kQualityHigh || !configuredEffect_) {
        MeshObjekt::techniqueForPass(passKind, quality);
        return;
    }
    const std::wstring technique = waterTechnique(quality);
    // If the effect does not accept the technique, activeTechnique_ keeps its earlier name, while
    // the effect and pass kind are set all the same.
    if (configuredEffect_->selectTechniqueByUserName(technique)) activeTechnique_ = technique;
    activeEffect_ = configuredEffect_;
    activePassKind_ = passKind;
}

void WaterObjekt::draw(Camera& camera) {
    // techniqueForPass has to have supplied an effect before this; otherwise nothing is drawn.
    if (!mesh_ || !activeEffect_) return;
    Effect& effect = *activeEffect_;
    const int pass = activePassKind_;

    // The object's own transform: a surface never takes a billboard turn.
    D3DXMATRIX world, worldView, worldViewProjection;
    D3DXMatrixTransformation(&world, nullptr, nullptr, &scale_, nullptr, &rotation_, &position_);
    // D3DX uses row vectors, so the product reads left to right: object to world, then view, then
    // projection. Swapping factors would give a different transform.
    D3DXMatrixMultiply(&worldView, &world, &camera.getView());
    D3DXMatrixMultiply(&worldViewProjection, &worldView, &camera.getProjection());
    effect.setMatrix(L"g_World", world);
    effect.setMatrix(L"g_WorldView", worldView);
    effect.setMatrix(L"g_ViewInv", camera.getInverseView());
    effect.setVector(L"g_MaskColor", maskColor_);
    // With the limits off, the last two distances are FLT_MAX, which no finite distance exceeds.
    const D3DXVECTOR4 farDistances = farDistEnabled_ ? D3DXVECTOR4(farDist_[0], farDist_[1], farDist_[2], farDist_[3])
                                                     : D3DXVECTOR4(0, 0, FLT_MAX, FLT_MAX);
    effect.setVector(L"g_fardist", farDistances);
    effect.setMatrix(L"g_WorldViewProjection", worldViewProjection);

    if (isWaterBumpPass(pass)) {
        if (bumpTexture_) {
            setTexture(effect, L"g_BumpTextur", bumpTexture_);
            effect.setFloat(L"g_Bump", bumpAmount_);
        } else {
            // Without a bump map the amount is set to 0, so that a value from an earlier draw with
            // the same effect does not stay in force.
            effect.setFloat(L"g_Bump", 0);
        }
    }
    effect.setValue(L"g_tiling_wave", waveTiling_, sizeof waveTiling_);
    effect.setValue(L"g_height_wave", waveHeight_, sizeof waveHeight_);
    if (isFullShadingPass(pass)) {
        effect.setValue(L"g_geschwindigkeit", waterSpeed_, sizeof waterSpeed_);
        effect.setValue(L"g_tiling", waterTiling_, sizeof waterTiling_);
        effect.setFloat(L"g_SpecExpon", specularPower_);
        effect.setFloat(L"g_Ks", specularAmount_);
        effect.setFloat(L"g_FresnelFaktor", fresnelFactor_);
        effect.setFloat(L"g_Emissive", 0);
        effect.setVector(L"g_WaterColor", waterColor_);
        effect.setVector(L"g_WaterFogColor", fogColor_);
    }
    effect.setFloat(L"g_time", static_cast<float>(time_));

    platform::RenderDevice* device = platform::renderDevice();
    if (device) {
        // The device's own geometry program places what no shader program draws.
        device->setGeometryTransform(worldViewProjection.m);
        device->setStreamSource(0, mesh_->vertexBuffer, 0, mesh_->stride);
        device->setIndices(mesh_->indexBuffer);
    }
    // Subset i draws attribute range i: the surface meshes are never remapped.
    const size_t subsets = std::min(mesh_->subsetAttributes.size(), mesh_->attributes.size());
    for (size_t i = 0; i < subsets; ++i) {
        const AttributeRange& range = mesh_->attributes[i];
        if (device) device->setVertexDeclaration(mesh_->declaration);
        // Values set while an effect pass is open reach the device only through this call, so it
        // must stand before the draw.
        effect.commitChanges();
        // A face is three indices, so a faceStart of 20 begins at index 60.
        if (device)
            device->drawIndexedPrimitive(platform::PrimitiveType::TriangleList, 0, range.vertexStart,
                                         range.vertexCount, range.faceStart * 3, range.faceCount);
    }
}

// ---------------------------------------------------------------- ice

IceObjekt::IceObjekt(const XMLNode& element, ObjektManager* owner) : WaterObjekt(element, owner) {
    const XMLNode* data = element.findChild(L"ICE_DATA");
    if (!data) return;
    // The base constructor has already read MAX_REFRACT_DEPTH from WATER_DATA; the value in
    // ICE_DATA is read later and wins.
    maxRefractDepth_ = readFloat(*data, L"MAX_REFRACT_DEPTH", maxRefractDepth_);
    readNumbersInto(*data, L"LERPS", colorLerps_, 3);
    if (const XMLAttribute* name = data->findAttribute(L"SURFACE_TEXTURE")) {
        // The name is kept even if the lookup yields no texture, so that writeToXml can save it
        // again.
        surfaceTextureName_ = name->getValue();
        surfaceTexture_ = lookUpTexture(surfaceTextureName_);
    }
}

void IceObjekt::writeToXml(XMLNode& element) {
    writeWaterData(element, L"ICE");
    auto* data = new XMLNode(L"ICE_DATA");
    data->addAttribute(new XMLAttribute(L"MAX_REFRACT_DEPTH", maxRefractDepth_));
    data->addAttribute(new XMLAttribute(L"LERPS", joinNumbers(colorLerps_, 3)));
    // A texture that was found supplies its own name; otherwise the name as read is written, and
    // with neither the attribute is left out.
    const std::wstring name = surfaceTexture_ ? surfaceTexture_->getName() : surfaceTextureName_;
    if (!name.empty()) data->addAttribute(new XMLAttribute(L"SURFACE_TEXTURE", name));
    element.addChild(data);
}

void IceObjekt::draw(Camera& camera) {
    if (mesh_ && activeEffect_) {
        // Set before the base draw, because that commits the effect's values and issues the
        // triangles.
        setTexture(*activeEffect_, L"g_Textur", surfaceTexture_);
        activeEffect_->setValue(L"g_colorlerp", colorLerps_, sizeof colorLerps_);
    }
    WaterObjekt::draw(camera);
}

// ---------------------------------------------------------------- reflection

void ReflektionObjekt::writeToXml(XMLNode& element) { writeWaterData(element, L"REFLECTION"); }

// The quality makes no difference here: reflections have a single technique.
const wchar_t* ReflektionObjekt::waterTechnique(int) const { return L"RenderReflection"; }

} // namespace Velkor

// The writeToXml methods store these same three words, so changing one here alone would leave
// saved elements without a matching type.
VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_water, L"WATER", Velkor::WaterObjekt);
VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_ice, L"ICE", Velkor::IceObjekt);
VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_reflection, L"REFLECTION", Velkor::ReflektionObjekt);
