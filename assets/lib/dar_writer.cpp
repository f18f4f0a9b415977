// Writes .dar pattern archives: a 1,036-byte header with the shared colours, then each pattern's
// header and its run-length rows, bottom row first.
#include "assets/lib/dar_writer.h"

#include <cstring>

#include "assets/lib/data_file.h"

namespace {

// Low byte first on every host. Bits above the low 16 are dropped, which Put32 relies on to split
// its value in two.
void Put16(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(static_cast<uint8_t>(v));
    out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
    Put16(out, v);
    Put16(out, v >> 16);
}

}  // namespace

// Works in two passes: each row is built in a buffer of its own, because the stride is known only
// once the longest row is, and then all are copied out at that spacing. Earlier contents of `out`
// are replaced.
int DarPackRows(const DarPattern& pattern, std::vector<uint8_t>* out) {
    // A depth below 8 divides to 0 and is raised to one byte a pixel.
    const int b = pattern.bitsPerPixel / 8 > 0 ? pattern.bitsPerPixel / 8 : 1;
    const int width = pattern.width, height = pattern.height;
    const size_t rowBytes = static_cast<size_t>(width) * b;
    auto pixel = [&](int x, int yTop) {
        const uint8_t* p = pattern.pixels.data() + yTop * rowBytes + x * b;
        return b == 2 ? p[0] | (p[1] << 8) : p[0];
    };
    // Only one- and two-byte pixels are packed; an opaque pattern is always in the plain form.
    bool packed = pattern.transparent >= 0 && b <= 2;
    // A picture without a single transparent pixel gains nothing from runs, so it falls back to
    // the plain form.
    if (packed) {
        bool any = false;
        for (int y = 0; y < height && !any; ++y)
            for (int x = 0; x < width && !any; ++x) any = pixel(x, y) == pattern.transparent;
        packed = any;
    }
    std::vector<std::vector<uint8_t>> rows(height);
    // Four bytes for the leading word plus the pixels, rounded up to a multiple of 4: 5 pixel
    // bytes give (5 + 7) & ~3 = 12.
    size_t stride = (rowBytes + 7) & ~static_cast<size_t>(3);
    if (packed) stride = 0;
    for (int r = 0; r < height; ++r) {
        const int yTop = height - 1 - r;  // stored rows are bottom row first
        std::vector<uint8_t>& row = rows[r];
        if (!packed) {
            // The same word as in a packed row: skip 0 in the low half, the whole row as one run
            // in the high half.
            Put32(&row, static_cast<uint32_t>(rowBytes) << 16);
            const uint8_t* p = pattern.pixels.data() + yTop * rowBytes;
            row.insert(row.end(), p, p + rowBytes);
            continue;
        }
        int x = 0;
        for (;;) {
            // With 0 transparent, the one-byte row 0 0 5 6 7 0 becomes skip 2, run 3, the bytes 5
            // 6 7 and one pad byte, then skip 1, run 0: 12 bytes in all.
            int skipStart = x;
            while (x < width && pixel(x, yTop) == pattern.transparent) ++x;
            int start = x;
            while (x < width && pixel(x, yTop) != pattern.transparent) ++x;
            uint32_t run = static_cast<uint32_t>(x - start) * b;
            Put32(&row, static_cast<uint32_t>(start - skipStart) * b | (run << 16));
            const uint8_t* p = pattern.pixels.data() + yTop * rowBytes + start * b;
            row.insert(row.end(), p, p + run);
            while (row.size() % 4) row.push_back(0);
            // Tested after the word is written, so even a fully transparent row holds one word,
            // and a row ending in an opaque pixel gets no empty run after it.
            if (x >= width) break;
        }
        if (row.size() > stride) stride = row.size();
    }
    out->clear();
    // The zero fill pads rows shorter than the stride.
    out->resize(stride * height, 0);
    for (int r = 0; r < height; ++r) std::memcpy(out->data() + r * stride, rows[r].data(), rows[r].size());
    return static_cast<int>(stride);
}

std::vector<uint8_t> DarBuild(const std::vector<DarPattern>& patterns, const uint8_t* colours,
                              const DarWriteOptions& options) {
    std::vector<uint8_t> out = {'D', 'A', 'R', ':', '8'};
    out.push_back(static_cast<uint8_t>(options.version));
    Put16(&out, static_cast<uint32_t>(patterns.size()));
    Put32(&out, 4);
    // Without colours the table is still written, as zeros, so the first pattern starts at the
    // same offset.
    if (colours)
        out.insert(out.end(), colours, colours + 1024);
    else
        out.resize(out.size() + 1024, 0);
    std::vector<uint8_t> rows;
    for (const DarPattern& p : patterns) {
        // Packed before the header is put together, since the header holds the stride.
        const int stride = DarPackRows(p, &rows);
        std::vector<uint8_t> h;
        Put16(&h, static_cast<uint32_t>(p.width));
        Put16(&h, static_cast<uint32_t>(p.height));
        Put16(&h, static_cast<uint32_t>(stride));
        // Opaque, -1, is stored as 0xFFFF.
        Put16(&h, static_cast<uint32_t>(static_cast<int16_t>(p.transparent)));
        if (options.version == 1) {
            const int length = options.headerLength;
            Put16(&h, static_cast<uint32_t>(static_cast<int16_t>(p.hotX)));
            Put16(&h, static_cast<uint32_t>(static_cast<int16_t>(p.hotY)));
            Put16(&h, static_cast<uint32_t>(p.visibleHeight < 0 ? p.height : p.visibleHeight));
            if (length != 14) {
                // For the name "ab" n is 4: two letters, the zero and the bits byte. The full
                // header is then 22 bytes, n + 18.
                const size_t n = p.name.size() + 2;  // the byte after the name's end holds the bits
                h.push_back(static_cast<uint8_t>(n));
                h.insert(h.end(), p.name.begin(), p.name.end());
                h.push_back(0);
                if (length != 16) {
                    h.push_back(static_cast<uint8_t>(p.bitsPerPixel));
                    h.push_back(0);
                    h.push_back(0);
                    h.push_back(0);
                }
            }
            // Goes straight to `out` once `h` is complete, so the length does not count its own
            // two bytes.
            Put16(&out, static_cast<uint32_t>(h.size()));
        }
        out.insert(out.end(), h.begin(), h.end());
        out.insert(out.end(), rows.begin(), rows.end());
    }
    return out;
}

bool DarWriteFile(const std::string& path, const std::vector<DarPattern>& patterns, const uint8_t* colours,
                  const DarWriteOptions& options) {
    const std::vector<uint8_t> image = DarBuild(patterns, colours, options);
    // An empty string means written; the reason for a failure is dropped here.
    return WriteDataFile(path, image.data(), image.size()).empty();
}
