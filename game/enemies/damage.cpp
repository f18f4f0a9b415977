// Hits, deaths and their score: what the stage's collision pass and the boss routines call.
#include "game/enemies/direction.h"
#include "game/enemies/enemy.h"
#include "game/enemies/enemy_steps.h"
#include "game/enemies/object_types.h"
#include "game/services/console.h"
#include "game/services/flag_class.h"
#include "game/services/random.h"
#include "game/services/saturating.h"

using namespace enemy;

namespace {
// Every boss body's death sequence (its type + 100), the drone's and the orb's.
bool IsDeathSequenceThatStays(int32_t type) {
    return (type >= kObjOriginBossDeath && IsBossBody(type - 100)) || type == kObjMebiusDroneDeath ||
           type == kObjFinalOrbDeath;
}
}  // namespace

FrameResult VumiEnemy::Damage(int32_t index, int32_t sparkState, int32_t damage, int32_t multiplier) {
    FrameResult result{};
    // The second report of a shot that touched two records may name one already freed.
    if (!Valid(index) || records[index].type == -1) return result;
    EnemyRecord& r = records[index];
    const int32_t before = r.hp;
    r.hp = SatSub(r.hp, damage);
    if (r.hp <= 0 && before > 0) {
        AddStatic(r.x, r.y, r.z, kObjExplosion, 0);
        result = Destroy(index, sparkState, damage, multiplier);
    }
    result.score += 10;
    return result;
}

FrameResult VumiEnemy::Destroy(int32_t index, int32_t sparkState, int32_t /*damage*/, int32_t multiplier) {
    FrameResult result{};
    if (!Valid(index) || records[index].type == -1) return result;
    EnemyRecord& r = records[index];
    const int32_t type = r.type;

    auto sparks = [&](int32_t count, int32_t state) {
        for (int32_t n = 0; n < count; ++n) {
            const int32_t speed = RandomBelow(150) + 50;
            const int32_t angle = RandomBelow(256);
            AddSpark(r.x, r.y, r.z, angle, speed, state);
        }
    };
    auto popup = [&](int32_t popupType) {
        EnemyRecord p = r;
        p.type = popupType;
        p.age = 0;
        p.popup = multiplier;
        p.counter = 0;
        p.group = -1;
        AddRecord(p);
    };
    auto groupDown = [&]() {
        if (flags) flags->Decrement(r.group);
    };

    if (type >= 1 && type <= 127) {
        AddDrop(r.x, r.y, r.z, kObjCube, index);
        result.score = SatAdd(result.score, SatMul(r.maxHp, 10));
        result.timeDelta = NetDown();
        PlaySe(1);
        groupDown();
        if (r.group > 0 && flags && flags->GetCount(r.group) == 0) {
            g_console.AddLine("- Info : KeyEnemy Cleared. -", 20);
        }
        result.kills += 1;
        popup(kObjPopup);
    }
    if (type == kObjBullet || type == kObjBeam || type == kObjPatternBullet) {
        result.score += 10;
        sparks(3, sparkState);
    }
    if (type >= 128 && type <= 131) sparks(2, 2);

    bool stays = false;
    // A boss turns into its death sequence and keeps its record.
    auto fall = [&](bool cancel) {
        if (cancel) CancelBullets();
        r.type += 100;
        r.age = 0;
        result.score = SatAdd(result.score, SatMul(r.maxHp, 10));
        popup(kObjBossPopup);
        stays = true;
    };
    if (type == kObjBurst) {
        return result;
    } else if (type == kObjOrb || IsDeathSequenceThatStays(type)) {
        stays = true;
    } else if (IsStageBoss(type)) {
        fall(true);
    } else if (type == kObjMebiusDrone || type == kObjFinalOrb) {
        fall(false);
    } else if (type >= 1040 && type <= 1043) {
        groupDown();
        result.timeDelta = NetDown();
        PlaySe(1);
        fall(true);
    } else if (type == kObjMirageMidBoss || type == kObjMebiusGunBoss) {
        result.kills += 1;
        groupDown();
        result.timeDelta = NetDown();
        PlaySe(1);
        CancelBullets();
        r.type += 100;
        r.age = 0;
        stays = true;
    } else if (type == kObjMirageDiver) {
        PlaySe(1);
    }

    if (stays) {
        r.state = 0;
    } else {
        Remove(index);
    }
    return result;
}

void VumiEnemy::HitSpark(int32_t target, int32_t shot) {
    if (!Valid(target) || !Valid(shot) || records[target].type == -1 || records[shot].type == -1) return;
    const EnemyRecord& t = records[target];
    const EnemyRecord& s = records[shot];
    const int32_t dx = s.x - t.x, dy = s.y - t.y;
    const int32_t d = Direction(dx, dy);
    const int32_t x = t.x + dx / 2;
    const int32_t y = t.y + dy / 2;
    const int32_t z = t.z - (t.z - s.z) / 2;
    const int32_t state = RandomBelow(2) + 1;
    const int32_t a = RandomBelow(256);
    const int32_t b = RandomBelow(256);
    AddSpark(x, y, z, b * Cos(d) / 256, a * Sin(d) / 256, state);
}
