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
    EXPECT_EQ(SyncTrack("empty").valueAt(3.0), 0.0f);
}

TEST(SyncTrackTest, SetReplacesOnTheSameRowAndDeleteIgnoresEmptyRows) {
    SyncTrack track("t");
    track.setKey({10, 1.0f, SyncKeyLinear});
    track.setKey({0, 5.0f, SyncKeyStep});
    track.setKey({10, 2.0f, SyncKeyRamp});
    ASSERT_EQ(track.keys().size(), 2u);
    EXPECT_EQ(track.keys()[0], (SyncKey{0, 5.0f, SyncKeyStep}));
    EXPECT_EQ(track.keys()[1], (SyncKey{10, 2.0f, SyncKeyRamp}));
    EXPECT_FALSE(track.deleteKey(5));
    EXPECT_TRUE(track.deleteKey(0));
    EXPECT_FLOAT_EQ(track.valueAt(0.0), 2.0f);
    EXPECT_TRUE(track.deleteKey(10));
    EXPECT_FALSE(track.hasKeys());
}

TEST(SyncTrackTest, RowsFollowTheBeatGrid) {
    SyncTiming timing; // 120 BPM, 8 rows a beat: 16 rows a second
    EXPECT_DOUBLE_EQ(timing.rowAt(0), 0.0);
    EXPECT_DOUBLE_EQ(timing.rowAt(1000), 16.0);
    EXPECT_DOUBLE_EQ(timing.rowAt(500), 8.0);
    EXPECT_DOUBLE_EQ(timing.rowAt(31), 0.496);
    EXPECT_EQ(timing.msAtRow(16), 1000);
    EXPECT_EQ(timing.msAtRow(1), 63);                                             // 62.5 rounds up
    EXPECT_EQ(timing.msAtRow(4294967295.0), std::numeric_limits<int32_t>::max()); // past the clock's range

    timing.bpm = 150;
    timing.rowsPerBeat = 4; // 10 rows a second
    EXPECT_DOUBLE_EQ(timing.rowAt(2500), 25.0);
    EXPECT_EQ(timing.msAtRow(25), 2500);
    EXPECT_EQ(timing.msAtRow(-3), 0);
}

TEST(TrackFileTest, TwoKeysHaveTheseBytesAndComeBack) {
    const std::vector<SyncKey> keys = {{0, 1.0f, SyncKeyLinear}, {16, -2.5f, SyncKeySmooth}};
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
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    std::vector<SyncKey> back;
    ASSERT_TRUE(readTrackFile(path, back, why)) << why;
    EXPECT_EQ(back, keys);

    // Written again with one key: the file is replaced whole.
    ASSERT_TRUE(writeTrackFile(dir, "orvi:scrollerspeed", {keys[1]}, why)) << why;
    ASSERT_TRUE(readTrackFile(path, back, why)) << why;
    EXPECT_EQ(back, std::vector<SyncKey>{keys[1]});
}

