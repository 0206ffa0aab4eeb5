/*
 * Implements the members of the small maths types that need streams, trigonometry, OpenGL or the
 * random generator. The apply functions set GL's current colour, which stays in force for later
 * drawing until changed.
 */
#include "math/Color3.h"
#include "math/Color4.h"
#include "math/Matrix3.h"
#include "math/Random.h"
#include "math/Range.h"
#include "math/Vector3.h"

#include <GL/gl.h>

#include <cmath>
#include <sstream>

namespace democore {

std::string Vector3::toString() const {
    std::ostringstream os;
    os << *this;
    return os.str();
}

std::ostream& operator<<(std::ostream& os, const Vector3& v) {
    return os << "[" << v.x << " " << v.y << " " << v.z << "]";
}

// The three-component call also sets GL's current alpha to 1.
void Color3::apply() const {
    glColor3f(r, g, b);
}
void Color3::apply(float alpha) const {
    glColor4f(r, g, b, alpha);
}
void Color3::applyScaled(float k) const {
    glColor3f(k * r, k * g, k * b);
}
void Color3::applyScaled(float k, float alpha) const {
    glColor4f(k * r, k * g, k * b, alpha);
}

void Color4::normalise() {
    const Vector3 v = Vector3(r, g, b).normalised();
    r = v.x;
    g = v.y;
    b = v.z;
}

void Color4::apply() const {
    glColor4f(r, g, b, appliedAlpha());
}

// Takes one number from the shared generator: for 2 to 6, a draw of 0.25 gives 3.
float Range::randomValue() const {
    return low + randomUnit() * (high - low);
}

// As used by M * v, this turns by c about z first, then b about y, then a about x.
Matrix3 Matrix3::eulerRotation(float a, float b, float c) {
    const float sa = std::sin(a), ca = std::cos(a);
    const float sb = std::sin(b), cb = std::cos(b);
    const float sc = std::sin(c), cc = std::cos(c);
    return {cb * cc,
            cb * sc,
            -sb,
            sa * sb * cc - ca * sc,
            ca * cc + sa * sb * sc,
            sa * cb,
            ca * sb * cc + sa * sc,
            ca * sb * sc - sa * cc,
            ca * cb};
}

Matrix3 Matrix3::directionBasis(const Vector3& d) {
    const Vector3 z = d.normalised();
    // d must not be zero or vertical: its cross product with world up would vanish and leave no
    // direction for x.
    const Vector3 x = z.cross(Vector3(0.0f, 1.0f, 0.0f)).normalised();
    const Vector3 y = z.cross(x).normalised();
    return {x.x, x.y, x.z, y.x, y.y, y.z, z.x, z.y, z.z};
}

} // namespace democore
