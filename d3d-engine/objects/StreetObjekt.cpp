/*
 * Sweeps a cross-section of profile points along a sampled path and draws the result as one
 * triangle strip per profile segment. Markup is read in the constructor, but the mesh is made in
 * load phases: buildMesh lays out vertices, texture coordinates and indices, and finishMesh then
 * drops rows onto the terrain, computes normals and tangent frames and fills the device buffers.
 * Both rely on meshSamples_ as the number of rows actually built. The vertex and index arrays stay
 * in memory so that the buffers can be refilled after a device reset. Boxes over runs of rows
 * serve the camera test.
 */
#include "StreetObjekt.h"

#include "Camera.h"
#include "DisplayDevice.h"
#include "Effect.h"
#include "Engine.h"
#include "EngineManagers.h"
#include "HeightMap.h"
#include "HeightMapObjekt.h"
#include "Logger.h"
#include "MeshObjekt.h"
#include "MeshResource.h"
#include "ObjektFactory.h"
#include "ObjektMarkup.h"
#include "RenderDevice.h"
#include "Texture.h"
#include "TextureManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Velkor {
namespace {

// Gives null while the device is not ready; the segment still keeps the texture's name, so saving
// does not lose it.
TextureCube* findTextureCube(const std::wstring& name) {
    D3DInterface& owner = D3DInterface::instance();
    return owner.isDeviceReady() ? owner.getTextureManager().findTextureCube(name) : nullptr;
}

void setTextureParameter(Effect& effect, const wchar_t* name, BaseTexture* texture) {
    // The effect receives the texture's 32-bit id as raw bytes, not a pointer.
    const uint32_t id = textureParameter(texture);
    effect.setValue(name, &id, sizeof id);
}

// The first one or two numbers of a blank-separated list.
template <typename T, typename Convert>
void readPair(const XMLNode& element, const wchar_t* key, T (&out)[2], Convert convert) {
    const XMLAttribute* attribute = element.findAttribute(key);
    if (!attribute) return;
    XMLProperty list(attribute->getValue());
    const XMLValueList items = list.splitValue(L' ');
    unsigned taken = 0;
    for (const XMLProperty* item : items.items) {
        // Empty items come from repeated blanks and are skipped, so "4  16" reads as 4 and 16. A
        // single number leaves the second value at its default, and the stop at two keeps writes
        // inside the array.
        if (!item || item->getValue().empty()) continue;
        out[taken++] = convert(*item);
        if (taken == 2) break;
    }
}

template <typename T>
std::wstring joinPair(const T (&values)[2]) {
    // Each number is formatted by XMLAttribute and joined by one blank, the form readPair splits
    // again: 4 and 16 become "4 16".
    return XMLAttribute(L"", values[0]).getValue() + L" " + XMLAttribute(L"", values[1]).getValue();
}

void writeTextureName(XMLNode& element, const wchar_t* key, const std::wstring& name) {
    // Empty names are left out of the markup, so loading keeps the field's default instead of
    // looking up an empty name.
    if (!name.empty()) element.addAttribute(new XMLAttribute(key, name));
}

D3DXVECTOR3 unit(const D3DXVECTOR3& v) {
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    D3DXVECTOR3 out;
    D3DXVec3Cross(&out, &a, &b);
    return out;
}

// The normal of a vertex from its four neighbours, turning round it.
D3DXVECTOR3 fanNormal(const D3DXVECTOR3& centre, const D3DXVECTOR3& across, const D3DXVECTOR3& ahead,
                      const D3DXVECTOR3& otherSide, const D3DXVECTOR3& back) {
    // The edges are made unit length first, so a distant neighbour weighs no more than a near one.
    // The cross products go round in one fixed direction; with across along +x and ahead along +z,
    // the first one gives +y, so a level street faces up.
    const D3DXVECTOR3 e1 = unit(across - centre), e2 = unit(ahead - centre);
    const D3DXVECTOR3 e3 = unit(otherSide - centre), e4 = unit(back - centre);
    return unit(cross(e2, e1) + cross(e1, e4) + cross(e4, e3) + cross(e3, e2));
}

const std::vector<platform::VertexElement>& streetVertexLayout() {
    using platform::DeclType;
    using platform::DeclUsage;
    // The offsets run 12 + 12 + 8 + 12 + 12 = 56 bytes and must agree with StreetVertex, because
    // its memory is copied straight into the vertex buffer.
    static const std::vector<platform::VertexElement> layout = {
        {0, 0, DeclType::Float3, 0, DeclUsage::Position, 0},  {0, 12, DeclType::Float3, 0, DeclUsage::Normal, 0},
        {0, 24, DeclType::Float2, 0, DeclUsage::TexCoord, 0}, {0, 32, DeclType::Float3, 0, DeclUsage::Tangent, 0},
        {0, 44, DeclType::Float3, 0, DeclUsage::Binormal, 0}};
    return layout;
}

} // namespace

