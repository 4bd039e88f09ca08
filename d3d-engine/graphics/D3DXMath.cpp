/*
 * Builds and takes apart 4x4 row-vector transforms, and answers geometric queries on triangles and
 * on strided runs of positions. D3DXMatrixTransformation2D lifts its arguments to 3D and hands
 * them to D3DXMatrixTransformation, while D3DXMatrixDecompose goes the other way and passes its
 * cleaned rows to D3DXQuaternionRotationMatrix. The functions share no state, so they can be
 * called in any order. Failure shows as a null pointer or false.
 */
#include "D3DXMath.h"

#include <cstddef>

namespace Velkor {

// Reduces the 4x8 block [in | identity] until the left half is the identity, which leaves the
// inverse in the right half. The input is copied first and out is written last, so both may be the
// same matrix, and a singular input leaves out untouched.
D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* det, const D3DXMATRIX* in) {
    // Gauss-Jordan with partial pivoting, in double for headroom.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 8; ++c) a[r][c] = c < 4 ? in->m[r][c] : (c - 4 == r ? 1.0 : 0.0);
    // The determinant is the product of the pivots, negated for each row swap. A matrix that
    // exchanges x and y has four pivots of 1 and one swap, giving -1.
    double determinant = 1.0;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // The pivot is the largest candidate in the column, so zero here means that no remaining
        // row can fill this column.
        if (a[pivot][col] == 0.0) {
            if (det) *det = 0.0f;
            return nullptr;
        }
        if (pivot != col) {
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
            determinant = -determinant;
        }
        // Kept as a copy because the division below turns a[col][col] itself into 1 partway
        // through the row.
        const double p = a[col][col];
        determinant *= p;
        for (int c = 0; c < 8; ++c) a[col][c] /= p;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            // Also a copy: the loop clears a[r][col] while later columns still need the factor.
            const double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    if (det) *det = static_cast<float>(determinant);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = static_cast<float>(a[r][c + 4]);
    return out;
}

// Null arguments become neutral values here (no offset, scale 1), so the 3D version runs all of
// its steps with them.
D3DXMATRIX* D3DXMatrixTransformation2D(D3DXMATRIX* out, const D3DXVECTOR2* scalingCentre, float scalingRotation,
                                       const D3DXVECTOR2* scaling, const D3DXVECTOR2* rotationCentre, float rotation,
                                       const D3DXVECTOR2* translation) {
    const D3DXVECTOR3 sc = scalingCentre ? D3DXVECTOR3(scalingCentre->x, scalingCentre->y, 0) : D3DXVECTOR3();
    // The z scale stays 1; a 0 would flatten z and make the matrix singular.
    const D3DXVECTOR3 s = scaling ? D3DXVECTOR3(scaling->x, scaling->y, 1) : D3DXVECTOR3(1, 1, 1);
    const D3DXVECTOR3 rc = rotationCentre ? D3DXVECTOR3(rotationCentre->x, rotationCentre->y, 0) : D3DXVECTOR3();
    const D3DXVECTOR3 t = translation ? D3DXVECTOR3(translation->x, translation->y, 0) : D3DXVECTOR3();
    const D3DXVECTOR3 zAxis(0, 0, 1);
    D3DXQUATERNION sr, r;
    D3DXQuaternionRotationAxis(&sr, &zAxis, scalingRotation);
    D3DXQuaternionRotationAxis(&r, &zAxis, rotation);
    return D3DXMatrixTransformation(out, &sc, &sr, &s, &rc, &r, &t);
}

