// Sync tracks as a demo maker keys them: interpolation, the beat grid, the track files
// the editor's save writes, and the editor's byte stream however TCP cuts it.

#include "DemoFixture.h"
#include "TestSupport.h"
#include "script/ParamStore.h"
#include "script/ScriptLoader.h"
#include "sync/SyncProtocol.h"
#include "sync/SyncTrack.h"
#include "sync/SyncTracks.h"
#include "sync/TrackFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>

using namespace democore;

namespace {

// Every read between the two keys comes out as 1 + 2 * f(t), with t = row / 8, so a test can state
// f(t) by hand. Only the first key carries the type under test: the key that starts a stretch
// decides how it is crossed, and the last key's own type never shows in a value.
SyncTrack twoKeys(uint8_t type) {
    SyncTrack track("t");
    track.setKey({0, 1.0f, type});
    track.setKey({8, 3.0f, SyncKeyStep});
    return track;
}

} // namespace

TEST(SyncTrackTest, FourKindsBetweenTwoKeysAndTheEnds) {
    struct Case {
        uint8_t type;
        float atRow2; // t = 0.25
        float atRow6; // t = 0.75
    };
    // Each pair is 1 + 2 * f(t) at t = 0.25 and 0.75. Step holds f at 0, linear is t, smooth is t
    // * t * (3 - 2t), so 0.0625 * 2.5 = 0.15625, and ramp is t * t, so 0.0625 and 0.5625.
    const Case cases[] = {
        {SyncKeyStep, 1.0f, 1.0f},
        {SyncKeyLinear, 1.5f, 2.5f},
        {SyncKeySmooth, 1.0f + 2.0f * 0.15625f, 1.0f + 2.0f * 0.84375f},
        {SyncKeyRamp, 1.0f + 2.0f * 0.0625f, 1.0f + 2.0f * 0.5625f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.type));
        const SyncTrack track = twoKeys(c.type);
        EXPECT_FLOAT_EQ(track.valueAt(-100.0), 1.0f); // before the first key: the first key's value
        EXPECT_FLOAT_EQ(track.valueAt(0.0), 1.0f);
        EXPECT_FLOAT_EQ(track.valueAt(2.0), c.atRow2);
        EXPECT_FLOAT_EQ(track.valueAt(6.0), c.atRow6);
        EXPECT_FLOAT_EQ(track.valueAt(8.0), 3.0f);
        EXPECT_FLOAT_EQ(track.valueAt(1e9), 3.0f); // after the last: the last key's value
    }
    // Fractional rows interpolate.
    EXPECT_FLOAT_EQ(twoKeys(SyncKeyLinear).valueAt(0.5), 1.125f);
    // A track without keys reads as exactly 0 on any row, not as an error. Callers that have a
    // value of their own to fall back on must therefore ask hasKeys() first, since 0 is also a
    // legal key value.
    EXPECT_EQ(SyncTrack("empty").valueAt(3.0), 0.0f);
}

TEST(SyncTrackTest, SetReplacesOnTheSameRowAndDeleteIgnoresEmptyRows) {
    SyncTrack track("t");
    track.setKey({10, 1.0f, SyncKeyLinear});
    track.setKey({0, 5.0f, SyncKeyStep});
    // Row 10 already holds a key, so this one takes its place, value and type together. The list
    // stays at two keys, in row order although row 10 was set before row 0.
    track.setKey({10, 2.0f, SyncKeyRamp});
    ASSERT_EQ(track.keys().size(), 2u);
    EXPECT_EQ(track.keys()[0], (SyncKey{0, 5.0f, SyncKeyStep}));
    EXPECT_EQ(track.keys()[1], (SyncKey{10, 2.0f, SyncKeyRamp}));
    // The result tells whether a key stood on exactly that row. Row 5 lies between two keys but
    // holds none, so nothing changes.
    EXPECT_FALSE(track.deleteKey(5));
    EXPECT_TRUE(track.deleteKey(0));
    // With row 0 gone, the key on row 10 is the first one, and its value now reaches back over all
    // the rows before it.
    EXPECT_FLOAT_EQ(track.valueAt(0.0), 2.0f);
    EXPECT_TRUE(track.deleteKey(10));
    EXPECT_FALSE(track.hasKeys());
}

