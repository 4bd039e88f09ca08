/*
 * Owns the render targets and settings of HDR post-processing and two fixed libraries of star and
 * glare definitions. setMode is the way in: a non-zero mode without targets goes through apply,
 * which makes the whole set and then calls setMode again, while mode 0 releases it. created_ tells
 * whether there is a set to release, and mode changes are passed on through onModeChanged. A
 * device reset, or a size change on a ready device, leaves HDR off until setMode gets a non-zero
 * mode again.
 */
#include "HDRRenderer.h"

#include "DeviceFollower.h"
#include "DisplayDevice.h"
#include "RenderManager.h"
#include "RenderTypes.h"

namespace Velkor {

namespace {

// Radians in one degree, so 20 * kDegrees is about 0.349.
constexpr float kDegrees = 0.017453292f;

std::vector<StarDefinition> buildStarLibrary() {
    struct Row {
        const wchar_t* name;
        int lines, passes;
        float sampleLength, attenuation, inclination;
        bool rotation;
    };
    // Row order is the star type: starType in the glare table indexes this list, with SunnyCross
    // appended below as 5.
    const Row rows[] = {{L"Disable", 0, 0, 0, 0, 0, false},
                        {L"Cross", 4, 3, 1, 0.85f, 0, true},
                        {L"CrossFilter", 4, 3, 1, 0.95f, 0, true},
                        {L"snowCross", 6, 3, 1, 0.96f, 20 * kDegrees, true},
                        {L"Vertical", 2, 3, 1, 0.96f, 0, false}};
    std::vector<StarDefinition> library;
    for (const Row& row : rows) {
        StarDefinition star;
        star.name = row.name;
        star.lineCount = row.lines;
        star.inclination = row.inclination;
        star.rotation = row.rotation;
        for (int i = 0; i < row.lines; ++i)
            star.lines.push_back(StarLine{row.passes, row.sampleLength, row.attenuation,
                                          static_cast<float>(i) * (360.0f / static_cast<float>(row.lines)) * kDegrees});
        library.push_back(star);
    }
    // Long and short rays alternate.
    StarDefinition sunny;
    sunny.name = L"SunnyCross";
    sunny.lineCount = 8;
    for (int i = 0; i < 8; ++i)
        sunny.lines.push_back(StarLine{3, 1.0f, i % 2 == 0 ? 0.95f : 0.88f, static_cast<float>(i) * 45.0f * kDegrees});
    library.push_back(sunny);
    return library;
}

const std::vector<StarDefinition>& stars() {
    // Built on the first call, so the glare library can ask for it during start-up without
    // depending on the order of static initialisation.
    static const std::vector<StarDefinition> library = buildStarLibrary();
    return library;
}

std::vector<GlareDefinition> buildGlareLibrary() {
    struct Row {
        const wchar_t* name;
        float glare, bloom, ghost, ghostDistortion, starLum;
        int starType;
        float starInclination, aberration, sensitivity, ratio, afterimage;
    };
    const Row rows[] = {
        {L"Disable", 0, 0, 0, 0.01f, 0, 0, 0, 0.5f, 0, 0, 0},
        {L"Camera", 1.5f, 1.2f, 1, 0, 1, 1, 0, 0.5f, 0.25f, 0.9f, 1},
        {L"Natural Bloom", 1.5f, 1.2f, 0, 0, 0, 0, 0, 0, 0.4f, 0.85f, 0.5f},
        {L"Cheap Lens Camera", 1.25f, 2, 1.5f, 0.05f, 2, 1, 0, 0.5f, 0.18f, 0.95f, 1},
        {L"Cross Screen Filter", 1, 2, 1.7f, 0, 1.5f, 2, 25 * kDegrees, 0.5f, 0.2f, 0.93f, 1},
        {L"Spectral Cross Filter", 1, 2, 1.7f, 0, 1.8f, 2, 70 * kDegrees, 1.5f, 0.2f, 0.93f, 1},
        {L"Snow Cross Filter", 1, 2, 1.7f, 0, 1.5f, 3, 10 * kDegrees, 0.5f, 0.2f, 0.93f, 1},
        {L"Spectral Snow Cross", 1, 2, 1.7f, 0, 1.8f, 3, 40 * kDegrees, 1.5f, 0.2f, 0.93f, 1},
        {L"Sunny Cross Filter", 1, 2, 1.7f, 0, 1.5f, 5, 0, 0.5f, 0.2f, 0.93f, 1},
        {L"Spectral Sunny Cross", 1, 2, 1.7f, 0, 1.8f, 5, 45 * kDegrees, 1.5f, 0.2f, 0.93f, 1},
        {L"Cine Camera Vertical Slits", 1, 2, 1.5f, 0, 1, 4, 90 * kDegrees, 0.5f, 0.2f, 0.93f, 1},
        {L"Cine Camera Horizontal Slits", 1, 2, 1.5f, 0, 1, 4, 0, 0.5f, 0.2f, 0.93f, 1}};
    std::vector<GlareDefinition> library;
    for (const Row& row : rows) {
        GlareDefinition glare;
        glare.name = row.name;
        glare.glareLuminance = row.glare;
        glare.bloomLuminance = row.bloom;
        glare.ghostLuminance = row.ghost;
        glare.ghostDistortion = row.ghostDistortion;
        glare.starLuminance = row.starLum;
        glare.starInclination = row.starInclination;
        glare.chromaticAberration = row.aberration;
        glare.afterimageSensitivity = row.sensitivity;
        glare.afterimageRatio = row.ratio;
        glare.afterimageLuminance = row.afterimage;
        // A copy, so each glare owns its star; starType has to be an index from 0 to 5.
        glare.star = stars()[static_cast<size_t>(row.starType)];
        library.push_back(glare);
    }
    return library;
}

const std::vector<GlareDefinition>& glares() {
    static const std::vector<GlareDefinition> library = buildGlareLibrary();
    return library;
}

// Built at start-up, stars first: every glare copies a star.
const bool kLibrariesBuilt = (stars(), glares(), true);

} // namespace

// The index is not checked here: callers keep type between 0 and kStarTypes - 1.
const StarDefinition& starLibrary(int type) { return stars()[static_cast<size_t>(type)]; }
const GlareDefinition& glareLibrary(int type) { return glares()[static_cast<size_t>(type)]; }

const D3DXCOLOR* chromaticAberrationColors() {
    static const D3DXCOLOR colors[8] = {{0.5f, 0.5f, 0.5f, 0}, {0.8f, 0.3f, 0.3f, 0}, {1.0f, 0.2f, 0.2f, 0},
                                        {0.5f, 0.2f, 0.6f, 0}, {0.2f, 0.2f, 1.0f, 0}, {0.2f, 0.3f, 0.7f, 0},
                                        {0.2f, 0.6f, 0.2f, 0}, {0.3f, 0.5f, 0.3f, 0}};
    return colors;
}

bool GlareDefinition::fromLibrary(int type) {
    (void)kLibrariesBuilt;
    if (type < 0 || type >= kGlareTypes) return false;
    *this = glares()[static_cast<size_t>(type)];
    return true;
}

HDRRenderer::HDRRenderer(RenderManager* manager) : manager_(manager) {
    if (followDevice(this, *manager_, &HDRRenderer::release, &HDRRenderer::onDeviceReset,
                     &HDRRenderer::onRenderSizeChanged, &HDRRenderer::onDeviceCreated))
        apply(false);
}

HDRRenderer::~HDRRenderer() {
    // release returns at once while created_ is false, so the flag is set to make it go through
    // the targets in any case.
    created_ = true;
    release();
}

void HDRRenderer::setMode(const unsigned long& mode) {
    const bool changed = mode != mode_;
    mode_ = mode;
    // Listeners hear of the new mode before this call makes or drops targets.
    if (changed) onModeChanged.emit(mode_);
    if (mode_ == 0) {
        release();
        return;
    }
    // apply comes back into setMode once the targets exist. For setMode(7) without targets,
    // listeners get 7 above, apply puts mode_ back to 0, and its own setMode(7) signals 7 again;
    // created_ is then true, which ends the recursion.
    if (!created_) apply(true);
}

void HDRRenderer::setGlareType(int type) {
    // The type is remembered because apply loads the glare from it whenever it has made the
    // targets.
    glareType_ = type;
    glare_.fromLibrary(type);
}

bool HDRRenderer::apply(bool on) {
    if (!on) {
        release();
        setMode(0);
        return true;
    }
    if (created_ && hdrRequestedMode() != 0) return true;
    const unsigned long kept = mode_;
    // Zeroed first, so the setMode(0) inside apply(false) sees no change and listeners are not
    // told of a passing 0.
    mode_ = 0;
    apply(false);
    if (hdrRequestedMode() == 0) return false;
    if (!createTargets()) {
        // Whatever was made goes now, so the next device reset is not refused.
        created_ = true;
        release();
        return false;
    }
    glare_.fromLibrary(glareType_);
    // Has to be set before setMode, which would otherwise find no targets and call apply again.
    created_ = true;
    setMode(kept);
    return true;
}

bool HDRRenderer::createTargets() {
    int width = 0, height = 0;
    manager_->getRenderSize(width, height);
    if (!scene.create(width, height, backBufferFormat())) return false;
    // Rounds down to a multiple of 8 so that quarter and eighth sizes come out whole: 1366 x 768
    // crops to 1360 x 768, giving a 342 x 194 bright pass and a 172 x 98 bloom source, both
    // including the 2 extra texels.
    cropWidth_ = static_cast<unsigned>(width - width % 8);
    cropHeight_ = static_cast<unsigned>(height - height % 8);
    const int cw = static_cast<int>(cropWidth_), ch = static_cast<int>(cropHeight_);
    const D3DFORMAT half = D3DFMT_A16B16G16R16F;
    if (!scaled.create(width / 4, height / 4, half) || !brightPass.create(cw / 4 + 2, ch / 4 + 2, D3DFMT_A8R8G8B8) ||
        !starSource.create(cw / 4 + 2, ch / 4 + 2, D3DFMT_A8R8G8B8) ||
        !bloomSource.create(cw / 8 + 2, ch / 8 + 2, D3DFMT_A8R8G8B8) ||
        !adaptedLumCur.create(1, 1, D3DFMT_G16R16F) || !adaptedLumLast.create(1, 1, D3DFMT_G16R16F))
        return false;
    // The edges run 1, 4, 16, 64, so toneMap[0] is the single texel.
    for (int i = 0, edge = 1; i < 4; ++i, edge *= 4)
        if (!toneMap[i].create(edge, edge, D3DFMT_G16R16F)) return false;
    if (!bloom[1].create(cw / 8 + 2, ch / 8 + 2, D3DFMT_A8R8G8B8) ||
        !bloom[2].create(cw / 8 + 2, ch / 8 + 2, D3DFMT_A8R8G8B8) ||
        !bloom[0].create(cw / 8, ch / 8, D3DFMT_A8R8G8B8))
        return false;
    for (TargetTexture& texture : star)
        if (!texture.create(cw / 4, ch / 4, half)) return false;
    platform::RenderDevice* device = renderDeviceNow();
    // A new render target has undefined contents, so these are filled with zero before anything
    // reads them.
    for (TargetTexture* target :
         {&adaptedLumCur, &adaptedLumLast, &bloomSource, &brightPass, &starSource, &bloom[0], &bloom[1], &bloom[2]})
        device->colorFill(target->id(), 0);
    return true;
}

void HDRRenderer::release() {
    if (!created_) return;
    for (TargetTexture* target :
         {&scene, &source, &scaled, &brightPass, &adaptedLumCur, &adaptedLumLast, &starSource, &bloomSource})
        target->release();
    for (TargetTexture& texture : toneMap) texture.release();
    for (TargetTexture& texture : bloom) texture.release();
    for (TargetTexture& texture : star) texture.release();
    created_ = false;
}

void HDRRenderer::onDeviceReset() { apply(false); }

void HDRRenderer::onRenderSizeChanged(RenderManager&) {
    if (!renderDeviceReady()) return;
    release();
    apply(false);
}

SaveResult HDRRenderer::saveAll(const std::wstring& folder) {
    // Half-float targets go to DDS because PNG cannot hold them; the 8-bit bright pass and bloom
    // go to PNG. Of the bloom and star arrays only the first texture is saved.
    return saveTargets(folder, {{&source, L"m_hdr_src_tex", DumpFormat::DDS},
                                {&scaled, L"m_hdr_scaled_tex", DumpFormat::DDS},
                                {&brightPass, L"m_hdr_brightpass_tex", DumpFormat::PNG},
                                {&adaptedLumCur, L"m_hdr_AdaptedLum_Cur_tex", DumpFormat::DDS},
                                {&adaptedLumLast, L"m_hdr_AdaptedLum_Last_tex", DumpFormat::DDS},
                                {&bloom[0], L"m_hdr_bloom_tex[0]", DumpFormat::PNG},
                                {&star[0], L"m_hdr_star_tex[0]", DumpFormat::DDS}});
}

} // namespace Velkor
