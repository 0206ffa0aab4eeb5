#pragma once
// The millisecond tick source behind every clock of the engine (demo clock, step
// timers, frame-rate counter, key timing). The programs use the system ticks; tests
// and tools install a ManualTicks and drive time exactly.

#include <cstdint>

namespace democore {

class TickSource {
  public:
    virtual ~TickSource() = default;
    // Milliseconds since some fixed point; wraps like a 32-bit multimedia timer.
    virtual uint32_t ticks() = 0;
};

class ManualTicks : public TickSource {
  public:
    explicit ManualTicks(uint32_t start = 0) : now_(start) {}
    uint32_t ticks() override { return now_; }
    void set(uint32_t t) { now_ = t; }
    void advance(uint32_t ms) { now_ += ms; }

  private:
    uint32_t now_;
};

} // namespace democore
