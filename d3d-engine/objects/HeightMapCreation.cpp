// Building the height-map terrain from its object-file element: the grid from
// a height image, noise and a procedural parameter (or a ".data" file next to
// the object), smoothing, flattening along a spline and the texture layers.

#include "HeightMapObjekt.h"

#include "DisplayDevice.h"
#include "Effect.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "Files.h"
#include "Logger.h"
#include "MeshObjekt.h"
#include "ObjektFactory.h"
#include "ObjektMarkup.h"
#include "Spline.h"
#include "SplineManager.h"
#include "TerrainSources.h"
#include "Texture.h"
#include "XMLFile.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

namespace {

// The largest power of two not above size (integers: exact for every size).
int powerOfTwoBelow(int size) {
    // Comparing with size / 2 keeps the doubled value from passing size, so it cannot overflow.
    // For 1000 the loop runs while power <= 500, doubles 256 to 512 and stops; 512 itself gives
    // 512.
    int power = 1;
    while (power <= size / 2) power *= 2;
    return power;
}

// A texture named by data, loaded from a path inside the data folders.
Texture2D* loadDataTexture(const std::wstring& path, const std::wstring& what) {
    if (!isContainedDataPath(path)) {
        logWarning(L"Terrain: " + what + L" \"" + path + L"\" refused (outside the data folders)");
        return nullptr;
    }
    // The new texture's reference goes to the caller on success and is dropped here when loading
    // fails.
    auto* texture = new Texture2D();
    if (texture->loadFromFile(path, TextureCreateParams())) return texture;
    logWarning(L"Terrain: " + what + L" \"" + path + L"\" not loaded");
    texture->decRefCount();
    return nullptr;
}

// An absent attribute gives an empty list, so the caller can keep its defaults. Splitting runs on
// a copy because the node is const.
std::vector<double> numberList(const XMLNode& node, const wchar_t* name) {
    std::vector<double> values;
    const XMLAttribute* attribute = node.findAttribute(name);
    if (!attribute) return values;
    XMLAttribute words(*attribute);
    const XMLValueList items = words.splitValue(L' ');
    for (unsigned i = 0; i < items.getCount(); ++i) values.push_back(markupFloat(*items.getItem(i)));
    return values;
}

} // namespace

// The order matters: effect and default layers first, then the grid, then smoothing and
// flattening, which rework the heights create has filled in. The result of create is not checked,
// because both later steps return at once when there is no geometry; the other settings are still
// read.
HeightMapObjekt::HeightMapObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner) {
    D3DXMatrixIdentity(&inverseRotation_);
    ObjektLoaderState& loader = objektLoaderState();
    if (loader.clipmapAsHeightMap) {
        // In this mode the position is taken as the corner of the terrain, while create places
        // vertices around the centre, so half the extent is added. Position x 0 with scale x 1000
        // becomes 500, and the grid then runs from 0 to 1000.
        setPosition(D3DXVECTOR3(position_.x + scale_.x / 2, position_.y, position_.z + scale_.z / 2));
        configuredEffect_ = EffectManager::instance().findLoadedEffect(loader.heightMapEffectName);
        activeEffect_ = nullptr;
    }
    techniqueForPass(0, 0);
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    display.onDeviceLost.connect(this, &HeightMapObjekt::onDeviceLost);
    display.onDeviceReset.connect(this, &HeightMapObjekt::onDeviceReset);

    defaultColourMap_ = new Texture2D();
    if (defaultColourMap_->createEmpty(1, 1, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED)) {
        const float white[4] = {1, 1, 1, 1};
        defaultColourMap_->writeTexel(white, 0, 0);
    }
    materialNames_.fill(L"DEFAULT");
    layerParameter_ = makeLayerParameter(nullptr);
    texturing_.resetScales((scale_.x + scale_.z) / 2);

    if (const XMLNode* data = element.findChild(L"HEIGHTMAP_DATA")) {
        createdFrom_ = *data;
        // Has to be read before create, which pushes the outermost ring out by this factor.
        readFloat(*data, L"RAND_FAKTOR", edgeFactor_);
        create(*data);
        float shadowReceive = 1;
        readFloat(*data, L"SHADOW_RECEIVE", shadowReceive);
        shadowFactor_ = 1 - shadowReceive;
        readFloat(*data, L"BUMP", bumpAmount_);
        readBool(*data, L"CREATE_PHYSX_GRENZEN", createPhysicsBorders_);
        if (const XMLNode* field = data->findChild(L"FORCE_FIELD")) forceField_ = *field;
        if (const XMLNode* smoothing = data->findChild(L"SMOOTH_TERRAIN_PARAMETER")) readSmoothing(*smoothing);
        // Comes after smoothing, so the filter does not blur the strip levelled along the spline.
        if (const XMLNode* flattening = data->findChild(L"FLATTEN_AT_SPLINE")) readFlattening(*flattening);
        if (const XMLNode* layers = data->findChild(L"TEX_PARAMETER")) readTextureLayers(*layers);
    }
    if (const XMLNode* textures = element.findChild(L"TEXTURES")) {
        createdTextures_ = *textures;
        texturing_.readTextures(*textures);
    }
}

