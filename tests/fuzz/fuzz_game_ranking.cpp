// libFuzzer target: any bytes as data/score.dat must load without harm and save back consistently.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/ranking.h"

namespace {

std::string TempPath(const char* what) {
    return "/tmp/vumi_fuzz_ranking_" + std::to_string(getpid()) + "_" + what;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string in = TempPath("in.dat");
    static const std::string out = TempPath("out.dat");
    FILE* f = std::fopen(in.c_str(), "wb");
    if (f == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    VumiRanking ranking(nullptr, 128);
    if (!ranking.Load(in.c_str())) std::abort();  // the file exists: Load must take it
    if (ranking.count < 0 || ranking.count > ranking.capacity) std::abort();
    if (!ranking.Save(out.c_str())) return 0;

    // What was read survives a save and a second load unchanged.
    VumiRanking again(nullptr, 128);
    if (!again.Load(out.c_str()) || again.count != ranking.count || again.Serialize() != ranking.Serialize())
        std::abort();
    std::remove(in.c_str());
    std::remove(out.c_str());
    return 0;
}
