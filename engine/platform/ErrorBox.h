#pragma once
// The error box of the program: a warning the user answers before the program goes on.

#include <string>

namespace democore {

// Shows `text` in a topmost warning box titled `title` and waits for the user to answer
// it. Drawn with GTK, which brings its own fonts; where GTK cannot open the display it
// falls back to SDL's box (which needs the X server's core fonts), and where that fails
// too the text goes to stderr. True when a box was shown.
bool showErrorBox(const std::string& title, const std::string& text);

} // namespace democore
