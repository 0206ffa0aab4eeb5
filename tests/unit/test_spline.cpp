/*
 * Checks how a spline evaluates, edits and stores its points, how it travels through text files,
 * and how the shared manager finds it by name. Evaluation and editing tests build splines in
 * memory and compare results with hand-computed numbers or whole point lists. File tests point the
 * one manager instance at a scratch directory, save or load there, and put the directory back
 * afterwards. A replacement for fsync lets one of them see the order of sync and rename inside a
 * save. The last test makes a write fail at the flush.
 */
#include "base/FileHelpers.h"
#include "math/Spline.h"
#include "math/SplineManager.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <sys/syscall.h>
#include <unistd.h>

using namespace democore;
using Lines = std::vector<std::string>;

namespace {

struct P {
    int32_t time;
    float value;
};

// Builds a spline from bare time and value pairs. The range limits what evaluate returns, not what
// is stored: a point of value 2 under the default range 0 to 1 keeps its 2.
Spline makeSpline(SplineType type, std::initializer_list<P> points, float minValue = 0.0f,
                  float maxValue = 1.0f) {
    Spline spline;
    spline.setType(static_cast<uint32_t>(type));
    spline.setRange(minValue, maxValue);
    for (const P& p : points)
        spline.addPoint(p.time, p.value);
    return spline;
}

// Binary mode keeps every byte, so texts can be compared exactly. A file that cannot be opened
// gives an empty string, not an error.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

// (time, value, split, partner) of every point, for comparing whole lists.
std::vector<ControlPoint> pts(std::initializer_list<ControlPoint> list) {
    // The call's parentheses also keep the commas of the inner braces from splitting the arguments
    // of EXPECT_EQ, which is why the tests write pts({...}) and not a bare list.
    return list;
}

// The two ends of the time type. Their distance is 2^32 - 1, which no int32_t can hold, so they
// show whether time arithmetic is done in a wider type.
const int32_t kMin = std::numeric_limits<int32_t>::min();
const int32_t kMax = std::numeric_limits<int32_t>::max();

// What each fsync of the save test synced, and what the saved file held at that moment.
struct SyncCall {
    std::string path;
    std::string saved;
};
// Null means nobody listens, and fsync then just passes through. Otherwise it points at a vector
// local to the listening test, so it has to go back to null before that vector dies.
std::vector<SyncCall>* syncCalls = nullptr;
// The file whose contents are noted at each sync. It is set before syncCalls, because the hook
// reads it as soon as that pointer is not null.
std::string syncWatched;

} // namespace

// Every fsync of this test program comes here (a definition in the program takes the
// place of the C library's) and goes on to the system; while the save test listens it
// notes the call.
extern "C" int fsync(int fd) {
    if (syncCalls != nullptr) {
        char buffer[4096];
        // Only the descriptor is known here. On Linux this link leads to the path of the open file
        // or directory behind it.
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
        // readlink adds no terminating zero and returns the length, or -1 on failure, hence the
        // explicit length and the empty path for a failed call. The watched file is read before
        // the system call below, so the record shows its state when the sync was asked for.
        syncCalls->push_back({std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0), readAll(syncWatched)});
    }
    // Goes straight to the kernel: a call to fsync here would land in this same function and
    // recurse without end. The result and errno reach the caller as the system gave them.
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

