// Nanoseconds per ParamStore read, the way scenes read their values every frame.

#include "AllocationCounter.h"
#include "script/ParamStore.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

using namespace democore;

namespace {

// The average covers the loop and the call to `read` as well as the read itself, so very small
// figures include that overhead. `iterations` must be above zero, since it divides the total.
template <class F> double nsPerCall(int iterations, F&& read) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < iterations; ++i)
        read(i);
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(stop - start).count() / iterations;
}

} // namespace

int main() {
    ParamStore& store = ParamStore::instance();
    // A namespace about the size of the intro's: some forty values of mixed types.
    for (int i = 0; i < 40; ++i) {
        const std::string name = "value" + std::to_string(i);
        store.addFloat("intro", name, static_cast<float>(i));
        store.addRange("intro", name, Range(0.0f, static_cast<float>(i)));
        store.addColor4("intro", name, Color4(1, 1, 1, 1));
    }
    store.addString("intro", "title", "a title long enough to need the heap");
    // The reads below that pass only a name depend on this call; the colour read names its
    // namespace itself.
    store.useNamespace("intro");

    const int n = 2000000;
    // Taken after the store is filled, so the setup's own allocations stay out of the difference.
    const long before = g_allocations;
    // Volatile, so the compiler can't drop reads whose results are otherwise unused.
    volatile float sink = 0.0f;
    const double f = nsPerCall(n, [&](int) { sink = sink + store.getFloat("value17"); });
    const double r = nsPerCall(n, [&](int) { sink = sink + store.getRange("value33").high; });
    const double c = nsPerCall(n, [&](int) { sink = sink + store.getColor4("intro", "value5").a; });
    // Must come before the string loop, whose copies would otherwise count against the 3 * n =
    // 6,000,000 reads reported.
    const long readAllocations = g_allocations - before;
    // A quarter of the rounds, 500,000; the result is still per call, so it compares directly with
    // the others.
    const double s =
        nsPerCall(n / 4, [&](int) { sink = sink + static_cast<float>(store.getString("title").size()); });

    std::printf("getFloat (current namespace)   %7.1f ns\n", f);
    std::printf("getRange (current namespace)   %7.1f ns\n", r);
    std::printf("getColor4 (explicit namespace) %7.1f ns\n", c);
    std::printf("getString (copy)               %7.1f ns\n", s);
    std::printf("heap allocations in %d float/range/colour reads: %ld\n", 3 * n, readAllocations);
    return 0;
}
