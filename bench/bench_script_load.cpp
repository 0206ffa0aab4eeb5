// How long a script load takes. Holding F1 reloads the script every frame, so a load
// should stay well inside a frame. Prints the time per load of a generated script of
// about 2000 lines, and its ratio to merely reading the same file line by line.

#include "base/Log.h"
#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "platform/StartupSettings.h"
#include "script/ScriptLoader.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

using namespace democore;

namespace {

std::string makeScript() {
    std::string s = "democonfig\n{\n\tendtime = 60000\n\tsong = tune.ogg\n}\ntimeline\n{\n";
    for (int i = 0; i < 50; ++i)
        s += "\tscene" + std::to_string(i) + " 0 60000 " + std::to_string(i) + "\n";
    s += "}\n";
    for (int n = 0; n < 20; ++n) {
        s += "namespace ns" + std::to_string(n) + "\n{\n";
        for (int i = 0; i < 40; ++i) {
            s += "\tfloat f" + std::to_string(i) + " = " + std::to_string(i) + ".5\n";
            s += "\tcolor4 c" + std::to_string(i) + " = 1 0.5 0.25 1 ; a comment-free tail\n";
        }
        s += "\tstring greeting = hello   there demo people\n}\n";
    }
    for (int i = 0; i < 60; ++i)
        s += "event e" + std::to_string(i) + "\n{\n\ttime = " + std::to_string(i * 1000) +
             "\n\tlength = 500\n}\n";
    return s;
}

template <class F> double microsPer(int runs, F&& f) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i)
        f();
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / runs;
}

} // namespace

int main() {
    Log::instance().open("/dev/null");
    const std::string path = "bench_script.txt";
    {
        std::ofstream out(path);
        out << makeScript();
    }
    PresetSettingsSource cancel{StartupSettings{}};
    DemoSystem::instance().setSettingsSource(&cancel);
    Demo demo(ProdTimelineDemo, path);

    const int runs = 200;
    size_t lines = 0;
    const double readOnly = microsPer(runs, [&] {
        std::ifstream in(path);
        std::string line;
        lines = 0;
        while (std::getline(in, line))
            ++lines;
    });
    const double load = microsPer(runs, [&] { demo.reloadScript(); });
    std::printf("script of %zu lines\n", lines);
    std::printf("read lines only : %8.1f us\n", readOnly);
    std::printf("full reload     : %8.1f us  (%.1fx reading)\n", load, load / readOnly);
    std::remove(path.c_str());
    return 0;
}
