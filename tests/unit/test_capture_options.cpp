/*
 * Checks the path from command-line arguments to the encoder's command line. parseCaptureOptions
 * fills a CaptureOptions or returns false with a reason, frameSpan turns a time range into a
 * half-open range of frame numbers, and encoderArguments combines the two into the argument list.
 * frameTime maps a frame back to milliseconds and serves to cross-check the span. The argument
 * tables start each row from new options and an empty error, so nothing carries over between rows.
 */
#include "capture/CaptureOptions.h"

#include <gtest/gtest.h>

using namespace democore;
using Args = std::vector<std::string>;

TEST(CaptureOptionsTest, DefaultsWithoutArguments) {
    CaptureOptions options;
    std::string error;
    ASSERT_TRUE(parseCaptureOptions({}, options, error));
    EXPECT_EQ(options.out, "capture.mp4");
    EXPECT_EQ(options.width, 1920);
    EXPECT_EQ(options.height, 1080);
    EXPECT_EQ(options.fps, 60);
    EXPECT_EQ(options.samples, 4);
    EXPECT_EQ(options.fromMs, 0);
    // No end given is an empty optional rather than 0, so it stays distinct from a time.
    EXPECT_FALSE(options.toMs.has_value());
    EXPECT_EQ(options.encoder, "ffmpeg");
    EXPECT_FALSE(options.help);
}

TEST(CaptureOptionsTest, GoodArguments) {
    struct Case {
        Args args;
        CaptureOptions expected;
    };
    // Builds the expected result from the defaults plus one change. A row therefore names just
    // what its arguments alter, and the checks below also catch an option that disturbs another
    // field.
    auto with = [](auto change) {
        CaptureOptions o;
        change(o);
        return o;
    };
    // A value may follow as the next argument or after "=", and the size takes "x" or "X". The "="
    // form keeps blanks in the value, as in "a b.mp4".
    const std::vector<Case> cases = {
        {{"--out", "x/intro.mp4"}, with([](CaptureOptions& o) { o.out = "x/intro.mp4"; })},
        {{"--out=a b.mp4"}, with([](CaptureOptions& o) { o.out = "a b.mp4"; })},
        {{"--size", "320x240"}, with([](CaptureOptions& o) { o.width = 320, o.height = 240; })},
        {{"--size=1280X720"}, with([](CaptureOptions& o) { o.width = 1280, o.height = 720; })},
        {{"--fps", "30"}, with([](CaptureOptions& o) { o.fps = 30; })},
        {{"--samples", "0"}, with([](CaptureOptions& o) { o.samples = 0; })},
        {{"--samples=8"}, with([](CaptureOptions& o) { o.samples = 8; })},
        {{"--from", "1500", "--to", "4500"}, with([](CaptureOptions& o) { o.fromMs = 1500, o.toMs = 4500; })},
        {{"--to", "1"}, with([](CaptureOptions& o) { o.toMs = 1; })},
        {{"--encoder", "/opt/ffmpeg/bin/ffmpeg"},
         with([](CaptureOptions& o) { o.encoder = "/opt/ffmpeg/bin/ffmpeg"; })},
        {{"--help"}, with([](CaptureOptions& o) { o.help = true; })},
        {{"--frame-hashes", "seg/0.md5"}, with([](CaptureOptions& o) { o.frameHashes = "seg/0.md5"; })},
        {{"--video-only"}, with([](CaptureOptions& o) { o.videoOnly = true; })},
        // The last of a repeated option counts.
        {{"--fps", "24", "--fps", "25"}, with([](CaptureOptions& o) { o.fps = 25; })},
    };
    for (const Case& c : cases) {
        CaptureOptions options;
        std::string error;
        ASSERT_TRUE(parseCaptureOptions(c.args, options, error)) << c.args[0] << ": " << error;
        EXPECT_EQ(options.out, c.expected.out);
        EXPECT_EQ(options.width, c.expected.width);
        EXPECT_EQ(options.height, c.expected.height);
        EXPECT_EQ(options.fps, c.expected.fps);
        EXPECT_EQ(options.samples, c.expected.samples);
        EXPECT_EQ(options.fromMs, c.expected.fromMs);
        EXPECT_EQ(options.toMs, c.expected.toMs);
        EXPECT_EQ(options.encoder, c.expected.encoder);
        EXPECT_EQ(options.help, c.expected.help);
        EXPECT_EQ(options.frameHashes, c.expected.frameHashes);
        EXPECT_EQ(options.videoOnly, c.expected.videoOnly);
    }
}

