// libFuzzer target: any bytes as a wave file; the RIFF parser must stay inside them.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "orlix/wave.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A copy of exactly the input's size, so reading one byte past it is caught.
    std::unique_ptr<uint8_t[]> image(new uint8_t[size ? size : 1]);
    if (size) std::memcpy(image.get(), data, size);
    RiffChunks chunks;
    if (!FindRiffChunks(image.get(), size, &chunks)) return 0;
    const uint8_t* begin = image.get();
    const uint8_t* end = begin + size;
    if (chunks.format < begin || chunks.format + chunks.formatSize > end || chunks.formatSize < 14)
        std::abort();
    if (chunks.data < begin || chunks.data + chunks.dataSize > end) std::abort();
    // The format fields come from inside the chunk as well.
    plat::WaveFormat format = ReadWaveFormat(chunks.format, chunks.formatSize);
    (void)format;
    return 0;
}
