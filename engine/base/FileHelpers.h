#pragma once
// The data loaders' common view of files: lower-case directory listings, text files
// as lines, lines as words.

#include "base/SystemFiles.h" // syncToDisk, replaceFile

#include <string>
#include <vector>

namespace democore {

// Replaces `out` with the lower-cased names of the files (not directories) matching
// `pattern` ("data/graphics/" or "data/shaders/*.vs"), with "*" appended when asked.
// Sorted by name. Hidden files and editor leftovers (see isEditorLeftover) are never
// listed: a shader open in an editor must not break the pairing of the shader files.
void listDirectory(const std::string& pattern, std::vector<std::string>& out, bool appendStar);

// A file name the data listings skip: hidden (leading '.') or an editor's backup or swap
// file (trailing '~', ".swp" or ".swo", in any case).
bool isEditorLeftover(const std::string& name);

// Appends the lines of a text file (line feeds dropped, carriage returns removed),
// lower-cased when asked. Logs "Could not open file <path>for reading" and returns
// false when the file cannot be opened.
bool readLines(const std::string& path, std::vector<std::string>& out, bool lowerCase);

// Appends the lines of `text` as readLines does: every line feed ends a line (so a final
// one leaves an empty last line), carriage returns are removed, lower-cased when asked.
void splitLines(const std::string& text, std::vector<std::string>& out, bool lowerCase);

// Appends the white-space separated words of `text`.
void splitWords(const std::string& text, std::vector<std::string>& out);

// Writes each line followed by a line feed, truncating the file. False when the file
// cannot be opened or a write, the final flush or the close fails.
bool writeLines(const std::string& path, const std::vector<std::string>& lines);


// The path to open for a name: the path itself when it exists, else the entry of its
// directory whose name matches case-insensitively; for a name under "data/" that the
// production's tree lacks, the same file of the engine's data tree (engineDataFolder)
// when it has one; else the path unchanged.
std::string resolvePath(const std::string& path);

// resolvePath without the engine's data tree: where a file is written.
std::string resolveLocalPath(const std::string& path);

// The engine's own data tree (post-processing shaders, render targets, the overlay's font,
// the spline preview's spline), read behind the production's data/: a file the production
// has itself wins. An absolute path, or empty for none (the default).
void setEngineDataFolder(const std::string& folder);
const std::string& engineDataFolder();

// ASCII lower-casing (A to Z only).
std::string toLowerAscii(std::string text);

} // namespace democore
