#include "core/DemoSystem.h"
#include "core/ReloadOnSave.h"
#include "platform/FileWatcher.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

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

TEST(ReloadOnSaveTest, WatcherReportsSettledSavesOnce) {
    const std::string dir = testsupport::scratchDir("watch_saves");
    writeFile(dir + "/script.txt", "old\n");
    // Event times alone here: the files' own times follow the system clock.
    FileWatcher watcher(40, false);
    ASSERT_TRUE(watcher.watch(dir + "/"));
    EXPECT_TRUE(watcher.poll(1000).empty());

    // Saved in place: seen at 1000, reported once it has been quiet for 40 ms.
    writeFile(dir + "/script.txt", "new\n");
    EXPECT_TRUE(watcher.poll(1000).empty());
    EXPECT_TRUE(watcher.poll(1039).empty());
    EXPECT_EQ(watcher.poll(1040), (Paths{dir + "/script.txt"}));
    EXPECT_TRUE(watcher.poll(2000).empty());

    // Saved by rename from a hidden temporary file: only the final name counts.
    writeFile(dir + "/.script.txt.tmp123", "newer\n");
    std::filesystem::rename(dir + "/.script.txt.tmp123", dir + "/script.txt");
    writeFile(dir + "/script.txt~", "backup\n");
    EXPECT_TRUE(watcher.poll(3000).empty());
    EXPECT_EQ(watcher.poll(3040), (Paths{dir + "/script.txt"}));

    // Writing that goes on pushes the report back until it settles.
    writeFile(dir + "/a.fs", "1");
    EXPECT_TRUE(watcher.poll(4000).empty());
    writeFile(dir + "/a.fs", "2");
    writeFile(dir + "/b.fs", "3");
    EXPECT_TRUE(watcher.poll(4030).empty());
    EXPECT_TRUE(watcher.poll(4060).empty());
    EXPECT_EQ(watcher.poll(4070), (Paths{dir + "/a.fs", dir + "/b.fs"}));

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

TEST(ReloadOnSaveTest, FileLastWrittenLongerAgoThanTheSettleTimeIsReportedAtOnce) {
    const std::string dir = testsupport::scratchDir("watch_times");
    FileWatcher watcher(40);
    ASSERT_TRUE(watcher.watch(dir));
    // Written, then renamed in with a time well in the past: complete, no wait.
    writeFile(dir + "/.a.fs.new", "done");
    std::filesystem::last_write_time(dir + "/.a.fs.new", std::filesystem::file_time_type::clock::now() -
                                                             std::chrono::seconds(10));
    std::filesystem::rename(dir + "/.a.fs.new", dir + "/a.fs");
    EXPECT_EQ(watcher.poll(1000), (Paths{dir + "/a.fs"}));
    // Written with a time ahead of the clock: the events decide.
    writeFile(dir + "/b.fs", "ahead");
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
    EXPECT_NE(log.lines[0].find("/nothing for changes: No such file or directory"), std::string::npos)
        << log.lines[0];
}

TEST(ReloadOnSaveTest, NothingIsWatchedOutsideDeveloperMode) {
    DemoSystem& system = DemoSystem::instance();
    system.setDeveloperMode(false);
    EXPECT_FALSE(startReloadOnSave());
    EXPECT_FALSE(isReloadOnSaveActive());
    system.setDeveloperMode(true);
}
