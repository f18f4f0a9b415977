// The pieces all bosses share.
#include "game/enemies/boss.h"

#include "game/console.h"
#include "game/draw.h"
#include "game/hits.h"
#include "game/random.h"

int32_t BossGaugeColumns(int32_t hp, int32_t maxHp) {
    // A record that never had hit points still shows its one column.
    if (maxHp <= 0) return 1;
    return static_cast<int32_t>(int64_t{hp} * 200 / maxHp) + 1;
}

void Turn::Circle(int32_t radius) const {
    r.hitSlot = hits->AddEnemy(r.x, r.y, radius, r.type, index);
}

void Turn::CountAndPlate(int32_t plate) const {
    frame->pressure += 1;
    frame->multiplier += 1;
    draw->PutCentered(120, 20, plate, 511);
    const int32_t n = BossGaugeColumns(r.hp, r.maxHp);
    for (int32_t k = 0; k < n; ++k) draw->PutCenteredRop(20 + k, 20, 766, 17, 512);
}

void Turn::ExplosionScatter(int32_t period, int32_t reach) const {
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

void Turn::BossBurst() const {
    EnemyRecord burst{};
    burst.x = r.x;
    burst.y = r.y;
    burst.z = r.z;
    burst.type = 899;
    pool.AddRecord(burst);
}

void Turn::ConsoleReport(const char* const texts[6], const int32_t holds[6]) const {
    for (int32_t i = 0; i < 6; ++i) g_console.AddLine(texts[i], holds[i]);
}

void Turn::EndFight(int32_t pressure) const {
    pool.Remove(index);
    frame->pressure = pressure;
}
