// The bosses' turn: dispatch by type and the pieces all bosses share.
#include "game/enemies/boss.h"

#include "game/console.h"
#include "game/draw.h"
#include "game/enemies/boss_eschatology.h"
#include "game/enemies/boss_final.h"
#include "game/enemies/direction.h"
#include "game/hits.h"
#include "game/random.h"
#include "game/sound.h"

int32_t BossTurn::Aim() const {
    return Direction(dx, dy);
}

int32_t BossGaugeColumns(int32_t hp, int32_t maxHp) {
    // A record that never had hit points still shows its one column.
    if (maxHp <= 0) return 1;
    return static_cast<int32_t>(int64_t{hp} * 200 / maxHp) + 1;
}

void BossTurn::Circle(int32_t radius) const {
    r.hitSlot = hits->AddEnemy(r.x, r.y, radius, r.type, index);
}

void BossTurn::LoopSe(int32_t effect) const {
    if (sound) sound->PlaySe(effect, 1);
}
void BossTurn::StopSe(int32_t effect) const {
    if (sound) sound->StopSe(effect);
}
void BossTurn::Count() const {
    frame->pressure += 1;
    frame->multiplier += 1;
}
void BossTurn::CountAndPlate(int32_t plate) const {
    Count();
    Plate(plate);
}
void BossTurn::Plate(int32_t plate) const {
    draw->PutCentered(120, 20, plate, 511);
    const int32_t n = BossGaugeColumns(r.hp, r.maxHp);
    for (int32_t k = 0; k < n; ++k) draw->PutCenteredRop(20 + k, 20, 766, 17, 512);
}

void BossTurn::ExplosionScatter(int32_t period, int32_t reach) const {
    if (r.age % period == 0) {
        const int32_t oy = RandomBelow(2 * reach);
        const int32_t ox = RandomBelow(2 * reach);
        pool.AddStatic(r.x + ox - reach, r.y + oy - reach, r.z, 251, 0);
    } else if (r.age % period == 5) {
        const int32_t p = RandomBelow(2);
        const int32_t oy = RandomBelow(2 * reach);
        const int32_t ox = RandomBelow(2 * reach);
        pool.AddStatic(r.x + ox - reach, r.y + oy - reach, r.z, 250, p);
        const int32_t s = RandomBelow(2);
        PlaySe(s);
    }
}

void BossTurn::BossBurst() const {
    EnemyRecord burst{};
    burst.x = r.x;
    burst.y = r.y;
    burst.z = r.z;
    burst.type = 899;
    pool.AddRecord(burst);
}

void BossTurn::ConsoleReport(const char* const texts[6], const int32_t holds[6]) const {
    for (int32_t i = 0; i < 6; ++i) g_console.AddLine(texts[i], holds[i]);
}

void BossTurn::EndFight(int32_t pressure) const {
    pool.Remove(index);
    frame->pressure = pressure;
}

FrameResult VumiEnemy::RunBoss(FrameResult* frame, int32_t playerX, int32_t playerY, int32_t index,
                               bool* fired) {
    EnemyRecord& r = records[index];
    const BossTurn t{*this, r,    index, playerX - r.x,      playerY - r.y, frame,
                     fired, draw, hits,  &VumiEnemy::PlaySe, sound};
    switch (r.type) {
        case 1000:
            RunBoss1000(t);
            break;
        case 1100:
            RunDeath1100(t);
            break;
        case 1040:
        case 1041:
        case 1042:
            RunGuardian(t);
            break;
        case 1045:
        case 1065:
            RunPlateGuardian(t);
            break;
        case 1140:
        case 1141:
        case 1142:
            RunGuardianDeath(t);
            break;
        case 1145:
        case 1165:
            RunPlateGuardianDeath(t);
            break;
        case 1050:
            RunFinalBoss(t);
            break;
        case 1051:
            RunFinalOrb(t);
            break;
        case 1052:
            RunFinalGunner(t);
            break;
        case 1053:
            RunFinalSegment(t);
            break;
        case 1150:
            RunFinalBossDeath(t);
            break;
        case 1151:
            RunFinalOrbDeath(t);
            break;
        default:
            // The other stages' bosses come with their own routines; until then they only age.
            break;
    }
    return *frame;
}
