#include "sync/SyncEditorClient.h"

#include "base/Log.h"
#include "sync/SyncTracks.h"

#include <chrono>
#include <cmath>
#include <cstring>

namespace democore {

SyncEditorClient& SyncEditorClient::instance() {
    static SyncEditorClient client;
    return client;
}

SyncEditorClient::~SyncEditorClient() {
    closeSocket();
    if (resolving_.valid()) resolving_.wait();
}

bool SyncEditorClient::parseAddress(const std::string& text, std::string& host, uint16_t& port) {
    // Splitting at the last colon leaves the colons of an IPv6 host alone: "::1:1338" gives host
    // "::1" and port 1338.
    const size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 >= text.size()) return false;
    std::string name = text.substr(0, colon);
    // "[::1]:1338": brackets around an IPv6 address.
    if (name.size() >= 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (name.empty()) return false;
    uint32_t value = 0;
    for (size_t i = colon + 1; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        // Checked after each digit, so value enters a round at 65535 at most and the
        // multiplication cannot overflow, however many digits follow.
        if (value > 65535) return false;
    }
    if (value == 0) return false;
    // The outputs are written only once the whole text has passed; a rejected address leaves the
    // caller's host and port as they were.
    host = name;
    port = static_cast<uint16_t>(value);
    return true;
}

void SyncEditorClient::closeSocket() {
    closeTcpSocket(socket_);
    socket_ = kNoTcpSocket;
    outgoing_.clear();
    reader_.reset();
    requested_ = 0;
}

void SyncEditorClient::close(const std::string& why) {
    if (state_ == State::Greeting || state_ == State::Connected)
        logMessage("sync editor connection to " + where() + " closed: " + why);
    if (pausedByEditor_) leftPaused_ = true;
    pausedByEditor_ = false;
    closeSocket();
    if (state_ != State::Off) state_ = State::Waiting;
}

void SyncEditorClient::resetForTests() {
    closeSocket();
    if (resolving_.valid()) resolving_.wait();
    resolving_ = {};
    addresses_.clear();
    candidate_ = 0;
    wantedAddress_.clear();
    activeAddress_.clear();
    host_.clear();
    port_ = 0;
    state_ = State::Off;
    attempted_ = false;
    unreachableLogged_ = false;
    lastSentRow_ = -1;
    editorKnowsPaused_ = false;
    pausedByEditor_ = false;
    leftPaused_ = false;
}

void SyncEditorClient::applyAddress(Host&) {
    if (wantedAddress_ == activeAddress_) return;
    if (state_ == State::Greeting || state_ == State::Connected)
        close(wantedAddress_.empty() ? "no sync editor is set any more"
                                     : "the sync editor's address changed");
    closeSocket();
    if (resolving_.valid()) resolving_.wait();
    resolving_ = {};
    addresses_.clear();
    candidate_ = 0;
    activeAddress_ = wantedAddress_;
    attempted_ = false;
    unreachableLogged_ = false;
    state_ = State::Off;
    if (activeAddress_.empty()) return;
    if (!parseAddress(activeAddress_, host_, port_)) {
        logMessage("sync editor address \"" + activeAddress_ + "\" is not HOST:PORT; not connecting");
        return;
    }
    state_ = State::Waiting;
}

void SyncEditorClient::attemptFailed(const std::string& why) {
    closeSocket();
    state_ = State::Waiting;
    // One line per outage instead of one a second; a received greeting or a new address arms it
    // again.
    if (!unreachableLogged_) {
        unreachableLogged_ = true;
        logMessage("sync editor at " + where() + " cannot be reached (" + why +
                   "); trying again every second");
    }
}

void SyncEditorClient::startAttempt(Host& host) {
    attempted_ = true;
    attemptTick_ = host.ticks();
    if (addresses_.empty()) {
        // Name look-ups may take long: they run beside the frame loop.
        const std::string name = host_;
        const uint16_t port = port_;
        resolving_ = std::async(std::launch::async, [name, port] { return resolveTcpAddresses(name, port); });
        state_ = State::Resolving;
        return;
    }
    connectFrom(0);
}

// Opens a non-blocking connection to each resolved address in turn, from `first` on, until
// one is under way ("localhost" may name ::1 first while the editor listens on 127.0.0.1).
void SyncEditorClient::connectFrom(size_t first) {
    int lastError = tcpConnectionRefused();
    for (size_t i = first; i < addresses_.size(); ++i) {
        TcpSocket socket = kNoTcpSocket;
        const int error = startTcpConnection(addresses_[i], socket);
        if (error == 0) {
            socket_ = socket;
            candidate_ = i;
            state_ = State::Connecting;
            return;
        }
        lastError = error;
    }
    attemptFailed(tcpErrorText(lastError));
}

void SyncEditorClient::poll(Host& host, bool enabled) {
    if (leftPaused_ && !host.isPaused()) leftPaused_ = false;
    applyAddress(host);
    if (!enabled) {
        if (state_ != State::Off && state_ != State::Waiting) close("developer mode is off");
        // Space does nothing outside developer mode: the editor's pause must not stay.
        if (leftPaused_) {
            leftPaused_ = false;
            if (host.isPaused()) host.setPaused(false);
        }
        return;
    }
    const uint32_t now = host.ticks();
    switch (state_) {
    case State::Off:
        return;
    case State::Waiting:
        if (attempted_ && now - attemptTick_ < kRetryInterval) return;
        startAttempt(host);
        return;
    case State::Resolving: {
        if (resolving_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        addresses_ = resolving_.get();
        if (addresses_.empty()) {
            attemptFailed("the name " + host_ + " cannot be resolved");
            return;
        }
        connectFrom(0);
        return;
    }
    case State::Connecting: {
        int error = 0;
        if (!tcpConnectionAnswered(socket_, error)) {
            // A host that drops the request would keep the attempt open for minutes.
            if (now - attemptTick_ >= kConnectTimeout)
                attemptFailed("no answer within " + std::to_string(kConnectTimeout / 1000) + " seconds");
            return;
        }
        if (error != 0) {
            if (candidate_ + 1 < addresses_.size()) {
                closeTcpSocket(socket_);
                socket_ = kNoTcpSocket;
                connectFrom(candidate_ + 1);
            } else {
                attemptFailed(tcpErrorText(error));
            }
            return;
        }
        reader_.reset();
        outgoing_.assign(kSyncClientGreeting.begin(), kSyncClientGreeting.end());
        state_ = State::Greeting;
        attemptTick_ = now;
        flush();
        return;
    }
    case State::Greeting:
    case State::Connected:
        break;
    }

    readIncoming(host);
    if (state_ == State::Greeting && now - attemptTick_ >= kGreetingTimeout) {
        close("no greeting from the editor within " + std::to_string(kGreetingTimeout / 1000) + " seconds");
        return;
    }
    if (state_ != State::Connected) {
        flush();
        return;
    }
    holdAtEnd(host);
    requestNewTracks();
    sendPause(host);
    sendRow(host);
    flush();
}

void SyncEditorClient::holdAtEnd(Host& host) {
    if (state_ != State::Connected) return;
    const int32_t end = host.endMs();
    if (end <= 0 || end == INT32_MAX || host.timeMs() < end) return;
    host.seekTo(end - 1);
    if (!host.isPaused()) {
        host.setPaused(true);
        pausedByEditor_ = true;
    }
    logMessage("sync editor session: the time is held at " + std::to_string(end - 1) +
               " ms, paused, before the demo's end at " + std::to_string(end) + " ms");
}

void SyncEditorClient::readIncoming(Host& host) {
    // Bounded work a frame: an editor sending without pause must not hold the frame. At most
    // kMaxMessagesPerFrame messages are applied, their keys together at the end, and a save
    // is the frame's last; the rest waits in the reader and the socket for the next frames.
    size_t taken = 0;
    for (int reads = 0;
         takeMessages(host, taken) && taken < kMaxMessagesPerFrame && reads < kMaxReadsPerFrame; ++reads) {
        uint8_t chunk[4096];
        size_t n = 0;
        int error = 0;
        const TcpIo io = tcpReceive(socket_, chunk, sizeof chunk, n, error);
        if (io == TcpIo::Closed) {
            close("the editor closed the connection");
            break;
        }
        if (io == TcpIo::WouldBlock) break;
        if (io == TcpIo::Failed) {
            close("reading failed (" + tcpErrorText(error) + ")");
            break;
        }
        reader_.feed(chunk, n);
    }
    edits_.apply();
}

bool SyncEditorClient::takeMessages(Host& host, size_t& taken) {
    SyncMessage message;
    std::string why;
    while (state_ == State::Greeting || state_ == State::Connected) {
        if (taken >= kMaxMessagesPerFrame) return true;
        const SyncMessageReader::Result result = reader_.next(message, why);
        if (result == SyncMessageReader::Result::NeedMore) return true;
        if (result == SyncMessageReader::Result::Bad) {
            close(why);
            return false;
        }
        ++taken;
        if (result == SyncMessageReader::Result::Greeting) {
            state_ = State::Connected;
            unreachableLogged_ = false;
            logMessage("sync editor connected at " + where());
            // The editor holds the keys now: what the demo had is forgotten, and every
            // track is asked for afresh, in the order the demo knows them.
            edits_.apply();
            for (SyncTrack* track : SyncTracks::instance().tracks())
                track->clear();
            requested_ = 0;
            lastSentRow_ = -1;
            // The editor has not been told the demo's pause; a pause an editor that went
            // before left belongs to this one now.
            editorKnowsPaused_ = host.isPaused();
            pausedByEditor_ = leftPaused_ && host.isPaused();
            leftPaused_ = false;
            requestNewTracks();
            continue;
        }
        if (!handle(message, host)) return false;
        // A save writes and flushes every track file: one a frame, and nothing after it.
        if (message.command == SyncCmdSaveTracks) taken = kMaxMessagesPerFrame;
    }
    return false;
}

bool SyncEditorClient::handle(const SyncMessage& message, Host& host) {
    SyncTracks& tracks = SyncTracks::instance();
    switch (message.command) {
    case SyncCmdSetKey:
    case SyncCmdDeleteKey: {
        if (message.track >= requested_ || message.track >= tracks.tracks().size()) {
            close("track " + std::to_string(message.track) + " was never requested (" +
                  std::to_string(requested_) + " were)");
            return false;
        }
        SyncTrack& track = *tracks.tracks()[message.track];
        if (message.command == SyncCmdSetKey)
            edits_.setKey(track, SyncKey{static_cast<int32_t>(message.row), message.value, message.type});
        else
            edits_.deleteKey(track, static_cast<int32_t>(message.row));
        return true;
    }
    case SyncCmdSetRow:
        host.seekTo(tracks.timing().msAtRow(message.row));
        lastSentRow_ = message.row;
        holdAtEnd(host); // a row past the end: the demo's row goes back to the editor
        return true;
    case SyncCmdPause:
        host.setPaused(message.pause);
        editorKnowsPaused_ = message.pause;
        pausedByEditor_ = message.pause && host.isPaused();
        return true;
    case SyncCmdSaveTracks:
        edits_.apply(); // the keys that came before the save are saved
        tracks.saveAll(kSyncTrackDirectory);
        return true;
    default:
        return true;
    }
}

// Called every frame while connected, so a track registered later is requested at the next poll;
// requested_ marks where the last call stopped.
void SyncEditorClient::requestNewTracks() {
    const std::vector<SyncTrack*>& all = SyncTracks::instance().tracks();
    // Each track once per connection, in the registry's order: the editor numbers them so.
    for (; requested_ < all.size(); ++requested_)
        appendGetTrack(outgoing_, all[requested_]->name());
}

// The demo's own pause and resume (Space, the end held) go to the editor.
void SyncEditorClient::sendPause(Host& host) {
    const bool paused = host.isPaused();
    if (!paused) pausedByEditor_ = false;
    if (paused == editorKnowsPaused_) return;
    editorKnowsPaused_ = paused;
    appendPause(outgoing_, paused);
}

// The row whenever the whole row changes: playing, and on the demo's own seeks, paused too.
void SyncEditorClient::sendRow(Host& host) {
    const double row = SyncTracks::instance().timing().wholeRowAt(host.timeMs());
    if (!(row >= 0.0) || row > 4294967295.0) return;
    const auto whole = static_cast<int64_t>(row);
    if (whole == lastSentRow_) return;
    lastSentRow_ = whole;
    appendSetRow(outgoing_, static_cast<uint32_t>(whole));
}

void SyncEditorClient::flush() {
    while (!outgoing_.empty() && socket_ != kNoTcpSocket) {
        size_t n = 0;
        int error = 0;
        const TcpIo io = tcpSend(socket_, outgoing_.data(), outgoing_.size(), n, error);
        if (io == TcpIo::WouldBlock) break;
        if (io == TcpIo::Failed) {
            close("sending failed (" + tcpErrorText(error) + ")");
            return;
        }
        outgoing_.erase(outgoing_.begin(), outgoing_.begin() + static_cast<std::ptrdiff_t>(n));
    }
    if (outgoing_.size() > kMaxUnsent) close("the editor does not take what the demo sends");
}

} // namespace democore
