// The readers of the script's keyed blocks. Each consumes its block's lines and fills
// one record or configuration; the records go to their registries once the reader
// returns, complete or not.

#include "base/EngineServices.h"
#include "base/Log.h"
#include "resources/Image.h"
#include "resources/MeshManager.h"
#include "resources/TextureManager.h"
#include "script/ScriptLoader.h"
#include "script/TimelineSink.h"
#include "sync/SyncEditorClient.h"
#include "sync/SyncManager.h"
#include "sync/SyncTracks.h"

#include <memory>

namespace democore {

// The loop shared by the readers of key lines: it opens the block and hands onKey each line that
// passes checkAssignment. The result is true only when the closing brace was reached; a line that
// fails the check ends the reading at once, and so does running out of lines. onKey returns
// nothing, so a value it rejects does not stop the lines after it from being read.
bool ScriptLoader::readKeyedBlock(const std::string& openMessage,
                                  const std::function<void(const Tokens&)>& onKey) {
    if (!openBlock(openMessage, true)) return false;
    Tokens tokens;
    while (nextBlockLine(tokens, true)) {
        // Tested before the assignment check, which a lone brace is not meant to pass.
        if (tokens[0] == "}") return true;
        if (!checkAssignment(tokens)) return false;
        onKey(tokens);
    }
    return false;
}

// Each setting is applied as soon as its line is read, not gathered into a record first. If the
// block breaks off halfway, the keys before that point therefore remain in force.
bool ScriptLoader::readDemoConfig() {
    EngineServices& system = engineServices();
    return readKeyedBlock("config must start with {", [&](const Tokens& tokens) {
        const std::string& key = tokens[0];
        if (key == "sound" || key == "developermode") {
            // The value is the third token, behind the key and the middle token, so a shorter line
            // must leave before tokens[2] is touched. The return leaves just the lambda, and the
            // block goes on with its next line.
            if (!requireTokens(tokens, 3)) return;
            bool value = false;
            if (!parseBoolToken(tokens[2], value)) {
                reportError("cannot parse " + key);
                return;
            }
            if (key == "sound")
                system.setSoundEnabled(value);
            else
                system.setDeveloperMode(value);
        } else if (key == "song") {
            if (requireTokens(tokens, 3)) system.setSongName(tokens[2]);
        } else if (key == "endtime") {
            if (!requireTokens(tokens, 3)) return;
            int32_t endTime = 0;
            if (!parseInt(tokens[2], endTime)) {
                reportError("cannot parse endtime number");
                // An unreadable number still sets an end time, 100, instead of leaving the earlier
                // one in place.
                endTime = 100;
            }
            // There may be no timeline sink to take the end time; the displayed end is set either
            // way.
            if (TimelineSink* d = timeline()) d->setEndTime(endTime);
            system.setDemoEndDisplay(endTime);
        } else if (key == "jumptime") {
            if (!requireTokens(tokens, 3)) return;
            int32_t jumpTime = 0;
            if (!parseInt(tokens[2], jumpTime)) {
                reportError("cannot parse jumptime number");
                // As with endtime, a number that does not parse is replaced by 100 and still
                // applied.
                jumpTime = 100;
            }
            system.setJumpTime(jumpTime);
        } else if (key == "synceditor") {
            if (!requireTokens(tokens, 3)) return;
            std::string host;
            uint16_t port = 0;
            // host and port serve just to check the text; what gets stored is the address as it
            // was written.
            if (!SyncEditorClient::parseAddress(tokens[2], host, port)) {
                reportError("cannot parse synceditor address (HOST:PORT)");
                return;
            }
            SyncEditorClient::instance().setAddress(tokens[2]);
        } else if (key == "syncbpm" || key == "syncrowsperbeat") {
            if (!requireTokens(tokens, 3)) return;
            // Both keys share one SyncTiming, so the current one is read, changed in one field and
            // written back. Setting syncbpm thus keeps the rows per beat set before, and the other
            // way round.
            SyncTiming timing = SyncTracks::instance().timing();
            float bpm = 0.0f;
            int32_t rows = 0;
            // Text that does not parse and numbers out of range end in the same error branch, with
            // the timing unchanged. A bpm of 0 or of 10001 is refused, 10000 is accepted; NaN
            // fails the comparisons as well.
            if (key == "syncbpm" && parseFloat(tokens[2], bpm) && bpm > 0.0f && bpm <= 10000.0f)
                timing.bpm = bpm;
            else if (key == "syncrowsperbeat" && parseInt(tokens[2], rows) && rows > 0 && rows <= 1000)
                timing.rowsPerBeat = rows;
            else {
                reportError("cannot parse " + key);
                return;
            }
            SyncTracks::instance().setTiming(timing);
        } else {
            reportError("unknown symbol \"" + key + "\"");
        }
    });
}

// Timeline lines are plain columns without an assignment, so this reader has its own loop instead
// of readKeyedBlock. The result follows the same rule: true only when the closing brace was found.
bool ScriptLoader::readTimeline() {
    if (!openBlock("timeline must start with {", true)) return false;
    Tokens tokens;
    while (nextBlockLine(tokens, true)) {
        if (tokens[0] == "}") return true;
        // SCENE START END PRIORITY; every line makes an entry, fields that are missing
        // or do not parse are 0.
        int32_t values[3] = {0, 0, 0};
        static const char* const kMessages[3] = {"cannot parse timeline entry start time",
                                                 "cannot parse timeline entry end time",
                                                 "cannot parse timeline entry priority"};
        // Keeps a short line to a single message: a line with just a scene name lacks all three
        // numbers but is reported once.
        bool missingReported = false;
        for (size_t i = 0; i < 3; ++i) {
            // tokens[0] is the scene, so number i sits at i + 1. The line "intro 0 5000" has three
            // tokens: i = 0 and i = 1 read 0 and 5000, while i = 2 looks for a fourth, reports it
            // missing and leaves the priority at 0.
            if (i + 1 >= tokens.size()) {
                if (!missingReported) reportError("missing value");
                missingReported = true;
                continue;
            }
            if (!parseInt(tokens[i + 1], values[i])) reportError(kMessages[i]);
        }
        // Without a sink the line is still checked and its errors reported, but no entry is
        // stored.
        if (TimelineSink* d = timeline()) d->addTimelineEntry(tokens[0], values[0], values[1], values[2]);
    }
    return false;
}

// The settings begin as a default TextureSettings, so a key the block leaves out carries the
// default and not a value from an earlier block of the same name. They are handed over even if the
// block broke off, and the result tells the caller which it was.
bool ScriptLoader::readTexture(const std::string& name) {
    TextureSettings settings;
    const bool complete = readKeyedBlock("texture must start with {", [&](const Tokens& tokens) {
        const std::string& key = tokens[0];
        // Unknown keys leave here, which lets the last branch below take for granted that the key
        // is upload, retain or mipmap. A new key has to be added to this test and given a branch
        // of its own unless it is a plain flag.
        if (key != "upload" && key != "retain" && key != "filter" && key != "wrap" && key != "mipmap") {
            reportError("unknown symbol \"" + key + "\"");
            return;
        }
        if (!requireTokens(tokens, 3)) return;
        const std::string& value = tokens[2];
        if (key == "filter") {
            // The two words map to a flag, linear being true and nearest false; any other word
            // keeps the current setting.
            if (value == "linear" || value == "nearest")
                settings.filter = value == "linear";
            else
                reportError("cannot parse texture filter");
        } else if (key == "wrap") {
            // Stored as a flag too: repeat is true, clamp is false.
            if (value == "repeat" || value == "clamp")
                settings.wrap = value == "repeat";
            else
                reportError("cannot parse texture wrap mode");
        } else {
            // Picks the flag to write so that one parse and one error path serve all three keys.
            bool* field = key == "upload"   ? &settings.upload
                          : key == "retain" ? &settings.retain
                                            : &settings.mipmap;
            if (!parseBoolToken(value, *field))
                reportError(key == "mipmap" ? "cannot parse texture mipmap " : "cannot parse texture " + key);
        }
    });
    TextureManager::instance().setTextureSettings(name, settings);
    return complete;
}

// Each flag key first selects its field and its error text; the token check and the parse are then
// shared. The texture key selects no field, and that null pointer later marks the value as text to
// be stored as it is.
bool ScriptLoader::readMesh(const std::string& name) {
    MeshSettings settings;
    const bool complete = readKeyedBlock("mesh must start with {", [&](const Tokens& tokens) {
        const std::string& key = tokens[0];
        bool* field = nullptr;
        const char* failure = "";
        if (key == "usevbo") {
            field = &settings.usevbo;
            failure = "cannot parse mesh vbo";
        } else if (key == "retain") {
            field = &settings.retain;
            failure = "cannot parse mesh retain";
        } else if (key == "usefacenormals") {
            field = &settings.usefacenormals;
            failure = "cannot parse mesh facenormals";
        } else if (key == "calculatenormals") {
            field = &settings.calculatenormals;
            failure = "cannot parse mesh calculatenormals";
        } else if (key == "autotexture") {
            field = &settings.autotexture;
            failure = "cannot parse mesh autotexture";
        } else if (key != "texture") {
            reportError("unknown symbol \"" + key + "\"");
            return;
        }
        // Comes after the key test, so a short line with an unknown key is reported for its key.
        if (!requireTokens(tokens, 3)) return;
        if (!field)
            settings.texture = tokens[2];
        else if (!parseBoolToken(tokens[2], *field))
            reportError(failure);
    });
    MeshManager::instance().setMeshSettings(name, settings);
    return complete;
}

bool ScriptLoader::readMaterial(const std::string& name) {
    // The defaults again before the first key (a fresh material already holds them).
    Material material;
    material.setDefaults();
    const bool complete = readKeyedBlock("material must start with {", [&](const Tokens& tokens) {
        const std::string& key = tokens[0];
        if (key == "diffuse" || key == "ambient" || key == "specular") {
            // A colour needs five tokens: the key, the middle token and three components.
            if (!requireTokens(tokens, 5)) return;
            // The components are parsed into a temporary, and the material changes only if all
            // three succeed. With "diffuse = 0.5 x 0.1" the second one fails and the former
            // diffuse colour stays whole. Alpha cannot be given in the script and is 1 here.
            Color4 colour(0.0f, 0.0f, 0.0f, 1.0f);
            if (parseFloat(tokens[2], colour.r) && parseFloat(tokens[3], colour.g) &&
                parseFloat(tokens[4], colour.b)) {
                (key == "diffuse"   ? material.diffuse
                 : key == "ambient" ? material.ambient
                                    : material.specular) = colour;
            } else {
                reportError("cannot parse material " + key);
            }
        } else if (key == "shininess") {
            // A shininess that does not parse is ignored without a message.
            if (requireTokens(tokens, 3)) parseFloat(tokens[2], material.shininess);
        } else {
            reportError("unknown symbol \"" + key + "\"");
        }
    });
    MeshManager::instance().setMaterial(name, material);
    return complete;
}

// Works on the registered image if the name is known, and otherwise on a new one that is
// registered at the end. Only a block that was closed properly may change the size; one that broke
// off leaves an existing target as it was.
bool ScriptLoader::readRenderTarget(const std::string& name) {
    TextureManager& textures = TextureManager::instance();
    Image* existing = textures.getImage(name);
    std::unique_ptr<Image> created;
    if (!existing) created = std::make_unique<Image>();
    // One reference serves both cases. created is non-null just for a new image, and the code
    // below uses it to tell the two apart.
    Image& image = existing ? *existing : *created;

    // The size comes from this block alone, not from an earlier definition.
    int32_t width = 0;
    int32_t height = 0;
    const bool complete = readKeyedBlock("Rendertarget must start with {", [&](const Tokens& tokens) {
        const std::string& key = tokens[0];
        if (key == "width" || key == "height") {
            if (!requireTokens(tokens, 3)) return;
            if (!parseInt(tokens[2], key == "width" ? width : height))
                reportError(key == "width" ? "cannot parse rendertarget width!"
                                           : "cannot parse rendertarget height!");
        } else {
            reportError("unknown symbol \"" + key + "\"");
        }
    });
    if (complete) {
        // A side that was left out or did not parse is expected to be still 0, so this test
        // catches it along with zero and negative sizes.
        if (width < 1 || height < 1) {
            reportError("rendertarget definition incomplete!");
        } else if (width > kMaxBlankImageSide || height > kMaxBlankImageSide) {
            // Checked ahead of both paths below, so the limit holds for a resize as well as for a
            // new image.
            reportError("rendertarget size too large!");
        } else if (created) {
            // The blank image is moved into the new one; if none could be made, the new image
            // stays empty.
            if (auto blank = createBlankImage(width, height)) image = std::move(*blank);
        } else if (image.width != width || image.height != height) {
            // Reached only when the size differs, so reading the same definition again leaves the
            // existing target alone.
            textures.resizeRenderTarget(name, width, height);
        }
    }
    // A first definition is registered even when incomplete (as an empty image).
    if (created) textures.setImage(name, std::move(created));
    return complete;
}

// The beat is registered whether or not the block was closed; keys that were not read keep the
// values a new Beat starts with.
bool ScriptLoader::readBeat(const std::string& name) {
    auto beat = std::make_unique<Beat>();
    beat->setName(name);
    const bool complete = readKeyedBlock("BPM must start with {", [&](const Tokens& tokens) {
        const std::string& key = tokens[0];
        if (key == "bpm") {
            if (!requireTokens(tokens, 3)) return;
            // Parsed into a copy and written back on success, so a bad number leaves the beat's
            // tempo as it was.
            float bpm = beat->bpm();
            if (parseFloat(tokens[2], bpm))
                beat->setBpm(bpm);
            else
                reportError("cannot parse BPM value!");
        } else if (key == "offset") {
            if (!requireTokens(tokens, 3)) return;
            int32_t offset = beat->offset();
            if (parseInt(tokens[2], offset))
                beat->setOffset(offset);
            else
                reportError("cannot parse BPM offset!");
        } else {
            reportError("unknown symbol \"" + key + "\"");
        }
    });
    SyncManager::instance().addBeat(name, std::move(beat));
    return complete;
}

// The lines are bare columns, so the loop is written out here. It does not return early when the
// opening brace is missing: an empty list is then registered under the name, and the result is
// false.
bool ScriptLoader::readTriggers(const std::string& name) {
    auto list = std::make_unique<TriggerList>();
    bool complete = false;
    if (openBlock("triggers must start with {", true)) {
        Tokens tokens;
        while (nextBlockLine(tokens, true)) {
            if (tokens[0] == "}") {
                complete = true;
                break;
            }
            // TIME LENGTH [POWER]; every line adds a trigger, parsed or not.
            Trigger trigger;
            // "1000 250 0.5" gives time 1000, length 250 and power 0.5, while "1000 250" keeps the
            // power a new Trigger starts with.
            if (!parseInt(tokens[0], trigger.time)) reportError("cannot parse trigger time!");
            // The token count is tested first, so tokens[1] is not read on a line that has just a
            // time.
            if (requireTokens(tokens, 2) && !parseInt(tokens[1], trigger.length))
                reportError("cannot parse trigger length!");
            // The power may be left out, so the size is tested directly and a two-token line
            // passes without a message.
            if (tokens.size() >= 3 && !parseFloat(tokens[2], trigger.power))
                reportError("cannot parse trigger power");
            list->addTrigger(trigger);
        }
    }
    list->setName(name);
    SyncManager::instance().addTriggerList(name, std::move(list));
    return complete;
}

// Reads time and length in either order; if a key is repeated, the later line wins.
bool ScriptLoader::readEvent(const std::string& name) {
    auto event = std::make_unique<Event>();
    const bool complete = readKeyedBlock("Event must start with {", [&](const Tokens& tokens) {
        const std::string& key = tokens[0];
        if (key == "time" || key == "length") {
            if (!requireTokens(tokens, 3)) return;
            // Both keys parse into this one value, and the event is touched only after a
            // successful parse.
            int32_t value = 0;
            if (!parseInt(tokens[2], value))
                reportError(key == "time" ? "cannot parse event time!" : "cannot parse event value!");
            else if (key == "time")
                event->setTime(value);
            else
                event->setLength(value);
        } else {
            reportError("unknown symbol \"" + key + "\"");
        }
    });
    event->setName(name);
    SyncManager::instance().addEvent(name, std::move(event));
    return complete;
}

} // namespace democore