// Upper bound on the vertices of one street; buildMesh shortens the path to stay within it.
uint32_t StreetObjekt::maxVertices = StreetObjekt::kMaxVertices;

// ------------------------------------------------------------ profile segments

void StreetSegment::readFromXml(const XMLNode& element) {
    // Attributes that are absent leave their fields as they were, so values set before the call
    // act as defaults. readProfile uses this for smooth.
    if (const XMLAttribute* value = element.findAttribute(L"X")) x = markupCoordinate(*value);
    if (const XMLAttribute* value = element.findAttribute(L"Y")) y = markupCoordinate(*value);
    if (readText(element, L"TEXTUR", textureName)) texture = lookUpTexture(textureName);
    if (readText(element, L"TEX_BUMP", bumpTextureName)) bumpTexture = lookUpTexture(bumpTextureName);
    if (readText(element, L"TEX_REFLECTION", reflectionTextureName))
        reflectionTexture = lookUpTexture(reflectionTextureName);
    if (readText(element, L"TEX_SKY", skyTextureName)) skyTexture = findTextureCube(skyTextureName);
    if (const XMLAttribute* value = element.findAttribute(L"COLOR")) color = colourFromArgb(value->asHex());
    // Tilings are held like coordinates, so chained u values stay finite.
    if (const XMLAttribute* value = element.findAttribute(L"UV_TILING")) uTiling = vTiling = markupCoordinate(*value);
    // Read after UV_TILING so that the single-axis values win: UV_TILING 4 with V_TILING 2 gives u
    // 4 and v 2.
    if (const XMLAttribute* value = element.findAttribute(L"U_TILING")) uTiling = markupCoordinate(*value);
    if (const XMLAttribute* value = element.findAttribute(L"V_TILING")) vTiling = markupCoordinate(*value);
    readBool(element, L"SYMETRIC", symmetric);
    readBool(element, L"USE_LAST_TEX_U", useLastTexU);
    readBool(element, L"SCALE_TEX_U_LENGTH", scaleTexULength);
    readInt(element, L"SEGMENT", index);
    // Markup states how much shadow is received, while the field holds the opposite: 0.3 is stored
    // as 0.7. The flip happens only if the attribute was read, otherwise the default would be
    // inverted.
    if (readFloat(element, L"SHADOW_RECEIVE", shadow)) shadow = 1.0f - shadow;
    readFloat(element, L"SPECULAR_POWER", specularPower);
    readFloat(element, L"SPECULAR_AMOUNT", specularAmount);
    readFloat(element, L"REFLECTION_AMOUNT", reflectionAmount);
    readFloat(element, L"BUMP_AMOUNT", bumpAmount);
    readBool(element, L"SMOOTH_SEG", smooth);
    readPair(element, L"PARALLAX_AMOUNT", parallaxAmount, [](const XMLProperty& item) { return markupFloat(item); });
    readPair(element, L"PARALLAX_SAMPLES", parallaxSamples, [](const XMLProperty& item) { return item.asInt(); });
    readInt(element, L"PARALLAX_LOD", parallaxLod);
}

void StreetSegment::writeToXml(XMLNode& element) const {
    addFloat(element, L"X", x);
    addFloat(element, L"Y", y);
    writeTextureName(element, L"TEXTUR", textureName);
    writeTextureName(element, L"TEX_BUMP", bumpTextureName);
    writeTextureName(element, L"TEX_REFLECTION", reflectionTextureName);
    writeTextureName(element, L"TEX_SKY", skyTextureName);
    auto* colour = new XMLAttribute(L"COLOR");
    colour->setHex(static_cast<int>(argbFromColour(color)));
    element.addAttribute(colour);
    // Both axes are written separately, which covers what UV_TILING can express as well as unequal
    // tilings.
    addFloat(element, L"U_TILING", uTiling);
    addFloat(element, L"V_TILING", vTiling);
    element.addAttribute(new XMLAttribute(L"SYMETRIC", symmetric));
    element.addAttribute(new XMLAttribute(L"USE_LAST_TEX_U", useLastTexU));
    element.addAttribute(new XMLAttribute(L"SCALE_TEX_U_LENGTH", scaleTexULength));
    // The index is saved as it was read. A negative one stays negative, so loading sorts that
    // point by x again.
    element.addAttribute(new XMLAttribute(L"SEGMENT", static_cast<int>(index)));
    // Undoes the flip made on reading, so the stored 0.7 goes out as 0.3.
    addFloat(element, L"SHADOW_RECEIVE", 1.0f - shadow);
    addFloat(element, L"SPECULAR_POWER", specularPower);
    addFloat(element, L"SPECULAR_AMOUNT", specularAmount);
    addFloat(element, L"REFLECTION_AMOUNT", reflectionAmount);
    addFloat(element, L"BUMP_AMOUNT", bumpAmount);
    element.addAttribute(new XMLAttribute(L"SMOOTH_SEG", smooth));
    element.addAttribute(new XMLAttribute(L"PARALLAX_AMOUNT", joinPair(parallaxAmount)));
    element.addAttribute(new XMLAttribute(L"PARALLAX_SAMPLES", joinPair(parallaxSamples)));
    element.addAttribute(new XMLAttribute(L"PARALLAX_LOD", static_cast<int>(parallaxLod)));
}

