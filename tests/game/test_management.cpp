/*
 * Builds and destroys the context that owns the game's services and checks the order of both, the
 * starting values, the pointers handed between services, and the score file written on
 * destruction. The order is seen through a global observer that appends each step name to a list.
 * The fixture supplies a ready context, which the cases drop and rebuild as they need.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "game/enemies/enemy.h"
#include "game/scenes/game_over.h"
#include "game/scenes/management_internal.h"
#include "game/scenes/to_be_continued.h"
#include "game/services/draw.h"
#include "game/services/ranking.h"
#include "game/ship/player.h"
#include "tests/game/context_fixture.h"

namespace {

// Kept outside the fixture because the observer receives only a step name and has no test object
// to write to.
std::vector<std::string> g_steps;
void Record(const char* step) {
    g_steps.emplace_back(step);
}

using ManagementTest = ContextFixture;

TEST_F(ManagementTest, CreatesAndDeletesInOrder) {
    // The fixture's context goes first. Assigning over it would build the new one before deleting
    // the old, and mix both sets of steps.
    context.reset();
    g_steps.clear();
    g_managementObserver = Record;
    context = std::make_unique<VumiManagement>();
    const std::vector<std::string> created = {
        "create flags",         "create sound",    "create customTable", "create draw", "create control",
        "create hits",          "create enemy",    "create player",      "create logo", "create tunnel",
        "create toBeContinued", "create gameOver", "create ranking"};
    EXPECT_EQ(g_steps, created);

    g_steps.clear();
    context.reset();
    g_managementObserver = nullptr;
    // This is not the creation order reversed: customTable, made third, goes first. Flags are made
    // first and go last, and the ranking is saved while it still exists.
    const std::vector<std::string> deleted = {
        "delete customTable", "delete player", "delete enemy",   "delete hits",  "delete control",
        "delete draw",        "delete logo",   "delete tunnel",  "delete sound", "delete toBeContinued",
        "delete gameOver",    "save ranking",  "delete ranking", "delete flags"};
    EXPECT_EQ(g_steps, deleted);
}

TEST_F(ManagementTest, RunValuesAndSharedPointers) {
    EXPECT_EQ(context->score, 0);
    EXPECT_EQ(context->timeLeft, 180000);
    EXPECT_EQ(context->gauge, 0);
    EXPECT_EQ(context->timeReserve, 0);
    // Objects made later were given the ones made before them.
    EXPECT_EQ(context->player->draw, context->draw);
    EXPECT_EQ(context->player->enemy, context->enemy);
    EXPECT_EQ(context->player->sound, context->sound);
    EXPECT_EQ(context->gameOver->pad, context->control);
    EXPECT_EQ(context->gameOver->logo, context->logo);
    EXPECT_EQ(context->gameOver->player, context->player);
    EXPECT_EQ(context->toBeContinued->tunnel, context->tunnel);
    // The scene holds two tunnels: the shared one and another of its own.
    EXPECT_NE(context->toBeContinued->ownTunnel, context->tunnel);
    EXPECT_EQ(context->draw->capacity, 2048);
    EXPECT_EQ(context->enemy->Capacity(), 2048);
    EXPECT_EQ(context->ranking->capacity, 128);
    EXPECT_EQ(context->player->state, kPlayerAppear);
}

TEST_F(ManagementTest, ShutdownWritesTheScoreFileOnlyWhenAsked) {
    const auto file = workDir / "data" / "score.dat";
    // Even with no game played since start-up.
    context.reset();
    ASSERT_TRUE(std::filesystem::exists(file));
    EXPECT_GT(std::filesystem::file_size(file), 0u);

    // The file from the first shutdown must go, or the check below would find it whatever
    // saveOnExit does.
    std::filesystem::remove(file);
    context = std::make_unique<VumiManagement>();
    context->ranking->saveOnExit = 0;
    context.reset();
    EXPECT_FALSE(std::filesystem::exists(file));

    // What was saved loads back with the statistics that were in memory.
    context = std::make_unique<VumiManagement>();
    context->ranking->totalScore = 123456789;
    context.reset();
    context = std::make_unique<VumiManagement>();
    ASSERT_TRUE(context->ranking->Load(VumiManagement::kScorePath));
    EXPECT_EQ(context->ranking->totalScore, 123456789u);
}

TEST_F(ManagementTest, ScenesStartAFreshScore) {
    context->score = 5000;
    // Constructing a scene clears the context's score and keeps a pointer to it, so there is one
    // score and not a copy per scene.
    VumiObject scene(context.get());
    EXPECT_EQ(context->score, 0);
    EXPECT_EQ(scene.score, &context->score);
    EXPECT_EQ(scene.scroll, nullptr);
    EXPECT_EQ(scene.network, nullptr);
    EXPECT_EQ(scene.flags, nullptr);
    EXPECT_EQ(scene.frame, 0);
}

}  // namespace