TEST(SyncTrackTest, GatheredEditsLeaveWhatOneByOneWould) {
    // Each round: keys already there, then a batch of sets and deletes over a few tracks,
    // rows often repeated within the batch; the batch must leave each track as setKey and
    // deleteKey one by one leave its twin.
    struct Pattern {
        const char* what;
        int32_t rows;   // rows drawn from 0 .. rows - 1
        // Drawn as random() % deletes == 0, so 3 gives about one delete in three changes and 1
        // makes every change a delete. 0 means no deletes and is tested for before the division.
        int deletes;    // one change in `deletes` is a delete
        int existing;   // keys before the batch
        int changes;    // changes in the batch
        bool downwards; // rows ever lower, each in front of all the others
    };
    // The downwards patterns may leave `rows` at 0 because their rows are computed from the loop
    // counters and the modulo is not evaluated. A pattern that is not downwards needs `rows` of at
    // least 1.
    const Pattern patterns[] = {
        {"ever lower rows onto an empty track", 0, 0, 0, 5000, true},
        {"ever lower rows in front of keys", 0, 0, 300, 2000, true},
        {"many changes on few rows", 12, 3, 6, 400, false},
        {"spread sets and deletes", 100000, 4, 2000, 3000, false},
        {"deletes only", 50, 1, 40, 100, false},
    };
    // A fixed seed repeats the same changes on every run, so a failure can be reproduced. The
    // patterns share the one generator: changing or reordering a pattern changes the draws of
    // those after it.
    std::mt19937 random(7);
    for (const Pattern& p : patterns) {
        SCOPED_TRACE(p.what);
        // `batched` takes the changes through SyncKeyEdits and `single` takes them directly. Both
        // lists are filled before the first edit is gathered, so no track moves in memory while
        // edits that refer to it are waiting.
        std::vector<SyncTrack> batched, single;
        for (int t = 0; t < 3; ++t) {
            batched.emplace_back("t" + std::to_string(t));
            single.emplace_back("t" + std::to_string(t));
        }
        for (int t = 0; t < 3; ++t)
            for (int i = 0; i < p.existing; ++i) {
                // In the downwards patterns these keys start at row 1000000, far above the batch's
                // highest row of 5000, so each new key belongs in front of them. With random rows
                // some draws repeat, so a track may start with fewer than `existing` keys.
                const SyncKey key{p.downwards ? 1000000 + i : static_cast<int32_t>(random() % p.rows),
                                  static_cast<float>(i), static_cast<uint8_t>(i % 4)};
                batched[t].setKey(key);
                single[t].setKey(key);
            }
        SyncKeyEdits edits;
        for (int i = 0; i < p.changes; ++i) {
            const size_t t = random() % 3;
            // Downwards, the rows run from `changes` to 1, for example 5000 to 1, spread over the
            // three tracks. No row comes twice, and each is lower than all those gathered before
            // it.
            const int32_t row = p.downwards ? p.changes - i : static_cast<int32_t>(random() % p.rows);
            if (p.deletes > 0 && static_cast<int>(random() % p.deletes) == 0) {
                edits.deleteKey(batched[t], row);
                single[t].deleteKey(row);
            } else {
                // The key is drawn once and given to both sides; drawing it twice would make the
                // twins differ. Values are multiples of 1/8, which a float holds exactly, so the
                // final comparison can be exact.
                const SyncKey key{row, static_cast<float>(random() % 1000) / 8.0f,
                                  static_cast<uint8_t>(random() % 4)};
                edits.setKey(batched[t], key);
                single[t].setKey(key);
            }
        }
        // Every change counts, also one that a later change to the same row overrides. The 400
        // changes on 12 rows touch at most 36 places on three tracks, and the size is still 400.
        EXPECT_EQ(edits.size(), static_cast<size_t>(p.changes));
        // No track is passed here: each edit was gathered together with its track. Applying also
        // empties the batch, so the same object can gather the next one.
        edits.apply();
        EXPECT_TRUE(edits.empty());
        for (int t = 0; t < 3; ++t)
            EXPECT_EQ(batched[t].keys(), single[t].keys()) << "track " << t;
    }
}

TEST(SyncTrackTest, RowsFollowTheBeatGrid) {
    SyncTiming timing; // 120 BPM, 8 rows a beat: 16 rows a second
    EXPECT_DOUBLE_EQ(timing.rowAt(0), 0.0);
    EXPECT_DOUBLE_EQ(timing.rowAt(1000), 16.0);
    EXPECT_DOUBLE_EQ(timing.rowAt(500), 8.0);
    // Rows are fractional: 31 ms * 16 rows / 1000 = 0.496. Rounding here would make values between
    // keys move in steps.
    EXPECT_DOUBLE_EQ(timing.rowAt(31), 0.496);
    EXPECT_EQ(timing.msAtRow(16), 1000);
    EXPECT_EQ(timing.msAtRow(1), 63);                                             // 62.5 rounds up
    // At 16 rows a second this row lies about 268 million seconds in, far beyond what an int32_t
    // of milliseconds holds. The result stops at the largest time instead of overflowing.
    EXPECT_EQ(timing.msAtRow(4294967295.0), std::numeric_limits<int32_t>::max()); // past the clock's range

    timing.bpm = 150;
    timing.rowsPerBeat = 4; // 10 rows a second
    EXPECT_DOUBLE_EQ(timing.rowAt(2500), 25.0);
    EXPECT_EQ(timing.msAtRow(25), 2500);
    // The other end is held too: a row before the start gives the time 0, never a negative one.
    EXPECT_EQ(timing.msAtRow(-3), 0);
}

