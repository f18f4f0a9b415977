#pragma once
// The pattern catalogue: for every archive, which numbers hold what, at what size and in which style.
// Read from assets/patterns/archives.tsv and the per-archive tables it names.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace assets::art {

struct CatalogueEntry {
    int first = 0, last = 0;  // pattern numbers, inclusive
    int width = 0, height = 0;
    std::string style;
    std::string colour;                          // palette ramp name
    std::map<std::string, std::string> options;  // key=value pairs
    std::string what;                            // what the pattern shows, for people
    std::string name;                            // the code's name for it (kPat...), or empty
    int line = 0;

    std::string Option(const std::string& key, const std::string& fallback = "") const;
    float Number(const std::string& key, float fallback) const;
    // The i-th of a '|'-separated option list, or the last one when the list is shorter.
    std::string ListItem(const std::string& key, int i) const;
};

struct ArchiveCatalogue {
    std::string file;   // name under bmp/
    std::string table;  // its catalogue table, e.g. chaos.tsv
    int first = 0;      // number of its first pattern
    int count = 0;
    std::vector<CatalogueEntry> entries;  // in file order; a later entry never overlaps an earlier one
};

// Throws std::runtime_error naming the file and line of anything malformed or overlapping.
std::vector<ArchiveCatalogue> LoadCatalogue(const std::filesystem::path& assetsDir);

// The names-only table of numbers that shared code draws in whichever stage archive is loaded
// (rows: first, last, name, what): only first, last, name and what are filled in.
std::vector<CatalogueEntry> LoadSharedNames(const std::filesystem::path& table);

// Whether text can stand as a pattern's name in code: kPat followed by a capital and letters or digits.
bool IsPatternName(const std::string& text);

}  // namespace assets::art
