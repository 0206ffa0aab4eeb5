// The spline editor window against the files of the spline directory, without GL: it
// starts from testispline's file, "open spline" reads a file, "new spline" makes a new
// spline, "save spline" asks before replacing a file it did not read or that changed on
// disk, and a file changed on disk is shown when nothing is unsaved.

#include "DemoFixture.h"
#include "GUITestSupport.h"
#include "gui/GUIDialogs.h"
#include "gui/SplineEditorWindow.h"
#include "math/SplineHistory.h"
#include "math/SplineManager.h"
#include "platform/KeyCodes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <tuple>

using namespace democore;
using namespace demogui;
using namespace testsupport;

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char* const threePoints = "name = testispline\npoints = 3\ntype = 5\nstiffness = 0\ntension = 0.25\nbias = -2\n"
                                "controlpoint 0 = 0 0 false -1\ncontrolpoint 1 = 1000 1 false -1\n"
                                "controlpoint 2 = 2000 0.5 false -1\n";

class SplineEditorDisk : public GUIFixture {
  protected:
    void SetUp() override {
        GUIFixture::SetUp();
        dir = scratchDir("spline_editor_disk") + "/splines/";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        SplineManager::instance().setDirectory(dir);
    }
    void TearDown() override {
        GUIManager::resetForTests();
        SplineManager::instance().setDirectory("data/splines/");
        GUIFixture::TearDown();
    }
    // The editor made anew, as Ctrl+2 makes it, over `preview` as the spline the preview
    // registered at start-up; null: an empty one, as a start without a file has.
    void build(Spline* preview) {
        freshGUI();
        static Spline blank;
        blank = Spline();
        Spline* start = preview != nullptr ? preview : &blank;
        start->setName("testispline");
        SplineManager::instance().addSpline(start);
        manager = &GUIManager::instance();
        manager->setCurrentView(2);
        editor = dynamic_cast<SplineEditorWindow*>(manager->viewWindows(2)[0]);
        ASSERT_NE(editor, nullptr);
        frame();
    }
    void frame() {
        mouseAt(700, 400);
        manager->handleInput();
    }
    void clickButton(const std::string& name) {
        GUIWidget* b = editor->findWidget(name);
        ASSERT_NE(b, nullptr) << name;
        GUIInputState& in = mouseAt(b->x + 2, b->y + 2);
        in.leftPressed = in.leftDown = true;
        manager->handleInput();
        mouseAt(b->x + 2, b->y + 2).leftReleased = true;
        manager->handleInput();
    }
    void answerDialog(const std::string& text) {
        GUITextInputDialog* dialog = manager->textInputDialog();
        ASSERT_EQ(manager->activeDialog(), dialog);
        dialog->find<GUITextField>("textfield_text")->setText(text);
        GUIWidget* b = dialog->findWidget("button_ok");
        mouseAt(b->x + 2, b->y + 2).leftReleased = true;
        manager->handleInput();
    }
    void answerQuestion(bool yes) {
        GUIConfirmationDialog* dialog = manager->confirmationDialog();
        ASSERT_EQ(manager->activeDialog(), dialog);
        GUIWidget* b = dialog->findWidget(yes ? "button_yes" : "button_no");
        mouseAt(b->x + 2, b->y + 2).leftReleased = true;
        manager->handleInput();
    }
    void addPoint(int x, int y) {
        GUIInputState& in = mouseAt(x, y);
        in.leftPressed = in.leftDown = true;
        manager->handleInput();
        frame();
    }
    std::string fileOf(const std::string& name) const { return dir + name + ".txt"; }

    std::string dir;
    GUIManager* manager = nullptr;
    SplineEditorWindow* editor = nullptr;
};

