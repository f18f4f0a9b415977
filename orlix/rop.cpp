// ROP and translation tables and the nearest-colour search the builders share.
#include "orlix/rop.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "orlix/error.h"
#include "platform/files.h"

namespace {

// Fills ROP tables and 256-byte translation tables, and finds the palette indices that go into
// them. The plain builders write whole rows, one per source index, or one column, one per target
// index. The blending builders compute a list of wanted colours and pass it to OrlixColorMatch,
// which needs an index made by OrlixColorMatchInit from the same palette. Palette and colour lists
// use four bytes an entry: three channels, then a byte that can carry the index to start the
// search from. Builders change only their own rows or column, so calls can be layered and the
// later one wins.
int ClampByte(int v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Row ranges are byte values taken inclusively.
void ClampRange(int* first, int* last) {
    *first = ClampByte(*first);
    *last = ClampByte(*last);
}

// Builds one ROP row from a colour list through the hinted search.
void MatchRow(uint8_t* rop, int s, const uint8_t* palette, const ColorMatchIndex& index,
              const uint8_t* colours) {
    // The last argument makes the search start from the fourth byte of each wanted colour.
    OrlixColorMatch(rop + s * 256, 0, 255, palette, &index, colours, 1);
}

}  // namespace

// The caller owns the table and gives it back through DeleteRop; null means the allocation failed
// and was reported.
uint8_t* CreateRop() {
    auto* rop = static_cast<uint8_t*>(std::malloc(kRopSize));
    if (!rop) {
        OrlixError(kOrlixOutOfMemory, "CreateRop");
        return nullptr;
    }
    RopInit(rop);
    return rop;
}

void DeleteRop(uint8_t* rop) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "DeleteRop");
        return;
    }
    std::free(rop);
}

void RopInit(uint8_t* rop) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "RopInit");
        return;
    }
    // Row s holds s throughout, so the source replaces any target: row 5 is 256 bytes of 5.
    for (int s = 0; s < 256; ++s) std::memset(rop + s * 256, s, 256);
}

void RopFromTbl(uint8_t* rop, const uint8_t* table, int first, int last) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "RopFromTbl");
        return;
    }
    if (!table) {
        OrlixError(kOrlixBadHandle, "RopFromTbl");
        return;
    }
    // Clamping pulls a range that lies wholly outside to the nearest end: 300..400 becomes row 255
    // alone. A first above last changes nothing.
    ClampRange(&first, &last);
    for (int s = first; s <= last; ++s) std::memset(rop + s * 256, table[s], 256);
}

void TransparentRop(uint8_t* rop, int index) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "TransparentRop");
        return;
    }
    // A single index wraps where ranges clamp: 256 means 0 and -1 means 255.
    index &= 255;
    // Each byte of the row repeats the target index, so drawing this source leaves the target as
    // it was.
    for (int d = 0; d < 256; ++d) rop[index * 256 + d] = static_cast<uint8_t>(d);
}

void VisibleRop(uint8_t* rop, int index) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "VisibleRop");
        return;
    }
    index &= 255;
    // Puts the row back as RopInit made it, which undoes TransparentRop for this index.
    std::memset(rop + index * 256, index, 256);
}

void ForwardBackgroundRop(uint8_t* rop, int index) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "ForwardBackgroundRop");
        return;
    }
    index &= 255;
    // This writes a column: a target pixel of this index keeps it under every source. Row builders
    // called later overwrite it in their rows, so call this after them.
    for (int s = 0; s < 256; ++s) rop[s * 256 + index] = static_cast<uint8_t>(index);
}

void ChangeColorRop(uint8_t* rop, int first, int last, int colour) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "ChangeColorRop");
        return;
    }
    ClampRange(&first, &last);
    // The source range is clamped, but the colour wraps to its low byte.
    for (int s = first; s <= last; ++s) std::memset(rop + s * 256, colour & 255, 256);
}

namespace {

// Rows first..last from a colour list per row: blend(s, d, channel) gives each wanted channel,
// hint(s, d) the preferred index.
template <class Blend, class Hint>
void BlendRows(const uint8_t* palette, uint8_t* rop, int first, int last, Blend blend, Hint hint) {
    if (!palette) return;
    ColorMatchIndex index;
    // The index depends on the palette alone, so one serves all the rows.
    OrlixColorMatchInit(palette, &index);
    uint8_t colours[1024];
    for (int s = first; s <= last; ++s) {
        const uint8_t* sc = palette + s * 4;
        for (int d = 0; d < 256; ++d) {
            const uint8_t* dc = palette + d * 4;
            // The cast wraps instead of clamping, so blend has to return 0..255.
            for (int k = 0; k < 3; ++k) colours[d * 4 + k] = static_cast<uint8_t>(blend(sc[k], dc[k]));
            colours[d * 4 + 3] = static_cast<uint8_t>(hint(s, d));
        }
        MatchRow(rop, s, palette, index, colours);
    }
}

}  // namespace

