// data/score.dat: the ranking a fresh installation starts with, written by the game's own code.
#include <filesystem>
#include <stdexcept>

#include "assets/builder/generator.h"
#include "game/services/ranking.h"

namespace {

void BuildScoreDat(const assets::BuildContext& ctx) {
    const std::filesystem::path dir = ctx.outDir / "data";
    std::filesystem::create_directories(dir);
    VumiRanking ranking(nullptr, 128);
    ranking.SetDefaults();
    const std::string path = (dir / "score.dat").string();
    if (!ranking.Save(path.c_str())) throw std::runtime_error("cannot write " + path);
}

}  // namespace

VUMI_GENERATOR("60-score", BuildScoreDat);
