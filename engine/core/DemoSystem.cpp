#include "core/DemoSystem.h"

#include "base/DemoContext.h"
#include "base/DeveloperOverlay.h"
#include "base/Log.h"
#include "platform/KeyCodes.h"
#include "platform/SystemTicks.h"
#include "render/Drawing.h"
#include "sync/MusicStream.h"
#include "sync/Sound.h"
#include "sync/SyncTracks.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace democore {

EngineServices& engineServices() { return DemoSystem::instance(); }

DemoSystem& DemoSystem::instance() {
    static DemoSystem system;
    return system;
}

namespace {
// A party build starts with developer mode off: a script that cannot say so (the poetry
// disk's) still runs as a viewer sees it. A script's democonfig decides after this.
#ifdef ENGINE_PARTY_RELEASE
constexpr bool kDeveloperModeAtStart = false;
#else
constexpr bool kDeveloperModeAtStart = true;
#endif
} // namespace

DemoSystem::DemoSystem() : ticks_(&systemTicks()), developerMode_(kDeveloperModeAtStart) {
    init();
}

void DemoSystem::init() {
    window_ = std::make_unique<GLWindow>();
    projection_ = std::make_unique<Projection>(45.0f, 0.1f, 1000.0f, 1024, 768);
    window_->setProjection(projection_.get());
    timer_ = std::make_unique<DemoTimer>(ticks_);
    timer_->setLoop(&loop_);
    musicLate_ = false;
    loop_.clear();
    fps_ = 0.0f;
    fpsFrames_ = 0;
    fpsElapsed_ = fpsLastTick_ = 0;
    fpsPlaying_ = false;
    loadingTotal_ = loadingDone_ = 0;
    loadingBarShown_ = false;
    loadingBarCost_ = 0;
    unmuted_ = true;
    demoEndDisplay_ = 1000;
}

void DemoSystem::resetForTests() {
    if (window_) window_->kill();
    releaseMusic();
    songName_.clear();
    jumpTime_ = 0;
    developerMode_ = true;
    guiVisible_ = false;
    soundEnabled_ = true;
    soundAllowed_ = true;
    splinePreview_ = false;
    musicPlayed_ = true;
    setDeveloperOverlay(nullptr);
    init();
}

void DemoSystem::setTickSource(TickSource* ticks) {
    ticks_ = ticks ? ticks : &systemTicks();
    timer_->setTickSource(ticks_);
}

bool DemoSystem::startup(const StartupSettings& settings) {
    logMessage("sound loaded, creating window");
    if (!window_->createWindow(settings.width(), settings.height(), 32, settings.fullscreen,
                               settings.alwaysOnTop, 4, settings.refreshRate())) {
        logMessage("ERROR! could not create window!\n");
        logMessage("ERROR! could not create window!\n");
        return false;
    }
    logMessage("window created, starting up openGL");
    // The drawable size is the truth: a fullscreen request that did not switch the
    // mode still covers the whole screen.
    projection_->init(window_->width(), window_->height());
    soundAllowed_ = settings.soundWanted;
    splinePreview_ = settings.splinePreview;
    logMessage("openGL started, starting up GLEW");
    if (glewInit() != GLEW_OK) logMessage("cannot initialize GLEW!");
    initDrawingScales();
    // Tracks play in every run, whether or not an editor is about.
    SyncTracks::instance().loadDirectory(kSyncTrackDirectory);
    return true;
}

bool DemoSystem::loadMusic(const std::string& path) {
    unmuted_ = true;
    audioInstance_ = Sound::create();
    audioInstance_->init();
    music_ = new MusicStream();
    music_->load(path);
    Sound::setAudioOn(soundEnabled_ && soundAllowed_);
    setVolume(music_, 1.0f);
    return true;
}

void DemoSystem::releaseMusic() {
    musicLate_ = false;
    if (music_) {
        music_->pause();
        music_->release();
        delete music_;
        music_ = nullptr;
    }
    if (audioInstance_) {
        audioInstance_->close();
        audioInstance_ = nullptr;
    }
}

bool DemoSystem::killWindow() {
    return window_->kill();
}

bool DemoSystem::waitForMusic(int32_t& position, int32_t& length) {
    const bool playing = music_ && music_->isPlaying();
    if (musicLate_) {
        // Music that plays nothing never corrects the clock; when the sound comes at last
        // it joins the picture where the clock is.
        musicLate_ = playing && !music_->hasStarted();
        position = length = 0;
        return playing && !musicLate_;
    }
    const uint32_t now = ticks_->ticks();
    if (!playing || music_->hasStarted()) {
        timer_->release(playing ? position : timer_->time());
        return false;
    }
    if (timer_->isPaused()) musicWaitSince_ = now;
    if (now - musicWaitSince_ < kMusicStartWaitMs) return false;
    logMessage("the sound device has played nothing for " + std::to_string(kMusicStartWaitMs / 1000) +
               " s: the demo runs without waiting for it");
    musicLate_ = true;
    timer_->release(timer_->time());
    position = length = 0;
    return false;
}

