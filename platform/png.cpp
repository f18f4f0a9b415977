/*
 * Builds a palette PNG in memory and hands the finished bytes to ReplaceFile. EncodePng8 lays out
 * signature, header, palette, one compressed data chunk and end marker in that order, each chunk
 * framed by PutChunk. An empty result stands for failure.
 */
#include "platform/png.h"

#include <zlib.h>

#include <cerrno>

#include "platform/files.h"

namespace plat {

namespace {

// Highest byte first, as PNG stores its integers: 0x01020304 is appended as 01 02 03 04.
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

void PutChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    PutBe32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and the data but not
    // the length.
    size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uLong crc = crc32(0, out.data() + typeAt, static_cast<uInt>(4 + data.size()));
    PutBe32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> EncodePng8(const uint8_t* pixels, int width, int height, int pitch,
                                const Rgb palette[256]) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (width <= 0 || height <= 0) return {};

    std::vector<uint8_t> ihdr;
    PutBe32(ihdr, static_cast<uint32_t>(width));
    PutBe32(ihdr, static_cast<uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, 3, 0, 0, 0});  // 8 bits, palette colour, deflate, no filter, no interlace
    PutChunk(out, "IHDR", ihdr);

    std::vector<uint8_t> plte;
    for (int i = 0; i < 256; ++i) plte.insert(plte.end(), {palette[i].r, palette[i].g, palette[i].b});
    PutChunk(out, "PLTE", plte);

    std::vector<uint8_t> raw;
    // One byte more than the width for each row, for the filter type in front of it.
    raw.reserve(static_cast<size_t>(height) * (width + 1));
    for (int y = 0; y < height; ++y) {
        raw.push_back(0);  // filter type none
        // Only width bytes are copied, so padding up to pitch stays out of the image.
        const uint8_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
        raw.insert(raw.end(), row, row + width);
    }
    // The worst-case size, so the output always has room; compress2 then sets packedSize to the
    // bytes really used, and the buffer is cut to that before it becomes a chunk.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK)
        return {};
    packed.resize(packedSize);
    PutChunk(out, "IDAT", packed);
    PutChunk(out, "IEND", {});
    return out;
}

bool WritePng8(const std::string& path, const uint8_t* pixels, int width, int height, int pitch,
               const Rgb palette[256]) {
    std::vector<uint8_t> bytes = EncodePng8(pixels, width, height, pitch, palette);
    if (bytes.empty()) {
        errno = ENOMEM;  // only the compressor's buffers can fail
        return false;
    }
    // A picture can always be made again: it needs no flush to the disk, only to be whole.
    return ReplaceFile(path, bytes.data(), bytes.size(), {}, Flush::No) == ReplaceResult::Replaced;
}

}  // namespace plat
