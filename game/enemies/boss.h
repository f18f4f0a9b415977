#pragma once
// The pieces every boss shares, and the bosses' routines.
#include <cstdint>

#include "game/enemies/turn.h"

// Gauge columns for hit points: 201 at full, at least 1 while the boss lives.
int32_t BossGaugeColumns(int32_t hp, int32_t maxHp);

// Boss 1000 of the first stage and its death sequence 1100.
void RunOriginBoss(const Turn& t);
void Boss1000Pattern(const Turn& t, int32_t aim);
void RunOriginBossDeath(const Turn& t);
