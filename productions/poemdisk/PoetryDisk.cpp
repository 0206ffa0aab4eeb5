/*
 * Runs the disk's life from script to shutdown: construction reads the script, asks for settings
 * and opens the window, then key handling and update drive the screens. Keys and the title's
 * timeout never change the screen directly; they request a next state, and update switches to it
 * once the old screen has faded out. Update also turns elapsed ticks into fixed 10 ms steps that
 * move the poem view. The poems are owned by one list, and the current poem is a plain pointer
 * into it, which a reload has to look up again.
 */
#include "PoetryDisk.h"

#include "base/Log.h"
#include "core/DemoSystem.h"
#include "platform/KeyCodes.h"
#include "PoemScriptBlocks.h"
#include "script/ParamStore.h"
#include "script/ScriptLoader.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace poemdisk {

using democore::DemoSystem;
using democore::logMessage;
namespace vk = democore::vk;

namespace {

// Every script loader of a program holding the poetry disk knows its blocks, before any
// disk is made: scripts of the other production types have them refused by name.
[[maybe_unused]] const bool scriptBlocksRegistered = (registerScriptBlocks(), true);

} // namespace

// Reading the script calls back into addPoem and addSongInfo on this object. That works because
// all members, jukebox_ included, are constructed before the body runs. A failed script or window
// sets startupFailed_; a cancelled dialog leaves both that flag and initialized_ false.
PoetryDisk::PoetryDisk(int32_t prodType, const std::string& scriptPath)
    : DemoContext(prodType), jukebox_(std::make_unique<Jukebox>()), scriptPath_(scriptPath) {
    logMessage("initializing poem disk");
    if (!democore::readScriptAtStart(scriptPath_, this)) {
        startupFailed_ = true;
        return;
    }

    DemoSystem& system = DemoSystem::instance();
    democore::SettingsSource* source = system.settingsSource();
    if (source) {
        source->build(settings_);
        source->runDialog(settings_, system.isDeveloperMode());
    }
    state_ = nextState_ = Title;
    // A cancelled dialog starts nothing: no window, no music, no jukebox.
    if (!source || !settings_.confirmed) return;
    if (!system.startup(settings_)) {
        startupFailed_ = true;
        return;
    }
    logMessage("loading sound " + system.songName());
    initialized_ = true;
    // The 30 units are this constructor's share of the loading: 2 are shown before the music loads
    // and 28 follow after it.
    system.addLoadingTotal(30);
    system.advanceLoading(2);
    system.drawLoadingBar();
    // The script of this production cannot name a song; without one there is nothing to
    // load (the jukebox alone is heard).
    if (!system.songName().empty()) system.loadMusic("data/audio/" + system.songName());
    system.advanceLoading(28);
    startJukebox(settings_.soundWanted);
}

// This also runs after an early return from the constructor. The jukebox exists even then, but
// music is released only if start-up got as far as loading.
PoetryDisk::~PoetryDisk() {
    jukebox_->release();
    DemoSystem& system = DemoSystem::instance();
    if (initialized_) system.releaseMusic();
    system.killWindow();
}

void PoetryDisk::startJukebox(bool soundOn) {
    jukebox_->initAudio();
    jukebox_->setAudioOn(soundOn);
    jukebox_->requestSong(0);
}

void PoetryDisk::addPoem(std::unique_ptr<Poem> poem) {
    // Growing the vector moves the owning pointers, not the poems, so currentPoem_ stays valid.
    if (poem) poems_.push_back(std::move(poem));
}

void PoetryDisk::addSongInfo(std::unique_ptr<SongInfo> song) {
    if (!song) return;
    std::ostringstream line;
    line << "adding song info " << static_cast<const void*>(song.get()) << " " << song->title
         << " to poetry disk";
    logMessage(line.str());
    // The move empties song, so the log line above has to be built first.
    jukebox_->addSong(std::move(song));
}

void PoetryDisk::reloadScript() {
    // A script that cannot be read changes nothing; one that reads keeps the last good
    // value of every parameter it lacks.
    auto previous = std::move(poems_);
    poems_.clear();
    // Taken before the load, which may overwrite the values; keepMissingValues needs the old ones.
    const democore::ParamStore::Snapshot values = democore::ParamStore::instance().snapshot();
    democore::ScriptLoader loader;
    if (!loader.load(scriptPath_, this)) {
        // The poems return at their old addresses, so currentPoem_, untouched so far, still points
        // to a live one.
        poems_ = std::move(previous);
        logMessage("script reload: " + scriptPath_ + " could not be read, the disk goes on as it was");
        return;
    }
    // The old poems die with previous at the end of this function, so the pointer is dropped and
    // found again by index. With index 4 and only three poems now it stays null, but the index is
    // kept for a later reload.
    currentPoem_ = nullptr;
    democore::keepMissingValues(loader, values);
    if (currentPoemIndex_ >= 0 && currentPoemIndex_ < static_cast<int>(poems_.size()))
        currentPoem_ = poems_[static_cast<size_t>(currentPoemIndex_)].get();
}

void PoetryDisk::requestState(int32_t s) {
    if (nextState_ != state_) return;
    nextState_ = s;
    transitionTime_ = 0;
}

// The poem changes even when requestState refuses because a transition is pending: pressing 3 and
// then 5 while the list fades out opens poem 5.
void PoetryDisk::switchToPoem(int index) {
    currentPoemIndex_ = index;
    if (index < 0 || index >= static_cast<int>(poems_.size())) {
        currentPoem_ = nullptr;
        return;
    }
    currentPoem_ = poems_[static_cast<size_t>(index)].get();
    logMessage("switching to poem " + currentPoem_->title);
    requestState(PoemScreen);
    currentPoem_->view().startFadeIn();
}

