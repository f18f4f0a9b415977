/*
 * Loads tab-separated tables into archive and entry records, and stops with the file name and line
 * at the first malformed row. LoadCatalogue reads the list of archives and has ReadEntries fill
 * each one from its own table, which needs the archive's number range set beforehand.
 * LoadSharedNames reads a smaller table with the same row helpers. Options are stored as text and
 * converted when a caller asks, so a bad number in one shows up at that point and not while
 * loading.
 */
#include "assets/builder/art_catalogue.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace assets::art {

namespace {

// Empty fields between tabs are kept, but one after a final tab is dropped: "a", tab, tab, "b"
// gives three fields, while "a", tab gives one. The field counts checked by the callers rely on
// this.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

int ParseInt(const std::string& text, const std::string& where) {
    size_t used = 0;
    int v = 0;
    try {
        v = std::stoi(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    // stoi stops quietly at the first character it cannot use, so the consumed length is compared
    // too: "12x" uses 2 of 3 characters and is refused. Values too large for an int end up here as
    // well, through the catch.
    if (used == 0 || used != text.size()) throw std::runtime_error(where + ": not a number: " + text);
    return v;
}

// Blank and comment lines are kept, so that row index + 1 is the line number in the file. Callers
// skip them afterwards.
std::vector<std::string> ReadRows(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file) throw std::runtime_error("cannot read " + path.string());
    std::vector<std::string> rows;
    std::string line;
    while (std::getline(file, line)) rows.push_back(line);
    return rows;
}

bool Skipped(const std::string& line) {
    return line.empty() || line[0] == '#';
}

// A row's name: well formed and not yet used by an earlier row of the same table.
std::string CheckedName(const std::string& name, const std::vector<CatalogueEntry>& earlier,
                        const std::string& where) {
    if (!IsPatternName(name)) throw std::runtime_error(where + ": not a pattern name: " + name);
    // Only the entries handed in are searched, so tables loaded separately may use the same name.
    for (const CatalogueEntry& other : earlier)
        if (other.name == name)
            throw std::runtime_error(where + ": name " + name + " already names line " +
                                     std::to_string(other.line));
    return name;
}

void ReadEntries(const std::filesystem::path& path, ArchiveCatalogue& archive) {
    const auto rows = ReadRows(path);
    // One flag per number of the archive, indexed by number minus archive.first. LoadCatalogue has
    // already made sure that count is at least 1.
    std::vector<bool> taken(static_cast<size_t>(archive.count), false);
    for (size_t i = 0; i < rows.size(); ++i) {
        if (Skipped(rows[i])) continue;
        const std::string where = path.filename().string() + ":" + std::to_string(i + 1);
        const auto f = SplitTabs(rows[i]);
        if (f.size() < 6)
            throw std::runtime_error(where + ": expected first, last, size, style, colour, options");
        CatalogueEntry e;
        e.line = static_cast<int>(i + 1);
        e.first = ParseInt(f[0], where);
        // A "-" in the second column means the row covers a single number.
        e.last = f[1] == "-" ? e.first : ParseInt(f[1], where);
        const size_t x = f[2].find('x');
        if (x == std::string::npos) throw std::runtime_error(where + ": size must be WxH");
        // Splits at the first x, so "32x16" gives 32 and 16, while "32x16x8" fails because "16x8"
        // is not a number.
        e.width = ParseInt(f[2].substr(0, x), where);
        e.height = ParseInt(f[2].substr(x + 1), where);
        e.style = f[3];
        e.colour = f[4];
        if (f[5] != "-") {
            std::istringstream opts(f[5]);
            std::string kv;
            while (std::getline(opts, kv, ';')) {
                const size_t eq = kv.find('=');
                if (eq == std::string::npos) throw std::runtime_error(where + ": option without '=': " + kv);
                // Splits at the first '=', so a value may contain further ones. A key given twice
                // keeps its last value.
                e.options[kv.substr(0, eq)] = kv.substr(eq + 1);
            }
        }
        // The description and the name are optional trailing columns.
        if (f.size() > 6) e.what = f[6];
        if (f.size() > 7 && f[7] != "-") e.name = CheckedName(f[7], archive.entries, where);
        if (e.width < 1 || e.height < 1 || e.width > 1024 || e.height > 1024)
            throw std::runtime_error(where + ": size out of range");
        // Has to come before the loop below, which uses these numbers to index the flags. An
        // archive with first 100 and count 50 accepts 100 to 149.
        if (e.first < archive.first || e.last < e.first || e.last >= archive.first + archive.count)
            throw std::runtime_error(where + ": numbers outside the archive");
        for (int n = e.first; n <= e.last; ++n) {
            if (taken[n - archive.first])
                throw std::runtime_error(where + ": number " + std::to_string(n) + " listed twice");
            taken[n - archive.first] = true;
        }
        // Added last, so that the name check above compares the row with earlier rows and not with
        // itself.
        archive.entries.push_back(std::move(e));
    }
}

}  // namespace

// Unlike ReadEntries, this requires a name in every row it reads, so "-" is refused there, and it
// does not check whether ranges overlap.
std::vector<CatalogueEntry> LoadSharedNames(const std::filesystem::path& table) {
    const auto rows = ReadRows(table);
    std::vector<CatalogueEntry> names;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (Skipped(rows[i])) continue;
        const std::string where = table.filename().string() + ":" + std::to_string(i + 1);
        const auto f = SplitTabs(rows[i]);
        if (f.size() < 4) throw std::runtime_error(where + ": expected first, last, name, what");
        CatalogueEntry e;
        e.line = static_cast<int>(i + 1);
        e.first = ParseInt(f[0], where);
        e.last = f[1] == "-" ? e.first : ParseInt(f[1], where);
        if (e.last < e.first) throw std::runtime_error(where + ": last number before the first");
        e.name = CheckedName(f[2], names, where);
        e.what = f[3];
        names.push_back(std::move(e));
    }
    return names;
}