void TranslucentRop(const uint8_t* palette, uint8_t* rop, int first, int last, int percent) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "TranslucentRop");
        return;
    }
    ClampRange(&first, &last);
    // The two ends need neither palette nor search. They also keep reserved indices exact, which
    // the search would replace: at 100 percent row 8 stays 8.
    if (percent == 100 || percent == 0) {
        for (int s = first; s <= last; ++s) percent ? VisibleRop(rop, s) : TransparentRop(rop, s);
        return;
    }
    // At 25 percent, source 200 over target 100 gives 100 + 100 * 25 / 100 = 125. The search
    // starts from whichever of the two colours weighs more.
    BlendRows(
        palette, rop, first, last, [&](int sv, int dv) { return dv + (sv - dv) * percent / 100; },
        [&](int s, int d) { return percent < 50 ? d : s; });
}

void AdditiveRop(const uint8_t* palette, uint8_t* rop, int first, int last, int percent) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "TranslucentRop");
        return;
    }
    ClampRange(&first, &last);
    if (percent == 0) {
        for (int s = first; s <= last; ++s) TransparentRop(rop, s);
        return;
    }
    BlendRows(
        palette, rop, first, last,
        [&](int sv, int dv) {
            // At 50 percent, source 200 over target 200 gives 300, held at 255; the byte cast in
            // BlendRows would turn it into 44.
            int v = dv + sv * percent / 100;
            return v >= 255 ? 255 : v;
        },
        [](int, int d) { return d; });
}

void GrayScaleRop(const uint8_t* palette, uint8_t* rop, int first, int last, int dark, int light) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "GrayScaleRop");
        return;
    }
    uint8_t table[256];
    // TblGrayScale leaves the table alone when the palette is null; the identity then makes these
    // rows plain opaque ones.
    InitIdentityTable(table);
    TblGrayScale(palette, table, first, last, dark, light);
    RopFromTbl(rop, table, first, last);
}

void WriteRopToFile(const uint8_t* rop, const char* path) {
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "WriteRopToFile");
        return;
    }
    FILE* f = path ? plat::OpenFile(path, "wb") : nullptr;
    if (!f) {
        OrlixError(kOrlixOpenFailed, path ? path : "");
        return;
    }
    const bool written = std::fwrite(rop, 1, kRopSize, f) == static_cast<size_t>(kRopSize);
    // fclose stands first so that the file is closed after a short write too; its own result
    // reveals buffered bytes that could not be written.
    if (std::fclose(f) != 0 || !written) OrlixError(kOrlixOpenFailed, path);
}

int ReadRopFromMemory(uint8_t* rop, const uint8_t* data, size_t size) {
    // A refused image leaves the table untouched and reports no error; the caller has to check the
    // result.
    if (!rop || !data || size != static_cast<size_t>(kRopSize)) return 0;
    std::memcpy(rop, data, kRopSize);
    return 1;
}

void ReadRopFromResource(uint8_t* rop, void* module, const char* type, const char* name) {
    (void)module;
    (void)type;
    if (!rop) {
        OrlixError(kOrlixRopNotCreated, "ReadRopFromResource");
        return;
    }
    // The program carries no resources on this system: every lookup fails as a missing one.
    OrlixError(kOrlixResourceMissing, name ? name : "");
}

void InitIdentityTable(uint8_t* table) {
    if (!table) return;
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
}

uint8_t* CreateIdentityTable() {
    auto* table = static_cast<uint8_t*>(std::malloc(256));
    // A failed allocation passes through as null without an error report, unlike CreateRop.
    InitIdentityTable(table);
    return table;
}

void DeleteTable(uint8_t* table) {
    std::free(table);
}

void MatchPaletteTable(uint8_t* table, const uint8_t* palette, const uint8_t* colours) {
    if (!table || !palette || !colours) return;
    ColorMatchIndex index;
    OrlixColorMatchInit(palette, &index);
    // Without hints, entry i starts from palette index i, so an unreserved index whose colour is
    // unchanged maps to itself even if the palette holds duplicates.
    OrlixColorMatch(table, 0, 255, palette, &index, colours, 0);
}

void TintTable(uint8_t* table, const uint8_t* palette, const uint8_t* colours, uint32_t colour, int percent) {
    if (!table || !palette || !colours) return;
    uint8_t wanted[1024];
    // The low byte of colour pairs with byte 0 of an entry: 0x112233 gives 0x33, 0x22, 0x11.
    const int c[3] = {static_cast<int>(colour & 255), static_cast<int>((colour >> 8) & 255),
                      static_cast<int>((colour >> 16) & 255)};
    for (int i = 0; i < 256; ++i) {
        for (int k = 0; k < 3; ++k) {
            int v = colours[i * 4 + k];
            // At 25 percent, a channel of 40 tinted towards 240 becomes 40 + 200 * 25 / 100 = 90.
            wanted[i * 4 + k] = static_cast<uint8_t>(v + (c[k] - v) * percent / 100);
        }
        wanted[i * 4 + 3] = colours[i * 4 + 3];
    }
    MatchPaletteTable(table, palette, wanted);
}

