// A release links libstdc++ statically (orvi-package), and GCC 12's std::random_device then
// asks for arc4random, which the C library has only since glibc 2.36. The program's own
// definition below, drawn from getrandom (glibc 2.25), takes its place, so a release runs
// on the older C libraries of the systems it is made for. No header of the C library that
// declares arc4random is included here.
#include "platform/GlibcFloor.h"

#include <cstddef>
#include <cstdint>

#include <sys/random.h>

extern "C" uint32_t arc4random() {
    uint32_t value = 0;
    unsigned char* bytes = reinterpret_cast<unsigned char*>(&value);
    size_t got = 0;
    while (got < sizeof value) {
        const ssize_t n = getrandom(bytes + got, sizeof value - got, 0);
        if (n > 0) got += static_cast<size_t>(n);
    }
    return value;
}

namespace democore {
void keepGlibcFloor() {}
} // namespace democore
