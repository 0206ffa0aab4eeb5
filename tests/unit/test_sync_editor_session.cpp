// A timeline demo run frame by frame (no window) with a sync editor on the loopback: an
// editor's row past the end holds the demo before it instead of ending the program, the
// caption names a pause the editor left behind, and Space ends that pause.

#include "DemoFixture.h"
#include "platform/KeyCodes.h"
#include "run/FrameLoop.h"
#include "sync/SyncEditorClient.h"
#include "sync/SyncProtocol.h"
#include "sync/SyncTracks.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace democore;
using testsupport::DemoFixture;

namespace {

class SyncEditorSessionTest : public DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        SyncTracks::instance().resetForTests();
        SyncEditorClient::instance().resetForTests();
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listener, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
        ASSERT_EQ(::listen(listener, 4), 0);
        socklen_t length = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length);
        address = "127.0.0.1:" + std::to_string(ntohs(a.sin_port));

        makeDemo();
        addScene("a");
        demo->setEndTime(90000);
        demo->addTimelineEntry("a", 0, 90000, 0);
        demo->initScenes();
        startAt(0);
    }
    void TearDown() override {
        SyncEditorClient::instance().resetForTests();
        SyncTracks::instance().resetForTests();
        if (editor >= 0) ::close(editor);
        ::close(listener);
        DemoFixture::TearDown();
    }

    // One frame of the program, 16 ms after the last.
    void frame() {
        ticks.advance(16);
        runFrame(*demo, result);
    }
    // Frames until `done` holds (false after 5 s of the machine's time).
    bool framesUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 2500; ++i) {
            if (done()) return true;
            frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // The editor takes the demo's connection and answers its greeting.
    void connectEditor() {
        SyncEditorClient::instance().setAddress(address);
        ASSERT_TRUE(framesUntil([this] {
            pollfd p{listener, POLLIN, 0};
            return ::poll(&p, 1, 0) > 0;
        }));
        editor = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(editor, 0);
        const std::vector<uint8_t> hello(kSyncServerGreeting.begin(), kSyncServerGreeting.end());
        ASSERT_EQ(::send(editor, hello.data(), hello.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(hello.size()));
        ASSERT_TRUE(framesUntil([] { return SyncEditorClient::instance().isConnected(); }));
    }
    void editorSends(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::send(editor, bytes.data(), bytes.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(bytes.size()));
    }
    void pressSpace() {
        press(vk::Space);
        frame();
        release(vk::Space);
        frame();
    }
    bool paused() const { return DemoSystem::instance().timer().isPaused(); }
    int32_t now() const { return DemoSystem::instance().currentTime(); }
    bool captionEndsWithTheEditorsPause() const {
        return frameCaption().ends_with(" (paused: the sync editor left)");
    }

    int listener = -1;
    int editor = -1;
    std::string address;
    FrameResult result;
};

} // namespace

TEST_F(SyncEditorSessionTest, ARowPastTheEndHoldsTheLastFramePausedAndTheEditorsPauseOutlivesItOnlyVisibly) {
    connectEditor();
    // The last legal row (2^31 - 1) is far past the end at 90 s.
    editorSends({SyncCmdSetRow, 0x7F, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(framesUntil([this] { return paused(); }));
    for (int i = 0; i < 20; ++i)
        frame();
    EXPECT_TRUE(result.running);
    EXPECT_EQ(now(), 89999);
    EXPECT_FALSE(demo->running()); // the scenes stand still, as with Space
    journal.clear();
    frame();
    EXPECT_EQ(journal, std::vector<std::string>{"draw a"}); // the last frame is still drawn
    EXPECT_EQ(frameCaption().substr(0, 19), "time = 89999 fps = ");
    EXPECT_FALSE(captionEndsWithTheEditorsPause());

    // The editor plays on from there: the end holds again.
    editorSends({SyncCmdPause, 0});
    ASSERT_TRUE(framesUntil([this] { return !paused(); }));
    ASSERT_TRUE(framesUntil([this] { return paused(); }));
    EXPECT_TRUE(result.running);
    EXPECT_EQ(now(), 89999);

    // Back to 1 s (row 16), then the editor goes: paused, as the caption says, until Space.
    editorSends({SyncCmdSetRow, 0, 0, 0, 16});
    ASSERT_TRUE(framesUntil([this] { return now() == 1000; }));
    ::close(editor);
    editor = -1;
    ASSERT_TRUE(framesUntil([] { return !SyncEditorClient::instance().isConnected(); }));
    frame();
    EXPECT_TRUE(paused());
    EXPECT_EQ(now(), 1000);
    EXPECT_TRUE(captionEndsWithTheEditorsPause()) << frameCaption();
    pressSpace();
    EXPECT_FALSE(paused());
    EXPECT_TRUE(demo->running());
    EXPECT_FALSE(captionEndsWithTheEditorsPause()) << frameCaption();
    EXPECT_GT(now(), 1000);

    // Without the editor the end ends the program, as always.
    DemoSystem::instance().seekRelative(89000 - now());
    EXPECT_TRUE(framesUntil([this] { return !result.running; }));
    EXPECT_GE(now(), 90000);
}

TEST_F(SyncEditorSessionTest, OutsideDeveloperModeTheEndEndsTheDemoWithAnEditorNamed) {
    SyncEditorClient::instance().setAddress(address);
    DemoSystem::instance().setDeveloperMode(false);
    advance(89980);
    frame();
    EXPECT_TRUE(result.running);
    frame();
    EXPECT_FALSE(result.running);
    pollfd p{listener, POLLIN, 0};
    EXPECT_EQ(::poll(&p, 1, 0), 0); // nothing connected
}
