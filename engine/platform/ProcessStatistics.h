#pragma once
// What the process tells of itself for the engine's statistics, and the outside request for
// them: ProcessStatisticsLinux.cpp (malloc's counters, SIGUSR1) or ProcessStatisticsWin32.cpp
// (GetProcessMemoryInfo; Windows has no user signal).

#include <cstddef>

namespace democore {

// Bytes of heap in use. Linux: malloc's arenas and mapped blocks, after free pages went
// back to the system. Windows: the process's private bytes (GetProcessMemoryInfo), a
// wider count that holds the GL driver's and the libraries' own memory too.
size_t heapInUseBytes();

// Calls `handler` (in signal context: it may only set an atomic flag) each time someone
// outside asks for the counts: `kill -USR1 PID` on Linux. False where the system has no
// such request (Windows).
bool onCountRequest(void (*handler)(int));

} // namespace democore
