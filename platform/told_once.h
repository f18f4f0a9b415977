#pragma once
// A data file that cannot be used is told on stderr once a run: the game tries such a file again
// and again (a piece at every repeat, a schedule at every play of its stage), and one line is
// enough to find it.
#include <string>

namespace plat {

// Writes line and a line end to stderr the first time this run that `file` is named; false, with
// nothing written, when that file has been told already.
bool TellOnce(const std::string& file, const std::string& line);

}  // namespace plat
