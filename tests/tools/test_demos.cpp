// The demos: each shipped one is what the automatic pilot records today, a replay shows the play
// the recording saw, and the idle title cycles through all four, each for its full length.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/scenes/management.h"
#include "game/scenes/title.h"
#include "game/services/logo.h"
#include "game/services/ranking.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "settings/config.h"
#include "tests/game/game_run_fixture.h"
#include "tests/support/files.h"
#include "tools/pilot.h"

namespace {

// FNV-1a over what a stage frame leaves behind: the ship, the run's values and every pool record.
class WorldHash {
public:
    void Add(const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < size; ++i) value = (value ^ p[i]) * 0x100000001B3ull;
    }
    template <class T>
    void Add(const T& v) {
        Add(&v, sizeof v);
    }
    uint64_t value = 0xCBF29CE484222325ull;
};

uint64_t HashOfWorld(const VumiWindow& w) {
    WorldHash h;
    const VumiManagement& m = *w.management;
    const VumiPlayer& ship = *m.player;
    for (const int32_t v : {ship.x, ship.y, ship.shotFrames, ship.tilt, ship.weaponCooldown, ship.bombPower,
                            ship.cursorX, ship.cursorY, int32_t{ship.state}, int32_t{ship.energy}})
        h.Add(v);
    h.Add(m.score);
    h.Add(m.gauge);
    h.Add(m.timeLeft);
    for (int32_t i = 0; i < m.enemy->Capacity(); ++i) h.Add(m.enemy->Record(i));
    return h.value;
}

// Stage frame -> world hash, once per frame of the stage scene.
using Hashes = std::map<int32_t, uint64_t>;

void Collect(const VumiWindow& w, Hashes* hashes) {
    if (w.state != kStateStage || !w.stage) return;
    hashes->emplace(w.stage->frame, HashOfWorld(w));
}

// Empty when a showing has the expected frames; else how far it differs.
std::string Differences(const Hashes& shown, const Hashes& expected) {
    if (shown.size() != expected.size())
        return std::to_string(shown.size()) + " frames, expected " + std::to_string(expected.size());
    int differing = 0;
    int32_t first = -1;
    for (const auto& [frame, hash] : shown) {
        const auto it = expected.find(frame);
        if (it != expected.end() && it->second == hash) continue;
        ++differing;
        if (first < 0) first = frame;
    }
    if (differing == 0) return "";
    return std::to_string(differing) + " differing frames, the first at stage frame " + std::to_string(first);
}

class DemoRunFixture : public GameRunFixture {
protected:
    // A run of the program after an earlier one in this process: the first run's instance lock
    // lasts as long as the process, so each run gets its own, and the keys held before are let go.
    void NextRun() {
        const std::filesystem::path dir = root / ("run" + std::to_string(++runs));
        std::filesystem::create_directories(dir);
        setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
        plat::headless::ClearKeyScript();
        for (int key :
             {plat::vk::Up, plat::vk::Down, plat::vk::Left, plat::vk::Right, int('Z'), int('X'), int('C')})
            Key(key, false);
    }

    // One demo played by a program just started: the ranking as the idle title leaves for it,
    // then the demo; the random source has moved on since.
    Hashes ReplayAlone(int index) {
        if (lastFrame > 0) NextRun();
        Hashes replayed;
        int32_t lastDemoFrame = -1;
        int8_t demoShown = -1;
        Run(
            [&](VumiWindow& w, int64_t n) {
                if (n == 1) w.demoIndex = static_cast<int8_t>(index == 0 ? 6 : index == 6 ? 2 : index - 1);
                if (w.state == kStateTitle && demoShown < 0) {
                    // As the idle title leaves: its logo overlay off, the ranking from 500.
                    delete w.title;
                    w.title = nullptr;
                    w.management->logo->state = kLogoNone;
                    w.management->logo->frame = 0;
                    w.management->ranking->screenFrame = 500;
                    w.state = kStateRankingEntry;
                }
                if (w.demoFlag && w.state == kStateStage) {
                    demoShown = w.demoIndex;
                    lastDemoFrame = w.stage->frame;
                    Collect(w, &replayed);
                }
                // Over once the demo has handed back to the ranking.
                return demoShown >= 0 && w.state != kStateStage;
            },
            8000);
        EXPECT_EQ(demoShown, index) << "frames " << lastFrame << " "
                                    << (plat::MessageBoxLog().empty() ? "" : plat::MessageBoxLog()[0].text);
        EXPECT_GE(lastDemoFrame, VumiStage::kDemoFrames - 1) << "the demo plays its full length";
        return replayed;
    }

    int runs = 0;
};

