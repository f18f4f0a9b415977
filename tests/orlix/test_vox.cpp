#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "orlix/vox.h"
#include "platform/backend.h"
#include "platform/headless/music_headless.h"
#include "tests/orlix/sound_fixtures.h"

namespace {

// The player as the sound manager drives it: Load, Play, Stop, Close, and Release at the end.
TEST(Vox, PlaysAnOggFileThroughTheMusicDevices) {
    plat::SelectBackend(plat::BackendKind::Headless);
    auto dir = SoundTempDir("vox");
    const std::string a = (dir / "a.ogg").string(), b = (dir / "b.ogg").string();
    WriteFileBytes(a, {0});
    WriteFileBytes(b, {0});
    plat::headless::ClearMusicLog();

    Orlix::Vox* vox = CreateVox();
    ASSERT_NE(vox, nullptr);
    EXPECT_TRUE(vox->Load(a.c_str()));
    EXPECT_TRUE(vox->Play());
    EXPECT_TRUE(vox->Stop());
    EXPECT_TRUE(vox->Close());
    EXPECT_FALSE(vox->Play());  // nothing loaded any more
    EXPECT_TRUE(vox->Load(b.c_str()));
    EXPECT_TRUE(vox->Play());
    EXPECT_TRUE(vox->Load(a.c_str()));  // a new piece replaces the old
    EXPECT_FALSE(vox->Load((dir / "missing.ogg").c_str()));
    vox->Release();

    auto log = plat::headless::MusicLog();
    std::vector<std::string> verbs;
    for (const std::string& line : log) verbs.push_back(line.substr(0, line.find(' ')));
    EXPECT_EQ(verbs, (std::vector<std::string>{"open", "play", "stop", "close", "open", "play", "close",
                                               "open", "close", "open"}));
    EXPECT_NE(log[0].find("oggvorbis " + a), std::string::npos);
    EXPECT_NE(log.back().find("error"), std::string::npos);
    EXPECT_EQ(log.back().find("notify"), std::string::npos);  // the player asks for no notices
}

}  // namespace
