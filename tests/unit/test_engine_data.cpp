// The engine's data tree behind a production's data/: names the production lacks come
// from the engine's tree, its own files win, listings merge, and writes never reach the
// engine's tree.
#include "base/FileHelpers.h"
#include "render/PostProcess.h"
#include "resources/Image.h"
#include "resources/TextureManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace democore;
using testsupport::writeFile;
using Lines = std::vector<std::string>;
namespace fs = std::filesystem;

namespace {

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// A production folder as the working directory and an engine tree beside it, both
// undone at the end of the test.
class EngineDataTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = testsupport::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        engine_ = root_ + "/engine/data";
        production_ = root_ + "/production";
        fs::create_directories(engine_ + "/shaders");
        fs::create_directories(production_ + "/data/shaders");
        writeFile(engine_ + "/shaders/postprocess_blurx.vs", "engine blurx vs");
        writeFile(engine_ + "/shaders/postprocess_blurx.fs", "engine blurx fs");
        writeFile(engine_ + "/shaders/shared.vs", "engine shared");
        writeFile(engine_ + "/rendertargets.txt", "engine targets");
        writeFile(production_ + "/data/shaders/Shared.vs", "production shared");
        writeFile(production_ + "/data/shaders/pulse.vs", "production pulse");
        previous_ = fs::current_path();
        fs::current_path(production_);
        setEngineDataFolder(engine_);
    }
    void TearDown() override {
        setEngineDataFolder("");
        fs::current_path(previous_);
    }
    std::string root_, engine_, production_;
    fs::path previous_;
};

} // namespace

TEST_F(EngineDataTest, AMissingFileComesFromTheEngineAndTheProductionsOwnWins) {
    EXPECT_EQ(readAll(resolvePath("data/shaders/postprocess_blurx.vs")), "engine blurx vs");
    EXPECT_EQ(readAll(resolvePath("data/rendertargets.txt")), "engine targets");
    // The production's file, found without regard to case, wins over the engine's.
    EXPECT_EQ(readAll(resolvePath("data/shaders/shared.vs")), "production shared");
    EXPECT_EQ(readAll(resolvePath("data/shaders/pulse.vs")), "production pulse");
    // A name neither tree has stays as asked; paths outside data/ never reach the engine.
    EXPECT_EQ(resolvePath("data/shaders/nothing.vs"), "data/shaders/nothing.vs");
    EXPECT_EQ(resolvePath("shaders/postprocess_blurx.vs"), "shaders/postprocess_blurx.vs");
}

TEST_F(EngineDataTest, ListingsMergeBothTreesOncePerName) {
    Lines out;
    listDirectory("data/shaders/*.vs", out, false);
    EXPECT_EQ(out, (Lines{"postprocess_blurx.vs", "pulse.vs", "shared.vs"}));
    listDirectory("data/*.txt", out, false);
    EXPECT_EQ(out, (Lines{"rendertargets.txt"}));
    // Without an engine tree only the production's files are listed.
    setEngineDataFolder("");
    listDirectory("data/shaders/*.vs", out, false);
    EXPECT_EQ(out, (Lines{"pulse.vs", "shared.vs"}));
    EXPECT_EQ(resolvePath("data/shaders/postprocess_blurx.vs"), "data/shaders/postprocess_blurx.vs");
}

TEST_F(EngineDataTest, WritingAFileOnlyTheEngineHasWritesTheProductionsCopy) {
    ASSERT_TRUE(writeLines("data/rendertargets.txt", {"production targets"}));
    EXPECT_EQ(readAll(production_ + "/data/rendertargets.txt"), "production targets\n");
    EXPECT_EQ(readAll(engine_ + "/rendertargets.txt"), "engine targets");
    EXPECT_EQ(readAll(resolvePath("data/rendertargets.txt")), "production targets\n");
}

TEST_F(EngineDataTest, RenderTargetsTheScriptLeftUndeclaredComeAtTheEnginesSizes) {
    writeFile(engine_ + "/rendertargets.txt",
              "; comment line\n"
              "engine_target_a 256 128 ; trailing comment\n"
              "engine_target_b 64 64\n"
              "engine_target_c 64\n"
              "engine_target_d 64 x64\n"
              "engine_target_e 99999 4\n");
    TextureManager& textures = TextureManager::instance();
    // Declared by the script at another size: kept as it is.
    textures.setImage("engine_target_b", createBlankImage(32, 16));
    EXPECT_EQ(declareEngineRenderTargets(), 1);
    ASSERT_NE(textures.getImage("engine_target_a"), nullptr);
    EXPECT_EQ(textures.getImage("engine_target_a")->width, 256);
    EXPECT_EQ(textures.getImage("engine_target_a")->height, 128);
    EXPECT_EQ(textures.getImage("engine_target_b")->width, 32);
    EXPECT_EQ(textures.getImage("engine_target_c"), nullptr);
    EXPECT_EQ(textures.getImage("engine_target_d"), nullptr);
    EXPECT_EQ(textures.getImage("engine_target_e"), nullptr);
    // The production's own file replaces the engine's.
    writeFile(production_ + "/data/rendertargets.txt", "production_target 8 8\n");
    EXPECT_EQ(declareEngineRenderTargets(), 1);
    EXPECT_NE(textures.getImage("production_target"), nullptr);
    EXPECT_EQ(declareEngineRenderTargets(), 0);
}
