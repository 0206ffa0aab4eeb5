// Fragment programs of shader scenes: the GLSL versions they may ask for, their messages
// naming the file and line, the last good program kept, the active uniforms, and the
// automatic inputs bound from the script's names.

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "core/ShaderInputs.h"
#include "resources/FragmentProgram.h"
#include "script/ParamStore.h"
#include "script/ShaderSceneBlock.h"
#include "sync/SyncManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace democore;
using testsupport::backPixel;

namespace {

// Builds fragment programs from source strings in a real context, draws them over the whole window
// and judges them by the centre pixel and by the lines they log. The window has to be open before
// a program is built, and the log capture, a member, is already listening while it opens. Beats
// and parameters sit in singletons that outlive a test, so teardown empties them before the window
// goes.
class FragmentProgramGL : public ::testing::Test {
  protected:
    void SetUp() override {
        DemoSystem::instance().resetForTests();
        ASSERT_TRUE(testsupport::startWindow(320, 240));
        // Drops what opening the window logged, so a test sees only the lines of its own builds
        // and draws.
        log.clear();
    }
    void TearDown() override {
        SyncManager::instance().clear();
        ParamStore::instance().resetForTests();
        DemoSystem::instance().killWindow();
    }
    // Draws the program over the window and reads the centre back.
    static testsupport::Pixel drawn(FragmentProgram& program, ShaderInputs* inputs = nullptr,
                                    std::string_view ns = {}) {
        glViewport(0, 0, 320, 240);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // With depth test and blending off, the pixel read back is the colour the shader wrote,
        // not a mix with the clear colour.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(program.program());
        if (inputs) {
            ShaderInputSources sources;
            sources.paramNamespace = ns;
            inputs->bind(program, sources);
        }
        // Clip space corners in strip order: the two triangles share the diagonal and fill the
        // viewport, so the centre pixel is covered.
        static const float corners[8] = {-1, -1, 1, -1, -1, 1, 1, 1};
        // With no buffer bound, the last argument of glVertexAttribPointer is an address in client
        // memory; with one still bound, it would be taken as an offset into it.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glEnableVertexAttribArray(FragmentProgram::kPositionAttribute);
        glVertexAttribPointer(FragmentProgram::kPositionAttribute, 2, GL_FLOAT, GL_FALSE, 0, corners);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableVertexAttribArray(FragmentProgram::kPositionAttribute);
        glUseProgram(0);
        return backPixel(160, 120);
    }
    testsupport::LogCapture log;
};

TEST_F(FragmentProgramGL, VersionsItMayAskFor) {
    // The version is one integer, as in the #version line: 330 splits into 3, 3 and 0 and is
    // written 3.30 in the message expected below. At least 330 is needed because one case asks for
    // 330 core.
    const int offered = contextGLSLVersion();
    ASSERT_GE(offered, 330) << "the tests' context offers GLSL " << offered;
    struct Case {
        const char* source;
        bool builds;
    };
    const Case cases[] = {
        {"void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n", true},
        {"#version 120\nvoid main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n", true},
        {"// a comment first\n#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.0, 0.0, 1.0); }\n", true},
        {"#version 300 es\nprecision mediump float;\nin vec2 coord;\nout vec4 c;\n"
         "void main() { c = vec4(1.0, 0.0, 0.0, 1.0); }\n", true},
        {"#version 100\nvoid main() { gl_FragColor = vec4(1.0); }\n", false},
        {"#version 990\nvoid main() {}\n", false},
    };
    for (const Case& c : cases) {
        FragmentProgram program;
        EXPECT_EQ(program.build("data/shaders/v.frag", c.source), c.builds) << c.source;
        // Only accepted sources are drawn: each case has a fresh program, so after a refusal there
        // is no earlier one to fall back on.
        if (c.builds) EXPECT_EQ(drawn(program), (testsupport::Pixel{255, 0, 0, 255})) << c.source;
    }
    // Where the context does not offer the version, one line says so.
    EXPECT_TRUE(log.contains("data/shaders/v.frag:1: asks for GLSL 9.90, this context compiles GLSL up to " +
                             std::to_string(offered / 100) + "." + std::to_string(offered % 100 / 10) +
                             std::to_string(offered % 10)))
        << (log.lines.empty() ? std::string() : log.lines.back());
    // Version 100 is lower than what the context offers, so this refusal is about the dialect and
    // has its own message.
    EXPECT_TRUE(log.contains("data/shaders/v.frag:1: GLSL ES 1.00 is not read here: write #version 300 es or desktop GLSL"));
}

TEST_F(FragmentProgramGL, AFailedBuildNamesFileAndLineAndKeepsTheLastGoodProgram) {
    FragmentProgram program;
    ASSERT_TRUE(program.build("data/shaders/x.frag", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n"));
    // The GL name of the green program; after each failed build the same name must come back.
    const uint32_t good = program.program();
    // Line 3 holds the error, in a plain and in an adapted ES source (same line numbers).
    for (const char* source : {"uniform float a;\n\nthis is not GLSL;\nvoid main() {}\n",
                               "#version 300 es\nprecision mediump float;\nthis is not GLSL;\nvoid main() {}\n"}) {
        // Cleared each round, or the message of the first failure would satisfy the check for the
        // second.
        log.clear();
        EXPECT_FALSE(program.build("data/shaders/x.frag", source));
        EXPECT_EQ(program.program(), good);
        ASSERT_FALSE(program.errors().empty());
        // rfind with position 0 matches only at the start, so the message must begin with the file
        // and line. The assertion before it keeps front() off an empty list.
        EXPECT_EQ(program.errors().front().rfind("data/shaders/x.frag:3: error", 0), 0u) << program.errors().front();
        EXPECT_TRUE(log.contains("data/shaders/x.frag did not build, the last good program stays"));
        EXPECT_EQ(drawn(program), (testsupport::Pixel{0, 255, 0, 255}));
    }
}

TEST_F(FragmentProgramGL, LogLinesOfOtherCompilersNameTheLineToo) {
    // Pairs of raw compiler line and wanted message. The source string number and the column are
    // dropped, a leading ERROR moves behind the line number, and text without a line number gets
    // the file name alone.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0:12(5): error: syntax error", "f.frag:12: error: syntax error"},
        {"0(7) : error C0000: syntax error", "f.frag:7: error C0000: syntax error"},
        {"ERROR: 0:4: 'x' : undeclared identifier", "f.frag:4: error: 'x' : undeclared identifier"},
        {"link failed", "f.frag: link failed"},
    };
    for (const auto& [raw, want] : cases)
        EXPECT_EQ(fileMessages("f.frag", raw), std::vector<std::string>{want}) << raw;
}

TEST_F(FragmentProgramGL, InputsAreBoundByTheNamesTheProgramDeclares) {
    auto beat = std::make_unique<Beat>();
    // At 120 beats a minute a beat lasts 500 ms, so 250 ms is phase 0.5 and red comes out as 0.5 *
    // 255 = 127.5.
    beat->setBpm(120.0f);
    SyncManager::instance().addBeat("main", std::move(beat));
    SyncManager::instance().getBeat("main")->update(250); // half way: phase 0.5
    // A GLSL name cannot hold a hyphen, so "tint-a" is reached as param_tint_a.
    ParamStore::instance().addColor3("look", "tint-a", Color3(0.0f, 0.0f, 1.0f));
    ParamStore::instance().addFloat("look", "gain", 0.25f);
    FragmentProgram program;
    ASSERT_TRUE(program.build("data/shaders/in.frag",
                              "uniform float beat_main;\nuniform vec3 param_tint_a;\nuniform float param_gain;\n"
                              "uniform float mine;\nuniform float event_nowhere;\n"
                              "void main() { gl_FragColor = vec4(beat_main, param_gain + mine + event_nowhere, "
                              "param_tint_a.b, 1.0); }\n"));
    ShaderInputs inputs;
    const testsupport::Pixel pixel = drawn(program, &inputs, "look");
    EXPECT_NEAR(pixel[0], 128, 1);
    // Gain 0.25 gives 63.75, and the two unset uniforms add their initial 0; a stray value in
    // either would show here.
    EXPECT_NEAR(pixel[1], 64, 1);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(inputs.boundCount(), 3u); // the shader's own "mine" and the missing event are not set
    EXPECT_TRUE(log.contains("in.frag: uniform event_nowhere names no event of the script; it stays 0") ||
                log.contains("shader: uniform event_nowhere names no event of the script; it stays 0"))
        << (log.lines.empty() ? std::string() : log.lines.back());
    // Drawn again, nothing more is logged (never a line per frame).
    log.clear();
    // The same inputs object and program as before, since the point is what a repeated bind logs.
    drawn(program, &inputs, "look");
    EXPECT_TRUE(log.lines.empty());
}

} // namespace
