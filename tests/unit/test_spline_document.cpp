// SplineDocument without GL or GUI: reading a spline file, edits and undo, saving, the
// questions before replacing a file it did not read or that changed on disk, following a
// file changed on disk, and the previous file kept by a save that drops most points.

#include "TestSupport.h"
#include "math/SplineDocument.h"
#include "math/SplineHistory.h"
#include "math/SplineManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include <sys/stat.h>
#ifdef _WIN32
#include <windows.h>
#endif

using namespace democore;
using namespace testsupport;
namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A spline file of `count` points 100 ms apart, values alternating 0 and 1.
std::string fileWithPoints(const std::string& name, int count, int type = 1) {
    std::ostringstream out;
    out << "name = " << name << "\npoints = " << count << "\ntype = " << type
        << "\nstiffness = 0\ntension = 0\nbias = 0\n";
    for (int i = 0; i < count; ++i)
        out << "controlpoint " << i << " = " << i * 100 << " " << (i % 2) << " false -1\n";
    return out.str();
}

std::string points(int count) {
    return std::to_string(count) + (count == 1 ? " point" : " points");
}

// The file's inode (on Windows its file index, which the C library leaves out of stat):
// a save writes a new file and renames it over the old one.
#ifdef _WIN32
uint64_t inodeOf(const std::string& path) {
    const HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(file, &info) != 0;
    CloseHandle(file);
    return ok ? (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow : 0;
}
#else
ino_t inodeOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}
#endif

class SplineDocumentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = scratchDir("spline_document") + "/splines/";
        fs::remove_all(dir);
        fs::create_directories(dir);
        SplineManager::instance().setDirectory(dir);
    }
    void TearDown() override { SplineManager::instance().setDirectory("data/splines/"); }
    std::string fileOf(const std::string& name) const { return dir + name + ".txt"; }
    // A document over a fresh spline named `name`.
    SplineDocument& open(const std::string& name) {
        spline = Spline();
        spline.setName(name);
        document.emplace(spline);
        return *document;
    }

    std::string dir;
    Spline spline;
    std::optional<SplineDocument> document;
    LogCapture log;
};

TEST_F(SplineDocumentTest, ReadsKindValuesAndPointsOrNothing) {
    writeFile(fileOf("wave"), "name = wave\npoints = 3\ntype = 5\nstiffness = 0.5\ntension = 0.25\nbias = -2\n"
                              "controlpoint 0 = 0 0.1 false -1\ncontrolpoint 1 = 500 0.3 true 2\n"
                              "controlpoint 2 = 500 0.9 true 1\n");
    SplineDocument& doc = open("wave");
    ASSERT_EQ(doc.read(), SplineDocument::ReadResult::Read);
    EXPECT_EQ(spline.pointCount(), 3);
    EXPECT_EQ(spline.getType(), 5u);
    EXPECT_EQ(spline.getStiffness(), 0.5f);
    EXPECT_EQ(spline.getTension(), 0.25f);
    EXPECT_EQ(spline.getBias(), -2.0f);
    EXPECT_EQ(spline.validPartner(1), 2);
    EXPECT_EQ(spline.getName(), "wave");
    EXPECT_FALSE(doc.isUnsaved());
    EXPECT_EQ(doc.diskState(), SplineDocument::DiskState::Same);
    EXPECT_EQ(doc.knownText(), readFile(fileOf("wave")));
    EXPECT_EQ(log.count("loadspline file " + fileOf("wave")), 1);

    // No file, or a name that cannot be one: the spline stays as it is.
    const struct {
        const char* name;
        SplineDocument::ReadResult result;
    } cases[] = {{"missing", SplineDocument::ReadResult::NoFile}, {"../wave", SplineDocument::ReadResult::Failed},
                 {"", SplineDocument::ReadResult::Failed}};
    for (const auto& c : cases) {
        SplineDocument& other = open(c.name);
        spline.addPoint(10, 0.5f);
        const SplineState before = SplineState::of(spline);
        EXPECT_EQ(other.read(), c.result) << c.name;
        EXPECT_TRUE(SplineState::of(spline) == before) << c.name;
        EXPECT_FALSE(other.knownText().has_value()) << c.name;
    }
}

