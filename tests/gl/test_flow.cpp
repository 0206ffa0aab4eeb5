// The "flow" scene in a real context with a mesh as modelling tools write one (a cube of
// quads without normals): one frame through the feedback effect, read back from the
// window, shows the cube lit and whole, as the same cube written as triangles with
// normals does.

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "math/Random.h"
#include "FeedbackEffect.h"
#include "Flow.h"
#include "resources/MeshManager.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <vector>

using namespace democore;
namespace fs = std::filesystem;

namespace {

constexpr int kSide = 256; // window and effect target alike: one target pixel a window pixel

// What a frame shows of the mesh: the pixels clearly brighter than the dark background
// the effect leaves, and the darkest and brightest of them.
struct Coverage {
    int pixels = 0;
    int darkest = 255;
    int brightest = 0;
};

class FlowGL : public ::testing::Test {
  protected:
    void SetUp() override {
        home = fs::current_path();
        DemoSystem::instance().resetForTests();
        TextureManager::instance().clear();
        MeshManager::instance().clear();
        ASSERT_TRUE(testsupport::startWindow(kSide, kSide));
        fs::current_path(TEST_SOURCE_DIR); // the production's pictures and shaders
        TextureManager& textures = TextureManager::instance();
        textures.init();
        textures.setImage("feedback_0", createBlankImage(kSide, kSide));
        textures.setImage("feedbackflow", createBlankImage(kSide, kSide));
        for (const char* name : {"flowtest.png", "kohina1.png", "kohina2.png", "kohina3.png"})
            textures.setImage(name, TextureManager::loadPNG(std::string("data/graphics/") + name));
        for (int i = 1; i <= 2; ++i)
            textures.setImage(FeedbackEffect::causticsName(i),
                              TextureManager::loadJPG("data/graphics/" + FeedbackEffect::causticsName(i)));
        textures.uploadTextures();
        ShaderManager::instance().loadShaders();
    }
    void TearDown() override {
        glDisable(GL_LIGHTING);
        ShaderManager::instance().clearShaders();
        MeshManager::instance().clear();
        TextureManager::instance().clear();
        fs::current_path(home);
        DemoSystem::instance().resetForTests();
    }

    // The first frame of a fresh "flow" scene whose mesh is read from `file`.
    Coverage firstFrame(const std::string& file) {
        MeshManager& meshes = MeshManager::instance();
        meshes.setMesh(Flow::kMeshName, MeshManager::loadOBJ(file));
        TextureManager& textures = TextureManager::instance();
        textures.bindTextureFBO("feedback_0");
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        textures.unbindFBO();
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        seedRandom(1234);

        Flow flow;
        flow.init();
        EXPECT_NE(flow.mesh, nullptr) << file;
        flow.update();
        flow.stepFraction = 1.0f; // the picture the step made
        flow.draw();
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << file;

        std::vector<unsigned char> pixels(kSide * kSide * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        Coverage coverage;
        for (size_t i = 0; i < pixels.size(); i += 4) {
            const int level = std::max({pixels[i], pixels[i + 1], pixels[i + 2]});
            if (level <= 40) continue;
            ++coverage.pixels;
            coverage.darkest = std::min(coverage.darkest, level);
            coverage.brightest = std::max(coverage.brightest, level);
        }
        return coverage;
    }

    fs::path home;
};

} // namespace

TEST_F(FlowGL, QuadMeshWithoutNormalsIsDrawnLitAndWhole) {
    testsupport::LogCapture log;
    const std::string fixtures = std::string(TEST_SOURCE_DIR) + "/tests/fixtures/";
    const Coverage quads = firstFrame(fixtures + "quadcube.obj");
    const Coverage triangles = firstFrame(fixtures + "cube.obj");

    // The triangle cube (the same corners, normals in the file) is the reference: it
    // covers a good part of the frame, lit from one side.
    ASSERT_GT(triangles.pixels, kSide * kSide / 10);
    // Whole: the quad cube covers the same pixels (every side, both halves of each).
    EXPECT_NEAR(quads.pixels, triangles.pixels, triangles.pixels / 50)
        << "the quad cube covers " << quads.pixels << " pixels, the triangle cube " << triangles.pixels;
    // Lit: the side facing the light is bright and the shading varies over the cube
    // (with no normals all of it would be the same dim ambient grey).
    EXPECT_GT(quads.brightest, 180);
    EXPECT_GT(quads.brightest - quads.darkest, 60);
    for (const std::string& line : log.lines) {
        EXPECT_EQ(line.find("Cannot find"), std::string::npos) << line;
        EXPECT_EQ(line.find("trying to"), std::string::npos) << line;
    }
}