TEST(SyncTrackTest, TheTimeOfASeekToARowReadsBackAsThatRow) {
    // msAtRow rounds to the nearest millisecond, so a row may start a fraction of a
    // millisecond early; the whole row of that time is still the row, and the millisecond
    // before the next row's is on it too.
    const SyncTiming timings[] = {{120, 8}, {90, 8}, {150, 4}, {133.7, 3}, {97, 16}, {3000, 8}, {7400, 8}};
    // The grids run from 12 rows a second (90 BPM, 8 rows) to about 987 (7400 BPM, 8 rows), where
    // a row lasts 1.0135 ms. A row shorter than a millisecond could share its time with the next
    // one, and no time could then read back as both.
    for (const SyncTiming& timing : timings) {
        SCOPED_TRACE(std::to_string(timing.bpm) + " BPM, " + std::to_string(timing.rowsPerBeat) +
                     " rows a beat");
        for (int32_t row = 0; row < 20000; ++row) {
            const int32_t at = timing.msAtRow(row);
            const int32_t next = timing.msAtRow(row + 1);
            // ASSERT rather than EXPECT ends the test at the first wrong row, which keeps one
            // mistake from printing thousands of failures.
            ASSERT_EQ(timing.wholeRowAt(at), row) << "at " << at << " ms";
            ASSERT_EQ(timing.wholeRowAt(next - 1), row) << "at " << next - 1 << " ms";
        }
    }
    const SyncTiming slow{90, 8};
    EXPECT_EQ(slow.msAtRow(1), 83);             // 83.33
    // A plain floor of rowAt would put the sought time on row 0, one row before the one asked for.
    // This is the case wholeRowAt exists for: it counts a row as reached from its rounded
    // millisecond on.
    EXPECT_EQ(std::floor(slow.rowAt(83)), 0.0); // 0.996
    EXPECT_EQ(slow.wholeRowAt(83), 1.0);
    // 2147483647 ms * 16 / 1000 = 34359738.35. The next row would start at 2147483687.5 ms, a time
    // msAtRow cuts back to this same millisecond, and it must still not count as reached.
    EXPECT_EQ(SyncTiming().wholeRowAt(std::numeric_limits<int32_t>::max()), 34359738.0); // the clock's top
}

