// The editor connection against a listening socket on the loopback: the greeting, the
// track requests (each once, in order), the editor's commands, a bad track number closing
// the connection with one line, the once-a-second retry, and a flood of keys taken in
// bounded frames.

#include "TestSupport.h"
#include "sync/SyncEditorClient.h"
#include "sync/SyncProtocol.h"
#include "sync/SyncTracks.h"
#include "sync/TrackFile.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace democore;

namespace {

class FakeHost : public SyncEditorClient::Host {
  public:
    uint32_t ticks() override { return now; }
    int32_t timeMs() override { return time; }
    bool isPaused() override { return paused; }
    void setPaused(bool p) override {
        paused = p;
        journal.push_back(p ? "pause" : "play");
    }
    void seekTo(int32_t ms) override {
        time = ms;
        journal.push_back("seek " + std::to_string(ms));
    }
    int32_t endMs() override { return end; }
    uint32_t now = 5000;
    int32_t time = 0;
    int32_t end = INT32_MAX;
    bool paused = false;
    std::vector<std::string> journal;
};

// Client and editor run on one thread: the client makes progress just when poll() is called, so
// the helpers here keep polling it while they wait on the editor's socket. Client and track
// registry are singletons and are reset on both sides of a test.
class SyncEditorClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SyncTracks::instance().resetForTests();
        client.resetForTests();
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener, 0);
        // Zero-initialised, so sin_port is 0 and the kernel picks a free port at bind. That keeps
        // parallel test runs from colliding.
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::listen(listener, 4), 0);
        // getsockname reads back the port the kernel chose; it needs the buffer size on input and
        // overwrites it with the size used.
        socklen_t length = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
        port = ntohs(a.sin_port);
        address = "127.0.0.1:" + std::to_string(port);
    }
    void TearDown() override {
        client.resetForTests();
        SyncTracks::instance().resetForTests();
        // Stays -1 when no connection was accepted, or when a test closed the socket itself.
        if (editor >= 0) ::close(editor);
        ::close(listener);
    }

    // Polls the client until an editor connection is accepted (false after 5 s).
    bool acceptEditor() {
        for (int i = 0; i < 500; ++i) {
            client.poll(host, true);
            // Waiting 10 ms here both detects the connection and paces the loop: 500 rounds make
            // the 5 seconds.
            pollfd p{listener, POLLIN, 0};
            if (::poll(&p, 1, 10) > 0) {
                editor = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
                return editor >= 0;
            }
        }
        return false;
    }
    // What the demo sent, polling the client while waiting for `count` bytes.
    std::vector<uint8_t> receive(size_t count, int tries = 100) {
        std::vector<uint8_t> got;
        for (int i = 0; i < tries && got.size() < count; ++i) {
            client.poll(host, true);
            pollfd p{editor, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            uint8_t buffer[256];
            // Reads no more than is still wanted, so bytes beyond `count` stay in the socket for
            // the next receive().
            const ssize_t n = ::recv(editor, buffer, std::min(sizeof buffer, count - got.size()), 0);
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    // Sends as the editor and polls the client until `arrived` holds (at most 5 s): a loaded
    // machine may take a while to hand loopback bytes over.
    void send(const std::vector<uint8_t>& bytes, const std::function<bool()>& arrived) {
        // MSG_NOSIGNAL turns a send to a closed connection into an error the assertion can report,
        // instead of a SIGPIPE that ends the test process.
        ASSERT_EQ(::send(editor, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
        for (int i = 0; i < 2500; ++i) {
            // One poll runs before the condition is looked at. A condition that held beforehand
            // therefore returns after a single poll and proves nothing about the bytes sent, so
            // callers pick one that the command has to change.
            client.poll(host, true);
            if (arrived()) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ADD_FAILURE() << "the client did not take in what the editor sent";
    }
    static std::vector<uint8_t> getTrack(const std::string& name) {
        std::vector<uint8_t> out;
        appendGetTrack(out, name);
        return out;
    }
    static std::vector<uint8_t> setKey(uint32_t track, uint32_t row, float value, uint8_t type) {
        // 14 bytes: command, track number, row, the float's bit pattern and the type, with the
        // three 32-bit fields in big-endian order.
        std::vector<uint8_t> out{SyncCmdSetKey};
        appendBE32(out, track);
        appendBE32(out, row);
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        appendBE32(out, bits);
        out.push_back(type);
        return out;
    }
    // The demo speaks first and the editor answers. Call it after acceptEditor(), once for each
    // connection; the client counts as connected when the answer has been taken in.
    void greet() {
        const std::vector<uint8_t> hello = receive(kSyncClientGreeting.size());
        ASSERT_EQ(std::string(hello.begin(), hello.end()), "hello, synctracker!");
        send(std::vector<uint8_t>(kSyncServerGreeting.begin(), kSyncServerGreeting.end()),
             [this] { return client.isConnected(); });
    }

    SyncEditorClient& client = SyncEditorClient::instance();
    FakeHost host;
    int listener = -1;
    int editor = -1;
    uint16_t port = 0;
    std::string address;
    testsupport::LogCapture log;
};

} // namespace

TEST(SyncEditorAddressTest, HostAndPort) {
    std::string host;
    uint16_t port = 0;
    // The port must be a whole decimal number from 1 to 65535 and the host must not be empty.
    // Brackets let an IPv6 address contain colons, and they are stripped from the host.
    EXPECT_TRUE(SyncEditorClient::parseAddress("localhost:1338", host, port));
    EXPECT_EQ(host, "localhost");
    EXPECT_EQ(port, 1338);
    EXPECT_TRUE(SyncEditorClient::parseAddress("[::1]:9", host, port));
    EXPECT_EQ(host, "::1");
    for (const char* bad : {"localhost", ":1338", "host:", "host:0", "host:65536", "host:13a8", "[]:5"})
        EXPECT_FALSE(SyncEditorClient::parseAddress(bad, host, port)) << bad;
}

TEST_F(SyncEditorClientTest, GreetsAsksForEachTrackOnceAndAppliesTheEditorsCommands) {
    SyncTrack* a = SyncTracks::instance().track("orvi:a");
    SyncTracks::instance().track("orvi:b");
    a->setKey({0, 9.0f, SyncKeyStep}); // the editor's keys replace these
    client.setAddress(address);
    ASSERT_TRUE(acceptEditor());
    greet();
    EXPECT_TRUE(client.isConnected());
    EXPECT_TRUE(log.contains("sync editor connected at " + address));
    EXPECT_FALSE(a->hasKeys());

    std::vector<uint8_t> expected = getTrack("orvi:a");
    for (uint8_t b : getTrack("orvi:b"))
        expected.push_back(b);
    expected.insert(expected.end(), {SyncCmdSetRow, 0, 0, 0, 0}); // playing at row 0
    EXPECT_EQ(receive(expected.size()), expected);

    // A track read for the first time is asked for once; the known ones are not asked again.
    SyncTrack* c = SyncTracks::instance().track("cam:c");
    EXPECT_EQ(receive(getTrack("cam:c").size()), getTrack("cam:c"));
    EXPECT_EQ(client.requestedCount(), 3u);

    send(setKey(2, 16, 5.0f, SyncKeyLinear), [c] { return c->hasKeys(); });
    send(setKey(0, 4, -1.0f, SyncKeyRamp), [a] { return a->hasKeys(); });
    ASSERT_EQ(c->keys().size(), 1u);
    ASSERT_EQ(a->keys().size(), 1u);
    EXPECT_EQ(c->keys()[0], (SyncKey{16, 5.0f, SyncKeyLinear}));
    EXPECT_EQ(a->keys()[0], (SyncKey{4, -1.0f, SyncKeyRamp}));
    std::vector<uint8_t> del{SyncCmdDeleteKey};
    appendBE32(del, 2);
    appendBE32(del, 16);
    send(del, [c] { return !c->hasKeys(); });
    EXPECT_FALSE(c->hasKeys());

    // Pause and seek as the developer keys do; neither goes back to the editor.
    send({SyncCmdPause, 1, SyncCmdSetRow, 0, 0, 0, 32}, [this] { return host.journal.size() >= 2; });
    EXPECT_EQ(host.journal, (std::vector<std::string>{"pause", "seek 2000"}));
    EXPECT_TRUE(receive(1, 5).empty());
    host.time = 5000;
    send({SyncCmdPause, 0}, [this] { return !host.paused; });
    // The demo moved to 5000 ms: row 80 goes out, once.
    EXPECT_EQ(receive(5), (std::vector<uint8_t>{SyncCmdSetRow, 0, 0, 0, 80}));
    host.time = 5010; // row 80.16: the same whole row
    EXPECT_TRUE(receive(1, 5).empty());
    host.time = 5070; // row 81
    EXPECT_EQ(receive(5), (std::vector<uint8_t>{SyncCmdSetRow, 0, 0, 0, 81}));

    // A reload that switches developer mode off closes the connection, with its line.
    client.poll(host, false);
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(log.count("sync editor connection to " + address + " closed: developer mode is off"), 1);
    EXPECT_TRUE(receive(1, 5).empty());
}

TEST_F(SyncEditorClientTest, ATrackNeverAskedForClosesWithOneLineAndItRetriesOnceASecond) {
    SyncTracks::instance().track("orvi:a");
    client.setAddress(address);
    ASSERT_TRUE(acceptEditor());
    greet();
    // Drains the request (11 bytes) and the first row command (5 bytes), so the one track has been
    // asked for before the bad key goes out.
    receive(getTrack("orvi:a").size() + 5);
    // With one track requested, 0 is the sole valid number; 1 is already out of range.
    send(setKey(1, 0, 1.0f, SyncKeyStep), [this] { return !client.isConnected(); });
    EXPECT_FALSE(client.isConnected());
    EXPECT_EQ(
        log.count("sync editor connection to " + address + " closed: track 1 was never requested (1 were)"),
        1);
    ::close(editor);
    // Keeps TearDown from closing the same descriptor again, which could by then belong to another
    // socket.
    editor = -1;

    // Not within the second after the last attempt; then once.
    const uint32_t attempted = host.now;
    // The fake clock has not moved since the connection attempt, so 999 ms is the last instant at
    // which a retry is still too early.
    host.now = attempted + 999;
    for (int i = 0; i < 20; ++i)
        client.poll(host, true);
    pollfd p{listener, POLLIN, 0};
    // A pending connection would make the listener readable, so 0 means that no attempt was made.
    EXPECT_EQ(::poll(&p, 1, 50), 0);
    host.now = attempted + 1000;
    ASSERT_TRUE(acceptEditor());
    // A new connection starts over with the greeting in both directions.
    greet();
    EXPECT_TRUE(client.isConnected());
    EXPECT_EQ(log.count("sync editor connected at " + address), 2);
}

TEST_F(SyncEditorClientTest, NoEditorListeningIsLoggedOnce) {
    // Closing the listener frees this port, so connecting to it is refused. The replacement socket
    // is neither bound nor listening.
    const std::string closed = "127.0.0.1:" + std::to_string(port);
    ::close(listener);
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); // for TearDown
    client.setAddress(closed);
    // Three simulated seconds allow several attempts, and the short real sleeps give a connect in
    // progress time to fail. Repeated failures must still add up to a single log line.
    for (int second = 0; second < 3; ++second) {
        host.now += 1000;
        for (int i = 0; i < 50; ++i) {
            client.poll(host, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    int unreachable = 0;
    // Compared by prefix because the reason in the parentheses comes from the system.
    for (const std::string& line : log.lines)
        if (line.rfind("sync editor at " + closed + " cannot be reached (", 0) == 0) ++unreachable;
    EXPECT_EQ(unreachable, 1);
    EXPECT_FALSE(client.isConnected());
}

TEST_F(SyncEditorClientTest, AHostNameIsLookedUpAndEachOfItsAddressesTried) {
    // "localhost" may give ::1 before 127.0.0.1; the editor here listens on 127.0.0.1 only.
    client.setAddress("localhost:" + std::to_string(port));
    ASSERT_TRUE(acceptEditor());
    greet();
    EXPECT_TRUE(client.isConnected());
    // The log names the address as it was configured, not the numeric address that finally
    // answered.
    EXPECT_TRUE(log.contains("sync editor connected at localhost:" + std::to_string(port)));
}

TEST_F(SyncEditorClientTest, AFloodOfKeysOnEverLowerRowsIsTakenInBoundedFramesInOrder) {
    // 254,000 keys, each on a row below all before it, then a save: each frame applies at
    // most kMaxMessagesPerFrame messages, and the track ends up sorted with every value.
    SyncTrack* track = SyncTracks::instance().track("orvi:flood");
    SyncTrack* other = SyncTracks::instance().track("orvi:other");
    client.setAddress(address);
    ASSERT_TRUE(acceptEditor());
    greet();
    receive(getTrack("orvi:flood").size() + getTrack("orvi:other").size() + 5);

    constexpr uint32_t kKeys = 254000;
    auto valueOf = [](uint32_t row) { return static_cast<float>(row % 1000) * 0.25f; };
    std::vector<uint8_t> flood;
    flood.reserve(kKeys * 14 + 64);
    for (uint32_t i = 0; i < kKeys; ++i) {
        const uint32_t row = kKeys - 1 - i;
        const std::vector<uint8_t> key = setKey(0, row, valueOf(row), static_cast<uint8_t>(row % 4));
        flood.insert(flood.end(), key.begin(), key.end());
    }
    // Within the flood: a key replaced and one deleted on the other track, in order.
    for (const std::vector<uint8_t>& m : {setKey(1, 5, 1.0f, SyncKeyStep), setKey(1, 9, 2.0f, SyncKeyStep),
                                          setKey(1, 5, 3.0f, SyncKeyLinear)})
        flood.insert(flood.end(), m.begin(), m.end());
    flood.insert(flood.end(), {SyncCmdDeleteKey, 0, 0, 0, 1, 0, 0, 0, 9});
    flood.push_back(SyncCmdSaveTracks);
    const std::string dir = testsupport::scratchDir("flood");
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(dir); // the save writes data/tracks/ here
    std::thread sender([this, &flood] {
        size_t at = 0;
        while (at < flood.size()) {
            const ssize_t n = ::send(editor, flood.data() + at, flood.size() - at, MSG_NOSIGNAL);
            if (n <= 0) return;
            at += static_cast<size_t>(n);
        }
    });
    size_t before = 0, most = 0;
    int frames = 0;
    for (int i = 0; i < 20000 && !log.contains("saved 2 sync tracks to data/tracks/"); ++i) {
        client.poll(host, true);
        const size_t now = track->keys().size();
        most = std::max(most, now - before);
        if (now != before) ++frames;
        before = now;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    sender.join();
    std::filesystem::current_path(home);
    ASSERT_TRUE(log.contains("saved 2 sync tracks to data/tracks/"));
    EXPECT_TRUE(client.isConnected());
    EXPECT_LE(most, SyncEditorClient::kMaxMessagesPerFrame);
    EXPECT_GE(frames, static_cast<int>(kKeys / SyncEditorClient::kMaxMessagesPerFrame));

    ASSERT_EQ(track->keys().size(), kKeys);
    for (uint32_t row = 0; row < kKeys; ++row) {
        const SyncKey expected{static_cast<int32_t>(row), valueOf(row), static_cast<uint8_t>(row % 4)};
        if (track->keys()[row] != expected) {
            ADD_FAILURE() << "key " << row << " is row " << track->keys()[row].row;
            break;
        }
    }
    EXPECT_EQ(other->keys(), (std::vector<SyncKey>{{5, 3.0f, SyncKeyLinear}}));
    // The save came after every key.
    std::vector<SyncKey> saved;
    std::string why;
    ASSERT_TRUE(readTrackFile(dir + "/data/tracks/orvi-3Aflood.track", saved, why)) << why;
    EXPECT_EQ(saved, track->keys());
}

TEST_F(SyncEditorClientTest, TheDemosOwnPauseAndSeeksGoToTheEditorAndTheEditorsAreNotEchoed) {
    SyncTracks::instance().track("orvi:a");
    client.setAddress(address);
    ASSERT_TRUE(acceptEditor());
    greet();
    receive(getTrack("orvi:a").size() + 5); // the track and row 0

    // Space, a seek while paused, Space again: each goes to the editor once.
    host.paused = true;
    EXPECT_EQ(receive(2), (std::vector<uint8_t>{SyncCmdPause, 1}));
    host.time = 3000;
    EXPECT_EQ(receive(5), (std::vector<uint8_t>{SyncCmdSetRow, 0, 0, 0, 48}));
    EXPECT_TRUE(receive(1, 5).empty());
    host.paused = false;
    EXPECT_EQ(receive(2), (std::vector<uint8_t>{SyncCmdPause, 0}));

    // The editor's own pause, play and rows are not sent back, whatever the row grid: the
    // time a row is sought to reads back as that row.
    send({SyncCmdPause, 1}, [this] { return host.paused; });
    EXPECT_TRUE(receive(1, 5).empty());
    send({SyncCmdPause, 0}, [this] { return !host.paused; });
    EXPECT_TRUE(receive(1, 5).empty());
    host.paused = true;
    EXPECT_EQ(receive(2), (std::vector<uint8_t>{SyncCmdPause, 1}));
    const struct {
        SyncTiming timing;
        uint32_t row;
        int32_t ms;
    } seeks[] = {{{120, 8}, 100, 6250}, {{90, 8}, 1, 83}, {{90, 8}, 7, 583}, {{133.7, 3}, 5, 748}};
    for (const auto& c : seeks) {
        SCOPED_TRACE(std::to_string(c.timing.bpm) + " BPM, row " + std::to_string(c.row));
        SyncTracks::instance().setTiming(c.timing);
        std::vector<uint8_t> row{SyncCmdSetRow};
        appendBE32(row, c.row);
        send(row, [this, &c] { return host.time == c.ms; });
        EXPECT_TRUE(receive(1, 5).empty());
    }
}

TEST_F(SyncEditorClientTest, AnEditorsPauseOutlivesItOnlyAsAPauseTheCaptionNamesAndSpaceEnds) {
    // Steps: "pause" and "play" from the editor, "space" (the demo's own), "leave" (the
    // editor closes), "back" (an editor connects again), "dev off" (a reload leaves
    // developer mode). After them: is the demo paused, and is that pause the departed
    // editor's?
    const struct {
        std::vector<std::string> steps;
        bool paused;
        bool left;
    } cases[] = {
        {{"pause", "leave"}, true, true},
        {{"pause", "leave", "space"}, false, false},
        {{"pause", "space", "space", "leave"}, true, false},
        {{"space", "leave"}, true, false},
        {{"pause", "play", "leave"}, false, false},
        {{"pause", "leave", "dev off"}, false, false},
        {{"pause", "dev off"}, false, false},
        {{"pause", "leave", "back"}, true, false},
        {{"pause", "leave", "back", "leave"}, true, true},
        {{"pause", "leave", "back", "play", "leave"}, false, false},
    };
    SyncTracks::instance().track("orvi:a");
    for (const auto& c : cases) {
        std::string name;
        for (const std::string& step : c.steps)
            name += step + "; ";
        SCOPED_TRACE(name);
        client.resetForTests();
        host = FakeHost();
        client.setAddress(address);
        ASSERT_TRUE(acceptEditor());
        greet();
        for (const std::string& step : c.steps) {
            if (step == "pause" || step == "play") {
                const bool pause = step == "pause";
                send({SyncCmdPause, static_cast<uint8_t>(pause)},
                     [this, pause] { return host.paused == pause; });
            } else if (step == "space") {
                host.paused = !host.paused;
                client.poll(host, true);
            } else if (step == "leave") {
                ::close(editor);
                editor = -1;
                for (int i = 0; i < 2500 && client.isConnected(); ++i) {
                    client.poll(host, true);
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                ASSERT_FALSE(client.isConnected());
            } else if (step == "back") {
                host.now += SyncEditorClient::kRetryInterval;
                ASSERT_TRUE(acceptEditor());
                greet();
            } else if (step == "dev off") {
                client.poll(host, false);
                EXPECT_FALSE(client.isConnected());
            }
        }
        client.poll(host, true);
        EXPECT_EQ(host.paused, c.paused);
        EXPECT_EQ(client.pausedByDepartedEditor(), c.left);
        if (editor >= 0) ::close(editor);
        editor = -1;
    }
}

TEST_F(SyncEditorClientTest, ARowPastTheEndHoldsTheTimeBeforeItPausedAndTellsTheEditor) {
    SyncTracks::instance().track("orvi:a");
    host.end = 90000;
    client.setAddress(address);
    ASSERT_TRUE(acceptEditor());
    greet();
    receive(getTrack("orvi:a").size() + 5);

    // The last legal row: the time stops on 89999 ms, paused, and the editor is told the
    // demo's pause and row (89999 ms is row 1439).
    send({SyncCmdSetRow, 0x7F, 0xFF, 0xFF, 0xFF}, [this] { return host.paused; });
    EXPECT_EQ(host.time, 89999);
    EXPECT_EQ(host.journal, (std::vector<std::string>{"seek 2147483647", "seek 89999", "pause"}));
    EXPECT_EQ(receive(7), (std::vector<uint8_t>{SyncCmdPause, 1, SyncCmdSetRow, 0, 0, 0x05, 0x9F}));
    const std::string held =
        "sync editor session: the time is held at 89999 ms, paused, before the demo's end at 90000 ms";
    EXPECT_EQ(log.count(held), 1);

    // Play from there reaches the end: held again, and the editor told so.
    send({SyncCmdPause, 0}, [this] { return !host.paused; });
    host.time = 90016;
    client.holdAtEnd(host);
    EXPECT_EQ(host.time, 89999);
    EXPECT_TRUE(host.paused);
    EXPECT_EQ(receive(2), (std::vector<uint8_t>{SyncCmdPause, 1}));
    EXPECT_EQ(log.count(held), 2);

    // Before the end nothing is held; without a connection nothing either.
    host.time = 89999;
    client.holdAtEnd(host);
    EXPECT_EQ(log.count(held), 2);
    client.poll(host, false);
    host.paused = false;
    host.time = 95000;
    client.holdAtEnd(host);
    EXPECT_EQ(host.time, 95000);
    EXPECT_FALSE(host.paused);
}

TEST_F(SyncEditorClientTest, SavesComeOneAFrameAfterTheKeysBeforeThem) {
    SyncTrack* track = SyncTracks::instance().track("orvi:a");
    client.setAddress(address);
    ASSERT_TRUE(acceptEditor());
    greet();
    receive(getTrack("orvi:a").size() + 5);
    const std::string dir = testsupport::scratchDir("saves");
    const std::filesystem::path home = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // Five saves, each after one more key, sent at once.
    std::vector<uint8_t> stream;
    for (uint32_t i = 0; i < 5; ++i) {
        const std::vector<uint8_t> key = setKey(0, i, static_cast<float>(i), SyncKeyStep);
        stream.insert(stream.end(), key.begin(), key.end());
        stream.push_back(SyncCmdSaveTracks);
    }
    const std::string saved = "saved 1 sync tracks to data/tracks/";
    ASSERT_EQ(::send(editor, stream.data(), stream.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(stream.size()));
    // The keys each save found, frame by frame.
    std::vector<size_t> keysAtEachSave;
    int most = 0;
    for (int i = 0; i < 2500 && log.count(saved) < 5; ++i) {
        const int before = log.count(saved);
        client.poll(host, true);
        most = std::max(most, log.count(saved) - before);
        if (log.count(saved) > before) keysAtEachSave.push_back(track->keys().size());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::filesystem::current_path(home);
    EXPECT_EQ(most, 1);
    EXPECT_EQ(keysAtEachSave, (std::vector<size_t>{1, 2, 3, 4, 5}));
    std::vector<SyncKey> onDisk;
    std::string why;
    ASSERT_TRUE(readTrackFile(dir + "/data/tracks/orvi-3Aa.track", onDisk, why)) << why;
    EXPECT_EQ(onDisk, track->keys());
}
