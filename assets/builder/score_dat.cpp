// data/score.dat: the ranking a fresh installation starts with, written by the game's own code.
// The file is the player's once it is there: a rebuild writes it only where the game would find
// none, and never touches one it finds (bytes and times stay as they were).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include "assets/builder/generator.h"
#include "game/services/ranking.h"
#include "platform/files.h"

namespace {

namespace fs = std::filesystem;

// Why the game could not read the regular file at `path`, or nothing when it can. Opened and read
// as the game opens it: its mode alone does not say (root reads a file of mode 000).
std::string WhyUnreadable(const std::string& path) {
    FILE* file = plat::OpenRegularFile(path);
    if (!file) return std::strerror(errno);
    char byte;
    const bool failed = std::fread(&byte, 1, 1, file) == 0 && std::ferror(file);
    std::fclose(file);
    return failed ? std::strerror(EIO) : "";
}

void BuildScoreDat(const assets::BuildContext& ctx) {
    const fs::path dir = ctx.outDir / "data";
    fs::create_directories(dir);
    // Looked up as the game looks it up, so that a player's "Score.dat" is not hidden behind a
    // fresh default under the exact name.
    const std::string path = plat::ResolvePath((dir / "score.dat").string());
    std::error_code failed;
    const fs::file_status found = fs::symlink_status(path, failed);
    if (fs::exists(found)) {
        // A folder, a link to nothing, a device or a file the game may not open is not ours to
        // replace on a guess; the game cannot read it, so say so.
        if (!fs::is_regular_file(fs::status(path, failed))) {
            std::fprintf(stderr, "vumi-assets: %s is not a file the game can read; left as it is\n",
                         path.c_str());
        } else if (const std::string why = WhyUnreadable(path); !why.empty()) {
            std::fprintf(stderr, "vumi-assets: %s is not a file the game can read (%s); left as it is\n",
                         path.c_str(), why.c_str());
        }
        return;
    }
    if (failed && failed != std::errc::no_such_file_or_directory)
        throw std::runtime_error("cannot look at " + path + ": " + failed.message());
    VumiRanking ranking(nullptr, 128);
    ranking.SetDefaults();
    if (!ranking.Save(path.c_str())) throw std::runtime_error("cannot write " + path);
}

}  // namespace

VUMI_GENERATOR("60-score", BuildScoreDat);
