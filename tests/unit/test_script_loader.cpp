// The script language as demo makers use it: what is kept, what is reported (with the
// physical line number) and what ends up in the registries.

#include "DemoFixture.h"
#include "PoetryDisk.h"
#include "resources/MeshManager.h"
#include "resources/TextureManager.h"
#include "script/ScriptLoader.h"

#include <gtest/gtest.h>

#include <cstdio>

#include <filesystem>
#include <fstream>
#include <functional>

using namespace democore;

namespace {

// Fixture for whole-script tests. run() feeds a script to a demo or a poetry disk, whose loader
// fills the process-wide registries and writes to the captured log; loaderLines() then cuts the
// loader's own messages out of that log. SetUp and TearDown both empty the texture and mesh
// managers, because these are singletons and would carry one test's settings into the next.
class ScriptTest : public testsupport::DemoFixture {
  protected:
    void SetUp() override {
        DemoFixture::SetUp();
        TextureManager::instance().clear();
        MeshManager::instance().clear();
    }
    void TearDown() override {
        // The disk goes before the base fixture and the managers are torn down. As a member it
        // would otherwise live until the fixture object itself is destroyed, and the table test
        // below calls TearDown many times on one object.
        disk.reset();
        DemoFixture::TearDown();
        TextureManager::instance().clear();
        MeshManager::instance().clear();
    }

    // Runs the script in a production of the given type.
    void run(int32_t type, const std::string& script) {
        // Drops what the set-up or an earlier run logged, so that a test reading log.lines
        // directly sees this run alone.
        log.clear();
        // Only the poetry disk is told apart by type. Any other value ends in makeDemo, which is
        // not given the type.
        if (type == ProdPoetryDisk) {
            const std::string path = testsupport::scratchDir("disk") + "/script.txt";
            testsupport::writeFile(path, script);
            disk = std::make_unique<poemdisk::PoetryDisk>(type, path);
        } else {
            // makeDemo chooses the script's path itself; a test that rewrites the file asks the
            // demo for scriptPath().
            makeDemo(script);
        }
    }

    // The closing line that counts a load's parse errors (checked on its own below).
    static bool isErrorSummary(const std::string& line) {
        // rfind with position 0 is a prefix test. Searching for " parse error" without an ending
        // catches both "has 1 parse error, listed above" and "has 2 parse errors, listed above",
        // and also the line that counts the errors not listed.
        return line.rfind("script file ", 0) == 0 && line.find(" parse error") != std::string::npos;
    }

    // What the loader logged between "loading script ..." and "Parsing done!", but the error count.
    std::vector<std::string> loaderLines() const {
        // Works as a small state machine over the log: the opening line switches collecting on,
        // the closing line switches it off, and lines outside the two are passed over.
        std::vector<std::string> out;
        bool inside = false;
        for (const std::string& line : log.lines) {
            if (line.rfind("loading script ", 0) == 0) {
                inside = true;
                // A further load in the same log starts the list afresh, so the result belongs to
                // the last load only.
                out.clear();
            } else if (line == "Parsing done!") {
                inside = false;
            } else if (inside && !isErrorSummary(line)) {
                out.push_back(line);
            }
        }
        return out;
    }

