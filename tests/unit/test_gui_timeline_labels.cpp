// The timeline window's labels laid out without GL, in the GUI font as the program draws
// it: no two label boxes intersect and none covers the waveform band, over the shipped
// script at every time of the demo and for labels asked at the same place.

#include "DemoFixture.h"
#include "GUITestSupport.h"
#include "gui/GUIWindows.h"
#include "gui/LabelLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace democore;
using namespace demogui;
using namespace testsupport;

namespace {

constexpr int screenWidth = 1024;

std::string describe(const TimelineLabel& label) {
    std::ostringstream text;
    text << "'" << label.lines.front() << "' at (" << label.box.x << ", " << label.box.y << ", "
         << label.box.width << " x " << label.box.height << ")";
    return text.str();
}

class TimelineLabels : public DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        setGUIFont(&guiTestFont());
        // The timeline as the manager places it on a 1024 × 768 screen.
        window.setRect(0, 300, screenWidth, 250);
    }
    void TearDown() override {
        setGUIFont(nullptr);
        DemoFixture::TearDown();
    }
    void useScript(const std::string& path) {
        demo = std::make_unique<Demo>(ProdTimelineDemo, path);
        window.setDemo(demo.get());
    }
    // Every pair of labels apart, none on the waveform, each inside the window's height.
    void expectLaidOut(int64_t now, const std::string& what) {
        const std::vector<TimelineLabel> labels = window.labels(now, screenWidth);
        const LabelBox wave = window.waveformBand(screenWidth);
        for (size_t i = 0; i < labels.size(); ++i) {
            const LabelBox& a = labels[i].box;
            EXPECT_FALSE(a.intersects(wave)) << what << " at " << now << ": " << describe(labels[i]);
            EXPECT_GE(a.y, static_cast<float>(window.y)) << what << ": " << describe(labels[i]);
            EXPECT_LE(a.bottom(), wave.y) << what << " at " << now << ": " << describe(labels[i]);
            for (size_t j = i + 1; j < labels.size(); ++j)
                EXPECT_FALSE(a.intersects(labels[j].box))
                    << what << " at " << now << ": " << describe(labels[i]) << " and " << describe(labels[j]);
        }
    }
    const TimelineLabel* find(const std::vector<TimelineLabel>& labels, const std::string& first) const {
        const auto it = std::find_if(labels.begin(), labels.end(),
                                     [&](const TimelineLabel& l) { return l.lines.front() == first; });
        return it == labels.end() ? nullptr : &*it;
    }

    TimelineWindow window;
};

} // namespace

// The shipped script (its events: backgroundfadeinstart, title and photostart within 8 s,
// particlerain, superparticlestart, onlybacon and fadeout within 22 s), with two trigger
// lists over the same beats, every 100 ms from before the start to past the end.
TEST_F(TimelineLabels, ShippedScriptLabelsNeverOverlapAtAnyTime) {
    useScript(std::string(TEST_SOURCE_DIR) + "/data/script.txt");
    ASSERT_NE(SyncManager::instance().getEvent("photostart"), nullptr);
    for (const char* name : {"hits", "snare"}) {
        auto list = std::make_unique<TriggerList>();
        for (int32_t t = 8000; t <= 14000; t += 2000)
            list->addTrigger(Trigger{t, 400, 1.0f});
        SyncManager::instance().addTriggerList(name, std::move(list));
    }
    for (int64_t now = -20000; now <= 110000; now += 100)
        expectLaidOut(now, "data/script.txt");

    // At the start every event of the first 50 s has its label, each named once.
    const std::vector<TimelineLabel> labels = window.labels(0, screenWidth);
    for (const char* name : {"backgroundfadeinstart", "title", "photostart", "particlestart", "baconrain"})
        EXPECT_NE(find(labels, std::string("event: ") + name), nullptr) << name;
    const TimelineLabel* hits = find(labels, "triggers: hits");
    const TimelineLabel* snare = find(labels, "triggers: snare");
    ASSERT_NE(hits, nullptr);
    ASSERT_NE(snare, nullptr);
    EXPECT_NE(hits->box.y, snare->box.y) << "the two lists share a start: one row each";
    EXPECT_EQ(hits->box.x, snare->box.x);
    // The jump time's label (64 s) beside its line, above the waveform.
    const std::vector<TimelineLabel> atJump = window.labels(64000, screenWidth);
    const TimelineLabel* jump = find(atJump, "jump time");
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->box.x, static_cast<float>(screenWidth / 2));
    EXPECT_LE(jump->box.bottom(), window.waveformBand(screenWidth).y);
}

