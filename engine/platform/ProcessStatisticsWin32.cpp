/*
 * Asks Windows for the process's private byte count on each call, giving 0 when the query fails,
 * and turns down any request handler unused.
 */
#include "platform/ProcessStatistics.h"

#include "platform/WideText.h"

#include <psapi.h>

namespace democore {

size_t heapInUseBytes() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                              sizeof counters))
        return 0;
    return counters.PrivateUsage;
}

bool onCountRequest(void (*)(int)) {
    return false;
}

} // namespace democore
