/*
 * Checks the helpers that list folders, read and write text files and split or lower-case strings,
 * working on real files in a scratch directory named for each test. The helpers fill vectors
 * passed in by the caller, and the tests pin how: a listing replaces what the vector held, while
 * reading lines and splitting words append to it. Several vectors therefore start with a marker
 * entry. Paths given in another case must still reach the file under its name on disk, for reading
 * as for writing.
 */
#include "base/FileHelpers.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace democore;
using testsupport::writeFile;
using Lines = std::vector<std::string>;

namespace {
// Binary mode keeps line ends as they are on disk, so comparisons see the exact bytes. A file that
// cannot be opened gives an empty string.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}
} // namespace

TEST(FileHelpersTest, ListDirectorySkipsDirectoriesAndLowersNames) {
    const std::string dir = testsupport::scratchDir("list_basic");
    std::filesystem::create_directories(dir + "/sub.png");
    writeFile(dir + "/b.jpg", "");
    writeFile(dir + "/A.PNG", "");
    // The marker must be gone after the call: a listing clears the vector first.
    Lines out = {"stale"};
    listDirectory(dir + "/", out, true);
    // Directory iteration has no fixed order, so the exact sequence expected here relies on the
    // helper sorting its result.
    EXPECT_EQ(out, (Lines{"a.png", "b.jpg"}));

    // Backslashes count as separators; a missing directory lists nothing.
    listDirectory(dir + "\\", out, true);
    EXPECT_EQ(out, (Lines{"a.png", "b.jpg"}));
    listDirectory(dir + "/missing/", out, true);
    EXPECT_TRUE(out.empty());
    listDirectory(dir + "/", out, false); // no name part: no match
    EXPECT_TRUE(out.empty());
}

TEST(FileHelpersTest, ListDirectoryPatterns) {
    const std::string dir = testsupport::scratchDir("list_glob");
    for (const char* name : {"x.vsh", "a.vs", "B.VS", "a.fs", "vs.txt"})
        writeFile(dir + "/" + name, "");
    struct Case {
        std::string pattern;
        bool appendStar;
        Lines expected;
    };
    // The flag adds a star to the end of the pattern: "*.vs" becomes "*.vs*" and also takes x.vsh,
    // which the same pattern without it leaves out. Matching ignores case, "?" stands for one
    // character, and vs.txt never matches "*.vs" because it has no ".vs" in it.
    const Case cases[] = {
        {"/*.vs", true, {"a.vs", "b.vs", "x.vsh"}},
        {"/*.vs", false, {"a.vs", "b.vs"}},
        {"/*.FS", true, {"a.fs"}},
        {"/?.vs", false, {"a.vs", "b.vs"}},
        {"/vs*", false, {"vs.txt"}},
    };
    Lines out;
    for (const Case& c : cases) {
        listDirectory(dir + c.pattern, out, c.appendStar);
        EXPECT_EQ(out, c.expected) << c.pattern;
    }
}

TEST(FileHelpersTest, ListingsSkipHiddenFilesAndEditorLeftovers) {
    // What an editor leaves beside an open shader or picture: its swap files, its backup,
    // and hidden files of any kind. The shader pairs still pair up.
    const std::string dir = testsupport::scratchDir("list_leftovers");
    for (const char* name : {"plasma.vs", "plasma.fs", ".plasma.vs.swp", ".plasma.fs.swo", "plasma.vs~",
                             "plasma.fs.SWP", ".hidden.vs", "blur.fs.swo", "a.png", "a.png~", ".a.png"})
        writeFile(dir + "/" + name, "");
    struct Case {
        std::string pattern;
        Lines expected;
    };
    // With the star appended, "*.vs*" would also fit "plasma.vs~" and ".plasma.vs.swp", so it is
    // the leftover filter and not the pattern that must drop them.
    const Case cases[] = {
        {"/*.vs", {"plasma.vs"}},
        {"/*.fs", {"plasma.fs"}},
        {"/", {"a.png", "plasma.fs", "plasma.vs"}},
    };
    Lines out;
    for (const Case& c : cases) {
        listDirectory(dir + c.pattern, out, true);
        EXPECT_EQ(out, c.expected) << c.pattern;
    }
    struct Name {
        const char* name;
        bool leftover;
    };
    // The suffix counts only whole and with its dot, in either case: "x.sw" and "swp" are ordinary
    // names. The empty name has no first or last character to look at and must give false.
    for (const Name& n : {Name{".x", true}, Name{"x~", true}, Name{"x.swp", true}, Name{"x.SWO", true},
                          Name{"x.sw", false}, Name{"swp", false}, Name{"x.vs", false}, Name{"", false}})
        EXPECT_EQ(isEditorLeftover(n.name), n.leftover) << n.name;
}

