#pragma once
// Contact sheets: every pattern of an archive on one picture, each with its number, for people to look at.
#include <filesystem>
#include <vector>

#include "assets/builder/palette.h"
#include "assets/lib/dar_writer.h"

namespace assets::art {

// Returns false when the file cannot be written.
bool WriteContactSheet(const std::filesystem::path& path, int firstNumber,
                       const std::vector<DarPattern>& patterns, const PaletteDesign& palette);

}  // namespace assets::art