void DemoSystem::updateClock() {
    // Without music, position and length are 0: the clock is never corrected.
    int32_t position = music_ && musicPlayed_ ? static_cast<int32_t>(music_->position()) : 0;
    int32_t length = music_ && musicPlayed_ ? static_cast<int32_t>(music_->length()) : 0;
    const bool join = (timer_->isHeld() || musicLate_) && waitForMusic(position, length);
    timer_->sync(position, length);
    if (join) music_->setPosition(timer_->time());
    if (music_ && !musicPlayed_) music_->cue(timer_->time());
    // A loop reaching past the music's end, or music that has ended: the mixer did not
    // jump, so the music follows the clock back.
    if (timer_->wrapped() && music_ && (music_->hasEnded() || loop_.end() > length))
        music_->setPosition(timer_->time());
    countFrame();
}

void DemoSystem::countFrame() {
    // Frames over the ticks they took, not over the demo time: a seek moves the time but
    // not the frames. A frame counts when the clock played all the way from the previous
    // frame to this one: a paused stretch, and a frame in which the clock was paused or
    // resumed, add neither frames nor ticks, so the reading stands through a pause.
    const uint32_t now = ticks_->ticks();
    const bool playing = !timer_->isPaused();
    if (playing && fpsPlaying_) {
        const uint32_t d = now - fpsLastTick_; // unsigned: survives the tick counter wrapping
        fpsFrames_ += 1;
        fpsElapsed_ = d > UINT32_MAX - fpsElapsed_ ? UINT32_MAX : fpsElapsed_ + d;
        if (fpsElapsed_ > 1000) {
            fps_ = static_cast<float>(fpsFrames_) / static_cast<float>(fpsElapsed_) * 1000.0f;
            fpsFrames_ = 0;
            fpsElapsed_ = 0;
        }
    }
    fpsLastTick_ = now;
    fpsPlaying_ = playing;
}

void DemoSystem::handleKeys(DemoContext& context) {
    // The production's own keys act in every mode (the timeline demo's are developer
    // keys and it checks the mode itself); only the time, mute and GUI keys need it.
    if (!developerMode_) {
        context.handleKeys();
        return;
    }
    // The developer overlay takes this frame's input first when it is visible; while it
    // holds the keyboard no developer or production key acts.
    if (guiVisible_ && context.prodType == ProdTimelineDemo) {
        DeveloperOverlay* overlay = developerOverlay();
        if (overlay != nullptr && overlay->handleInput()) return;
    }
    // The seek keys are read from the keyboard as it is now, not from the messages the
    // frames have taken so far: a key let go stops the seek on the next frame however many
    // messages still wait before its key-up, and a tap shorter than a frame seeks once.
    const bool shift = asyncKeyDown(vk::Shift);
    if (asyncKeyDown(vk::Left)) seekRelative(shift ? -2 : -1000);
    if (asyncKeyDown(vk::Right)) seekRelative(shift ? 2 : 1000);
    if (wasKeyPressed('J')) jumpToJumpTime();
    if (wasKeyPressed('I')) setLoopStart(currentTime());
    if (wasKeyPressed('O')) setLoopEnd(currentTime());
    if (wasKeyPressed('L')) clearLoop();
    if (wasKeyPressed('S')) toggleMute();
    if (wasKeyPressed(vk::Tab)) toggleGUI();
    context.handleKeys();
}

void DemoSystem::setWindowTitle(const std::string& text) {
    window_->setTitle(text);
}

void DemoSystem::swapBuffers() {
    window_->swapBuffers();
}

void DemoSystem::startClock() {
    if (music_ && musicPlayed_) music_->play();
    timer_->start();
    fpsLastTick_ = ticks_->ticks();
    fpsPlaying_ = true;
    musicLate_ = false;
    if (music_ && music_->isPlaying() && !music_->hasStarted()) {
        timer_->hold();
        musicWaitSince_ = ticks_->ticks();
    }
}

void DemoSystem::setPaused(bool paused) {
    const bool resuming = timer_->isPaused() && !paused;
    // The music resumes at the time the clock shows (the pause came a part of a frame after
    // the clock last moved, and seeks while paused can leave the two apart): from there
    // the time goes on at the music's rate, with nothing to catch up.
    if (resuming && music_) music_->setPosition(timer_->time());
    if (music_) music_->setPaused(paused);
    if (timer_->isPaused() != paused) fpsPlaying_ = false;
    timer_->setPaused(paused);
}