class DemoTest : public DemoRunFixture, public ::testing::WithParamInterface<int> {
protected:
    // Logs in with the automatic pilot (by relogin for a stage past Origin) and records the demo.
    Hashes Record(int32_t index) {
        Hashes hashes;
        AutoPilot pilot;
        Run(
            [&](VumiWindow& w, int64_t n) {
                if (n == 1) {
                    w.recordReplay = 1;
                    g_config.continueStage = index;
                }
                Collect(w, &hashes);
                pilot.Step(w, w.dueTime);
                return w.state == kStateStage && w.stage && w.stage->frame > VumiStage::kDemoFrames;
            },
            6000);
        return hashes;
    }
};

TEST_P(DemoTest, ShippedDemoIsTheRecordingAndItsReplayShowsTheRecordedPlay) {
    const int index = GetParam();
    const std::string name = "data/Demo" + std::to_string(index) + ".rep";
    const Hashes recorded = Record(index);
    ASSERT_GT(recorded.size(), 2000u);
    EXPECT_EQ(vumi_test::ReadFile(workDir / name), vumi_test::ReadFile(source / name))
        << "the builder's demo is what the pilot records; after a change to the play, "
           "scripts/record_demos.py records the demos again";
    const Hashes replayed = ReplayAlone(index);
    // The recording runs one frame past the demo's length.
    for (const auto& [frame, hash] : replayed) {
        const auto it = recorded.find(frame);
        ASSERT_NE(it, recorded.end()) << frame;
        ASSERT_EQ(it->second, hash) << "first differing stage frame " << frame;
    }
}

INSTANTIATE_TEST_SUITE_P(EveryDemo, DemoTest, ::testing::Values(0, 1, 2, 6),
                         [](const auto& info) { return "Demo" + std::to_string(info.param); });

class AttractLoopTest : public DemoRunFixture {};

// Twice round the loop of the idle title; each showing of a demo is the play that the demo shows
// when a program just started plays it, frame by frame, whatever was shown before it.
TEST_F(AttractLoopTest, IdleTitleShowsRankingAndDemosZeroOneTwoAndSixEachAsRecorded) {
    struct Shown {
        int8_t demo;
        int32_t stageCode;
        int32_t lastFrame;
        Hashes hashes;
    };
    std::vector<Shown> shown;
    std::vector<int32_t> scenes;  // title, ranking or demo, as the loop passes them
    auto sceneOf = [](const VumiWindow& w) {
        if (w.state == kStateTitle || w.state == kStateTitleEntry) return 0;
        if (w.state == kStateRanking || w.state == kStateRankingEntry) return 1;
        // The ranking hands over to the stage entry, which runs in the next frame.
        if ((w.state == kStateStageEntry || w.state == kStateStage) && w.demoFlag) return 2;
        return 3;
    };
    constexpr size_t kShowings = 8;
    Run(
        [&](VumiWindow& w, int64_t) {
            const int32_t scene = sceneOf(w);
            const bool entered = scenes.empty() || scenes.back() != scene;
            if (entered) scenes.push_back(scene);
            if (scene == 2 && entered) shown.push_back({w.demoIndex, -1, 0, {}});
            if (scene == 2 && w.state == kStateStage) {
                shown.back().stageCode = w.stage->stageCode;
                shown.back().lastFrame = w.stage->frame;
                Collect(w, &shown.back().hashes);
            }
            // Until the eighth showing has handed back to the ranking.
            return shown.size() == kShowings && scene != 2;
        },
        40000);
    ASSERT_EQ(shown.size(), kShowings);
    const int8_t order[4] = {0, 1, 2, 6};
    const int32_t codes[4] = {0, 2, 4, 12};
    for (size_t i = 0; i < kShowings; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shown[i].demo, order[i % 4]);
        EXPECT_EQ(shown[i].stageCode, codes[i % 4]);
        EXPECT_GE(shown[i].lastFrame, VumiStage::kDemoFrames - 1) << "not an immediate end";
    }
    // Title, ranking, demo, ranking, and again.
    const std::vector<int32_t> cycle = {0, 1, 2, 1};
    ASSERT_GE(scenes.size(), 4 * kShowings);
    for (size_t i = 0; i < 4 * kShowings; ++i)
        EXPECT_EQ(scenes[i + (scenes[0] == 0 ? 0 : 1)], cycle[i % 4]) << i;

    std::map<int, Hashes> alone;
    for (const int index : order) alone[index] = ReplayAlone(index);
    for (size_t i = 0; i < kShowings; ++i) {
        const Hashes& expected = alone[shown[i].demo];
        ASSERT_GE(expected.size(), static_cast<size_t>(VumiStage::kDemoFrames - 1));
        EXPECT_EQ(Differences(shown[i].hashes, expected), "")
            << "showing " << i << " of demo " << int{shown[i].demo};
    }
}

}  // namespace
