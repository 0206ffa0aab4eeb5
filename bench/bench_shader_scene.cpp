// Shader scenes against hand-written C++ scenes, and the cost of the automatic inputs.
//
//   bench_shader_scene [FRAMES]
//
// 1. Frame time: one fragment shader (rings over the whole 1024 x 768 frame, reading the
//    time, a beat and three parameters) drawn by a script's shader scene and by a C++
//    scene that sets the same uniforms by hand through the ShaderManager's program and
//    draws a unit quad, as the production template's scene does. Rounds alternate the
//    two; each frame ends with glFinish. Prints the median frame of each and the ratio
//    (shader scene / C++ scene).
// 2. Binding: ShaderInputs::bind on a program declaring 50 script names (10 beats, 10
//    trigger lists, 10 events, 10 sync tracks, 10 parameters), without drawing: the
//    cost per frame and per name, and the first bind (matching the active uniforms).
// Runs in a scratch folder it makes; needs a display (Xvfb will do).

#include "base/Log.h"
#include "core/DemoSystem.h"
#include "core/ShaderInputs.h"
#include "core/ShaderScene.h"
#include "platform/StartupSettings.h"
#include "render/Drawing.h"
#include "resources/FragmentProgram.h"
#include "resources/ShaderManager.h"
#include "script/ParamStore.h"
#include "script/ShaderSceneBlock.h"
#include "sync/SyncManager.h"
#include "sync/SyncTracks.h"

#include <GL/glew.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

using namespace democore;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Written to disk as both rings.frag and byhand.fs, so the two scenes run the same work per pixel.
// The uniform names must match what drawByHand sets and the names registered in main.
const char* const kBody = R"(
uniform float time;
uniform float beat_main;
uniform vec3 param_base;
uniform vec3 param_flash;
uniform float param_rings;
varying vec2 coord;
void main()
{
    vec2 p = coord * 2.0 - 1.0;
    float r = length(p);
    float wave = 0.5 + 0.5 * sin(r * param_rings * 3.141592 - time * 4.0);
    vec3 colour = param_base * (0.3 + 1.7 * wave) + param_flash * beat_main * beat_main * (1.0 - r * 0.6);
    gl_FragColor = vec4(colour, 1.0);
}
)";

// Used for byhand only. ftransform reads the fixed-function matrices, so the projection has to be
// set before the quad is drawn.
const char* const kVertex = "varying vec2 coord;\nvoid main() { coord = gl_MultiTexCoord0.xy; gl_Position = ftransform(); }\n";

// The temporary stream closes at the end of the statement, so the file is complete on return. The
// folder must already exist, as ofstream does not make one.
void write(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Takes a copy, so sorting leaves the caller's samples in order. An even count gives the upper of
// the two middle values: of 120 samples, index 60, the 61st smallest.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// The C++ scene: the template's way, every uniform looked up by name each frame.
void drawByHand(Shader& shader) {
    ParamStore& params = ParamStore::instance();
    const Color3 base = params.getColor3("rings", "base");
    const Color3 flash = params.getColor3("rings", "flash");
    const float rings = params.getFloat("rings", "rings");
    const Beat* beat = SyncManager::instance().getBeat("main");
    // Bound before the uniforms are set, since glUniform calls write to the program in use.
    shader.bind();
    shader.setUniform1f("time", static_cast<float>(DemoSystem::instance().currentTime()) * 0.001f);
    // Without a beat the value is 0, which removes the flash term, as the shader multiplies it by
    // beat_main twice.
    shader.setUniform1f("beat_main", beat ? beat->phase() : 0.0f);
    shader.setUniform3f("param_base", base.r, base.g, base.b);
    shader.setUniform3f("param_flash", flash.r, flash.g, flash.b);
    shader.setUniform1f("param_rings", rings);
    // With depth testing and blending off, every pixel of the quad is written whatever the buffers
    // already hold.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    DemoSystem::instance().setOrtho(1, 1);
    drawUnitQuad();
    ShaderManager::instance().unbindShader();
    glEnable(GL_DEPTH_TEST);
    DemoSystem::instance().applyPerspective();
}

} // namespace