TEST(SplineTest, EvaluateEdgeCases) {
    struct Case {
        const char* what;
        Spline spline;
        int32_t time;
        float expected;
    };
    // At time 150 mu is 0.5 between 0.2 and 0.6, and each kind differs. Cubic: 0.4 * 0.125 - 0.5 *
    // 0.25 + 0.5 * 0.5 + 0.2 = 0.375. Hermite with tangents 0.25 and 0.35: 0.4 + 0.125 * (0.25 -
    // 0.35) = 0.3875. Cardinal with stiffness 0 has no tangents left and gives the plain 0.4.
    const Spline fourPoints = makeSpline(SplineType::Cubic, {{0, 0.1f}, {100, 0.2f}, {200, 0.6f}, {300, 0.9f}});
    // Works on a copy, so each row gets its own kind while the shared points stay as they are.
    auto withType = [&](SplineType type) {
        Spline s = fourPoints;
        s.setType(static_cast<uint32_t>(type));
        return s;
    };
    // Clamping is the last step of an evaluation: linear at 100 between -2 and 2 gives -1.6 and
    // comes out as 0, and an unknown kind gives 0, then 0.25 when that is the minimum. Empty and
    // one-point splines skip the clamp. Cubic and hermite need four points: with three they stay
    // at the first value. With four, their first and last segments are flat, so cubic jumps from
    // 0.1 at 99 to 0.2 at 100.
    const Case cases[] = {
        {"empty, even with the minimum above 0", makeSpline(SplineType::Linear, {}, 0.5f, 1.0f), 10, 0.0f},
        {"one point is not clamped", makeSpline(SplineType::Linear, {{100, 5.0f}}), 0, 5.0f},
        {"linear clamped to the default range", makeSpline(SplineType::Linear, {{0, 0}, {1000, 2}}), 500, 1.0f},
        {"linear below the range", makeSpline(SplineType::Linear, {{0, -2}, {1000, 2}}), 100, 0.0f},
        {"linear at a point's time", makeSpline(SplineType::Linear, {{0, 0}, {100, 0.8f}, {200, 0}}), 100, 0.8f},
        {"linear between", makeSpline(SplineType::Linear, {{0, 0}, {100, 0.8f}}), 25, 0.2f},
        {"linear after the last point", makeSpline(SplineType::Linear, {{0, 0}, {100, 0.8f}}), 900, 0.8f},
        {"linear before the first point", makeSpline(SplineType::Linear, {{10, 0.3f}, {100, 0.8f}}), -900, 0.3f},
        {"piecewise before", makeSpline(SplineType::Piecewise, {{0, 1}, {100, 2}, {200, 3}}, 0, 10), -5, 1},
        {"piecewise takes the next point", makeSpline(SplineType::Piecewise, {{0, 1}, {100, 2}, {200, 3}}, 0, 10), 50, 2},
        {"piecewise at a point", makeSpline(SplineType::Piecewise, {{0, 1}, {100, 2}, {200, 3}}, 0, 10), 100, 2},
        {"piecewise just after", makeSpline(SplineType::Piecewise, {{0, 1}, {100, 2}, {200, 3}}, 0, 10), 101, 3},
        {"piecewise after the end", makeSpline(SplineType::Piecewise, {{0, 1}, {100, 2}, {200, 3}}, 0, 10), 300, 3},
        {"cosine halfway", makeSpline(SplineType::Cosine, {{0, 0}, {100, 1}}), 50, 0.5f},
        // (1 - cos(pi / 4)) / 2: off the straight line (linear would give 0.25).
        {"cosine a quarter of the way", makeSpline(SplineType::Cosine, {{0, 0}, {100, 1}}), 25, 0.1464466f},
        {"cosine three quarters", makeSpline(SplineType::Cosine, {{0, 0.2f}, {100, 0.6f}}), 75, 0.2f + 0.4f * 0.8535534f},
        {"cubic, three points", makeSpline(SplineType::Cubic, {{0, 0.1f}, {100, 0.5f}, {200, 0.9f}}), 150, 0.1f},
        {"hermite, three points", makeSpline(SplineType::Hermite, {{0, 0.1f}, {100, 0.5f}, {200, 0.9f}}), 50, 0.1f},
        {"cubic, first segment is flat", withType(SplineType::Cubic), 99, 0.1f},
        {"cubic starts the middle at value[1]", withType(SplineType::Cubic), 100, 0.2f},
        {"cubic middle", withType(SplineType::Cubic), 150, 0.375f},
        {"cubic last segment", withType(SplineType::Cubic), 200, 0.9f},
        {"cubic at the end", withType(SplineType::Cubic), 300, 0.9f},
        {"cubic before the start", withType(SplineType::Cubic), -50, 0.1f},
        {"hermite first segment", withType(SplineType::Hermite), 50, 0.1f},
        {"hermite middle", withType(SplineType::Hermite), 150, 0.3875f},
        {"hermite last segment", withType(SplineType::Hermite), 250, 0.9f},
        {"cardinal, stiffness 0, first segment", withType(SplineType::Cardinal), 50, 0.15f},
        {"cardinal, stiffness 0, middle", withType(SplineType::Cardinal), 150, 0.4f},
        {"cardinal, stiffness 0, last segment", withType(SplineType::Cardinal), 250, 0.75f},
        {"unknown kind gives 0", makeSpline(static_cast<SplineType>(9), {{0, 0.5f}, {100, 0.5f}}, -1, 1), 50, 0},
        {"unknown kind is then clamped", makeSpline(static_cast<SplineType>(9), {{0, 0.5f}, {100, 0.5f}}, 0.25f, 1),
         50, 0.25f},
        {"times 2^32 apart", makeSpline(SplineType::Linear, {{kMin, 0}, {kMax, 1}}), 0, 0.5f},
        {"piecewise far apart", makeSpline(SplineType::Piecewise, {{kMin, 0}, {kMax, 1}}), kMax - 1, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.spline.evaluate(c.time), c.expected, 1e-5f) << c.what;
}

// Stiffness scales both tangents, so at 0 the curve shows nothing of them and the test needs
// another value. The first segment, for example, has midpoint 0.15 and gives 0.15 - 0.5 * 0.0625 =
// 0.11875. An end tangent that was not 0 would shift the first and last results.
TEST(SplineTest, CardinalUsesStiffnessAndZeroEndTangents) {
    Spline spline = makeSpline(SplineType::Cardinal, {{0, 0.1f}, {100, 0.2f}, {200, 0.6f}, {300, 0.9f}});
    spline.setStiffness(0.5f);
    // mu 0.5: h10 = 0.125, h11 = -0.125. First segment: T1 = 0, T2 = 0.6 - 0.1.
    EXPECT_NEAR(spline.evaluate(50), 0.15f + 0.5f * (-0.125f * 0.5f), 1e-6f);
    // Middle: T1 = 0.6 - 0.1, T2 = 0.9 - 0.2.
    EXPECT_NEAR(spline.evaluate(150), 0.4f + 0.5f * (0.125f * 0.5f - 0.125f * 0.7f), 1e-6f);
    // Last: T1 = 0.9 - 0.2, T2 = 0.
    EXPECT_NEAR(spline.evaluate(250), 0.75f + 0.5f * (0.125f * 0.7f), 1e-6f);
    EXPECT_FLOAT_EQ(spline.evaluate(100), 0.2f);
}

// Tension sets the factor f = (1 - tension) / 2 = 0.25 on both tangents, and bias weighs the slope
// before a point by 1.25 against 0.75 for the slope after it. Time 125 is used because away from
// the middle the four weights all differ in size.
TEST(SplineTest, HermiteUsesTensionAndBias) {
    Spline spline = makeSpline(SplineType::Hermite, {{0, 0.1f}, {100, 0.2f}, {200, 0.6f}, {300, 0.9f}});
    spline.setTension(0.5f);
    spline.setBias(0.25f);
    // Middle segment, mu 0.25: h00 = 0.84375, h10 = 0.140625, h11 = -0.046875,
    // h01 = 0.15625; f = 0.25, m0 = 0.1 * 1.25 * f + 0.4 * 0.75 * f = 0.10625,
    // m1 = 0.4 * 1.25 * f + 0.3 * 0.75 * f = 0.18125.
    EXPECT_NEAR(spline.evaluate(125), 0.2689453f, 1e-6f);
    // Tension and bias swapped, or ignored, give other values.
    Spline swapped = spline;
    swapped.setTension(0.25f);
    swapped.setBias(0.5f);
    // Swapped, the tangents are 0.13125 and 0.28125 and the value is about 0.26777, a gap of
    // roughly 0.0012. That is just above the bound, so other points or another time may need
    // another bound.
    EXPECT_GT(std::fabs(swapped.evaluate(125) - 0.2689453f), 1e-3f);
    Spline plain = spline;
    plain.setTension(0.0f);
    plain.setBias(0.0f);
    // With both at 0 the tangents are the mean slopes 0.25 and 0.35: 0.16875 + 0.03516 - 0.01641 +
    // 0.09375 = 0.28125.
    EXPECT_NEAR(plain.evaluate(125), 0.28125f, 1e-6f);
    // The ends of the middle segment are its points whatever the shape.
    EXPECT_FLOAT_EQ(spline.evaluate(100), 0.2f);
    // One unit before the end mu is 0.99 and the curve is still about 0.002 short of 0.6, hence
    // the wide tolerance.
    EXPECT_NEAR(spline.evaluate(199), 0.6f, 0.01f);
}

TEST(SplineTest, SplitPairHoldsAJump) {
    Spline spline = makeSpline(SplineType::Linear, {{0, 0}, {100, 0.5f}, {200, 0}});
    // The new half goes in front at the same time, here 0.2 higher, and the original value 0.5
    // becomes the second half. Each half stores the index of the other, so later points move up by
    // one.
    spline.splitPoint(1);
    ASSERT_EQ(spline.pointCount(), 4);
    EXPECT_EQ(spline.points()[1], (ControlPoint{100, 0.7f, true, 2}));
    EXPECT_EQ(spline.points()[2], (ControlPoint{100, 0.5f, true, 1}));
    EXPECT_FLOAT_EQ(spline.evaluate(100), 0.7f); // arrives at the first half
    EXPECT_NEAR(spline.evaluate(101), 0.5f, 0.01f); // leaves from the second

    // Splitting the first point, a split point or a missing one does nothing.
    const std::vector<ControlPoint> before = spline.points();
    for (int index : {0, 1, 2, 4, -1}) {
        spline.splitPoint(index);
        EXPECT_EQ(spline.points(), before) << index;
    }
}

TEST(SplineTest, RemoveAndUnsplitPairs) {
    // Either half stands for the pair: removing one takes both, since a half left behind would
    // keep a partner index that leads to a wrong point.
    for (int half : {1, 2}) {
        Spline spline = makeSpline(SplineType::Linear, {{0, 0}, {100, 0.5f}, {200, 0}});
        spline.splitPoint(1);
        spline.removePoint(half);
        EXPECT_EQ(spline.points(), pts({{0, 0, false, -1}, {200, 0, false, -1}})) << half;
    }
    // Unsplitting, unlike removing, leaves one ordinary point in place of the two, so four points
    // become three and the partner goes back to -1.
    for (int half : {1, 2}) {
        Spline spline = makeSpline(SplineType::Linear, {{0, 0}, {100, 0.5f}, {200, 0}});
        spline.splitPoint(1);
        spline.unsplitPoint(half);
        ASSERT_EQ(spline.pointCount(), 3) << half;
        EXPECT_FALSE(spline.points()[1].split);
        EXPECT_EQ(spline.points()[1].partner, -1);
    }
    Spline spline = makeSpline(SplineType::Linear, {{0, 0}, {100, 0.5f}});
    // One below the range, the first index past two points, and one far out: all three calls have
    // to ignore them.
    for (int index : {-1, 2, 100}) {
        spline.removePoint(index);
        spline.unsplitPoint(index);
        spline.setPointValue(index, 9);
    }
    EXPECT_EQ(spline.pointCount(), 2);
    spline.removePoint(0);
    // Also shows that the 9 passed to setPointValue did not reach the last point.
    EXPECT_EQ(spline.points(), pts({{100, 0.5f, false, -1}}));
}

TEST(SplineTest, SetPointTimeMovesPairsAndKeepsOrder) {
    Spline spline = makeSpline(SplineType::Linear, {{0, 0}, {100, 0.5f}, {200, 0}, {300, 1}});
    spline.splitPoint(1); // pair at 100: indices 1 and 2
    // Given the second half, the call takes both out and inserts them again in time order. The
    // point at 200 slides from index 3 to 1, the halves land on 2 and 3, and their partner fields
    // are rewritten to match. The half that was passed in is now at 3, so a caller cannot use the
    // returned 2 to find it.
    EXPECT_EQ(spline.setPointTime(2, 250), 2); // the index given, not the new place
    EXPECT_EQ(spline.points(), pts({{0, 0, false, -1},
                                    {200, 0, false, -1},
                                    {250, 0.7f, true, 3},
                                    {250, 0.5f, true, 2},
                                    {300, 1, false, -1}}));
    // Five points end at index 4, so 5 is the first bad one. The result -1 means that nothing was
    // moved.
    EXPECT_EQ(spline.setPointTime(5, 10), -1);
    EXPECT_EQ(spline.setPointTime(-1, 10), -1);
    EXPECT_EQ(spline.pointCount(), 5);
}

TEST(SplineTest, InsertionKeepsTimeOrderAndEqualTimesInArrival) {
    Spline spline;
    spline.addPoint(300, 0.3f);
    spline.addPoint(100, 0.1f);
    spline.addPoint(200, 0.2f);
    spline.addPoint(100, 0.15f); // after the earlier point of equal time
    // A whole ControlPoint is stored as given, even with a partner index that no point has.
    // Whether a partner counts is decided later, by validPartner.
    spline.addPoint(ControlPoint{50, 0.05f, false, 7});
    EXPECT_EQ(spline.points(), pts({{50, 0.05f, false, 7},
                                    {100, 0.1f, false, -1},
                                    {100, 0.15f, false, -1},
                                    {200, 0.2f, false, -1},
                                    {300, 0.3f, false, -1}}));
    EXPECT_EQ(spline.firstTime(), 50);
    EXPECT_EQ(spline.lastTime(), 300);
    // Of the two points at 100 the later one, index 2, starts the segment that runs to 200. No
    // segment starts at the last point or lies before the first, so those times give -1.
    EXPECT_EQ(spline.findSegment(100), 2);
    EXPECT_EQ(spline.findSegment(300), -1);
    EXPECT_EQ(spline.findSegment(49), -1);
}

// getPoint pulls an index into the range, so -1 gives the first point and 2 the last of two. Code
// that has to tell a bad index from a good one needs isValidIndex.
TEST(SplineTest, GetPointClampsAndEmptyGivesDefault) {
    Spline spline;
    EXPECT_EQ(spline.getPoint(0), ControlPoint{});
    EXPECT_EQ(spline.getPoint(-3), ControlPoint{});
    EXPECT_FALSE(spline.isValidIndex(0));
    EXPECT_EQ(spline.firstTime(), 0);
    EXPECT_EQ(spline.lastTime(), 0);
    spline.addPoint(10, 0.1f);
    spline.addPoint(20, 0.2f);
    EXPECT_EQ(spline.getPoint(-1).time, 10);
    EXPECT_EQ(spline.getPoint(2).time, 20);
    EXPECT_EQ(spline.getPoint(1).time, 20);
}

TEST(SplineTest, ShiftTimesInSixtyFourBits) {
    struct Case {
        const char* what;
        std::vector<int32_t> times;
        int64_t delta; // moveStartTo target when `move`, else the shift
        bool move;
        std::vector<int32_t> expected;
    };
    // One offset is worked out from the first point and applied to all. Shifting 200, 300, 1000 by
    // -500 would start below 0, so the offset becomes -200. A start at kMin gets the offset 2^31,
    // which takes the second point from 0 past kMax, where it stops. Stopping there can give
    // several points the same time.
    const Case cases[] = {
        {"first point stops at 0", {200, 300, 1000}, -500, false, {0, 100, 800}},
        {"plain shift", {200, 300}, 50, false, {250, 350}},
        {"saturates at the top", {0, kMax - 10}, 100, false, {100, kMax}},
        {"negative start lands on 0", {kMin, 0}, -5, false, {0, kMax}},
        {"move the start", {100, 300}, 1000, true, {1000, 1200}},
        {"move far", {kMin, -100}, kMax, true, {kMax, kMax}},
        {"move from the top to 0", {kMax}, 0, true, {0}},
    };
    for (const Case& c : cases) {
        Spline spline;
        for (int32_t t : c.times)
            spline.addPoint(t, 0.5f);
        if (c.move)
            spline.moveStartTo(static_cast<int32_t>(c.delta));
        else
            spline.shiftTimes(static_cast<int32_t>(c.delta));
        std::vector<int32_t> got;
        for (const ControlPoint& p : spline.points())
            got.push_back(p.time);
        EXPECT_EQ(got, c.expected) << c.what;
    }
    // Without a first point there is nothing to measure the offset from, and both calls have to
    // return without touching the list.
    Spline empty;
    empty.shiftTimes(100);
    empty.moveStartTo(100);
    EXPECT_EQ(empty.pointCount(), 0);
}

// Partner fields come from files: a partner that is out of range, not next to the point,
// not split or at another time makes the point a lone point.
TEST(SplineTest, PartnersFromFilesAreChecked) {
    struct Case {
        const char* what;
        Lines points;
        int index;
    };
    // Each row breaks one condition of a true pair. In the last, point 1 is split and names
    // itself, which passes the checks for range, split mark and time but is not a neighbour.
    const Case cases[] = {
        {"far out of range", {"controlpoint 0 = 5 1 true 999"}, 0},
        {"negative", {"controlpoint 0 = 5 1 true -7", "controlpoint 1 = 9 1 false -1"}, 0},
        {"not adjacent", {"controlpoint 0 = 5 1 true 2", "controlpoint 1 = 5 1 false -1",
                          "controlpoint 2 = 5 1 true 0"}, 0},
        {"partner not split", {"controlpoint 0 = 5 1 true 1", "controlpoint 1 = 5 1 false 0"}, 0},
        {"partner at another time", {"controlpoint 0 = 5 1 true 1", "controlpoint 1 = 8 1 true 0"}, 0},
        {"itself", {"controlpoint 0 = 5 1 false -1", "controlpoint 1 = 8 1 true 1"}, 1},
    };
    for (const Case& c : cases) {
        Spline spline;
        SplineManager::parseSpline(c.points, spline);
        const int count = spline.pointCount();
        EXPECT_EQ(spline.validPartner(c.index), -1) << c.what;

        Spline moved = spline;
        // The time of the other point, which has to stay first when the tested one goes to 7000,
        // beyond all others. With two points, had the false partner been moved along, the first
        // time would be 7000 as well.
        const int32_t otherTimes = count > 1 ? moved.points()[c.index == 0 ? 1 : 0].time : 0;
        moved.setPointTime(c.index, 7000);
        EXPECT_EQ(moved.lastTime(), 7000) << c.what;
        if (count > 1) {
            EXPECT_EQ(moved.firstTime(), otherTimes) << c.what;
        }

        Spline removed = spline;
        removed.removePoint(c.index);
        // A real pair would lose two points here and one in the unsplit below. A lone point loses
        // one here and none there, where just its split mark is cleared.
        EXPECT_EQ(removed.pointCount(), count - 1) << c.what;

        Spline unsplit = spline;
        unsplit.unsplitPoint(c.index);
        EXPECT_EQ(unsplit.pointCount(), count) << c.what;
        EXPECT_FALSE(unsplit.points()[c.index].split) << c.what;
    }
}

// Fixes the order, keys and number format of the file. Values carry six significant digits, so
// 0.3333333 is written as 0.333333, and the kind is written as its number, here 5.
TEST(SplineFileTest, GoldenLinesForASplitPair) {
    Spline spline = makeSpline(SplineType::Hermite, {{0, 0}, {500, 0.3333333f}, {1000, 1}});
    spline.setName("glow");
    spline.setStiffness(0.5f);
    spline.setTension(-0.25f);
    spline.setBias(0.125f);
    spline.splitPoint(1);
    const Lines expected = {
        "name = glow",
        "points = 4",
        "type = 5",
        "stiffness = 0.5",
        "tension = -0.25",
        "bias = 0.125",
        "controlpoint 0 = 0 0 false -1",
        "controlpoint 1 = 500 0.533333 true 2",
        "controlpoint 2 = 500 0.333333 true 1",
        "controlpoint 3 = 1000 1 false -1",
    };
    EXPECT_EQ(SplineManager::formatSpline(spline), expected);
}

TEST(SplineFileTest, ReaderSkipsShortAndUnknownLines) {
    const Lines lines = {
        "",
        "   ",
        "controlpoint 1 = 5",          // short: skipped whole
        "controlpoint 2 = 5 0.5 true", // short: skipped whole
        "type =",
        "name =",
        "stiffness",
        "colour = 5",
        "points = 99",
        "tension = abc",
        "bias = 0.25xyz",
        "type = 2",
        "controlpoint 9 = 300 0.75 true 5 extra words",
        "controlpoint 0 = 12abc nope false -1",
        "NAME = Big Name", // a capital key is not a key
    };
    Spline spline;
    // A start value other than 0 shows that "tension = abc" is taken as 0 and not left out.
    spline.setTension(3);
    EXPECT_EQ(SplineManager::parseSpline(lines, spline), 7); // the short lines, "colour" and "NAME"
    EXPECT_EQ(spline.getName(), "");
    EXPECT_EQ(spline.getType(), 2u);
    EXPECT_FLOAT_EQ(spline.getTension(), 0.0f);
    EXPECT_FLOAT_EQ(spline.getBias(), 0.25f);
    // The points come out by time, whatever number follows "controlpoint" and whatever order the
    // lines have. "points = 99" creates none. A number is read up to its first bad character, so
    // 12abc gives 12, and nope gives 0.
    EXPECT_EQ(spline.points(), pts({{12, 0, false, -1}, {300, 0.75f, true, 5}}));
}

// The manager is one object for the whole program, so its directory is changed for each test and
// set back in TearDown, which also runs after a failed assertion. SetUp sets the path without
// creating the directory below the scratch root.
class SplineFilesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = testsupport::scratchDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        SplineManager::instance().setDirectory(root_ + "/data/splines/");
    }
    void TearDown() override { SplineManager::instance().setDirectory("data/splines/"); }
    std::string root_;
    testsupport::LogCapture log_;
};

