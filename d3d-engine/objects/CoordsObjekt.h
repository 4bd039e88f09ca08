#pragma once
// The editor's coordinate gizmo: up to six axis markers and four mode handles,
// each a world object of its own that the gizmo owns, places and draws over
// the scene with the depth test off. Picking never hits it.

#include "BaseObjekt.h"

#include <array>

namespace Velkor {

class CoordsObjekt : public BaseObjekt {
public:
    enum Part { WorldX, WorldY, WorldZ, LocalX, LocalY, LocalZ, MoveHandle, ScaleHandle, RotateHandle, VelocityHandle,
                PartCount };
    // Element names of the parts, in the order of Part.
    static const wchar_t* const kPartElements[PartCount];

    CoordsObjekt(const XMLNode& element, ObjektManager* owner);
    CoordsObjekt(const CoordsObjekt& other);
    ~CoordsObjekt() override;

    BaseObjekt* clone() override { return new CoordsObjekt(*this); }
    void writeToXml(XMLNode& element) override;
    void draw(Camera& camera) override;
    void computeBounds() override;
    void computeBoundingSphere() override;
    bool setPosition(const D3DXVECTOR3& position, bool notify = true) override;
    void followCamera(Camera& camera, const D3DXVECTOR3* eyeOverride) override;
    void setAlpha(const float& alpha) override;
    void techniqueForPass(const int& passKind, const int& quality) override;

    BaseObjekt* part(Part which) const { return parts_[which]; }
    int handleMode = 0;     // 1 move, 2 scale, 3 rotate, 4 velocity; 0 none
    int worldAxesMode = 0;  // 3 hides the world axes

private:
    std::array<BaseObjekt*, PartCount> parts_{};
    int passKind_ = -1;
};

} // namespace Velkor
