/*
 * Builds projection and view matrices in plain arrays, then multiplies them onto GL's current
 * matrix. The array builders make no GL calls; the multiply functions wrap them and need a current
 * context with the intended matrix mode selected.
 */
#include "platform/GLMatrix.h"

#include <GL/gl.h>

#include <cmath>

namespace democore {

namespace {

void normalize(float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (length == 0.0f) return;
    v[0] /= length;
    v[1] /= length;
    v[2] /= length;
}

// `out` must not be `a` or `b`: its elements are written while the inputs are still being read.
void cross(const float a[3], const float b[3], float out[3]) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

} // namespace

// On false, `out` is left unwritten.
bool perspectiveMatrix(double fieldOfView, double aspect, double nearPlane, double farPlane, double out[16]) {
    const double halfAngle = fieldOfView / 2.0 * M_PI / 180.0;
    const double depth = farPlane - nearPlane;
    const double sine = std::sin(halfAngle);
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) return false;
    const double cotangent = std::cos(halfAngle) / sine;
    for (int i = 0; i < 16; ++i)
        out[i] = 0.0;
    out[0] = cotangent / aspect;
    out[5] = cotangent;
    // With near 1 and far 3 this is -2 and out[14] is -3: z = -1 gives -1 / 1 = -1, z = -3 gives 3
    // / 3 = 1.
    out[10] = -(farPlane + nearPlane) / depth;
    out[11] = -1.0;
    out[14] = -2.0 * nearPlane * farPlane / depth;
    return true;
}

void multiplyPerspective(double fieldOfView, double aspect, double nearPlane, double farPlane) {
    double m[16];
    if (perspectiveMatrix(fieldOfView, aspect, nearPlane, farPlane, m)) glMultMatrixd(m);
}

void lookAtAxes(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
                double upY, double upZ, float out[16]) {
    float forward[3] = {static_cast<float>(centreX - eyeX), static_cast<float>(centreY - eyeY),
                        static_cast<float>(centreZ - eyeZ)};
    float up[3] = {static_cast<float>(upX), static_cast<float>(upY), static_cast<float>(upZ)};
    normalize(forward);
    float side[3];
    cross(forward, up, side);
    // The cross product's length varies with up's length and its angle to forward; once side is
    // unit length, the new up needs no scaling.
    normalize(side);
    // The up axis made square to the other two.
    cross(side, forward, up);
    for (int i = 0; i < 16; ++i)
        out[i] = i % 5 == 0 ? 1.0f : 0.0f;
    // Rows side, up and -forward, stored by columns.
    for (int i = 0; i < 3; ++i) {
        out[i * 4 + 0] = side[i];
        out[i * 4 + 1] = up[i];
        out[i * 4 + 2] = -forward[i];
    }
}

void multiplyLookAt(double eyeX, double eyeY, double eyeZ, double centreX, double centreY, double centreZ, double upX,
                    double upY, double upZ) {
    float m[16];
    lookAtAxes(eyeX, eyeY, eyeZ, centreX, centreY, centreZ, upX, upY, upZ, m);
    glMultMatrixf(m);
    // GL multiplies on the right, so vertices are moved first and turned afterwards.
    glTranslated(-eyeX, -eyeY, -eyeZ);
}

} // namespace democore