int main(int argc, char** argv) {
    // Text that is not a number reads as 0 and is raised to 10, so each of the six rounds below
    // still gets at least one frame.
    const int frames = argc > 1 ? std::max(10, std::atoi(argv[1])) : 120;
    const fs::path scratch = fs::temp_directory_path() / ("bench_shader_scene." + std::to_string(::getpid()));
    fs::create_directories(scratch / "data" / "shaders");
    // The shader paths are relative, so the move into the scratch folder comes before the files
    // are written and loaded.
    fs::current_path(scratch);
    write("data/shaders/rings.frag", kBody);
    write("data/shaders/byhand.vs", kVertex);
    write("data/shaders/byhand.fs", kBody);

    Log::instance();
    DemoSystem& system = DemoSystem::instance();
    system.init();
    StartupSettings settings;
    settings.modes = {DisplayMode{1024, 768, 32, 0}};
    settings.confirmed = true;
    if (!system.startup(settings)) {
        std::fprintf(stderr, "bench_shader_scene: no window\n");
        return 1;
    }
    SyncManager::instance().addBeat("main", std::make_unique<Beat>());
    // 120 beats a minute is one every 500 ms, about 31 frames at the 16 ms step used below.
    SyncManager::instance().getBeat("main")->setBpm(120.0f);
    ParamStore& params = ParamStore::instance();
    params.addColor3("rings", "base", Color3(0.05f, 0.1f, 0.3f));
    params.addColor3("rings", "flash", Color3(1.0f, 0.55f, 0.2f));
    params.addFloat("rings", "rings", 6.0f);

    ShaderManager::instance().loadShaders();
    Shader* byHand = ShaderManager::instance().getShader("byhand");
    ShaderSceneDefinition definition;
    definition.name = "rings";
    definition.shader = "rings.frag";
    definition.paramNamespace = "rings";
    // Registered before the scene is made, because the scene is given nothing but the name.
    ShaderSceneDefinitions::instance().add(definition);
    ShaderScene scene("rings");
    scene.init();
    // Both sides must be drawable before anything is timed, or the ratio would compare a real draw
    // with an empty one.
    if (byHand == nullptr || !byHand->isBuilt() || !scene.isDrawable()) {
        std::fprintf(stderr, "bench_shader_scene: the shaders did not build\n");
        return 1;
    }

    std::vector<double> sceneMs, handMs;
    int frame = 0;
    // The frame counter is shared by all runs, so the beat's time carries on across rounds instead
    // of restarting with each.
    const auto run = [&](bool shaderScene, std::vector<double>& out, int count) {
        for (int i = 0; i < count; ++i, ++frame) {
            SyncManager::instance().getBeat("main")->update(frame * 16);
            // Drains work left from the previous frame, so it is not charged to this one.
            glFinish();
            const auto start = Clock::now();
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            if (shaderScene)
                scene.draw();
            else
                drawByHand(*byHand);
            // GL only queues commands; without this wait the sample would cover their submission
            // and not the drawing.
            glFinish();
            out.push_back(msSince(start));
        }
    };
    run(true, sceneMs, 5); // warm-up
    run(false, handMs, 5);
    sceneMs.clear();
    handMs.clear();
    // Short alternating rounds spread slow changes in machine speed over both sides. 120 frames
    // give 20 per round and side; 100 give 16, so 96 in all.
    for (int round = 0; round < 6; ++round) {
        run(true, sceneMs, frames / 6);
        run(false, handMs, frames / 6);
    }
    const double sceneMedian = median(sceneMs);
    const double handMedian = median(handMs);
    std::printf("frame time, 1024x768, %zu frames each (median):\n", sceneMs.size());
    std::printf("  shader scene            %8.3f ms\n", sceneMedian);
    std::printf("  hand-written C++ scene  %8.3f ms\n", handMedian);
    std::printf("  ratio shader scene / C++ scene  %.3f\n", handMedian > 0 ? sceneMedian / handMedian : 0.0);

    // 2. 50 script names bound.
    std::string declarations;
    // Every uniform is added into the output colour, because the linker may drop an unused one and
    // it would then not be active. The leading 0.0 lets each name be appended the same way.
    std::string sum = "0.0";
    for (int i = 0; i < 10; ++i) {
        const std::string n = std::to_string(i);
        SyncManager::instance().addBeat("b" + n, std::make_unique<Beat>());
        auto list = std::make_unique<TriggerList>();
        list->addTrigger(Trigger{100 * i, 500, 1.0f});
        SyncManager::instance().addTriggerList("t.l-" + n, std::move(list));
        SyncManager::instance().addEvent("e" + n, std::make_unique<Event>(100 * i, 1000));
        SyncTracks::instance().track("cam:x" + n);
        params.addFloat("many", "p" + n, 0.01f * static_cast<float>(i));
        // GLSL identifiers allow no dots, dashes or colons, so those characters become
        // underscores: t.l-3 is declared as trigger_t_l_3 and cam:x3 as track_cam_x3.
        for (const std::string& u : {"beat_b" + n, "trigger_t_l_" + n, "event_e" + n, "track_cam_x" + n, "param_p" + n}) {
            declarations += "uniform float " + u + ";\n";
            sum += " + " + u;
        }
    }
    FragmentProgram many;
    if (!many.build("data/shaders/many.frag", declarations + "void main() { gl_FragColor = vec4(" + sum + "); }\n")) {
        std::fprintf(stderr, "bench_shader_scene: the 50-name shader did not build\n");
        return 1;
    }
    ShaderInputs inputs;
    ShaderInputSources sources;
    sources.paramNamespace = "many";
    sources.width = 1024;
    sources.height = 768;
    // Made current once, outside the timing; it stays in use for all the binds below.
    glUseProgram(many.program());
    auto start = Clock::now();
    // Timed alone because inputs is still fresh here; the loop below reuses the same object.
    inputs.bind(many, sources);
    const double firstMs = msSince(start);
    const int binds = 20000;
    start = Clock::now();
    for (int i = 0; i < binds; ++i)
        inputs.bind(many, sources);
    glFinish();
    // Milliseconds for the whole loop become microseconds per bind: 50 ms over 20000 binds is 2.5
    // us.
    const double perBindUs = msSince(start) * 1000.0 / binds;
    glUseProgram(0);
    std::printf("binding, %zu names bound of %zu active uniforms:\n", inputs.boundCount(), many.uniforms().size());
    std::printf("  first bind (matching the uniforms)  %8.1f us\n", firstMs * 1000.0);
    std::printf("  per frame                           %8.2f us (%.3f us per name)\n", perBindUs,
                perBindUs / static_cast<double>(std::max<size_t>(1, inputs.boundCount())));
    system.killWindow();
    // Steps out of the scratch folder before deleting it, so the process is not left in a
    // directory that no longer exists.
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(scratch);
    return 0;
}
