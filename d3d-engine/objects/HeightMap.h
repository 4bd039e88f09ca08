#pragma once
// What the world asks of a terrain: heights, surface points and normals, and
// the edits streets and editors make. (u, v) are coordinates in the terrain's
// unit square, u along its x axis and v along its z axis. Users find a terrain
// by name through the object manager and cast the object to this interface.

#include "D3DXMath.h"

namespace Velkor {

class HeightMap {
public:
    virtual void setHeightAtWorld(const D3DXVECTOR3& worldPoint) = 0;
    virtual void setHeightAtParam(const D3DXVECTOR2& param, double& height) = 0;
    // Moves the heights within radius towards the point's y, the rim by weight.
    virtual void changeHeight(const D3DXVECTOR3& worldPoint, double radius, float weight) = 0;
    // Only the clipmap terrain keeps distance modifiers; others ignore them.
    virtual void addDistanceModifier(const D3DXVECTOR2& paramPosition, const D3DXVECTOR2& values, double radius) = 0;
    virtual void addHeightAtParam(const D3DXVECTOR2& param, double& heightDifference) = 0;
    virtual float heightAtParam(const D3DXVECTOR2& param) = 0;
    virtual float heightAtWorld(const D3DXVECTOR3& worldPoint) = 0;
    virtual float heightAtXZ(const D3DXVECTOR2& xz) = 0;
    virtual D3DXVECTOR3& positionAtParam(const D3DXVECTOR2& param, D3DXVECTOR3& out) = 0;
    virtual D3DXVECTOR2 worldToParam(const D3DXVECTOR3& worldPoint) = 0;
    virtual D3DXVECTOR3 normalAtParam(const D3DXVECTOR2& param, bool smooth) = 0;
    virtual D3DXVECTOR3 normalAtWorld(const D3DXVECTOR3& worldPoint, bool smooth) = 0;
    virtual D3DXVECTOR3 normalAtXZ(const D3DXVECTOR2& xz, bool smooth) = 0;
    virtual void beginTextureEdit() = 0;
    // Rebuilds what a series of edits changed and tells the listeners.
    virtual void commitChanges() = 0;

protected:
    ~HeightMap() = default;
};

} // namespace Velkor