// Read and saved unchanged, a file in the format the editor writes comes back byte for
// byte: the shipped spline, a split pair, an empty spline.
TEST_F(SplineDocumentTest, ReadAndSavedUnchangedGivesTheSameBytes) {
    const std::string shipped = readFile(std::string(TEST_SOURCE_DIR) + "/data/splines/testispline.txt");
    ASSERT_NE(shipped.find("points = 139\n"), std::string::npos);
    const std::string texts[] = {
        shipped,
        "name = pair\npoints = 2\ntype = 4\nstiffness = 1.5\ntension = 0\nbias = 0\n"
        "controlpoint 0 = 250 0.25 true 1\ncontrolpoint 1 = 250 0.75 true 0\n",
        "name = none\npoints = 0\ntype = 1\nstiffness = 0\ntension = 0\nbias = 0\n",
    };
    for (const std::string& text : texts) {
        const std::string name = text.substr(7, text.find('\n') - 7);
        writeFile(fileOf(name), text);
        SplineDocument& doc = open(name);
        ASSERT_EQ(doc.read(), SplineDocument::ReadResult::Read) << name;
        ASSERT_EQ(doc.save(), SplineDocument::SaveResult::Saved) << name;
        EXPECT_EQ(readFile(fileOf(name)), text) << name;
    }
}

// The shipped spline: a point added and saved gives 140 points; undo and save give the
// shipped bytes again. Every save writes, also one with nothing changed since the last.
TEST_F(SplineDocumentTest, EditUndoAndEverySaveWrites) {
    const std::string shipped = readFile(std::string(TEST_SOURCE_DIR) + "/data/splines/testispline.txt");
    writeFile(fileOf("testispline"), shipped);
    SplineDocument& doc = open("testispline");
    ASSERT_EQ(doc.read(), SplineDocument::ReadResult::Read);
    ASSERT_EQ(spline.pointCount(), 139);

    doc.beginEdit();
    spline.addPoint(4800, 0.5f);
    EXPECT_TRUE(doc.isUnsaved());
    ASSERT_EQ(doc.save(), SplineDocument::SaveResult::Saved);
    EXPECT_FALSE(doc.isUnsaved());
    const std::string added = readFile(fileOf("testispline"));
    EXPECT_NE(added.find("points = 140\n"), std::string::npos);
    EXPECT_NE(added.find("controlpoint 3 = 4800 0.5 false -1\n"), std::string::npos);

    auto last = inodeOf(fileOf("testispline"));
    ASSERT_EQ(doc.save(), SplineDocument::SaveResult::Saved); // nothing changed: written again
    EXPECT_NE(inodeOf(fileOf("testispline")), last);
    EXPECT_EQ(readFile(fileOf("testispline")), added);

    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(spline.pointCount(), 139);
    EXPECT_TRUE(doc.isUnsaved());
    last = inodeOf(fileOf("testispline"));
    ASSERT_EQ(doc.save(), SplineDocument::SaveResult::Saved);
    EXPECT_NE(inodeOf(fileOf("testispline")), last);
    EXPECT_EQ(readFile(fileOf("testispline")), shipped);
    EXPECT_FALSE(fs::exists(fileOf("testispline") + ".previous")); // one point less is no loss
}

// A save asks (writes nothing) over a file it did not read under the spline's name, or one
// changed on disk since; `replace` writes it anyway. A file touched with the same bytes,
// or removed, is no reason to ask.
TEST_F(SplineDocumentTest, SaveAsksBeforeReplacingAFileItDidNotReadOrThatChanged) {
    using Disk = SplineDocument::DiskState;
    const std::string original = fileWithPoints("s", 4);
    const struct {
        const char* what;
        bool readFirst;
        const char* renameTo; // saved under another name whose file exists
        bool changeBytes;
        bool touch;
        bool remove;
        Disk state;
    } cases[] = {
        {"never read", false, nullptr, false, false, false, Disk::NotRead},
        {"changed on disk", true, nullptr, true, false, false, Disk::Changed},
        {"renamed over another file", true, "other", false, false, false, Disk::NotRead},
        {"touched, same bytes", true, nullptr, false, true, false, Disk::Same},
        {"removed", true, nullptr, false, false, true, Disk::NoFile},
    };
    for (const auto& c : cases) {
        writeFile(fileOf("s"), original);
        writeFile(fileOf("other"), fileWithPoints("other", 2));
        SplineDocument& doc = open("s");
        if (c.readFirst) { ASSERT_EQ(doc.read(), SplineDocument::ReadResult::Read) << c.what; }
        doc.beginEdit();
        spline.addPoint(1000, 0.5f);
        if (c.renameTo != nullptr) spline.setName(c.renameTo);
        const std::string target = fileOf(spline.getName());
        // Another program writes the file (another size and time) or only touches it.
        const auto later = fs::last_write_time(fileOf("s")) + std::chrono::seconds(2);
        if (c.changeBytes) writeFile(fileOf("s"), fileWithPoints("s", 6));
        if (c.touch) fs::last_write_time(fileOf("s"), later);
        if (c.remove) fs::remove(fileOf("s"));
        const std::string before = readFile(target);

        EXPECT_EQ(doc.diskState(), c.state) << c.what;
        const bool asks = c.state == Disk::NotRead || c.state == Disk::Changed;
        ASSERT_EQ(doc.save(), asks ? SplineDocument::SaveResult::NeedsQuestion : SplineDocument::SaveResult::Saved)
            << c.what;
        if (asks) {
            EXPECT_EQ(readFile(target), before) << c.what;
            EXPECT_TRUE(doc.isUnsaved()) << c.what;
            ASSERT_EQ(doc.save(true), SplineDocument::SaveResult::Saved) << c.what;
        }
        EXPECT_NE(readFile(target).find(" = 1000 0.5 false -1\n"), std::string::npos) << c.what;
        EXPECT_EQ(doc.diskState(), Disk::Same) << c.what;
        EXPECT_FALSE(doc.isUnsaved()) << c.what;
        EXPECT_EQ(doc.save(), SplineDocument::SaveResult::Saved) << c.what; // now its own file
    }
}

