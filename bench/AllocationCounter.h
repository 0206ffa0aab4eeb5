#pragma once
// Counts the program's heap allocations (replaces the global operator new), so a
// benchmark can show that a per-frame path makes none. Include it in one source file of
// the program only.

#include <cstddef>
#include <cstdlib>
#include <new>

inline long g_allocations = 0;

void* operator new(std::size_t size) {
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