TEST(TrackFileTest, DamagedFilesAreRefusedWithAReason) {
    auto bytes = [](std::vector<SyncKey> keys) { return encodeTrackFile(keys); };
    std::vector<uint8_t> cut = bytes({{0, 1.0f, 0}});
    cut.pop_back();
    std::vector<uint8_t> longer = bytes({{0, 1.0f, 0}});
    longer.push_back(0);
    std::vector<uint8_t> badType = bytes({{0, 1.0f, 4}});
    std::vector<uint8_t> nan = bytes({{0, std::numeric_limits<float>::quiet_NaN(), 0}});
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
        EXPECT_TRUE(keys.empty());
    }
    std::vector<SyncKey> keys;
    std::string why;
    const std::vector<uint8_t> empty = {0, 0, 0, 0};
    EXPECT_TRUE(decodeTrackFile(empty.data(), empty.size(), keys, why));
    EXPECT_TRUE(keys.empty());
}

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
        EXPECT_FALSE(decodeTrackName(bad, back)) << bad;
    }
    EXPECT_TRUE(isTrackableName(std::string(249, 'a'))); // 249 + ".track" = 255 bytes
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
    std::memcpy(&bits, &v, 4);
    appendBE32(s, bits);
    s.push_back(SyncKeyRamp);
    s.push_back(SyncCmdDeleteKey);
    appendBE32(s, 0);
    appendBE32(s, 7);
    s.push_back(SyncCmdPause);
    s.push_back(1);
    s.push_back(SyncCmdSetRow);
    appendBE32(s, 0x01020304);
    s.push_back(SyncCmdSaveTracks);
    s.push_back(SyncCmdPause);
    s.push_back(0);
    return s;
}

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
        const size_t n = std::min(pieces[piece++ % pieces.size()], stream.size() - at);
        reader.feed(stream.data() + at, n);
        at += n;
        SyncMessage m;
        std::string why;
        for (;;) {
            const auto r = reader.next(m, why);
            if (r == SyncMessageReader::Result::NeedMore) break;
            if (r == SyncMessageReader::Result::Bad) {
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
    const std::vector<std::string> expected = {
        "greeting",           "0 1 32 0.750000 3 0",       "1 0 7 0.000000 0 0",
        "4 0 0 0.000000 0 1", "3 0 16909060 0.000000 0 0", "5 0 0 0.000000 0 0",
        "4 0 0 0.000000 0 0",
    };
    EXPECT_EQ(readInPieces(stream, {stream.size()}), expected); // one read holds everything
    EXPECT_EQ(readInPieces(stream, {1}), expected);             // a byte a read
    EXPECT_EQ(readInPieces(stream, {5, 13, 2}), expected);      // messages cut and joined
    std::mt19937 random(27);
    for (int round = 0; round < 50; ++round) {
        std::vector<size_t> pieces;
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
    EXPECT_EQ(reader.next(m, why), SyncMessageReader::Result::Bad);
}

TEST(SyncMessageReaderTest, TheDemoAsksForTracksAndSendsRowsInBigEndian) {
    std::vector<uint8_t> out;
    appendGetTrack(out, "orvi:x");
    appendSetRow(out, 0x0A0B0C0D);
    const std::vector<uint8_t> expected = {2,   0,   0,   0, 6,    'o',  'r',  'v',
                                           'i', ':', 'x', 3, 0x0A, 0x0B, 0x0C, 0x0D};
    EXPECT_EQ(out, expected);
}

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
    EXPECT_EQ(SyncTracks::instance().find("orvi:count"), nullptr);
    EXPECT_EQ(store.getFloat("scrollerspeed"), 570.0f);

    track->setKey({0, 10.0f, SyncKeyLinear});
    track->setKey({16, 20.0f, SyncKeyStep});
    DemoSystem::instance().timer().setTime(500); // row 8
    EXPECT_FLOAT_EQ(store.getFloat("scrollerspeed"), 15.0f);
    EXPECT_FLOAT_EQ(store.getFloat("orvi", "scrollerspeed"), 15.0f);
    DemoSystem::instance().timer().setTime(5000);
    EXPECT_FLOAT_EQ(store.getFloat("scrollerspeed"), 20.0f);

    // A reload keeps the binding; a track without keys gives the script's value back.
    store.clearValues();
    store.addFloat("orvi", "scrollerspeed", 300.0f);
    EXPECT_FLOAT_EQ(store.getFloat("scrollerspeed"), 20.0f);
    track->clear();
    EXPECT_FLOAT_EQ(store.getFloat("scrollerspeed"), 300.0f);
    EXPECT_EQ(SyncTracks::instance().tracks().size(), 1u);
}

TEST_F(SyncTracksTest, ScenesReadTracksByNameAndTheTimingComesFromTheScript) {
    makeDemo("democonfig\n{\n\tsyncbpm = 150\n\tsyncrowsperbeat = 4\n}\n");
    EXPECT_DOUBLE_EQ(SyncTracks::instance().timing().bpm, 150.0);
    EXPECT_EQ(SyncTracks::instance().timing().rowsPerBeat, 4);
    SyncTracks::instance().track("cam:zoom")->setKey({10, 2.0f, SyncKeyStep});
    SyncTracks::instance().track("cam:zoom")->setKey({20, 4.0f, SyncKeyStep});
    DemoSystem::instance().timer().setTime(1500); // 10 rows a second: row 15
    EXPECT_FLOAT_EQ(SyncTracks::instance().value("cam:zoom"), 2.0f);
    EXPECT_FLOAT_EQ(SyncTracks::instance().value("cam:new"), 0.0f); // created on the first read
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
