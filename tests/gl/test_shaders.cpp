// Shader programs from data/shaders/: pairing, failures, setters and what they draw.

#include "GLTestSupport.h"
#include "TestSupport.h"
#include "core/DemoSystem.h"
#include "resources/RenderStatistics.h"
#include "resources/ShaderManager.h"

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#ifdef _WIN32
#include <windows.h>
#endif

using namespace democore;
using testsupport::backPixel;
using testsupport::drawFullScreenQuad;
using testsupport::Pixel;
namespace fs = std::filesystem;

namespace {

// Takes the vertex position as clip coordinates, whatever matrices are set.
const char* kVertex = "void main() { gl_Position = gl_Vertex; }\n";
// The output depends on tint, which keeps the uniform active: a linker may drop one that has no
// effect, and a setter could then no longer find it.
const char* kFragment = "uniform vec4 tint;\nvoid main() { gl_FragColor = tint; }\n";

// Gives a test its own scratch directory as working directory, with an empty data/shaders in it,
// and a real GL window. The ShaderManager is one shared instance, so what a test loads has to be
// cleared before the next one runs.
class ShadersGL : public ::testing::Test {
  protected:
    // The home path is recorded before anything can fail, because googletest runs TearDown even
    // after a fatal failure here, and TearDown goes back to that path. The log is cleared last so
    // that start-up lines stay out of the exact comparisons.
    void SetUp() override {
        home = fs::current_path();
        DemoSystem::instance().resetForTests();
        ASSERT_TRUE(testsupport::startWindow(640, 480));
        fs::current_path(testsupport::scratchDir("shaders"));
        fs::create_directories("data/shaders");
        log.clear();
    }
    // Programs are cleared while the GL context they belong to still exists; the window goes last.
    void TearDown() override {
        ShaderManager::instance().clearShaders();
        fs::current_path(home);
        DemoSystem::instance().killWindow();
    }
    // The path is relative, so this works only after SetUp has changed the working directory.
    static void write(const std::string& file, const char* text) {
        testsupport::writeFile("data/shaders/" + file, text);
    }
    // Names come in the container's own order. Tests expect it sorted: "other" comes before "tint"
    // although tint was written and loaded first.
    static std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const auto& entry : ShaderManager::instance().shaders())
            out.push_back(entry.first);
        return out;
    }

    fs::path home;
    testsupport::LogCapture log;
};

} // namespace

// Position alone decides the pairs. At position 1 b.vs meets c.fs, and the program takes the
// vertex file's name, so there is a "b" and no "c".
TEST_F(ShadersGL, PairsFilesByListingPositionUnderLowerCaseNames) {
    write("a.vs", kVertex);
    write("b.vs", kVertex);
    // With a case-sensitive order the capital G would sort before "a" and shift the pairs; the log
    // expects glow at #2, so order as well as name ignores case.
    write("Glow.VS", kVertex);
    write("a.fs", kFragment);
    write("c.fs", kFragment);
    write("glow.fs", kFragment);
    // GL holds the error flag until it is read, so the stale error shows up once, in shader #0,
    // and does not keep that program from being registered.
    glEnable(0xFFFF); // an error left behind is reported under the first build step's label
    ShaderManager::instance().loadShaders();
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "glow"}));
    EXPECT_EQ(log.lines, (std::vector<std::string>{"", "loadShaders()", "-------------", "shader #0: a",
                                                   "OpenGL error! vertex1 : GL_INVALID_ENUM", "shader #1: b",
                                                   "shader #2: glow", ""}));
}

// Three vertex files against two fragment files: positions can no longer be trusted to pair, so
// even a and b, which have both files, are refused. The usual loadShaders() header is absent from
// the log.
TEST_F(ShadersGL, MismatchedCountsLoadNothingAndListTheFilesOnStandardOutput) {
    write("a.vs", kVertex);
    write("b.vs", kVertex);
    write("c.vs", kVertex);
    write("a.fs", kFragment);
    write("b.fs", kFragment);
    // The file list goes to standard output and the error to the log, so the two are checked
    // separately.
    testing::internal::CaptureStdout();
    ShaderManager::instance().loadShaders();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "   vertex shader filename: a.vs\n   vertex shader filename: b.vs\n"
              "   vertex shader filename: c.vs\n   fragment shader filename: a.fs\n"
              "   fragment shader filename: b.fs\n");
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Error! Vertex and fragment shader counts do not match!",
                                                   "    3 vertex and 2 fragment shaders"}));
    EXPECT_TRUE(names().empty());
}