bool IsPatternName(const std::string& text) {
    // The shortest name accepted has five characters, such as kPatA; kPata fails on the capital.
    // The cast is needed because the character functions are undefined for negative char values.
    if (text.size() < 5 || text.compare(0, 4, "kPat") != 0 ||
        !std::isupper(static_cast<unsigned char>(text[4])))
        return false;
    for (const char c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string CatalogueEntry::Option(const std::string& key, const std::string& fallback) const {
    const auto it = options.find(key);
    return it == options.end() ? fallback : it->second;
}

// The fallback covers a missing key only; a key that is present with an empty value throws. stof
// needs just a leading number, so "3px" reads as 3.
float CatalogueEntry::Number(const std::string& key, float fallback) const {
    const auto it = options.find(key);
    if (it == options.end()) return fallback;
    try {
        return std::stof(it->second);
    } catch (const std::exception&) {
        throw std::runtime_error("catalogue line " + std::to_string(line) + ": option " + key +
                                 " is not a number");
    }
}

std::string CatalogueEntry::ListItem(const std::string& key, int i) const {
    const std::string list = Option(key);
    std::vector<std::string> items;
    std::istringstream in(list);
    std::string item;
    while (std::getline(in, item, '|')) items.push_back(item);
    if (items.empty()) return "";
    // For "1|0.5|0", item 1 is "0.5" and item 7 is "0", so the last value carries on for later
    // frames. The index must not be negative. A missing or empty option returned "" above.
    return items[static_cast<size_t>(std::min<int>(i, static_cast<int>(items.size()) - 1))];
}

std::vector<ArchiveCatalogue> LoadCatalogue(const std::filesystem::path& assetsDir) {
    const auto dir = assetsDir / "patterns";
    std::vector<ArchiveCatalogue> archives;
    const auto rows = ReadRows(dir / "archives.tsv");
    for (size_t i = 0; i < rows.size(); ++i) {
        if (Skipped(rows[i])) continue;
        const std::string where = "archives.tsv:" + std::to_string(i + 1);
        const auto f = SplitTabs(rows[i]);
        if (f.size() < 4) throw std::runtime_error(where + ": expected file, first, count, table");
        ArchiveCatalogue a;
        a.file = f[0];
        a.table = f[3];
        a.first = ParseInt(f[1], where);
        a.count = ParseInt(f[2], where);
        // Must run before ReadEntries, which sizes its flags by count. Pattern numbers stay below
        // 2048. Ranges of different archives are not compared, so two of them may cover the same
        // numbers.
        if (a.first < 0 || a.count < 1 || a.first + a.count > 2048)
            throw std::runtime_error(where + ": range outside the pattern table");
        ReadEntries(dir / f[3], a);
        archives.push_back(std::move(a));
    }
    return archives;
}

}  // namespace assets::art