// ------------------------------------------------------------ construction and markup

StreetObjekt::StreetObjekt(const XMLNode& element, ObjektManager* owner) : BaseObjekt(element, owner) {
    DisplayDevice& display = D3DInterface::instance().getDisplay();
    // A loss drops the buffers and a reset refills them from the arrays kept in memory.
    display.onDeviceLost.connect(this, &StreetObjekt::onDeviceLost);
    display.onDeviceReset.connect(this, &StreetObjekt::onDeviceReset);
    if (const XMLNode* data = element.findChild(L"STREET_DATA")) {
        readInt(*data, L"USE_EVERY_SEGMENT_PHYSX", useEverySegmentPhysx_);
        readInt(*data, L"ANZ_SEGMENTE", anzSegmente_);
        readBool(*data, L"DRAW_LAST_SEGMENT", drawLastSegment_);
        if (const XMLNode* profile = data->findChild(L"STREET_PROFIL")) readProfile(*profile);
        if (const XMLNode* path = data->findChild(L"STREET_SPLINE")) {
            // The path markup is only stored here. onDeviceState parses it in phase 0, and
            // writeToXml later writes this same node back.
            pathDefinition_ = *path;
            hasPathDefinition_ = true;
        }
    }
    techniqueForPass(kPassRender, 0);
}

StreetObjekt::~StreetObjekt() {
    releaseDeviceResources();
    path_.clear();
}

// Points with a negative index are sorted by x, and those with an explicit index are inserted
// afterwards at their place.
void StreetObjekt::readProfile(const XMLNode& element) {
    std::vector<const XMLNode*> elements;
    for (const XMLNode* child : element.children)
        if (child && child->name == L"SEGMENT") elements.push_back(child);
    if (elements.size() > kMaxProfileSegments) {
        logWarning(L"Strasse " + getName() + L": nur die ersten " + std::to_wstring(kMaxProfileSegments) +
                   L" Profilpunkte gelesen");
        elements.resize(kMaxProfileSegments);
    }
    std::vector<StreetSegment> placed;
    for (size_t i = 0; i < elements.size(); ++i) {
        StreetSegment segment;
        // Set before reading the markup: the two end points default to hard edges, but an explicit
        // SMOOTH_SEG still overrides that.
        if (i == 0 || i + 1 == elements.size()) segment.smooth = false;
        segment.readFromXml(*elements[i]);
        if (segment.index < 0) {
            // Looks for the first point with a strictly larger x, so points with equal x keep
            // their document order.
            auto after = std::find_if(profile_.begin(), profile_.end(),
                                      [&](const StreetSegment& existing) { return existing.x > segment.x; });
            profile_.insert(after, segment);
        } else {
            // Explicit points are gathered in ascending index order first, because each insertion
            // shifts the positions behind it.
            auto after = std::find_if(placed.begin(), placed.end(),
                                      [&](const StreetSegment& existing) { return existing.index > segment.index; });
            placed.insert(after, segment);
        }
    }
    for (const StreetSegment& segment : placed) {
        // With sorted points at x 0, 5 and 10, index 1 lands between 0 and 5, while index 7 lies
        // past the end and is appended. Of two points with the same valid index, the later one
        // pushes the earlier one back and ends up in front of it.
        if (static_cast<size_t>(segment.index) <= profile_.size())
            profile_.insert(profile_.begin() + segment.index, segment);
        else
            profile_.push_back(segment);
    }
}

