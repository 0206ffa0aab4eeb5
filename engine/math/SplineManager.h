#pragma once
// The registry of splines by name, and the spline text files under "data/splines/":
//
//   name = testispline
//   points = 2
//   type = 1
//   stiffness = 0
//   tension = 0
//   bias = 0
//   controlpoint 0 = 0 0 false -1
//   controlpoint 1 = 1000 1 false -1

#include "math/Spline.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace democore {

class SplineManager {
  public:
    static SplineManager& instance();

    // Registers the spline under its current name, replacing an entry of that name.
    // The registry does not own it: the caller keeps it alive while it is registered.
    void addSpline(Spline* spline);
    // The spline of that name; null with the line "cannot find spline NAME".
    Spline* getSpline(const std::string& name);
    // The spline's value at the current demo time; 0 (logged) when there is none.
    float value(const std::string& name);
    float value(const std::string& name, int32_t time);

    // Adds the points and settings of DIR/NAME.txt to the spline. False when the name
    // cannot be a file name or the file cannot be read (the spline is then unchanged).
    bool loadSpline(const std::string& name, Spline& spline);
    // Writes DIR/NAME.txt through DIR/NAME.txt.tmp and a rename, so a failed save leaves
    // the old file as it was. False (one log line) on any failure.
    bool saveSpline(const Spline& spline);

    // The file's lines for a spline, and a spline read from lines (added to what it
    // holds). Lines too short for their key are skipped.
    static std::vector<std::string> formatSpline(const Spline& spline);
    // Returns how many non-empty lines it could not use (unknown keys, lines too short).
    static int parseSpline(const std::vector<std::string>& lines, Spline& spline);
    // The lines of the file `file` (as readLines gives them, lower-cased) into the spline,
    // as loadSpline reads them: a file of blank lines adds nothing ("spline file FILE is
    // empty"), lines it cannot use are counted in one log line.
    static void parseSplineFile(const std::string& file, const std::vector<std::string>& lines, Spline& spline);

    // A name that can be a file name in the spline directory and is read back whole
    // from its file: not empty, not "." or "..", no '/', '\\', blanks or control
    // characters.
    static bool isUsableName(const std::string& name);

    // The directory, ending in '/' ("data/splines/" unless a tool or test moves it).
    void setDirectory(const std::string& directory);
    const std::string& directory() const { return directory_; }
    std::string path(const std::string& name) const { return directory_ + name + ".txt"; }

    const std::map<std::string, Spline*>& splines() const { return splines_; }

  private:
    SplineManager() = default;
    std::map<std::string, Spline*> splines_;
    std::string directory_ = "data/splines/";
};

} // namespace democore
