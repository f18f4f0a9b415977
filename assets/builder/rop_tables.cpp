// The blend tables of rop/, computed against the shared screen palette with the library's
// own builders, so that what the game blends matches the colours the art was quantised to.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "assets/builder/generator.h"
#include "assets/builder/palette.h"
#include "orlix/rop.h"

namespace assets {
namespace {

struct RopDeleter {
    void operator()(uint8_t* rop) const { DeleteRop(rop); }
};
using RopPtr = std::unique_ptr<uint8_t, RopDeleter>;

// Nearest palette index to a grey level, by the library's own search.
int NearestGrey(const std::vector<uint8_t>& palette, const ColorMatchIndex& index, int level) {
    uint8_t colours[4] = {static_cast<uint8_t>(level), static_cast<uint8_t>(level),
                          static_cast<uint8_t>(level), 0};
    uint8_t out[1] = {};
    OrlixColorMatch(out, 0, 0, palette.data(), &index, colours, 0);
    return out[0];
}

void BuildRopTables(const BuildContext& ctx) {
    const std::vector<uint8_t> palette = PaletteToBgrx(LoadPalette(ctx.sourceDir));
    const auto dir = ctx.outDir / "rop";
    std::filesystem::create_directories(dir);

    RopPtr rop(CreateRop());
    if (!rop) throw std::runtime_error("out of memory for a blend table");

    // 10 % to 90 %: the source laid over the screen, for fades and dims.
    for (int percent = 10; percent <= 90; percent += 10) {
        RopInit(rop.get());
        TranslucentRop(palette.data(), rop.get(), 0, 255, percent);
        WriteGameFile(dir / (std::to_string(percent) + ".ROP"), rop.get(), kRopSize);
    }
    // 10 % to 120 %: light added to the screen, for glows and fade-ins.
    for (int percent = 10; percent <= 120; percent += 10) {
        RopInit(rop.get());
        AdditiveRop(palette.data(), rop.get(), 0, 255, percent);
        WriteGameFile(dir / (std::to_string(percent) + "A.ROP"), rop.get(), kRopSize);
    }

    // Silhouettes: each source colour replaced by its brightness between two greys, whatever
    // it is drawn over. The ship blinks between the dark and light ones while it cannot be hit.
    ColorMatchIndex index;
    OrlixColorMatchInit(palette.data(), &index);
    const int black = NearestGrey(palette, index, 0);
    const int dark = NearestGrey(palette, index, 80);
    const int light = NearestGrey(palette, index, 176);
    const int white = NearestGrey(palette, index, 255);
    struct Silhouette {
        const char* name;
        int dark, light;
    };
    const Silhouette silhouettes[] = {
        {"BLACK.ROP", black, dark},
        {"DARKGRAY.ROP", black, light},
        {"LIGHTGRAY.ROP", dark, white},
        {"WHITE.ROP", light, white},
    };
    for (const auto& s : silhouettes) {
        RopInit(rop.get());
        GrayScaleRop(palette.data(), rop.get(), 0, 255, s.dark, s.light);
        WriteGameFile(dir / s.name, rop.get(), kRopSize);
    }
}

}  // namespace

VUMI_GENERATOR("30-rop", BuildRopTables);

}  // namespace assets