// Builds the grid anew and returns false, with no geometry left, when SIZE is missing or not
// positive or the device buffers cannot be made. The cell count a side is the power of two not
// above SIZE, with one more vertex than cells: SIZE 100 gives 64 cells and 65 vertices.
bool HeightMapObjekt::create(const XMLNode& data) {
    releaseGeometry();
    int size = 0;
    readInt(data, L"SIZE", size);
    if (size <= 0) {
        if (size < 0) logWarning(L"Terrain " + getName() + L": SIZE " + std::to_wstring(size) + L" gives no grid");
        return false;
    }
    if (size > kMaxGridSize) {
        logWarning(L"Terrain " + getName() + L": SIZE " + std::to_wstring(size) + L" lowered to " +
                   std::to_wstring(kMaxGridSize));
        size = kMaxGridSize;
    }
    if (size < 2) {
        // One cell has no block centre for the quadtree: two cells a side.
        logWarning(L"Terrain " + getName() + L": SIZE 1 raised to 2");
        size = 2;
    }
    const int power = powerOfTwoBelow(size);
    int physicsSize = 0;
    physicsStep_ = 1;
    // Divides intervals, not points: SIZE 512 with PHYSXSIZE 128 gives 511 / 127, so a step of 4.
    // Asking for more than 1 keeps the divisor from being 0, and max keeps the step at 1 when the
    // physics grid would be finer than SIZE.
    if (readInt(data, L"PHYSXSIZE", physicsSize) && physicsSize > 1)
        physicsStep_ = std::max(1, std::min((size - 1) / (physicsSize - 1), size - 1));

    readDouble(data, L"C", detail_);
    readDouble(data, L"c", roughnessWeight_);
    readBool(data, L"MORPHING", morphing_);
    readBool(data, L"LOCK_HEIGHT", lockHeight_);
    readBool(data, L"LOCK_TEXTUR", lockTexture_);
    int blendSize = power;
    readInt(data, L"BLEND_SIZE", blendSize);
    if (blendSize <= 0 || blendSize > kMaxBlendSize) {
        const int bounded = blendSize <= 0 ? power : kMaxBlendSize;
        logWarning(L"Terrain " + getName() + L": BLEND_SIZE " + std::to_wstring(blendSize) + L" taken as " +
                   std::to_wstring(bounded));
        blendSize = bounded;
    }
    blendSize_ = static_cast<unsigned>(blendSize);

    HeightSources sources;
    if (const XMLNode* heightParameter = data.findChild(L"HEIGHT_PARAMETER")) {
        readDouble(*heightParameter, L"FAKTOR", sources.parameterFactor);
        readBool(*heightParameter, L"ENABLE", sources.parameterOn);
        if (const XMLNode* tree = heightParameter->findChild(L"PARAMETER")) sources.parameter = makeParameter(*tree);
    }
    Texture2D* namedTexture = nullptr;
    if (const XMLNode* texture = data.findChild(L"TEXTURE")) {
        std::wstring name;
        if (readText(*texture, L"TEXTURE", name)) namedTexture = lookUpTexture(name);
        readDouble(*texture, L"FAKTOR", sources.textureFactor);
        readBool(*texture, L"ENABLE", sources.textureOn);
    }
    if (const XMLNode* noise = data.findChild(L"PERLIN_NOISE")) {
        readDouble(*noise, L"PERSITANCE", sources.persistence);
        readDouble(*noise, L"SCALE", sources.noiseScale);
        readInt(*noise, L"ANZAHL", sources.octaves);
        readInt(*noise, L"SEED", sources.seed);
        readDouble(*noise, L"FAKTOR", sources.noiseFactor);
        readBool(*noise, L"ENABLE", sources.noiseOn);
    }
    createBlendMap();
    // Has to run before the vertex loop, since the data file may change position_.y, scale_.y and
    // the height sources. Its image wins over the one named in the markup and is owned here, so
    // both ways out below release it; namedTexture is not released.
    Texture2D* fileTexture = readDataFile(sources);
    Texture2D* heightTexture = fileTexture ? fileTexture : namedTexture;

    gridSize_ = power + 1;
    const size_t count = static_cast<size_t>(gridSize_) * static_cast<size_t>(gridSize_);
    vertices_.assign(count, TerrainVertex{});
    splitFlags_.assign(count, 0);
    finePositions_.assign(count, D3DXVECTOR3(0, 0, 0));
    morphTargets_.assign(count, D3DXVECTOR3(0, 0, 0));
    if (platform::renderDevice() && !createBuffers()) {
        logWarning(L"Terrain " + getName() + L": no device buffers for the grid");
        releaseGeometry();
        if (fileTexture) fileTexture->decRefCount();
        deleteParameter(sources.parameter);
        return false;
    }

    beginTextureEdit();
    bool textureLocked = false;
    if (sources.textureOn && heightTexture) {
        const RECT rect = heightTexture->getRect();
        int pitch = 0;
        uint8_t* bits = nullptr;
        // The image stays locked through the whole vertex loop. If the lock fails, sources gets
        // null instead of an image that cannot be read.
        textureLocked = heightTexture->lockRect(0, pitch, bits, rect, LOCK_READONLY);
    }
    sources.texture = textureLocked ? heightTexture : nullptr;

    D3DXMATRIX rotation;
    D3DXMatrixRotationQuaternion(&rotation, &rotation_);
    if (!D3DXMatrixInverse(&inverseRotation_, nullptr, &rotation)) D3DXMatrixIdentity(&inverseRotation_);

    // Vertex i sits at u = i / (N - 1), where lookups and flattening expect it.
    const float last = static_cast<float>(gridSize_ - 1);
    for (int i = 0; i < gridSize_; ++i) {
        const float u = i / last;
        for (int j = 0; j < gridSize_; ++j) {
            const float v = j / last;
            const double height = sources.heightAt(u, v);
            TerrainVertex& vertex = vertices_[vertexIndex(i, j)];
            D3DXVECTOR3 position(scale_.x * (u - 0.5f) + position_.x,
                                 static_cast<float>(height * scale_.y + position_.y),
                                 scale_.z * (v - 0.5f) + position_.z);
            vertex.u = u;
            vertex.v = v;
            // The outermost ring is pushed outward to frame the terrain.
            if (i == 0 || i == gridSize_ - 1) {
                position.x = scale_.x * (u - 0.5f) * edgeFactor_ + position_.x;
                // With scale_.x 1000 and an edge factor of 2, the vertex at u = 0 moves from 500
                // to 1000 units off the centre and its texture coordinate becomes -0.5; at the far
                // side it becomes 1.5. Corner vertices pass through both branches and move along
                // both axes.
                vertex.u = u == 0 ? -0.25f * edgeFactor_ : 0.25f * edgeFactor_ + 1;
            }
            if (j == 0 || j == gridSize_ - 1) {
                position.z = scale_.z * (v - 0.5f) * edgeFactor_ + position_.z;
                vertex.v = v == 0 ? -0.25f * edgeFactor_ : 0.25f * edgeFactor_ + 1;
            }
            vertex.diffuse = 0xFFFFFFFF;
            vertex.normal = D3DXVECTOR3(0, 1, 0);
            D3DXVec3TransformCoord(&vertex.position, &position, &rotation);
            finePositions_[vertexIndex(i, j)] = morphTargets_[vertexIndex(i, j)] = vertex.position;
        }
    }
    if (textureLocked) heightTexture->unlockRect(0);
    deleteParameter(sources.parameter);
    if (fileTexture) fileTexture->decRefCount();
    changeFlags_.setBit(ChangeRebuild, true);
    commitChanges();
    return true;
}

