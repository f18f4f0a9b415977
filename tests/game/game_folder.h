#pragma once
// A game folder of a test's own, made from the built one.
#include <filesystem>

namespace vumi_test {

// The game's files in `game`: the read-only folders linked to the built ones (`gameDir`), the
// data folder a copy, since the game writes there. The archives are linked one by one into a
// folder of the test's own, so that a test may take one away without touching the built tree.
inline void MakeGameFolder(const std::filesystem::path& game, const std::filesystem::path& gameDir) {
    namespace fs = std::filesystem;
    fs::create_directories(game / "bmp");
    for (const auto& entry : fs::directory_iterator(gameDir / "bmp"))
        fs::create_symlink(entry.path(), game / "bmp" / entry.path().filename());
    for (const char* folder : {"rop", "se", "bgm"})
        fs::create_directory_symlink(gameDir / folder, game / folder);
    fs::copy(gameDir / "data", game / "data", fs::copy_options::recursive);
}

}  // namespace vumi_test
