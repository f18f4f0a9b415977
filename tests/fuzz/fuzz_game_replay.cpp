// libFuzzer target: any bytes as a stage's demo replay; the stage opens it, takes its head and
// plays its pad words frame by frame, on a real game context of the headless back end.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "game/scenes/management.h"
#include "game/services/console.h"
#include "game/services/draw.h"
#include "game/services/random.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "platform/backend.h"
#include "settings/config.h"
#include "tests/support/temp_files.h"

namespace {

// The stage reads its demo by name from the working directory: a folder of the harness's own.
struct World {
    World() {
        plat::SelectBackend(plat::BackendKind::Headless);
        const vumi_test::WorkIn in(folder.Path());
        if (folder.Path().empty() || !in.Ok()) std::abort();
        std::filesystem::create_directories("data");
        g_config.sound = 0;
        g_config.difficult = 2;
        const VumiDifficultyRow& row = g_difficultyPresets[2];
        g_config.damage = row.damage;
        g_config.malthenWave = row.malthenWave;
        g_config.cube = row.cube;
        g_config.netDown = row.netDown;
        context = std::make_unique<VumiManagement>();
    }
    // The context may save the ranking as it goes: into the harness's folder too.
    ~World() {
        const vumi_test::WorkIn in(folder.Path());
        context.reset();
    }
    vumi_test::TempFolder folder{"vumi-fuzz-replay"};
    std::unique_ptr<VumiManagement> context;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    const vumi_test::WorkIn in(world.folder.Path());
    if (!in.Ok()) std::abort();
    const char* path = VumiStage::kReplayFiles[0];
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    g_console.Clear();
    RandomSeed(7);
    VumiManagement* context = world.context.get();
    context->player->Reset(12000, 20000);
    {
        VumiStage stage(0, context, kCodeOrigin, VumiStage::kReplayPlay);
        if (stage.player->type > 1) std::abort();  // the head names a real ship or no demo plays
        // Every pad word, and a few frames past the end of the file.
        const int64_t frames = std::min<int64_t>(static_cast<int64_t>(size / 2) + 4, 600);
        for (int64_t f = 0; f < frames; ++f) {
            const int32_t r = stage.Run(nullptr);
            context->draw->Discard();
            if (r != kStageGoesOn) break;
        }
    }
    std::remove(path);
    return 0;
}
