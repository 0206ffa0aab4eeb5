#pragma once
// Messages that a lookup on every frame's path would repeat (a missing parameter, a
// uniform the shader lacks) are logged once per message until the data is reloaded;
// the repeats are counted, and the end of the run lists each repeated message once
// with its count.

#include <string>

namespace democore {

// Logs `message` the first time it is asked for since the last forgetLoggedOnce();
// later asks only count. `detail` (optional) names where the message came from: the
// same message with another detail is another message, and the end-of-run summary
// shows it. True when the line was written.
bool logOnce(const std::string& message, const std::string& detail = {});

// A reload: each message is logged again the next time it is asked for. The counts stay.
void forgetLoggedOnce();

// One line per message that was asked for more than once:
// "repeated N times: MESSAGE (DETAIL)". Then the counts start again.
void logRepeatSummary();

} // namespace democore
