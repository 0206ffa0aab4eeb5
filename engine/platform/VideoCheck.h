#pragma once
#include <string>

namespace democore {
// Connects to the display (SDL video). False, with the reason, when there is none.
bool openVideo(std::string& error);
} // namespace democore