TEST_F(ShadersGL, AShaderOpenInAnEditorStillLoads) {
    // vim's swap file of the open shader and the backup of its last save lie beside it.
    write("plasma.vs", kVertex);
    write("plasma.fs", kFragment);
    // Taken for shaders, these two would add one file to each kind. The counts would still match,
    // so it is the name list below that would show the extra program.
    write(".plasma.fs.swp", kFragment);
    write("plasma.vs~", kVertex);
    ShaderManager::instance().loadShaders();
    EXPECT_EQ(names(), (std::vector<std::string>{"plasma"}));
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"", "loadShaders()", "-------------", "shader #0: plasma", ""}));
}

// Zero vertex files match zero fragment files, so this passes the count check and is no error.
TEST_F(ShadersGL, EmptyDirectoryLogsOnlyTheHeader) {
    ShaderManager::instance().loadShaders();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"", "loadShaders()", "-------------", ""}));
}

// The fragment source uses an undeclared identifier while the vertex source is valid, so one
// heading is expected and the other must be absent. The failed program can still be found by name.
TEST_F(ShadersGL, CompileErrorIsLoggedAndTheProgramStaysRegistered) {
    write("bad.vs", kVertex);
    write("bad.fs", "void main() { gl_FragColor = nonsense; }\n");
    ShaderManager::instance().loadShaders();
    EXPECT_EQ(names(), (std::vector<std::string>{"bad"}));
    // The compiler's wording differs between drivers, so just the identifier is looked for in the
    // line after the heading. The two assertions stop the test before an end iterator is
    // dereferenced.
    const auto heading = std::find(log.lines.begin(), log.lines.end(), "output from fragment shader:");
    ASSERT_NE(heading, log.lines.end());
    ASSERT_NE(heading + 1, log.lines.end());
    EXPECT_NE((heading + 1)->find("nonsense"), std::string::npos) << *(heading + 1);
    EXPECT_FALSE(log.contains("output from vertex shader:"));
}

// Both kinds count two files, so the pairing goes ahead and the failure comes from opening b.vs.
// Pair a must load regardless.
TEST_F(ShadersGL, UnreadableFileSkipsOnlyItsPair) {
    write("a.vs", kVertex);
    write("a.fs", kFragment);
    write("b.fs", kFragment);
#ifdef _WIN32
    // Listed, cannot be opened: held by another without sharing, as Windows allows.
    write("b.vs", kVertex);
    // Share mode 0 refuses other opens for as long as the handle lives, so it is closed after the
    // load, not before.
    const HANDLE held = CreateFileW(L"data/shaders/b.vs", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ShaderManager::instance().loadShaders();
    CloseHandle(held);
#else
    // A dangling link appears in the directory listing, which keeps the counts equal, but opening
    // it follows the link to a file that is not there.
    fs::create_symlink("nowhere.txt", "data/shaders/b.vs"); // listed, cannot be opened
    ShaderManager::instance().loadShaders();
#endif
    EXPECT_EQ(names(), (std::vector<std::string>{"a"}));
    EXPECT_TRUE(log.contains("Cannot open shader source file data/shaders/b.vs"));
    EXPECT_TRUE(log.contains("can't load b, not compiled, will not work, sky will fall etc"));
}

// The second pair is loaded and left unbound so that the listing of unused shaders at the end has
// something to report.
TEST_F(ShadersGL, BoundProgramDrawsItsUniformAndSettersReportMissingNames) {
    write("tint.vs", kVertex);
    write("tint.fs", kFragment);
    write("unused.vs", kVertex);
    write("unused.fs", kFragment);
    ShaderManager& shaders = ShaderManager::instance();
    shaders.loadShaders();
    log.clear();

    Shader* tint = shaders.getShader("tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(shaders.getShader("blur"), nullptr);
    EXPECT_TRUE(log.contains("Cannot find shader blur!"));

    // Not bound: reported, and the value still goes to GL.
    EXPECT_TRUE(tint->setUniform4f("tint", 0, 0, 0, 1));
    // Setting a value on an unbound program is a warning, not a refusal: the call above still
    // returned true.
    EXPECT_TRUE(log.contains("trying to set uniforms or vertex attributes but shader tint is not bound"));

    // Statistics are reset right before the bind, so the expected 1 counts this bind alone.
    resetRenderStatistics();
    tint->bind();
    EXPECT_EQ(renderStatistics().shadersBound, 1);
    EXPECT_EQ(shaders.current(), tint);
    log.clear();
    // Replaces the black set earlier. A setter returns true when the name is found in the program
    // and false otherwise.
    EXPECT_TRUE(tint->setUniform4f("tint", 1.0f, 0.0f, 1.0f, 1.0f));
    EXPECT_FALSE(tint->setUniform1f("missing", 2.0f));
    EXPECT_FALSE(tint->setVertexAttrib1f("missingAttrib", 2.0f));
    // The exact comparison also proves that the "not bound" warning has stopped.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Cannot find uniform variable missing in shader tint",
                                                   "Cannot find attrib missingAttrib in shader tint"}));

    drawFullScreenQuad();
    // The centre of the 640 x 480 window: tint (1, 0, 1, 1) reads back as 255, 0, 255, 255.
    EXPECT_EQ(backPixel(320, 240), (std::array<unsigned char, 4>{255, 0, 255, 255}));

    shaders.unbindShader();
    EXPECT_FALSE(tint->isBound());
    log.clear();
    shaders.unbindShader();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"trying to unbind a shader when none are bound!"}));
    // Starts at -1 so that the 0 below has to come from GL.
    GLint program = -1;
    glGetIntegerv(GL_CURRENT_PROGRAM, &program);
    EXPECT_EQ(program, 0);

    log.clear();
    // tint is no longer bound but has been, and that is enough to keep it off the list.
    shaders.dumpUnusedShaders();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"", "ShaderManager::dumpUnusedShaders()",
                                                   "-------------------", "  unused shader: unused", ""}));
}

