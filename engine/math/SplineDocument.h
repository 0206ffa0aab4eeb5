#pragma once
// One spline as an editor holds it: the spline (kept elsewhere, as long as the registry
// and the preview point to it), its undo history, the state last saved or read (against
// which it is unsaved) and what its file in the spline directory held when this document
// last read or wrote it.
//
// The file is the one of the spline's current name (SplineManager::path). A save never
// replaces a file this document did not read or write under that name, nor one that
// changed on disk since: it answers NeedsQuestion instead, and the caller saves again with
// `replace` once the user agreed. A save that leaves fewer than half the points of the file
// it replaces first copies that file to NAME.txt.previous (one generation; the spline
// directory's readers take *.txt only).

#include "math/Spline.h"
#include "math/SplineHistory.h"

#include <cstdint>
#include <optional>
#include <string>

namespace democore {

class SplineManager;

class SplineDocument {
  public:
    // The document of `spline` with nothing read: its present state counts as saved.
    explicit SplineDocument(Spline& spline, SplineManager* files = nullptr);

    Spline& spline() const { return *spline_; }
    SplineHistory& history() { return history_; }
    const SplineHistory& history() const { return history_; }

    // Before an edit of the spline (see SplineHistory::record).
    void beginEdit(int mergeKey = 0) { history_.record(*spline_, mergeKey); }
    bool undo() { return history_.undo(*spline_); }
    bool redo() { return history_.redo(*spline_); }

    // Points, kind or values differ from when last saved or read (a name alone loses nothing).
    bool isUnsaved() const;
    void markSaved() { saved_ = SplineState::of(*spline_); }

    // The file of the spline's current name, as the log shows it.
    std::string file() const;

    enum class ReadResult { Read, NoFile, Failed };
    // Reads the file of the spline's current name in place of its points, kind and values
    // (the value range stays). With `asEdit`, a read that changes the spline is one undo
    // step. NoFile (nothing changed) when there is no file; Failed (nothing changed) when
    // the name cannot be a file name or the file cannot be read.
    ReadResult read(bool asEdit = true);

    enum class DiskState {
        NoFile,  // no file of the current name
        Same,    // the file holds what this document last read or wrote
        NotRead, // a file this document never read or wrote under the current name
        Changed, // the file was read or written here and has changed on disk since
    };
    // Looks at the file (its contents only once its size or time changed).
    DiskState diskState();

    // When the file changed on disk and nothing is unsaved, reads it (an undo step); true
    // when the spline now shows the new file.
    bool followDisk();

    enum class SaveResult { Saved, NeedsQuestion, Failed };
    // Writes the spline under its current name. NeedsQuestion (nothing written) for a file
    // of state NotRead or Changed unless `replace`. Failed (one log line) when the name
    // cannot be a file name or a write fails.
    SaveResult save(bool replace = false);
    // The point count of the file the last save replaced, when that save kept the file
    // beside it as NAME.txt.previous; -1 otherwise.
    int keptPreviousPoints() const { return keptPreviousPoints_; }

    // What the file held when last read or written here (none when it never was).
    const std::optional<std::string>& knownText() const { return known_; }

  private:
    struct Stamp {
        bool exists = false;
        uintmax_t size = 0;
        int64_t time = 0;
        bool operator==(const Stamp&) const = default;
    };
    Stamp stampOf(const std::string& path) const;
    std::string diskPath() const;
    SplineManager& files() const;
    void remember(const std::string& text, const Stamp& stamp);

    Spline* spline_;
    SplineManager* files_;
    SplineHistory history_;
    SplineState saved_;
    // The name whose file `known_` describes, the file's text then and its stamp.
    std::string fileName_;
    std::optional<std::string> known_;
    Stamp stamp_;
    // The stamp last found different from stamp_, and what its contents were found to be.
    Stamp checked_;
    DiskState checkedState_ = DiskState::Same;
    int keptPreviousPoints_ = -1;
};

} // namespace democore
