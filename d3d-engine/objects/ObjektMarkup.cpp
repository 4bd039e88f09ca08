/*
 * Turns markup attributes into typed values and writes vectors back as child elements. The read
 * functions return whether the attribute was present and write only then, so a caller can preset a
 * default and ignore the result. Float values pass through markupFloat, and vector components
 * through the tighter markupCoordinate.
 */
#include "ObjektMarkup.h"

#include "D3DXMath.h"

#include <cfloat>
#include <cmath>

namespace Velkor {

// The limits are applied while the value is still a double, because converting one beyond float
// range is undefined: 1e300 becomes FLT_MAX, while infinity and NaN become 0.
float markupFloat(const XMLProperty& property) {
    const double value = property.asDouble();
    if (!std::isfinite(value)) return 0.0f;
    if (value > FLT_MAX) return FLT_MAX;
    if (value < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(value);
}

// Even the squared length of a vector at the limit, 3e18, fits into a float.
float markupCoordinate(const XMLProperty& property) {
    constexpr float kLimit = 1e9f;
    const float value = markupFloat(property);
    return value > kLimit ? kLimit : (value < -kLimit ? -kLimit : value);
}

bool readFloat(const XMLNode& node, const wchar_t* name, float& out) {
    const XMLAttribute* attribute = node.findAttribute(name);
    if (!attribute) return false;
    out = markupFloat(*attribute);
    return true;
}

// No range limit applies here; only infinity and NaN are replaced by 0.
bool readDouble(const XMLNode& node, const wchar_t* name, double& out) {
    const XMLAttribute* attribute = node.findAttribute(name);
    if (!attribute) return false;
    const double value = attribute->asDouble();
    out = std::isfinite(value) ? value : 0.0;
    return true;
}

bool readInt(const XMLNode& node, const wchar_t* name, int& out) {
    const XMLAttribute* attribute = node.findAttribute(name);
    if (!attribute) return false;
    out = attribute->asInt();
    return true;
}

bool readBool(const XMLNode& node, const wchar_t* name, bool& out) {
    const XMLAttribute* attribute = node.findAttribute(name);
    if (!attribute) return false;
    out = attribute->asBool();
    return true;
}

bool readUnsigned(const XMLNode& node, const wchar_t* name, uint32_t& out) {
    const XMLAttribute* attribute = node.findAttribute(name);
    if (!attribute) return false;
    out = attribute->asUnsigned();
    return true;
}

bool readText(const XMLNode& node, const wchar_t* name, std::wstring& out) {
    const XMLAttribute* attribute = node.findAttribute(name);
    if (!attribute) return false;
    out = attribute->getValue();
    return true;
}

// Components are held to the coordinate limit, whereas readFloat allows values up to FLT_MAX.
void readVectorAttributes(const XMLNode& node, const wchar_t* x, const wchar_t* y, const wchar_t* z,
                          D3DXVECTOR3& out) {
    const wchar_t* names[3] = {x, y, z};
    float* values[3] = {&out.x, &out.y, &out.z};
    for (int i = 0; i < 3; ++i)
        if (const XMLAttribute* attribute = node.findAttribute(names[i])) *values[i] = markupCoordinate(*attribute);
}

void addFloat(XMLNode& node, const wchar_t* name, float value) { node.addAttribute(new XMLAttribute(name, value)); }

// The child is returned already attached, so a caller can add further attributes to it.
XMLNode* addVectorChild(XMLNode& parent, const wchar_t* childName, const D3DXVECTOR3& value) {
    auto* child = new XMLNode(childName);
    addFloat(*child, L"X", value.x);
    addFloat(*child, L"Y", value.y);
    addFloat(*child, L"Z", value.z);
    parent.addChild(child);
    return child;
}

} // namespace Velkor
