/*
 * Keeps an edited spline in step with its file by remembering the text and stamp (existence, size,
 * write time) of the last read or write. A successful read or save ends in markSaved and remember,
 * which give isUnsaved and diskState their points of comparison. save and followDisk ask diskState
 * before they touch the file or the spline. The spline is held by pointer, so it must outlive the
 * document.
 */
#include "math/SplineDocument.h"

#include "base/FileHelpers.h"
#include "base/Log.h"
#include "math/SplineManager.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace democore {

namespace {

// The whole file as bytes; false when it cannot be opened or read.
bool readText(const std::string& path, std::string& text) {
    // Binary mode keeps line ends as stored, since diskState compares the text byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The text SplineManager::saveSpline writes for the spline (writeLines: a line feed after
// every line).
std::string savedText(const Spline& spline) {
    // Must equal the written file exactly, or a file merely touched later would count as Changed.
    std::string text;
    for (const std::string& line : SplineManager::formatSpline(spline)) {
        text += line;
        text += '\n';
    }
    return text;
}

std::string points(int count) {
    return std::to_string(count) + (count == 1 ? " point" : " points");
}

// Counts the points that really parse, not the number on the file's "points" line.
int pointsIn(const std::string& text) {
    std::vector<std::string> lines;
    splitLines(text, lines, true);
    Spline spline;
    SplineManager::parseSpline(lines, spline);
    return spline.pointCount();
}

} // namespace

// known_ stays empty here, so a file already on disk reports NotRead until it is read or saved
// over.
SplineDocument::SplineDocument(Spline& spline, SplineManager* files)
    : spline_(&spline), files_(files), saved_(SplineState::of(spline)), fileName_(spline.getName()) {}

SplineManager& SplineDocument::files() const {
    return files_ != nullptr ? *files_ : SplineManager::instance();
}

bool SplineDocument::isUnsaved() const {
    return !SplineState::of(*spline_).sameContent(saved_);
}

std::string SplineDocument::file() const {
    return files().path(spline_->getName());
}

std::string SplineDocument::diskPath() const {
    return resolvePath(file());
}

SplineDocument::Stamp SplineDocument::stampOf(const std::string& path) const {
    Stamp stamp;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // A directory or other non-regular file gets the same empty stamp as a missing one; read tells
    // the two apart.
    if (error || !fs::is_regular_file(status)) return stamp;
    stamp.exists = true;
    stamp.size = fs::file_size(path, error);
    if (error) stamp.size = 0;
    const fs::file_time_type time = fs::last_write_time(path, error);
    if (!error)
        stamp.time = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return stamp;
}

void SplineDocument::remember(const std::string& text, const Stamp& stamp) {
    fileName_ = spline_->getName();
    known_ = text;
    stamp_ = stamp;
    // Drops the cached verdict, which was reached against the previous text.
    checked_ = Stamp{};
    checkedState_ = DiskState::Same;
}

SplineDocument::ReadResult SplineDocument::read(bool asEdit) {
    const std::string name = spline_->getName();
    if (!SplineManager::isUsableName(name)) return ReadResult::Failed;
    const std::string path = diskPath();
    // The stamp before the contents: a write in between shows as a change next time.
    const Stamp stamp = stampOf(path);
    if (!stamp.exists) {
        std::error_code error;
        return fs::exists(path, error) ? ReadResult::Failed : ReadResult::NoFile;
    }
    std::string text;
    if (!readText(path, text)) {
        logMessage("cannot read spline file " + file());
        return ReadResult::Failed;
    }
    logMessage("loadspline file " + file());
    std::vector<std::string> lines;
    splitLines(text, lines, true);
    // Parsing appends points, so it fills a fresh spline; the old points would otherwise mix with
    // the new.
    Spline loaded;
    loaded.setRange(spline_->getMinValue(), spline_->getMaxValue());
    SplineManager::parseSplineFile(file(), lines, loaded);
    // Overrides any name inside the file, so the next save goes back to the file just read.
    loaded.setName(name);
    // Must run before the assignment below, because the undo step copies the spline as it still
    // is.
    if (asEdit && !(SplineState::of(loaded) == SplineState::of(*spline_))) beginEdit();
    *spline_ = loaded;
    markSaved();
    remember(text, stamp);
    return ReadResult::Read;
}

SplineDocument::DiskState SplineDocument::diskState() {
    const std::string path = diskPath();
    const Stamp now = stampOf(path);
    if (!now.exists) return DiskState::NoFile;
    // After a rename the known text belongs to the old name's file and says nothing about this
    // one.
    if (!known_ || fileName_ != spline_->getName()) return DiskState::NotRead;
    if (now == stamp_) return DiskState::Same;
    // A changed file is read once per new stamp; repeated calls reuse the verdict.
    if (now == checked_) return checkedState_;
    std::string text;
    // The failure is not cached, so the next call tries the file again.
    if (!readText(path, text)) return DiskState::Changed;
    checked_ = now;
    checkedState_ = text == *known_ ? DiskState::Same : DiskState::Changed;
    // Touched but the same: the new stamp is the file as known.
    if (checkedState_ == DiskState::Same) stamp_ = now;
    return checkedState_;
}

bool SplineDocument::followDisk() {
    // Unsaved edits win over the disk, and a file in state NotRead is not followed either.
    if (isUnsaved() || diskState() != DiskState::Changed) return false;
    return read(true) == ReadResult::Read;
}

SplineDocument::SaveResult SplineDocument::save(bool replace) {
    // Reset before any early return, so a refused save does not report an earlier save's copy.
    keptPreviousPoints_ = -1;
    const std::string name = spline_->getName();
    if (!SplineManager::isUsableName(name)) return SaveResult::Failed;
    // Needed even with `replace`: it also tells whether there is an old file to compare with.
    const DiskState state = diskState();
    if (!replace && (state == DiskState::NotRead || state == DiskState::Changed)) return SaveResult::NeedsQuestion;

    const std::string path = diskPath();
    if (state != DiskState::NoFile) {
        std::string old;
        if (readText(path, old)) {
            const int oldPoints = pointsIn(old);
            // Against 10 old points, 5 new ones keep no copy (10 is not below 10), but 4 do (8
            // is).
            const int newPoints = spline_->pointCount();
            // More than half the points go: the file as it was stays beside the new one.
            if (newPoints * 2 < oldPoints) {
                const std::string previous = path + ".previous";
                std::string why;
                if (!copyFile(path, previous, why)) {
                    logMessage("cannot save spline " + name + ": cannot keep the previous file as " + previous +
                               " (" + why + ")");
                    // Stops before anything is written, so the old file stays in place.
                    return SaveResult::Failed;
                }
                keptPreviousPoints_ = oldPoints;
                logMessage("spline " + name + ": saving " + points(newPoints) + " over " + points(oldPoints) +
                           ", the previous file kept as " + file() + ".previous");
            }
        }
    }
    // On failure saved_ and known_ keep their values, so unsaved edits still count as unsaved.
    if (!files().saveSpline(*spline_)) return SaveResult::Failed;
    markSaved();
    // The stamp is taken after the write, as the new file has its own size and time.
    remember(savedText(*spline_), stampOf(diskPath()));
    return SaveResult::Saved;
}

} // namespace democore
