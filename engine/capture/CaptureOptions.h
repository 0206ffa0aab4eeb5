#pragma once
// The options of a production's capture program, the frame span they select and the encoder's command
// line. Plain C++: parsed and checked without a display or an encoder.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace democore {

struct CaptureOptions {
    std::string out = "capture.mp4";
    int width = 1920;
    int height = 1080;
    int fps = 60;
    int samples = 4;
    int32_t fromMs = 0;
    std::optional<int32_t> toMs; // the production's end when not given
    std::string encoder = "ffmpeg";
    std::string frameHashes; // no hash file when empty
    bool videoOnly = false;  // no music track (a farm segment: the join adds it once)
    bool help = false;
};

// Reads the arguments after the program name. "--name value" and "--name=value" both
// work. False with a one-line reason in `error` for anything it cannot use.
bool parseCaptureOptions(const std::vector<std::string>& args, CaptureOptions& options, std::string& error);

// The --help text of the capture program named `program`.
std::string captureUsage(const std::string& program);

// Frames first .. end-1 of the production: frame n shows demo time n * 1000 / fps
// (rounded down), and the span holds exactly the frames whose time lies in
// [from, to).
struct FrameSpan {
    int64_t first = 0;
    int64_t end = 0;
    int64_t count() const { return end > first ? end - first : 0; }
};
FrameSpan frameSpan(int32_t fromMs, int32_t toMs, int fps);
int32_t frameTime(int64_t frame, int fps);

// Seconds as the encoder reads them, exact to the microsecond: "1.016667".
std::string secondsText(int64_t frames, int fps);

// The encoder's arguments (argv[0] included): raw RGBA frames, bottom row first, on
// its standard input; the song as its second input, cut to the frames' span (no audio
// track when `songPath` is empty or the options ask for video only); H.264 yuv420p and AAC into an MP4 at `outPath`.
std::vector<std::string> encoderArguments(const CaptureOptions& options, const FrameSpan& span,
                                          const std::string& songPath, const std::string& outPath);

// The name the file is written under until the encoder has finished: a hidden file
// beside the output, so the rename to the output's name stays on one file system.
std::string partialOutputPath(const std::string& out);

} // namespace democore
