/*
 * Turns command-line text into checked capture settings, then into the numbers and strings a
 * capture runs on. Options are checked from left to right and the first bad one ends the parse
 * with a reason; only the comparison of --from with --to waits until all have been read. The frame
 * span follows from those two moments, and the encoder's song offset and duration are computed
 * from the span, not from the milliseconds, so sound and picture begin on the same frame. No
 * function here keeps state between calls.
 */
#include "capture/CaptureOptions.h"

#include "base/Utf8Path.h"

#include <charconv>
#include <cstdio>
#include <filesystem>

namespace democore {

namespace {

// A whole decimal number, nothing before or after it.
bool parseInteger(const std::string& text, int64_t& value) {
    if (text.empty()) return false;
    const char* begin = text.data();
    const char* end = begin + text.size();
    // from_chars takes a leading minus but no plus sign or spaces, and reports a number beyond 64
    // bits through ec. Comparing ptr with end turns away trailing text such as "60fps".
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    return ec == std::errc() && ptr == end;
}

bool parseRange(const std::string& option, const std::string& text, int64_t low, int64_t high, int64_t& value,
                std::string& error) {
    // The parse comes first because value is only meaningful once it succeeds. A number outside
    // the range has already been stored in value when this returns false, so callers must not use
    // it then.
    if (parseInteger(text, value) && value >= low && value <= high) return true;
    error = option + ": \"" + text + "\" is not a whole number from " + std::to_string(low) + " to " +
            std::to_string(high);
    return false;
}

bool parseSize(const std::string& text, int& width, int& height, std::string& error) {
    // Splitting at the first x leaves a second one in the height text, so "1920x1080x2" fails as a
    // number.
    const size_t x = text.find_first_of("xX");
    int64_t w = 0;
    int64_t h = 0;
    if (x == std::string::npos || !parseInteger(text.substr(0, x), w) ||
        !parseInteger(text.substr(x + 1), h) || w < 16 || h < 16 || w > 8192 || h > 8192) {
        error = "--size: \"" + text + "\" is not WIDTHxHEIGHT with each from 16 to 8192";
        return false;
    }
    // yuv420p keeps one colour sample per 2 x 2 pixels.
    if (w % 2 != 0 || h % 2 != 0) {
        error = "--size: width and height must be even (H.264 in yuv420p), not " + text;
        return false;
    }
    // The outputs are written only after both numbers have passed every check; a refused size
    // leaves them as they were.
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

} // namespace

bool parseCaptureOptions(const std::vector<std::string>& args, CaptureOptions& options, std::string& error) {
    // Starting from the defaults means nothing survives from an earlier parse. After a failure the
    // options may hold the values read before the bad argument.
    options = CaptureOptions{};
    bool toGiven = false;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> value;
        if (name.rfind("--", 0) == 0) {
            // Only the first = separates name from value, so "--out=a=b.mp4" names the file
            // "a=b.mp4". "--out=" counts as an empty value and does not fall through to the next
            // argument.
            const size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
            }
        } else {
            error = "unexpected argument \"" + name + "\" (options start with --; see --help)";
            return false;
        }

        if (name == "--help") {
            if (value) {
                error = "--help takes no value";
                return false;
            }
            // Parsing goes on after --help, so a bad argument later in the list still makes the
            // call fail.
            options.help = true;
            continue;
        }
        if (name == "--video-only") {
            if (value) {
                error = "--video-only takes no value";
                return false;
            }
            options.videoOnly = true;
            continue;
        }
        static const char* const valued[] = {"--out", "--size",    "--fps",          "--samples",
                                             "--from", "--to",     "--encoder",      "--frame-hashes"};
        bool known = false;
        for (const char* v : valued)
            known = known || name == v;
        if (!known) {
            error = "unknown option " + name + " (see --help)";
            return false;
        }
        if (!value) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            // The next argument is taken whatever it looks like: "--out --fps" sets the output to
            // "--fps". The increment keeps the loop from reading it again as an option.
            value = args[++i];
        }

        int64_t n = 0;
        if (name == "--out") {
            // The hidden name is built from the last path component, so a value that ends in a
            // folder, "." or ".." gives nothing to build it from.
            if (value->empty() || value->back() == '/' || std::filesystem::path(*value).filename() == "." ||
                std::filesystem::path(*value).filename() == "..") {
                error = "--out: \"" + *value + "\" does not name a file";
                return false;
            }
            options.out = *value;
        } else if (name == "--size") {
            if (!parseSize(*value, options.width, options.height, error)) return false;
        } else if (name == "--fps") {
            if (!parseRange(name, *value, 1, 240, n, error)) return false;
            options.fps = static_cast<int>(n);
        } else if (name == "--samples") {
            if (!parseRange(name, *value, 0, 16, n, error)) return false;
            // A power of two has a single bit set, so clearing its lowest bit leaves zero: 8 & 7
            // is 0, while 6 & 5 is 4 and is refused. Zero passes too.
            if (n & (n - 1)) {
                error = "--samples: " + *value + " is not 0, 1, 2, 4, 8 or 16";
                return false;
            }
            options.samples = static_cast<int>(n);
        } else if (name == "--from") {
            if (!parseRange(name, *value, 0, INT32_MAX, n, error)) return false;
            options.fromMs = static_cast<int32_t>(n);
        } else if (name == "--to") {
            if (!parseRange(name, *value, 1, INT32_MAX, n, error)) return false;
            options.toMs = static_cast<int32_t>(n);
            toGiven = true;
        } else if (name == "--encoder") {
            if (value->empty()) {
                error = "--encoder: the program name is empty";
                return false;
            }
            options.encoder = *value;
        } else if (name == "--frame-hashes") {
            if (value->empty() || value->back() == '/' || std::filesystem::path(*value).filename() == "." ||
                std::filesystem::path(*value).filename() == "..") {
                error = "--frame-hashes: \"" + *value + "\" does not name a file";
                return false;
            }
            options.frameHashes = *value;
        }
    }
    // Checked after the loop because the two options may come in either order. Without --to there
    // is no end to compare with here.
    if (toGiven && *options.toMs <= options.fromMs) {
        error = "--to (" + std::to_string(*options.toMs) + ") must be later than --from (" +
                std::to_string(options.fromMs) + ")";
        return false;
    }
    return true;
}

