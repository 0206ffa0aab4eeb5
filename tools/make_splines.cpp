// Makes the production's splines through the engine's own spline writer:
//
//   data/splines/testispline.txt   the spline preview's glow strength: a swell over the
//                                  title card (2 to 7 s) and a pulse on every beat of the
//                                  finale (64 to 86 s, 120 BPM), each a jump up that
//                                  decays before the next beat
//
// The output depends on nothing but this file, so running the tool again gives the same
// bytes.
//
// Usage: make_splines [repository root]   (default: the working directory)

#include "math/Spline.h"
#include "math/SplineManager.h"

#include <cstdio>
#include <string>

using namespace democore;

namespace {

Spline previewGlow() {
    Spline spline;
    spline.setName("testispline");
    spline.setType(static_cast<uint32_t>(SplineType::Linear));
    // The title card: up from nothing to a strong glow and back while the title shows.
    spline.addPoint(0, 0.0f);
    spline.addPoint(2000, 0.0f);
    spline.addPoint(4500, 0.9f);
    spline.addPoint(7000, 0.0f);
    spline.addPoint(63500, 0.0f);
    // The finale: on every beat the glow jumps up (a split pair arriving low, leaving high)
    // and falls back within 400 ms.
    constexpr int32_t beat = 500;
    float resting = 0.0f;
    for (int32_t time = 64000; time < 86000; time += beat) {
        spline.addPoint(ControlPoint{time, resting, true, -1});
        spline.addPoint(ControlPoint{time, 0.7f, true, -1});
        resting = 0.15f;
        spline.addPoint(time + 400, resting);
    }
    // The fade-out.
    spline.addPoint(87000, 0.0f);
    spline.addPoint(90000, 0.0f);
    return spline;
}

} // namespace

int main(int argc, char** argv) {
    const std::string root = argc > 1 ? argv[1] : ".";
    SplineManager& splines = SplineManager::instance();
    splines.setDirectory(root + "/data/splines/");
    const Spline glow = previewGlow();
    if (!splines.saveSpline(glow)) {
        std::fprintf(stderr, "make_splines: cannot write %s (see log.txt)\n", splines.path(glow.getName()).c_str());
        return 1;
    }
    std::printf("make_splines: %s, %d points\n", splines.path(glow.getName()).c_str(), glow.pointCount());
    return 0;
}
