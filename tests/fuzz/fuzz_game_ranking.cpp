// libFuzzer target: any bytes as data/score.dat must load without harm and save back consistently.
// The full table (128 records) is the seed that reaches every record: run with -max_len=4096.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "game/services/ranking.h"
#include "tests/fuzz/no_disk_flush.h"
#include "tests/support/temp_files.h"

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

    // A finished run taken into whatever table was read (a full one loses its lowest record), and
    // the statistics' achievements: the table stays within its capacity.
    RankingRecord run{};
    if (size >= 16) std::memcpy(&run, data + size - 16, sizeof run);
    const int32_t before = again.count;
    const bool ranked = again.Insert(run);
    if (again.count < before || again.count > again.capacity || (!ranked && again.count != before))
        std::abort();
    again.UpdateAchievements(static_cast<int32_t>(size % 101), static_cast<int32_t>(size % 103));
    if (again.CountAchievements() < 0 || again.CountAchievements() > 26) std::abort();
    return 0;
}
