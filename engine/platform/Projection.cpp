/*
 * Holds the window size and lens values and loads them into OpenGL's fixed-function matrices. The
 * setters store their values first and then call apply(), which rebuilds both matrices from the
 * fields, so they need a current GL context; the constructor only stores and can run before one
 * exists.
 */
#include "platform/Projection.h"

#include "platform/GLMatrix.h"

#include <GL/gl.h>

#include <algorithm>

namespace democore {

Projection::Projection(float fieldOfView, float nearPlane, float farPlane, int width, int height)
    : nearPlane_(nearPlane), farPlane_(farPlane), fieldOfView_(fieldOfView), width_(width),
      height_(std::max(height, 1)) {}

bool Projection::init(int width, int height) {
    resize(width, height);
    width_ = width;
    height_ = std::max(height, 1);
    glViewport(0, 0, width, height);
    apply();

    glShadeModel(GL_SMOOTH);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glDisable(GL_NORMALIZE);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glEnable(GL_TEXTURE_2D);
    return true;
}

// Leaves GL_MODELVIEW as the current matrix mode and resets it, so a view transform loaded earlier
// must be set again.
void Projection::apply() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    multiplyPerspective(fieldOfView_, aspect(), nearPlane_, farPlane_);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void Projection::resize(int width, int height) {
    width_ = width;
    // Keeps aspect() from dividing by zero: a 1024 x 0 window gives 1024 / 1.
    height_ = std::max(height, 1);
    glViewport(0, 0, width, height);
    apply();
}

void Projection::setFieldOfView(float degrees) {
    fieldOfView_ = degrees;
    apply();
}

void Projection::setPerspective(float fieldOfView, float nearPlane, float farPlane) {
    fieldOfView_ = fieldOfView;
    nearPlane_ = nearPlane;
    farPlane_ = farPlane;
    apply();
}

} // namespace democore