// Labels asked at one place: more than a band's rows (then moved right along its first
// row), the demo end on the jump time and the loop's start on the now line.
TEST_F(TimelineLabels, LabelsAskedAtOnePlaceStayApart) {
    const struct {
        const char* what;
        const char* blocks;
        int32_t loopStart; // -1: no loop
    } cases[] = {
        {"five events at once",
         "event a\n{\ntime = 1000\nlength = 500\n}\nevent bb\n{\ntime = 1000\nlength = 500\n}\n"
         "event ccc\n{\ntime = 1000\nlength = 500\n}\nevent dddd\n{\ntime = 1000\nlength = 500\n}\n"
         "event eeeee\n{\ntime = 1000\nlength = 500\n}\n",
         -1},
        {"trigger lists on the same beats",
         "trigger hits\n{\n2000 200\n4000 200\n}\ntrigger snare\n{\n2000 200\n4000 200\n}\n"
         "trigger kick\n{\n2000 200\n}\ntrigger hat\n{\n2000 100\n}\n",
         -1},
        {"the demo end on the jump time, entries ending together",
         "democonfig\n{\nendtime = 7000\njumptime = 7000\n}\ntimeline\n{\na 0 7000 1\nb 100 7000 2\nc 200 "
         "7000 3\n}\n",
         -1},
        {"the loop's start on the now line", "", 5000},
    };
    for (const auto& c : cases) {
        SyncManager::instance().clear();
        useScript(writeFile(scratchDir("timeline_labels") + "/script.txt", c.blocks));
        DemoSystem& system = DemoSystem::instance();
        system.clearLoop();
        if (c.loopStart >= 0) system.setLoopStart(c.loopStart);
        for (int64_t now : {-3000, 0, 1000, 5000, 7000, 12000})
            expectLaidOut(now, c.what);
        system.clearLoop();
    }
}

// The layout itself: the first free row at the place asked, else moved right along the
// first row clear of the kept-out area, never into that area, a gap between neighbours.
TEST(LabelLayoutTest, RowsThenRightwardAndNeverIntoAKeptOutArea) {
    LabelLayout layout(4.0f);
    layout.keepOut({0.0f, 100.0f, 500.0f, 30.0f});
    const struct {
        float x, width;
        std::vector<float> rows;
        LabelBox expected;
    } steps[] = {
        {10, 50, {0, 12, 24}, {10, 0, 50, 11}},
        {20, 50, {0, 12, 24}, {20, 12, 50, 11}}, // row 0 taken at x 20
        {30, 50, {0, 12, 24}, {30, 24, 50, 11}}, // rows 0 and 12 taken
        {40, 50, {0, 12, 24}, {64, 0, 50, 11}},  // all taken: right of the first one, 4 apart
        {114, 20, {0}, {118, 0, 20, 11}},        // a gap from the one before
        {200, 30, {95, 12}, {200, 12, 30, 11}},  // row 95 would enter the kept-out band
        {205, 30, {95, 12}, {234, 12, 30, 11}},  // both unusable at 205: moved right on row 12
        {10, 30, {110}, {504, 110, 30, 11}},     // only a row across the area: past its end
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        const LabelBox got = layout.place(steps[i].x, steps[i].width, 11.0f, steps[i].rows);
        EXPECT_FLOAT_EQ(got.x, steps[i].expected.x) << "step " << i;
        EXPECT_FLOAT_EQ(got.y, steps[i].expected.y) << "step " << i;
        EXPECT_FLOAT_EQ(got.width, steps[i].expected.width) << "step " << i;
    }
    const std::vector<LabelBox>& placed = layout.placed();
    ASSERT_EQ(placed.size(), std::size(steps));
    for (size_t i = 0; i < placed.size(); ++i)
        for (size_t j = i + 1; j < placed.size(); ++j)
            EXPECT_FALSE(placed[i].intersects(placed[j])) << i << " and " << j;
    // Touching edges do not intersect; sharing a pixel does.
    EXPECT_FALSE((LabelBox{0, 0, 10, 10}).intersects({10, 0, 10, 10}));
    EXPECT_TRUE((LabelBox{0, 0, 10, 10}).intersects({9.5f, 9.5f, 10, 10}));
}