TEST(CaptureOptionsTest, BadArgumentsGiveTheReason) {
    // Some values pass one check and fail the next: 641x480 lies within 16 to 8192 but is odd, and
    // 3 samples lie within 0 to 16 but are not in the list, while 32 already fails the range.
    // "--fps" at the end has no value at all, whereas "--fps=" has an empty one, and the messages
    // differ. The smallest --to is 1 because it must be later than --from, which starts at 0.
    const std::vector<std::pair<Args, std::string>> cases = {
        {{"--frobnicate"}, "unknown option --frobnicate (see --help)"},
        {{"-o", "x.mp4"}, "unexpected argument \"-o\" (options start with --; see --help)"},
        {{"out.mp4"}, "unexpected argument \"out.mp4\" (options start with --; see --help)"},
        {{"--fps"}, "--fps needs a value"},
        {{"--fps", "0"}, "--fps: \"0\" is not a whole number from 1 to 240"},
        {{"--fps", "60.5"}, "--fps: \"60.5\" is not a whole number from 1 to 240"},
        {{"--fps", "241"}, "--fps: \"241\" is not a whole number from 1 to 240"},
        {{"--fps="}, "--fps: \"\" is not a whole number from 1 to 240"},
        {{"--size", "1920"}, "--size: \"1920\" is not WIDTHxHEIGHT with each from 16 to 8192"},
        {{"--size", "x1080"}, "--size: \"x1080\" is not WIDTHxHEIGHT with each from 16 to 8192"},
        {{"--size", "8x8"}, "--size: \"8x8\" is not WIDTHxHEIGHT with each from 16 to 8192"},
        {{"--size", "-640x480"}, "--size: \"-640x480\" is not WIDTHxHEIGHT with each from 16 to 8192"},
        {{"--size", "641x480"}, "--size: width and height must be even (H.264 in yuv420p), not 641x480"},
        {{"--samples", "3"}, "--samples: 3 is not 0, 1, 2, 4, 8 or 16"},
        {{"--samples", "32"}, "--samples: \"32\" is not a whole number from 0 to 16"},
        {{"--from", "-1"}, "--from: \"-1\" is not a whole number from 0 to 2147483647"},
        {{"--to", "2147483648"}, "--to: \"2147483648\" is not a whole number from 1 to 2147483647"},
        {{"--from", "3000", "--to", "3000"}, "--to (3000) must be later than --from (3000)"},
        {{"--out", ""}, "--out: \"\" does not name a file"},
        {{"--out", "videos/"}, "--out: \"videos/\" does not name a file"},
        {{"--encoder="}, "--encoder: the program name is empty"},
        {{"--help=yes"}, "--help takes no value"},
        {{"--video-only=1"}, "--video-only takes no value"},
        {{"--frame-hashes"}, "--frame-hashes needs a value"},
        {{"--frame-hashes", "hashes/"}, "--frame-hashes: \"hashes/\" does not name a file"},
    };
    for (const auto& [args, message] : cases) {
        CaptureOptions options;
        std::string error;
        EXPECT_FALSE(parseCaptureOptions(args, options, error)) << args[0];
        // The full text is compared, so rewording a message means changing its row here.
        EXPECT_EQ(error, message);
    }
}

