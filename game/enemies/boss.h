#pragma once
// The pieces every boss shares, and the bosses' routines.
#include <cstdint>

#include "game/enemies/turn.h"

// The shared boss steps are members of Turn (game/enemies/turn.h, "The pieces every boss
// shares"): the ship's position (playerX, playerY), PlaySe / LoopSe / StopSe, Parent and
// ParentHp, Circle, CountAndPlate, CountPart, FrozenClock, Sink, ExplosionScatter, BossBurst,
// ConsoleReport, EndFight, RandomDebris, DebrisBurst, LightBeam, GreatBurst, GreatBurstPairs,
// ConvergingGlow, BlastChain, FallingBullet and Fountain; each is documented there.

// Gauge columns for hit points: 201 at full, at least 1 while the boss lives.
int32_t BossGaugeColumns(int32_t hp, int32_t maxHp);

// Boss 1000 of the first stage and its death sequence 1100.
void RunOriginBoss(const Turn& t);
void Boss1000Pattern(const Turn& t, int32_t aim);
void RunOriginBossDeath(const Turn& t);

// Boss 1030 of the fourth stage and its death sequence 1130; boss 1035, sent by that stage's
// schedule, with its drones 1036, their deaths 1135 and 1136 and the fragments 1137.
void RunMebiusBoss(const Turn& t);
void Boss1030Pattern(const Turn& t);
void RunMebiusBossDeath(const Turn& t);
void RunMebiusGunBoss(const Turn& t);
void Boss1035Pattern(const Turn& t);
void RunMebiusDrone(const Turn& t);
void RunMebiusGunBossDeath(const Turn& t);
void RunMebiusDroneDeath(const Turn& t);
void RunMebiusFragment(const Turn& t);
