// ROP files as the game reads them: a table is accepted only at its exact size, then drawn through.
#include <cstdint>
#include <cstring>
#include <vector>

#include "orlix/blit.h"
#include "orlix/pattern_pixels.h"
#include "orlix/rop.h"
#include "orlix/rotate.h"
#include "platform/backend.h"
#include "platform/message_box.h"

// Draws one fixed pattern through whatever table the input yields, plain and rotated. The table
// and pattern are static, made on the first call and reused by later ones.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::SelectBackend(plat::BackendKind::Headless);
    plat::ClearMessageBoxLog();
    static uint8_t* rop = CreateRop();
    static int pattern = [] {
        SurfaceInfo s;
        int n = PatAlloc(&s, 0, 16, 16, nullptr, 0, 3);
        // Each of the 256 pixels gets its own value, from 0 at (0, 0) to 15 * 16 + 15 = 255 at
        // (15, 15).
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) *s.At(x, y) = static_cast<uint8_t>(x * 16 + y);
        PatReleaseSurface(&s, n);
        return n;
    }();
    // Resets the shared table, so that a refused input is not drawn with entries left by an
    // earlier one.
    RopInit(rop);
    const int ok = ReadRopFromMemory(rop, data, size);
    std::vector<uint8_t> canvas(48 * 48);
    // Since 7 is odd, each run of 256 bytes holds every destination value once.
    for (size_t i = 0; i < canvas.size(); ++i) canvas[i] = static_cast<uint8_t>(i * 7);
    SurfaceInfo info;
    info.width = info.height = 48;
    info.bits = canvas.data();
    info.pitch = 48;
    info.clipRight = info.clipBottom = 48;
    info.bytesPerPixel = 1;
    DrawPatternInfo(info, 5, 5, pattern, 256, BlitRop, rop);
    // data[0] is read only after the table was accepted, because an empty input has no first byte.
    RotateDrawRopInfo(info, 24, 24, pattern, 8, 8, ok ? data[0] : 5, 256, rop);
    // The first 256 bytes also serve as a translation table.
    if (size >= 256) {
        DrawPatternInfo(info, 20, 0, pattern, 256, BlitSrcMap, data);
        DrawPatternInfo(info, 0, 20, pattern, 512, BlitDstMapScaled, data);
    }
    return 0;
}
