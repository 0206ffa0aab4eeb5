#pragma once
// Sync tracks: named lists of keys on a row grid tied to the music's beat, the way sync
// trackers ("rocket" and its editors) animate values. Plain C++: no GL, no sockets.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace democore {

// How a key's value moves on to the next key's.
enum SyncKeyType : uint8_t {
    SyncKeyStep = 0,   // holds until the next key
    SyncKeyLinear = 1, // straight line
    SyncKeySmooth = 2, // t^2 (3 - 2t)
    SyncKeyRamp = 3,   // t^2
};
constexpr uint8_t kSyncKeyTypeCount = 4;

struct SyncKey {
    int32_t row = 0;
    float value = 0.0f;
    uint8_t type = SyncKeyStep;
    bool operator==(const SyncKey&) const = default;
};

class SyncTrack {
  public:
    explicit SyncTrack(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    // Sorted by row, one key per row.
    const std::vector<SyncKey>& keys() const { return keys_; }
    bool hasKeys() const { return !keys_.empty(); }

    // A key on the same row is replaced. Moves every key after the row: many keys at once
    // go through SyncKeyEdits.
    void setKey(const SyncKey& key);
    // False when the row has no key (nothing changes then).
    bool deleteKey(int32_t row);
    void clear() { keys_.clear(); }
    // Keys must be sorted by row without repeats (as the file reader hands them over).
    void setKeys(std::vector<SyncKey> keys) { keys_ = std::move(keys); }

    // The value at a (fractional) row: before the first key the first key's value, from
    // the last key on the last key's, 0 with no keys. Allocation-free.
    float valueAt(double row) const;

  private:
    friend class SyncKeyEdits;
    std::string name_;
    std::vector<SyncKey> keys_;
};

// Key changes gathered (over a frame of the editor's messages) and applied together: each
// track's keys are rebuilt once, in one pass, however many changes it got. One change at a
// time moves every key after its row, so keys coming on ever lower rows would move all the
// others each time.
class SyncKeyEdits {
  public:
    void setKey(SyncTrack& track, const SyncKey& key) { edits_.push_back({&track, key, false}); }
    void deleteKey(SyncTrack& track, int32_t row) { edits_.push_back({&track, SyncKey{row}, true}); }
    bool empty() const { return edits_.empty(); }
    size_t size() const { return edits_.size(); }
    // Leaves every track as the changes, made one by one in the order given, would have;
    // then holds none. A track of n keys given m changes costs O(n + m log m).
    void apply();

  private:
    struct Edit {
        SyncTrack* track;
        SyncKey key;
        bool remove;
    };
    std::vector<Edit> edits_;
    std::vector<SyncKey> merged_; // the rebuilt keys; swapped with the track's, so kept for reuse
};

// The interpolation of one segment: t in [0, 1) from key `from` to key `to`.
float interpolateSyncKeys(const SyncKey& from, const SyncKey& to, double t);

// Rows on the beat grid: row = seconds x bpm / 60 x rows per beat.
struct SyncTiming {
    static constexpr double kDefaultBpm = 120.0;
    static constexpr int32_t kDefaultRowsPerBeat = 8;
    double bpm = kDefaultBpm;
    int32_t rowsPerBeat = kDefaultRowsPerBeat;

    double rowsPerSecond() const { return bpm / 60.0 * rowsPerBeat; }
    double rowAt(int32_t ms) const { return ms / 1000.0 * rowsPerSecond(); }
    // The whole row a demo time is on: the last row whose msAtRow is at or before it, so
    // the time of a seek to a row reads back as that row (with rows at least 1 ms apart).
    double wholeRowAt(int32_t ms) const;
    // The demo time of a row, rounded to the nearest millisecond, clamped to the clock's range.
    int32_t msAtRow(double row) const;
    bool operator==(const SyncTiming&) const = default;
};

} // namespace democore