TEST_F(SplineFilesTest, RoundTripThroughAFile) {
    Spline spline = makeSpline(SplineType::Cardinal, {{0, 0.1f}, {250, 0.3333333f}, {900, 0.8f}, {1200, 0}});
    spline.setName("Round Trip");
    spline.setStiffness(0.75f);
    spline.setTension(0.1234567f);
    spline.setBias(-0.5f);
    spline.splitPoint(2);
    spline.setName("RoundTrip");
    ASSERT_TRUE(SplineManager::instance().saveSpline(spline));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/data/splines/RoundTrip.txt.tmp"));

    Spline loaded;
    log_.clear();
    ASSERT_TRUE(SplineManager::instance().loadSpline("RoundTrip", loaded));
    EXPECT_TRUE(log_.contains("loadspline file " + root_ + "/data/splines/RoundTrip.txt"));
    EXPECT_EQ(loaded.getName(), "roundtrip"); // the reader lower-cases every line
    EXPECT_EQ(loaded.getType(), spline.getType());
    EXPECT_FLOAT_EQ(loaded.getStiffness(), 0.75f);
    // The text keeps six digits, so 0.1234567 comes back as 0.123457. Point values get a tolerance
    // below for the same reason.
    EXPECT_FLOAT_EQ(loaded.getTension(), 0.123457f);
    EXPECT_FLOAT_EQ(loaded.getBias(), -0.5f);
    ASSERT_EQ(loaded.pointCount(), spline.pointCount());
    for (int i = 0; i < spline.pointCount(); ++i) {
        EXPECT_EQ(loaded.points()[i].time, spline.points()[i].time);
        EXPECT_NEAR(loaded.points()[i].value, spline.points()[i].value, 1e-6f);
        EXPECT_EQ(loaded.points()[i].split, spline.points()[i].split);
        EXPECT_EQ(loaded.points()[i].partner, spline.points()[i].partner);
    }
    // Loading again adds the points once more.
    ASSERT_TRUE(SplineManager::instance().loadSpline("roundtrip", loaded));
    // A caller that wants just the file's points has to pass an empty spline. The lower-case name
    // found RoundTrip.txt as well.
    EXPECT_EQ(loaded.pointCount(), 2 * spline.pointCount());

    // A name with a blank would be read back as its first word: it is refused.
    spline.setName("two words");
    EXPECT_FALSE(SplineManager::instance().saveSpline(spline));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/data/splines/two words.txt"));
}