void DemoSystem::seekRelative(int32_t delta) {
    timer_->seekRelative(delta);
    if (!music_) return;
    // Music that has played to its end stands there while the clock runs on: a seek back
    // into it plays it from where the clock went.
    if (music_->hasEnded())
        music_->setPosition(timer_->time());
    else
        music_->seekRelative(delta);
}

void DemoSystem::jumpToJumpTime() {
    if (music_) music_->setPosition(jumpTime_);
    timer_->setTime(jumpTime_);
}

void DemoSystem::setLoopStart(int32_t ms) {
    if (!developerMode_) return;
    loop_.setStart(ms);
    logMessage("loop start " + std::to_string(loop_.start()));
    applyLoop();
}

void DemoSystem::setLoopEnd(int32_t ms) {
    if (!developerMode_) return;
    loop_.setEnd(ms);
    logMessage("loop end " + std::to_string(loop_.end()));
    applyLoop();
}

void DemoSystem::clearLoop() {
    const bool had = loop_.hasStart() || loop_.hasEnd();
    loop_.clear();
    if (had) logMessage("loop cleared");
    applyLoop();
}

void DemoSystem::applyLoop() {
    if (loop_.active()) logMessage("looping " + std::to_string(loop_.start()) + " to " + std::to_string(loop_.end()));
    if (!music_) return;
    if (loop_.active())
        music_->setLoop(loop_.start(), loop_.end());
    else
        music_->setLoop(0, 0);
}

void DemoSystem::toggleMute() {
    unmuted_ = !unmuted_;
    setVolume(music_, unmuted_ ? 1.0f : 0.0f);
}

void DemoSystem::setSoundEnabled(bool enabled) {
    soundEnabled_ = enabled && soundAllowed_;
    // The audio-on switch was fixed at load time; this only restores full volume. A
    // muted music stays silent: the S key reaches toggleMute and this in the same frame,
    // and restoring full volume here would undo every mute.
    if (audioInstance_) setVolume(music_, unmuted_ ? 1.0f : 0.0f);
}

void DemoSystem::setOrtho(int width, int height) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void DemoSystem::setOrthoWindow() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0.0, window_->width(), window_->height(), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void DemoSystem::applyPerspective() {
    projection_->apply();
}

bool DemoSystem::drawLoadingBar() {
    if (loadingTotal_ <= 0) return false;
    // A redraw costs a whole frame (tens of ms on a software renderer): at most one per
    // display frame, and no sooner than four times the last redraw's cost (up to a
    // quarter second), so the bar takes about a fifth of the loading time at most.
    // Always the first and the completing one.
    const uint32_t now = ticks();
    const uint32_t interval = std::clamp(4 * loadingBarCost_, kLoadingBarInterval, kLoadingBarLongestInterval);
    if (loadingBarShown_ && loadingDone_ < loadingTotal_ && now - loadingBarShownAt_ < interval) return false;
    loadingBarShown_ = true;
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setOrtho(1024, 768);
    glDepthMask(GL_FALSE);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    const float f = static_cast<float>(loadingDone_) / static_cast<float>(loadingTotal_);
    const float alpha = 1.0f - std::pow(f, 9.0f);
    glColor4f(0.4f, 0.4f, 0.4f, alpha);
    glBegin(GL_LINE_LOOP);
    glVertex2f(408, 378);
    glVertex2f(616, 378);
    glVertex2f(616, 390);
    glVertex2f(408, 390);
    glEnd();
    const float x = 412.0f + std::trunc(200.0f * f);
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    glBegin(GL_QUADS);
    glVertex2f(412, 382);
    glVertex2f(x, 382);
    glVertex2f(x, 386);
    glVertex2f(412, 386);
    glEnd();

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    applyPerspective();
    glFlush();
    swapBuffers();
    loadingBarShownAt_ = ticks();
    loadingBarCost_ = loadingBarShownAt_ - now;
    return true;
}

std::string DemoSystem::glErrorSuffix(unsigned int code) {
    switch (code) {
    case 0x0500:
        return " : GL_INVALID_ENUM";
    case 0x0501:
        return " : GL_INVALID_VALUE";
    case 0x0502:
        return " : GL_INVALID_OPERATION";
    case 0x0503:
        return " : GL_STACK_OVERFLOW";
    case 0x0504:
        return " : GL_STACK_UNDERFLOW";
    case 0x0505:
        return " : GL_OUT_OF_MEMORY";
    default:
        return "";
    }
}

void DemoSystem::reportGLError(const std::string& label) {
    const std::string suffix = glErrorSuffix(glGetError());
    if (!suffix.empty()) logMessage("OpenGL error! " + label + suffix);
}

} // namespace democore
