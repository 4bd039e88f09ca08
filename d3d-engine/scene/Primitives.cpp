/*
 * Implements the arithmetic of the shared boxes, spheres and flag words, and the walk that
 * combines frame matrices down a mesh's hierarchy. The values are changed in place and nothing
 * here checks that a box's minimum lies below its maximum.
 */
#include "Primitives.h"

#include "XMLNode.h"

#include <algorithm>
#include <cmath>

namespace Velkor {

void Box3::setMinMax(const D3DXVECTOR3& min, const D3DXVECTOR3& max) {
    minX = min.x;
    minY = min.y;
    minZ = min.z;
    maxX = max.x;
    maxY = max.y;
    maxZ = max.z;
}

bool Box3::containsPoint(const D3DXVECTOR3& p) const {
    return minX <= p.x && p.x <= maxX && minY <= p.y && p.y <= maxY && minZ <= p.z && p.z <= maxZ;
}

bool Box3::containsBox(const Box3& other) const { return containsPoint(other.getMin()) && containsPoint(other.getMax()); }

void Box3::getCorners(D3DXVECTOR3 (&corners)[8]) const {
    for (int i = 0; i < 8; ++i)
        corners[i] = D3DXVECTOR3((i & 4) ? maxX : minX, (i & 2) ? maxY : minY, (i & 1) ? maxZ : minZ);
}

// t is not clamped: from 2 to 6, t = 0.25 gives 3 and t = 1.5 gives 8, outside the box.
D3DXVECTOR3 Box3::pointAt(const D3DXVECTOR3& t) const {
    return {minX + (maxX - minX) * t.x, minY + (maxY - minY) * t.y, minZ + (maxZ - minZ) * t.z};
}

void Box3::merge(const Box3& other) {
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    minZ = std::min(minZ, other.minZ);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
    maxZ = std::max(maxZ, other.maxZ);
}

// A default or reset box is the point at the origin, not an empty box, so growing it keeps the
// origin inside. Set it from the first point when that is not wanted.
void Box3::addPoint(const D3DXVECTOR3& p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    minZ = std::min(minZ, p.z);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
    maxZ = std::max(maxZ, p.z);
}

void Sphere::set(const D3DXVECTOR3& centre, float newRadius) {
    x = centre.x;
    y = centre.y;
    z = centre.z;
    radius = newRadius;
    radiusSquared = newRadius * newRadius;
}

void Sphere::enclose(const Sphere& other) {
    const float dx = other.x - x, dy = other.y - y, dz = other.z - z;
    // Distance to the far side of the other sphere: centres 5 apart and a radius of 2 give 7, so a
    // radius of 4 grows to 7 and one of 9 stays.
    const float reach = std::sqrt(dx * dx + dy * dy + dz * dz) + other.radius;
    if (reach > radius) radius = reach;
    radiusSquared = radius * radius;
}

void FlagSet32::setBit(int bit, bool on) {
    if (on) word |= maskOf(bit);
    else word &= ~maskOf(bit);
}

void FlagSet32::applyMask(uint32_t mask, bool set) {
    if (set) word |= mask;
    else word &= ~mask;
}

void FlagSet32::readFromXml(const XMLNode& element) {
    auto apply = [this](const XMLNode* list, bool on) {
        if (!list) return;
        for (const XMLProperty* item : list->properties)
            if (item) setBit(item->asInt(), on);
    };
    // SET goes before UNSET, so a bit named in both lists ends up off.
    apply(element.findChild(L"SET"), true);
    apply(element.findChild(L"UNSET"), false);
}

void updateFrameMatrices(MeshFrame* root, MeshFrame* frame, const D3DXMATRIX* parent) {
    if (!frame) frame = root;
    // Siblings in a loop, children by recursion: a long sibling chain costs no stack.
    for (MeshFrame* f = frame; f; f = f->sibling) {
        if (parent) D3DXMatrixMultiply(&f->combined, &f->transformation, parent);
        else f->combined = f->transformation;
    }
    // Runs after the first loop because the children multiply by the combined matrix just written.
    // Recursion goes only as deep as the hierarchy.
    for (MeshFrame* f = frame; f; f = f->sibling)
        if (f->firstChild) updateFrameMatrices(nullptr, f->firstChild, &f->combined);
}

} // namespace Velkor