TEST_F(SplineFilesTest, SaveCreatesTheDirectoryAndReplacesTheFile) {
    Spline spline = makeSpline(SplineType::Linear, {{0, 0}, {10, 1}});
    spline.setName("fresh");
    ASSERT_FALSE(std::filesystem::exists(root_ + "/data/splines"));
    ASSERT_TRUE(SplineManager::instance().saveSpline(spline));
    spline.addPoint(20, 0.5f);
    ASSERT_TRUE(SplineManager::instance().saveSpline(spline));
    const std::string text = readAll(root_ + "/data/splines/fresh.txt");
    EXPECT_NE(text.find("points = 3\n"), std::string::npos);
    EXPECT_EQ(text.back(), '\n');
}

// A save outlives a power cut: the new file is synced before it takes the old one's
// name, and the directory after, so the rename is on disk too.
TEST_F(SplineFilesTest, SaveSyncsTheFileBeforeTheRenameAndTheDirectoryAfter) {
    const std::string dir = root_ + "/data/splines";
    const std::string old = "name = synced\npoints = 0\n";
    testsupport::writeFile(dir + "/synced.txt", old);
    Spline spline = makeSpline(SplineType::Linear, {{0, 0}, {10, 1}});
    spline.setName("synced");
    std::vector<SyncCall> calls;
    syncWatched = dir + "/synced.txt";
    syncCalls = &calls;
    const bool saved = SplineManager::instance().saveSpline(spline);
    // Listening ends before the assertion, which leaves the test when it fails: the pointer would
    // then outlive the vector, and the next fsync would write into freed memory.
    syncCalls = nullptr;
    ASSERT_TRUE(saved);
    const std::string written = readAll(dir + "/synced.txt");
    EXPECT_NE(written, old);
    // The system reports resolved absolute paths, so the expected one is resolved too, in case the
    // scratch path is relative or goes through a link.
    const std::string real = std::filesystem::canonical(dir).string();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].path, real + "/synced.txt.tmp");
    EXPECT_EQ(calls[0].saved, old); // not yet renamed
    EXPECT_EQ(calls[1].path, real);
    EXPECT_EQ(calls[1].saved, written); // renamed
    // The streamed part is evaluated on failure alone, so front() is not called on an empty list.
    EXPECT_TRUE(log_.lines.empty()) << log_.lines.front();
}

