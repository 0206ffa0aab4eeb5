// The poetry disk's blocks of the script language: "poem" and "songinfo". The poetry
// disk registers them with the script loader when the program starts; scripts of other
// production types have them refused.

#include "PoemScriptBlocks.h"

#include "PoetryDisk.h"

#include "base/DemoContext.h"
#include "base/Log.h"
#include "math/Color3.h"
#include "script/ScriptLoader.h"

#include <memory>

namespace poemdisk {

using democore::ScriptLoader;

namespace {

// Both blocks are registered with this text, so a refused songinfo also gets the message about
// poems.
const char* const kRefusal = "poems are not supported in this prod type";

// The poem is built up line by line and handed over only at the closing brace, so a block that
// never closes adds nothing to the disk. The text is read at the brace too, so the lines may come
// in any order and a word can be styled before the filename is known. A repeated title or filename
// keeps the last value.
bool readPoem(ScriptLoader& loader, democore::DemoContext* context) {
    if (!loader.openBlock("poem must start with {", false)) return false;
    auto poem = std::make_unique<Poem>();
    ScriptLoader::Tokens tokens;
    while (loader.nextBlockLine(tokens, false)) {
        const std::string& key = tokens[0];
        if (key == "}") {
            democore::logMessage("reading poem: ");
            democore::logMessage("    title = " + poem->title);
            democore::logMessage("    filename = " + poem->filename);
            poem->readText();
            // With a context that is not a PoetryDisk the cast gives null: the poem, already read
            // and logged, is destroyed on return, and the block still counts as read.
            if (auto* disk = dynamic_cast<PoetryDisk*>(context)) disk->addPoem(std::move(poem));
            return true;
        }
        if (key == "filename") {
            // Token 0 is the key, token 1 is passed over unchecked and the value starts at token
            // 2, hence the minimum of three.
            if (loader.requireTokens(tokens, 3)) poem->filename = tokens[2];
        } else if (key == "title") {
            if (loader.requireTokens(tokens, 3)) poem->title = ScriptLoader::joinWords(tokens, 2);
        } else if (key == "word") {
            // word N z V | word N alpha V | word N color R G B
            if (!loader.requireTokens(tokens, 3)) continue;
            // These refer into tokens, so they hold only until nextBlockLine fills it again; the
            // check above makes sure both entries exist.
            const std::string& word = tokens[1];
            const std::string& attribute = tokens[2];
            PoemView& view = poem->view();
            if (attribute == "z" || attribute == "alpha") {
                // The count includes the key: word, N, the attribute and one value make 4, and a
                // colour's three values make 6.
                if (!loader.requireTokens(tokens, 4)) continue;
                float value = 0.0f;
                if (ScriptLoader::parseFloat(tokens[3], value))
                    view.setWordStyle(word, attribute == "z" ? WordAttribute::Z : WordAttribute::Alpha, value);
                else
                    loader.reportError(attribute == "z" ? "cannot parse word z" : "cannot parse word alpha");
            } else if (attribute == "color") {
                if (!loader.requireTokens(tokens, 6)) continue;
                // Every component is checked and reported on its own; the colour is
                // taken only when all three parse.
                democore::Color3 colour(1.0f, 1.0f, 1.0f);
                bool ok = true;
                if (!ScriptLoader::parseFloat(tokens[3], colour.r)) {
                    loader.reportError("cannot parse word color r");
                    ok = false;
                }
                if (!ScriptLoader::parseFloat(tokens[4], colour.g)) {
                    loader.reportError("cannot parse word color g");
                    ok = false;
                }
                if (!ScriptLoader::parseFloat(tokens[5], colour.b)) {
                    loader.reportError("cannot parse word color b");
                    ok = false;
                }
                if (ok) view.setWordStyle(word, colour);
            }
        }
        // Any other line is ignored.
    }
    return false;
}

// Values gather in local strings and a SongInfo is made only at the closing brace. A key the block
// lacks leaves its field empty, and the song is added all the same.
bool readSongInfo(ScriptLoader& loader, democore::DemoContext* context) {
    if (!loader.openBlock("songinfo must start with {", false)) return false;
    std::string title;
    std::string filename;
    std::string composer;
    ScriptLoader::Tokens tokens;
    while (loader.nextBlockLine(tokens, false)) {
        const std::string& key = tokens[0];
        if (key == "}") {
            auto song = std::make_unique<SongInfo>();
            song->title = title;
            song->filename = filename;
            song->composer = composer;
            democore::logMessage("reading song info: ");
            democore::logMessage("    title = " + title);
            democore::logMessage("    filename = " + filename);
            democore::logMessage("    composer = " + composer);
            if (auto* disk = dynamic_cast<PoetryDisk*>(context)) disk->addSongInfo(std::move(song));
            return true;
        }
        if (key == "filename") {
            if (loader.requireTokens(tokens, 3)) filename = tokens[2];
        } else if (key == "composer") {
            if (loader.requireTokens(tokens, 3)) composer = tokens[2];
        } else if (key == "title") {
            // The title takes all words from token 2 on, where filename takes that one token
            // alone.
            if (loader.requireTokens(tokens, 3)) title = ScriptLoader::joinWords(tokens, 2);
        }
    }
    return false;
}

} // namespace

// This runs during static initialisation, called from PoetryDisk.cpp, so it can use only what is
// ready by then. kRefusal qualifies: a constant pointer to a literal needs no code to run first.
void registerScriptBlocks() {
    ScriptLoader::registerBlock("poem", democore::ProdPoetryDisk, kRefusal, readPoem);
    ScriptLoader::registerBlock("songinfo", democore::ProdPoetryDisk, kRefusal, readSongInfo);
}

} // namespace poemdisk
