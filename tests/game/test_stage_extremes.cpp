// A custom difficulty may hold any number Config.inf can: the stage played for thousands of frames,
// firing, taking hits, collecting cubes and running the wave, with the extreme DAMAGE, CUBE,
// MALTHENWAVE and NETDOWN values. The sanitizers watch every sum; the run's values stay in range.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/game/stage_fixture.h"

namespace {

class StageExtremes : public StageFixture {
protected:
    void SetUp() override {
        // The shipped schedule of the first stage, and a pilot that fires, weaves and sometimes
        // runs the wave.
        std::ifstream in(std::string(std::getenv("VUMI_GAME_DIR")) + "/data/Stage0.ves", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        schedule = text.str();
        std::vector<uint16_t> words;
        for (int32_t f = 0; f < VumiStage::kDemoFrames; ++f) {
            uint16_t w = VumiControl::kButtonA;
            w |= (f / 40) % 2 ? VumiControl::kRight : VumiControl::kLeft;
            if ((f / 60) % 3 == 0) w |= VumiControl::kUp;
            if (f % 240 >= 200 && f % 240 < 204) w |= VumiControl::kButtonC;
            if (f % 300 >= 100 && f % 300 < 140) w = VumiControl::kButtonB;
            words.push_back(w);
        }
        replay = Replay(0, 0, words);
        StageFixture::SetUp();
    }
};

TEST_F(StageExtremes, CustomDifficultyExtremesPlayThousandsOfFrames) {
    struct Case {
        const char* damage;
        const char* wave;
        const char* cube;
        const char* netDown;
    };
    const Case cases[] = {
        {"2147483647", "2147483647", "2147483647", "2147483647"},
        {"-2147483648", "-2147483648", "-2147483648", "-2147483648"},
        {"2147483647", "-2147483648", "-2147483648", "2147483647"},
        {"1", "1", "-2147483647", "-2147483648"},
    };
    ASSERT_FALSE(schedule.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("DAMAGE ") + c.damage + " MALTHENWAVE " + c.wave + " CUBE " + c.cube +
                     " NETDOWN " + c.netDown);
        std::ofstream("Config.inf") << "DIFFICULT=5\nDAMAGE=" << c.damage << "\nMALTHENWAVE=" << c.wave
                                    << "\nCUBE=" << c.cube << "\nNETDOWN=" << c.netDown << "\n";
        ASSERT_TRUE(g_config.Load("Config.inf"));
        ASSERT_EQ(g_config.difficult, 5);
        EXPECT_EQ(g_config.damage, std::atoi(c.damage));
        g_config.sound = 0;
        NewStage(0, VumiStage::kReplayPlay);
        for (int32_t f = 0; f < VumiStage::kDemoFrames - 10; ++f) {
            // The ship is given back whenever it falls, so the hits go on all run long.
            if (Ship().state == kPlayerDead || Ship().state == kPlayerExploding) {
                Ship().state = kPlayerNormal;
                context->gauge = 0;
            }
            context->timeLeft = VumiManagement::kRunTime;
            Frame();
            ASSERT_GE(context->gauge, 0);
            ASSERT_LE(context->gauge, 1000000);
        }
        EXPECT_GT(stage->kills, 0);
    }
}

}  // namespace
