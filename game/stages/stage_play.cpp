// The second half of a playing frame: the ship, the collision pass, the frame count and the drain.
#include <cstdio>

#include "game/enemies/enemy.h"
#include "game/services/console.h"
#include "game/services/hits.h"
#include "game/services/ranking.h"
#include "game/services/saturating.h"
#include "game/services/sound.h"
#include "game/ship/player.h"
#include "game/stages/stage.h"
#include "settings/config.h"

namespace {

struct ShotDamage {
    int32_t damage;
    int32_t flag;
};

// The flag is 1 for the four named kinds and 0 for the default, which does 2 damage. A homing shot
// depends on difficulty and ship: below difficulty 2 it does 23, or 46 from kVidozOder; from 2 up
// it does 20, or 40.
ShotDamage ShotDamageOf(int32_t kind, uint8_t shipType) {
    switch (kind) {
        case kObjRazidShot:
            return {4, 1};
        case kObjVidozShot:
            return {2, 1};
        case kObjHomingShot: {
            const bool vidoz = shipType == kVidozOder;
            if (g_config.difficult < 2) return {vidoz ? 46 : 23, 1};
            return {vidoz ? 40 : 20, 1};
        }
        case kObjHomingTrail:
            return {1, 1};
        default:
            return {2, 0};
    }
}

}  // namespace

int32_t VumiStage::PlayFrame(Orlix::ORLIX* /*surface*/) {
    int32_t result = kScriptGoesOn;
    bool pickup = false;
    bool damaged = false;

    // This is a copy of the state Update returned. Breaking the ship later in this call changes
    // player->state but not the copy, so the stage goes on until an Update returns kPlayerDead.
    const uint8_t state = player->Update();
    if (state == kPlayerMaltheningWave && *gauge == kGaugeFull) {
        // Running the wave on a full gauge breaks the ship.
        player->state = kPlayerExploding;
        player->stateFrames = 0;
    }
    if (state == kPlayerDead) result = kStageShipDestroyed;

    const int32_t multiplier = frameResult.multiplier;
    // The next search keeps the same target index and starts one shot further on, so several shots
    // can hit one target in a frame. An indexA of -1 ends the pass.
    for (HitResult h = hits->TestShotHits(0, 0); h.indexA != -1;
         h = hits->TestShotHits(h.indexB, h.indexA + 1)) {
        const ShotDamage d = ShotDamageOf(h.kindA, player->type);
        enemy->HitSpark(h.ownerB, h.ownerA);
        const FrameResult k = enemy->Damage(h.ownerB, d.flag, d.damage, multiplier);
        // Multiplying as unsigned makes a product that is too large wrap; in signed arithmetic the
        // overflow would be undefined behaviour.
        AddScore(static_cast<int32_t>(static_cast<uint32_t>(k.score) * static_cast<uint32_t>(multiplier)));
        *timeReserve = SatAdd(*timeReserve, k.timeDelta);  // NETDOWN per kill may be any setting
        AddGauge(k.pressure, 1);
        kills += k.kills;
        if (h.kindA == kObjRazidShot) {
            enemy->Destroy(h.ownerA, 2, 3, 0);
        } else {
            enemy->Destroy(h.ownerA, 1, 2, 0);
        }
    }

    // The search resumes at the object after the one just handled, so the pass moves on even when
    // that object was destroyed or removed.
    for (HitResult h = hits->TestPlayerHits(0); h.indexA != -1; h = hits->TestPlayerHits(h.indexB + 1)) {
        if (h.kindA == VumiHits::kShipBody) {
            if (h.kindB == kObjCube || h.kindB == kObjSmallCube) {
                // 64-bit: CUBE may be the most negative number a setting can hold.
                AddGauge(h.kindB == kObjCube ? -int64_t{g_config.cube} : -int64_t{g_config.cube / 128}, 1);
                pickup = true;
                enemy->Remove(h.ownerB);
                ++cubes;
                ++ranking->totalCubes;
            } else {
                AddGauge(g_config.damage, 1);
                enemy->Destroy(h.ownerB, 0, 3, 0);
                // AddGauge has already counted this hit, so the test sees the gauge with the new
                // damage in it.
                if (*gauge == kGaugeFull) {
                    player->state = kPlayerExploding;
                    player->stateFrames = 0;
                    // Halving the code gives the same index StageStart uses to pick the schedule
                    // file.
                    g_config.continueStage = stageCode / 2;
                    g_console.ClearQueue();
                    g_console.AddLine(" Phychological Shield Crushed.", 0);
                } else {
                    char line[64];
                    // The division turns gauge units into whole percent, rounding down: 259999
                    // prints 25%.
                    std::snprintf(line, sizeof line, " Phychological Damage %d%%", *gauge / 10000);
                    g_console.AddLine(line, -1);
                    player->state = kPlayerInvulnerable;
                    player->stateFrames = 0;
                    damaged = true;
                }
            }
        } else if (h.kindA == VumiHits::kShipRing) {
            enemy->Destroy(h.ownerB, 0, 3, 0);
            AddScore(10);
        }
    }

    // The loop just sets flags, so several cubes picked up in one frame play one sound. A hit that
    // crushes the shield does not set damaged.
    if (pickup) sound->PlaySe(14, 0);
    if (damaged) sound->PlaySe(16, 0);

    ++frame;
    // The frame is counted before this test, so the call that brings it to kDrainEnd no longer
    // applies the time change.
    if (frame < kDrainEnd) AddTime(frameResult.timeDelta);
    return result;
}
