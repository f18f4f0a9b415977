// vumi-pattern-names ASSETS_DIR OUT_HEADER: writes the pattern-name header (game/patterns.h) from
// the catalogue, leaving the file untouched when its text would not change.
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>

#include "assets/names/pattern_names.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vumi-pattern-names ASSETS_DIR OUT_HEADER\n");
        return 2;
    }
    try {
        const std::filesystem::path assets = argv[1];
        const std::string text = assets::names::PatternNamesHeader(
            assets::art::LoadCatalogue(assets),
            assets::art::LoadSharedNames(assets / "patterns" / "enemies.tsv"));
        std::ostringstream old;
        if (std::ifstream in(argv[2], std::ios::binary); in) old << in.rdbuf();
        if (old.str() == text) return 0;
        // Written beside and renamed over, so a failed build never leaves half a header.
        const std::filesystem::path out = argv[2], part = out.string() + ".part";
        std::ofstream file(part, std::ios::binary | std::ios::trunc);
        file << text;
        if (!file.flush()) {
            std::fprintf(stderr, "vumi-pattern-names: cannot write %s\n", part.c_str());
            return 1;
        }
        file.close();
        std::filesystem::rename(part, out);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vumi-pattern-names: %s\n", e.what());
        return 1;
    }
    return 0;
}