// Frame n shows at n * 1000 / fps, rounded down, and belongs to the span when from <= time < to.
// For 17 to 34 at 60 fps, frame 1 shows at 16 and is too early, frame 2 at 33 fits and frame 3 at
// 50 is too late, so first is 2 and end is 3.
TEST(CaptureOptionsTest, FrameSpanHoldsTheFramesWhoseTimeLiesInTheSpan) {
    struct Case {
        int32_t from, to;
        int fps;
        int64_t first, end;
    };
    const std::vector<Case> cases = {
        {0, 3000, 60, 0, 180},                                         // 3 s at 60 fps
        {0, 3001, 60, 0, 181},                                         // frame 180 shows 3000 ms
        {1000, 2000, 60, 60, 120},                                     // whole seconds
        {1, 1000, 60, 1, 60},                                          // frame 0 shows 0 ms, before the span
        {17, 34, 60, 2, 3},                                            // frame 1 shows 16 ms, frame 2 33 ms
        {0, 1, 24, 0, 1},          {0, 2147483647, 240, 0, 515396076}, // no overflow at the top of the range
    };
    for (const Case& c : cases) {
        const FrameSpan span = frameSpan(c.from, c.to, c.fps);
        EXPECT_EQ(span.first, c.first) << c.from << ".." << c.to;
        EXPECT_EQ(span.end, c.end) << c.from << ".." << c.to;
        // An empty span has no last frame, and end - 1 would then lie before first.
        if (span.count() > 0) {
            EXPECT_GE(frameTime(span.first, c.fps), c.from);
            EXPECT_LT(frameTime(span.end - 1, c.fps), c.to);
            // Computed directly in 64 bits: for the last row the frame after the span shows at
            // 2147483650 ms, which no longer fits in an int32_t.
            EXPECT_GE(span.end * 1000 / c.fps, c.to); // the frame after the span
        }
    }
    EXPECT_EQ(frameTime(1, 60), 16);
    EXPECT_EQ(frameTime(179, 60), 2983);
}

TEST(CaptureOptionsTest, EncoderArgumentsCutTheSongToTheFrames) {
    CaptureOptions options;
    options.width = 320;
    options.height = 240;
    options.fps = 60;
    // 1000 to 4000 ms at 60 fps are frames 60 up to but not including 240. The song is cut by
    // those frames: it starts at 60/60 = 1 s and lasts 180/60 = 3 s.
    const FrameSpan span = frameSpan(1000, 4000, 60);
    const auto args = encoderArguments(options, span, "data/audio/song.ogg", "out/.c.mp4.partial");
    const std::string line = [&] {
        std::string all;
        for (const std::string& a : args)
            all += (all.empty() ? "" : " ") + a;
        return all;
    }();
    // The order is part of the contract, since ffmpeg applies options to the next file named: -ss
    // and -t stand before the song's -i and leave the pipe alone. "-f mp4" is needed because the
    // name ends in ".partial", from which ffmpeg could not tell the format.
    EXPECT_EQ(line,
              "ffmpeg -hide_banner -nostdin -loglevel error -y -f rawvideo -pix_fmt rgba -video_size 320x240 "
              "-framerate 60 -i pipe:0 -ss 1.000000 -t 3.000000 -i data/audio/song.ogg -map 0:v:0 "
              "-map 1:a:0 -vf vflip -c:v libx264 -preset veryfast -crf 16 -profile:v high -pix_fmt yuv420p "
              "-c:a aac -b:a 192k -movflags +faststart -f mp4 out/.c.mp4.partial");

    // Without a song: no second input and no audio codec.
    const auto silent = encoderArguments(options, span, "", "o.mp4");
    // The one input left is the pipe with the raw frames.
    EXPECT_EQ(std::count(silent.begin(), silent.end(), "-i"), 1);
    EXPECT_EQ(std::count(silent.begin(), silent.end(), "aac"), 0);

    // Video only (a farm segment): the song is left out even when there is one.
    options.videoOnly = true;
    const auto videoOnly = encoderArguments(options, span, "data/audio/song.ogg", "o.mp4");
    EXPECT_EQ(videoOnly, silent);

    // Six decimals, rounded and not cut off: 1/60 is 0.0166666..., which becomes 0.016667.
    EXPECT_EQ(secondsText(1, 60), "0.016667");
    EXPECT_EQ(secondsText(180, 60), "3.000000");
    EXPECT_EQ(secondsText(0, 60), "0.000000");
}

// The dot goes in front of the file name, not of the whole path, so the folder part stays as it
// was and a bare name gains no folder.
TEST(CaptureOptionsTest, PartialFileIsHiddenBesideTheOutput) {
    EXPECT_EQ(partialOutputPath("capture.mp4"), ".capture.mp4.partial");
    EXPECT_EQ(partialOutputPath("out/intro.mp4"), "out/.intro.mp4.partial");
    EXPECT_EQ(partialOutputPath("/tmp/v/a.mp4"), "/tmp/v/.a.mp4.partial");
}
