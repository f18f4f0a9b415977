// data/StageN.ves: the stage schedules are authored text, shipped byte for byte (the ranking
// compares the first one's digest with the one built into the game).
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "assets/builder/generator.h"

namespace {

void BuildStages(const assets::BuildContext& ctx) {
    const std::filesystem::path from = ctx.sourceDir / "stages";
    const std::filesystem::path dir = ctx.outDir / "data";
    std::filesystem::create_directories(dir);
    if (!std::filesystem::is_directory(from)) return;
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".ves") continue;
        std::error_code error;
        std::filesystem::copy_file(entry.path(), dir / entry.path().filename(),
                                   std::filesystem::copy_options::overwrite_existing, error);
        if (error) throw std::runtime_error("cannot copy " + entry.path().string() + ": " + error.message());
    }
}

}  // namespace

VUMI_GENERATOR("55-stages", BuildStages);
