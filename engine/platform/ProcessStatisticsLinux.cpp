#include "platform/ProcessStatistics.h"

#include <csignal>
#include <malloc.h>

namespace democore {

size_t heapInUseBytes() {
    // Free pages go back to the system first, so that a resident size read afterwards
    // counts what is in use rather than what malloc keeps for later.
    malloc_trim(0);
#if __GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33)
    const struct mallinfo2 info = mallinfo2();
#else
    // Before glibc 2.33 only mallinfo, whose int fields wrap past 2 GiB.
    const struct mallinfo info = mallinfo();
#endif
    return static_cast<size_t>(info.uordblks) + static_cast<size_t>(info.hblkhd);
}

bool onCountRequest(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return sigaction(SIGUSR1, &action, nullptr) == 0;
}

} // namespace democore
