#include "Parameter.h"

#include "BaseObjekt.h"
#include "Engine.h"
#include "Files.h"
#include "HeightMap.h"
#include "Logger.h"
#include "ObjektManager.h"
#include "ObjektMarkup.h"
#include "PerlinNoise.h"
#include "Texture.h"
#include "TextureManager.h"
#include "VelkorClock.h"
#include "XMLNode.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

namespace {

template <class Operation>
D3DXVECTOR4 perComponent(const D3DXVECTOR4& a, const D3DXVECTOR4& b, Operation operation) {
    return {operation(a.x, b.x), operation(a.y, b.y), operation(a.z, b.z), operation(a.w, b.w)};
}

D3DXVECTOR4 splat(float value) { return {value, value, value, value}; }

// Up to maxCount numbers of a blank-separated list; the count read.
int readFloatList(const XMLNode& element, const wchar_t* key, float* out, int maxCount) {
    const XMLAttribute* attribute = element.findAttribute(key);
    if (!attribute) return 0;
    XMLProperty copy(attribute->getValue()); // the list writes its words back when done
    XMLValueList items = copy.splitValue(L' ');
    const int count = std::min(static_cast<int>(items.getCount()), maxCount);
    for (int i = 0; i < count; ++i) out[i] = markupFloat(*items.getItem(static_cast<unsigned>(i)));
    return count;
}

void readPair(const XMLNode& element, const wchar_t* key, D3DXVECTOR2& out) {
    float values[2] = {out.x, out.y};
    readFloatList(element, key, values, 2);
    out = {values[0], values[1]};
}

// Missing trailing items repeat the last one given.
void readRangeLimit(const XMLNode& element, const wchar_t* key, D3DXVECTOR4& out) {
    float values[4] = {};
    const int count = readFloatList(element, key, values, 4);
    if (count == 0) return;
    for (int i = count; i < 4; ++i) values[i] = values[count - 1];
    out = {values[0], values[1], values[2], values[3]};
}

void readNarrowed(const XMLNode& element, const wchar_t* key, float& out) {
    if (const XMLAttribute* attribute = element.findAttribute(key)) out = markupFloat(*attribute);
}

// Channel words A, R, G, B; anything else names no channel.
void addChannel(const std::wstring& word, unsigned& mask, unsigned& count) {
    static const wchar_t* const kWords[4] = {L"A", L"R", L"G", L"B"};
    for (unsigned bit = 0; bit < 4; ++bit)
        if (word == kWords[bit]) {
            mask |= 1u << bit;
            ++count;
        }
}

// A copy of a texture list keeping only entries whose files lie inside the
// archives and data folders.
XMLNode containedTextureList(const XMLNode& list) {
    XMLNode kept(list);
    auto& entries = kept.children;
    for (auto it = entries.begin(); it != entries.end();) {
        const XMLNode* file = (*it)->findChild(L"FILE");
        const XMLAttribute* fileName = file ? file->findAttribute(L"FILENAME") : nullptr;
        if (fileName && !isContainedDataPath(fileName->getValue())) {
            logWarning(L"Map parameter: texture file \"" + fileName->getValue() + L"\" refused (outside the data folders)");
            delete *it;
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
    return kept;
}

} // namespace

// ------------------------------------------------------------ base and factory

Parameter::Parameter(const XMLNode& element) { readBool(element, L"INVERT", invert); }

D3DXVECTOR4 Parameter::vectorAt(const D3DXVECTOR2& point) const { return splat(valueAt(point)); }

void Parameter::addChild(Parameter* child) {
    if (!child) return;
    logWarning(L"Parameter: only MUL, SUM, MIN and MAX take children; child dropped");
    delete child;
}

D3DXVECTOR4 Parameter::inverted(const D3DXVECTOR4& vector) const {
    if (!invert) return vector;
    return {1.0f - vector.x, 1.0f - vector.y, 1.0f - vector.z, 1.0f - vector.w};
}

Parameter* createParameter(const XMLNode& element, int depth) {
    std::wstring type;
    readText(element, L"TYPE", type);
    if (type == L"MUL") return new ParameterMUL(element, depth);
    if (type == L"STATIC") return new ParameterStatic(element);
    if (type == L"DIST") return new ParameterDist(element);
    if (type == L"HEIGHT") return new ParameterHeight(element);
    if (type == L"NORMAL") return new ParameterNormal(element);
    if (type == L"MAX" || type == L"OR") return new ParameterMAX(element, depth);
    if (type == L"MIN" || type == L"AND") return new ParameterMIN(element, depth);
    if (type == L"ADD" || type == L"SUM") return new ParameterSUM(element, depth);
    if (type == L"MAP") return new ParameterMap(element);
    if (type == L"PERLIN") return new ParameterPerlin(element);
    if (type == L"RANGE") return new ParameterRANGE(element, depth);
    return new ParameterStatic(element);
}

HeightMap* findHeightMap(const std::wstring& name) {
    ObjektManager* manager = VelkorEngine::instance().getObjektManager();
    if (!manager) return nullptr;
    return dynamic_cast<HeightMap*>(manager->findObjekt(name));
}

// ------------------------------------------------------------ leaves

ParameterStatic::ParameterStatic(const XMLNode& element) : Parameter(element) {
    readFloat(element, L"VALUE", value);
    float components[4] = {};
    readFloatList(element, L"VECTOR", components, 4);
    vector = {components[0], components[1], components[2], components[3]};
}

float ParameterStatic::valueAt(const D3DXVECTOR2&) const { return inverted(value); }

D3DXVECTOR4 ParameterStatic::vectorAt(const D3DXVECTOR2&) const { return inverted(vector); }

ParameterDist::ParameterDist(const XMLNode& element) : Parameter(element) {
    readPair(element, L"CENTER", centre);
    readPair(element, L"FALLOFF", falloff);
    readPair(element, L"VALUE", value);
}

ParameterDist::ParameterDist(const D3DXVECTOR2& centreIn, const D3DXVECTOR2& falloffIn, const D3DXVECTOR2& valueIn)
    : centre(centreIn), falloff(falloffIn), value(valueIn) {}

float ParameterDist::valueAt(const D3DXVECTOR2& point) const {
    const float du = centre.x - point.x, dv = centre.y - point.y;
    const float distance = std::sqrt(du * du + dv * dv);
    float t;
    if (falloff.x == falloff.y) {
        t = distance <= falloff.x ? 1.0f : 0.0f; // a hard edge, not 0 / 0
    } else {
        t = (distance - falloff.y) / (falloff.x - falloff.y);
        t = std::isnan(t) ? 0.0f : std::clamp(t, 0.0f, 1.0f);
    }
    return inverted((value.x - value.y) * t + value.y);
}

ParameterBand::ParameterBand(const XMLNode& element) : Parameter(element) {
    readNarrowed(element, L"MIN", min);
    readNarrowed(element, L"MAX", max);
    readNarrowed(element, L"TRANSITION", transition);
    readText(element, L"HEIGHTMAP", terrainName);
}

float ParameterBand::valueAt(const D3DXVECTOR2& point) const {
    HeightMap* terrain = findHeightMap(terrainName);
    if (!terrain) return inverted(0.0f);
    const float h = measure(*terrain, point);
    float r;
    if (!(h > min && h < max))
        r = 0.0f;
    else if (transition > h - min)
        r = (h - min) / transition;
    else if (transition > max - h)
        r = (max - h) / transition;
    else
        r = 1.0f;
    return inverted(r);
}

float ParameterHeight::measure(HeightMap& terrain, const D3DXVECTOR2& point) const {
    return terrain.heightAtParam(point);
}

float ParameterNormal::measure(HeightMap& terrain, const D3DXVECTOR2& point) const {
    const D3DXVECTOR3 normal = terrain.normalAtParam(point, true);
    const float upright = std::clamp(std::fabs(normal.y), 0.0f, 1.0f);
    return static_cast<float>(std::acos(upright) * 57.2957763671875);
}

// ------------------------------------------------------------ image

// One reference and the read lock, held for every map sharing the image.
struct ParameterMap::LockedImage {
    explicit LockedImage(Texture2D* lockedTexture) : texture(lockedTexture) {}
    ~LockedImage() {
        texture->unlockRect(0);
        texture->decRefCount();
    }
    LockedImage(const LockedImage&) = delete;
    LockedImage& operator=(const LockedImage&) = delete;
    Texture2D* texture;
};

ParameterMap::ParameterMap(const XMLNode& element) : Parameter(element) {
    TextureManager ownTextures;
    if (const XMLNode* list = element.findChild(L"TEXTUREN")) ownTextures.loadTextureList(containedTextureList(*list));

    if (const XMLAttribute* channels = element.findAttribute(L"CHANNEL")) {
        channelMask = channelCount = 0;
        XMLProperty copy(channels->getValue());
        XMLValueList words = copy.splitValue(L' ');
        for (const XMLProperty* word : words.items) addChannel(word->getValue(), channelMask, channelCount);
    }
    if (const XMLNode* channels = element.findChild(L"CHANNEL")) {
        channelMask = channelCount = 0;
        for (unsigned i = 0; i < channels->getPropertyCount(); ++i)
            addChannel(channels->getProperty(i)->getValue(), channelMask, channelCount);
    }
    if (const XMLAttribute* mode = element.findAttribute(L"INTERPOLATION")) {
        if (mode->getValue() == L"POINT") interpolation = 0;
        if (mode->getValue() == L"LINEAR") interpolation = 1;
        if (mode->getValue() == L"CATMULL") interpolation = 2;
    }
    readFloat(element, L"VEC_OFFSET", vecOffset);
    readFloat(element, L"VEC_FAKTOR", vecFactor);

    std::wstring imageName;
    if (!readText(element, L"TEXTUR", imageName)) return;
    Texture2D* texture = ownTextures.findTexture2D(imageName);
    if (!texture) {
        logWarning(L"Map parameter: texture \"" + imageName + L"\" not found");
        return;
    }
    texture->incRefCount();
    int pitch = 0;
    uint8_t* bits = nullptr;
    if (!texture->lockRect(0, pitch, bits, texture->getRect(), 0)) {
        logWarning(L"Map parameter: texture \"" + imageName + L"\" cannot be locked");
        texture->decRefCount();
        return;
    }
    image_ = std::make_shared<LockedImage>(texture);
}

Texture2D* ParameterMap::getImage() const { return image_ ? image_->texture : nullptr; }

void ParameterMap::setChannelMask(const unsigned& mask) {
    channelMask = mask;
    channelCount = 0;
    for (unsigned bit = 0; bit < 4; ++bit)
        if (mask & (1u << bit)) ++channelCount;
}

bool ParameterMap::sample(const D3DXVECTOR2& point, float rgba[4]) const {
    if (!image_) return false;
    const float uv[2] = {point.x, point.y};
    return image_->texture->sampleLockedTexel(rgba, uv, interpolation);
}

float ParameterMap::valueAt(const D3DXVECTOR2& point) const {
    float rgba[4];
    if (channelCount == 0 || !sample(point, rgba)) return inverted(0.0f);
    // Mask bits in the order A, R, G, B.
    const float channels[4] = {rgba[3], rgba[0], rgba[1], rgba[2]};
    float sum = 0.0f;
    for (unsigned bit = 0; bit < 4; ++bit)
        if (channelMask & (1u << bit)) sum += channels[bit];
    return inverted(sum / static_cast<float>(channelCount));
}

D3DXVECTOR4 ParameterMap::vectorAt(const D3DXVECTOR2& point) const {
    float rgba[4];
    if (!sample(point, rgba)) return Parameter::vectorAt(point);
    auto scaled = [this](float channel) { return vecOffset + vecFactor * inverted(channel); };
    return {scaled(rgba[0]), scaled(rgba[1]), scaled(rgba[2]), scaled(rgba[3])};
}

// ------------------------------------------------------------ noise

ParameterPerlin::ParameterPerlin(const XMLNode& element)
    : Parameter(element), seed(static_cast<int>(static_cast<uint32_t>(platform::tickCount()))) {
    readDouble(element, L"PERSISTANCE", persistence);
    readInt(element, L"ANZAHL", octaves);
    readInt(element, L"SEED", seed);
    readPair(element, L"SCALE", scale);
    if (octaves > kMaxPerlinOctaves)
        logWarning(L"Perlin parameter: " + std::to_wstring(octaves) + L" octaves, " +
                   std::to_wstring(kMaxPerlinOctaves) + L" used");
    if (octaves <= 0) logWarning(L"Perlin parameter: no octaves, the value is 0");
}

float ParameterPerlin::valueAt(const D3DXVECTOR2& point) const {
    const double x = static_cast<double>(scale.x) * point.x, z = static_cast<double>(scale.y) * point.y;
    return inverted(static_cast<float>(perlinNoise2D(x, z, persistence, octaves, seed)));
}

// ------------------------------------------------------------ combining nodes

ParameterGroup::ParameterGroup(const XMLNode& element, int depth) : Parameter(element) {
    const int count = element.countChildren(L"PARAMETER");
    if (count > 0 && depth + 1 >= kMaxParameterDepth) {
        logWarning(L"Parameter: nested deeper than " + std::to_wstring(kMaxParameterDepth) + L" levels, children ignored");
        return;
    }
    for (int i = 0; i < count; ++i) children_.emplace_back(createParameter(*element.findChild(L"PARAMETER", i), depth + 1));
}

ParameterGroup::ParameterGroup(const ParameterGroup& other) : Parameter(other) {
    children_.reserve(other.children_.size());
    for (const auto& child : other.children_) children_.emplace_back(child->clone());
}

void ParameterGroup::addChild(Parameter* child) {
    if (child) children_.emplace_back(child);
}

float ParameterGroup::valueAt(const D3DXVECTOR2& point) const {
    if (children_.empty()) return inverted(neutral());
    float combined = children_.front()->valueAt(point);
    for (size_t i = 1; i < children_.size(); ++i) combined = combine(combined, children_[i]->valueAt(point));
    return inverted(finish(combined));
}

D3DXVECTOR4 ParameterGroup::vectorAt(const D3DXVECTOR2& point) const {
    if (children_.empty()) return Parameter::vectorAt(point);
    D3DXVECTOR4 combined = children_.front()->vectorAt(point);
    for (size_t i = 1; i < children_.size(); ++i)
        combined = perComponent(combined, children_[i]->vectorAt(point),
                                [this](float left, float right) { return combine(left, right); });
    return inverted(combined);
}

ParameterSUM::ParameterSUM(const XMLNode& element, int depth) : ParameterGroup(element, depth) {
    readBool(element, L"CLAMP", clamp);
}

float ParameterSUM::finish(float combined) const { return clamp ? std::clamp(combined, 0.0f, 1.0f) : combined; }

ParameterRANGE::ParameterRANGE(const XMLNode& element, int depth) : Parameter(element) {
    readRangeLimit(element, L"MIN", min);
    readRangeLimit(element, L"MAX", max);
    readBool(element, L"CLAMP", clamp);
    const XMLNode* childElement = element.findChild(L"PARAMETER");
    if (!childElement) return;
    if (depth + 1 >= kMaxParameterDepth) {
        logWarning(L"Parameter: nested deeper than " + std::to_wstring(kMaxParameterDepth) + L" levels, child ignored");
        return;
    }
    child_.reset(createParameter(*childElement, depth + 1));
}

ParameterRANGE::ParameterRANGE(const ParameterRANGE& other)
    : Parameter(other), min(other.min), max(other.max), clamp(other.clamp),
      child_(other.child_ ? other.child_->clone() : nullptr) {}

namespace {
// Limited to at most high first, then to at least low.
float rangeOf(float x, float low, float high, bool clampInto) {
    if (!clampInto) return low + (high - low) * x;
    x = std::min(x, high);
    return std::max(x, low);
}
} // namespace

float ParameterRANGE::valueAt(const D3DXVECTOR2& point) const {
    if (!child_) return invert ? max.x : min.x;
    return rangeOf(inverted(child_->valueAt(point)), min.x, max.x, clamp);
}

D3DXVECTOR4 ParameterRANGE::vectorAt(const D3DXVECTOR2& point) const {
    if (!child_) return invert ? max : min;
    const D3DXVECTOR4 x = inverted(child_->vectorAt(point));
    return {rangeOf(x.x, min.x, max.x, clamp), rangeOf(x.y, min.y, max.y, clamp), rangeOf(x.z, min.z, max.z, clamp),
            rangeOf(x.w, min.w, max.w, clamp)};
}

} // namespace Velkor
