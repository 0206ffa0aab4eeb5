/*
 * Lets the sync editor client see and steer the running demo through an adapter, FrameHost, which
 * turns its questions and commands into calls on DemoSystem and, for a timeline demo, on Demo. The
 * poll and the end hold each build a FrameHost on the stack for a single call, so the adapter
 * keeps no state between frames.
 */
#include "run/SyncEditorLink.h"

#include "core/Demo.h"
#include "core/DemoSystem.h"
#include "sync/SyncEditorClient.h"

namespace democore {

namespace {

class FrameHost final : public SyncEditorClient::Host {
  public:
    explicit FrameHost(DemoContext& context) : context_(context) {}
    uint32_t ticks() override { return DemoSystem::instance().ticks(); }
    int32_t timeMs() override { return DemoSystem::instance().currentTime(); }
    bool isPaused() override { return DemoSystem::instance().timer().isPaused(); }
    void setPaused(bool paused) override {
        // togglePause flips the state, so a request that already holds must stop here or it would
        // do the opposite.
        if (paused == isPaused()) return;
        // The timeline demo's Space also stops its scenes' updates.
        if (auto* demo = dynamic_cast<Demo*>(&context_))
            demo->togglePause();
        else
            DemoSystem::instance().setPaused(paused);
    }
    void seekTo(int32_t ms) override {
        DemoSystem& system = DemoSystem::instance();
        // Turns the absolute target into a step: 5000 asked for at 3200 seeks by 1800.
        system.seekRelative(ms - system.currentTime());
    }
    int32_t endMs() override {
        if (auto* demo = dynamic_cast<Demo*>(&context_)) return demo->endTime();
        // A context without a timeline has no end to report, so the largest time stands in.
        return INT32_MAX;
    }

  private:
    DemoContext& context_;
};

} // namespace

void pollSyncEditor(DemoContext& context) {
    FrameHost host(context);
    SyncEditorClient::instance().poll(host, DemoSystem::instance().isDeveloperMode());
}

void holdSyncEditorEnd(DemoContext& context) {
    if (!DemoSystem::instance().isDeveloperMode()) return;
    FrameHost host(context);
    SyncEditorClient::instance().holdAtEnd(host);
}

bool pausedBySyncEditorThatLeft() {
    return DemoSystem::instance().timer().isPaused() && SyncEditorClient::instance().pausedByDepartedEditor();
}

} // namespace democore
