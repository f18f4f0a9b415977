// Generator of the pattern archives under bmp/ and, where a folder is named for them, their contact
// sheets.
#include <cstdio>
#include <stdexcept>
#include <thread>

#include "assets/builder/art_catalogue.h"
#include "assets/builder/art_contact.h"
#include "assets/builder/art_styles.h"
#include "assets/builder/generator.h"
#include "assets/builder/palette.h"
#include "assets/lib/dar_writer.h"

namespace assets::art {

namespace {

// Ranges include both ends, and the first matching entry wins where two overlap. The pointer leads
// into the archive's own entries, so it is good only while those stay in place; null means no
// entry covers the number.
const CatalogueEntry* EntryFor(const ArchiveCatalogue& archive, int number) {
    for (const CatalogueEntry& e : archive.entries)
        if (number >= e.first && number <= e.last) return &e;
    return nullptr;
}

// Numbers nothing draws still need a pattern so that the archive has its count.
CatalogueEntry FillerEntry(int number) {
    CatalogueEntry e;
    e.first = e.last = number;
    e.width = e.height = 8;
    e.style = "filler";
    e.colour = "grey";
    e.what = "unused number";
    return e;
}

DarPattern PaintOne(const CatalogueEntry& e, int number, const PaletteDesign& palette, Quantiser& quantiser) {
    const Style* style = FindStyle(e.style);
    if (style == nullptr)
        throw std::runtime_error("catalogue line " + std::to_string(e.line) + ": unknown style " + e.style);
    const Colour hue = RampColour(palette, e.colour);
    // Without an accent option the accent is the same ramp colour as the hue.
    const Colour accent = RampColour(palette, e.Option("accent", e.colour));
    // The style is told where the number stands in its entry: number 12 of an entry covering 10 to
    // 13 is position 2 of 4.
    PaintJob job{e, number, number - e.first, e.last - e.first + 1, hue, accent, palette};
    Canvas canvas(e.width, e.height);
    style->paint(canvas, job);
    // The entry's option overrides the style's default, and only the exact text "1" counts as
    // opaque.
    const bool opaque = e.Option("opaque", style->opaque ? "1" : "0") == "1";
    return quantiser.Quantise(canvas, !opaque);
}

std::vector<DarPattern> PaintArchive(const ArchiveCatalogue& archive, const PaletteDesign& palette) {
    // Created per call, so the two worker threads never share a quantiser.
    Quantiser quantiser(palette);
    std::vector<DarPattern> patterns;
    patterns.reserve(static_cast<size_t>(archive.count));
    for (int n = archive.first; n < archive.first + archive.count; ++n) {
        const CatalogueEntry* e = EntryFor(archive, n);
        // Exactly one pattern is added per number, so position k holds number first + k. The
        // filler entry is a temporary that lives until its pattern has been painted and stored.
        patterns.push_back(e ? PaintOne(*e, n, palette, quantiser)
                             : PaintOne(FillerEntry(n), n, palette, quantiser));
    }
    return patterns;
}

void BuildPatterns(const BuildContext& ctx) {
    const PaletteDesign palette = LoadPalette(ctx.sourceDir);
    const std::vector<ArchiveCatalogue> archives = LoadCatalogue(ctx.sourceDir);
    const auto bmpDir = ctx.outDir / "bmp";
    std::filesystem::create_directories(bmpDir);
    if (!ctx.sheetDir.empty()) std::filesystem::create_directories(ctx.sheetDir);
    const std::vector<uint8_t> colours = PaletteToBgrx(palette);

    // Two workers, taking archives in turn: the main archive is about half the work on its own.
    std::vector<std::vector<DarPattern>> painted(archives.size());
    // An empty string means the archive was painted without an error.
    std::vector<std::string> failures(archives.size());
    auto work = [&](size_t start) {
        // One worker takes indices 0, 2, 4 and the other 1, 3, 5. Each slot is written by one
        // thread and the vectors are not resized meanwhile, so no lock is needed.
        for (size_t i = start; i < archives.size(); i += 2) {
            try {
                painted[i] = PaintArchive(archives[i], palette);
            } catch (const std::exception& ex) {
                // Kept for later, because an exception leaving a thread's function ends the
                // program, as would one leaving work(0) before the join.
                failures[i] = ex.what();
            }
        }
    };
    std::thread second(work, 1);
    work(0);
    // The worker refers to locals of this function, and its results may be read only after this
    // join.
    second.join();
    for (size_t i = 0; i < archives.size(); ++i) {
        // Files are written in catalogue order, so archives before the first failed one are
        // already on disk when this throws.
        if (!failures[i].empty()) throw std::runtime_error(archives[i].file + ": " + failures[i]);
        const auto path = bmpDir / archives[i].file;
        WriteGameFile(path, DarBuild(painted[i], colours.data()));
        if (ctx.sheetDir.empty()) continue;
        const auto sheet = ctx.sheetDir / (std::filesystem::path(archives[i].file).stem().string() + ".png");
        if (!WriteContactSheet(sheet, archives[i].first, painted[i], palette))
            throw std::runtime_error("cannot write " + sheet.string());
    }
}

}  // namespace

}  // namespace assets::art

VUMI_GENERATOR("10-patterns", assets::art::BuildPatterns);
