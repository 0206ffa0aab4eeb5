// The ways out of a run in developer mode through the real frame loop: Escape, the demo
// reaching its end time and a closed window (Alt+F4, the close button) each ask "save unsaved
// splines?" while a spline is unsaved; "yes" saves and ends, "no" ends, a second Escape or
// close request ends without saving. With nothing unsaved, or outside developer mode,
// each of them ends the run at once.

#include "GUITestSupport.h"
#include "gui/GUIDialogs.h"
#include "gui/SplineEditorWindow.h"
#include "math/SplineManager.h"
#include "platform/KeyCodes.h"
#include "run/FrameLoop.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace democore;
using namespace demogui;
using namespace testsupport;

namespace {

constexpr int32_t endTime = 10000;

enum class Way { Escape, DemoEnd, Close };

const char* name(Way way) {
    switch (way) {
    case Way::Escape:
        return "Escape";
    case Way::DemoEnd:
        return "the demo's end";
    case Way::Close:
        return "a close request";
    }
    return "";
}

class ExitQuestion : public GUIFixture {
  protected:
    void SetUp() override {
        GUIFixture::SetUp();
        splineDir = scratchDir("exit_splines");
        SplineManager::instance().setDirectory(splineDir + "/data/splines/");
    }
    void TearDown() override {
        GUIManager::resetForTests();
        SplineManager::instance().setDirectory("data/splines/");
        GUIFixture::TearDown();
    }
    // A fresh run at 5 s of a 10 s demo, the GUI built, nothing saved yet.
    void begin() {
        GUIManager::resetForTests();
        demo.reset();
        DemoSystem& system = DemoSystem::instance();
        system.resetForTests();
        system.setTickSource(&ticks);
        system.setSettingsSource(&preset);
        std::filesystem::remove_all(splineDir);
        // The editor takes over the registered "testispline": an empty one, not the last run's.
        static Spline blank;
        blank = Spline();
        blank.setName("testispline");
        blank.setStiffness(0.5f); // the sliders as the editor makes them
        SplineManager::instance().addSpline(&blank);
        makeDemo();
        addScene("a");
        demo->setEndTime(endTime);
        demo->addTimelineEntry("a", 0, endTime, 0);
        startAt(5000);
        initGUI(demo.get());
        setGUIFont(nullptr); // no GL here to draw text with
        freshGUI();
        manager = &GUIManager::instance();
        // The spline the editor shows, registered under its name as the production sees it.
        spline = SplineManager::instance().splines().at("testispline");
        result = FrameResult{};
        frames(1);
        log.clear();
    }
    // An edit the editor has not saved: a point added to the spline it shows.
    void editUnsaved() {
        spline->addPoint(ControlPoint{1200, 0.25f, false, -1});
        ASSERT_TRUE(manager->splineEditorWindow()->anyUnsaved());
    }
    void frames(int n) {
        for (int i = 0; i < n && result.running; ++i)
            runFrame(*demo, result);
    }
    static void message(WindowEvent::Type type, int x = 0, int y = 0) {
        WindowEvent e;
        e.type = type;
        e.x = x;
        e.y = y;
        DemoSystem::instance().window().windowProc(e);
    }
    // The way out taken once, with the frames a person's key or click would last.
    void request(Way way) {
        switch (way) {
        case Way::Escape:
            press(vk::Escape);
            frames(3);
            release(vk::Escape);
            frames(2);
            break;
        case Way::DemoEnd:
            advance(endTime - DemoSystem::instance().currentTime() + 500);
            frames(3);
            break;
        case Way::Close:
            message(WindowEvent::Type::Close);
            frames(3);
            break;
        }
    }
    // A click on the open question's "yes" or "no" button.
    void answer(bool yes) {
        GUIConfirmationDialog* dialog = manager->confirmationDialog();
        ASSERT_EQ(manager->activeDialog(), dialog);
        const GUIWidget* b = dialog->findWidget(yes ? "button_yes" : "button_no");
        ASSERT_NE(b, nullptr);
        message(WindowEvent::Type::MouseMove, b->x + 2, b->y + 2);
        frames(1);
        message(WindowEvent::Type::LButtonDown, b->x + 2, b->y + 2);
        frames(2);
        message(WindowEvent::Type::LButtonUp, b->x + 2, b->y + 2);
        frames(3);
    }
    bool saved() const { return std::filesystem::exists(splineDir + "/data/splines/testispline.txt"); }

