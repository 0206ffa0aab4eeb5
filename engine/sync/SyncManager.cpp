/*
 * Keeps named beats, trigger lists and events, and answers where each stands at a given
 * millisecond of the demo clock. Time comes in through one helper that prefers a pinned value over
 * the engine's clock; overloads without a time argument read it and pass it on to those that take
 * one. Triggers and events are computed afresh from the time at each query, while beats carry
 * state and move on only when updated. The manager owns all three kinds and hands out plain
 * pointers, which die when an entry is replaced or the manager is cleared.
 */
#include "sync/SyncManager.h"

#include "base/EngineServices.h"
#include "base/Log.h"

#include <algorithm>
#include <cmath>

namespace democore {

namespace {
bool timePinned = false;
int32_t pinnedTime = 0;

int32_t demoNow() {
    return timePinned ? pinnedTime : engineServices().currentTime();
}

// Whole beats in x, truncated towards zero; absurd tempos saturate instead of
// overflowing the conversion.
int32_t wholeBeats(float x) {
    // Converting a float outside the int32 range is undefined, so NaN and both extremes are dealt
    // with before the cast. 2147483520 is the largest float below 2^31.
    if (!(x == x)) return 0; // NaN
    if (x >= 2147483520.0f) return INT32_MAX;
    if (x <= -2147483648.0f) return INT32_MIN;
    return static_cast<int32_t>(x);
}
} // namespace

// --- Beat ---

void Beat::set(float bpm, int32_t offset) {
    bpm_ = bpm;
    offset_ = offset;
    reset();
}

void Beat::reset() {
    beatNumber_ = 0;
    lastBeat_ = 0;
    phase_ = 0.0f;
    newBeat_ = false;
}

// Parameterless form: follows the pinned time when one is set.
void Beat::update() {
    update(demoNow());
}

void Beat::update(int32_t now) {
    // At 120 bpm and 1250 ms, x is 2.5: beat number 2, phase 0.5. The phase is 1 on the beat and
    // falls towards 0 just before the next.
    const float x = bpm_ * static_cast<float>(static_cast<double>(now) / 60000.0);
    const int32_t b = wholeBeats(x);
    // lastBeat only grows, so seeking backwards raises no beat until the old high is passed.
    if (b > lastBeat_) {
        // Raised here but never lowered by an update, so it lasts across frames until cleared. A
        // jump over several beats raises it once, and beat 0 raises nothing because lastBeat_
        // starts at 0.
        newBeat_ = true;
        lastBeat_ = b;
    }
    beatNumber_ = b;
    phase_ = 1.0f - (x - static_cast<float>(b));
}

// --- TriggerList ---

void TriggerList::addTrigger(const Trigger& trigger) {
    triggers_.push_back(trigger);
    // passedCount() relies on this time order to stop early. Triggers with equal times keep the
    // order they were added in; adding an earlier one shifts the indices getTrigger() takes.
    std::stable_sort(triggers_.begin(), triggers_.end(),
                     [](const Trigger& a, const Trigger& b) { return a.time < b.time; });
}

float TriggerList::power() const {
    return power(demoNow());
}

float TriggerList::power(int32_t now) const {
    float sum = 0.0f;
    for (const Trigger& t : triggers_) {
        // 64-bit end: time + length must not wrap. A length of 0 is never active.
        const int64_t end = static_cast<int64_t>(t.time) + t.length;
        if (t.time <= now && now < end) {
            const float elapsed = static_cast<float>(static_cast<int64_t>(now) - t.time);
            // Each active trigger fades linearly and overlapping ones add up: time 1000, length
            // 200, power 2 gives 1.5 at 1050. The range check above already rules out a zero
            // length.
            sum += (1.0f - elapsed / static_cast<float>(t.length)) * t.power;
        }
    }
    return sum;
}

int32_t TriggerList::passedCount() const {
    return passedCount(demoNow());
}

int32_t TriggerList::passedCount(int32_t now) const {
    int32_t count = 0;
    for (const Trigger& t : triggers_) {
        if (t.time > now) break;
        ++count;
    }
    return count;
}

// On a bad index both outputs keep the caller's values, so set them beforehand.
void TriggerList::getTrigger(int32_t index, int32_t& time, int32_t& length) const {
    const int32_t count = static_cast<int32_t>(triggers_.size());
    if (index < 0) {
        logMessage("trying to get trigger that has the index " + std::to_string(index));
        return;
    }
    if (index >= count) {
        logMessage("trying to get trigger " + std::to_string(index) + " from the system that has only " +
                   std::to_string(count) + " triggers");
        return;
    }
    time = triggers_[index].time;
    length = triggers_[index].length;
}

// --- Event ---

bool Event::hasStarted() const {
    return hasStarted(demoNow());
}
bool Event::hasEnded() const {
    return hasEnded(demoNow());
}
float Event::progress() const {
    return progress(demoNow());
}

float Event::progress(int32_t now) const {
    if (now < time_) return 0.0f;
    // Checked before dividing: a length of 0 jumps straight from 0 to 1.
    if (static_cast<int64_t>(now) >= static_cast<int64_t>(time_) + length_) return 1.0f;
    // Time 2000 and length 500 give 0.25 at 2125. The checks above leave only a positive length
    // here.
    return static_cast<float>(static_cast<int64_t>(now) - time_) / static_cast<float>(length_);
}

// --- SyncManager ---

SyncManager& SyncManager::instance() {
    static SyncManager manager;
    return manager;
}

// A null beat is ignored. Reusing a name destroys the earlier beat, so pointers to it from
// getBeat() dangle.
void SyncManager::addBeat(const std::string& name, std::unique_ptr<Beat> beat) {
    if (!beat) return;
    beat->setName(name);
    beat->reset();
    beats_[name] = std::move(beat);
}

// Returns null for an unknown name without logging, unlike getTriggerList() and getEvent().
Beat* SyncManager::getBeat(std::string_view name) const {
    auto it = beats_.find(name);
    return it == beats_.end() ? nullptr : it->second.get();
}

void SyncManager::addTriggerList(const std::string& name, std::unique_ptr<TriggerList> list) {
    if (!list) return;
    list->setName(name);
    triggerLists_[name] = std::move(list);
}

TriggerList* SyncManager::getTriggerList(std::string_view name) const {
    TriggerList* list = findTriggerList(name);
    if (list == nullptr) logMessage("Cannot find triggers " + std::string(name) + "!");
    return list;
}

TriggerList* SyncManager::findTriggerList(std::string_view name) const {
    auto it = triggerLists_.find(name);
    return it == triggerLists_.end() ? nullptr : it->second.get();
}

void SyncManager::addEvent(const std::string& name, std::unique_ptr<Event> event) {
    if (!event) return;
    event->setName(name);
    events_[name] = std::move(event);
}

Event* SyncManager::getEvent(std::string_view name) const {
    Event* event = findEvent(name);
    if (event == nullptr) logMessage("Cannot find event " + std::string(name) + "!");
    return event;
}

Event* SyncManager::findEvent(std::string_view name) const {
    auto it = events_.find(name);
    return it == events_.end() ? nullptr : it->second.get();
}

std::vector<Event*> SyncManager::allEvents() const {
    std::vector<Event*> out;
    out.reserve(events_.size());
    for (const auto& entry : events_)
        out.push_back(entry.second.get());
    return out;
}

std::vector<TriggerList*> SyncManager::allTriggerLists() const {
    std::vector<TriggerList*> out;
    out.reserve(triggerLists_.size());
    for (const auto& entry : triggerLists_)
        out.push_back(entry.second.get());
    return out;
}

std::vector<Beat*> SyncManager::allBeats() const {
    std::vector<Beat*> out;
    out.reserve(beats_.size());
    for (const auto& entry : beats_)
        out.push_back(entry.second.get());
    return out;
}

// Holds for every query that takes no time, beats included, until unpinTime(); clear() does not
// lift it.
void SyncManager::pinTime(int32_t t) {
    timePinned = true;
    pinnedTime = t;
}

void SyncManager::unpinTime() {
    timePinned = false;
}

void SyncManager::updateBeats() {
    updateBeats(demoNow());
}

void SyncManager::updateBeats(int32_t now) {
    for (auto& entry : beats_)
        entry.second->update(now);
}

// Call after the frame's readers have seen the flags and before the next updateBeats(), or old
// beats look new again.
void SyncManager::clearNewBeatFlags() {
    for (auto& entry : beats_)
        entry.second->clearNewBeat();
}

void SyncManager::clear() {
    beats_.clear();
    triggerLists_.clear();
    events_.clear();
}

} // namespace democore
