#include "core/Demo.h"

#include "base/DeveloperOverlay.h"
#include "base/Log.h"
#include "core/DemoSystem.h"
#include "platform/KeyCodes.h"
#include "resources/ImagePrefetch.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"
#include "script/ScriptLoader.h"
#include "sync/MusicStream.h"
#include "sync/SyncManager.h"

#include <algorithm>
#include <map>
#include <vector>

namespace democore {

namespace {
// The Enter timing mark: the clock value when Enter was first seen down, shared by
// every context of the process.
bool markActive = false;
int32_t markTime = 0;

// Escape typed into the developer overlay's text (while it is shown and routed) ends the
// editing there, not the run.
bool overlayTakesEscape() {
    DemoSystem& system = DemoSystem::instance();
    const DeveloperOverlay* overlay = developerOverlay();
    return overlay != nullptr && system.isDeveloperMode() && system.isGUIVisible() && overlay->takesEscape();
}

// In developer mode the overlay may hold an Escape back once to ask about unsaved work.
bool overlayHoldsExit() {
    DeveloperOverlay* overlay = developerOverlay();
    return overlay != nullptr && DemoSystem::instance().isDeveloperMode() && !overlay->allowsExit();
}

bool overlayEndsRun() {
    const DeveloperOverlay* overlay = developerOverlay();
    return overlay != nullptr && DemoSystem::instance().isDeveloperMode() && overlay->exitRequested();
}
} // namespace

Demo::Demo(int32_t type, const std::string& scriptPath) : DemoContext(type), scriptPath_(scriptPath) {
    logMessage("initializing demo");
    if (!readScriptAtStart(scriptPath_, this)) {
        startupFailed_ = true;
        initialized_ = false;
        return;
    }
    // The music and the pictures decode on two workers while the dialog waits and the
    // window opens; loading them takes the results, and logs, as it always has.
    DemoSystem& early = DemoSystem::instance();
    if (!early.songName().empty()) MusicStream::predecode("data/audio/" + early.songName());
    prefetchImages();

    DemoSystem& system = DemoSystem::instance();
    SettingsSource* source = system.settingsSource();
    if (source) {
        source->build(settings_);
        source->runDialog(settings_, system.isDeveloperMode());
    }
    if (!source || !settings_.confirmed) {
        cancelImagePrefetch();
        initialized_ = false;
        return;
    }
    if (!system.startup(settings_)) {
        // No window, no GL: nothing can be shown, so the program ends as if cancelled.
        cancelImagePrefetch();
        startupFailed_ = true;
        initialized_ = false;
        return;
    }
    logMessage("loading sound " + system.songName());
    initialized_ = true;
    system.addLoadingTotal(30);
    system.advanceLoading(2);
    system.drawLoadingBar();
    system.loadMusic("data/audio/" + system.songName());
    system.advanceLoading(28);
}

Demo::~Demo() {
    logMessage("demo quitting..");
    DemoSystem& system = DemoSystem::instance();
    if (initialized_) {
        timeline_.clear();
        scenes_.clear();
        system.releaseMusic();
    }
    system.killWindow();
}

bool Demo::isRunning() {
    DemoSystem& system = DemoSystem::instance();
    const bool timeline = prodType == ProdTimelineDemo;
    if (timeline && overlayEndsRun()) return false;
    if (system.isKeyDown(vk::Escape) && !(timeline && overlayTakesEscape()) && !(timeline && overlayHoldsExit()))
        return false;
    return system.currentTime() < endTime_;
}

void Demo::addScene(const std::string& name, Scene* scene) {
    scenes_[name].reset(scene);
    // Entries resolved against a replaced scene must not keep the deleted pointer.
    for (auto& entry : timeline_)
        if (entry->sceneName == name) entry->scene = scene;
    logMessage("added scene \"" + name + "\" to the demo");
}

Scene* Demo::getScene(const std::string& name) {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) {
        logMessage("error! Trying to fetch scene " + name + " but it does not exist\n");
        return nullptr;
    }
    return it->second.get();
}

void Demo::addTimelineEntry(const std::string& sceneName, int32_t start, int32_t end, int32_t priority) {
    timeline_.push_back(std::make_unique<TimelineEntry>(sceneName, start, end, priority));
    logMessage("created a timeline entry for scene \"" + sceneName + "\" at [" + std::to_string(start) + "," +
               std::to_string(end) + "]");
}

void Demo::clearTimeline() {
    timeline_.clear();
}

void Demo::resetScenes() {
    for (auto& [name, scene] : scenes_)
        scene->reset();
}

void Demo::initScenes() {
    for (auto& entry : timeline_) {
        auto it = scenes_.find(entry->sceneName);
        entry->scene = it == scenes_.end() ? nullptr : it->second.get();
        if (!entry->scene)
            logMessage("timeline entry for scene \"" + entry->sceneName + "\" at [" +
                       std::to_string(entry->start) + "," + std::to_string(entry->end) +
                       "] is skipped: no such scene");
    }
    for (auto& [name, scene] : scenes_)
        scene->init();
}

