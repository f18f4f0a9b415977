// Pattern archives as the store reads them from disk: register, then draw every pattern.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "orlix/blit.h"
#include "orlix/flag_draw.h"
#include "orlix/pattern.h"
#include "orlix/pattern_pixels.h"
#include "orlix/rotate.h"
#include "platform/backend.h"
#include "platform/message_box.h"

// Copies the input into a heap block, registers it as patterns from 0 up and puts each of the
// first 64 through plain, scaled, record-driven and rotated drawing, then a surface get and
// release, on a 64 x 48 canvas.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    plat::SelectBackend(plat::BackendKind::Headless);
    plat::ClearMessageBoxLog();
    auto* image = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(image, data, size);
    const int n = RegisterDarImage(0, kPatternLimit, kSourceArchiveFile, image, size);
    // The block is freed here only when nothing was registered; otherwise the store keeps it until
    // PatFreeFrom.
    if (n < 1) {
        std::free(image);
        return 0;
    }
    std::vector<uint8_t> canvas(64 * 48, 0);
    SurfaceInfo info;
    info.width = 64;
    info.height = 48;
    info.bits = canvas.data();
    info.pitch = 64;
    info.clipRight = 64;
    info.clipBottom = 48;
    info.bytesPerPixel = 1;
    for (int i = 0; i < n && i < 64; ++i) {
        DrawPatternInfo(info, 10, 10, i, 256, BlitCopy, nullptr);
        // Starting at x = -3 and y = 40 makes the pattern cross the left edge, and the bottom one
        // if it is drawn taller than 8 rows.
        DrawPatternInfo(info, -3, 40, i, 300, BlitCopyScaledMirror, nullptr);
        PatDrawRecord r;
        r.pattern = i;
        r.flags = (4 << 8) | kDrawFlip;
        r.period = 7;
        RenderPatternDefault(info, r);
        RotateDrawInfo(info, 30, 20, i, 3, 3, i * 37, 200);
        SurfaceInfo s;
        if (PatGetSurface(&s, i)) PatReleaseSurface(&s, i);
    }
    // The store outlives this call, so it is emptied for the next input to start again from
    // pattern 0.
    PatFreeFrom(0);
    return 0;
}
