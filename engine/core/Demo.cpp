#include "core/Demo.h"

#include "base/DeveloperOverlay.h"
#include "base/Log.h"
#include "core/DemoSystem.h"
#include "core/ShaderScene.h"
#include "math/Random.h"
#include "platform/KeyCodes.h"
#include "resources/ImagePrefetch.h"
#include "resources/ShaderManager.h"
#include "resources/TextureManager.h"
#include "script/ParamStore.h"
#include "script/ScriptLoader.h"
#include "sync/MusicStream.h"
#include "sync/SyncManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <utility>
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

// In developer mode the overlay may hold a way out back to ask about unsaved work.
bool overlayHoldsExit(ExitRequest request) {
    DeveloperOverlay* overlay = developerOverlay();
    return overlay != nullptr && DemoSystem::instance().isDeveloperMode() && !overlay->allowsExit(request);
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
    if (system.isKeyDown(vk::Escape) && !(timeline && overlayTakesEscape()) &&
        !(timeline && overlayHoldsExit(ExitRequest::Escape)))
        return false;
    if (system.currentTime() < endTime_) return true;
    // The end time: the overlay may keep the run going past it while it asks.
    return timeline && overlayHoldsExit(ExitRequest::DemoEnd);
}

void Demo::addScene(const std::string& name, Scene* scene) {
    scenes_[name].reset(scene);
    // Entries resolved against a replaced scene must not keep the deleted pointer.
    for (auto& entry : timeline_)
        if (entry->sceneName == name) entry->scene = scene;
    // A replaced scene starts its stepped life again.
    for (auto& track : tracks_)
        if (track->name == name) {
            track->scene = scene;
            track->snapshots.clear();
            track->time = track->lastStep = SceneTrack::kBeforeAll;
            track->copies = false;
        }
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
    // The script's shader scenes join the production's before the entries are resolved.
    addShaderScenes(*this);
    for (auto& entry : timeline_) {
        auto it = scenes_.find(entry->sceneName);
        entry->scene = it == scenes_.end() ? nullptr : it->second.get();
        if (!entry->scene)
            logMessage("timeline entry for scene \"" + entry->sceneName + "\" at [" +
                       std::to_string(entry->start) + "," + std::to_string(entry->end) +
                       "] is skipped: no such scene");
    }
    buildTracks();
    for (auto& named : scenes_) {
        const std::unique_ptr<Scene>& scene = named.second;
        auto track = std::find_if(tracks_.begin(), tracks_.end(),
                                  [&](const auto& tr) { return tr->scene == scene.get(); });
        if (track != tracks_.end())
            initTrack(**track);
        else
            scene->init();
    }
}

void Demo::buildTracks() {
    tracks_.clear();
    for (const auto& entry : timeline_) {
        if (!entry->scene) continue;
        auto it = std::find_if(tracks_.begin(), tracks_.end(),
                               [&](const auto& tr) { return tr->scene == entry->scene; });
        if (it == tracks_.end()) {
            tracks_.push_back(std::make_unique<SceneTrack>());
            tracks_.back()->name = entry->sceneName;
            tracks_.back()->scene = entry->scene;
            it = tracks_.end() - 1;
        }
        (*it)->entries.push_back(entry.get());
    }
}

namespace {

// Runs with the track's generator in place of the process-wide one.
class TrackRandom {
  public:
    explicit TrackRandom(SceneTrack& track) : track_(track) { std::swap(randomEngine(), track_.random); }
    ~TrackRandom() { std::swap(randomEngine(), track_.random); }
    TrackRandom(const TrackRandom&) = delete;
    TrackRandom& operator=(const TrackRandom&) = delete;

  private:
    SceneTrack& track_;
};

float entryProgress(const TimelineEntry& entry, int64_t t) {
    // Differences in 64 bits: an entry may span more than half the 32-bit range.
    const int64_t start = entry.start;
    return t > start ? static_cast<float>(t - start) / static_cast<float>(int64_t(entry.end) - start) : 0.0f;
}

int32_t clampTime(int64_t t) {
    return static_cast<int32_t>(std::clamp<int64_t>(t, INT32_MIN, INT32_MAX));
}

} // namespace

