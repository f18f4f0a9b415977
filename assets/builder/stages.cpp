// data/StageN.ves: the stage schedules are authored text, shipped byte for byte (the ranking
// compares the first one's digest with the one built into the game).
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "assets/builder/generator.h"

namespace {

void BuildStages(const assets::BuildContext& ctx) {
    const std::filesystem::path from = ctx.sourceDir / "stages";
    const std::filesystem::path dir = ctx.outDir / "data";
    std::filesystem::create_directories(dir);
    if (!std::filesystem::is_directory(from)) return;
    for (const auto& entry : std::filesystem::directory_iterator(from)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".ves") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes(entry.file_size());
        in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!in) throw std::runtime_error("cannot read " + entry.path().string());
        assets::WriteGameFile(dir / entry.path().filename(), bytes);
    }
}

}  // namespace

VUMI_GENERATOR("55-stages", BuildStages);
