#include "D3DXMath.h"

namespace Velkor {

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* det, const D3DXMATRIX* in) {
    // Gauss-Jordan with partial pivoting, in double for headroom.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? in->m[r][c] : (c - 4 == r ? 1.0 : 0.0);
    double determinant = 1.0;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (a[pivot][col] == 0.0) {
            if (det) *det = 0.0f;
            return nullptr;
        }
        if (pivot != col) {
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
            determinant = -determinant;
        }
        const double p = a[col][col];
        determinant *= p;
        for (int c = 0; c < 8; ++c) a[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    if (det) *det = static_cast<float>(determinant);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = static_cast<float>(a[r][c + 4]);
    return out;
}

D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCentre, float scalingRotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCentre, float rotation,
                                       const D3DXVECTOR2* translation) {
    const D3DXVECTOR3 sc = scalingCentre ? D3DXVECTOR3(scalingCentre->x, scalingCentre->y, 0) : D3DXVECTOR3();
    const D3DXVECTOR3 s = scaling ? D3DXVECTOR3(scaling->x, scaling->y, 1) : D3DXVECTOR3(1, 1, 1);
    const D3DXVECTOR3 rc = rotationCentre ? D3DXVECTOR3(rotationCentre->x, rotationCentre->y, 0) : D3DXVECTOR3();
    const D3DXVECTOR3 t = translation ? D3DXVECTOR3(translation->x, translation->y, 0) : D3DXVECTOR3();
    const D3DXVECTOR3 zAxis(0, 0, 1);
    D3DXQUATERNION sr, r;
    D3DXQuaternionRotationAxis(&sr, &zAxis, scalingRotation);
    D3DXQuaternionRotationAxis(&r, &zAxis, rotation);
    return D3DXMatrixTransformation(out, &sc, &sr, &s, &rc, &r, &t);
}

D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCentre,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCentre, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation) {
    D3DXMATRIX m, step;
    const D3DXVECTOR3 sc = scalingCentre ? *scalingCentre : D3DXVECTOR3();
    if (scaling) {
        D3DXMATRIX scaleRot, scaleRotInv;
        if (scalingRotation) D3DXMatrixRotationQuaternion(&scaleRot, scalingRotation);
        // A rotation's inverse is its transpose.
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) scaleRotInv.m[r][c] = scaleRot.m[c][r];
        m = *D3DXMatrixTranslation(&step, -sc.x, -sc.y, -sc.z) * scaleRotInv;
        m = m * *D3DXMatrixScaling(&step, scaling->x, scaling->y, scaling->z) * scaleRot;
        m = m * *D3DXMatrixTranslation(&step, sc.x, sc.y, sc.z);
    }
    if (rotation) {
        const D3DXVECTOR3 rc = rotationCentre ? *rotationCentre : D3DXVECTOR3();
        D3DXMATRIX rot;
        D3DXMatrixRotationQuaternion(&rot, rotation);
        m = m * *D3DXMatrixTranslation(&step, -rc.x, -rc.y, -rc.z) * rot * *D3DXMatrixTranslation(&step, rc.x, rc.y, rc.z);
    }
    if (translation) m = m * *D3DXMatrixTranslation(&step, translation->x, translation->y, translation->z);
    *out = m;
    return out;
}

} // namespace Velkor
