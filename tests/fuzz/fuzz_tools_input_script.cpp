// libFuzzer target: any bytes as the headless runner's --input file; what the parser accepts
// becomes a key script that the headless back end loads and plays through in time order.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/headless/headless.h"
#include "tools/run_options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool selected = (plat::SelectBackend(plat::BackendKind::Headless), true);
    (void)selected;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<FrameKey> keys;
    std::string error;
    if (!ParseInputScript(text, &keys, &error)) {
        if (error.empty()) std::abort();  // a refusal says which line
        // ... in printable ASCII only, whatever bytes the line held, so it cannot drive a terminal.
        for (const char c : error)
            if (c < 0x20 || c > 0x7E) std::abort();
        return 0;
    }
    // A text taken holds no control byte but tabs and line ends, a CR only before a line end.
    for (size_t i = 0; i < size; ++i) {
        const uint8_t c = data[i];
        const bool lineEnd = c == '\n' || (c == '\r' && (i + 1 == size || data[i + 1] == '\n'));
        if ((c < 0x20 && c != '\t' && !lineEnd) || c == 0x7F) std::abort();
    }
    for (const FrameKey& k : keys) {
        if (k.frame < 1 || k.frame > kRunMaxFrames || k.key.empty()) std::abort();
    }
    // The runner's first frame may start anywhere on the wrapping clock.
    const uint32_t start = size >= 4 ? static_cast<uint32_t>(data[0] | data[1] << 8 | data[2] << 16) << 8 : 0;
    plat::headless::ClearKeyScript();
    plat::headless::SetTime(start);
    // Every key the parser takes is one the back end plays: a refusal here would throw the whole
    // script away once the run had started.
    if (!plat::headless::LoadKeyScript(KeyScriptFor(keys, start), &error)) std::abort();
    // Every event lies ahead of the start, in time order, within half the clock's range.
    uint32_t at = 0, last = 0;
    for (size_t steps = 0; plat::headless::NextScriptTime(&at); ++steps) {
        const uint32_t ahead = at - start;
        if (ahead < last || ahead >= 0x80000000u || steps > keys.size()) std::abort();
        plat::headless::SetTime(at);
        plat::headless::RunDueScript();
        last = ahead;
    }
    plat::headless::ClearKeyScript();
    return 0;
}
