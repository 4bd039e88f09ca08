/*
 * Reads an attach point's position, scale and rotation from markup, builds its local matrix from
 * them and writes them back. Both the markup and the name constructor finish with computeLocal,
 * while the copy constructor takes over the finished matrix. The owner's matrix is held separately
 * and is neither read from nor written to markup.
 */
#include "AttachPoint.h"

#include "XMLNode.h"

#include <cmath>

namespace Velkor {

bool readFloatAttribute(const XMLNode& node, const wchar_t* name, float& out) {
    const XMLAttribute* attribute = node.findAttribute(name);
    // Returning before out is written lets callers preset a default and ignore the result.
    if (!attribute) return false;
    const double value = attribute->asDouble();
    // Markup can say "nan" or 1e300: the first is no number, the second is
    // held to a range whose products stay finite in a matrix.
    if (!std::isfinite(value)) return false;
    // The clamp is done in double, before narrowing, since a value such as 1e300 does not fit a
    // float.
    out = static_cast<float>(std::fmax(-kMarkupLimit, std::fmin(kMarkupLimit, value)));
    return true;
}

AttachPoint::AttachPoint(const XMLNode& node) : NamedObject(node) {
    // The fields must be read first, because computeLocal builds the matrix from them and nothing
    // here rebuilds it later.
    readContent(node);
    computeLocal();
}

AttachPoint::AttachPoint(const std::wstring& name) : NamedObject(name) { computeLocal(); }

AttachPoint::AttachPoint(const AttachPoint& other)
    : NamedObject(other), position_(other.position_), scale_(other.scale_), rotation_(other.rotation_),
      local_(other.local_), ownerMatrix_(other.ownerMatrix_) {}

// Each element and attribute is optional: a SCALE with only X="2" gives (2, 1, 1).
void AttachPoint::readContent(const XMLNode& node) {
    if (const XMLNode* e = node.findChild(L"POSITION")) {
        readFloatAttribute(*e, L"X", position_.x);
        readFloatAttribute(*e, L"Y", position_.y);
        readFloatAttribute(*e, L"Z", position_.z);
    }
    if (const XMLNode* e = node.findChild(L"SCALE")) {
        readFloatAttribute(*e, L"X", scale_.x);
        readFloatAttribute(*e, L"Y", scale_.y);
        readFloatAttribute(*e, L"Z", scale_.z);
    }
    if (const XMLNode* e = node.findChild(L"ROTATION")) {
        float yaw = 0, pitch = 0, roll = 0;
        readFloatAttribute(*e, L"YAW", yaw);
        readFloatAttribute(*e, L"PITCH", pitch);
        readFloatAttribute(*e, L"ROLL", roll);
        // The angles are in degrees in markup and D3DX takes radians, so a YAW of 90 is passed as
        // about 1.571.
        D3DXQuaternionRotationYawPitchRoll(&rotation_, yaw * kDegreesToRadians, pitch * kDegreesToRadians,
                                           roll * kDegreesToRadians);
    }
    // Read after ROTATION, so when both are present the quaternion wins, even if it turns out
    // unusable.
    if (const XMLNode* e = node.findChild(L"ROTATION_QUAT")) {
        // W starts at 1, so an element without attributes means no rotation. With only X="1", (1,
        // 0, 0, 1) normalises to about (0.707, 0, 0, 0.707), a quarter turn about X.
        D3DXQUATERNION q(0, 0, 0, 1);
        readFloatAttribute(*e, L"X", q.x);
        readFloatAttribute(*e, L"Y", q.y);
        readFloatAttribute(*e, L"Z", q.z);
        readFloatAttribute(*e, L"W", q.w);
        D3DXQuaternionNormalize(&q, &q);
        // A zero (or overflowing) quaternion names no rotation: keep identity.
        const bool usable = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
                            D3DXQuaternionLength(&q) > 0.5f;
        rotation_ = usable ? q : D3DXQUATERNION();
    }
}

void AttachPoint::computeLocal() {
    // D3DX applies scale, then rotation, then translation. The null arguments leave out the
    // scaling centre, scaling rotation and rotation centre.
    D3DXMatrixTransformation(&local_, nullptr, nullptr, &scale_, nullptr, &rotation_, &position_);
}

void AttachPoint::writeToXml(XMLNode& node) {
    NamedObject::writeToXml(node);
    auto* position = new XMLNode(L"POSITION");
    position->addAttribute(new XMLAttribute(L"X", position_.x));
    position->addAttribute(new XMLAttribute(L"Y", position_.y));
    position->addAttribute(new XMLAttribute(L"Z", position_.z));
    node.addChild(position);
    auto* scale = new XMLNode(L"SCALE");
    scale->addAttribute(new XMLAttribute(L"X", scale_.x));
    scale->addAttribute(new XMLAttribute(L"Y", scale_.y));
    scale->addAttribute(new XMLAttribute(L"Z", scale_.z));
    node.addChild(scale);
    // Rotation is always written as a quaternion, so angles read from ROTATION come back as
    // ROTATION_QUAT, which readContent also accepts.
    auto* rotation = new XMLNode(L"ROTATION_QUAT");
    rotation->addAttribute(new XMLAttribute(L"X", rotation_.x));
    rotation->addAttribute(new XMLAttribute(L"Y", rotation_.y));
    rotation->addAttribute(new XMLAttribute(L"Z", rotation_.z));
    rotation->addAttribute(new XMLAttribute(L"W", rotation_.w));
    node.addChild(rotation);
}

} // namespace Velkor
