#pragma once
// The names of temporaries and the sweep of those their writers left (files_sweep.cpp).
#include <string>

namespace plat::files {

// The template (for mkostemps) of a temporary's name for `target`: ".#NAME.XXXXXX" beside it.
std::string TemporaryTemplate(const std::string& target);
// Removes the temporaries of `target` that a writer killed before its rename left, and only those.
void SweepLeftovers(const std::string& target);

}  // namespace plat::files
