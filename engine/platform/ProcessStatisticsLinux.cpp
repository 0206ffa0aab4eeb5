#include "platform/ProcessStatistics.h"

#include <csignal>
#include <malloc.h>

namespace democore {

size_t heapInUseBytes() {
    // Free pages go back to the system first, so that a resident size read afterwards
    // counts what is in use rather than what malloc keeps for later.
    malloc_trim(0);
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

bool onCountRequest(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGUSR1, &action, nullptr) == 0;
}

} // namespace democore
