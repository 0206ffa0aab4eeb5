#pragma once
// What the script's `timeline` and `democonfig` blocks build: the demo's end and its
// timeline entries. The timeline demo takes them; a production without a timeline
// (the poetry disk) does not offer this face, and those lines then change nothing.

#include <cstdint>
#include <string>

namespace democore {

class TimelineSink {
  public:
    virtual void setEndTime(int32_t ms) = 0;
    virtual void addTimelineEntry(const std::string& sceneName, int32_t start, int32_t end,
                                  int32_t priority) = 0;

  protected:
    ~TimelineSink() = default;
};

} // namespace democore