TEST_F(SplineFilesTest, FailedSaveKeepsTheOldFile) {
    const std::string file = root_ + "/data/splines/keep.txt";
    const std::string old = "name = keep\npoints = 0\nhand written\n";
    testsupport::writeFile(file, old);
    // The temporary file's place is taken by a directory: its write fails.
    std::filesystem::create_directories(file + ".tmp");

    Spline spline = makeSpline(SplineType::Linear, {{0, 0}, {10, 1}});
    spline.setName("keep");
    log_.clear();
    EXPECT_FALSE(SplineManager::instance().saveSpline(spline));
    // The new text goes to the temporary file first, so a write that fails there comes before the
    // rename and the old bytes stay, including the line the reader would not know.
    EXPECT_EQ(readAll(file), old);
    ASSERT_EQ(log_.lines.size(), 1u);
    EXPECT_EQ(log_.lines[0], "cannot save spline file " + file + ": writing " + file + ".tmp failed");
}

TEST_F(SplineFilesTest, NamesThatAreNotFileNamesAreRefused) {
    // Sits one level above the spline directory, exactly where "../script" would lead, so a name
    // that got through would overwrite it.
    const std::string script = testsupport::writeFile(root_ + "/data/script.txt", "demo script\n");
    // The explicit length 5 keeps the zero byte and the x after it. Without it the string would
    // end at "nul" and test an ordinary name.
    const Lines refused = {"", ".", "..", "../script", "a/b", "a\\b", "tab\tname", std::string("nul\0x", 5),
                           "line\nbreak", "del\x7f", "with blanks", " lead", "trail "};
    Spline spline = makeSpline(SplineType::Linear, {{0, 0}, {10, 1}});
    for (const std::string& name : refused) {
        spline.setName(name);
        log_.clear();
        EXPECT_FALSE(SplineManager::isUsableName(name)) << name;
        EXPECT_FALSE(SplineManager::instance().saveSpline(spline)) << name;
        ASSERT_EQ(log_.lines.size(), 1u) << name;
        // rfind with position 0 looks at the start alone, so this asks whether the line begins
        // with the text.
        EXPECT_EQ(log_.lines[0].rfind("cannot save spline \"", 0), 0u) << log_.lines[0];
        EXPECT_NE(log_.lines[0].find("\": the name cannot be a file name"), std::string::npos);
        Spline loaded;
        EXPECT_FALSE(SplineManager::instance().loadSpline(name, loaded)) << name;
        EXPECT_EQ(loaded.pointCount(), 0);
    }
    EXPECT_EQ(readAll(script), "demo script\n");
    // The name is checked before anything is created, so not even the directory appears.
    EXPECT_FALSE(std::filesystem::exists(root_ + "/data/splines"));
    spline.setName("../script");
    log_.clear();
    SplineManager::instance().saveSpline(spline);
    EXPECT_EQ(log_.lines, Lines{"cannot save spline \"../script\": the name cannot be a file name"});

    // Dots are refused just when the whole name is "." or "..": three dots, a leading dot and
    // letters outside ASCII are all usable.
    for (const std::string name : {"testispline", "a.b", "ÄÖ", "dots.dashes-under_score", "...", ".hidden"})
        EXPECT_TRUE(SplineManager::isUsableName(name)) << name;
}

