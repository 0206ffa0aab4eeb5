#pragma once
// SDL's X11 message box stores its WM_NAME in a form that window tools (xdotool,
// older window managers) cannot read. While a box is up, this helper finds the box
// by its _NET_WM_NAME and rewrites WM_NAME as a plain Latin-1 string, so the box can
// be found by its title.

#include <atomic>
#include <string>
#include <thread>

namespace democore {

class MessageBoxTitleFix {
  public:
    explicit MessageBoxTitleFix(const std::string& title);
    ~MessageBoxTitleFix(); // stops looking and joins

  private:
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

} // namespace democore
