/*
 * Builds the demo's outgoing messages as bytes and cuts the editor's incoming stream back into
 * messages. The append functions only add to the caller's buffer. On the reading side, feed()
 * stores whatever arrived and next() takes out one item per call, so a caller repeats next() until
 * it returns NeedMore or Bad. The greeting has to be consumed before a command byte is looked at,
 * and after a Bad result only reset() makes the reader usable again.
 */
#include "sync/SyncProtocol.h"

#include <cmath>
#include <cstring>

namespace democore {

const std::string_view kSyncClientGreeting = "hello, synctracker!";
const std::string_view kSyncServerGreeting = "hello, demo!";

void appendBE32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// The caller must have four bytes at p. Each byte is widened to unsigned before its shift, so a
// first byte of 0x80 or more never reaches a sign bit; 00 00 01 02 reads as 258.
uint32_t readBE32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
           static_cast<uint32_t>(p[2]) << 8 | static_cast<uint32_t>(p[3]);
}

void appendGetTrack(std::vector<uint8_t>& out, std::string_view name) {
    out.push_back(SyncCmdGetTrack);
    appendBE32(out, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
}

void appendSetRow(std::vector<uint8_t>& out, uint32_t row) {
    out.push_back(SyncCmdSetRow);
    appendBE32(out, row);
}

void appendPause(std::vector<uint8_t>& out, bool paused) {
    out.push_back(SyncCmdPause);
    out.push_back(paused ? 1 : 0);
}

void SyncMessageReader::reset() {
    buffer_.clear();
    start_ = 0;
    greeted_ = false;
    bad_ = false;
    badWhy_.clear();
}

void SyncMessageReader::feed(const uint8_t* data, size_t size) {
    if (bad_ || size == 0) return;
    // Drop what was read before appending, so the buffer holds at most one partial
    // message and what just came.
    if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    buffer_.insert(buffer_.end(), data, data + size);
}

SyncMessageReader::Result SyncMessageReader::next(SyncMessage& message, std::string& why) {
    if (bad_) {
        why = badWhy_;
        return Result::Bad;
    }
    const uint8_t* p = buffer_.data() + start_;
    const size_t available = buffer_.size() - start_;
    // Makes the failure permanent: later feed() calls drop their data and later next() calls
    // repeat this same reason.
    auto fail = [&](std::string text) {
        bad_ = true;
        badWhy_ = std::move(text);
        why = badWhy_;
        return Result::Bad;
    };

    // Nothing yet: the buffer may hold no storage at all (memcmp must not see null).
    if (available == 0) return Result::NeedMore;
    if (!greeted_) {
        // A wrong byte is wrong at once; no need to wait for the rest.
        const size_t n = std::min(available, kSyncServerGreeting.size());
        if (std::memcmp(p, kSyncServerGreeting.data(), n) != 0)
            return fail("the editor's greeting is not \"hello, demo!\"");
        if (n < kSyncServerGreeting.size()) return Result::NeedMore;
        start_ += kSyncServerGreeting.size();
        greeted_ = true;
        return Result::Greeting;
    }

    const uint8_t command = p[0];
    size_t payload = 0;
    switch (command) {
    case SyncCmdSetKey:
        payload = 13;
        break;
    case SyncCmdDeleteKey:
        payload = 8;
        break;
    case SyncCmdSetRow:
        payload = 4;
        break;
    case SyncCmdPause:
        payload = 1;
        break;
    case SyncCmdSaveTracks:
        payload = 0;
        break;
    case SyncCmdGetTrack:
        return fail("command 2 (GET_TRACK) is the demo's, not the editor's");
    default:
        return fail("unknown command " + std::to_string(command));
    }
    // A SET_KEY needs 14 bytes with its command byte. With 13 there, start_ stays put, and the
    // next call begins again at the same command byte.
    if (available < 1 + payload) return Result::NeedMore;

    message = SyncMessage();
    message.command = command;
    const uint8_t* f = p + 1;
    switch (command) {
    case SyncCmdSetKey: {
        message.track = readBE32(f);
        message.row = readBE32(f + 4);
        const uint32_t bits = readBE32(f + 8);
        // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0.
        std::memcpy(&message.value, &bits, 4);
        message.type = f[12];
        if (message.type > 3) return fail("key type " + std::to_string(message.type) + " is not 0 to 3");
        if (!std::isfinite(message.value)) return fail("a key value is not a finite number");
        break;
    }
    case SyncCmdDeleteKey:
        message.track = readBE32(f);
        message.row = readBE32(f + 4);
        break;
    case SyncCmdSetRow:
        message.row = readBE32(f);
        break;
    case SyncCmdPause:
        message.pause = f[0] != 0;
        break;
    default:
        break;
    }
    // Rows travel unsigned but SyncKey::row is a signed 32-bit number, so 2147483648 would turn
    // negative there and break the row order.
    if ((command == SyncCmdSetKey || command == SyncCmdDeleteKey || command == SyncCmdSetRow) &&
        message.row > static_cast<uint32_t>(INT32_MAX))
        return fail("row " + std::to_string(message.row) + " is out of range");
    // Only a fully checked message is consumed. This moves past it in the buffer, and feed()
    // erases the bytes later.
    start_ += 1 + payload;
    return Result::Message;
}

} // namespace democore
