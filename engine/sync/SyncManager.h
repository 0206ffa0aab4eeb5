#pragma once
// Beats, trigger lists and events: the script's synchronisation records, registered
// by name and queried against the demo clock. Queries without a time argument read
// DemoSystem::currentTime().

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace democore {

class Beat {
public:
    void set(float bpm, int32_t offset);
    void reset();
    void update();
    void update(int32_t now);
    void clearNewBeat() { newBeat_ = false; }

    float phase() const { return phase_; }
    int32_t beatNumber() const { return beatNumber_; }
    bool newBeat() const { return newBeat_; }
    float bpm() const { return bpm_; }
    int32_t offset() const { return offset_; }
    void setBpm(float bpm) { bpm_ = bpm; }
    void setOffset(int32_t offset) { offset_ = offset; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

private:
    float bpm_ = 0.0f;
    int32_t offset_ = 0;
    int32_t beatNumber_ = 0;
    int32_t lastBeat_ = 0;
    bool newBeat_ = false;
    float phase_ = 0.0f;
    std::string name_;
};

struct Trigger {
    int32_t time = 0;
    int32_t length = 0;
    float power = 1.0f;
};

class TriggerList {
public:
    void addTrigger(const Trigger& trigger); // appends, then keeps the list sorted by time
    float power() const;
    float power(int32_t now) const;
    int32_t passedCount() const;
    int32_t passedCount(int32_t now) const;
    // Writes time and length of a valid index; logs and leaves the outputs otherwise.
    void getTrigger(int32_t index, int32_t& time, int32_t& length) const;

    const std::vector<Trigger>& triggers() const { return triggers_; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

private:
    std::string name_;
    std::vector<Trigger> triggers_;
};

class Event {
public:
    Event() = default;
    Event(int32_t time, int32_t length) : time_(time), length_(length) {}

    bool hasStarted() const;
    bool hasStarted(int32_t now) const { return now >= time_; }
    bool hasEnded() const;
    bool hasEnded(int32_t now) const { return int64_t(now) >= int64_t(time_) + length_; }
    float progress() const;
    float progress(int32_t now) const;

    int32_t time() const { return time_; }
    int32_t length() const { return length_; }
    void setTime(int32_t t) { time_ = t; }
    void setLength(int32_t l) { length_ = l; }
    const std::string& name() const { return name_; }
    void setName(const std::string& name) { name_ = name; }

private:
    int32_t time_ = 0;
    int32_t length_ = 0;
    std::string name_;
};

class SyncManager {
public:
    static SyncManager& instance();

    void addBeat(const std::string& name, std::unique_ptr<Beat> beat); // replaces; resets the beat
    Beat* getBeat(std::string_view name) const;                          // null, silently
    void addTriggerList(const std::string& name, std::unique_ptr<TriggerList> list);
    TriggerList* getTriggerList(std::string_view name) const; // logs when missing
    // Null for a missing name, without a log line (lookups that may miss on purpose).
    TriggerList* findTriggerList(std::string_view name) const;
    void addEvent(const std::string& name, std::unique_ptr<Event> event);
    Event* getEvent(std::string_view name) const; // logs when missing
    Event* findEvent(std::string_view name) const; // null, silently

    std::vector<Event*> allEvents() const;             // name order
    std::vector<TriggerList*> allTriggerLists() const; // name order
    std::vector<Beat*> allBeats() const;               // name order

    void updateBeats();
    void updateBeats(int32_t now);
    // While pinned, everything that reads "now" (events, triggers, beats) reads t
    // instead of the demo clock: a scene step sees the time it runs at.
    void pinTime(int32_t t);
    void unpinTime();
    void clearNewBeatFlags();

    // Empties the three tables; the script loader calls it before every load.
    void clear();

private:
    SyncManager() = default;
    std::map<std::string, std::unique_ptr<Beat>, std::less<>> beats_;
    std::map<std::string, std::unique_ptr<TriggerList>, std::less<>> triggerLists_;
    std::map<std::string, std::unique_ptr<Event>, std::less<>> events_;
};

} // namespace democore
