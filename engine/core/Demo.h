#pragma once
// The timeline production: named scenes placed in time by the script, updated in
// fixed 10 ms steps while active and drawn in priority order.

#include "base/DemoContext.h"
#include "base/Scene.h"
#include "base/StepTimer.h"
#include "platform/StartupSettings.h"
#include "script/TimelineSink.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace democore {

struct TimelineEntry {
    TimelineEntry(std::string name, int32_t s, int32_t e, int32_t p)
        : start(s), end(e), priority(p), sceneName(std::move(name)) {}

    Scene* scene = nullptr; // resolved by initScenes; not owned
    StepTimer stepTimer{10, 30};
    int32_t start;
    int32_t end;
    int32_t priority;
    std::string sceneName;

    bool isActive(int32_t t) const { return start <= t && t < end; }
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

    // Re-reads the script into this demo (the developer reload).
    void reloadScript();

  private:
    int32_t endTime_ = 0;
    std::map<std::string, std::unique_ptr<Scene>> scenes_;
    std::vector<std::unique_ptr<TimelineEntry>> timeline_;
    StartupSettings settings_;
    bool initialized_ = false;
    bool startupFailed_ = false;
    std::string scriptPath_;
    bool running_ = false;
};

} // namespace democore
