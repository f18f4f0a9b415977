#pragma once
// The data builder runs every registered generator in name order; each writes its own files.
#include <filesystem>
#include <string>

namespace assets {

struct BuildContext {
    std::filesystem::path sourceDir;  // assets/ in the source tree
    std::filesystem::path outDir;     // the game's working directory
};

using GeneratorFn = void (*)(const BuildContext&);

// Returns true so that it can initialise a namespace-scope constant.
bool RegisterGenerator(const char* name, GeneratorFn fn);

}  // namespace assets

// VUMI_GENERATOR("20-rop", BuildRopTables);  the name decides the order in which generators run.
#define VUMI_GENERATOR_CAT2(a, b) a##b
#define VUMI_GENERATOR_CAT(a, b) VUMI_GENERATOR_CAT2(a, b)
#define VUMI_GENERATOR(name, fn)                                            \
    static const bool VUMI_GENERATOR_CAT(g_generatorRegistered, __LINE__) = \
        ::assets::RegisterGenerator(name, fn)
