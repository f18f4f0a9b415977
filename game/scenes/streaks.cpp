#include "game/scenes/streaks.h"

#include "game/enemies/enemy.h"
#include "game/services/random.h"

void AddStreak(VumiEnemy* pool, int32_t f) {
    if (f % 6 != 0 && f % 6 != 3) return;
    const bool falling = f % 6 == 0;
    EnemyRecord record{};
    record.x = RandomBelow(24000);
    record.y = falling ? 0 : 24000;
    const int32_t v = RandomBelow(300);
    record.vy = falling ? 300 + v : -300 - v;
    const int32_t a = RandomBelow(10);
    record.ay = falling ? 3 + a : -3 - a;
    record.type = falling ? kObjFallingStreak : kObjRisingStreak;
    pool->AddRecord(record);
}
