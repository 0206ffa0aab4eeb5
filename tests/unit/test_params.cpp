/*
 * Exercises the parameter store that scripts fill and scenes read: typed values kept by namespace
 * and name, with the store itself shared by the whole process. Values go in through the add calls
 * and come back either through plain reads, which log a miss and return a default, or through
 * reads with a fallback, which stay silent. Most tests compare the captured log along with the
 * values, so the wording and order of messages are part of what is fixed here. A script reload is
 * played through as snapshot, clearValues, new adds and then keepMissing.
 */
#include "script/ParamStore.h"

#include "base/LogOnce.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace democore;

// Resetting on both sides keeps values from crossing over, in from earlier tests or out to other
// fixtures that use the same store.
class ParamStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { ParamStore::instance().resetForTests(); }
    void TearDown() override { ParamStore::instance().resetForTests(); }
    ParamStore& store = ParamStore::instance();
    testsupport::LogCapture log;
};

TEST_F(ParamStoreTest, MissingValuesLogAndReadDefaults) {
    store.useNamespace("ns");
    EXPECT_EQ(store.getFloat("x"), 0.0f);
    EXPECT_EQ(store.getInt("x"), 0);
    EXPECT_EQ(store.getVector3("x"), Vector3(0, 0, 0));
    EXPECT_EQ(store.getColor3("x"), Color3(0, 0, 0));
    EXPECT_EQ(store.getColor4("x"), Color4(0, 0, 0, 0));
    EXPECT_EQ(store.getString("x"), "");
    // The odd one out: a missing bool reads as true, so a switch left out of a script counts as
    // on.
    EXPECT_TRUE(store.getBool("x"));
    EXPECT_EQ(store.getBlendMode("x"), 0);
    EXPECT_EQ(store.getRange("x"), Range(0, 0));
    const std::string end = "\" from params though it doesn't exist!";
    const std::vector<std::string> expected = {
        "trying to get float \"x" + end,   "trying to get int \"x" + end,
        "trying to get Vector3 \"x" + end, "trying to get Color3 \"x" + end,
        "trying to get Color4 \"x" + end,  "trying to get string \"x" + end,
        "trying to get bool \"x" + end,    "trying to get blendmode \"x" + end,
        "trying to get range \"x" + end,
    };
    // The type is part of the message, so one name missing under nine types gives nine lines, in
    // the order of the reads.
    EXPECT_EQ(log.lines, expected);

    // A miss inserts nothing; asked again (every frame), it is not logged again until
    // the script is read again, and the end of the run counts the asks.
    log.clear();
    EXPECT_TRUE(store.getBool("x"));
    EXPECT_TRUE(log.lines.empty());
    // Stands for the script being read again: the next miss may be logged once more, but the count
    // of asks carries on.
    forgetLoggedOnce();
    EXPECT_TRUE(store.getBool("x"));
    EXPECT_EQ(log.lines, std::vector<std::string>{"trying to get bool \"x" + end});
    log.clear();
    logRepeatSummary();
    // The three asks are the first read, the silent one and the one after forgetting. The float
    // was asked for once, so the summary leaves it out.
    EXPECT_TRUE(log.contains("repeated 3 times: trying to get bool \"x" + end + " (namespace ns)"));
    EXPECT_TRUE(log.contains("repeated 1 times: trying to get float \"x" + end + " (namespace ns)") == false);
}

TEST_F(ParamStoreTest, OneNameMissingInTwoNamespacesIsReportedForEach) {
    // Gives both namespaces some content, so that just the name "speed" is missing from them.
    store.addFloat("a", "other", 1.0f);
    store.addFloat("b", "other", 1.0f);
    for (int frame = 0; frame < 3; ++frame) {
        store.getFloat("a", "speed");
        store.getFloat("b", "speed");
    }
    // Six reads make two lines: repeats are tracked per namespace even though the logged text is
    // the same for both.
    EXPECT_EQ(log.count("trying to get float \"speed\" from params though it doesn't exist!"), 2);
    log.clear();
    logRepeatSummary();
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "repeated 3 times: trying to get float \"speed\" from params though it doesn't exist! (namespace a)",
                             "repeated 3 times: trying to get float \"speed\" from params though it doesn't exist! (namespace b)"}));
}

