// Shader loading where GL has no shader entry points: nothing is built and nothing crashes
// (a failed GLEW start, or a developer reload in a process without a context).

#include "TestSupport.h"
#include "resources/ShaderManager.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;
using namespace democore;

TEST(ShaderManagerWithoutGL, LoadShadersLogsAndBuildsNothing) {
    const fs::path home = fs::current_path();
    fs::current_path(testsupport::scratchDir("shaders-nogl"));
    fs::create_directories("data/shaders");
    testsupport::writeFile("data/shaders/a.vs", "void main() { gl_Position = ftransform(); }\n");
    testsupport::writeFile("data/shaders/a.fs", "void main() { gl_FragColor = vec4(1.0); }\n");
    testsupport::LogCapture log;
    ShaderManager::instance().loadShaders();
    fs::current_path(home);
    EXPECT_EQ(log.lines, std::vector<std::string>{"shader objects are not available, no shaders loaded"});
    EXPECT_EQ(ShaderManager::instance().getShader("a"), nullptr);
}
