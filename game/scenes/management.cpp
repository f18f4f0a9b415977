/*
 * Builds the objects the scenes share, wires them to each other by pointer and tears them down
 * again. Construction order matters because later objects receive earlier ones as arguments or
 * read them from the context. Each step is reported to an optional observer before it happens, so
 * the sequence can be followed from outside. Destruction also writes the ranking, while that
 * object still exists.
 */
#include "game/scenes/management.h"

#include <string>

#include "game/enemies/enemy.h"
#include "game/scenes/game_over.h"
#include "game/scenes/management_internal.h"
#include "game/scenes/to_be_continued.h"
#include "game/services/control.h"
#include "game/services/custom_table.h"
#include "game/services/draw.h"
#include "game/services/flag_class.h"
#include "game/services/hits.h"
#include "game/services/logo.h"
#include "game/services/ranking.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "settings/config.h"

ManagementStepObserver g_managementObserver = nullptr;

namespace {

void Note(const char* step) {
    if (g_managementObserver) g_managementObserver(step);
}

// Takes the pointer by reference so that the member itself becomes null. A null member is skipped
// without reporting a step.
template <typename T>
void Delete(T*& object, const char* step) {
    if (!object) return;
    Note(step);
    delete object;
    object = nullptr;
}

}  // namespace

VumiManagement::VumiManagement() {
    Note("create flags");
    flags = new VumiFlagClass();
    Note("create sound");
    sound = new VumiSound();
    Note("create customTable");
    customTable = new VumiCustomTable();
    Note("create draw");
    draw = new VumiDraw(kDrawCommands, customTable);
    Note("create control");
    control = new VumiControl();
    Note("create hits");
    hits = new VumiHits();
    Note("create enemy");
    VumiPoolServices services;
    services.draw = draw;
    services.hits = hits;
    services.control = control;
    services.sound = sound;
    services.flags = flags;
    enemy = new VumiEnemy(services, kPoolRecords);
    Note("create player");
    player = new VumiPlayer(draw, control, hits, enemy, sound);
    Note("create logo");
    logo = new VumiLogo(draw);
    Note("create tunnel");
    tunnel = new VumiTunnel(draw);
    Note("create toBeContinued");
    toBeContinued = new VumiToBeContinued(this);
    Note("create gameOver");
    // The scene's constructors copy the context's pointers as they stand at this moment, so draw,
    // control, enemy, player and sound must be set before this line.
    gameOver = new VumiGameOver(this);
    Note("create ranking");
    ranking = new VumiRanking(draw, kRankingRecords, g_config.scoreKey);
    score = 0;
    timeLeft = kRunTime;
    gauge = 0;
    timeReserve = 0;
}

VumiManagement::~VumiManagement() {
    Delete(customTable, "delete customTable");
    Delete(player, "delete player");
    Delete(enemy, "delete enemy");
    Delete(hits, "delete hits");
    Delete(control, "delete control");
    Delete(draw, "delete draw");
    Delete(logo, "delete logo");
    Delete(tunnel, "delete tunnel");
    Delete(sound, "delete sound");
    Delete(toBeContinued, "delete toBeContinued");
    Delete(gameOver, "delete gameOver");
    // Has to come before the ranking is deleted: with a null ranking SaveRanking reports success
    // and writes nothing.
    if (!SaveRanking()) {
        // The run's records and statistics are lost: say so instead of ending as if saved.
        plat::MessageBox(nullptr, RankingNotWritten().c_str(), "ZORVEK/MALTHEN",
                         plat::kMbOk | plat::kMbIconHand);
    }
    Delete(ranking, "delete ranking");
    Delete(flags, "delete flags");
}

bool VumiManagement::SaveRanking() {
    // Having nothing to save counts as success, so the destructor shows its message just for a
    // write that failed.
    if (!ranking || !ranking->saveOnExit) return true;
    Note("save ranking");
    return ranking->Save(kScorePath);
}

std::string VumiManagement::RankingNotWritten() {
    // The Japanese text says that the named file cannot be written to.
    return "ファイル[" + plat::NormalisePath(kScorePath) + "]に書き込めません。";
}