    // Null unless run() was given ProdPoetryDisk; tests that read it must run such a script first.
    std::unique_ptr<poemdisk::PoetryDisk> disk;
};

// Builds the loader's error line character for character, including the blank before the colon,
// since the tests compare whole lines. The line number counts from 1.
std::string err(int line, const std::string& message) {
    return "!! parse error on line(" + std::to_string(line) + ") : " + message;
}

// One row of the table below: a script, the complete list of messages it must give in order, and
// optionally a look at the registries afterwards. The closing error count is not part of lines, as
// loaderLines() leaves it out.
struct ScriptCase {
    const char* what;
    int32_t type;
    const char* script;
    std::vector<std::string> lines;
    // Left empty by rows where the messages say everything; the loop tests it before calling,
    // because calling an empty std::function throws.
    std::function<void()> check = nullptr;
};

ParamStore& params() {
    return ParamStore::instance();
}

// The messages are compared as a whole list, so a missing, additional or reordered message fails
// the row, and an empty list states that the script loads without a word.
TEST_F(ScriptTest, SnippetsGiveTheirMessagesAndValues) {
    const ScriptCase cases[] = {
        {"hash in column 1 is a comment, indented it is not",
         1,
         "# note\n  # note\n",
         {err(2, "unknown block = #")}},
        {"block comments by the first two characters only",
         1,
         "/* namespace a\nbogus1\n  */ still comment\n*/ closes\nbogus2 /* text\n",
         {err(5, "unknown block = bogus2")}},
        {"a tab joins words",
         1,
         "namespace intro\n{\nfloat\tspeed = 2\n}\n",
         {err(3, "syntax error"), err(3, "unknown symbol \"floatspeed\"")}},
        {"string blanks collapse, values are lowered",
         1,
         "namespace Intro\n{\nstring Greeting = Hello   World\n}\n",
         {},
         [] { EXPECT_EQ(params().getString("intro", "greeting"), "hello world"); }},
        {"trailing semicolon is deleted",
         1,
         "namespace intro\n{\nfloat speed = 2.5;\n}\n",
         {},
         [] { EXPECT_FLOAT_EQ(params().getFloat("intro", "speed"), 2.5f); }},
        {"physical line numbers count dropped lines",
         1,
         "\n; c\n\n/*\nx\n*/\n   \n\t\nbogus\n",
         {err(9, "unknown block = bogus")}},
        {"Namespace with a capital is no block",
         1,
         "Namespace intro\n{\n}\n",
         {err(1, "unknown block = Namespace"), err(2, "unknown block = {"), err(3, "unknown block = }")}},
        {"namespace value types",
         1,
         "namespace fx\n{\nint count = 7.9\nbool on = false\nblendmode src = gl_one_minus_src_alpha\n"
         "vector3 pos = 1 2 3\nrange r = -1 1\ncolor3 c = 0.5 0.25 1\ncolor4 d = 1 0 0 0.5\n}\n",
         {},
         [] {
             // An int takes the digits before the point and stops there: 7.9 gives 7 by cutting
             // off, not by rounding.
             EXPECT_EQ(params().getInt("fx", "count"), 7);
             EXPECT_FALSE(params().getBool("fx", "on"));
             // 0x0303 is OpenGL's value for GL_ONE_MINUS_SRC_ALPHA; the script's lower-case word
             // is stored as that number.
             EXPECT_EQ(params().getBlendMode("fx", "src"), 0x0303);
             // From here on one component per value is enough: each one picked differs from the
             // others on its line, so components read in the wrong order would show.
             EXPECT_FLOAT_EQ(params().getVector3("fx", "pos").z, 3.0f);
             EXPECT_FLOAT_EQ(params().getRange("fx", "r").low, -1.0f);
             EXPECT_FLOAT_EQ(params().getColor3("fx", "c").g, 0.25f);
             EXPECT_FLOAT_EQ(params().getColor4("fx", "d").a, 0.5f);
         }},
        {"namespace parse failures add nothing",
         1,
         "namespace fx\n{\nfloat a = x\nint b = y\nbool c = yes\nblendmode d = gl_src_color\n"
         "vector3 e = 1 2 z\nrange f = 1 q\ncolor3 g = 1 1 w\ncolor4 h = 1 1 1 v\nmatrix m = 1\n}\n",
         {err(3, "cannot parse float"), err(4, "cannot parse int"), err(5, "cannot parse bool"),
          err(6, "cannot parse blendmode"), err(7, "cannot parse vector3"), err(8, "cannot parse range"),
          err(9, "cannot parse color3"), err(10, "cannot parse color4"),
          err(11, "unknown symbol \"matrix\"")}},
        {"namespace header needs exactly two words",
         1,
         "namespace a b\n{\nfloat x = 1\n}\nbogus\n",
         {err(1, "namespace declaration must have exactly 2 tokens"), err(5, "unknown block = bogus")}},
        {"namespace needs its brace",
         1,
         "namespace a\nfloat x = 1\n}\n",
         {err(2, "namespace must start with {"), err(3, "unknown block = }")}},
        {"democonfig keys",
         1,
         "democonfig\n{\nsound = false\ndevelopermode = false\nsong = Tune.OGG\nendtime = 60000\n"
         "jumptime = 1500\n}\n",
         {},
         [] {
             const DemoSystem& system = DemoSystem::instance();
             EXPECT_FALSE(system.isSoundOn());
             EXPECT_FALSE(system.isDeveloperMode());
             // The script says Tune.OGG; song names are lowered like the string values of a
             // namespace.
             EXPECT_EQ(system.songName(), "tune.ogg");
             EXPECT_EQ(system.getDemoEndDisplay(), 60000);
             EXPECT_EQ(system.getJumpTime(), 1500);
         }},
        {"endtime as a word becomes 100",
         1,
         "democonfig\n{\nendtime = soon\njumptime = later\n}\n",
         {err(3, "cannot parse endtime number"), err(4, "cannot parse jumptime number")},
         [] {
             // A word that is no number is reported and still changes the setting: both times read
             // 100 afterwards.
             EXPECT_EQ(DemoSystem::instance().getDemoEndDisplay(), 100);
             EXPECT_EQ(DemoSystem::instance().getJumpTime(), 100);
         }},
        {"developermode yes leaves developer mode on",
         1,
         "democonfig\n{\ndevelopermode = yes\nsound = maybe\n}\n",
         {err(3, "cannot parse developermode"), err(4, "cannot parse sound")},
         [] { EXPECT_TRUE(DemoSystem::instance().isDeveloperMode()); }},
        {"democonfig line without = ends the block early",
         1,
         "democonfig\n{\nsound true\nsong = x.ogg\n}\n",
         {err(3, "syntax error"), err(4, "unknown block = song"), err(5, "unknown block = }")},
         [] { EXPECT_EQ(DemoSystem::instance().songName(), ""); }},
        {"democonfig unknown key and missing value",
         1,
         "democonfig\n{\nvolume = 3\nsong =\n}\n",
         {err(3, "unknown symbol \"volume\""), err(4, "missing value")}},
        {"timeline line with the created-entry log line",
         1,
         "timeline\n{\norvi 0 60000 2\n}\n",
         {"created a timeline entry for scene \"orvi\" at [0,60000]"}},
        {"timeline fields that fail are 0",
         1,
         "timeline\n{\na x 10 1\nb 0 y 1\nc 0 10 z\nd 5\n}\n",
         {err(3, "cannot parse timeline entry start time"),
          "created a timeline entry for scene \"a\" at [0,10]",
          err(4, "cannot parse timeline entry end time"), "created a timeline entry for scene \"b\" at [0,0]",
          err(5, "cannot parse timeline entry priority"),
          "created a timeline entry for scene \"c\" at [0,10]", err(6, "missing value"),
          "created a timeline entry for scene \"d\" at [5,0]"}},
        {"texture: upload false then filter nearest",
         1,
         "texture photo.jpg\n{\nupload = false\nfilter = nearest\n}\n",
         {},
         [] {
             const TextureSettings* s = TextureManager::instance().getTextureSettings("photo.jpg");
             // A failed ASSERT returns from this lambda only. The null pointer is not used, and
             // the table goes on with its next row.
             ASSERT_NE(s, nullptr);
             EXPECT_FALSE(s->upload);
             // The filter is kept as a bool: nearest is false. It is true when no line sets it, as
             // the row for b.png shows.
             EXPECT_FALSE(s->filter);
             // The block does not mention these three, so they show the defaults: retain off, wrap
             // on, mipmap off.
             EXPECT_FALSE(s->retain);
             EXPECT_TRUE(s->wrap);
             EXPECT_FALSE(s->mipmap);
         }},
        {"texture messages",
         1,
         "texture a.png\n{\nupload = 1\nretain = no\nfilter = cubic\nwrap = mirror\nmipmap = x\nlod = 1\n"
         "wrap = clamp\nmipmap = true\n}\n",
         {err(3, "cannot parse texture upload"), err(4, "cannot parse texture retain"),
          err(5, "cannot parse texture filter"), err(6, "cannot parse texture wrap mode"),
          err(7, "cannot parse texture mipmap "), err(8, "unknown symbol \"lod\"")},
         [] {
             const TextureSettings* s = TextureManager::instance().getTextureSettings("a.png");
             ASSERT_NE(s, nullptr);
             // A bad value does not end the block. "wrap = mirror" is reported, and the later
             // "wrap = clamp" still takes effect; mipmap goes the same way from x to true.
             EXPECT_EQ(s->glWrap(), kGLClamp);
             EXPECT_TRUE(s->mipmap);
             // "upload = 1" is refused, since only the words true and false are taken here, and
             // upload stays at its default of true.
             EXPECT_TRUE(s->upload);
         }},
        {"texture settings are handed over after an early return",
         1,
         "texture b.png\n{\nretain = true\nfilter nearest\n}\n",
         {err(4, "syntax error"), err(5, "unknown block = }")},
         [] {
             const TextureSettings* s = TextureManager::instance().getTextureSettings("b.png");
             ASSERT_NE(s, nullptr);
             EXPECT_TRUE(s->retain);
             EXPECT_TRUE(s->filter);
         }},
        {"mesh settings",
         1,
         "mesh Teapot.obj\n{\nusevbo = false\ncalculatenormals = true\ntexture = Wood.JPG\nretain = 2\n}\n",
         {err(6, "cannot parse mesh retain")},
         [] {
             // The mesh is asked for in the spelling of its header, capital included, while the
             // texture value inside the block comes back lowered as wood.jpg.
             const MeshSettings* s = MeshManager::instance().getMeshSettings("Teapot.obj");
             ASSERT_NE(s, nullptr);
             EXPECT_FALSE(s->usevbo);
             EXPECT_TRUE(s->calculatenormals);
             EXPECT_EQ(s->texture, "wood.jpg");
         }},
        {"material colours and a silent bad shininess",
         1,
         "material shiny\n{\ndiffuse = 0.5 0.25 0\nspecular = 1 x 1\nshininess = lots\n}\n",
         {err(4, "cannot parse material specular")},
         [] {
             Material* m = MeshManager::instance().getMaterial("shiny");
             ASSERT_NE(m, nullptr);
             // The script gives three numbers; the fourth, alpha, is filled in as 1.
             EXPECT_EQ(m->diffuse, Color4(0.5f, 0.25f, 0.0f, 1.0f));
             // One bad component spoils the whole line: the leading 1 of "1 x 1" is not taken
             // over, and red stays 0.
             EXPECT_EQ(m->specular, Color4(0.0f, 0.0f, 0.0f, 1.0f));
             // No line sets ambient, so this is its default, opaque white.
             EXPECT_EQ(m->ambient, Color4(1.0f, 1.0f, 1.0f, 1.0f));
             // "lots" leaves the shininess at 1 and gives no message, so the expected list holds
             // the specular error alone.
             EXPECT_FLOAT_EQ(m->shininess, 1.0f);
         }},
        {"incomplete render target",
         1,
         "rendertarget rt\n{\nwidth = 256\n}\n",
         {err(4, "rendertarget definition incomplete!")},
         [] {
             Image* image = TextureManager::instance().getImage("rt");
             // The name is registered even though the block lacks its height, but the image stays
             // empty: the width of 256 that was read is not stored either.
             ASSERT_NE(image, nullptr);
             EXPECT_EQ(image->width, 0);
             EXPECT_FALSE(image->hasPixels());
         }},
        {"render target",
         1,
         "rendertarget postprocess_512\n{\nwidth = 512\nheight = 256\n}\n",
         {},
         [] {
             Image* image = TextureManager::instance().getImage("postprocess_512");
             ASSERT_NE(image, nullptr);
             EXPECT_EQ(image->width, 512);
             EXPECT_EQ(image->height, 256);
             // Four bytes for each pixel: 512 * 256 * 4 = 524288.
             EXPECT_EQ(image->pixels.size(), 512u * 256u * 4u);
         }},
        {"render target too large",
         1,
         "rendertarget huge\n{\nwidth = 100000\nheight = 64\n}\n",
         {err(5, "rendertarget size too large!")}},
        {"beat, triggers and event",
         1,
         "bpm main\n{\nbpm = 120\noffset = 40\n}\ntrigger hits\n{\n2000 200\n1000 100 0.5\nx y z\n}\n"
         "event fade\n{\ntime = 5000\nlength = 1000\n}\n",
         {err(10, "cannot parse trigger time!"), err(10, "cannot parse trigger length!"),
          err(10, "cannot parse trigger power")},
         [] {
             SyncManager& sync = SyncManager::instance();
             ASSERT_NE(sync.getBeat("main"), nullptr);
             EXPECT_FLOAT_EQ(sync.getBeat("main")->bpm(), 120.0f);
             EXPECT_EQ(sync.getBeat("main")->offset(), 40);
             TriggerList* list = sync.getTriggerList("hits");
             ASSERT_NE(list, nullptr);
             // The line "x y z" gives three errors and still adds a trigger, so three lines make
             // three entries.
             ASSERT_EQ(list->triggers().size(), 3u);
             // The list is ordered by time, not by script line. "2000 200" stands first in the
             // script but comes last here, "1000 100 0.5" is in the middle, and the unreadable
             // line has index 0.
             EXPECT_EQ(list->triggers()[1].time, 1000);
             EXPECT_EQ(list->triggers()[1].length, 100);
             EXPECT_FLOAT_EQ(list->triggers()[1].power, 0.5f);
             EXPECT_EQ(list->triggers()[2].length, 200);
             // The line "2000 200" has no third number; the power is then 1.
             EXPECT_FLOAT_EQ(list->triggers()[2].power, 1.0f);
             Event* event = sync.getEvent("fade");
             ASSERT_NE(event, nullptr);
             EXPECT_EQ(event->time(), 5000);
             EXPECT_EQ(event->length(), 1000);
         }},
        {"sync block messages",
         1,
         "bpm b\n{\nbpm = fast\noffset = late\n}\nevent e\n{\ntime = now\nlength = long\nspeed = 1\n}\n",
         {err(3, "cannot parse BPM value!"), err(4, "cannot parse BPM offset!"),
          err(8, "cannot parse event time!"), err(9, "cannot parse event value!"),
          err(10, "unknown symbol \"speed\"")}},
        {"block first-line messages",
         1,
         "texture t\nx\nmesh m\nx\nmaterial m\nx\nrendertarget r\nx\nbpm b\nx\ntrigger t\nx\nevent e\nx\n"
         "democonfig\nx\ntimeline\nx\n",
         {err(2, "texture must start with {"), err(4, "mesh must start with {"),
          err(6, "material must start with {"), err(8, "Rendertarget must start with {"),
          err(10, "BPM must start with {"), err(12, "triggers must start with {"),
          err(14, "Event must start with {"), err(16, "config must start with {"),
          err(18, "timeline must start with {")}},
        {"demo-only blocks refused in the poetry disk",
         3,
         "democonfig\n{\nsound = false\n}\ntimeline\n{\n}\nbpm b\n{\n}\ntrigger t\n{\n}\nevent e\n{\n}\n",
         {err(1, "demo config not supported in this prod type"),
          err(5, "timeline not supported in this prod type"), err(8, "beat not supported in this prod type"),
          err(11, "triggers not supported in this prod type"),
          err(14, "events not supported in this prod type")},
         [] { EXPECT_TRUE(DemoSystem::instance().isSoundOn()); }},
        {"poems refused in the demo",
         1,
         "poem\n{\ntitle = x\n}\nsonginfo\n{\n}\n",
         {err(1, "poems are not supported in this prod type"),
          err(5, "poems are not supported in this prod type")}},
        {"a block still open at the end",
         1,
         "namespace a\n{\nfloat x = 1\n",
         {err(3, "unexpected end of script inside block")},
         [] { EXPECT_FLOAT_EQ(params().getFloat("a", "x"), 1.0f); }},
        {"a header at the very end", 1, "\ntexture\n", {err(2, "block header needs a name")}},
        {"a header without its name skips its block",
         1,
         "event\n{\ntime = 5\n}\nbogus\n",
         {err(1, "block header needs a name"), err(5, "unknown block = bogus")}},
        {"a header without its name and without a block leaves the next header",
         1,
         "texture\nnamespace a\n{\nfloat x = 1\n}\n",
         {err(1, "block header needs a name")},
         [] { EXPECT_FLOAT_EQ(params().getFloat("a", "x"), 1.0f); }},
        {"a bad namespace header without a block leaves the next header",
         1,
         "namespace a b\n\nnamespace c\n{\nfloat y = 2\n}\n",
         {err(1, "namespace declaration must have exactly 2 tokens")},
         [] { EXPECT_FLOAT_EQ(params().getFloat("c", "y"), 2.0f); }},
        {"a byte-order mark at the start of the script",
         1,
         "\xEF\xBB\xBF"
         "democonfig\n{\nendtime = 5000\n}\n",
         {},
         [] { EXPECT_EQ(DemoSystem::instance().getDemoEndDisplay(), 5000); }},
        {"a byte-order mark elsewhere is text",
         1,
         "democonfig\n{\n}\n\xEF\xBB\xBFtimeline\n",
         {err(4, "unknown block = \xEF\xBB\xBFtimeline")}},
        {"key lines with too few words",
         1,
         "namespace a\n{\nfloat x =\nvector3 v = 1 2\nstring s =\nfloat\n}\n",
         {err(3, "missing value"), err(4, "missing value"), err(5, "missing value"), err(6, "syntax error"),
          err(6, "missing value")}},
    };
    for (const ScriptCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The test framework calls SetUp once before the whole body, so each row first undoes the
        // set-up it finds and makes a new one. Without this, values and settings of earlier rows
        // would still be in the registries. The last row's set-up is left for the framework's own
        // TearDown.
        TearDown();
        SetUp();
        run(c.type, c.script);
        EXPECT_EQ(loaderLines(), c.lines);
        if (c.check) c.check();
    }
}

// The demo's end and the entry's end are given different values, 61000 and 60000, to show that
// endTime() comes from the democonfig block and not from the last timeline entry.
TEST_F(ScriptTest, TimelineEntryIsStored) {
    Demo& d = makeDemo("democonfig\n{\nendtime = 61000\n}\ntimeline\n{\norvi 0 60000 2\n}\n");
    ASSERT_EQ(d.timeline().size(), 1u);
    EXPECT_EQ(d.timeline()[0]->sceneName, "orvi");
    EXPECT_EQ(d.timeline()[0]->start, 0);
    EXPECT_EQ(d.timeline()[0]->end, 60000);
    EXPECT_EQ(d.timeline()[0]->priority, 2);
    EXPECT_EQ(d.endTime(), 61000);
}

// The table checks the 100 in DemoSystem; this checks that the demo built from the same script
// ends there too.
TEST_F(ScriptTest, EndTimeWordGivesDemo100) {
    EXPECT_EQ(makeDemo("democonfig\n{\nendtime = soon\n}\n").endTime(), 100);
}

TEST_F(ScriptTest, MissingScript) {
    log.clear();
    ScriptLoader loader;
    EXPECT_FALSE(loader.load("no/such/script.txt", nullptr));
    // load() returns false for any script it cannot read; fileMissing() tells an absent file from
    // one that is there but unreadable.
    EXPECT_TRUE(loader.fileMissing());
    const std::vector<std::string> expected = {
        "loading script no/such/script.txt",
        "ScriptLoader::readFile() - cannot open file no/such/script.txt for reading!",
        "cannot open script file no/such/script.txt for reading!", "Parsing done!"};
    // The whole log is compared. "Parsing done!" closes a failed load as well, and loaderLines()
    // relies on that line to stop collecting.
    EXPECT_EQ(log.lines, expected);
}

TEST_F(ScriptTest, ScriptPathIsResolvedLikeOtherDataFiles) {
    const std::string dir = testsupport::scratchDir("script_path");
    // The file is written as Script.TXT and loaded as script.txt. On a file system that respects
    // case this passes only if the loader looks for the name regardless of case. The messages keep
    // the spelling that was asked for.
    testsupport::writeFile(dir + "/Script.TXT", "bogus\n");
    log.clear();
    ScriptLoader().load(dir + "/script.txt", nullptr);
    EXPECT_TRUE(log.contains(err(1, "unknown block = bogus")));
    // The last line is "Parsing done!", so the error count is the one before it.
    EXPECT_EQ(log.lines.end()[-2], "script file " + dir + "/script.txt has 1 parse error, listed above");
    // A second bad line in the same file moves the count from one to two, which checks the plural
    // wording.
    testsupport::writeFile(dir + "/Script.TXT", "bogus\nnonsense\n");
    log.clear();
    ScriptLoader().load(dir + "/script.txt", nullptr);
    EXPECT_EQ(log.lines.end()[-2], "script file " + dir + "/script.txt has 2 parse errors, listed above");

    // A directory is no script: both open failures are reported and nothing is cleared.
    ParamStore::instance().addFloat("kept", "x", 1.0f);
    log.clear();
    ScriptLoader().load(dir, nullptr);
    const std::vector<std::string> expected = {
        "loading script " + dir, "ScriptLoader::readFile() - cannot open file " + dir + " for reading!",
        "script file " + dir + " is a directory", "cannot open script file " + dir + " for reading!",
        "Parsing done!"};
    EXPECT_EQ(log.lines, expected);
    // A load that reads its file replaces the stored values, so this one surviving shows that the
    // failed load stopped before clearing.
    EXPECT_FLOAT_EQ(params().getFloat("kept", "x"), 1.0f);
}

TEST_F(ScriptTest, ScriptsThatCannotBeReadSayWhyAndChangeNothing) {
    namespace fs = std::filesystem;
    const std::string dir = testsupport::scratchDir("unreadable");
    fs::create_directory(dir + "/folder");
    // Windows makes symbolic links only with a privilege, and Wine not at all: there the
    // link cases are left out, and the test says so.
    std::error_code linkError;
    // The overload with an error code reports failure instead of throwing, which lets the test
    // find out whether links work here. The target nowhere.txt is never created, so the link
    // dangles.
    fs::create_symlink(dir + "/nowhere.txt", dir + "/dangling.txt", linkError);
    const bool links = !linkError;
    if (links) {
        // The two links point at each other, so following either one never arrives at a file.
        fs::create_symlink(dir + "/loop_b.txt", dir + "/loop_a.txt");
        fs::create_symlink(dir + "/loop_a.txt", dir + "/loop_b.txt");
    } else {
        std::printf("note: no symbolic links can be made here (%s): the link cases are left out\n",
                    linkError.message().c_str());
    }
    {
        // Larger than any script: refused before a byte is read.
        std::ofstream big(dir + "/big.txt", std::ios::binary);
        // Seeking to the limit and writing one byte there makes the file exactly one byte too
        // long, 4194304 + 1 = 4194305, without writing the rest. The end of the enclosing block
        // closes the stream, so the full size is on disk before the load.
        big.seekp(static_cast<std::streamoff>(ScriptLoader::kMaxScriptBytes));
        big.put('x');
    }
    // The reason is the exact text of unreadReason(), and the log line is the path followed by the
    // same text. A change of kMaxScriptBytes therefore needs the numbers in the last row changed
    // too.
    struct Case {
        std::string file;
        std::string reason;
    } cases[] = {
        {"folder", "is a directory"},
        {"dangling.txt", "is a link that leads to no file"},
        {"loop_a.txt", "is a link that leads to no file"},
        {"big.txt", "is 4194305 bytes, larger than any script (at most 4194304)"},
    };
    ParamStore::instance().addFloat("kept", "x", 1.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The link rows are recognised by the word "link" in their reason, so a new row without
        // links must not use that word.
        if (!links && c.reason.find("link") != std::string::npos) continue;
        const std::string path = dir + "/" + c.file;
        log.clear();
        ScriptLoader loader;
        EXPECT_FALSE(loader.load(path, nullptr));
        // Something exists at each of these paths, so none counts as missing, not even the
        // dangling link whose target is absent.
        EXPECT_FALSE(loader.fileMissing());
        EXPECT_EQ(loader.unreadReason(), c.reason);
        EXPECT_TRUE(log.contains("script file " + path + " " + c.reason));
        EXPECT_FLOAT_EQ(params().getFloat("kept", "x"), 1.0f);
    }
}

TEST_F(ScriptTest, GarbageIsListedUpToACapAndQuotedAsEscapes) {
    std::string garbage;
    // Ten lines more than the loader lists, each an unknown block. The bytes c3 a4 are the UTF-8
    // form of ä, and the x after them ends the escape, as it is no hexadecimal digit.
    for (int i = 0; i < ScriptLoader::kMaxListedErrors + 10; ++i) garbage += "\x01\xff\xc3\xa4x\n";
    const std::string path = testsupport::scratchDir("garbage") + "/script.txt";
    testsupport::writeFile(path, garbage);
    log.clear();
    ScriptLoader().load(path, nullptr);
    int listed = 0;
    for (const std::string& line : log.lines)
        if (line.rfind("!! parse error", 0) == 0) ++listed;
    // Only lines that begin with the error mark are counted, which leaves out the two closing
    // lines about the total.
    EXPECT_EQ(listed, ScriptLoader::kMaxListedErrors);
    // Control bytes and broken UTF-8 are escapes; whole UTF-8 (ä) stays text.
    EXPECT_TRUE(log.contains(err(1, "unknown block = \\x01\\xffäx")));
    // The numbers in these two texts are written out: 50 listed + 10 not listed = 60. They hold
    // for a cap of 50 and must follow kMaxListedErrors if it changes.
    EXPECT_TRUE(log.contains("script file " + path + ": 10 more parse errors not listed"));
    EXPECT_TRUE(log.contains("script file " + path + " has 60 parse errors, the first 50 listed above"));
}

TEST_F(ScriptTest, PoemBlocksOutsideThePoetryDiskAreRefusedByName) {
    run(ProdTimelineDemo, "poem\n{\nfilename = a.txt\n}\nsonginfo\n{\ntitle = x\n}\nbogus\n");
    const std::vector<std::string> expected = {err(1, "poems are not supported in this prod type"),
                                               err(5, "poems are not supported in this prod type"),
                                               err(9, "unknown block = bogus")};
    EXPECT_EQ(loaderLines(), expected);
}

TEST_F(ScriptTest, AReloadThatCannotReadOrLacksNamesKeepsTheLastGoodScript) {
    const std::string good = "namespace orvi\n{\nfloat shadowoffs = 0.25\nfloat speed = 3\n}\n"
                             "timeline\n{\norvi 0 60000 2\n}\n";
    Demo& d = makeDemo(good);
    const std::string path = d.scriptPath();
    // One "{" gone: the namespace's lines are errors, its values stay as they were.
    testsupport::writeFile(path, "namespace orvi\nfloat shadowoffs = 0.5\nfloat speed = 3\n}\n"
                                 "timeline\n{\norvi 0 60000 2\n}\n");
    log.clear();
    d.reloadScript();
    // The broken file says 0.5, but without the brace that line is outside a namespace and is not
    // read, so the 0.25 of the first script remains.
    EXPECT_FLOAT_EQ(params().getFloat("orvi", "shadowoffs"), 0.25f);
    EXPECT_FLOAT_EQ(params().getFloat("orvi", "speed"), 3.0f);
    // The two values are shadowoffs and speed, both absent from what could be read.
    EXPECT_TRUE(log.contains("script reload: 2 values the broken script lacks keep their last values"));
    ASSERT_EQ(d.timeline().size(), 1u);

    // A clean script is taken as it stands: the tweak takes effect, a deleted value is gone.
    testsupport::writeFile(path, "namespace orvi\n{\nfloat shadowoffs = 0.5\n}\n"
                                 "timeline\n{\norvi 0 60000 2\n}\n");
    d.reloadScript();
    EXPECT_FLOAT_EQ(params().getFloat("orvi", "shadowoffs"), 0.5f);
    // getFloat gives 0 for a value that is not there. After a script without errors a missing name
    // means it was deleted; after one with errors, as above, the old value is kept.
    EXPECT_FLOAT_EQ(params().getFloat("orvi", "speed"), 0.0f);

    // A script that cannot be read (gone half-way through a save) leaves everything.
    std::filesystem::remove(path);
    log.clear();
    d.reloadScript();
    EXPECT_TRUE(log.contains("script reload: " + path + " could not be read, the demo goes on as it was"));
    ASSERT_EQ(d.timeline().size(), 1u);
    EXPECT_EQ(d.timeline()[0]->sceneName, "orvi");
    // The value of the last script that could be read, not that of the first one.
    EXPECT_FLOAT_EQ(params().getFloat("orvi", "shadowoffs"), 0.5f);
}

TEST_F(ScriptTest, PoemWordColourReportsEveryBadComponent) {
    // Each line has its own faults: "1 x y" fails in green and blue, "q 1 1" in red, and the third
    // is good, to show that the errors before it do not stop the block.
    run(ProdPoetryDisk, "poem\n{\nword a color 1 x y\nword b color q 1 1\nword c color 0 1 0\n}\n");
    std::vector<std::string> parseErrors;
    for (const std::string& line : loaderLines())
        if (line.rfind("!! parse error", 0) == 0) parseErrors.push_back(line);
    const std::vector<std::string> expected = {err(3, "cannot parse word color g"),
                                               err(3, "cannot parse word color b"),
                                               err(4, "cannot parse word color r")};
    EXPECT_EQ(parseErrors, expected);
    ASSERT_EQ(disk->poems().size(), 1u);
    const poemdisk::PoemView& view = disk->poems()[0]->view();
    // A colour with any bad component is dropped whole: the word keeps the default style, even
    // though its red was readable.
    EXPECT_EQ(view.wordStyle("a"), poemdisk::WordStyle{});
    EXPECT_EQ(view.wordStyle("b"), poemdisk::WordStyle{});
    EXPECT_EQ(view.wordStyle("c").colour, Color3(0, 1, 0));
}

TEST_F(ScriptTest, ReloadReplacesValuesAndKeepsUnchangedRenderTargets) {
    const std::string path = testsupport::scratchDir("reload") + "/script.txt";
    const std::string first =
        "namespace a\n{\nfloat gone = 1\n}\nrendertarget same\n{\nwidth = 64\nheight = 64\n}\n"
        "rendertarget resized\n{\nwidth = 64\nheight = 64\n}\nevent e\n{\ntime = 1\n}\n";
    testsupport::writeFile(path, first);
    ScriptLoader().load(path, nullptr);
    TextureManager& textures = TextureManager::instance();
    // The address of the pixels stands for the buffer's identity. It is only compared after the
    // reload, not read through.
    const uint8_t* samePixels = textures.getImage("same")->pixels.data();
    EXPECT_FLOAT_EQ(params().getFloat("a", "gone"), 1.0f);

    testsupport::writeFile(path, "rendertarget same\n{\nwidth = 64\nheight = 64\n}\n"
                                 "rendertarget resized\n{\nwidth = 128\nheight = 32\n}\n");
    ScriptLoader().load(path, nullptr);
    // Same name and same size, so the reload keeps the very same buffer.
    EXPECT_EQ(textures.getImage("same")->pixels.data(), samePixels);
    EXPECT_EQ(textures.getImage("resized")->width, 128);
    // 128 * 32 * 4 is 16384 bytes, and so is 64 * 64 * 4. The byte count is therefore equal before
    // and after, and the width above is what shows the change of size.
    EXPECT_EQ(textures.getImage("resized")->pixels.size(), 128u * 32u * 4u);
    log.clear();
    EXPECT_FLOAT_EQ(params().getFloat("a", "gone"), 0.0f);
    // The values of a namespace go with a reload, but its name stays known, even when the new
    // script does not mention it.
    EXPECT_TRUE(params().hasNamespace("a"));
    EXPECT_EQ(SyncManager::instance().allEvents().size(), 0u);
}

TEST_F(ScriptTest, PoemsAndSongsInThePoetryDisk) {
    // The script names the poem by its file name alone; the loader looks for it under data/poems,
    // relative to the working directory, so the test has to put it there.
    testsupport::writeFile("data/poems/script_test_poem.txt", "Kuu nousee,\nkuu laskee\n");
    run(ProdPoetryDisk, "poem\n{\nfilename = script_test_poem.txt\ntitle = The   Moon rises\n"
                        "word kuu color 1 0 0\nword kuu z 0.5\nword Kuu alpha x\nnonsense here\n}\n"
                        "songinfo\n{\ntitle = Slow Song\nfilename = slow.ogg\ncomposer = Aldor\n}\n");
    // The poem's text was read during the load and is held in memory, so the file can go before
    // the checks.
    std::filesystem::remove_all("data/poems/script_test_poem.txt");

    const std::vector<std::string> lines = loaderLines();
    // Stops the test here if the count is off, since the checks below index the list.
    ASSERT_EQ(lines.size(), 11u);
    // Word errors are logged while the block is being read, ahead of the poem's own summary. The
    // line "nonsense here" gives no message at all.
    EXPECT_EQ(lines[0], err(7, "cannot parse word alpha"));
    EXPECT_EQ(lines[1], "reading poem: ");
    // Runs of blanks collapse as in other values, but a title keeps its capitals. It is also
    // logged before the file name, though the script gives them the other way round.
    EXPECT_EQ(lines[2], "    title = The Moon rises");
    EXPECT_EQ(lines[3], "    filename = script_test_poem.txt");
    EXPECT_EQ(lines[4], "reading text data/poems/script_test_poem.txt");
    EXPECT_EQ(lines[5], "reading song info: ");
    EXPECT_EQ(lines[6], "    title = Slow Song");
    EXPECT_EQ(lines[7], "    filename = slow.ogg");
    EXPECT_EQ(lines[8], "    composer = Aldor");
    // Only the start and the end of this line are compared; what stands between them is left open.
    EXPECT_EQ(lines[9].rfind("adding song info ", 0), 0u);
    EXPECT_NE(lines[9].find(" Slow Song to poetry disk"), std::string::npos);
    EXPECT_EQ(lines[10], "adding song Slow Song to index 0");

    ASSERT_EQ(disk->poems().size(), 1u);
    const poemdisk::Poem& poem = *disk->poems()[0];
    ASSERT_GE(poem.lines.size(), 2u);
    EXPECT_EQ(poem.lines[0], "Kuu nousee,");
    // Two script lines set the style of "kuu", one its colour and one its z; the second adds to
    // the first and does not replace it.
    const poemdisk::WordStyle style = poem.view().wordStyle("kuu");
    EXPECT_EQ(style.colour, Color3(1, 0, 0));
    EXPECT_FLOAT_EQ(style.z, 0.5f);
    // Words are matched by case: "Kuu" has nothing from the lines for "kuu", and its own line
    // failed to parse.
    EXPECT_EQ(poem.view().wordStyle("Kuu"), poemdisk::WordStyle{});
    ASSERT_EQ(disk->jukebox().songCount(), 1);
    EXPECT_EQ(disk->jukebox().songs()[0]->composer, "Aldor");
}

// Numbers read the longest valid decimal prefix of the word.
TEST(ScriptNumbers, LongestValidPrefix) {
    struct Case {
        const char* token;
        bool ok;
        double value; // expected when ok; the target keeps -42 otherwise
    };
    // An exponent counts only when digits follow it, so "1e" and "1e+" give 1 while "1.5e2x" gives
    // 150. "0x1p3" stops at the x and gives 0, as hexadecimal is not read. "1e99" is well formed
    // but beyond the range of a float and fails, as do the words inf and nan.
    const Case floats[] = {
        {"2.5s", true, 2.5},  {"7.9", true, 7.9}, {"-3", true, -3},      {"+4", true, 4},
        {"1e3", true, 1000},  {".5", true, 0.5},  {"-.5", true, -0.5},   {"1e", true, 1},
        {"2.5em", true, 2.5}, {"1e+", true, 1},   {"1.5e2x", true, 150}, {"abc", false, 0},
        {"", false, 0},       {"-", false, 0},    {"+", false, 0},       {".", false, 0},
        {"+-1", false, 0},    {"1e99", false, 0}, {"s2", false, 0},      {"inf", false, 0},
        {"nan", false, 0},    {"0x1p3", true, 0},
    };
    // Integers stop at a point or an exponent: "9e4" is 9, not 90000, and ".5" fails because no
    // digit comes first. 2147483647 is the largest int32_t and is accepted; -2147483649 is one
    // below the smallest and fails rather than wrapping round.
    const Case ints[] = {{"2.5s", true, 2},         {"7.9", true, 7},
                         {"-3", true, -3},          {"+4", true, 4},
                         {"1e3", true, 1},          {"9e4", true, 9},
                         {"1e", true, 1},           {"2.5em", true, 2},
                         {".5", false, 0},          {"+-1", false, 0},
                         {"abc", false, 0},         {"", false, 0},
                         {"99999999999", false, 0}, {"2147483647", true, 2147483647},
                         {"-2147483649", false, 0}};
    for (const Case& c : floats) {
        SCOPED_TRACE(c.token);
        // No row expects -42, so finding it afterwards proves that a failed parse left the target
        // untouched.
        float f = -42.0f;
        EXPECT_EQ(ScriptLoader::parseFloat(c.token, f), c.ok);
        EXPECT_FLOAT_EQ(f, c.ok ? static_cast<float>(c.value) : -42.0f);
    }
    for (const Case& c : ints) {
        SCOPED_TRACE(c.token);
        int32_t i = -42;
        EXPECT_EQ(ScriptLoader::parseInt(c.token, i), c.ok);
        EXPECT_EQ(i, c.ok ? static_cast<int32_t>(c.value) : -42);
    }
}

} // namespace