// Replaces the blend map with one of blendSize_ texels a side. The lock is given up first, because
// it belongs to the texture about to be released. A failed creation leaves blendSize_ at 0, so the
// texel loops in copyIntoBlendMap do nothing.
void HeightMapObjekt::createBlendMap() {
    releaseBlendLock();
    if (blendMap_) blendMap_->decRefCount();
    blendMap_ = new Texture2D();
    if (!blendMap_->createEmpty(blendSize_, blendSize_, 1, 0, D3DFMT_A8R8G8B8, POOL_MANAGED)) {
        logWarning(L"Terrain " + getName() + L": no blend map");
        blendSize_ = 0;
    }
}

// Reads an optional file, named after the object, whose values override the markup. A refused path
// or a file that does not load returns null and changes nothing. A returned image carries a
// reference that create has to drop.
Texture2D* HeightMapObjekt::readDataFile(HeightSources& sources) {
    const std::wstring path = getName() + L".data";
    if (!isContainedDataPath(path)) return nullptr;
    XMLNode root;
    if (!loadXMLNode(root, path, 0)) return nullptr;

    Texture2D* heightTexture = nullptr;
    std::wstring name;
    if (readText(root, L"TEXTUR", name)) heightTexture = loadDataTexture(name, L"height image");
    if (heightTexture) {
        // A height image becomes the only source: noise and parameter are turned off, and the
        // height lock makes the later smooth and flattenAlongSpline calls return at once.
        sources.textureFactor = 1.0;
        sources.textureOn = true;
        sources.noiseOn = false;
        sources.parameterOn = false;
        lockHeight_ = true;
    }
    float value = 0;
    // MIN is the base height and HEIGHT the span: with MIN 20 and HEIGHT 100, a source value of
    // 0.5 becomes 0.5 * 100 + 20 = 70 in create's vertex loop.
    if (readFloat(root, L"MIN", value)) setPosition(D3DXVECTOR3(position_.x, value, position_.z));
    if (readFloat(root, L"HEIGHT", value)) setScale(D3DXVECTOR3(scale_.x, value, scale_.z));
    int blendSize = 0;
    if (readInt(root, L"BLENDSIZE", blendSize)) {
        if (blendSize <= 0 || blendSize > kMaxBlendSize) {
            logWarning(L"Terrain " + getName() + L": BLENDSIZE " + std::to_wstring(blendSize) + L" ignored");
        } else {
            blendSize_ = static_cast<unsigned>(blendSize);
        }
    }
    // With a data file the blend image alone decides the texture lock.
    lockTexture_ = false;
    // The map made by create may have another size by now, so it is made again before the blend
    // image is copied in.
    createBlendMap();
    if (readText(root, L"TBLEND_03", name)) {
        if (Texture2D* blendImage = loadDataTexture(name, L"blend image")) {
            lockTexture_ = copyIntoBlendMap(*blendImage);
            blendImage->decRefCount();
        }
    }
    return heightTexture;
}

