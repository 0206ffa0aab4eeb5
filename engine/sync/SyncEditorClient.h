#pragma once
// The connection to a sync editor (developer mode). The demo is the client: it connects
// without blocking a frame, greets, asks for every track it knows and each new one, and
// applies the editor's keys, seeks, pauses and saves; its own pauses and moves of the time
// go to the editor, so both show the same. Anything it cannot read closes the connection
// with one log line; it tries again at most once a second.
//
// A pause the editor made lasts as long as that editor: when it goes away the demo stays
// paused and says so (pausedByDepartedEditor) until resumed, and a reload that leaves
// developer mode, where Space does nothing, resumes it.

#include "platform/TcpLink.h"
#include "sync/SyncProtocol.h"
#include "sync/SyncTrack.h"

#include <cstdint>
#include <future>
#include <memory>
#include <string>
#include <vector>


namespace democore {

class SyncEditorClient {
  public:
    // What the connection drives: the frame loop's clock, pause and seek, as the developer
    // keys do.
    class Host {
      public:
        virtual ~Host() = default;
        virtual uint32_t ticks() = 0; // milliseconds, for the retry and the greeting wait
        virtual int32_t timeMs() = 0; // the demo clock
        virtual bool isPaused() = 0;
        virtual void setPaused(bool paused) = 0; // as Space
        virtual void seekTo(int32_t ms) = 0;     // as the seek keys (music and clock together)
        // Where the clock ends the program; INT32_MAX when nothing ends it there.
        virtual int32_t endMs() = 0;
    };

    static SyncEditorClient& instance();

    // "HOST:PORT" from the script; empty switches the connection off. Takes effect at the
    // next poll, so a reload that names the same editor keeps the connection.
    void setAddress(const std::string& address) { wantedAddress_ = address; }
    const std::string& address() const { return wantedAddress_; }
    // HOST (not empty) and PORT (1 to 65535) of "HOST:PORT"; the last colon splits.
    static bool parseAddress(const std::string& text, std::string& host, uint16_t& port);

    // Once per frame: connects, reads and applies what came, tells the editor a change of
    // the row or of the pause. With `enabled` false (developer mode off) an open
    // connection is closed.
    void poll(Host& host, bool enabled);
    // While connected, a clock at or past the host's end is held on the millisecond before
    // it, paused: an editor's row past the end, or play reaching it, does not end the
    // program. Called once a frame before the end is checked (poll does so too).
    void holdAtEnd(Host& host);
    // The demo is paused by an editor that has gone since (until it is resumed or an
    // editor connects again).
    bool pausedByDepartedEditor() const { return leftPaused_; }

    bool isConnected() const { return state_ == State::Connected; }
    // Tracks asked for on this connection, in the order asked (the editor's numbering).
    size_t requestedCount() const { return requested_; }

    // Closes with a log line naming why (nothing when not connected or connecting).
    void close(const std::string& why);
    void resetForTests();

    static constexpr uint32_t kRetryInterval = 1000;   // ms between connection attempts
    static constexpr uint32_t kConnectTimeout = 3000;  // ms to wait for a connection to open
    static constexpr uint32_t kGreetingTimeout = 5000; // ms to wait for the editor's greeting
    static constexpr size_t kMaxUnsent = 1 << 22;      // bytes the editor may leave unread
    // The editor's messages applied in one frame (a save ends the frame's share); more wait
    // for the next frames.
    static constexpr size_t kMaxMessagesPerFrame = 4096;
    static constexpr int kMaxReadsPerFrame = 64; // socket reads of up to 4 KiB a frame

  private:
    SyncEditorClient() = default;
    ~SyncEditorClient();
    enum class State { Off, Waiting, Resolving, Connecting, Greeting, Connected };

    void applyAddress(Host& host);
    void startAttempt(Host& host);
    void attemptFailed(const std::string& why);
    void connectFrom(size_t first);
    void readIncoming(Host& host);
    // Hands the reader's complete messages to handle() until `taken` reaches the frame's
    // bound or the reader needs more bytes. False once the connection closed.
    bool takeMessages(Host& host, size_t& taken);
    bool handle(const SyncMessage& message, Host& host);
    void requestNewTracks();
    void sendPause(Host& host);
    void sendRow(Host& host);
    void flush();
    void closeSocket();
    std::string where() const { return host_ + ":" + std::to_string(port_); }

    std::string wantedAddress_;
    std::string activeAddress_;
    std::string host_;
    uint16_t port_ = 0;
    State state_ = State::Off;
    TcpSocket socket_ = kNoTcpSocket;
    uint32_t attemptTick_ = 0;
    bool attempted_ = false;
    bool unreachableLogged_ = false;
    std::future<std::vector<TcpAddress>> resolving_;
    std::vector<TcpAddress> addresses_; // resolved once per address
    size_t candidate_ = 0;              // the one being connected to
    SyncMessageReader reader_;
    SyncKeyEdits edits_; // the frame's key changes, applied at the end of its reading
    std::vector<uint8_t> outgoing_;
    size_t requested_ = 0;
    int64_t lastSentRow_ = -1;       // the row the editor has for the demo
    bool editorKnowsPaused_ = false; // the pause the editor has for the demo
    bool pausedByEditor_ = false;    // the demo's pause came from this connection
    bool leftPaused_ = false;        // ... and the connection has ended since
};

} // namespace democore