int64_t TimelineEntry::stepsUpTo(int64_t t) const {
    if (t < start || end <= start) return 0;
    const int64_t all = (int64_t(end) - start + kStep - 1) / kStep;
    return std::min<int64_t>((t - start) / kStep + 1, all);
}

int64_t TimelineEntry::nextStepAfter(int64_t t) const {
    if (end <= start) return INT64_MAX;
    const int64_t next = t < start ? start : start + ((t - start) / kStep + 1) * kStep;
    return next < end ? next : INT64_MAX;
}

int64_t SceneTrack::stepsBetween(int64_t a, int64_t b) const {
    int64_t n = 0;
    for (const TimelineEntry* e : entries)
        n += e->stepsUpTo(b) - e->stepsUpTo(a);
    return n;
}

uint32_t Demo::sceneSeed(const std::string& name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return h;
}

const SceneTrack* Demo::track(const std::string& sceneName) const {
    for (const auto& t : tracks_)
        if (t->name == sceneName) return t.get();
    return nullptr;
}

void Demo::initTrack(SceneTrack& track) {
    track.snapshots.clear();
    track.time = track.lastStep = SceneTrack::kBeforeAll;
    track.stepsSinceSnapshot = 0;
    track.random = std::mt19937(sceneSeed(track.name));
    {
        TrackRandom random(track);
        track.scene->init();
    }
    track.interval = std::max(1, track.scene->snapshotInterval());
    std::unique_ptr<SceneState> state = track.scene->saveState();
    track.copies = state != nullptr;
    // The state after init is kept too: going back before the first copy restores it
    // instead of initialising again (init does more than the steps' state: resources).
    if (track.copies) track.snapshots[SceneTrack::kBeforeAll] = {std::move(state), track.random, track.lastStep};
}

void Demo::restore(SceneTrack& track, const SceneTrack::Snapshot& snapshot, int64_t time) {
    track.scene->restoreState(*snapshot.state);
    track.random = snapshot.random;
    track.lastStep = snapshot.lastStep;
    track.time = time;
    track.stepsSinceSnapshot = 0;
    ++lastCatchUp_.restored;
}

void Demo::keepSnapshot(SceneTrack& track) {
    track.stepsSinceSnapshot = 0;
    if (track.snapshots.count(track.time)) return;
    std::unique_ptr<SceneState> state = track.scene->saveState();
    if (!state) return;
    // Taken while stepping, when the track's generator is the one in place.
    track.snapshots[track.time] = {std::move(state), randomEngine(), track.lastStep};
    if (track.snapshots.size() <= SceneTrack::kMaxSnapshots) return;
    // Thinned: the state after init stays, then every other copy.
    bool drop = false;
    for (auto it = std::next(track.snapshots.begin()); it != track.snapshots.end();) {
        if (drop)
            it = track.snapshots.erase(it);
        else
            ++it;
        drop = !drop;
    }
    track.interval *= 2;
}