// Keys act on state_, which changes only in update, so a screen that is fading out still answers
// its own keys.
void PoetryDisk::handleKeys() {
    DemoSystem& system = DemoSystem::instance();
    if (system.wasKeyPressed(vk::F1)) reloadScript();

    if (system.wasKeyPressed(vk::Escape)) {
        if (state_ == List) {
            running_ = false;
        } else if (state_ == PoemScreen) {
            if (currentPoem_) currentPoem_->view().startFadeOut();
            requestState(List);
        } else {
            requestState(List);
        }
    }

    if (state_ == List) {
        // The digits cover indices 0 to 9: '1' gives 0, '9' gives 8, and '0' stands for the tenth
        // poem.
        if (system.wasKeyPressed('0')) switchToPoem(9);
        for (int k = '1'; k <= '9'; ++k)
            if (system.wasKeyPressed(k)) switchToPoem(k - '1');
        if (system.wasKeyPressed('C')) requestState(Credits);
    } else if (state_ == PoemScreen && currentPoem_) {
        PoemView& view = currentPoem_->view();
        // Held arrows scroll on each call, so their speed follows the call rate; the page keys
        // scroll once per press.
        if (system.isKeyDown(vk::Down)) view.scrollBy(-0.5f);
        if (system.isKeyDown(vk::Up)) view.scrollBy(0.5f);
        if (system.wasKeyPressed(vk::PageDown) || system.wasKeyPressed(vk::Space)) view.scrollBy(-6.0f);
        if (system.wasKeyPressed(vk::PageUp))
            view.scrollBy(6.0f);
        else if (system.wasKeyPressed(vk::Back))
            view.scrollBy(6.0f);
    }

    // This runs on every screen, so 'C' on the list asks for the credits and also for song 2.
    for (int k = 'A'; k <= 'Z'; ++k)
        if (system.wasKeyPressed(k)) jukebox_->requestSong(k - 'A');
}

void PoetryDisk::update() {
    const uint32_t now = DemoSystem::instance().ticks();
    // The first call counts as zero elapsed time, so loading does not eat into the title's time.
    if (firstUpdate_) {
        lastTick_ = now;
        firstUpdate_ = false;
    }
    // Unsigned difference: the tick counter may wrap.
    const int32_t dt = static_cast<int32_t>(std::min<uint32_t>(now - lastTick_, INT32_MAX / 2));
    lastTick_ = now;
    // The limit is tested before adding because signed overflow is undefined; the sum stops at
    // INT32_MAX.
    stateTime_ = stateTime_ > INT32_MAX - dt ? INT32_MAX : stateTime_ + dt;
    stepAccumulator_ = stepAccumulator_ > INT32_MAX - dt ? INT32_MAX : stepAccumulator_ + dt;

    fadeIn_ = std::min(static_cast<float>(stateTime_) / static_cast<float>(kFadeTime), 1.0f);
    // Computed before transitionTime_ advances, this stays within 0 to 1: 250 ms gives 0.5, 500
    // gives 0, and anything above 500 has already switched the screen.
    fadeOut_ = state_ == nextState_
                   ? 1.0f
                   : 1.0f - static_cast<float>(transitionTime_) / static_cast<float>(kFadeTime);
    if (state_ != nextState_) {
        transitionTime_ += dt;
        if (transitionTime_ > kFadeTime) {
            stateTime_ = 0;
            // The poem is let go only at the switch, since it is still drawn during the fade-out.
            if (nextState_ == List) currentPoem_ = nullptr;
            state_ = nextState_;
        }
    }

    // The strict comparison keeps up to one whole step back: 25 ms runs two steps and leaves 5, a
    // fraction of 0.5, while 20 ms runs one and leaves 10, a fraction of 1.
    if (stepAccumulator_ > kStep) {
        do {
            step();
            stepAccumulator_ -= kStep;
        } while (stepAccumulator_ > kStep);
    }
    stepFraction_ = std::clamp(static_cast<float>(stepAccumulator_) / static_cast<float>(kStep), 0.0f, 1.0f);
}

void PoetryDisk::step() {
    if (state_ == Title) {
        // Later steps ask again during the fade, but requestState ignores them while the change is
        // pending.
        if (stateTime_ >= kTitleTime) requestState(List);
    } else if (state_ == PoemScreen) {
        if (currentPoem_) currentPoem_->view().update(stateTime_, fadeIn_ * fadeOut_);
    }
}

const std::vector<PoetryDisk::ScreenText>& PoetryDisk::titleTexts() {
    static const std::vector<ScreenText> texts = {{150, 200, "Karvo : Nelumi"}, {150, 240, "Sollemar"}};
    return texts;
}

const std::vector<PoetryDisk::ScreenText>& PoetryDisk::creditTexts() {
    static const std::vector<ScreenText> texts = {
        {150, 200, "programming & poetry - Aldor"},
        {150, 240, "artwork - hopefully someone"},
        {150, 280, "music   - hopefully someone"},
        {150, 320, "audio engine - our own audio layer on SDL2 and libsndfile"},
    };
    return texts;
}

// Numbers start at 1 to match the digit keys; poems past the tenth are listed but have no key.
std::vector<std::string> PoetryDisk::listLines() const {
    std::vector<std::string> lines;
    for (size_t i = 0; i < poems_.size(); ++i)
        lines.push_back(std::to_string(i + 1) + ". " + poems_[i]->title);
    return lines;
}

} // namespace poemdisk