// The image sampled at the blend map's texel centres (any image size fits).
bool HeightMapObjekt::copyIntoBlendMap(Texture2D& image) {
    const RECT rect = image.getRect();
    int pitch = 0;
    uint8_t* bits = nullptr;
    if (!image.lockRect(0, pitch, bits, rect, LOCK_READONLY)) return false;
    // Both textures have to be locked at the same time, so a failed second lock gives back the
    // first.
    if (!lockBlendMap()) {
        image.unlockRect(0);
        return false;
    }
    for (unsigned y = 0; y < blendSize_; ++y) {
        for (unsigned x = 0; x < blendSize_; ++x) {
            const float uv[2] = {(x + 0.5f) / blendSize_, (y + 0.5f) / blendSize_};
            float rgba[4] = {0, 0, 0, 0};
            image.sampleLockedTexel(rgba, uv, 1);
            blendMap_->writeLockedTexel(rgba, x, y);
        }
    }
    unlockBlendMap();
    image.unlockRect(0);
    return true;
}

// Filters in two one-dimensional passes, along z and then along x, which takes 2 * (2r + 1) reads
// a vertex instead of (2r + 1) squared. The strength is factor, multiplied by the parameter's
// value where there is one: 0 keeps the old height, 1 takes the filtered one.
void HeightMapObjekt::smooth(int radius, double factor, Parameter* parameter) {
    if (lockHeight_ || !hasGeometry() || radius <= 0) return;
    radius = std::min(radius, kMaxSmoothRadius);
    std::vector<double> weights(2 * radius + 1);
    double total = 0;
    // Weights halve with each step from the centre and are then divided by their sum: radius 2
    // gives 1, 2, 4, 2, 1 over 10, so 0.1, 0.2, 0.4, 0.2, 0.1.
    for (int k = -radius; k <= radius; ++k) total += weights[k + radius] = std::ldexp(1.0, radius - std::abs(k));
    for (double& weight : weights) weight /= total;

    const int n = gridSize_;
    std::vector<float> heights(vertices_.size()), filtered(vertices_.size());
    for (size_t i = 0; i < vertices_.size(); ++i) heights[i] = vertices_[i].position.y;
    std::vector<float> strength(vertices_.size(), static_cast<float>(factor));
    if (parameter)
        for (int z = 0; z < n; ++z)
            for (int x = 0; x < n; ++x)
                strength[vertexIndex(x, z)] =
                    static_cast<float>(factor * parameterValue(parameter, static_cast<float>(x) / n,
                                                               static_cast<float>(z) / n));
    auto pass = [&](bool alongRows) {
        for (int z = 0; z < n; ++z) {
            for (int x = 0; x < n; ++x) {
                const int along = alongRows ? z : x;
                double sum = 0;
                for (int k = -radius; k <= radius; ++k) {
                    int c = along + k;
                    // Indices past a border are mirrored back into the grid: with n = 5, -1
                    // becomes 1 and 5 becomes 3.
                    if (c < 0) c = -c;
                    if (c > n - 1) c = 2 * (n - 1) - c;
                    if (c < 0 || c > n - 1) continue;
                    sum += weights[k + radius] * heights[alongRows ? vertexIndex(x, c) : vertexIndex(c, z)];
                }
                const float height = heights[vertexIndex(x, z)];
                filtered[vertexIndex(x, z)] =
                    static_cast<float>(height + (sum - height) * strength[vertexIndex(x, z)]);
            }
        }
        // Makes this pass's output the input of the next. Within a pass heights is only read, so
        // no vertex sees a neighbour that is already filtered.
        heights.swap(filtered);
    };
    pass(true);
    pass(false);
    for (size_t i = 0; i < vertices_.size(); ++i) setVertexHeight(static_cast<int>(i), heights[i]);
    changeFlags_.setBit(ChangeRebuild, true);
}

