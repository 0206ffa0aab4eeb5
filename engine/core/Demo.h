#pragma once
// The timeline production: named scenes placed in time by the script, updated in
// fixed 10 ms steps while active and drawn in priority order.

#include "base/DemoContext.h"
#include "base/Scene.h"
#include "platform/StartupSettings.h"
#include "script/TimelineSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace democore {

struct TimelineEntry {
    TimelineEntry(std::string name, int32_t s, int32_t e, int32_t p)
        : start(s), end(e), priority(p), sceneName(std::move(name)) {}

    static constexpr int32_t kStep = 10; // ms of scene time per update step

    Scene* scene = nullptr; // resolved by initScenes; not owned
    int32_t start;
    int32_t end;
    int32_t priority;
    std::string sceneName;

    bool isActive(int32_t t) const { return start <= t && t < end; }
    // Steps of this entry that run at or before t (step k runs at start + 10 (k - 1),
    // while that is before the end).
    int64_t stepsUpTo(int64_t t) const;
    // The run time of the first step after t, or INT64_MAX when there is none.
    int64_t nextStepAfter(int64_t t) const;
};

// The stepped life of one scene of the timeline: the time its state belongs to, its
// own random generator, and copies of its state kept while it steps.
struct SceneTrack {
    static constexpr int64_t kBeforeAll = INT64_MIN; // before any step
    // At most this many copies are kept: beyond it every other one goes and the
    // interval between them doubles.
    static constexpr size_t kMaxSnapshots = 64;

    struct Snapshot {
        std::unique_ptr<SceneState> state;
        std::mt19937 random;
        int64_t lastStep = kBeforeAll;
    };

    std::string name;
    Scene* scene = nullptr;
    std::vector<const TimelineEntry*> entries; // of this scene, timeline order
    int64_t time = kBeforeAll;     // every step that runs at or before it has run
    int64_t lastStep = kBeforeAll; // run time of the last step that ran
    std::mt19937 random;
    std::map<int64_t, Snapshot> snapshots; // by the time they belong to
    int64_t interval = 100;                // steps between copies
    int64_t stepsSinceSnapshot = 0;
    bool copies = false; // the scene copies its state (Scene::saveState)

    // Steps of the track's entries that run after a and at or before b.
    int64_t stepsBetween(int64_t a, int64_t b) const;
};

// What the last update did to bring the scenes to the frame's time.
struct CatchUpReport {
    int64_t steps = 0;  // steps run
    int restored = 0;   // copies restored
    int reinitialised = 0;
    double seconds = 0.0;
};

class Demo final : public DemoContext, public TimelineSink {
  public:
    // Reads the script, asks for the start-up settings, opens the window and loads the music.
    Demo(int32_t prodType, const std::string& scriptPath);
    ~Demo();
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    void handleKeys() override;
    bool isInitialized() override { return initialized_; }
    bool isRunning() override;
    void initScenes() override;
    void start() override;
    void stop() override;
    void update() override;
    void draw() override;

    void addScene(const std::string& name, Scene* scene); // takes ownership
    Scene* getScene(const std::string& name);
    void addTimelineEntry(const std::string& sceneName, int32_t start, int32_t end,
                          int32_t priority) override;
    void setEndTime(int32_t ms) override { endTime_ = ms; }
    int32_t endTime() const { return endTime_; }
    void clearTimeline();
    void resetScenes();
    std::vector<TimelineEntry*> activeEntriesByPriority() const;
    std::vector<TimelineEntry*> entriesByStart() const;
    void togglePause();

    bool running() const { return running_; }
    const std::vector<std::unique_ptr<TimelineEntry>>& timeline() const { return timeline_; }
    const std::map<std::string, std::unique_ptr<Scene>>& scenes() const { return scenes_; }
    const StartupSettings& settings() const { return settings_; }
    const std::string& scriptPath() const { return scriptPath_; }
    // True when the dialog was confirmed but the window or GL context could not be made.
    bool startupFailed() const override { return startupFailed_; }

    // Re-reads the script into this demo (the developer reload). The scenes are
    // initialised again and brought to the current time with the data now loaded, as a
    // fresh play would have them there.
    void reloadScript();

    // The part of the frame's time below the clock's millisecond, 0 to below 1: a
    // capture's frame n is at n * 1000 / fps ms exactly, the clock holds the whole ms.
    void setFrameTimeFraction(double fraction) { frameTimeFraction_ = fraction; }
    double frameTimeFraction() const { return frameTimeFraction_; }
    // The frame's time in ms, with its fraction.
    double frameTime() const;
    // Brings every scene of the timeline to demo time t (update does it to the clock's time).
    void bringScenesTo(int32_t t);
    const std::vector<std::unique_ptr<SceneTrack>>& tracks() const { return tracks_; }
    const SceneTrack* track(const std::string& sceneName) const;
    const CatchUpReport& lastCatchUp() const { return lastCatchUp_; }
    // The seed of a scene's generator: FNV-1a of its name, the same in every run.
    static uint32_t sceneSeed(const std::string& name);
    // A catch-up longer than this sets the caption and is logged.
    static constexpr double kLongCatchUp = 0.016;
    // The longest span a catch-up steps through: an hour of 10 ms steps.
    static constexpr int64_t kLongestCatchUp = 3600 * 1000;

  private:
    void buildTracks();
    void initTrack(SceneTrack& track);
    void bringTrackTo(SceneTrack& track, int64_t t);
    void restore(SceneTrack& track, const SceneTrack::Snapshot& snapshot, int64_t time);
    void keepSnapshot(SceneTrack& track);

    int32_t endTime_ = 0;
    double frameTimeFraction_ = 0.0;
    std::vector<std::unique_ptr<SceneTrack>> tracks_;
    CatchUpReport lastCatchUp_;
    bool started_ = false;
    bool captionSaysCatchUp_ = false;
    std::map<std::string, std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<TimelineEntry>> timeline_;
    StartupSettings settings_;
    bool initialized_ = false;
    bool startupFailed_ = false;
    std::string scriptPath_;
    bool running_ = false;
};

} // namespace democore
