// vumi-assets [--contact-sheets DIR] <source dir> <output dir> [generator name prefix ...]
#include <cstdio>
#include <exception>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "assets/builder/generator.h"
#include "assets/lib/data_file.h"
#include "platform/files.h"

namespace assets {

namespace {
std::map<std::string, GeneratorFn>& Registry() {
    static std::map<std::string, GeneratorFn> registry;
    return registry;
}
}  // namespace

void WriteGameFile(const std::filesystem::path& path, const void* data, size_t size) {
    if (const std::string why = WriteDataFile(path.string(), data, size); !why.empty())
        throw std::runtime_error(why);
}

bool RegisterGenerator(const char* name, GeneratorFn fn) {
    Registry()[name] = fn;
    return true;
}

}  // namespace assets

int main(int argc, char** argv) {
    plat::OpenStandardDescriptors();
    // The contact sheets are for people to look at, not the game's: they go only where named.
    std::filesystem::path sheets;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--contact-sheets") {
        sheets = argv[2];
        first = 3;
    }
    if (argc - first < 2) {
        std::fprintf(stderr,
                     "usage: %s [--contact-sheets DIR] <source dir> <output dir> [generator prefix ...]\n",
                     argv[0]);
        return 2;
    }
    assets::BuildContext ctx{argv[first], argv[first + 1], sheets};
    try {
        std::filesystem::create_directories(ctx.outDir);
        std::vector<std::pair<std::string, assets::GeneratorFn>> wanted;
        for (const auto& [name, fn] : assets::Registry()) {
            bool named = argc == first + 2;
            for (int i = first + 2; i < argc && !named; ++i) named = name.rfind(argv[i], 0) == 0;
            if (named) wanted.emplace_back(name, fn);
        }
        // One generator is one build step, whose own line says which; the ranking's step runs on
        // every build and says nothing while all is well.
        for (const auto& [name, fn] : wanted) {
            if (wanted.size() > 1) std::printf("vumi-assets: %s\n", name.c_str());
            fn(ctx);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "vumi-assets: %s\n", e.what());
        return 1;
    }
    return 0;
}