TEST_F(ShadersGL, ReloadWhileBoundReplacesEveryProgram) {
    write("tint.vs", kVertex);
    write("tint.fs", kFragment);
    ShaderManager& shaders = ShaderManager::instance();
    shaders.loadShaders();
    shaders.getShader("tint")->bind();

    // Clearing destroys the bound program too, so current() must turn null instead of pointing at
    // a freed shader.
    shaders.clearShaders();
    EXPECT_EQ(shaders.current(), nullptr);
    write("other.vs", kVertex);
    write("other.fs", kFragment);
    // The tint files are still on disk, so this load finds them along with the new pair.
    shaders.loadShaders();
    EXPECT_EQ(names(), (std::vector<std::string>{"other", "tint"}));
    // The new tint is a fresh object: the use of its predecessor does not carry over.
    EXPECT_FALSE(shaders.getShader("tint")->isUsed());
    log.clear();
    shaders.unbindShader(); // the program bound before the reload is gone
    EXPECT_TRUE(log.contains("trying to unbind a shader when none are bound!"));
}

// Walks one program through a compile error, a good build and a link error, checking after each
// reload both the GL program name and what is drawn.
TEST_F(ShadersGL, ReloadKeepsTheLastGoodProgramOfASourceThatDoesNotBuild) {
    const char* red = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }\n";
    const char* green = "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n";
    write("fill.vs", kVertex);
    write("fill.fs", red);
    ShaderManager& shaders = ShaderManager::instance();
    shaders.loadShaders();
    ASSERT_TRUE(shaders.getShader("fill")->isBuilt());
    // Looks the shader up on each call, so it draws with whatever program is registered now, and
    // leaves nothing bound.
    auto drawn = [&] {
        shaders.getShader("fill")->bind();
        drawFullScreenQuad();
        shaders.unbindShader();
        return backPixel(320, 240);
    };
    EXPECT_EQ(drawn(), (Pixel{255, 0, 0, 255}));
    shaders.getShader("fill")->bind(); // bound across the reload, as in a frame
    const unsigned int good = shaders.getShader("fill")->program();

    // A typing error: logged, and the red program goes on drawing.
    write("fill.fs", "void main() { gl_FragColor = vec4(0.0, 1.0; }\n");
    log.clear();
    // The result is the number of programs that failed to build: 1 here, 0 once the source is
    // fixed.
    EXPECT_EQ(shaders.reloadShaders(), 1);
    EXPECT_TRUE(log.contains("output from fragment shader:"));
    EXPECT_TRUE(log.contains("shader fill did not build, the last good program stays"));
    EXPECT_EQ(shaders.getShader("fill")->program(), good);
    EXPECT_TRUE(glIsProgram(good));
    EXPECT_EQ(shaders.current(), shaders.getShader("fill"));
    // Ends the bind carried across the reload, since drawn() does its own bind and unbind.
    shaders.unbindShader();
    EXPECT_EQ(drawn(), (Pixel{255, 0, 0, 255}));

    // Fixed: the new program replaces the old one and draws.
    write("fill.fs", green);
    log.clear();
    EXPECT_EQ(shaders.reloadShaders(), 0);
    EXPECT_FALSE(log.contains("shader fill did not build, the last good program stays"));
    // A differing name means the new program was made while the old one still held its name; the
    // old one is deleted after that.
    EXPECT_NE(shaders.getShader("fill")->program(), good);
    EXPECT_FALSE(glIsProgram(good));
    EXPECT_EQ(drawn(), (Pixel{0, 255, 0, 255}));

    // A program that compiles but does not link is refused too, with the linker's words.
    write("fill.vs", "void helper();\nvoid main() { helper(); gl_Position = gl_Vertex; }\n");
    log.clear();
    EXPECT_EQ(shaders.reloadShaders(), 1);
    // helper() is declared but not defined, so the vertex shader compiles and the fault appears
    // first at linking.
    EXPECT_TRUE(log.contains("output from linking:"));
    // Green, not red: the last good program is the one from the latest successful reload.
    EXPECT_EQ(drawn(), (Pixel{0, 255, 0, 255}));
}

