#pragma once

#include <cstdint>

namespace democore {

// Production types: the script reader accepts some blocks only for one of them.
enum ProductionType : int32_t {
    ProdTimelineDemo = 1,
    ProdPoetryDisk = 3,
};

// A production as the frame loop sees it.
class DemoContext {
  public:
    explicit DemoContext(int32_t type = 0) : prodType(type) {}

    virtual void handleKeys() = 0;
    virtual bool isInitialized() = 0;
    virtual bool isRunning() = 0;
    virtual void initScenes() = 0;
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual void update() = 0;
    virtual void draw() = 0;

    // True when the dialog was confirmed but the window or GL context could not be made.
    virtual bool startupFailed() const { return false; }

    virtual ~DemoContext() = default;

    int32_t prodType;
};

} // namespace democore
