/*
 * Steps a scene frame by frame against a recording draw object and checks when it ends, what it
 * draws, which sounds it starts and stops, and what it does to the enemy pool. The fixture writes
 * silent effect files, then builds the scene around the recorder. Each test picks a variant with a
 * Start call and then calls Run repeatedly, one call per frame, counting from frame 0. Recorded
 * draw calls and audio log lines pile up between calls, so tests that tie them to a frame clear
 * them every time round.
 */
#include <cstdio>
#include <filesystem>

#include "game/enemies/enemy.h"
#include "game/scenes/to_be_continued.h"
#include "game/services/backgrounds.h"
#include "game/services/sound.h"
#include "platform/headless/audio_headless.h"
#include "tests/enemies/recording_draw.h"
#include "tests/game/context_fixture.h"

namespace {

// A short 8-bit mono wave, enough for the sound manager to load every effect.
void WriteWave(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    FILE* f = std::fopen(path.string().c_str(), "wb");
    // A fatal assertion returns only from this function, so the caller's loop would go on to the
    // next file.
    ASSERT_NE(f, nullptr);
    // RIFF numbers are little-endian; writing byte by byte keeps the file the same on any host.
    auto u32 = [f](uint32_t v) {
        for (int i = 0; i < 4; ++i) std::fputc(static_cast<int>((v >> (8 * i)) & 0xFF), f);
    };
    auto u16 = [f](uint16_t v) {
        std::fputc(v & 0xFF, f);
        std::fputc(v >> 8, f);
    };
    const uint32_t samples = 2205;
    std::fwrite("RIFF", 1, 4, f);
    // The RIFF size leaves out its own 8-byte head: 44 header bytes less 8 is 36, plus 2205
    // samples gives 2241.
    u32(36 + samples);
    std::fwrite("WAVEfmt ", 1, 8, f);
    u32(16);
    u16(1);
    u16(1);
    u32(22050);
    u32(22050);
    u16(1);
    u16(8);
    std::fwrite("data", 1, 4, f);
    u32(samples);
    // Unsigned 8-bit samples rest at 128, so this is silence, 2205 / 22050 = 0.1 seconds long.
    for (uint32_t i = 0; i < samples; ++i) std::fputc(128, f);
    std::fclose(f);
}

class SequenceTest : public ContextFixture {
protected:
    void PrepareFiles() override {
        for (const char* name : VumiSound::kEffectFiles) WriteWave(workDir / name);
    }
    void SetUp() override {
        ContextFixture::SetUp();
        VumiDraw* real = context->draw;
        // The recorder stands in only while the scene is constructed; afterwards the context has
        // its real draw object back.
        context->draw = &draw;
        scene = std::make_unique<VumiToBeContinued>(context.get());
        context->draw = real;
    }
    void TearDown() override {
        g_config.sound = 0;
        // The scene was built from the context pointer, so it goes before the base fixture is torn
        // down.
        scene.reset();
        ContextFixture::TearDown();
    }

    // Calls until the sequence reports its end; returns the number of calls.
    int PlayToEnd(int limit = 6000) {
        // n includes the call that returns kSceneDone, so an end on frame 1432 gives 1433. The
        // limit keeps a sequence that never ends from hanging the test, and must stay above the
        // longest one, 4541.
        for (int n = 1; n <= limit; ++n) {
            draw.Clear();
            if (scene->Run(nullptr) == kSceneDone) return n;
        }
        return -1;
    }

