#pragma once

namespace democore {

// The intro's line of greetings: one line of printable ASCII, drawn glyph by glyph by the scroller.
const char* orviScrollerText();

} // namespace democore
