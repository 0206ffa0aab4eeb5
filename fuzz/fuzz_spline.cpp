// Feeds arbitrary bytes to the spline file reader (split into lower-cased lines as the
// file reader does), then runs every editing operation on every index of what it read
// and evaluates the result with each interpolation kind.

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "FuzzSupport.h"
#include "math/Spline.h"
#include "math/SplineManager.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using namespace democore;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    return fuzzing::quietLog();
}

namespace {

volatile float sink;

// Every kind (and one unknown) at the ends, around every point and at the limits.
void evaluateAll(Spline spline) {
    const int32_t limits[] = {std::numeric_limits<int32_t>::min(), -1, 0, 1,
                              std::numeric_limits<int32_t>::max()};
    for (uint32_t type = 0; type <= 6; ++type) {
        spline.setType(type);
        for (int32_t t : limits)
            sink = spline.evaluate(t);
        for (const ControlPoint& point : spline.points()) {
            sink = spline.evaluate(point.time);
            if (point.time > std::numeric_limits<int32_t>::min()) sink = spline.evaluate(point.time - 1);
            if (point.time < std::numeric_limits<int32_t>::max()) sink = spline.evaluate(point.time + 1);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> lines = fuzzing::inputLines(data, size, true);

    Spline spline;
    SplineManager::parseSpline(lines, spline);
    sink = static_cast<float>(SplineManager::isUsableName(spline.getName()));
    sink = static_cast<float>(SplineManager::formatSpline(spline).size());
    evaluateAll(spline);

    const int count = spline.pointCount();
    const int32_t time = count > 0 ? spline.getPoint(count / 2).time : 0;
    for (int index = -2; index <= count + 1; ++index) {
        Spline edited = spline;
        sink = edited.getPoint(index).value;
        sink = static_cast<float>(edited.validPartner(index));
        edited.splitPoint(index);
        edited.setPointTime(index, time);
        edited.setPointValue(index, 0.5f);
        edited.unsplitPoint(index);
        edited.removePoint(index);
        edited.shiftTimes(index * 1000003);
        edited.moveStartTo(-index);
        sink = static_cast<float>(edited.findSegment(time));
        if (index == count / 2) evaluateAll(edited);
    }
    return 0;
}
