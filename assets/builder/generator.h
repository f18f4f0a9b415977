#pragma once
// The data builder runs every registered generator in name order; each writes its own files.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace assets {

struct BuildContext {
    std::filesystem::path sourceDir;  // assets/ in the source tree
    std::filesystem::path outDir;     // the game's working directory
    std::filesystem::path sheetDir;   // where the contact sheets go; empty for none
};

using GeneratorFn = void (*)(const BuildContext&);

// Writes one file of the game folder through WriteDataFile (assets/lib/data_file.h); what stops it
// fails the generator, and so the build, naming the file.
void WriteGameFile(const std::filesystem::path& path, const void* data, size_t size);
inline void WriteGameFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    WriteGameFile(path, bytes.data(), bytes.size());
}

// Returns true so that it can initialise a namespace-scope constant.
bool RegisterGenerator(const char* name, GeneratorFn fn);

}  // namespace assets

// VUMI_GENERATOR("20-rop", BuildRopTables);  the name decides the order in which generators run.
#define VUMI_GENERATOR_CAT2(a, b) a##b
#define VUMI_GENERATOR_CAT(a, b) VUMI_GENERATOR_CAT2(a, b)
#define VUMI_GENERATOR(name, fn)                                            \
    static const bool VUMI_GENERATOR_CAT(g_generatorRegistered, __LINE__) = \
        ::assets::RegisterGenerator(name, fn)