std::string captureUsage(const std::string& program) {
    return "usage: " + program + " [options]\n"
           "Renders the production of data/script.txt, every frame, to an MP4 (H.264 + AAC)\n"
           "through ffmpeg. Run it from the folder holding data/, like the production.\n"
           "\n"
           "  --out FILE      output file (default capture.mp4)\n"
           "  --size WxH      frame size, even numbers (default 1920x1080)\n"
           "  --fps N         frames per second, 1 to 240 (default 60)\n"
           "  --samples N     multisampling: 0, 1, 2, 4, 8 or 16 (default 4)\n"
           "  --from MS       first moment in milliseconds (default 0)\n"
           "  --to MS         end in milliseconds, not included (default: the production's end)\n"
           "  --encoder PROG  the ffmpeg program to run (default ffmpeg, looked up in PATH)\n"
           "  --frame-hashes FILE\n"
           "                  also write the MD5 of every raw frame sent to the encoder,\n"
           "                  one line each: frame number, hash\n"
           "  --video-only    no music track (for segments joined later)\n"
           "  --help          this text\n";
}

FrameSpan frameSpan(int32_t fromMs, int32_t toMs, int fps) {
    // Frame n shows floor(n * 1000 / fps); it lies in [from, to) exactly when
    // from * fps <= n * 1000 < to * fps.
    auto ceilDiv = [](int64_t a, int64_t b) { return a <= 0 ? 0 : (a + b - 1) / b; };
    FrameSpan span;
    // Rounding up skips a frame that shows a moment before the start. At 60 fps, from 17 gives
    // 1020 / 1000, rounded up to frame 2 (33 ms), since frame 1 shows 16 ms. An end of 17 also
    // gives 2, so adjoining spans share no frame and miss none.
    span.first = ceilDiv(static_cast<int64_t>(fromMs) * fps, 1000);
    span.end = ceilDiv(static_cast<int64_t>(toMs) * fps, 1000);
    // An end before the start becomes an empty span, never a negative one.
    if (span.end < span.first) span.end = span.first;
    return span;
}

int32_t frameTime(int64_t frame, int fps) {
    // The product is formed in 64 bits and only the quotient is narrowed. fps must not be zero.
    return static_cast<int32_t>(frame * 1000 / fps);
}

std::string secondsText(int64_t frames, int fps) {
    // Adding half of fps rounds to the nearest microsecond: 61 frames at 60 fps give 61000030 / 60
    // = 1016667.
    const int64_t micros = (frames * 1000000 + fps / 2) / fps;
    char buffer[48];
    // The fraction is padded to six digits; without the padding 1.016667 would come out as
    // 1.16667.
    std::snprintf(buffer, sizeof(buffer), "%lld.%06lld", static_cast<long long>(micros / 1000000),
                  static_cast<long long>(micros % 1000000));
    return buffer;
}

std::vector<std::string> encoderArguments(const CaptureOptions& options, const FrameSpan& span,
                                          const std::string& songPath, const std::string& outPath) {
    const std::string size = std::to_string(options.width) + "x" + std::to_string(options.height);
    const std::string duration = secondsText(span.count(), options.fps);
    // ffmpeg applies options to the input that follows them, and raw video has no header, so pixel
    // format, size and rate must all stand before "-i pipe:0".
    std::vector<std::string> args = {options.encoder, "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                     // input 0: the frames, as glReadPixels gives them
                                     "-f", "rawvideo", "-pix_fmt", "rgba", "-video_size", size, "-framerate",
                                     std::to_string(options.fps), "-i", "pipe:0"};
    const bool audio = !songPath.empty() && !options.videoOnly;
    // The song's -ss and -t must likewise precede its own -i. The offset is the first frame's
    // exact time: a span starting at frame 2 at 60 fps seeks to 0.033333. The explicit maps keep
    // any picture embedded in the song out of the video.
    if (audio) {
        // input 1: the song from the first frame's moment, as long as the frames last
        args.insert(args.end(), {"-ss", secondsText(span.first, options.fps), "-t", duration, "-i", songPath,
                                 "-map", "0:v:0", "-map", "1:a:0"});
    } else {
        args.insert(args.end(), {"-map", "0:v:0"});
    }
    // GL rows come bottom row first.
    args.insert(args.end(), {"-vf", "vflip", "-c:v", "libx264", "-preset", "veryfast", "-crf", "16",
                             "-profile:v", "high", "-pix_fmt", "yuv420p"});
    if (audio) args.insert(args.end(), {"-c:a", "aac", "-b:a", "192k"});
    // The container is named outright because ffmpeg otherwise picks it from the file's extension,
    // and a name from partialOutputPath ends in ".partial".
    args.insert(args.end(), {"-movflags", "+faststart", "-f", "mp4", outPath});
    return args;
}

// "videos/a.mp4" becomes "videos/.a.mp4.partial".
std::string partialOutputPath(const std::string& out) {
    const std::filesystem::path path = utf8Path(out);
    return utf8String(path.parent_path() / utf8Path("." + utf8String(path.filename()) + ".partial"));
}

} // namespace democore