TEST_F(ShadersGL, SavedFileRebuildsOnlyItsOwnProgram) {
    write("a.vs", kVertex);
    write("a.fs", kFragment);
    write("b.vs", kVertex);
    write("b.fs", kFragment);
    ShaderManager& shaders = ShaderManager::instance();
    shaders.loadShaders();
    // GL program names serve as identity here: an unchanged name means the program was left alone,
    // a changed one that it was rebuilt.
    const unsigned int a = shaders.getShader("a")->program();
    const unsigned int b = shaders.getShader("b")->program();

    // The fragment file of b, then its vertex file (any case): b is built again, a stays.
    write("b.fs", "void main() { gl_FragColor = vec4(0.0, 1.0, 0.0, 1.0); }\n");
    // Zero failures, not zero rebuilds; the changed name of b below shows that it was built.
    EXPECT_EQ(shaders.reloadShaderFile("b.fs"), 0);
    EXPECT_EQ(shaders.getShader("a")->program(), a);
    const unsigned int b2 = shaders.getShader("b")->program();
    EXPECT_NE(b2, b);
    EXPECT_FALSE(glIsProgram(b));
    // The vertex file's content has not changed, yet b is rebuilt: naming the file is enough, and
    // case does not matter.
    EXPECT_EQ(shaders.reloadShaderFile("B.VS"), 0);
    EXPECT_EQ(shaders.getShader("a")->program(), a);
    EXPECT_NE(shaders.getShader("b")->program(), b2);

    // A broken save keeps that program's last good build.
    const unsigned int b3 = shaders.getShader("b")->program();
    write("b.fs", "void main() { gl_FragColor = vec4(0.0, 1.0; }\n");
    EXPECT_EQ(shaders.reloadShaderFile("b.fs"), 1);
    EXPECT_EQ(shaders.getShader("b")->program(), b3);
    EXPECT_EQ(shaders.getShader("a")->program(), a);

    // A new pair changes the listing, which may pair files differently: all are built.
    write("b.fs", kFragment);
    write("c.vs", kVertex);
    write("c.fs", kFragment);
    // The file b.fs was mended first, because this call builds the whole directory and a broken b
    // would make the result 1. The changed name of a confirms the full rebuild.
    EXPECT_EQ(shaders.reloadShaderFile("c.fs"), 0);
    EXPECT_NE(shaders.getShader("a")->program(), a);
    EXPECT_TRUE(shaders.getShader("c")->isBuilt());
    EXPECT_EQ(names(), (std::vector<std::string>{"a", "b", "c"}));
}
