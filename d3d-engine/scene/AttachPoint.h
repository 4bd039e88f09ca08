#pragma once
// A named transform a 3D object carries so cameras and lights can be placed
// relative to it: position, scale and rotation relative to the owner, the
// local matrix built from them once, and the owner's world matrix as last
// pushed by the owner.

#include "D3DXMath.h"
#include "NamedObject.h"

namespace Velkor {

class AttachPoint : public NamedObject {
public:
    explicit AttachPoint(const XMLNode& node);
    explicit AttachPoint(const std::wstring& name);
    AttachPoint(const AttachPoint& other);

    void writeToXml(XMLNode& node) override;
    void setParentMatrix(const D3DXMATRIX& owner) { ownerMatrix_ = owner; }

    const D3DXVECTOR3& getPosition() const { return position_; }
    const D3DXVECTOR3& getScale() const { return scale_; }
    const D3DXQUATERNION& getRotation() const { return rotation_; }
    const D3DXMATRIX& getLocalMatrix() const { return local_; }
    const D3DXMATRIX& getOwnerMatrix() const { return ownerMatrix_; }

private:
    void readContent(const XMLNode& node);
    void computeLocal();
    D3DXVECTOR3 position_;
    D3DXVECTOR3 scale_{1, 1, 1};
    D3DXQUATERNION rotation_;
    D3DXMATRIX local_;
    D3DXMATRIX ownerMatrix_;
};

// A number attribute as a float held to +-kMarkupLimit; false (out
// untouched) when absent or not a number.
constexpr double kMarkupLimit = 1e9;
bool readFloatAttribute(const XMLNode& node, const wchar_t* name, float& out);

} // namespace Velkor
