#include "core/DemoSystem.h"
#include "platform/FileWatcher.h"
#include "run/ReloadOnSave.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

// How the log names a folder that is not there: the system's own words follow.
#ifdef _WIN32
static const std::string kMissingFolderReason = "/nothing for changes: ";
#else
static const std::string kMissingFolderReason = "/nothing for changes: No such file or directory";
#endif

using namespace democore;
using testsupport::writeFile;
using Paths = std::vector<std::string>;

TEST(ReloadOnSaveTest, SavedFilesAreClassifiedByFolderAndName) {
    const std::vector<std::pair<std::string, SavedFileKind>> cases = {
        {"data/script.txt", SavedFileKind::Script},
        {"data/shaders/plasma.fs", SavedFileKind::Shader},
        {"data/shaders/plasma.vs", SavedFileKind::Shader},
        {"data/shaders/Glow.FS", SavedFileKind::Shader},
        {"data/graphics/photo_01.jpg", SavedFileKind::Picture},
        {"data/graphics/Heart.PNG", SavedFileKind::Picture},
        // Hidden files, editor backups, swap and temporary files.
        {"data/.script.txt.swp", SavedFileKind::Ignored},
        {"data/script.txt~", SavedFileKind::Ignored},
        {"data/shaders/.plasma.fs.kate-swp", SavedFileKind::Ignored},
        {"data/shaders/plasma.fs~", SavedFileKind::Ignored},
        {"data/shaders/#plasma.fs#", SavedFileKind::Ignored},
        {"data/shaders/plasma.fs.bak", SavedFileKind::Ignored},
        {"data/graphics/.heart.png", SavedFileKind::Ignored},
        {"data/graphics/heart.png.tmp", SavedFileKind::Ignored},
        // Other files and folders.
        {"data/other.txt", SavedFileKind::Ignored},
        {"data/shaders/readme.txt", SavedFileKind::Ignored},
        {"data/graphics/heart.bmp", SavedFileKind::Ignored},
        {"data/splines/camera.txt", SavedFileKind::Ignored}, // written by the spline editor
        {"data/fonts/scroller.fnt", SavedFileKind::Ignored},
        {"data/graphics/shaders/a.fs", SavedFileKind::Ignored},
        {"script.txt", SavedFileKind::Ignored},
    };
    for (const auto& [path, kind] : cases)
        EXPECT_EQ(classifySavedFile(path), kind) << path;
}

TEST(ReloadOnSaveTest, WatcherReportsFinishedSavesAtOnceAndOpenOnesWhenSettled) {
    const std::string dir = testsupport::scratchDir("watch_saves");
    writeFile(dir + "/script.txt", "old\n");
    // Event times alone here: the files' own times follow the system clock.
    FileWatcher watcher(40, false);
    ASSERT_TRUE(watcher.watch(dir + "/"));
    EXPECT_TRUE(watcher.poll(1000).empty());

    // Saved in place and closed: the writer is done, reported at the next poll, once.
    writeFile(dir + "/script.txt", "new\n");
    EXPECT_EQ(watcher.poll(1000), (Paths{dir + "/script.txt"}));
    EXPECT_TRUE(watcher.poll(1001).empty());
    EXPECT_TRUE(watcher.poll(2000).empty());

    // Saved by rename from a hidden temporary file: only the final name counts.
    writeFile(dir + "/.script.txt.tmp123", "newer\n");
    std::filesystem::rename(dir + "/.script.txt.tmp123", dir + "/script.txt");
    writeFile(dir + "/script.txt~", "backup\n");
    EXPECT_EQ(watcher.poll(3000), (Paths{dir + "/script.txt"}));
    EXPECT_TRUE(watcher.poll(3001).empty());

    // A file still open for writing waits until it has been quiet for 40 ms; writing
    // that goes on pushes the report back. Another file saved meanwhile does not wait.
    {
        std::ofstream open(dir + "/a.fs", std::ios::binary);
        open << "1" << std::flush;
        EXPECT_TRUE(watcher.poll(4000).empty());
        open << "2" << std::flush;
        writeFile(dir + "/b.fs", "3");
        EXPECT_EQ(watcher.poll(4030), (Paths{dir + "/b.fs"}));
        EXPECT_TRUE(watcher.poll(4060).empty());
        EXPECT_EQ(watcher.poll(4070), (Paths{dir + "/a.fs"}));
        EXPECT_TRUE(watcher.poll(4080).empty());
    }
    // Its close is the end of that save: reported once more, with all of it written.
    EXPECT_EQ(watcher.poll(4090), (Paths{dir + "/a.fs"}));
    EXPECT_TRUE(watcher.poll(5000).empty());

    // Subfolders are not watched; a folder made in a watched one is not a file.
    std::filesystem::create_directories(dir + "/sub");
    writeFile(dir + "/sub/c.fs", "4");
    EXPECT_TRUE(watcher.poll(5000).empty());
    EXPECT_TRUE(watcher.poll(6000).empty());

    watcher.close();
    EXPECT_FALSE(watcher.isWatching());
    writeFile(dir + "/script.txt", "closed\n");
    EXPECT_TRUE(watcher.poll(7000).empty());
    EXPECT_TRUE(watcher.poll(8000).empty());
}

TEST(ReloadOnSaveTest, OpenFileLastWrittenLongerAgoThanTheSettleTimeIsReportedAtOnce) {
    const std::string dir = testsupport::scratchDir("watch_times");
    FileWatcher watcher(40);
    ASSERT_TRUE(watcher.watch(dir));
    // Still open, but its time says it was last written well in the past: no wait.
    std::ofstream a(dir + "/a.fs", std::ios::binary);
    a << "done" << std::flush;
    std::filesystem::last_write_time(dir + "/a.fs", std::filesystem::file_time_type::clock::now() -
                                                        std::chrono::seconds(10));
    EXPECT_EQ(watcher.poll(1000), (Paths{dir + "/a.fs"}));
    // Still open with a time ahead of the clock: the events decide.
    std::ofstream b(dir + "/b.fs", std::ios::binary);
    b << "ahead" << std::flush;
    std::filesystem::last_write_time(dir + "/b.fs",
                                     std::filesystem::file_time_type::clock::now() + std::chrono::hours(1));
    EXPECT_TRUE(watcher.poll(2000).empty());
    EXPECT_EQ(watcher.poll(2040), (Paths{dir + "/b.fs"}));
}

TEST(ReloadOnSaveTest, MissingFolderIsLoggedAndNotWatched) {
    testsupport::LogCapture log;
    FileWatcher watcher;
    EXPECT_FALSE(watcher.watch(testsupport::scratchDir("watch_missing") + "/nothing"));
    EXPECT_FALSE(watcher.isWatching());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find(kMissingFolderReason), std::string::npos)
        << log.lines[0];
}

TEST(ReloadOnSaveTest, NothingIsWatchedOutsideDeveloperMode) {
    DemoSystem& system = DemoSystem::instance();
    system.setDeveloperMode(false);
    EXPECT_FALSE(startReloadOnSave());
    EXPECT_FALSE(isReloadOnSaveActive());
    system.setDeveloperMode(true);
}