TEST_F(SplineFilesTest, MissingFileLeavesTheSplineAlone) {
    Spline spline = makeSpline(SplineType::Linear, {{0, 0.5f}});
    spline.setName("kept");
    EXPECT_FALSE(SplineManager::instance().loadSpline("nothing", spline));
    // The line is logged although the file does not exist, so it tells of an attempt, not of a
    // successful load.
    EXPECT_TRUE(log_.contains("loadspline file " + root_ + "/data/splines/nothing.txt"));
    EXPECT_EQ(spline.getName(), "kept");
    EXPECT_EQ(spline.pointCount(), 1);
}

TEST_F(SplineFilesTest, EmptyAndGarbledFilesAreNamedInTheLog) {
    const std::string dir = root_ + "/data/splines/";
    testsupport::writeFile(dir + "blank.txt", "\n  \r\n");
    // Five lines, of which the controlpoint line can be read, which leaves the 4 in the message.
    // Loading still succeeds, as it does for a file of blank lines.
    testsupport::writeFile(dir + "noise.txt", "\x89PNG\r\n\x1a\nIHDR garbage\ncontrolpoint 0 = 10 0.5 false -1\nzz\n");
    Spline spline;
    EXPECT_TRUE(SplineManager::instance().loadSpline("blank", spline));
    EXPECT_TRUE(log_.contains("spline file " + dir + "blank.txt is empty"));
    EXPECT_TRUE(SplineManager::instance().loadSpline("noise", spline));
    EXPECT_TRUE(log_.contains("spline file " + dir + "noise.txt: skipped 4 lines it could not read"));
    EXPECT_EQ(spline.pointCount(), 1); // what could be read is kept
}

