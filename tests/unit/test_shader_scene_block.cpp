// The script's shaderscene block: what it records, what it reports (one line each, the
// block going on) and the rule that names a script name's uniform.

#include "DemoFixture.h"
#include "TestSupport.h"
#include "resources/TextureManager.h"
#include "script/ShaderSceneBlock.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace democore;
namespace fs = std::filesystem;

namespace {

TEST(UniformNames, ScriptNamesBecomeGLSLIdentifiers) {
    struct Case {
        const char* prefix;
        const char* name;
        const char* uniform;
    };
    const Case cases[] = {
        {"beat", "main", "beat_main"},
        {"track", "tunnel:speed", "track_tunnel_speed"},
        {"tex", "photo.jpg", "tex_photo_jpg"},
        {"event", "fade-in", "event_fade_in"},
        {"param", "a.-:b", "param_a_b"},       // a run of replaced bytes is one '_'
        {"trigger", "-lead", "trigger_lead"},  // no "__" after the prefix
        {"tex", "postprocess_512", "tex_postprocess_512"},
        {"track", "Cam:X2", "track_Cam_X2"},   // letters keep their case
        {"spline", "a b\xc3\xa9", "spline_a_b_"},  // blanks and UTF-8 bytes too
    };
    for (const Case& c : cases)
        EXPECT_EQ(uniformName(c.prefix, c.name), c.uniform) << c.prefix << " " << c.name;
    EXPECT_EQ(glslIdentifier("x__y"), "x_y");
}

class ShaderSceneBlockTest : public testsupport::DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        TextureManager::instance().clear();
        home = fs::current_path();
        fs::current_path(testsupport::scratchDir("shaderscene_block"));
        fs::create_directories("data/shaders");
        for (const char* file : {"tunnel.frag", "blur.frag", "other.frag"})
            testsupport::writeFile(std::string("data/shaders/") + file, "void main() {}\n");
    }
    void TearDown() override {
        fs::current_path(home);
        ShaderSceneDefinitions::instance().resetForTests();
        TextureManager::instance().clear();
        DemoFixture::TearDown();
    }
    // The parse errors the load logged, without the summary line.
    std::vector<std::string> errors() const {
        std::vector<std::string> out;
        for (const std::string& line : log.lines)
            if (line.rfind("!! parse error", 0) == 0) out.push_back(line);
        return out;
    }
    fs::path home;
};

TEST_F(ShaderSceneBlockTest, RecordsEveryKey) {
    makeDemo("rendertarget glow\n{\nwidth = 256\nheight = 256\n}\n"
             "shaderscene Tunnel\n{\n"
             "shader = tunnel.frag\n"
             "pass = blur.frag glow\n"
             "texture = photo.jpg glow\n"
             "namespace = look\n"
             "track = tunnel:speed cam:x\n"
             "spline = testispline\n"
             "}\n");
    EXPECT_TRUE(errors().empty()) << errors().front();
    const ShaderSceneDefinition* d = ShaderSceneDefinitions::instance().find("tunnel");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->shader, "tunnel.frag");
    EXPECT_EQ(d->passes, (std::vector<ShaderPass>{{"blur.frag", "glow"}}));
    EXPECT_EQ(d->textures, (std::vector<std::string>{"photo.jpg", "glow"}));
    EXPECT_EQ(d->paramNamespace, "look");
    EXPECT_EQ(d->tracks, (std::vector<std::string>{"tunnel:speed", "cam:x"}));
    EXPECT_EQ(d->splines, (std::vector<std::string>{"testispline"}));
    // The namespace is the scene's name unless the block names one.
    makeDemo("shaderscene plain\n{\nshader = other.frag\n}\n");
    ASSERT_NE(ShaderSceneDefinitions::instance().find("plain"), nullptr);
    EXPECT_EQ(ShaderSceneDefinitions::instance().find("plain")->paramNamespace, "plain");
    // Every load starts afresh: the earlier script's scene is gone.
    EXPECT_EQ(ShaderSceneDefinitions::instance().find("tunnel"), nullptr);
}

TEST_F(ShaderSceneBlockTest, EachProblemIsOneLineAndTheBlockGoesOn) {
    struct Case {
        const char* line;
        const char* error; // the message after "!! parse error on line(N) : "
    };
    const Case cases[] = {
        {"colour = red", "unknown symbol \"colour\""},
        {"shader =", "missing value"},
        {"pass = blur.frag", "missing value"},
        {"pass = blur.frag nowhere", "pass target \"nowhere\" is no render target of the script"},
        {"pass = gone.frag glow", "cannot find shader file data/shaders/gone.frag"},
        {"texture =", "missing value"},
    };
    for (const Case& c : cases) {
        // The bad line is line 8; the shader comes after it and is still read.
        log.clear();
        makeDemo(std::string("rendertarget glow\n{\nwidth = 64\nheight = 64\n}\n") + "shaderscene s\n{\n" + c.line +
                 "\nshader = tunnel.frag\n}\n");
        EXPECT_EQ(errors(), std::vector<std::string>{std::string("!! parse error on line(8) : ") + c.error}) << c.line;
        const ShaderSceneDefinition* d = ShaderSceneDefinitions::instance().find("s");
        ASSERT_NE(d, nullptr) << c.line;
        EXPECT_EQ(d->shader, "tunnel.frag") << c.line;
    }
}

TEST_F(ShaderSceneBlockTest, BlocksThatMakeNoScene) {
    struct Case {
        std::string script;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        // No shader: reported at the block's end, nothing made.
        {"shaderscene s\n{\ntexture = a.png\n}\n",
         {"!! parse error on line(4) : shaderscene s names no shader, it is not made"}},
        // A missing file is named; the scene is still made (the file may come later).
        {"shaderscene s\n{\nshader = later.frag\n}\n",
         {"!! parse error on line(3) : cannot find shader file data/shaders/later.frag"}},
        {"shaderscene\n{\nshader = tunnel.frag\n}\n", {"!! parse error on line(1) : block header needs a name"}},
        // The line after the header is consumed by the missing "{".
        {"shaderscene s\nshader = tunnel.frag\n", {"!! parse error on line(2) : shaderscene must start with {",
                                                    "!! parse error on line(2) : shaderscene s names no shader, it is not made"}},
    };
    for (const Case& c : cases) {
        log.clear();
        makeDemo(c.script);
        EXPECT_EQ(errors(), c.errors) << c.script;
        const bool made = ShaderSceneDefinitions::instance().find("s") != nullptr;
        EXPECT_EQ(made, c.script.find("later.frag") != std::string::npos) << c.script;
    }
}

TEST_F(ShaderSceneBlockTest, TheSceneJoinsTheTimeline) {
    Demo& demo = makeDemo("timeline\n{\ntunnel 0 1000 1\n}\nshaderscene tunnel\n{\nshader = tunnel.frag\n}\n");
    demo.initScenes();
    ASSERT_EQ(demo.timeline().size(), 1u);
    EXPECT_NE(demo.timeline()[0]->scene, nullptr);
    EXPECT_TRUE(log.contains("added scene \"tunnel\" to the demo"));
}

} // namespace