    std::string splineDir;
    Spline* spline = nullptr;
    GUIManager* manager = nullptr;
    FrameResult result;
};

} // namespace

TEST_F(ExitQuestion, EveryWayOutEndsAtOnceWithNothingUnsaved) {
    for (Way way : {Way::Escape, Way::DemoEnd, Way::Close}) {
        begin();
        request(way);
        EXPECT_FALSE(result.running) << name(way);
        EXPECT_EQ(log.count("asking: save unsaved splines?"), 0) << name(way);
    }
}

// Each way out asks; the question keeps the run going (past the end time too, and while
// the Escape that opened it is held), and a second Escape or close request ends it
// without saving, whichever way asked.
TEST_F(ExitQuestion, EveryWayOutAsksAndASecondRequestEndsWithoutSaving) {
    for (Way first : {Way::Escape, Way::DemoEnd, Way::Close}) {
        for (Way second : {Way::Escape, Way::Close}) {
            begin();
            const std::string what = std::string(name(first)) + ", then " + name(second);
            editUnsaved();
            request(first);
            EXPECT_TRUE(result.running) << what;
            EXPECT_EQ(log.count("asking: save unsaved splines?"), 1) << what;
            EXPECT_EQ(manager->activeDialog(), manager->confirmationDialog()) << what;
            EXPECT_TRUE(manager->exitQuestionOpen()) << what;
            EXPECT_TRUE(DemoSystem::instance().isGUIVisible()) << what;
            frames(5);
            EXPECT_TRUE(result.running) << what << ": the question waits for its answer";
            request(second);
            EXPECT_FALSE(result.running) << what;
            EXPECT_EQ(log.count("ending without saving"), 1) << what;
            EXPECT_EQ(log.count("asking: save unsaved splines?"), 1) << what;
            EXPECT_FALSE(saved()) << what;
        }
    }
}

TEST_F(ExitQuestion, AnswersToTheQuestionAtEveryWayOut) {
    for (Way way : {Way::Escape, Way::DemoEnd, Way::Close}) {
        for (bool yes : {true, false}) {
            begin();
            const std::string what = std::string(name(way)) + (yes ? ", yes" : ", no");
            editUnsaved();
            request(way);
            ASSERT_TRUE(result.running) << what;
            answer(yes);
            EXPECT_FALSE(result.running) << what;
            EXPECT_EQ(saved(), yes) << what;
            EXPECT_EQ(manager->splineEditorWindow()->anyUnsaved(), !yes) << what;
            EXPECT_EQ(log.count("ending without saving"), 0) << what;
        }
    }
}

// Outside developer mode nothing is asked: every way out ends the run at once.
TEST_F(ExitQuestion, OutsideDeveloperModeEveryWayOutEndsAtOnce) {
    for (Way way : {Way::Escape, Way::DemoEnd, Way::Close}) {
        begin();
        editUnsaved();
        DemoSystem::instance().setDeveloperMode(false);
        request(way);
        EXPECT_FALSE(result.running) << name(way);
        EXPECT_EQ(log.count("asking: save unsaved splines?"), 0) << name(way);
    }
}

// The demo's end while a dialog is already open (a name being typed): the question waits
// until that dialog is answered, then asks.
TEST_F(ExitQuestion, TheDemosEndWaitsForADialogAlreadyOpen) {
    begin();
    editUnsaved();
    struct Requester : GUIComponent {
    } requester;
    DemoSystem::instance().toggleGUI();
    manager->openDialog(&requester, DialogTextInput, "dialog_test");
    request(Way::DemoEnd);
    frames(5);
    EXPECT_TRUE(result.running);
    EXPECT_EQ(manager->activeDialog(), manager->textInputDialog());
    EXPECT_EQ(log.count("asking: save unsaved splines?"), 0);
    const GUIWidget* ok = manager->textInputDialog()->findWidget("button_ok");
    ASSERT_NE(ok, nullptr);
    message(WindowEvent::Type::MouseMove, ok->x + 2, ok->y + 2);
    frames(1);
    message(WindowEvent::Type::LButtonDown, ok->x + 2, ok->y + 2);
    frames(2);
    message(WindowEvent::Type::LButtonUp, ok->x + 2, ok->y + 2);
    frames(3);
    EXPECT_TRUE(result.running);
    EXPECT_TRUE(manager->exitQuestionOpen());
    EXPECT_EQ(log.count("asking: save unsaved splines?"), 1);
    answer(false);
    EXPECT_FALSE(result.running);
    EXPECT_FALSE(saved());
}
