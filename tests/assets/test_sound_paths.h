#pragma once
// Where the suites of the generated tables, sounds and music find the game directory and the
// sources: from the environment the test runner sets, else from the build that made them.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "tests/support/files.h"

#ifndef VUMI_TEST_GAME_DIR
#define VUMI_TEST_GAME_DIR ""
#endif
#ifndef VUMI_TEST_SOURCE_DIR
#define VUMI_TEST_SOURCE_DIR ""
#endif

namespace assets_test {

inline std::filesystem::path FromEnvironment(const char* name, const char* fallback) {
    const char* v = std::getenv(name);
    return v && *v ? v : fallback;
}

inline std::filesystem::path GameDir() {
    return FromEnvironment("VUMI_GAME_DIR", VUMI_TEST_GAME_DIR);
}
inline std::filesystem::path SourceDir() {
    return FromEnvironment("VUMI_SOURCE_DIR", VUMI_TEST_SOURCE_DIR);
}

inline std::vector<uint8_t> ReadGameFile(const std::filesystem::path& relative) {
    return vumi_test::ReadBytes(GameDir() / relative);
}

}  // namespace assets_test
