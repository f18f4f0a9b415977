// libFuzzer target: any bytes as a raster table file; loading it and drawing a picture through it,
// at offsets taken from the input, stays inside the table, the picture and the screen.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "game/services/custom_table.h"
#include "game/services/draw.h"
#include "orlix/orlix.h"
#include "orlix/pattern_pixels.h"
#include "platform/backend.h"
#include "tests/support/temp_files.h"

namespace {

constexpr int kPicture = 12;

struct World {
    World() {
        plat::SelectBackend(plat::BackendKind::Headless);
        if (folder.Path().empty()) std::abort();
        std::vector<uint8_t> palette(1024);
        SurfaceInfo info;
        const int n = PatAlloc(&info, kPicture, 240, 240, palette.data(), 0, -1);
        if (n < 0) std::abort();
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 240; ++x) *info.At(x, y) = static_cast<uint8_t>((x * 3 + y * 7) % 251);
        PatReleaseSurface(&info, n);
        OrlixInit(&screen);
        OrlixSize(&screen, 240, 240, -1, nullptr);
    }
    vumi_test::TempFolder folder{"vumi-fuzz-raster"};
    Orlix::ORLIX screen;
};

int32_t Le32(const uint8_t* p) {
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static World world;
    // The tables are named from the working directory: the harness works in a folder of its own.
    const vumi_test::WorkIn in(world.folder.Path());
    if (!in.Ok()) std::abort();
    const vumi_test::TempFile file(data, size, "table", world.folder.Path());
    if (file.Path().empty()) return 0;
    const std::string name = '/' + std::filesystem::path(file.Path()).filename().string();

    static VumiCustomTable tables;  // the identity tables; the input replaces one of them
    const int32_t n = static_cast<int32_t>(size % VumiCustomTable::kTables);
    if (!tables.LoadTable(n, name.c_str())) std::abort();  // the file exists
    const int32_t x = size >= 4 ? Le32(data) : 0;
    const int32_t y = size >= 8 ? Le32(data + 4) : 0;
    VumiDraw draw(16, &tables);
    draw.PutRaster(x, y, kPicture, 1, n);
    draw.PutRasterRop(y, x, kPicture, 3, 2, n);
    draw.Render(&world.screen);
    return 0;
}
