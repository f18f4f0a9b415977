// libFuzzer target: any bytes as data/score.dat must load without harm and save back consistently.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "game/services/ranking.h"
#include "tests/temp_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const vumi_test::TempFile file(data, size, "vumi-fuzz-ranking");
    const vumi_test::TempFolder folder("vumi-fuzz-ranking");
    if (file.Path().empty() || folder.Path().empty()) return 0;
    const std::string& in = file.Path();
    const std::string out = (folder / "out.dat").string();

    VumiRanking ranking(nullptr, 128);
    if (!ranking.Load(in.c_str())) std::abort();  // the file exists: Load must take it
    if (ranking.count < 0 || ranking.count > ranking.capacity) std::abort();
    if (!ranking.Save(out.c_str())) return 0;

    // What was read survives a save and a second load unchanged.
    VumiRanking again(nullptr, 128);
    if (!again.Load(out.c_str()) || again.count != ranking.count || again.Serialize() != ranking.Serialize())
        std::abort();
    return 0;
}
