#include <gtest/gtest.h>

#include <string>

#include "settings/config.h"
#include "tests/settings/settings_files.h"

namespace {

// The settings program's build: VIDEO is read and stored right after BGM.
TEST(VumiConfigTool, VideoFollowsBgm) {
    auto dir = SettingsTempDir();
    auto path = dir / "Config.inf";
    WriteBytes(path, "VIDEO=1\nBGM=2\nSCOREKEY=k\n");
    VumiConfig config;
    ASSERT_TRUE(config.Load(path.c_str()));
    EXPECT_EQ(config.video, 1);
    EXPECT_EQ(config.bgm, 2);
    EXPECT_EQ(config.difficult, 1);
    config.video = 0;
    config.Store();
    ASSERT_TRUE(config.Write(path.c_str()));
    // Keys the tool does not know (SCOREKEY) are kept in their place.
    EXPECT_EQ(vumi_test::ReadFile(path),
              "VIDEO=0\nBGM=2\nSCOREKEY=k\nDIFFICULT=1\nDAMAGE=25000\nMALTHENWAVE=500\nCUBE=5000\n"
              "NETDOWN=500\nREF=0\nSOUND=1\nAUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=1\n");

    VumiConfig fresh;
    fresh.Load((dir / "missing.inf").c_str());
    EXPECT_EQ(fresh.video, 0);
    fresh.Store();
    ASSERT_TRUE(fresh.Write(path.c_str()));
    EXPECT_EQ(vumi_test::ReadFile(path),
              "DIFFICULT=1\nDAMAGE=25000\nMALTHENWAVE=500\nCUBE=5000\nNETDOWN=500\nREF=0\nSOUND=1\nBGM=1\n"
              "VIDEO=0\nAUTOLOGIN=0\nDEFAULTLOGIN=QWX\nSOUNDPRELOAD=0\nSCREENMODE=1\n");
}

}  // namespace