// Writes its type word and blocks so a saved street loads again whole.
void StreetObjekt::writeToXml(XMLNode& element) {
    BaseObjekt::writeToXml(element);
    writeTypeWord(element, L"STREET");
    auto* data = new XMLNode(L"STREET_DATA");
    data->addAttribute(new XMLAttribute(L"USE_EVERY_SEGMENT_PHYSX", static_cast<int>(useEverySegmentPhysx_)));
    data->addAttribute(new XMLAttribute(L"ANZ_SEGMENTE", static_cast<int>(anzSegmente_)));
    data->addAttribute(new XMLAttribute(L"DRAW_LAST_SEGMENT", drawLastSegment_));
    auto* profile = new XMLNode(L"STREET_PROFIL");
    for (const StreetSegment& segment : profile_) {
        auto* child = new XMLNode(L"SEGMENT");
        segment.writeToXml(*child);
        profile->addChild(child);
    }
    data->addChild(profile);
    // The node is copied, because the document being written takes its own child while
    // pathDefinition_ stays for phase 0.
    if (hasPathDefinition_) data->addChild(new XMLNode(pathDefinition_));
    element.addChild(data);
}

// ------------------------------------------------------------ load phases and the mesh

void StreetObjekt::onDeviceState(const int& phase) {
    // Phase 0 loads the path and builds the raw mesh, phase 1 finishes it, and other values do
    // both steps without parsing the path markup again. finishMesh works on the rows buildMesh
    // left behind, so the order matters.
    if (phase == 0) {
        path_.clear();
        if (hasPathDefinition_) path_.readFromXml(pathDefinition_);
        buildMesh();
    } else if (phase == 1) {
        finishMesh();
    } else {
        buildMesh();
        finishMesh();
    }
}

// Each row holds two vertices per segment, its start and its end. Neighbouring segments do not
// share vertices, so each can have its own texture coordinates and normals where they meet. 10
// samples with 3 segments give 60 vertices.
void StreetObjekt::buildMesh() {
    releaseDeviceResources();
    vertices_.clear();
    indices_.clear();
    parts_.clear();
    meshSamples_ = 0;

    path_.sample();
    const std::vector<StreetPathSample>& samples = path_.getSamples();
    const size_t segmentCount = profile_.size();
    size_t sampleCount = samples.size();
    if (segmentCount > 0 && 2 * sampleCount * segmentCount > maxVertices) {
        // Whole rows are cut from the end of the path: a limit of 100 with 3 segments leaves 100 /
        // 6 = 16 samples and 96 vertices.
        sampleCount = maxVertices / (2 * segmentCount);
        logWarning(L"Strasse " + getName() + L": nach " + std::to_wstring(sampleCount) + L" Stützpunkten gekürzt");
    }
    if (segmentCount == 0) sampleCount = 0;
    // Later steps must use this count and not the path's sample count, which can be larger after
    // shortening.
    meshSamples_ = sampleCount;
    const size_t vertexCount = 2 * sampleCount * segmentCount;
    vertices_.assign(vertexCount, StreetVertex());
    // Every vertex appears once in the strips, so there are as many indices as vertices.
    indices_.assign(vertexCount, 0);
    if (vertexCount == 0) {
        computeBoxes();
        return;
    }

    HeightMap* terrain = path_.findHeightMap();
    for (size_t i = 0; i < sampleCount; ++i) {
        const StreetPathSample& sample = samples[i];
        // Each profile point is the start of exactly one segment, so changing the terrain at start
        // vertices alone reaches the whole cross-section.
        const bool flatten = terrain && (path_.pointOf(sample).flags & STREET_CHANGE);
        D3DXMATRIX turn;
        // The profile turns only about the vertical axis; it stays upright on a slope instead of
        // leaning with the path.
        D3DXMatrixRotationY(&turn, sample.yaw);
        // Reset for each row, so that a segment gets the same u values in every row.
        float lastU = 0;
        for (size_t g = 0; g < segmentCount; ++g) {
            const StreetSegment& start = profile_[g];
            // The last segment runs from the last point back to the first and closes the profile.
            // It is always built, and draw decides whether it is shown.
            const StreetSegment& end = profile_[(g + 1) % segmentCount];
            const D3DXVECTOR3 startLocal(start.x, start.y, 0), endLocal(end.x, end.y, 0);
            D3DXVECTOR3 pa, pb;
            D3DXVec3TransformCoord(&pa, &startLocal, &turn);
            D3DXVec3TransformCoord(&pb, &endLocal, &turn);
            // With 3 segments, sample 2 and segment 1 give h = 7, so the vertices are 14 and 15.
            const size_t h = i * segmentCount + g;
            StreetVertex& a = vertices_[2 * h];
            StreetVertex& b = vertices_[2 * h + 1];
            a.position = sample.position + pa * sample.scale;
            b.position = sample.position + pb * sample.scale;
            a.normal = b.normal = D3DXVECTOR3(0, 1, 0);
            // A chained segment continues where the previous one ended: tilings 2 and 3 cover u
            // from 0 to 2 and from 2 to 5. Otherwise u starts again at 0.
            a.u = start.useLastTexU ? lastU : 0;
            b.u = a.u + start.uTiling;
            lastU = b.u;
            // Flattened at the path's own height across the street's width.
            if (flatten)
                path_.changeTerrain(*terrain,
                                    D3DXVECTOR3(a.position.x, a.position.y - pa.y * sample.scale, a.position.z));
            float v;
            if (!start.symmetric) {
                // Without the symmetric flag, v grows by the V tiling per unit of path: 0.5 at
                // distance 10 gives 5.
                v = start.vTiling * sample.distance;
            } else if (start.scaleTexULength) {
                // Here the U tiling spreads over the whole street, measured to the last sample
                // kept. With tiling 4, the halfway point gets v 2. A zero length gives 0 instead
                // of a division by zero.
                const float length = samples[sampleCount - 1].distance;
                v = length > 0 ? start.uTiling * sample.distance / length : 0;
            } else {
                // Here v advances at the same rate as u does across the segment. Tiling 2 over
                // width 4 is half a repeat per unit, so distance 10 gives v 5. The width is taken
                // before the sample's scale is applied.
                const D3DXVECTOR3 across = pa - pb;
                const float width = D3DXVec3Length(&across);
                v = width > 0 ? start.uTiling * sample.distance / width : 0;
            }
            a.v = b.v = v;
            // Vertices are ordered by row, but indices by segment, which gives each segment one
            // unbroken run for its strip. With 10 samples and 3 segments, segment 1 at sample 0 is
            // pair 10 and stores vertices 3 and 2 at indices 20 and 21. Putting the end vertex
            // before the start fixes the winding of the strip.
            const size_t pair = g * sampleCount + i;
            indices_[2 * pair] = static_cast<uint32_t>(2 * h + 1);
            indices_[2 * pair + 1] = static_cast<uint32_t>(2 * h);
        }
    }
    computeBoxes();
}