    RecordingDraw draw;
    std::unique_ptr<VumiToBeContinued> scene;
};

TEST_F(SequenceTest, EachVariantEndsOnItsLastFrame) {
    struct Case {
        void (VumiToBeContinued::*start)();
        int calls;
    };
    const Case cases[] = {{&VumiToBeContinued::StartVariant0, 1433},
                          {&VumiToBeContinued::StartVariant6, 2731},
                          {&VumiToBeContinued::StartVariant9, 3981},
                          {&VumiToBeContinued::StartVariant12, 4541}};
    // One scene object plays all four variants in turn, so each start must also reset what the
    // previous run left, score and frame included.
    for (const Case& c : cases) {
        context->score = 99;
        (scene.get()->*c.start)();
        EXPECT_EQ(context->score, 0);
        EXPECT_EQ(scene->frame, 0);
        EXPECT_EQ(PlayToEnd(), c.calls) << int(scene->variant);
        // From then on it only reports the end.
        draw.Clear();
        EXPECT_EQ(scene->Run(nullptr), kSceneDone);
        EXPECT_TRUE(draw.calls.empty());
    }
}

TEST_F(SequenceTest, ToBeContinuedTitlesAndCredits) {
    scene->StartVariant0();
    int lastCreditFrame = -1;
    for (int f = 0; f <= 1432; ++f) {
        draw.Clear();
        scene->Run(nullptr);
        if (f == 0) {
            // The first word flies in: eight letters, the outer two scaled, ROP 9.
            ASSERT_EQ(draw.calls.size(), 8u);
            // Integer division makes the scale 6400 / 30 + 256 = 213 + 256 = 469.
            EXPECT_EQ(draw.calls[0].args,
                      (std::vector<int32_t>{44, 120, 6400 / 30 + 256, 6400 / 30 + 256, 1349, 9, 256}));
            EXPECT_EQ(draw.calls[1].args, (std::vector<int32_t>{71, 120 - 64, 1350, 9, 256}));
        }
        if (f == 199) {
            EXPECT_EQ(draw.calls[1].args, (std::vector<int32_t>{71, 120, 1350, 17, 256}));
        }
        if (f == 279) {
            // By frame 279 this letter is 79 * 79 / 100 = 62 below its resting 120, at 182.
            EXPECT_EQ(draw.calls[2].args, (std::vector<int32_t>{101, 120 + 79 * 79 / 100, 1351, 9, 256}));
        }
        if (f == 300) {
            EXPECT_EQ(draw.calls.size(), 5u);
        }
        if (f == 560) {
            ASSERT_EQ(draw.calls.size(), 1u);
            EXPECT_EQ(draw.calls[0].args, (std::vector<int32_t>{120, 240, 1362, 9, 256}));
        }
        // Overwritten on every frame that draws pattern 1412, so the last such frame remains.
        if (!draw.WithPattern(1362 + 50).empty()) lastCreditFrame = f;
    }
    EXPECT_EQ(lastCreditFrame, 1399);
}

TEST_F(SequenceTest, EndingNoisePlaysForFortyFrames) {
    g_config.sound = 1;
    scene->StartVariant9();
    plat::headless::ClearAudioLog();
    int playFrame = -1, stopFrame = -1;
    for (int f = 0; f <= 3980; ++f) {
        scene->Run(nullptr);
        for (const auto& line : plat::headless::AudioLog()) {
            // rfind with position 0 is a prefix test. A second looped play would fail the check
            // inside, while stopFrame keeps the latest stop.
            if (line.rfind("play", 0) == 0 && line.find("loop") != std::string::npos) {
                EXPECT_EQ(playFrame, -1);
                playFrame = f;
            }
            if (line.rfind("stop", 0) == 0) stopFrame = f;
        }
        plat::headless::ClearAudioLog();
    }
    EXPECT_EQ(playFrame, 3940);
    EXPECT_EQ(stopFrame, 3980);
}

TEST_F(SequenceTest, SilentEndingStillEnds) {
    g_config.sound = 0;
    scene->StartVariant9();
    plat::headless::ClearAudioLog();
    EXPECT_EQ(PlayToEnd(), 3981);
    for (const auto& line : plat::headless::AudioLog())
        EXPECT_EQ(line.rfind("play", 0), std::string::npos) << line;
}

TEST_F(SequenceTest, MarksRiseOnlyWhileThePoolRuns) {
    EnemyRecord leftover = kFreeRecord;
    leftover.type = 40;
    leftover.hp = 10;
    context->enemy->AddRecord(leftover);
    scene->StartVariant12();

    // Returns copies of the type 800 records, so an earlier result stays a fixed snapshot to
    // compare with later frames.
    auto marks = [this] {
        std::vector<EnemyRecord> out;
        for (int i = 0; i < context->enemy->Capacity(); ++i)
            if (context->enemy->Record(i).type == 800) out.push_back(context->enemy->Record(i));
        return out;
    };
    scene->Run(nullptr);
    // The pool was emptied at frame 0 and the first mark added.
    for (int i = 0; i < context->enemy->Capacity(); ++i) {
        EXPECT_NE(context->enemy->Record(i).type, 40);
    }
    ASSERT_EQ(marks().size(), 1u);
    EXPECT_EQ(marks()[0].z >= 20000 && marks()[0].z < 30000, true);
    EXPECT_EQ(scene->ownTunnel->pattern, 1442);
    EXPECT_EQ(scene->ownTunnel->mode, 4);

    for (int f = 1; f < 400; ++f) scene->Run(nullptr);
    const auto atEnd = marks();
    EXPECT_GT(atEnd.size(), 10u);
    // Another 220 frames must leave both the number of marks and their heights as they were after
    // frame 399.
    for (int f = 400; f < 620; ++f) scene->Run(nullptr);
    const auto held = marks();
    ASSERT_EQ(held.size(), atEnd.size());
    for (size_t i = 0; i < held.size(); ++i) EXPECT_EQ(held[i].y, atEnd[i].y);  // neither moved nor drawn

    // The tunnel's fade starts at 899.
    for (int f = 620; f < 900; ++f) scene->Run(nullptr);
    EXPECT_EQ(scene->ownTunnel->mode, 5);
    EXPECT_EQ(scene->ownTunnel->tick, 1);
}

TEST_F(SequenceTest, RestartAfterTheEnd) {
    scene->StartVariant0();
    EXPECT_EQ(PlayToEnd(), 1433);
    context->score = 5;
    scene->StartVariant0();
    EXPECT_EQ(context->score, 0);
    draw.Clear();
    EXPECT_EQ(scene->Run(nullptr), kSceneRunning);
    // Eight calls match the first frame of a fresh variant 0, showing that the restart begins at
    // the first word.
    EXPECT_EQ(draw.calls.size(), 8u);
}

}  // namespace
