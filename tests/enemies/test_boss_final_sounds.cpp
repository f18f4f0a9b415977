// Boss 1050's looping sounds: the charge (17) and the beam (15) start and stop on their frames, and
// nothing of them outlives the boss.
#include <gtest/gtest.h>

#include "tests/enemies/final_boss_fixture.h"

namespace {

class FinalBossSounds : public FinalBossTest {
protected:
    // The loops started and stopped in one frame at the given clock.
    std::vector<RecordedSound> LoopsAt(int32_t counter) {
        At(counter);
        pool.ClearSounds();
        Frame();
        return Loops();
    }
};

TEST_F(FinalBossSounds, LoopsStartAndStopOnTheirFrames) {
    const RecordedSound loopCharge{"Loop", 17}, stopCharge{"Stop", 17};
    const RecordedSound loopBeam{"Loop", 15}, stopBeam{"Stop", 15};
    using Log = std::vector<RecordedSound>;
    struct Case {
        int32_t counter;
        Log log;
    };
    const Case cases[] = {
        {419, {}},
        {420, {loopCharge}},
        {421, {}},
        {480, {stopCharge, loopBeam}},
        {481, {}},
        {1420, {stopCharge, stopBeam}},
        {2481, {loopCharge}},
        {2541, {stopCharge, loopBeam}},
        {2980, {stopCharge, stopBeam}},
        {8001, {stopCharge, stopBeam}},
        {16200, {loopCharge}},
        {16201, {}},
        {16320, {stopCharge, loopBeam}},
        {30001, {stopCharge, stopBeam}},
        {30002, {}},
        {41001, {}},
        {44999, {}},
        {45000, {stopCharge, stopBeam}},
        {47000, {stopCharge, stopBeam}},
    };
    for (const Case& c : cases) EXPECT_EQ(LoopsAt(c.counter), c.log) << "at C " << c.counter;
}

// The third form's loop comes back to 16320 and starts the beam's sound again.
TEST_F(FinalBossSounds, TheThirdFormLoopRestartsTheBeamSound) {
    EXPECT_TRUE(LoopsAt(17344).empty());
    EXPECT_EQ(Boss().counter, 16320);
    pool.ClearSounds();
    Frame();
    EXPECT_EQ(pool.soundLog.front(), (RecordedSound{"Stop", 17}));
    EXPECT_EQ(pool.soundLog[1], (RecordedSound{"Loop", 15}));
}

// Shot down while its beam sounds, the boss stops both loops in the first frame of its fall: left
// running they would sound on through the fall and the ending.
TEST_F(FinalBossSounds, TheFallStopsBothLoopsAtOnce) {
    At(16320, 5000);
    Frame();
    pool.Damage(0, 0, 5000, 1);
    ASSERT_EQ(Boss().type, kObjFinalBossDeath);
    pool.ClearSounds();
    Frame();
    EXPECT_EQ(Loops(), (std::vector<RecordedSound>{{"Stop", 17}, {"Stop", 15}}));
    // A burst frame plays one of the two explosion sounds.
    ASSERT_EQ(pool.sounds.size(), 1u);
    EXPECT_LE(pool.sounds[0], 1);
    pool.ClearSounds();
    Frame();
    EXPECT_TRUE(pool.soundLog.empty());
}

}  // namespace