// Encloses the whole street and also runs of consecutive rows, which getWorldBox tests one by one.
// It has to run again whenever vertex positions change.
void StreetObjekt::computeBoxes() {
    parts_.clear();
    worldBox_.reset();
    const size_t segmentCount = profile_.size();
    if (meshSamples_ == 0 || segmentCount == 0) return;
    // ANZ_SEGMENTE of 0 or less: the whole street is one part.
    const size_t perPart =
        anzSegmente_ > 0 ? std::max<size_t>(meshSamples_ / static_cast<size_t>(anzSegmente_), 1) : meshSamples_;
    // Starting from a real vertex keeps any point off the street out of the box.
    worldBox_.setMinMax(vertices_[0].position, vertices_[0].position);
    StreetPart part;
    // The row count per part is rounded down: 10 rows in 3 parts give 3 rows each, so a fourth
    // part holds the last row. The lower limit of 1 keeps the modulo valid when more parts are
    // asked for than there are rows.
    for (size_t i = 0; i < meshSamples_; ++i) {
        const StreetVertex* row = &vertices_[2 * i * segmentCount];
        if (i % perPart == 0) {
            part = StreetPart();
            part.firstSample = static_cast<int32_t>(i);
            part.box.setMinMax(row[0].position, row[0].position);
        }
        for (size_t k = 0; k < 2 * segmentCount; ++k) {
            worldBox_.addPoint(row[k].position);
            part.box.addPoint(row[k].position);
        }
        // A part also closes at the last row, so an incomplete final run is not lost.
        if ((i + 1) % perPart == 0 || i + 1 == meshSamples_) {
            part.lastSample = static_cast<int32_t>(i);
            parts_.push_back(part);
        }
    }
    boxStale_ = false;
}

