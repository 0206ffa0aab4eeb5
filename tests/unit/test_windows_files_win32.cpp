// Windows's side of the files, the log's fallback, the program folder and the encoder
// pipe: what the Linux tests hold for their system, held here for Windows's rules.

#include "TestSupport.h"
#include "base/FileHelpers.h"
#include "base/Log.h"
#include "base/SystemFiles.h"
#include "base/Utf8Path.h"
#include "platform/DataFolder.h"
#include "platform/EncoderProcess.h"
#include "platform/WideText.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <thread>

using namespace democore;

namespace {

// Binary mode leaves carriage returns in the text, so the comparisons below check the exact bytes
// on disk. A file that cannot be opened reads as an empty string and shows up as a mismatch, not
// as an error.
std::string fileText(const std::string& path) {
    std::ifstream in(utf8Path(path), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream closes on return, so the helper itself holds no handle that would block a following
// replaceFile.
void writeText(const std::string& path, const std::string& text) {
    std::ofstream out(utf8Path(path), std::ios::binary);
    out << text;
}

// Sets or clears TMP (GetTempPathW's first choice) and TEMP for one test.
class TempOverride {
  public:
    explicit TempOverride(const std::string& value) {
        // Both names are set because GetTempPathW falls back to TEMP when TMP is missing. A
        // variable that did not exist is saved as "", and _putenv_s with an empty value removes
        // it, so the destructor leaves it unset again.
        for (const char* name : {"TMP", "TEMP"}) {
            const char* old = std::getenv(name);
            saved_.push_back({name, old ? old : ""});
            _putenv_s(name, value.c_str());
        }
    }
    // Runs on early exits too, such as a failed ASSERT, so later tests in the process get their
    // own environment back.
    ~TempOverride() {
        for (const auto& [name, value] : saved_)
            _putenv_s(name.c_str(), value.c_str());
    }

  private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

} // namespace

TEST(WindowsFiles, TemporaryFolderIsTmpWithForwardSlashes) {
    const std::string dir = testsupport::scratchDir("windows_tmp");
    TempOverride temp(dir);
    const std::string folder = Log::temporaryFolder();
    EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
    // Compares the folders on disk, not their spelling, so a different way of writing the same
    // path still passes.
    EXPECT_TRUE(std::filesystem::equivalent(folder, dir)) << folder << " vs " << dir;
    EXPECT_EQ(Log::fallbackName(), "unit_tests-log.txt");
}

TEST(WindowsFiles, LogGoesToTheTemporaryFolderWhenTheWorkingFolderCannotBeWritten) {
    const std::string dir = testsupport::scratchDir("windows_logfallback");
    std::filesystem::create_directories(dir + "/tmp");
    std::filesystem::create_directories(dir + "/blocked/log.txt"); // a folder in the way
    TempOverride temp(dir + "/tmp");
    Log& log = Log::instance();
    // Capture has to begin before the fallback happens, because the notice checked at the end is
    // printed to stderr during that call.
    testing::internal::CaptureStderr();
    EXPECT_TRUE(log.openWithFallback(dir + "/blocked/log.txt", "orvi-log.txt"));
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string expected = Log::temporaryFolder() + "/orvi-log.txt";
    EXPECT_EQ(log.path(), expected);
    log.write("the run plays as usual");
    // The Log instance is shared by the whole process, so it is pointed at another file before the
    // fallback is read and the scratch folder is left behind.
    log.open("log.txt");
    const std::string text = fileText(expected);
    // substr throws when its start lies past the end, so the length is checked first. The message
    // and its line feed take 23 bytes after the 24 skipped, and a carriage return or a second line
    // would break the match.
    ASSERT_GE(text.size(), 24u);
    EXPECT_EQ(text.substr(24), "the run plays as usual\n"); // a bare line feed, as on Linux
    EXPECT_NE(err.find("the log goes to " + expected), std::string::npos) << err;
}

TEST(WindowsFiles, ReplaceTakesTheNewFileAndWaitsOutAShortReader) {
    const std::string dir = testsupport::scratchDir("windows_replace");
    writeText(dir + "/a.txt", "old");
    writeText(dir + "/a.txt.tmp", "new");
    std::string why;
    ASSERT_TRUE(replaceFile(dir + "/a.txt.tmp", dir + "/a.txt", why)) << why;
    EXPECT_EQ(fileText(dir + "/a.txt"), "new");
    EXPECT_FALSE(std::filesystem::exists(dir + "/a.txt.tmp"));

    // A reader holding the file (the C library shares no deletion) lets go 300 ms later:
    // the replace waits for it instead of failing.
    writeText(dir + "/a.txt.tmp", "newer");
    // Holds the replace back until the reader has tried to open the file; otherwise it could
    // finish first and never meet a held file.
    std::promise<void> opened;
    std::thread reader([&] {
        std::ifstream in(dir + "/a.txt");
        opened.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    });
    opened.get_future().wait();
    // EXPECT rather than ASSERT, so a failure still reaches the join; destroying a joinable
    // std::thread ends the program.
    EXPECT_TRUE(replaceFile(dir + "/a.txt.tmp", dir + "/a.txt", why)) << why;
    reader.join();
    EXPECT_EQ(fileText(dir + "/a.txt"), "newer");
}

TEST(WindowsFiles, ReplaceOverAFileHeldOpenFailsWithTheReason) {
    const std::string dir = testsupport::scratchDir("windows_replace_held");
    writeText(dir + "/b.txt", "old");
    writeText(dir + "/b.txt.tmp", "new");
    std::ifstream held(dir + "/b.txt");
    std::string why;
    // The handle stays open for the whole call, so the wait seen in the previous test must give up
    // and report failure.
    EXPECT_FALSE(replaceFile(dir + "/b.txt.tmp", dir + "/b.txt", why));
    EXPECT_NE(why.find("cannot rename " + dir + "/b.txt.tmp to " + dir + "/b.txt: "), std::string::npos) << why;
    held.close();
    // A failed replace leaves the target as it was and the .tmp file in place, which is why the
    // same call can succeed once the handle is closed.
    EXPECT_EQ(fileText(dir + "/b.txt"), "old");
    EXPECT_TRUE(replaceFile(dir + "/b.txt.tmp", dir + "/b.txt", why)) << why;
}

TEST(WindowsFiles, NamesAreTheSameUpToCase) {
    EXPECT_TRUE(sameFileName("script.txt", "Script.TXT"));
    EXPECT_TRUE(sameFileName("Ähtäri.txt", "Ähtäri.txt"));
    EXPECT_FALSE(sameFileName("script.txt", "script.txt.bak"));
}

TEST(WindowsFiles, Utf8PathsReachTheFileSystem) {
    const std::string dir = testsupport::scratchDir("windows_utf8") + "/Ähtäri ñ 東京";
    std::filesystem::create_directories(utf8Path(dir));
    ASSERT_TRUE(writeLines(dir + "/lines.txt", {"ä", "東"}));
    std::vector<std::string> lines;
    ASSERT_TRUE(readLines(dir + "/lines.txt", lines, false));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "ä");
    EXPECT_EQ(lines[1], "東");
    // Seven bytes in all: two for ä, three for 東 and a bare line feed after each.
    EXPECT_EQ(fileText(dir + "/lines.txt"), "ä\n東\n");
    // The wide name on disk is the UTF-8 name the engine gave.
    EXPECT_NE(GetFileAttributesW(widen(dir + "/lines.txt").c_str()), INVALID_FILE_ATTRIBUTES);
    std::string why;
    ASSERT_TRUE(copyFile(dir + "/lines.txt", dir + "/copy.txt", why)) << why;
    ASSERT_TRUE(copyFile(dir + "/lines.txt", dir + "/copy.txt", why)) << why; // over the first copy
    EXPECT_EQ(fileText(dir + "/copy.txt"), "ä\n東\n");
}

TEST(WindowsFiles, ProgramFolderHoldsTheRunningProgram) {
    const std::string folder = programFolder();
    EXPECT_EQ(folder.find('\\'), std::string::npos) << folder;
    EXPECT_TRUE(std::filesystem::exists(utf8Path(folder + "/unit_tests.exe"))) << folder;
}

// The encoder pipe: the stand-in encoder built beside the tests reads everything sent and
// writes how much came into the file named last.
TEST(WindowsEncoder, AProgramBesideThisOneIsFedThroughItsStandardInput) {
    const std::string found = findExecutable("stand_in_encoder");
    ASSERT_FALSE(found.empty());
    // A bare name comes back as a full path with forward slashes and .exe added.
    EXPECT_EQ(found, programFolder() + "/stand_in_encoder.exe");
    const std::string out = testsupport::scratchDir("windows_encoder") + "/out with space.txt";
    EncoderProcess encoder;
    std::string error;
    ASSERT_TRUE(encoder.start({"stand_in_encoder", "-i", "-", "a \"quoted\" arg\\", out}, error)) << error;
    EXPECT_TRUE(encoder.running());
    const std::vector<char> frame(3 << 20, 'x'); // more than the pipe holds at once
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(encoder.write(frame.data(), frame.size(), error)) << error;
    ASSERT_TRUE(encoder.finish(error)) << error;
    EXPECT_FALSE(encoder.running());
    // Four frames of 3,145,728 bytes give "bytes 12582912". The arguments follow from argv[1] on,
    // so the program name is absent.
    EXPECT_EQ(fileText(out), "bytes " + std::to_string(4 * frame.size()) + "\n-i\n-\na \"quoted\" arg\\\n" + out + "\n");
}

TEST(WindowsEncoder, AMissingProgramIsNamed) {
    EncoderProcess encoder;
    std::string error;
    // A failed start must leave the object not running, and the error begins with the name as the
    // caller gave it.
    EXPECT_FALSE(encoder.start({"no_such_encoder_here", "x"}, error));
    EXPECT_NE(error.find("cannot run no_such_encoder_here: "), std::string::npos) << error;
    EXPECT_FALSE(encoder.running());
    EXPECT_TRUE(findExecutable("no_such_encoder_here").empty());
}
