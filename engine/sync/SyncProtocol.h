#pragma once
// The sync tracker's TCP protocol, demo side. The demo greets with the 19 bytes
// "hello, synctracker!" and the editor answers with the 12 bytes "hello, demo!" (no
// terminators). Every later message is a command byte and big-endian fields:
//   editor -> demo: 0 SET_KEY (u32 track, u32 row, u32 float bits, u8 type),
//                   1 DELETE_KEY (u32 track, u32 row), 3 SET_ROW (u32 row),
//                   4 PAUSE (u8, non-zero pauses), 5 SAVE_TRACKS (nothing)
//   demo -> editor: 2 GET_TRACK (u32 name length, the name), 3 SET_ROW (u32 row),
//                   4 PAUSE (u8, non-zero paused)
// Track numbers count the GET_TRACK requests of the connection from 0. SET_ROW and PAUSE go
// both ways: each side tells the other where it moved the time and whether it stopped it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace democore {

enum SyncCommand : uint8_t {
    SyncCmdSetKey = 0,
    SyncCmdDeleteKey = 1,
    SyncCmdGetTrack = 2,
    SyncCmdSetRow = 3,
    SyncCmdPause = 4,
    SyncCmdSaveTracks = 5,
};

extern const std::string_view kSyncClientGreeting; // "hello, synctracker!"
extern const std::string_view kSyncServerGreeting; // "hello, demo!"

struct SyncMessage {
    uint8_t command = 0;
    uint32_t track = 0; // SET_KEY, DELETE_KEY
    uint32_t row = 0;   // SET_KEY, DELETE_KEY, SET_ROW
    float value = 0.0f; // SET_KEY
    uint8_t type = 0;   // SET_KEY
    bool pause = false; // PAUSE
};

// Cuts the editor's byte stream into messages, however TCP splits or joins them: first
// the greeting, then commands. A message is handed out only when all its bytes are there.
class SyncMessageReader {
  public:
    enum class Result {
        NeedMore, // nothing complete yet
        Greeting, // the editor's greeting arrived whole and right
        Message,  // `message` holds the next command
        Bad,      // the stream cannot be read on; `why` says why
    };

    // Starts a connection: the greeting comes first.
    void reset();
    void feed(const uint8_t* data, size_t size);
    Result next(SyncMessage& message, std::string& why);
    bool greeted() const { return greeted_; }
    size_t pendingBytes() const { return buffer_.size() - start_; }

  private:
    std::vector<uint8_t> buffer_;
    size_t start_ = 0;
    bool greeted_ = false;
    bool bad_ = false;
    std::string badWhy_;
};

// The bytes of the demo's messages.
void appendGetTrack(std::vector<uint8_t>& out, std::string_view name);
void appendSetRow(std::vector<uint8_t>& out, uint32_t row);
void appendPause(std::vector<uint8_t>& out, bool paused);

// Big-endian fields, for the demo's messages and the editor's.
void appendBE32(std::vector<uint8_t>& out, uint32_t v);
uint32_t readBE32(const uint8_t* p);

} // namespace democore
