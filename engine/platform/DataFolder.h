#pragma once
// Where the run-time data tree is found. Every loader opens "data/..." relative to the
// working directory; a program started from elsewhere (a desktop launcher, another
// folder) still finds the data/ that is shipped beside it.

#include <string>

namespace democore {

// The folder holding the running program (symbolic links resolved); empty when unknown.
std::string programFolder();

// Keeps the working directory when it has a data/ folder. Otherwise, when the program's
// own folder has one, makes that folder the working directory and logs one line naming
// it. The log itself stays where it was opened. True when a data/ folder is in reach.
bool useDataBesideProgram();

// The same decision for a given working folder and program folder: the folder to make
// current, empty to stay. Exposed for tests.
std::string dataFolderToUse(const std::string& workingFolder, const std::string& programFolder);

} // namespace democore