TEST_F(ParamStoreTest, KeepMissingPutsBackOnlyWhatTheNewValuesLack) {
    store.addFloat("intro", "speed", 3.0f);
    store.addFloat("intro", "shadowoffs", 0.25f);
    store.addString("intro", "title", "old");
    store.addColor3("intro", "tint", Color3(1, 0, 0));
    // Has to be taken before clearValues, as keepMissing can restore only what the snapshot holds.
    const ParamStore::Snapshot before = store.snapshot();
    // The reload: a tweak of one value, and a broken block that lost the others.
    store.clearValues();
    store.addFloat("intro", "shadowoffs", 0.5f);
    store.addString("intro", "title", "new");
    // The count covers the values put back, here speed and tint. The other two already have new
    // values, which win over the old ones.
    EXPECT_EQ(store.keepMissing(before), 2u);
    EXPECT_EQ(store.getFloat("intro", "shadowoffs"), 0.5f);
    EXPECT_EQ(store.getString("intro", "title"), "new");
    EXPECT_EQ(store.getFloat("intro", "speed"), 3.0f);
    EXPECT_EQ(store.getColor3("intro", "tint"), Color3(1, 0, 0));
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ParamStoreTest, FirstDefinitionWinsAndDuplicatesAreLogged) {
    store.addFloat("ns", "speed", 1.0f);
    store.addFloat("ns", "speed", 2.0f);
    store.addFloat("ns", "big", 1.0f);
    // The three float duplicates pin the number format in the message: 2 without decimals, 1e+06
    // in exponent form and 0.5.
    store.addFloat("ns", "big", 1e6f);
    store.addFloat("ns", "half", 1.0f);
    store.addFloat("ns", "half", 0.5f);
    // Types are stored apart, so this is a first definition and logs nothing; the -3 after it is
    // the duplicate.
    store.addInt("ns", "speed", 7);
    store.addInt("ns", "speed", -3);
    store.addVector3("ns", "v", Vector3(1, 2, 3));
    store.addVector3("ns", "v", Vector3());
    store.addColor3("ns", "c", Color3(1, 0, 0));
    store.addColor3("ns", "c", Color3());
    store.addColor4("ns", "c", Color4(0, 1, 0, 0.5f));
    store.addColor4("ns", "c", Color4());
    store.addString("ns", "s", "hello");
    store.addString("ns", "s", "bye");
    store.addBool("ns", "b", false);
    store.addBool("ns", "b", true);
    store.addBlendMode("ns", "m", 0x0302);
    store.addBlendMode("ns", "m", 1);
    store.addRange("ns", "r", Range(2, 4));
    store.addRange("ns", "r", Range());

    const std::string end = "\" into params though it already exists!";
    // Float and int messages quote the rejected value, the other types just the name. The
    // comparison is exact, down to the double space after "string".
    const std::vector<std::string> expected = {
        "trying to add float \"speed\" with value 2 into params though it already exists!",
        "trying to add float \"big\" with value 1e+06 into params though it already exists!",
        "trying to add float \"half\" with value 0.5 into params though it already exists!",
        "trying to add int \"speed\" with value -3 into params though it already exists!",
        "trying to add vector3 \"v" + end,
        "trying to add color3 \"c" + end,
        "trying to add color4 \"c" + end,
        "trying to add string  \"s" + end,
        "trying to add bool \"b" + end,
        "trying to add blendmode \"m" + end,
        "trying to add range \"r" + end,
    };
    EXPECT_EQ(log.lines, expected);

    // The float and the int named speed live side by side; the first values stayed.
    EXPECT_EQ(store.getFloat("ns", "speed"), 1.0f);
    EXPECT_EQ(store.getInt("ns", "speed"), 7);
    EXPECT_EQ(store.getVector3("ns", "v"), Vector3(1, 2, 3));
    EXPECT_EQ(store.getColor3("ns", "c"), Color3(1, 0, 0));
    EXPECT_EQ(store.getColor4("ns", "c"), Color4(0, 1, 0, 0.5f));
    EXPECT_EQ(store.getString("ns", "s"), "hello");
    // False can only be the stored value here, since a missing bool would read as true.
    EXPECT_FALSE(store.getBool("ns", "b"));
    EXPECT_EQ(store.getBlendMode("ns", "m"), 0x0302);
    EXPECT_EQ(store.getRange("ns", "r"), Range(2, 4));
}