// With a file, the editor shows it whether or not the preview registered a spline; without
// one it takes over the preview's spline, or starts empty.
TEST_F(SplineEditorDisk, StartsFromTheFileOfItsSpline) {
    static Spline preview;
    const struct {
        bool file;
        bool preview;
        int points;
        int type;
    } cases[] = {{true, false, 3, 5}, {true, true, 3, 5}, {false, true, 1, 2}, {false, false, 0, 1}};
    for (const auto& c : cases) {
        std::filesystem::remove(fileOf("testispline"));
        if (c.file) writeFile(fileOf("testispline"), threePoints);
        preview = Spline();
        preview.setType(2);
        preview.addPoint(500, 0.5f);
        build(c.preview ? &preview : nullptr);
        const Spline* shown = editor->spline();
        const std::string what = std::string(c.file ? "file" : "no file") + (c.preview ? ", preview" : "");
        EXPECT_EQ(shown->getName(), "testispline") << what;
        EXPECT_EQ(shown->pointCount(), c.points) << what;
        EXPECT_EQ(static_cast<int>(shown->getType()), c.type) << what;
        EXPECT_EQ(editor->find<GUIRadioButton>("radiobutton_splinetype")->selectedValue(), c.type) << what;
        if (c.file) { EXPECT_EQ(editor->find<GUISlider>("slider_bias")->getValue(), -2.0f) << what; }
        EXPECT_FALSE(editor->isUnsaved()) << what;
        EXPECT_EQ(SplineManager::instance().splines().at("testispline"), shown) << what;
    }
    // One point added and saved: the file gains it, its three points stay.
    std::filesystem::remove(fileOf("testispline"));
    writeFile(fileOf("testispline"), threePoints);
    build(nullptr);
    addPoint(600, 375);
    clickButton("button_savespline");
    EXPECT_EQ(manager->activeDialog(), nullptr);
    const std::string saved = readFile(fileOf("testispline"));
    EXPECT_NE(saved.find("points = 4\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find("controlpoint 3 = 4800 0.5 false -1\n"), std::string::npos) << saved;
}

// "new spline" makes a spline of its own: the one shown before keeps its name and points
// under its name in the registry and the list.
TEST_F(SplineEditorDisk, NewSplineIsANewSpline) {
    writeFile(fileOf("testispline"), threePoints);
    build(nullptr);
    Spline* original = editor->spline();
    clickButton("button_newspline");
    answerDialog("glowcut");
    Spline* fresh = editor->spline();
    ASSERT_NE(fresh, original);
    EXPECT_EQ(fresh->getName(), "glowcut");
    EXPECT_EQ(fresh->pointCount(), 0);
    EXPECT_EQ(fresh->getType(), 5u); // the kind and values of the spline shown before
    EXPECT_EQ(original->getName(), "testispline");
    EXPECT_EQ(original->pointCount(), 3);
    EXPECT_EQ(SplineManager::instance().splines().at("testispline"), original);
    EXPECT_EQ(SplineManager::instance().splines().at("glowcut"), fresh);
    addPoint(600, 375);

    // The list names both; a click on each shows its own points.
    GUIListBox* list = editor->find<GUIListBox>("listbox_splines");
    std::vector<std::string> names;
    for (const auto& item : list->items())
        names.push_back(item.first);
    EXPECT_EQ(names, (std::vector<std::string>{"testispline", "glowcut"}));
    for (const auto& [index, name, points] : {std::tuple{0, "testispline", 3}, std::tuple{1, "glowcut", 1}}) {
        list->setItems(list->items(), index);
        frame();
        EXPECT_EQ(editor->spline()->getName(), name);
        EXPECT_EQ(editor->spline()->pointCount(), points) << name;
    }
    // A name already open is refused: open it instead.
    clickButton("button_newspline");
    answerQuestion(true); // glowcut's point is unsaved
    answerDialog("glowcut");
    EXPECT_EQ(manager->activeDialog(), manager->infoDialog());
    EXPECT_EQ(editor->spline()->getName(), "glowcut");
    EXPECT_EQ(editor->spline()->pointCount(), 1);
}

// "open spline" with a name reads its file, also the name of the spline the editor started
// with when its file came later.
TEST_F(SplineEditorDisk, OpenSplineReadsTheFile) {
    build(nullptr);
    ASSERT_EQ(editor->spline()->pointCount(), 0);
    writeFile(fileOf("testispline"), threePoints);
    frame();
    clickButton("button_openspline");
    answerDialog("testispline");
    EXPECT_EQ(editor->spline()->pointCount(), 3);
    EXPECT_EQ(editor->spline()->getType(), 5u);
    EXPECT_EQ(log.count("opened spline testispline, 3 points"), 1);
    EXPECT_FALSE(editor->isUnsaved());
}

// "save spline" over a file the editor did not read, or one changed on disk, asks with the
// file's name; "no" writes nothing, "yes" writes. A file changed on disk under a spline
// without unsaved changes is shown at the next frame.
TEST_F(SplineEditorDisk, SaveAsksBeforeReplacingAndFollowsTheDisk) {
    writeFile(fileOf("testispline"), threePoints);
    build(nullptr);
    const std::string other = "name = testispline\npoints = 1\ntype = 1\nstiffness = 0\ntension = 0\nbias = 0\n"
                              "controlpoint 0 = 40 0.75 false -1\n";
    writeFile(fileOf("testispline"), other); // another program; nothing unsaved here
    frame();
    EXPECT_EQ(editor->spline()->pointCount(), 1);
    EXPECT_EQ(editor->spline()->getType(), 1u);
    EXPECT_EQ(editor->find<GUIRadioButton>("radiobutton_splinetype")->selectedValue(), 1);
    EXPECT_EQ(log.count("spline testispline changed on disk: read " + fileOf("testispline") + ", 1 point"), 1);

    addPoint(600, 375);
    writeFile(fileOf("testispline"), threePoints); // changed behind unsaved work
    frame();
    EXPECT_EQ(editor->spline()->pointCount(), 2); // the work stays
    for (const bool yes : {false, true}) {
        clickButton("button_savespline");
        ASSERT_EQ(manager->activeDialog(), manager->confirmationDialog()) << yes;
        EXPECT_EQ(manager->confirmationDialog()->message, "testispline.txt changed on disk: replace it?");
        answerQuestion(yes);
        if (!yes) { EXPECT_EQ(readFile(fileOf("testispline")), threePoints); }
    }
    EXPECT_EQ(log.count("asking: testispline.txt changed on disk: replace it?"), 2);
    EXPECT_NE(readFile(fileOf("testispline")).find("points = 2\n"), std::string::npos);
    EXPECT_FALSE(editor->isUnsaved());

    // Saved again at once, and after an undo: each press writes, without a question.
    log.clear();
    clickButton("button_savespline");
    press(vk::Control);
    mouseAt(700, 400).keyTyped = true;
    GUIInput::state().key = 'Z';
    manager->handleInput();
    release(vk::Control);
    clickButton("button_savespline");
    EXPECT_EQ(manager->activeDialog(), nullptr);
    EXPECT_EQ(log.count("saved spline testispline to " + fileOf("testispline")), 2);
    EXPECT_EQ(readFile(fileOf("testispline")), other);

    // A new spline over a file it never read asks too.
    writeFile(fileOf("taken"), threePoints);
    clickButton("button_newspline");
    answerDialog("taken");
    addPoint(600, 375);
    clickButton("button_savespline");
    ASSERT_EQ(manager->activeDialog(), manager->confirmationDialog());
    EXPECT_EQ(manager->confirmationDialog()->message, "taken.txt not read: replace it?");
    answerQuestion(false);
    EXPECT_EQ(readFile(fileOf("taken")), threePoints);
}

// A save that drops most of the file's points keeps it as NAME.txt.previous, which the
// spline list never shows.
TEST_F(SplineEditorDisk, PreviousFileIsNeverListed) {
    writeFile(fileOf("testispline"), threePoints);
    build(nullptr);
    clickButton("button_deletespline");
    addPoint(600, 375);
    clickButton("button_savespline");
    EXPECT_EQ(readFile(fileOf("testispline") + ".previous"), threePoints);
    EXPECT_EQ(log.count("spline testispline: saving 1 point over 3 points, the previous file kept as " +
                        fileOf("testispline") + ".previous"),
              1);
    EXPECT_EQ(SplineEditorWindow::listedSplineNames(), std::vector<std::string>{"testispline"});
}

} // namespace