// With row vectors the leftmost factor acts first, so products read in the order the steps happen.
// Turning (2,0) by 90 degrees about the centre (1,0) goes to (1,0), then (0,1), and back out to
// (1,1).
D3DXMATRIX* D3DXMatrixTransformation(D3DXMATRIX* out, const D3DXVECTOR3* scalingCentre,
                                     const D3DXQUATERNION* scalingRotation, const D3DXVECTOR3* scaling,
                                     const D3DXVECTOR3* rotationCentre, const D3DXQUATERNION* rotation,
                                     const D3DXVECTOR3* translation) {
    // Each step has its own matrix: a shared scratch written twice in one
    // product leaves both operands to whichever write the compiler runs last.
    D3DXMATRIX m;
    // Without scaling, the scaling centre and scaling rotation have no effect either.
    if (scaling) {
        const D3DXVECTOR3 sc = scalingCentre ? *scalingCentre : D3DXVECTOR3();
        D3DXMATRIX toCentre, scale, fromCentre, scaleRot, scaleRotInv;
        D3DXMatrixTranslation(&toCentre, -sc.x, -sc.y, -sc.z);
        D3DXMatrixScaling(&scale, scaling->x, scaling->y, scaling->z);
        D3DXMatrixTranslation(&fromCentre, sc.x, sc.y, sc.z);
        // When this is skipped, scaleRot keeps its default identity, and so does its transpose.
        if (scalingRotation) D3DXMatrixRotationQuaternion(&scaleRot, scalingRotation);
        // A rotation's inverse is its transpose.
        D3DXMatrixTranspose(&scaleRotInv, &scaleRot);
        // The inverse turns the scaling frame onto the axes, and scaleRot turns it back
        // afterwards. With a frame turned by 90 degrees and a scale of (2,1,1), (0,1) becomes
        // (1,0), (2,0), then (0,2): the stretch lands on y.
        m = toCentre * scaleRotInv * scale * scaleRot * fromCentre;
    }
    if (rotation) {
        const D3DXVECTOR3 rc = rotationCentre ? *rotationCentre : D3DXVECTOR3();
        D3DXMATRIX toCentre, rot, fromCentre;
        D3DXMatrixTranslation(&toCentre, -rc.x, -rc.y, -rc.z);
        D3DXMatrixRotationQuaternion(&rot, rotation);
        D3DXMatrixTranslation(&fromCentre, rc.x, rc.y, rc.z);
        m = m * toCentre * rot * fromCentre;
    }
    if (translation) {
        D3DXMATRIX move;
        D3DXMatrixTranslation(&move, translation->x, translation->y, translation->z);
        m = m * move;
    }
    *out = m;
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationYawPitchRoll(D3DXQUATERNION* out, float yaw, float pitch, float roll) {
    const D3DXVECTOR3 xAxis(1, 0, 0), yAxis(0, 1, 0), zAxis(0, 0, 1);
    D3DXQUATERNION qRoll, qPitch, qYaw, rollPitch;
    D3DXQuaternionRotationAxis(&qRoll, &zAxis, roll);
    D3DXQuaternionRotationAxis(&qPitch, &xAxis, pitch);
    D3DXQuaternionRotationAxis(&qYaw, &yAxis, yaw);
    // D3DXQuaternionMultiply applies its first operand first, so swapping operands here or below
    // would change the turning order.
    D3DXQuaternionMultiply(&rollPitch, &qRoll, &qPitch);
    return D3DXQuaternionMultiply(out, &rollPitch, &qYaw);
}

// Recovers one component from the diagonal and the other three by dividing by it. Each branch
// picks a component that is well away from zero, which keeps the divisions stable.
D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* in) {
    // Row-vector matrices hold the transpose of the column form, hence the
    // swapped off-diagonal pairs.
    const auto& m = in->m;
    // The trace equals 4w² - 1, so a positive trace means |w| is above 0.5. A half turn about z
    // has the diagonal (-1,-1,1) and trace -1; it reaches the last branch, where s is 4, z is 1
    // and w is 0.
    const float trace = m[0][0] + m[1][1] + m[2][2];
    D3DXQUATERNION q;
    if (trace > 0) {
        const float s = std::sqrt(trace + 1.0f) * 2;
        q = D3DXQUATERNION((m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s);
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2;
        q = D3DXQUATERNION(0.25f * s, (m[0][1] + m[1][0]) / s, (m[2][0] + m[0][2]) / s, (m[1][2] - m[2][1]) / s);
    } else if (m[1][1] > m[2][2]) {
        const float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2;
        q = D3DXQUATERNION((m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s);
    } else {
        const float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2;
        q = D3DXQUATERNION((m[2][0] + m[0][2]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s);
    }
    // Normalizing takes out the rounding error carried in from the matrix.
    return D3DXQuaternionNormalize(out, &q);
}

// Each of the upper three rows is a rotation row times its scale, so the row lengths give the
// scales. On false, translation has already been written, but scale and rotation have not.
bool D3DXMatrixDecompose(D3DXVECTOR3* scale, D3DXQUATERNION* rotation, D3DXVECTOR3* translation, const D3DXMATRIX* m) {
    D3DXVECTOR3 rows[3];
    for (int r = 0; r < 3; ++r) rows[r] = D3DXVECTOR3(m->m[r][0], m->m[r][1], m->m[r][2]);
    D3DXVECTOR3 s(D3DXVec3Length(&rows[0]), D3DXVec3Length(&rows[1]), D3DXVec3Length(&rows[2]));
    if (translation) *translation = D3DXVECTOR3(m->m[3][0], m->m[3][1], m->m[3][2]);
    // Written as a negated comparison so that a NaN length fails too.
    if (!(s.x > 0) || !(s.y > 0) || !(s.z > 0)) return false;
    // A mirrored frame keeps a proper rotation by flipping one axis' scale.
    D3DXVECTOR3 cross;
    D3DXVec3Cross(&cross, &rows[0], &rows[1]);
    // A negative triple product means the rows form a mirrored frame. The flip always lands on x:
    // diag(1,-1,1) comes back as scale (-1,1,1) with a half turn about z, which multiplies to the
    // same matrix.
    if (D3DXVec3Dot(&cross, &rows[2]) < 0) s.x = -s.x;
    if (scale) *scale = s;
    D3DXMATRIX pure;
    const float factors[3] = {s.x, s.y, s.z};
    for (int r = 0; r < 3; ++r) {
        pure.m[r][0] = rows[r].x / factors[r];
        pure.m[r][1] = rows[r].y / factors[r];
        pure.m[r][2] = rows[r].z / factors[r];
    }
    if (rotation) D3DXQuaternionRotationMatrix(rotation, &pure);
    return true;
}

// Builds the inverse of the camera's placement: the camera axes go into the columns, and the last
// row moves eye to the origin. up must not be parallel to the viewing direction, or the cross
// product is zero and the x and y axes vanish.
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at, const D3DXVECTOR3* up) {
    D3DXVECTOR3 zAxis, xAxis, yAxis;
    const D3DXVECTOR3 forward = *at - *eye;
    D3DXVec3Normalize(&zAxis, &forward);
    D3DXVec3Cross(&xAxis, up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    // Needs no normalizing, being the product of two perpendicular unit vectors.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    D3DXMatrixIdentity(out);
    const D3DXVECTOR3 axes[3] = {xAxis, yAxis, zAxis};
    for (int c = 0; c < 3; ++c) {
        out->m[0][c] = axes[c].x;
        out->m[1][c] = axes[c].y;
        out->m[2][c] = axes[c].z;
        out->m[3][c] = -D3DXVec3Dot(&axes[c], eye);
    }
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear, float zFar) {
    // fovY is the full vertical angle in radians. At 90 degrees yScale is 1, and an aspect of 2
    // halves xScale to 0.5.
    const float yScale = 1.0f / std::tan(fovY / 2);
    const float xScale = yScale / aspect;
    *out = D3DXMATRIX();
    out->m[0][0] = xScale;
    out->m[1][1] = yScale;
    // Together with the terms below this maps zNear to depth 0 and zFar to 1 after the divide by
    // w, which receives view z. For 1 and 101 the terms are 1.01 and -1.01, so z = 101 gives
    // (102.01 - 1.01) / 101 = 1. The two planes must differ.
    out->m[2][2] = zFar / (zFar - zNear);
    out->m[2][3] = 1;
    out->m[3][2] = -zNear * zFar / (zFar - zNear);
    out->m[3][3] = 0;
    return out;
}

// Solves for u, v and distance by Cramer's rule and leaves as soon as one is out of range. The
// outputs are written only on a hit, and each may be null.
bool D3DXIntersectTri(const D3DXVECTOR3* p0, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2, const D3DXVECTOR3* origin,
                      const D3DXVECTOR3* direction, float* u, float* v, float* distance) {
    const D3DXVECTOR3 edge1 = *p1 - *p0, edge2 = *p2 - *p0;
    D3DXVECTOR3 p;
    D3DXVec3Cross(&p, direction, &edge2);
    const float det = D3DXVec3Dot(&edge1, &p);
    if (std::fabs(det) < 1e-12f) return false; // parallel or degenerate
    // det is negative for one facing of the triangle; multiplying by its signed inverse makes the
    // range tests below hold for both.
    const float inverse = 1.0f / det;
    const D3DXVECTOR3 toOrigin = *origin - *p0;
    const float bu = D3DXVec3Dot(&toOrigin, &p) * inverse;
    if (bu < 0 || bu > 1) return false;
    D3DXVECTOR3 q;
    D3DXVec3Cross(&q, &toOrigin, &edge1);
    const float bv = D3DXVec3Dot(direction, &q) * inverse;
    if (bv < 0 || bu + bv > 1) return false;
    // Measured in lengths of direction, so it is a true distance only when direction has unit
    // length.
    const float t = D3DXVec3Dot(&edge2, &q) * inverse;
    if (t < 0) return false;
    if (u) *u = bu;
    if (v) *v = bv;
    if (distance) *distance = t;
    return true;
}

namespace {
// Steps in bytes, because positions may sit inside larger vertices: index 3 with stride 32 is 96
// bytes in. The cast makes the product use size_t rather than unsigned.
const D3DXVECTOR3& positionAt(const D3DXVECTOR3* first, unsigned index, unsigned stride) {
    return *reinterpret_cast<const D3DXVECTOR3*>(reinterpret_cast<const unsigned char*>(first) +
                                                 static_cast<size_t>(index) * stride);
}
} // namespace

bool D3DXComputeBoundingBox(const D3DXVECTOR3* first, unsigned count, unsigned stride, D3DXVECTOR3* min, D3DXVECTOR3* max) {
    if (!first || count == 0 || !min || !max) return false;
    // Stride 0 stands for tightly packed positions.
    if (stride == 0) stride = sizeof(D3DXVECTOR3);
    D3DXVECTOR3 lo = positionAt(first, 0, stride), hi = lo;
    for (unsigned i = 1; i < count; ++i) {
        const D3DXVECTOR3& p = positionAt(first, i, stride);
        // fmin and fmax return the other operand when one is NaN, so a NaN coordinate after the
        // first position is passed over.
        lo = D3DXVECTOR3(std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z));
        hi = D3DXVECTOR3(std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z));
    }
    *min = lo;
    *max = hi;
    return true;
}

// Takes two passes, first the mean and then the furthest position from it. The sphere covers the
// positions but need not be the smallest: x values 0, 0 and 3 give centre 1 and radius 2, where
// 1.5 would do.
bool D3DXComputeBoundingSphere(const D3DXVECTOR3* first, unsigned count, unsigned stride, D3DXVECTOR3* centre,
                               float* radius) {
    if (!first || count == 0 || !centre || !radius) return false;
    if (stride == 0) stride = sizeof(D3DXVECTOR3);
    // Summed in double so that small coordinates still count once the running total is large.
    double sx = 0, sy = 0, sz = 0;
    for (unsigned i = 0; i < count; ++i) {
        const D3DXVECTOR3& p = positionAt(first, i, stride);
        sx += p.x;
        sy += p.y;
        sz += p.z;
    }
    const D3DXVECTOR3 mean(static_cast<float>(sx / count), static_cast<float>(sy / count), static_cast<float>(sz / count));
    float reach = 0;
    for (unsigned i = 0; i < count; ++i) {
        const D3DXVECTOR3 d = positionAt(first, i, stride) - mean;
        reach = std::fmax(reach, D3DXVec3Length(&d));
    }
    *centre = mean;
    *radius = reach;
    return true;
}

} // namespace Velkor