// Pulls the vertices near a spline to its height, fully within radius and fading back to the old
// height across falloff. It works on a copy, so the caller's spline keeps its points. scaleFactors
// bring the control points into the unit square, where distances to (u, v) are measured.
void HeightMapObjekt::flattenAlongSpline(double radius, const Spline* spline, const D3DXVECTOR2& scaleFactors,
                                         bool setOnTerrain, double falloff) {
    if (lockHeight_ || !spline || !hasGeometry() || scale_.x == 0) return;
    Spline path = spline->cloneInto();
    for (SplinePoint& point : path.getControlPoints()) {
        point.position.x *= scaleFactors.x;
        point.position.z *= scaleFactors.y;
        // Asked after scaling, since heightAtParam takes unit-square coordinates, and before
        // rebuild, so the curve is made from the terrain heights.
        if (setOnTerrain) point.position.y = heightAtParam(D3DXVECTOR2(point.position.x, point.position.z));
    }
    path.rebuild();
    // Lengths are turned into unit-square ones. With scale_.x 1000, radius 10 and falloff 20,
    // inner is 0.01 and outer 0.03; a vertex at 0.02 gets t = 0.5 and ends halfway between spline
    // and old height. With falloff 0 no vertex reaches the division by outer - inner.
    const double inner = radius / scale_.x, outer = (radius + falloff) / scale_.x;

    // The nearest-point search walks the same curve parameters for every
    // vertex: evaluate them once (the same float sequence as the search).
    Spline::GroundSamples samples;
    if (!path.sampleGround(0.1f, samples)) return;
    const float last = static_cast<float>(gridSize_ - 1);
    std::vector<float> heights(vertices_.size());
    // Results are gathered in a copy, so vertices_ keeps its old heights while the loop asks
    // heightAtParam.
    for (size_t i = 0; i < vertices_.size(); ++i) heights[i] = vertices_[i].position.y;
    for (int j = 0; j < gridSize_; ++j) {
        for (int i = 0; i < gridSize_; ++i) {
            const float u = i / last, v = j / last;
            float param = 0, distance = 0;
            if (!Spline::nearestOnGround(samples, u, v, param, distance) || distance >= outer) continue;
            const float splineHeight = path.evaluateAt(param).position.y;
            float height = splineHeight;
            if (distance >= inner) {
                const double t = (distance - inner) / (outer - inner);
                height = static_cast<float>(splineHeight + (heightAtParam(D3DXVECTOR2(u, v)) - splineHeight) * t);
            }
            heights[vertexIndex(i, j)] = height;
        }
    }
    for (size_t i = 0; i < vertices_.size(); ++i) setVertexHeight(static_cast<int>(i), heights[i]);
    changeFlags_.setBit(ChangeRebuild, true);
}