void TblGrayScale(const uint8_t* palette, uint8_t* table, int first, int last, int dark, int light) {
    if (!table) {
        OrlixError(kOrlixBadHandle, "TblGrayScale");
        return;
    }
    if (!palette) return;
    ClampRange(&first, &last);
    dark &= 255;
    light &= 255;
    ColorMatchIndex index;
    OrlixColorMatchInit(palette, &index);
    // Entries outside first..last stay zero and are never read, as the match below covers the same
    // range.
    uint8_t wanted[1024] = {};
    const uint8_t* dc = palette + dark * 4;
    const uint8_t* lc = palette + light * 4;
    for (int i = first; i <= last; ++i) {
        const uint8_t* pc = palette + i * 4;
        // The weights add up to 7 and 7 * 255 = 1785, so p runs from 0 to 100. Bytes 50, 100, 150
        // give (400 + 300 + 50) * 100 / 1785 = 42, a little nearer to dark.
        int p = (4 * pc[1] + 2 * pc[2] + pc[0]) * 100 / 1785;
        for (int k = 0; k < 3; ++k)
            wanted[i * 4 + k] = static_cast<uint8_t>(dc[k] + (lc[k] - dc[k]) * p / 100);
        wanted[i * 4 + 3] = static_cast<uint8_t>(p < 50 ? dark : light);
    }
    OrlixColorMatch(table, first, last, palette, &index, wanted, 1);
}

void OrlixColorMatchInit(const uint8_t* palette, ColorMatchIndex* index) {
    if (!palette || !index) {
        OrlixError(kOrlixBadHandle, "OrlixColorMatchInit");
        return;
    }
    int length = 0;
    for (int v = 0; v < 256; ++v) {
        // A key no colour has gets the same start as the next key, so any key range maps to one
        // run of the list.
        index->start[v] = static_cast<uint16_t>(length);
        for (int i = 0; i < 256; ++i)
            if (!IsReservedColour(i) && palette[i * 4 + 2] == v)
                index->list[length++] = static_cast<uint8_t>(i);
    }
    // This is the list's length, 252: the 256 indices less the four reserved ones.
    index->start[256] = static_cast<uint16_t>(length);
}

void OrlixColorMatch(uint8_t* out, int first, int last, const uint8_t* palette, const ColorMatchIndex* index,
                     const uint8_t* colours, int hintMode) {
    if (!out) {
        OrlixError(kOrlixBadHandle, "OrlixColorMatch");
        return;
    }
    if (!palette || !index || !colours) return;
    ClampRange(&first, &last);
    const int length = index->start[256];
    auto absd = [](int a, int b) { return a > b ? a - b : b - a; };
    auto clampKey = [](int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); };
    for (int i = first; i <= last; ++i) {
        const uint8_t* want = colours + i * 4;
        const int k = want[2], c1 = want[1], c0 = want[0];
        // The starting index wins ties, because only a strictly smaller score replaces it.
        int best = hintMode ? want[3] : i;
        int bestScore;
        int r;
        if (IsReservedColour(best)) {
            // A reserved index is never an answer: start from a box that admits the whole list.
            bestScore = 1 << 30;
            // No real score exceeds 3 * 255 = 765, so the first list entry examined replaces this
            // start and sets a true r.
            r = 255;
            best = length > 0 ? index->list[0] : 0;
        } else {
            const uint8_t* pc = palette + best * 4;
            int ek = absd(pc[2], k), e1 = absd(pc[1], c1), e0 = absd(pc[0], c0);
            // The score is the sum of the channel differences, while r, the largest of them,
            // bounds the box searched. Candidates more than r away in byte 0 or 1 are passed over
            // even if their sum is smaller, so the answer can depend on the starting index.
            bestScore = ek + e1 + e0;
            r = ek > e1 ? (ek > e0 ? ek : e0) : (e1 > e0 ? e1 : e0);
        }
        if (bestScore != 0) {
            // The list is sorted by key, so with k 100 and r 20 the walk begins at the first key
            // of 80 or more.
            int pos = index->start[clampKey(k - r, 255)];
            int end = index->start[clampKey(k + r, 255)];
            // For a key above the largest in the list, end equals length, which is no valid
            // position; the second test stops there.
            for (; pos <= end && pos < length; ++pos) {
                const int j = index->list[pos];
                const uint8_t* pc = palette + j * 4;
                const int e1 = absd(pc[1], c1), e0 = absd(pc[0], c0);
                if (e1 > r || e0 > r) continue;
                const int ek = absd(pc[2], k);
                const int score = ek + e1 + e0;
                if (score == 0) {
                    best = j;
                    break;
                }
                if (score < bestScore) {
                    best = j;
                    bestScore = score;
                    r = ek > e1 ? (ek > e0 ? ek : e0) : (e1 > e0 ? e1 : e0);
                    int jump = index->start[clampKey(k - r + 1, 255)];
                    // Moves only forward, and one short because the loop adds one. If r drops to 5
                    // at k 100, keys below 96 are skipped.
                    if (jump > pos + 1) pos = jump - 1;
                    end = index->start[clampKey(k + r, 256)];
                }
            }
        }
        out[i] = static_cast<uint8_t>(best);
    }
}