// A file changed on disk is read again when nothing is unsaved (one undo step back to what
// was shown); with unsaved changes it stays as edited and a save asks.
TEST_F(SplineDocumentTest, FollowsAFileChangedOnDiskUnlessUnsaved) {
    for (const bool unsaved : {false, true}) {
        writeFile(fileOf("s"), fileWithPoints("s", 3));
        SplineDocument& doc = open("s");
        ASSERT_EQ(doc.read(), SplineDocument::ReadResult::Read);
        EXPECT_FALSE(doc.followDisk()); // unchanged
        if (unsaved) {
            doc.beginEdit();
            spline.addPoint(5000, 1.0f);
        }
        const SplineState shown = SplineState::of(spline);
        writeFile(fileOf("s"), fileWithPoints("s", 5, 3)); // a git checkout, another program
        EXPECT_EQ(doc.diskState(), SplineDocument::DiskState::Changed) << unsaved;
        if (unsaved) {
            EXPECT_FALSE(doc.followDisk());
            EXPECT_TRUE(SplineState::of(spline) == shown);
            EXPECT_EQ(doc.save(), SplineDocument::SaveResult::NeedsQuestion);
            continue;
        }
        ASSERT_TRUE(doc.followDisk());
        EXPECT_EQ(spline.pointCount(), 5);
        EXPECT_EQ(spline.getType(), 3u);
        EXPECT_FALSE(doc.isUnsaved());
        EXPECT_EQ(doc.diskState(), SplineDocument::DiskState::Same);
        EXPECT_FALSE(doc.followDisk());
        EXPECT_EQ(doc.save(), SplineDocument::SaveResult::Saved);
        ASSERT_TRUE(doc.undo());
        EXPECT_TRUE(SplineState::of(spline) == shown);
    }
}

// A save that leaves fewer than half the file's points keeps that file as NAME.txt.previous
// (one generation) and logs one line with both counts.
TEST_F(SplineDocumentTest, SaveDroppingMostPointsKeepsThePreviousFile) {
    const struct {
        int before, after;
        bool kept;
    } cases[] = {{10, 4, true}, {10, 5, false}, {139, 1, true}, {139, 0, true}, {3, 2, false}, {0, 0, false}};
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.before) + " to " + std::to_string(c.after);
        fs::remove(fileOf("s") + ".previous");
        writeFile(fileOf("s") + ".previous", "an older generation\n");
        const std::string old = writeFile(fileOf("s"), fileWithPoints("s", c.before)), oldText = readFile(old);
        SplineDocument& doc = open("s");
        ASSERT_EQ(doc.read(), SplineDocument::ReadResult::Read) << what;
        doc.beginEdit();
        while (spline.pointCount() > c.after)
            spline.removePoint(spline.pointCount() - 1);
        log.clear();
        ASSERT_EQ(doc.save(), SplineDocument::SaveResult::Saved) << what;
        const std::string line = "spline s: saving " + points(c.after) + " over " + points(c.before) +
                                 ", the previous file kept as " + fileOf("s") + ".previous";
        EXPECT_EQ(log.count(line), c.kept ? 1 : 0) << what;
        EXPECT_EQ(doc.keptPreviousPoints(), c.kept ? c.before : -1) << what;
        EXPECT_EQ(readFile(fileOf("s") + ".previous"), c.kept ? oldText : "an older generation\n") << what;
        EXPECT_NE(readFile(fileOf("s")).find("points = " + std::to_string(c.after) + "\n"), std::string::npos) << what;
    }
}

} // namespace