TEST(TrackFileTest, TwoKeysHaveTheseBytesAndComeBack) {
    const std::vector<SyncKey> keys = {{0, 1.0f, SyncKeyLinear}, {16, -2.5f, SyncKeySmooth}};
    // The layout is a 4-byte count, then 9 bytes a key: row, float bits and type, with the low
    // byte first. Two keys make 4 + 2 * 9 = 22 bytes. Spelling them out catches a change made to
    // writer and reader alike, which a round trip would let through; files already on disk depend
    // on this layout.
    const std::vector<uint8_t> golden = {
        0x02, 0x00, 0x00, 0x00,                               // two keys
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x01, // row 0, 1.0, linear
        0x10, 0x00, 0x00, 0x00, 0x00, 0x00, 0x20, 0xC0, 0x02, // row 16, -2.5, smooth
    };
    EXPECT_EQ(encodeTrackFile(keys), golden);

    const std::string dir = testsupport::scratchDir("tracks");
    std::string why;
    ASSERT_TRUE(writeTrackFile(dir, "orvi:scrollerspeed", keys, why)) << why;
    const std::string path = dir + "/orvi-3Ascrollerspeed.track";
    {
        // Closed before the file is written again: Windows replaces no file a reader holds.
        std::ifstream in(path, std::ios::binary);
        const std::vector<uint8_t> onDisk((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(onDisk, golden);
    }
    // The new content goes through a ".tmp" name beside the file, and a write that succeeded
    // leaves none behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    std::vector<SyncKey> back;
    ASSERT_TRUE(readTrackFile(path, back, why)) << why;
    EXPECT_EQ(back, keys);

    // Written again with one key: the file is replaced whole.
    ASSERT_TRUE(writeTrackFile(dir, "orvi:scrollerspeed", {keys[1]}, why)) << why;
    // `back` still holds the two keys of the first read, so this also shows that reading replaces
    // the caller's list and does not add to it.
    ASSERT_TRUE(readTrackFile(path, back, why)) << why;
    EXPECT_EQ(back, std::vector<SyncKey>{keys[1]});
}

namespace {

// A file that is missing or cannot be opened comes back as no bytes. The callers compare with
// encoded tracks, which have at least the 4-byte count, so a missing file fails the comparison.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream closes when the function returns, so the bytes are
// there for the next reader.
void putBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

// The previous file is kept when replacing it would lose something: it holds keys that differ from
// the new ones, or it cannot be read as a track. A file without keys, or with the very same keys,
// is replaced without a backup, and then an older backup must survive.
TEST(TrackFileTest, AReplacedFileHoldingKeysIsKeptAsItsBackup) {
    const std::vector<SyncKey> three = {
        {0, 1.0f, SyncKeyLinear}, {8, 2.0f, SyncKeyStep}, {16, 3.0f, SyncKeyRamp}};
    const std::vector<SyncKey> two = {{4, 5.0f, SyncKeySmooth}, {12, 6.0f, SyncKeyStep}};
    // The count says three keys, which need 4 + 3 * 9 = 31 bytes, but there are 6. Since nobody
    // can tell what it held, it is kept like a file with keys.
    const std::vector<uint8_t> damaged = {3, 0, 0, 0, 1, 2};
    const struct {
        const char* what;
        bool before;                   // a file is there before the write
        std::vector<uint8_t> previous; // its bytes
        std::vector<SyncKey> keys;     // what is written
        bool kept;
        int previousKeys; // the kept file's count (-1: not a readable track)
    } cases[] = {
        {"no file before", false, {}, three, false, -1},
        {"empty over empty", true, encodeTrackFile({}), {}, false, -1},
        {"keys over empty", true, encodeTrackFile({}), three, false, -1},
        {"empty over keys", true, encodeTrackFile(three), {}, true, 3},
        {"other keys over keys", true, encodeTrackFile(three), two, true, 3},
        {"the same keys again", true, encodeTrackFile(two), two, false, -1},
        {"keys over a damaged file", true, damaged, two, true, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string dir = testsupport::scratchDir("backups");
        const std::string path = dir + "/cam-3Ax.track";
        const std::string backup = path + ".bak";
        // An older backup: replaced when the previous file is kept, untouched otherwise.
        const std::vector<uint8_t> older = encodeTrackFile({{99, 9.0f, SyncKeyStep}});
        // With a backup already in place, the check below can tell "left alone" from "written
        // again", which a missing file could not show.
        putBytes(backup, older);
        if (c.before) putBytes(path, c.previous);
        std::string why;
        TrackFileReplacement replaced;
        ASSERT_TRUE(writeTrackFile(dir, "cam:x", c.keys, why, &replaced)) << why;
        EXPECT_EQ(fileBytes(path), encodeTrackFile(c.keys));
        EXPECT_EQ(replaced.keptPrevious, c.kept);
        // The count describes the kept file, so it is compared only when there is one.
        if (c.kept) {
            EXPECT_EQ(replaced.previousKeys, c.previousKeys);
        }
        // The backup is the previous file byte for byte, damaged or not, and not an encoding of
        // the keys read from it.
        EXPECT_EQ(fileBytes(backup), c.kept ? c.previous : older);
        EXPECT_EQ(replaced.backupPath, c.kept ? backup : std::string());
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        EXPECT_FALSE(std::filesystem::exists(backup + ".tmp"));
    }
}

TEST(TrackFileTest, DamagedFilesAreRefusedWithAReason) {
    // encodeTrackFile writes what it is given without checking it, which is how the cases below
    // get a type of 4, a NaN and a repeated row into otherwise well-formed files.
    auto bytes = [](std::vector<SyncKey> keys) { return encodeTrackFile(keys); };
    std::vector<uint8_t> cut = bytes({{0, 1.0f, 0}});
    cut.pop_back();
    std::vector<uint8_t> longer = bytes({{0, 1.0f, 0}});
    longer.push_back(0);
    std::vector<uint8_t> badType = bytes({{0, 1.0f, 4}});
    std::vector<uint8_t> nan = bytes({{0, std::numeric_limits<float>::quiet_NaN(), 0}});
    // Rows must rise strictly: the second key on row 5 is refused although it is not lower than
    // the first.
    std::vector<uint8_t> backwards = bytes({{5, 1.0f, 0}, {5, 2.0f, 0}});
    std::vector<uint8_t> negative = {0xFF, 0xFF, 0xFF, 0xFF};
    const struct {
        std::vector<uint8_t> data;
        std::string why;
    } cases[] = {
        {{}, "shorter than its 4-byte key count"},
        {{1, 0}, "shorter than its 4-byte key count"},
        {cut, "1 keys need 13 bytes, the file has 12"},
        {longer, "1 keys need 13 bytes, the file has 14"},
        {badType, "key 0 has type 4, not 0 to 3"},
        {nan, "key 0 has a value that is not a finite number"},
        {backwards, "key 1 is not after the key before it"},
        {negative, "negative key count -1"},
    };
    for (const auto& c : cases) {
        std::vector<SyncKey> keys;
        std::string why;
        EXPECT_FALSE(decodeTrackFile(c.data.data(), c.data.size(), keys, why));
        EXPECT_EQ(why, c.why);
        // A refused file gives no keys at all. In the repeated-row case key 0 is good, and still
        // it must not reach the caller.
        EXPECT_TRUE(keys.empty());
    }
    std::vector<SyncKey> keys;
    std::string why;
    // A count of zero with nothing after it is a valid file: a track without keys, which must read
    // differently from a file of no bytes.
    const std::vector<uint8_t> empty = {0, 0, 0, 0};
    EXPECT_TRUE(decodeTrackFile(empty.data(), empty.size(), keys, why));
    EXPECT_TRUE(keys.empty());
}

// Letters, digits, '.' and '_' stand as they are; any other byte becomes '-' and two hex digits.
// The '-' itself is escaped too (2D), or a name containing it could not be told from an escape.
// Text beyond ASCII goes byte by byte, so the two bytes of \xC3\xA9 give two escapes.
TEST(TrackFileTest, NamesOutsideThePlainSetAreEscapedInUpperCaseHex) {
    const struct {
        std::string name;
        std::string file;
    } cases[] = {
        {"orvi:scrollspeed", "orvi-3Ascrollspeed"},
        {"Cam.x_1", "Cam.x_1"},
        {"a-b c", "a-2Db-20c"},
        {"grp#1/\xC3\xA9", "grp-231-2F-C3-A9"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeTrackName(c.name), c.file);
        EXPECT_EQ(trackFileName(c.name), c.file + ".track");
        std::string back;
        EXPECT_TRUE(decodeTrackName(c.file, back));
        EXPECT_EQ(back, c.name);
    }
    // Not what the writer makes: lower-case hex, cut escapes, escaped plain bytes, blanks.
    for (const char* bad : {"a-3a", "a-3", "a-", "-41", "a b", ""}) {
        std::string back;
        // "-41" would decode to a plain 'A'. Refusing such spellings gives each track name exactly
        // one file name, so two files cannot claim the same track.
        EXPECT_FALSE(decodeTrackName(bad, back)) << bad;
    }
    EXPECT_TRUE(isTrackableName(std::string(249, 'a'))); // 249 + ".track" = 255 bytes
    // One more letter makes 250 + 6 = 256 bytes. It is the escaped length that counts, so 84
    // colons (84 * 3 + 6 = 258) are too many as well.
    EXPECT_FALSE(isTrackableName(std::string(250, 'a')));
    EXPECT_TRUE(isTrackableName(std::string(83, ':'))); // 83 x 3 + 6 = 255 bytes
    EXPECT_FALSE(isTrackableName(std::string(84, ':')));
    EXPECT_FALSE(isTrackableName(""));
}

namespace {

// The editor's side of a session: greeting, then one of each command.
std::vector<uint8_t> editorStream() {
    std::vector<uint8_t> s(kSyncServerGreeting.begin(), kSyncServerGreeting.end());
    s.push_back(SyncCmdSetKey);
    appendBE32(s, 1);
    appendBE32(s, 32);
    uint32_t bits;
    const float v = 0.75f;
    // Copies the float's bit pattern into an integer, so that appendBE32 can send it in the
    // stream's byte order; a cast would convert 0.75 to 0.
    std::memcpy(&bits, &v, 4);
    appendBE32(s, bits);
    s.push_back(SyncKeyRamp);
    s.push_back(SyncCmdDeleteKey);
    appendBE32(s, 0);
    appendBE32(s, 7);
    s.push_back(SyncCmdPause);
    s.push_back(1);
    s.push_back(SyncCmdSetRow);
    // Four different bytes, so a mix-up in their order changes the number. Read correctly it is
    // 16909060, the row expected below.
    appendBE32(s, 0x01020304);
    s.push_back(SyncCmdSaveTracks);
    s.push_back(SyncCmdPause);
    s.push_back(0);
    return s;
}

// Turns a result into one line of text: command, track, row, value, type, pause. All fields are
// printed for every command, so one left over from an earlier message shows up as a difference.
// NeedMore and Bad are dealt with by readInPieces before it calls this.
std::string describe(SyncMessageReader::Result r, const SyncMessage& m) {
    switch (r) {
    case SyncMessageReader::Result::Greeting:
        return "greeting";
    case SyncMessageReader::Result::Message:
        return std::to_string(m.command) + " " + std::to_string(m.track) + " " + std::to_string(m.row) + " " +
               std::to_string(m.value) + " " + std::to_string(m.type) + " " + std::to_string(m.pause);
    default:
        return "?";
    }
}

// Feeds the stream in the given piece sizes (cycled), collecting what comes out.
std::vector<std::string> readInPieces(const std::vector<uint8_t>& stream, const std::vector<size_t>& pieces) {
    SyncMessageReader reader;
    reader.reset();
    std::vector<std::string> out;
    size_t at = 0, piece = 0;
    while (at < stream.size()) {
        // The last piece is cut to what is left. `pieces` must not be empty and needs a size above
        // 0, or the loop would never reach the end of the stream.
        const size_t n = std::min(pieces[piece++ % pieces.size()], stream.size() - at);
        reader.feed(stream.data() + at, n);
        at += n;
        // One message object serves all the messages that come out of a piece, so next() has to
        // clear the fields a command does not use. Otherwise the delete after the set-key message
        // would still carry its 0.75 and type 3.
        SyncMessage m;
        std::string why;
        // A piece may complete several messages or none, so the reader is emptied before more is
        // fed. Asking only once a piece would leave joined messages unread at the end.
        for (;;) {
            const auto r = reader.next(m, why);
            if (r == SyncMessageReader::Result::NeedMore) break;
            if (r == SyncMessageReader::Result::Bad) {
                // A bad stream cannot be picked up again, as nothing marks where the next message
                // starts, so reading ends here with the reason as the last entry.
                out.push_back("bad: " + why);
                return out;
            }
            out.push_back(describe(r, m));
        }
    }
    return out;
}

} // namespace

TEST(SyncMessageReaderTest, SplitAndJoinedReadsGiveTheSameMessages) {
    const std::vector<uint8_t> stream = editorStream();
    // The second entry reads: command 0 (set key), track 1, row 32, value 0.75, type 3 (ramp),
    // pause 0. Fields a command does not carry are 0.
    const std::vector<std::string> expected = {
        "greeting",           "0 1 32 0.750000 3 0",       "1 0 7 0.000000 0 0",
        "4 0 0 0.000000 0 1", "3 0 16909060 0.000000 0 0", "5 0 0 0.000000 0 0",
        "4 0 0 0.000000 0 0",
    };
    EXPECT_EQ(readInPieces(stream, {stream.size()}), expected); // one read holds everything
    EXPECT_EQ(readInPieces(stream, {1}), expected);             // a byte a read
    // The first read stops inside the greeting; the second finishes it and already holds the start
    // of the set-key message.
    EXPECT_EQ(readInPieces(stream, {5, 13, 2}), expected);      // messages cut and joined
    std::mt19937 random(27);
    for (int round = 0; round < 50; ++round) {
        std::vector<size_t> pieces;
        // Sizes from 1 to 20 lie on both sides of the 14 bytes of a set-key message, so the rounds
        // both cut messages and join them.
        for (int i = 0; i < 8; ++i)
            pieces.push_back(1 + random() % 20);
        EXPECT_EQ(readInPieces(stream, pieces), expected);
    }
}

TEST(SyncMessageReaderTest, BadStreamsSayWhy) {
    const std::vector<uint8_t> greeting(kSyncServerGreeting.begin(), kSyncServerGreeting.end());
    auto after = [&](std::vector<uint8_t> tail) {
        std::vector<uint8_t> s = greeting;
        s.insert(s.end(), tail.begin(), tail.end());
        return s;
    };
    // In the set-key cases the tail is a command byte, track, row, value and type. 0x7FC00000 is
    // the bit pattern of a NaN, and row 0x80000000 is 2147483648, one more than an int32_t holds.
    const struct {
        std::vector<uint8_t> stream;
        std::string last;
    } cases[] = {
        {{'h', 'e', 'y'}, "bad: the editor's greeting is not \"hello, demo!\""},
        {after({9}), "bad: unknown command 9"},
        {after({2, 0, 0, 0, 1, 'x'}), "bad: command 2 (GET_TRACK) is the demo's, not the editor's"},
        {after({0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 4}), "bad: key type 4 is not 0 to 3"},
        {after({0, 0, 0, 0, 0, 0, 0, 0, 1, 0x7F, 0xC0, 0, 0, 1}), "bad: a key value is not a finite number"},
        {after({3, 0x80, 0, 0, 0}), "bad: row 2147483648 is out of range"},
    };
    for (const auto& c : cases) {
        // Fed a byte at a time, with only the last entry compared: where the greeting is right, it
        // comes out first and the reason follows it.
        const std::vector<std::string> out = readInPieces(c.stream, {1});
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out.back(), c.last);
    }
    // A wrong first byte is wrong before the rest of the greeting arrives.
    SyncMessageReader reader;
    reader.reset();
    const uint8_t x = 'x';
    reader.feed(&x, 1);
    SyncMessage m;
    std::string why;
    // Bad and not NeedMore: a peer that speaks something else is turned away at once, instead of
    // being waited on for a greeting it may never finish.
    EXPECT_EQ(reader.next(m, why), SyncMessageReader::Result::Bad);
}

TEST(SyncMessageReaderTest, TheDemoAsksForTracksAndSendsRowsInBigEndian) {
    std::vector<uint8_t> out;
    appendGetTrack(out, "orvi:x");
    appendSetRow(out, 0x0A0B0C0D);
    // A track request is command 2, the name's length in four bytes and the name with no
    // terminator; a row is command 3 and four bytes. The high byte goes first here, the reverse of
    // the track files.
    const std::vector<uint8_t> expected = {2,   0,   0,   0, 6,    'o',  'r',  'v',
                                           'i', ':', 'x', 3, 0x0A, 0x0B, 0x0C, 0x0D};
    EXPECT_EQ(out, expected);
}

// The tracks and the parameters live in singletons that outlast a test, so both are reset;
// otherwise keys or bindings from one test would change the values the next one reads. The base
// fixture is set up first and torn down last, around these resets.
class SyncTracksTest : public testsupport::DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        SyncTracks::instance().resetForTests();
    }
    void TearDown() override {
        SyncTracks::instance().resetForTests();
        ParamStore::instance().resetForTests();
        DemoFixture::TearDown();
    }
};

TEST_F(SyncTracksTest, FloatParametersFollowTheirTrackOnceItHasKeys) {
    ParamStore& store = ParamStore::instance();
    store.addFloat("orvi", "scrollerspeed", 570.0f);
    store.addInt("orvi", "count", 3);
    store.useNamespace("orvi");
    SyncTrack* track = SyncTracks::instance().find("orvi:scrollerspeed");
    ASSERT_NE(track, nullptr); // known from the script on, so an editor lists it
    // Only float parameters get a track; an int stays with the script's value.
    EXPECT_EQ(SyncTracks::instance().find("orvi:count"), nullptr);
    // The track exists but has no keys, so the script's 570 stands and not the 0 that an empty
    // track reads as.
    EXPECT_EQ(store.getFloat("scrollerspeed"), 570.0f);

    track->setKey({0, 10.0f, SyncKeyLinear});
    track->setKey({16, 20.0f, SyncKeyStep});
    // At the default 16 rows a second, 500 ms is row 8, halfway from 10 to 20 on the linear key:
    // 15. Reading with or without the namespace goes to the same track.
    DemoSystem::instance().timer().setTime(500); // row 8
    EXPECT_FLOAT_EQ(store.getFloat("scrollerspeed"), 15.0f);
    EXPECT_FLOAT_EQ(store.getFloat("orvi", "scrollerspeed"), 15.0f);
    DemoSystem::instance().timer().setTime(5000);
    EXPECT_FLOAT_EQ(store.getFloat("scrollerspeed"), 20.0f);

    // A reload keeps the binding; a track without keys gives the script's value back.
    store.clearValues();
    store.addFloat("orvi", "scrollerspeed", 300.0f);
    // The script now says 300, but the track still has its keys and wins: 5000 ms is row 80, past
    // the last key on row 16.
    EXPECT_FLOAT_EQ(store.getFloat("scrollerspeed"), 20.0f);
    track->clear();
    EXPECT_FLOAT_EQ(store.getFloat("scrollerspeed"), 300.0f);
    // Adding the parameter again found the existing track by its name and made no second one.
    EXPECT_EQ(SyncTracks::instance().tracks().size(), 1u);
}

TEST_F(SyncTracksTest, ScenesReadTracksByNameAndTheTimingComesFromTheScript) {
    makeDemo("democonfig\n{\n\tsyncbpm = 150\n\tsyncrowsperbeat = 4\n}\n");
    EXPECT_DOUBLE_EQ(SyncTracks::instance().timing().bpm, 150.0);
    EXPECT_EQ(SyncTracks::instance().timing().rowsPerBeat, 4);
    SyncTracks::instance().track("cam:zoom")->setKey({10, 2.0f, SyncKeyStep});
    // track() makes a track on the first call and hands back the same one afterwards, so both keys
    // land on one track.
    SyncTracks::instance().track("cam:zoom")->setKey({20, 4.0f, SyncKeyStep});
    DemoSystem::instance().timer().setTime(1500); // 10 rows a second: row 15
    EXPECT_FLOAT_EQ(SyncTracks::instance().value("cam:zoom"), 2.0f);
    EXPECT_FLOAT_EQ(SyncTracks::instance().value("cam:new"), 0.0f); // created on the first read
    // find() only looks and creates nothing, so it is value() that made the track. That way an
    // editor learns of every track a scene reads.
    EXPECT_NE(SyncTracks::instance().find("cam:new"), nullptr);

    // A reload reads them again; as every democonfig key, one left out keeps its value, and
    // a bad value is reported and changes nothing.
    const std::string path = demo->scriptPath();
    testsupport::writeFile(path, "democonfig\n{\n\tsyncbpm = 90\n}\n");
    ScriptLoader().load(path, demo.get());
    EXPECT_DOUBLE_EQ(SyncTracks::instance().timing().bpm, 90.0);
    EXPECT_EQ(SyncTracks::instance().timing().rowsPerBeat, 4);
    testsupport::writeFile(
        path, "democonfig\n{\n\tsyncbpm = fast\n\tsyncrowsperbeat = 0\n\tsynceditor = nohost\n}\n");
    log.clear();
    ScriptLoader().load(path, demo.get());
    EXPECT_DOUBLE_EQ(SyncTracks::instance().timing().bpm, 90.0);
    EXPECT_EQ(SyncTracks::instance().timing().rowsPerBeat, 4);
    for (const char* line : {"!! parse error on line(3) : cannot parse syncbpm",
                             "!! parse error on line(4) : cannot parse syncrowsperbeat",
                             "!! parse error on line(5) : cannot parse synceditor address (HOST:PORT)"})
        EXPECT_EQ(log.count(line), 1) << line << ::testing::PrintToString(log.lines);
}

TEST_F(SyncTracksTest, AnEmptySaveOverKeyedFilesKeepsThemBesideAndTheReaderSkipsTheBackups) {
    const std::string dir = testsupport::scratchDir("empty_save");
    const std::vector<SyncKey> keys = {{0, 0.5f, SyncKeyLinear}, {32, 1.5f, SyncKeyStep}};
    std::string why;
    ASSERT_TRUE(writeTrackFile(dir, "orvi:scrollerspeed", keys, why)) << why;
    ASSERT_TRUE(writeTrackFile(dir, "orvi:empty", {}, why)) << why;
    SyncTracks& tracks = SyncTracks::instance();
    // A file without keys counts as a track read, hence 2.
    ASSERT_EQ(tracks.loadDirectory(dir), 2);
    ASSERT_EQ(tracks.find("orvi:scrollerspeed")->keys(), keys);

    // An editor without its document: every key gone, then saved.
    for (SyncTrack* t : tracks.tracks())
        t->clear();
    log.clear();
    EXPECT_EQ(tracks.saveAll(dir), 2);
    const std::string folder = dir + "/";
    // The whole log is compared, so it also shows what is not said: "orvi:empty" had no keys to
    // lose and gets no line.
    EXPECT_EQ(
        log.lines,
        (std::vector<std::string>{
            "sync track orvi:scrollerspeed saved with 0 keys over 2 keys; the previous file is kept as " +
                folder + "orvi-3Ascrollerspeed.track.bak",
            "saved 2 sync tracks to " + folder,
        }));
    EXPECT_EQ(fileBytes(folder + "orvi-3Ascrollerspeed.track.bak"), encodeTrackFile(keys));
    EXPECT_EQ(fileBytes(folder + "orvi-3Ascrollerspeed.track"), encodeTrackFile({}));
    EXPECT_FALSE(std::filesystem::exists(folder + "orvi-3Aempty.track.bak"));

    // Saved empty again: nothing held keys, so the backup still holds them.
    log.clear();
    // The file being replaced is now the empty one from the first save. Keeping it would overwrite
    // the backup, the only place where the two keys are still stored.
    EXPECT_EQ(tracks.saveAll(dir), 2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"saved 2 sync tracks to " + folder}));
    EXPECT_EQ(fileBytes(folder + "orvi-3Ascrollerspeed.track.bak"), encodeTrackFile(keys));

    // The reader lists the two tracks and nothing else: a backup is no track.
    tracks.resetForTests();
    log.clear();
    EXPECT_EQ(tracks.loadDirectory(dir), 2);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"read 2 sync tracks from " + folder}));
    EXPECT_EQ(tracks.tracks().size(), 2u);
    // The keys come from the track file alone. The backup beside it still holds two, and they must
    // not find their way back in.
    EXPECT_FALSE(tracks.find("orvi:scrollerspeed")->hasKeys());
}