// Without a PARAMETER child nothing is smoothed. ANZAHL repeats the whole filter, each run
// starting from the result of the one before, which is why both it and the radius are capped. One
// parameter serves all runs and is deleted after the last.
void HeightMapObjekt::readSmoothing(const XMLNode& smoothing) {
    int radius = 0, repeats = 1;
    double factor = 0;
    readInt(smoothing, L"RADIUS", radius);
    readDouble(smoothing, L"FAKTOR", factor);
    readInt(smoothing, L"ANZAHL", repeats);
    const XMLNode* tree = smoothing.findChild(L"PARAMETER");
    if (!tree) return;
    if (repeats > kMaxSmoothRepeats) {
        logWarning(L"Terrain " + getName() + L": smoothing ANZAHL " + std::to_wstring(repeats) + L" lowered to " +
                   std::to_wstring(kMaxSmoothRepeats));
        repeats = kMaxSmoothRepeats;
    }
    if (radius > kMaxSmoothRadius) {
        logWarning(L"Terrain " + getName() + L": smoothing RADIUS " + std::to_wstring(radius) + L" lowered to " +
                   std::to_wstring(kMaxSmoothRadius));
        radius = kMaxSmoothRadius;
    }
    Parameter* parameter = makeParameter(*tree);
    for (int i = 0; i < repeats; ++i) smooth(radius, factor, parameter);
    deleteParameter(parameter);
}

void HeightMapObjekt::readFlattening(const XMLNode& flattening) {
    double radius = 0, falloff = 0;
    readDouble(flattening, L"RADIUS", radius);
    readDouble(flattening, L"FALLOFF", falloff);
    // Fractions are cut off, not rounded: a RADIUS of 2.9 counts as 2.
    radius = std::trunc(radius);
    falloff = std::trunc(falloff);
    D3DXVECTOR2 factors(1, 1);
    const std::vector<double> listed = numberList(flattening, L"FAKTOR");
    // A single number scales x and leaves z at 1; a second one goes into factors.y, which
    // flattenAlongSpline applies to z.
    if (!listed.empty()) factors.x = static_cast<float>(listed[0]);
    if (listed.size() > 1) factors.y = static_cast<float>(listed[1]);
    bool setOnTerrain = true;
    readBool(flattening, L"SET_ON_TERRAIN", setOnTerrain);
    std::wstring name;
    if (!readText(flattening, L"SPLINE", name)) return;
    const Spline* spline = VelkorEngine::instance().getSplineManager().findSpline(name);
    if (!spline) {
        logWarning(L"Terrain " + getName() + L": spline \"" + name + L"\" not found");
        return;
    }
    flattenAlongSpline(radius, spline, factors, setOnTerrain, falloff);
}

// Layers run from 0 to 3, and any other index is ignored.
void HeightMapObjekt::setLayerScales(int layer, float nearScale, float farScale) {
    if (layer < 0 || layer > 3) return;
    texturing_.nearScales[layer] = nearScale;
    texturing_.farScales[layer] = farScale;
}

// Replaces the default scales and layer parameter set in the constructor, with the same mean of
// the x and z extents as reference size.
void HeightMapObjekt::readTextureLayers(const XMLNode& texParameter) {
    texturing_.readScales(texParameter, (scale_.x + scale_.z) / 2, &materialNames_);
    replaceLayerParameter(makeLayerParameter(&texParameter));
}

void HeightMapObjekt::writeToXml(XMLNode& element) {
    BaseObjekt::writeToXml(element);
    writeTypeWord(element, L"HEIGHTMAP");
    // The blocks go out as they were copied on loading; an empty name marks one that the element
    // did not have.
    if (!createdFrom_.name.empty()) element.addChild(new XMLNode(createdFrom_));
    if (!createdTextures_.name.empty()) element.addChild(new XMLNode(createdTextures_));
}

} // namespace Velkor
