// Meshes drawn in a real context: a lit cube through its vertex buffers and as a
// wireframe, with a material and a light, and the counters they add to.

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "resources/Light.h"
#include "resources/MeshManager.h"
#include "resources/RenderStatistics.h"

#include <GL/glew.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <vector>

using namespace democore;

namespace {

constexpr int kWidth = 320;
constexpr int kHeight = 240;

class MeshGL : public ::testing::Test {
  protected:
    void SetUp() override {
        DemoSystem::instance().resetForTests();
        MeshManager::instance().clear();
        ASSERT_TRUE(testsupport::startWindow(kWidth, kHeight));
    }
    void TearDown() override {
        glDisable(GL_LIGHTING);
        glDisable(GL_LIGHT0);
        MeshManager::instance().clear();
        DemoSystem::instance().resetForTests();
    }

    // Clears to black and sets a camera looking at the origin from 4 units away, the
    // cube turned so three faces show.
    void beginFrame() {
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(45.0, double(kWidth) / kHeight, 0.1, 100.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        Light light;
        light.position[0] = 0.3f;
        light.position[1] = 0.5f;
        light.position[2] = 1.0f;
        light.position[3] = 0.0f; // directional, from the camera's side
        light.apply(GL_LIGHT0);
        glEnable(GL_LIGHTING);
        glEnable(GL_LIGHT0);
        gluLookAt(0, 0, 4, 0, 0, 0, 0, 1, 0);
        glRotatef(30, 1, 0, 0);
        glRotatef(40, 0, 1, 0);
        resetRenderStatistics();
    }

    // Pixels whose red is clearly lit, and whether any other channel is.
    int litPixels(bool& otherChannels) {
        std::vector<unsigned char> pixels(kWidth * kHeight * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int lit = 0;
        otherChannels = false;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            if (pixels[i] > 40) ++lit;
            if (pixels[i + 1] > 8 || pixels[i + 2] > 8) otherChannels = true;
        }
        return lit;
    }
};

TEST_F(MeshGL, LitCubeThroughBuffersAndAsWireframe) {
    ASSERT_TRUE(MeshBuffer::available());
    MeshManager& meshes = MeshManager::instance();
    meshes.setMesh("cube.obj",
                   MeshManager::loadOBJ(std::string(TEST_SOURCE_DIR) + "/tests/fixtures/cube.obj"));
    Mesh* cube = meshes.getMesh("cube.obj");
    ASSERT_NE(cube, nullptr);
    ASSERT_NE(cube->buffer, nullptr);
    EXPECT_TRUE(cube->buffer->hasData);
    EXPECT_EQ(cube->buffer->vertexCount, 36);

    Material red;
    red.diffuse = Color4(1, 0, 0, 1);
    red.ambient = Color4(0.2f, 0, 0, 1);
    meshes.setMaterial("red", red);

    beginFrame();
    meshes.getMaterial("red")->apply(true, true, true, true, true);
    cube->draw(0);
    EXPECT_EQ(renderStatistics().meshesDrawn, 1);
    EXPECT_EQ(renderStatistics().materialsBound, 1);
    GLint arrayBuffer = -1;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &arrayBuffer);
    EXPECT_EQ(arrayBuffer, 0); // later client arrays read from memory again
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    bool otherChannels = false;
    const int filled = litPixels(otherChannels);
    EXPECT_FALSE(otherChannels); // a red material under a white light
    // The cube covers the middle of the picture; the corners stay black.
    EXPECT_GT(testsupport::backPixel(kWidth / 2, kHeight / 2)[0], 40);
    EXPECT_EQ(testsupport::backPixel(2, 2)[0], 0);
    EXPECT_GT(filled, kWidth * kHeight / 10);

    beginFrame();
    meshes.getMaterial("red")->apply(true, true, false, false, false);
    cube->draw(Mesh::kWireframe);
    EXPECT_EQ(renderStatistics().meshesDrawn, 1);
    EXPECT_EQ(renderStatistics().materialsBound, 1);
    GLint polygonMode[2] = {0, 0};
    glGetIntegerv(GL_POLYGON_MODE, polygonMode);
    EXPECT_EQ(polygonMode[0], GL_FILL);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    const int lines = litPixels(otherChannels);
    EXPECT_GT(lines, 100);
    EXPECT_LT(lines, filled / 2);

    // Immediate mode for the filled cube gives the same picture as the buffers.
    beginFrame();
    meshes.getMaterial("red")->apply(true, true, true, true, true);
    auto buffer = std::move(cube->buffer);
    cube->draw(0);
    const int immediate = litPixels(otherChannels);
    EXPECT_NEAR(immediate, filled, filled / 100);
    cube->buffer = std::move(buffer);
}

TEST_F(MeshGL, EmptyMeshDrawsNothingAndSaysSo) {
    testsupport::LogCapture log;
    Mesh empty;
    buildMesh(empty);
    empty.buffer = std::make_unique<MeshBuffer>();
    empty.buffer->create(empty);
    beginFrame();
    empty.draw(0);
    empty.draw(Mesh::kWireframe | Mesh::kTextured);
    EXPECT_EQ(renderStatistics().meshesDrawn, 2);
    EXPECT_TRUE(log.contains("    Trying to create a VBO with no data for mesh unnamed mesh!"));
    EXPECT_EQ(log.count("trying to render a VBO that has no vertices"), 1);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    bool otherChannels = false;
    EXPECT_EQ(litPixels(otherChannels), 0);
}

} // namespace
