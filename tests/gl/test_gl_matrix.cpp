// The engine's perspective and look-at matrices against the GL utility library's, read
// back from GL after each has been multiplied onto the identity.

#include "GLTestSupport.h"
#include "platform/GLMatrix.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <array>

using namespace democore;

namespace {

using Matrix = std::array<GLdouble, 16>;

// Runs the engine's matrix function and its GLU counterpart on the same GL matrix stack and
// compares the sixteen elements read back. Both multiply onto the current matrix, so the helpers
// load the identity first, and load it again afterwards to leave nothing for the next case.
// Reading both through GL gives them the same rounding.
template <typename Multiply> Matrix projectionAfter(Multiply multiply) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    multiply();
    Matrix m{};
    glGetDoublev(GL_PROJECTION_MATRIX, m.data());
    glLoadIdentity();
    return m;
}

template <typename Multiply> Matrix modelViewAfter(Multiply multiply) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    multiply();
    Matrix m{};
    glGetDoublev(GL_MODELVIEW_MATRIX, m.data());
    glLoadIdentity();
    return m;
}

} // namespace

TEST(GLMatrix, PerspectiveIsGlus) {
    ASSERT_TRUE(testsupport::startWindow());
    // The last three cases are degenerate: no field of view, no aspect, and equal planes.
    // gluPerspective then returns without multiplying, so the identity is expected from both.
    const struct {
        double fov, aspect, nearPlane, farPlane;
    } cases[] = {{45, 1, 0.1, 100},  {45, 4.0 / 3.0, 0.1, 1000}, {60, 16.0 / 9.0, 1, 500}, {90, 0.5, 0.01, 10},
                 {30, 1280.0 / 720.0, 0.5, 2000}, {0, 1, 0.1, 100}, {45, 0, 0.1, 100}, {45, 1, 5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fov << " " << c.aspect << " " << c.nearPlane << " " << c.farPlane);
        const Matrix ours = projectionAfter([&] { multiplyPerspective(c.fov, c.aspect, c.nearPlane, c.farPlane); });
        const Matrix glus = projectionAfter([&] { gluPerspective(c.fov, c.aspect, c.nearPlane, c.farPlane); });
        // Exact equality, with no tolerance: a different order of arithmetic that changes a last
        // bit can fail here.
        EXPECT_EQ(ours, glus);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST(GLMatrix, LookAtIsGlus) {
    ASSERT_TRUE(testsupport::startWindow());
    // Eye, centre and up, three numbers each. The fifth case looks straight down along its up
    // vector and the sixth has eye and centre in one point, so a cross product or the view
    // direction has zero length.
    const std::array<double, 9> cases[] = {
        {0, 0, 3, 0, 0, 0, 0, 1, 0},          {1.5, -2.25, 7, 0.25, 0.5, -1, 0, 1, 0},
        {10, 10, 10, 0, 0, 0, 0, 0, 1},       {0.1f, 0.2f, 0.3f, -4.5f, 2.5f, 9.75f, 0.3f, 0.9f, 0.1f},
        {0, 5, 0, 0, 0, 0, 0, 1, 0},          {2, 2, 2, 2, 2, 2, 0, 1, 0},
        {-3.3, 1.7, 0.4, 8.8, -0.6, 2.2, -0.2, 1, 0.4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2] << " -> " << c[3] << " " << c[4] << " "
                                        << c[5]);
        const Matrix ours =
            modelViewAfter([&] { multiplyLookAt(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]); });
        const Matrix glus = modelViewAfter([&] { gluLookAt(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]); });
        // A NaN never equals itself, so dividing by such a zero length would fail the comparison
        // even if both sides did it.
        EXPECT_EQ(ours, glus);
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
