#pragma once
// Small value types the 3D side shares: the axis-aligned box, the bounding
// sphere, a 32-bit flag word, the combined matrices of a mesh's frame
// hierarchy and the lookup of a named object by its exact name.

#include "D3DXMath.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Velkor {

class XMLNode;

// Minimum x, y, z then maximum x, y, z; nothing keeps min <= max.
struct Box3 {
    float minX = 0, minY = 0, minZ = 0, maxX = 0, maxY = 0, maxZ = 0;

    D3DXVECTOR3 getMin() const { return {minX, minY, minZ}; }
    D3DXVECTOR3 getMax() const { return {maxX, maxY, maxZ}; }
    void setMinMax(const D3DXVECTOR3& min, const D3DXVECTOR3& max);
    void reset() { *this = Box3(); }
    bool containsPoint(const D3DXVECTOR3& p) const;
    // Both corners of the other inside (touching faces count).
    bool containsBox(const Box3& other) const;
    // Corner i takes max.x for bit 2, max.y for bit 1, max.z for bit 0.
    void getCorners(D3DXVECTOR3 (&corners)[8]) const;
    // min + (max - min) * t per axis.
    D3DXVECTOR3 pointAt(const D3DXVECTOR3& t) const;
    void merge(const Box3& other);
    void addPoint(const D3DXVECTOR3& p);
};

// Centre, radius and its square, kept together.
struct Sphere {
    float x = 0, y = 0, z = 0, radius = 0, radiusSquared = 0;

    void set(const D3DXVECTOR3& centre, float newRadius);
    // Grows the radius until the other sphere lies inside; the centre stays.
    void enclose(const Sphere& other);
};

// Bit n is the mask 1 << (n mod 32).
struct FlagSet32 {
    uint32_t word = 0;

    static uint32_t maskOf(int bit) { return 1u << (static_cast<uint32_t>(bit) & 31u); }
    void clear() { word = 0; }
    void assign(uint32_t value) { word = value; }
    bool test(int bit) const { return (word & maskOf(bit)) != 0; }
    void setBit(int bit, bool on);
    // set: every bit of the mask on; otherwise every bit of the mask off.
    void applyMask(uint32_t mask, bool set);
    // The first "SET" child's items turn bits on, then the first "UNSET"
    // child's turn them off.
    void readFromXml(const XMLNode& element);
};

// One frame of a mesh's hierarchy: its local transform, what it carries and
// the combined (world) matrix the walk fills in.
struct MeshFrame {
    std::wstring name;
    D3DXMATRIX transformation;
    void* meshContainer = nullptr;
    MeshFrame* sibling = nullptr;
    MeshFrame* firstChild = nullptr;
    D3DXMATRIX combined;
};

// The frame, its siblings and every descendant get combined = local x parent
// (or local without a parent); siblings before children. A null frame starts
// at root.
void updateFrameMatrices(MeshFrame* root, MeshFrame* frame, const D3DXMATRIX* parent);

// The first entry whose name equals name exactly, or null.
template <typename T>
T* findNamedObjectByName(const std::vector<T*>& list, const std::wstring& name) {
    for (T* entry : list)
        if (entry && entry->getName() == name) return entry;
    return nullptr;
}

} // namespace Velkor