TEST_F(ParamStoreTest, NamespaceNames) {
    store.addFloat("intro", "speed", 3.0f);
    // Selecting a namespace folds its name to lower case, so "Intro" finds the values added under
    // "intro".
    store.useNamespace("Intro");
    EXPECT_EQ(store.currentNamespace(), "intro");
    EXPECT_EQ(store.getFloat("speed"), 3.0f);

    // The explicit forms use the namespace name as given and create it silently.
    EXPECT_EQ(store.getFloat("Intro", "speed"), 0.0f);
    EXPECT_TRUE(store.hasNamespace("Intro"));
    EXPECT_EQ(log.count("trying to get float \"speed\" from params though it doesn't exist!"), 1);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(ParamStoreTest, ClearValuesKeepsNamespaces) {
    store.addFloat("intro", "speed", 3.0f);
    store.addString("intro", "title", "hi");
    store.clearValues();
    EXPECT_TRUE(store.hasNamespace("intro"));
    store.useNamespace("intro");
    EXPECT_EQ(store.getFloat("speed"), 0.0f);
    EXPECT_TRUE(log.contains("trying to get float \"speed\" from params though it doesn't exist!"));
    store.addFloat("intro", "speed", 5.0f); // a reload adds afresh without complaint
    EXPECT_EQ(store.getFloat("speed"), 5.0f);
    // The single line is the miss after clearing. The add that followed met no old value, so it
    // was no duplicate.
    EXPECT_EQ(log.lines.size(), 1u);

    // Goes further than clearValues: the namespaces and the current selection go as well.
    store.resetForTests();
    EXPECT_FALSE(store.hasNamespace("intro"));
    EXPECT_EQ(store.currentNamespace(), "");
}

TEST_F(ParamStoreTest, ReadsWithAFallbackLogNothing) {
    store.addFloat("ns", "speed", 2.5f);
    store.addColor3("ns", "base", Color3(0.1f, 0.2f, 0.3f));
    store.addString("ns", "text", "hello");
    // Stored as false and later read with a fallback of true, so the result shows which of the two
    // was returned.
    store.addBool("ns", "on", false);
    store.useNamespace("ns");
    // Present names give their values, missing names (and missing namespaces) the fallback.
    struct Case {
        std::string_view ns;
        std::string_view name;
        float wantFloat;
        Color3 wantColour;
    };
    // Each row is read both as a float and as a colour. "speed" exists only as a float, so its
    // colour read falls back, and "base" the other way round.
    const Case cases[] = {
        {"ns", "speed", 2.5f, Color3(9, 9, 9)},
        {"ns", "base", 7.0f, Color3(0.1f, 0.2f, 0.3f)},
        {"ns", "missing", 7.0f, Color3(9, 9, 9)},
        {"nowhere", "speed", 7.0f, Color3(9, 9, 9)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.getFloat(c.ns, c.name, 7.0f), c.wantFloat) << c.ns << " " << c.name;
        EXPECT_EQ(store.getColor3(c.ns, c.name, Color3(9, 9, 9)), c.wantColour) << c.ns << " " << c.name;
    }
    // Without a namespace argument the read goes to the one selected above.
    EXPECT_EQ(store.getFloat("speed", 7.0f), 2.5f);
    EXPECT_EQ(store.getFloat("gone", 7.0f), 7.0f);
    EXPECT_EQ(store.getInt("gone", 4), 4);
    EXPECT_EQ(store.getVector3("gone", Vector3(1, 2, 3)), Vector3(1, 2, 3));
    EXPECT_EQ(store.getColor4("gone", Color4(1, 2, 3, 4)), Color4(1, 2, 3, 4));
    EXPECT_EQ(store.getRange("gone", Range(1, 2)), Range(1, 2));
    EXPECT_EQ(store.getString("ns", "text", "x"), "hello");
    EXPECT_EQ(store.getString("ns", "gone", "x"), "x");
    EXPECT_FALSE(store.getBool("ns", "on", true));
    EXPECT_TRUE(store.getBool("ns", "gone", true));
    EXPECT_EQ(store.getBlendMode("ns", "gone", 0x302), 0x302);
    // The message is built only if the check fails, so front() is not called on an empty list.
    EXPECT_TRUE(log.lines.empty()) << log.lines.front();
    // A read with a fallback makes no namespace.
    EXPECT_FALSE(store.hasNamespace("nowhere"));
}