void Demo::start() {
    logMessage("starting demo now!");
    running_ = true;
    DemoSystem::instance().startClock();
}

void Demo::stop() {
    DemoSystem::instance().setPaused(true);
    logMessage("demo stopped!");
}

void Demo::update() {
    if (!running_) return;
    const int32_t t = DemoSystem::instance().currentTime();
    for (auto& entry : timeline_) {
        if (!entry->scene || !entry->isActive(t)) continue;
        Scene& scene = *entry->scene;
        // Differences in 64 bits: an entry may span more than half the 32-bit range.
        const int64_t start = entry->start;
        scene.progress =
            t > start ? static_cast<float>(t - start) / static_cast<float>(entry->end - start) : 0.0f;
        entry->stepTimer.advance(t);
        while (entry->stepTimer.hasStep()) {
            scene.update();
            entry->stepTimer.consumeStep();
        }
    }
    SyncManager::instance().clearNewBeatFlags();
}

std::vector<TimelineEntry*> Demo::activeEntriesByPriority() const {
    const int32_t t = DemoSystem::instance().currentTime();
    std::vector<TimelineEntry*> active;
    for (const auto& entry : timeline_)
        if (entry->isActive(t)) active.push_back(entry.get());
    std::stable_sort(active.begin(), active.end(), [](const TimelineEntry* a, const TimelineEntry* b) {
        return a->priority < b->priority;
    });
    return active;
}

std::vector<TimelineEntry*> Demo::entriesByStart() const {
    std::vector<TimelineEntry*> all;
    for (const auto& entry : timeline_)
        all.push_back(entry.get());
    std::stable_sort(all.begin(), all.end(),
                     [](const TimelineEntry* a, const TimelineEntry* b) { return a->start < b->start; });
    return all;
}

void Demo::draw() {
    for (TimelineEntry* entry : activeEntriesByPriority())
        if (entry->scene) entry->scene->draw();
}

void Demo::togglePause() {
    running_ = !running_;
    DemoSystem::instance().setPaused(!running_);
}

void Demo::reloadScript() {
    // The n-th entry of a scene in the new timeline takes over the step timer of that
    // scene's n-th entry in the old one: the scene goes on where it was instead of being
    // handed a burst of catch-up steps on the next update.
    std::map<std::string, std::vector<StepTimer>> stepTimers;
    for (const auto& entry : timeline_)
        stepTimers[entry->sceneName].push_back(entry->stepTimer);
    // A script that cannot be read changes nothing; one that reads keeps the last good
    // value of every parameter it lacks.
    std::vector<std::unique_ptr<TimelineEntry>> previous = std::move(timeline_);
    timeline_.clear();
    const ParamStore::Snapshot values = ParamStore::instance().snapshot();
    ScriptLoader loader;
    if (!loader.load(scriptPath_, this)) {
        timeline_ = std::move(previous);
        logMessage("script reload: " + scriptPath_ + " could not be read, the demo goes on as it was");
        return;
    }
    previous.clear();
    keepMissingValues(loader, values);
    std::map<std::string, size_t> taken;
    for (auto& entry : timeline_) {
        const auto old = stepTimers.find(entry->sceneName);
        size_t& n = taken[entry->sceneName];
        if (old != stepTimers.end() && n < old->second.size()) entry->stepTimer = old->second[n++];
    }
    ShaderManager::instance().clearShaders();
    ShaderManager::instance().loadShaders();
    initScenes();
}

void Demo::handleKeys() {
    DemoSystem& system = DemoSystem::instance();
    if (!system.isDeveloperMode()) return;
    const bool f1 = system.asyncKeyDown(vk::F1);
    const bool f2 = system.asyncKeyDown(vk::F2);
    const bool control = system.asyncKeyDown(vk::Control);
    const bool j = system.asyncKeyDown('J');
    const bool s = system.asyncKeyDown('S');
    const bool reload = (f1 || f2 || j) && !control;
    const bool reinit = (f2 || j) && !control;

    if (system.wasKeyPressed(vk::Space)) togglePause();
    if (system.wasKeyPressed(vk::F3) && !control) TextureManager::instance().reloadChangedImages();
    if (reload) reloadScript();
    if (reinit) {
        resetScenes();
        initScenes();
    }
    if (s) system.setSoundEnabled(!system.isSoundOn());

    const int32_t now = system.currentTime();
    if (system.asyncKeyDown(vk::Return)) {
        if (!markActive) {
            markActive = true;
            markTime = now;
        }
    } else if (markActive) {
        Log::instance().writeRaw(std::to_string(markTime) + " " + std::to_string(now - markTime) + "\n");
        markActive = false;
    }
}

} // namespace democore