void Demo::bringTrackTo(SceneTrack& track, int64_t t) {
    if (t == track.time || !track.scene) return;
    // The nearest copy at or before t.
    const SceneTrack::Snapshot* best = nullptr;
    int64_t bestTime = 0;
    auto after = track.snapshots.upper_bound(t);
    if (after != track.snapshots.begin()) {
        best = &std::prev(after)->second;
        bestTime = std::prev(after)->first;
    }
    if (t < track.time) {
        if (best) {
            restore(track, *best, bestTime);
        } else {
            // No copies: from the start again.
            track.time = track.lastStep = SceneTrack::kBeforeAll;
            track.random = std::mt19937(sceneSeed(track.name));
            TrackRandom random(track);
            track.scene->init();
            ++lastCatchUp_.reinitialised;
        }
    } else if (best && bestTime > track.time && track.stepsBetween(track.time, bestTime) > 1) {
        restore(track, *best, bestTime);
    }

    // An entry that began longer ago than any show runs (say at minus two billion ms) is
    // stepped over its last hour only, from the state it had then: stepping all of it
    // would hold the frame for minutes.
    if (track.time < t - kLongestCatchUp) track.time = t - kLongestCatchUp;

    SyncManager& sync = SyncManager::instance();
    Scene& scene = *track.scene;
    const auto began = std::chrono::steady_clock::now();
    int64_t steps = 0;
    TrackRandom random(track);
    for (;;) {
        int64_t next = INT64_MAX;
        for (const TimelineEntry* e : track.entries)
            next = std::min(next, e->nextStepAfter(track.time));
        if (next > t) break;
        sync.pinTime(clampTime(next));
        // The step after this one, for the scene's keepBefore.
        int64_t following = INT64_MAX;
        int stepsHere = 0;
        for (const TimelineEntry* e : track.entries) {
            following = std::min(following, e->nextStepAfter(next));
            if (e->nextStepAfter(track.time) == next) ++stepsHere;
        }
        const bool copyAfter = track.copies && track.stepsSinceSnapshot + stepsHere >= track.interval;
        scene.keepBefore = following > t || copyAfter;
        for (const TimelineEntry* e : track.entries) {
            if (e->nextStepAfter(track.time) != next) continue;
            scene.progress = entryProgress(*e, next);
            scene.update();
            ++steps;
            ++track.stepsSinceSnapshot;
        }
        track.time = track.lastStep = next;
        if (track.copies && track.stepsSinceSnapshot >= track.interval) keepSnapshot(track);
        // A long catch-up says so in the caption while it runs.
        if (!captionSaysCatchUp_ && isInitialized() &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count() > kLongCatchUp) {
            captionSaysCatchUp_ = true;
            DemoSystem::instance().setWindowTitle("time = " + std::to_string(t) + " catching up...");
        }
    }
    sync.unpinTime();
    scene.keepBefore = true;
    track.time = t;
    lastCatchUp_.steps += steps;
}

void Demo::bringScenesTo(int32_t t) {
    const auto began = std::chrono::steady_clock::now();
    lastCatchUp_ = CatchUpReport{};
    captionSaysCatchUp_ = false;
    for (auto& track : tracks_)
        bringTrackTo(*track, t);
    lastCatchUp_.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
    if (lastCatchUp_.seconds > kLongCatchUp)
        logMessage("caught up to " + std::to_string(t) + " ms: " + std::to_string(lastCatchUp_.steps) +
                   " steps, " + std::to_string(lastCatchUp_.restored) + " copies restored in " +
                   std::to_string(static_cast<int>(lastCatchUp_.seconds * 1000 + 0.5)) + " ms");
}

double Demo::frameTime() const {
    return static_cast<double>(DemoSystem::instance().currentTime()) + frameTimeFraction_;
}

void Demo::start() {
    logMessage("starting demo now!");
    running_ = true;
    started_ = true;
    DemoSystem::instance().startClock();
}

void Demo::stop() {
    DemoSystem::instance().setPaused(true);
    logMessage("demo stopped!");
}

void Demo::update() {
    if (!started_) return;
    const int32_t t = DemoSystem::instance().currentTime();
    // Paused or playing: the scenes show the clock's time, however it got there.
    bringScenesTo(t);
    const double exact = frameTime();
    for (auto& track : tracks_) {
        Scene& scene = *track->scene;
        scene.stepFraction = 0.0f;
        if (track->lastStep != SceneTrack::kBeforeAll) {
            const double f = (exact - static_cast<double>(track->lastStep)) / TimelineEntry::kStep;
            scene.stepFraction = static_cast<float>(std::clamp(f, 0.0, 1.0));
            if (scene.stepFraction >= 1.0f) scene.stepFraction = std::nextafter(1.0f, 0.0f);
        }
    }
    for (auto& entry : timeline_)
        if (entry->scene && entry->isActive(t)) entry->scene->progress = entryProgress(*entry, t);
    if (running_) SyncManager::instance().clearNewBeatFlags();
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
    keepMissingValues(loader, values);
    ShaderManager::instance().clearShaders();
    ShaderManager::instance().loadShaders();
    // The copies belong to the old data: the scenes start again and the next update
    // steps them to the current time with the new one.
    initScenes();
    previous.clear();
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