// A directory named like a track file stands where the track should be: the log names it
// as it names a damaged file, and the tracks beside it are read.
TEST_F(SyncTracksTest, ADirectoryNamedLikeATrackFileIsNamedInTheLog) {
    const std::string dir = testsupport::scratchDir("tracks-with-folder");
    std::string why;
    ASSERT_TRUE(writeTrackFile(dir, "cam:zoom", {{4, 2.0f, SyncKeyStep}}, why)) << why;
    // The name is one the writer would give the track "cam:roll", so passing over it in silence
    // would hide why that track has no keys.
    std::filesystem::create_directories(dir + "/cam-3Aroll.track");
    std::filesystem::create_directories(dir + "/notes"); // not named like a track: not one
    log.clear();
    EXPECT_EQ(SyncTracks::instance().loadDirectory(dir), 1);
    EXPECT_EQ(log.count("sync track file " + dir + "/cam-3Aroll.track is a directory; ignored"), 1)
        << ::testing::PrintToString(log.lines);
    EXPECT_EQ(log.count("read 1 sync tracks from " + dir + "/"), 1) << ::testing::PrintToString(log.lines);
    // Two lines and no more: the "notes" directory is passed over without a word.
    EXPECT_EQ(log.lines.size(), 2u) << ::testing::PrintToString(log.lines);
}