TEST(FileHelpersTest, ReadLinesSplitsOnEveryLineFeed) {
    const std::string dir = testsupport::scratchDir("read_lines");
    struct Case {
        std::string text;
        bool lowerCase;
        Lines expected;
    };
    // The number of lines is the number of line feeds plus one, so "a\nb\n" gives a third, empty
    // line and an empty file gives one empty line. A carriage return before the line feed is not
    // part of the line.
    const Case cases[] = {
        {"a\nb\n", false, {"a", "b", ""}},
        {"a\nb", false, {"a", "b"}},
        {"", false, {""}},
        {"One\r\nTWO\r\n", true, {"one", "two", ""}},
        {"Mixed Case", false, {"Mixed Case"}},
    };
    for (const Case& c : cases) {
        writeFile(dir + "/f.txt", c.text);
        Lines out = {"kept"};
        EXPECT_TRUE(readLines(dir + "/f.txt", out, c.lowerCase));
        Lines expected = {"kept"};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(out, expected) << c.text;
    }
}

TEST(FileHelpersTest, ReadLinesFailureLogsAndLeavesOutput) {
    testsupport::LogCapture log;
    const std::string dir = testsupport::scratchDir("read_missing");
    Lines out = {"x"};
    EXPECT_FALSE(readLines(dir + "/nope.txt", out, false));
    // On some systems a stream opens a directory without error and fails only at the first read,
    // so a successful open alone proves nothing.
    EXPECT_FALSE(readLines(dir, out, false)); // a directory is no text file
    // A failed read adds nothing and keeps what the caller had.
    EXPECT_EQ(out, Lines{"x"});
    EXPECT_EQ(log.lines, (Lines{"Could not open file " + dir + "/nope.txtfor reading",
                                "Could not open file " + dir + "for reading"}));
}

TEST(FileHelpersTest, RegisteredLowerCaseNamesOpenRealFiles) {
    const std::string dir = testsupport::scratchDir("case_open");
    writeFile(dir + "/Sub/Photo_01.JPG", "real");
#ifdef _WIN32
    // Windows's own names are case-insensitive: the name given opens the real file as it is.
    EXPECT_TRUE(std::filesystem::equivalent(resolvePath(dir + "/sub/photo_01.jpg"), dir + "/Sub/Photo_01.JPG"));
#else
    // Where names are case-sensitive, both the folder and the file part come back in their
    // spelling on disk.
    EXPECT_EQ(resolvePath(dir + "/sub/photo_01.jpg"), dir + "/Sub/Photo_01.JPG");
#endif
    EXPECT_EQ(resolvePath(dir + "/Sub/Photo_01.JPG"), dir + "/Sub/Photo_01.JPG");
    // With no matching file the path comes back unchanged: even "sub" is not corrected to the
    // existing "Sub".
    EXPECT_EQ(resolvePath(dir + "/sub/other.jpg"), dir + "/sub/other.jpg");
    Lines out;
    EXPECT_TRUE(readLines(dir + "/sub/photo_01.jpg", out, false));
    EXPECT_EQ(out, Lines{"real"});
}

TEST(FileHelpersTest, SplitWordsAndWriteLines) {
    Lines words = {"first"};
    // Runs of spaces, tabs and line feeds count as one separator, and those at either end yield no
    // empty words.
    splitWords("  hello\t   world \n", words);
    EXPECT_EQ(words, (Lines{"first", "hello", "world"}));
    splitWords(" \t ", words);
    EXPECT_EQ(words.size(), 3u);

    const std::string dir = testsupport::scratchDir("write_lines");
    // The old text is longer than the new, so a write that did not truncate would leave a tail for
    // the comparison to catch.
    writeFile(dir + "/Spline.txt", "old contents that are longer\n");
    EXPECT_TRUE(writeLines(dir + "/spline.txt", {"a", "b"}));
    EXPECT_EQ(readAll(dir + "/Spline.txt"), "a\nb\n");
    // No second file beside it: the folder holds the one file under its own name.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, (std::vector<std::string>{"Spline.txt"}));
    // Writing does not create a missing folder; it reports failure.
    EXPECT_FALSE(writeLines(dir + "/missing/x.txt", {"a"}));
    // Only A to Z change; the bytes of a non-ASCII letter pass through untouched.
    EXPECT_EQ(toLowerAscii("AbC-Ä"), "abc-Ä");
}