// The steps build on each other: terrain heights first, then normals and tangent frames from the
// final positions, then the upload.
void StreetObjekt::finishMesh() {
    HeightMap* terrain = path_.findHeightMap();
    const std::vector<StreetPathSample>& samples = path_.getSamples();
    const size_t segmentCount = profile_.size();
    const size_t rows = meshSamples_;
    // Side 0 is the segment's start vertex and side 1 its end, matching the layout of buildMesh.
    auto vertexAt = [&](size_t row, size_t segment, int side) -> StreetVertex& {
        return vertices_[2 * (row * segmentCount + segment) + side];
    };

    if (terrain && rows > 0) {
        for (size_t i = 0; i < rows; ++i) {
            // Placement is chosen per path point, so one street can follow the ground in some rows
            // and keep the path's height in others.
            if (!(path_.pointOf(samples[i]).flags & STREET_TERRAIN_PLACING)) continue;
            const float scale = samples[i].scale;
            for (size_t g = 0; g < segmentCount; ++g) {
                StreetVertex& a = vertexAt(i, g, 0);
                StreetVertex& b = vertexAt(i, g, 1);
                // The path's height is replaced by the ground under each vertex plus the scaled
                // profile height: ground 12, scale 1 and y 0.2 give 12.2. The end vertex takes the
                // next point's y, so the two vertices at a shared profile point stay at one height
                // and no gap opens.
                a.position.y = terrain->heightAtWorld(a.position) + scale * profile_[g].y;
                b.position.y = terrain->heightAtWorld(b.position) + scale * profile_[(g + 1) % segmentCount].y;
            }
        }
        // Placing moved the vertices: the boxes follow, or culling drops a
        // street that the terrain lifted.
        computeBoxes();
    }

    for (size_t r = 0; r < rows; ++r) {
        // At the first and last row the row itself stands in for the missing neighbour, so the
        // edge towards it has zero length.
        const size_t back = r > 0 ? r - 1 : 0;
        const size_t ahead = std::min(r + 1, rows - 1);
        for (size_t g = 0; g < segmentCount; ++g) {
            StreetVertex& a = vertexAt(r, g, 0);
            StreetVertex& b = vertexAt(r, g, 1);
            const D3DXVECTOR3& aBack = vertexAt(back, g, 0).position;
            const D3DXVECTOR3& aAhead = vertexAt(ahead, g, 0).position;
            const D3DXVECTOR3 d1 = unit(b.position - a.position), d2 = unit(aAhead - a.position);
            const D3DXVECTOR3 d3 = unit(a.position - aBack);
            // The normal of a hard edge combines the faces ahead and behind, using only this
            // segment's own edges, so the crease to its neighbours stays visible.
            const D3DXVECTOR3 flat = unit(cross(d2, d1) + cross(d3, d1));
            // The profile is treated as a ring, so the segment before the first one is the closing
            // segment.
            const size_t previous = g == 0 ? segmentCount - 1 : g - 1;
            const size_t next = (g + 1) % segmentCount;
            // The end vertex lies on the next profile point and therefore follows that point's
            // smooth flag. Both vertices at a shared point thus make the same choice, and when
            // smooth they use the same four neighbours and get matching normals.
            a.normal = profile_[g].smooth
                           ? fanNormal(a.position, b.position, aAhead, vertexAt(r, previous, 0).position, aBack)
                           : flat;
            b.normal = profile_[next].smooth ? fanNormal(b.position, vertexAt(r, next, 1).position,
                                                         vertexAt(ahead, g, 1).position, a.position,
                                                         vertexAt(back, g, 1).position)
                                             : flat;
        }
    }

    for (size_t r = 1; r < rows; ++r) {
        for (size_t g = 0; g < segmentCount; ++g) {
            StreetVertex& p0 = vertexAt(r - 1, g, 0);
            StreetVertex& p1 = vertexAt(r - 1, g, 1);
            StreetVertex& p2 = vertexAt(r, g, 0);
            // Texture differences along two edges of a triangle: from start to end of the previous
            // row, and from that start to the current row.
            const float du1 = p1.u - p0.u, dv1 = p1.v - p0.v, du2 = p2.u - p0.u, dv2 = p2.v - p0.v;
            const float k = 1.0f / (dv2 * du1 - dv1 * du2);
            // Degenerate texture coordinates (no tiling, samples at one
            // distance) give no frame rather than infinities.
            if (!std::isfinite(k)) continue;
            const D3DXVECTOR3 e1 = p1.position - p0.position, e2 = p2.position - p0.position;
            // Solves for the world directions in which u and v grow. Within a segment u does not
            // change along the path and v does not change across it, so this reduces to e1 / du1
            // and e2 / dv2: an edge of length 4 that covers 2 in u gives a tangent of length 2.
            const D3DXVECTOR3 tangent = (e1 * dv2 - e2 * dv1) * k;
            const D3DXVECTOR3 binormal = (e2 * du1 - e1 * du2) * k;
            // One test covers all six components, because an infinite or NaN term makes the sum
            // non-finite. A single bad triangle would otherwise spoil the sums at its corners.
            if (!std::isfinite(tangent.x + tangent.y + tangent.z + binormal.x + binormal.y + binormal.z)) continue;
            for (StreetVertex* corner : {&p0, &p1, &p2}) {
                // Contributions are summed over the triangles that touch a vertex and only
                // normalised after the loop, which blends the directions of neighbouring rows.
                corner->tangent = corner->tangent + tangent;
                corner->binormal = corner->binormal + binormal;
            }
        }
    }
    for (StreetVertex& vertex : vertices_) {
        vertex.tangent = unit(vertex.tangent);
        vertex.binormal = unit(vertex.binormal);
    }

    // The street covered part of the terrain: its blend map is painted anew.
    if (auto* heightMap = dynamic_cast<HeightMapObjekt*>(terrain)) heightMap->paintLayers(nullptr, true);
    // A single commit follows all height changes from buildMesh and the repainting above.
    if (terrain) terrain->commitChanges();
    createBuffers();
}