TEST(SplineManagerTest, RegistryByName) {
    testsupport::LogCapture log;
    SplineManager& manager = SplineManager::instance();
    EXPECT_EQ(manager.getSpline("registry-missing"), nullptr);
    EXPECT_FLOAT_EQ(manager.value("registry-missing", 100), 0.0f);
    // value looks the name up as getSpline does and logs the same message, so two calls give two
    // lines, and the missing spline evaluates to 0.
    EXPECT_EQ(log.count("cannot find spline registry-missing"), 2);

    Spline first = makeSpline(SplineType::Linear, {{0, 0}, {100, 1}});
    first.setName("registry-a");
    // The registry keeps the address and the name the spline has at this moment. A second spline
    // added under that name takes its place.
    manager.addSpline(&first);
    EXPECT_EQ(manager.getSpline("registry-a"), &first);
    EXPECT_FLOAT_EQ(manager.value("registry-a", 50), 0.5f);
    Spline second = makeSpline(SplineType::Linear, {{0, 0.25f}});
    second.setName("registry-a");
    manager.addSpline(&second);
    EXPECT_EQ(manager.getSpline("registry-a"), &second);
    // Renaming does not re-key the registry.
    second.setName("registry-b");
    EXPECT_EQ(manager.getSpline("registry-a"), &second);
}

// On Linux every write to /dev/full fails for lack of space. One short line fits in the stream's
// buffer, so the error first shows at the flush, and a check made before it would report success.
TEST(FileHelpersTest, WriteLinesReportsAFailedFlush) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    EXPECT_FALSE(writeLines("/dev/full", {"a line that only fails when the buffer goes out"}));
}
