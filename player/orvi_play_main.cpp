// orvi-play [DIR]: plays the production folder DIR (the working folder when left out),
// made only of data: data/script.txt places the script's shader scenes on its timeline.
// The start-up dialog carries the folder's name; developer mode, the overlay, reload on
// save and the sync editor link work as in any production. The program enters DIR and
// writes log.txt there.
//
// orvi-play --capture [the options of a capture program] [DIR]: renders the folder to
// a video with its music instead (`orvi-play --capture --help` lists the options). A
// relative --out or --frame-hashes is taken from the folder orvi-play was started in.
//
// The same source is the program of a data-only folder's release (orvi-package DIR, from
// the engine's share/orvi-engine/player/): built with ORVI_PLAY_NAME, the folder's name,
// it goes by that name (the dialog's and window's title, its messages) and, started with
// no DIR from a folder without data/script.txt, plays the data/ shipped beside it. Built
// with ORVI_PLAY_CAPTURE as well, it is that release's capture program: it always
// captures, as `orvi-play --capture` does.

#include "platform/DataFolder.h"
#include "run/RunCapture.h"
#include "run/RunProduction.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

#ifdef ORVI_PLAY_NAME
const char* const kShippedName = ORVI_PLAY_NAME;
#else
const char* const kShippedName = nullptr;
#endif
#ifdef ORVI_PLAY_CAPTURE
const bool kAlwaysCapture = true;
#else
const bool kAlwaysCapture = false;
#endif

const char* const kUsage =
    "usage: %1$s [DIR]\n"
    "       %1$s --capture [--out FILE] [--size WxH] [--fps N] [--from MS] [--to MS] [...] [DIR]\n"
    "\n"
    "Plays the production folder DIR (default: the working folder): DIR/data/script.txt with\n"
    "its shader scenes, music, pictures, meshes, fonts, splines and sync tracks. With\n"
    "--capture it renders the folder to an MP4 with its music (`%1$s --capture --help`).\n";

bool holdsScript(const fs::path& folder) {
    std::error_code error;
    return fs::is_regular_file(folder / "data" / "script.txt", error);
}

bool takesValue(const std::string& option) {
    static const char* const valued[] = {"--out", "--size", "--fps", "--samples",
                                         "--from", "--to", "--encoder", "--frame-hashes"};
    for (const char* name : valued)
        if (option == name) return true;
    return false;
}

// --out FILE and --frame-hashes FILE made absolute against the starting folder.
void absoluteOutputs(std::vector<std::string>& args, const fs::path& start) {
    for (size_t i = 0; i < args.size(); ++i) {
        for (const std::string name : {"--out", "--frame-hashes"}) {
            if (args[i] == name && i + 1 < args.size() && fs::path(args[i + 1]).is_relative()) {
                args[i + 1] = (start / args[i + 1]).lexically_normal().string();
            } else if (args[i].rfind(name + "=", 0) == 0) {
                const std::string value = args[i].substr(name.size() + 1);
                if (!value.empty() && fs::path(value).is_relative())
                    args[i] = name + "=" + (start / value).lexically_normal().string();
            }
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program = kShippedName ? kShippedName : "orvi-play";
    bool capture = kAlwaysCapture;
    if (!args.empty() && args[0] == "--capture") {
        capture = true;
        args.erase(args.begin());
    }
    std::string dir;
    if (!capture) {
        if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
            std::printf(kUsage, program.c_str());
            return 0;
        }
        if (args.size() > 1 || (!args.empty() && args[0].rfind("-", 0) == 0)) {
            std::fprintf(stderr, kUsage, program.c_str());
            return 2;
        }
        if (!args.empty()) dir = args[0];
    } else if (!args.empty() && args.back().rfind("-", 0) != 0 &&
               (args.size() == 1 || !takesValue(args[args.size() - 2]))) {
        // The last word is the folder unless it is an option's value.
        dir = args.back();
        args.pop_back();
    }

    std::error_code error;
    const fs::path start = fs::current_path(error);
    if (dir.empty()) {
        dir = ".";
        // A release is started from wherever its launcher is run: its data/ lies beside it.
        const fs::path beside = democore::programFolder();
        if (kShippedName && !holdsScript(start) && !beside.empty() && holdsScript(beside))
            dir = beside.string();
    }
    const fs::path folder = fs::absolute(dir, error).lexically_normal();
    const bool help = capture && !args.empty() && args[0] == "--help";
    if (!help && !holdsScript(folder)) {
        std::fprintf(stderr, "%s: %s holds no data/script.txt: nothing to play\n", program.c_str(),
                     folder.string().c_str());
        return 2;
    }
    if (!help) fs::current_path(folder, error);
    if (error) {
        std::fprintf(stderr, "%s: cannot enter %s: %s\n", program.c_str(), folder.string().c_str(),
                     error.message().c_str());
        return 2;
    }

    democore::Production production;
    // The folder's name is the production's title ("." and "/" give the folder's real name);
    // a release keeps the name of the folder it was made from.
    std::string title = folder.filename().string();
    if (title.empty() || title == ".") title = folder.parent_path().filename().string();
    if (kShippedName) title = kShippedName;
    production.title = title.empty() ? "orvi-play" : title;
    production.program = program;
    production.dataFolder = "data";
    // Every scene comes from the script's shaderscene blocks.
    production.scenes = {};

    if (!capture) return democore::runProduction(production);
    absoluteOutputs(args, start);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& word : words)
        pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return democore::runCapture(static_cast<int>(words.size()), pointers.data(), production);
}