// ------------------------------------------------------------ device resources

void StreetObjekt::releaseBuffers() {
    platform::RenderDevice* device = platform::renderDevice();
    // Ids of a device that is gone (or another one) are only forgotten.
    const bool owned = device && device == resourceDevice_;
    for (platform::BufferId* buffer : {&vertexBuffer_, &indexBuffer_}) {
        // The id is zeroed even when nothing is destroyed, so a repeated call has no effect.
        if (*buffer && owned) device->destroyBuffer(*buffer);
        *buffer = 0;
    }
}

void StreetObjekt::releaseDeviceResources() {
    releaseBuffers();
    platform::RenderDevice* device = platform::renderDevice();
    if (vertexDeclaration_ && device && device == resourceDevice_) device->destroyVertexDeclaration(vertexDeclaration_);
    vertexDeclaration_ = 0;
    // Forgotten last, since both ownership checks above compare against it.
    resourceDevice_ = nullptr;
}

void StreetObjekt::createBuffers() {
    // Releasing first lets finishMesh and a device reset both call this without leaking earlier
    // buffers.
    releaseBuffers();
    platform::RenderDevice* device = platform::renderDevice();
    if (!device) return;
    // A declaration id made by another device means nothing on this one, so it is dropped without
    // a destroy call and created anew below.
    if (resourceDevice_ != device) {
        vertexDeclaration_ = 0;
        resourceDevice_ = device;
    }
    if (!vertices_.empty() && !indices_.empty()) {
        auto fill = [&](platform::BufferId buffer, const void* data, size_t bytes) {
            if (!buffer) return;
            void* target = device->lockBuffer(buffer, 0, 0, 0);
            // If the lock yields no memory, the copy is skipped but the unlock still follows.
            if (target) std::memcpy(target, data, bytes);
            device->unlockBuffer(buffer);
        };
        const size_t vertexBytes = vertices_.size() * sizeof(StreetVertex);
        // Direct3D does not preserve default-pool buffers across a device reset, which is why the
        // arrays in memory remain the source for refilling them.
        vertexBuffer_ = device->createVertexBuffer(vertexBytes, platform::USAGE_WRITEONLY, 0, platform::Pool::Default);
        fill(vertexBuffer_, vertices_.data(), vertexBytes);
        const size_t indexBytes = indices_.size() * sizeof(uint32_t);
        indexBuffer_ = device->createIndexBuffer(indexBytes, platform::USAGE_WRITEONLY, platform::IndexFormat::Bits32,
                                                 platform::Pool::Default);
        fill(indexBuffer_, indices_.data(), indexBytes);
    }
    // The declaration outlives onDeviceLost, which releases only the buffers, so it is created
    // just when none is held.
    if (!vertexDeclaration_) vertexDeclaration_ = device->createVertexDeclaration(streetVertexLayout());
}

void StreetObjekt::onDeviceLost() { releaseBuffers(); }

void StreetObjekt::onDeviceReset() {
    // Before a mesh has been built there is nothing to upload.
    if (!vertices_.empty() && !indices_.empty()) createBuffers();
}

// ------------------------------------------------------------ drawing and culling

void StreetObjekt::draw(Camera& camera) {
    if (!activeEffect_) return;
    Effect& effect = *activeEffect_;
    // The vertices are world positions: the object's transform stays out.
    D3DXMATRIX world;
    D3DXMatrixIdentity(&world);
    setMatrixParameters(camera, &world);
    effect.setMatrix(L"g_View", camera.getView());
    setSharedParameters();

    platform::RenderDevice* device = platform::renderDevice();
    const size_t segmentCount = profile_.size();
    // Buffers of a different device must not be bound. A strip also needs two rows, since a single
    // row yields no triangle.
    if (!device || device != resourceDevice_ || !hasDeviceBuffers() || meshSamples_ < 2 || segmentCount == 0) return;
    const D3DXMATRIX viewProjection = camera.getView() * camera.getProjection();
    device->setGeometryTransform(viewProjection.m);
    device->setVertexDeclaration(vertexDeclaration_);
    device->setStreamSource(0, vertexBuffer_, 0, sizeof(StreetVertex));
    device->setIndices(indexBuffer_);

    const unsigned vertexCount = static_cast<unsigned>(vertices_.size());
    const unsigned rows = static_cast<unsigned>(meshSamples_);
    // Leaving out the closing segment keeps the profile open; a profile of one segment then draws
    // nothing.
    const size_t drawn = drawLastSegment_ ? segmentCount : segmentCount - 1;
    for (size_t g = 0; g < drawn; ++g) {
        const StreetSegment& segment = profile_[g];
        effect.setVector(L"g_materialcolor",
                         D3DXVECTOR4(segment.color.x, segment.color.y, segment.color.z, segment.color.w * alpha_));
        setTextureParameter(effect, L"g_Textur", segment.texture);
        effect.setBool(L"g_useDiffTextur", segment.texture != nullptr);
        effect.setFloat(L"g_SpecExpon", segment.specularPower);
        effect.setFloat(L"g_Ks", segment.specularAmount);
        effect.setFloat(L"g_Shadow", segment.shadow);
        if (segment.bumpTexture) {
            setTextureParameter(effect, L"g_BumpTextur", segment.bumpTexture);
            effect.setFloat(L"g_Bump", segment.bumpAmount);
            effect.setValue(L"g_Parallax", segment.parallaxAmount, sizeof segment.parallaxAmount);
            effect.setInt(L"g_nMinSamples", segment.parallaxSamples[0]);
            effect.setInt(L"g_nMaxSamples", segment.parallaxSamples[1]);
            effect.setInt(L"g_nLODThreshold", segment.parallaxLod);
        } else {
            // The effect keeps its parameters between draws, so a segment without a bump texture
            // must clear the amounts left by the one before it.
            effect.setFloat(L"g_Bump", 0);
            const float none[2] = {0, 0};
            effect.setValue(L"g_Parallax", none, sizeof none);
        }
        if (segment.skyTexture) setTextureParameter(effect, L"g_CubeMap", segment.skyTexture);
        if (segment.reflectionTexture) {
            setTextureParameter(effect, L"g_RefTextur", segment.reflectionTexture);
            effect.setFloat(L"g_Kr", segment.reflectionAmount);
            effect.setBool(L"g_useRefTextur", true);
        } else {
            effect.setFloat(L"g_Kr", 0);
            effect.setBool(L"g_useRefTextur", false);
        }
        // Parameters changed inside an active pass reach the device only through this call, so it
        // has to come before each draw.
        effect.commitChanges();
        // Matches the index order of buildMesh: with 10 rows each segment has 20 indices, segment
        // 1 starts at index 20, and the strip makes 18 triangles. The indices already count from
        // the first vertex, so no base offset is needed.
        device->drawIndexedPrimitive(platform::PrimitiveType::TriangleStrip, 0, 0, vertexCount,
                                     static_cast<unsigned>(2 * rows * g), 2 * rows - 2);
    }
}

// The box starts at the camera's position and grows by each part that passes the camera test, so
// it contains the eye even when no part is visible. The returned pointer refers to a member that
// the next call overwrites.
const Box3* StreetObjekt::getWorldBox(Camera& camera) {
    D3DXVECTOR3 eye;
    camera.getPosition(&eye);
    visibleBox_.setMinMax(eye, eye);
    for (const StreetPart& part : parts_)
        if (camera.classifyBox(part.box) != 0) visibleBox_.merge(part.box);
    return &visibleBox_;
}

void StreetObjekt::followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) {
    BaseObjekt::followCamera(camera, eyeOverride);
    // Set after the base call so that it has the last word: this flag does not rule the street
    // out, whatever distance the base class works with.
    withinFarDistance_ = true;
}

} // namespace Velkor

// The word must stay equal to the one writeToXml writes, or a saved street would not be matched to
// this class on loading.
VELKOR_REGISTER_OBJEKT_TYPE(velkor_objekt_type_street, L"STREET", Velkor::StreetObjekt);
