#pragma once
// The pieces every boss shares, and the bosses' routines.
#include <cstdint>

#include "game/enemies/turn.h"

// The shared boss steps are members of Turn (game/enemies/turn.h, "The pieces every boss
// shares"): the ship's position (playerX, playerY), PlaySe / LoopSe / StopSe, Parent and
// ParentHp, Circle, CountAndPlate, Plate, CountPart, FrozenClock, Sink, ExplosionScatter, BossBurst,
// ConsoleReport, DeletionReport, EndFight, RandomDebris, DebrisBurst, LightBeam, GreatBurst, GreatBurstPairs,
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

// Boss 1010 of Chaos, its satellites 1011 and their death sequences 1110 and 1111.
void RunChaosBoss(const Turn& t);
void Boss1010Pattern(const Turn& t, int32_t aim);
void RunChaosSatellite(const Turn& t);
void Boss1011Pattern(const Turn& t, int32_t aim);
void RunChaosBossDeath(const Turn& t);
void RunChaosSatelliteDeath(const Turn& t);

// Boss 1020 of Mirage, its diving parts 1021 and fixed parts 1022, their death sequences 1120,
// 1121 and 1122; the mid-boss 1025 that schedules send and its death sequence 1125.
void RunMirageBoss(const Turn& t);
void Boss1020Pattern(const Turn& t, int32_t aim);
void RunMirageDiver(const Turn& t);
void Boss1021Pattern(const Turn& t);
void RunMirageFixedPart(const Turn& t);
void RunMirageBossDeath(const Turn& t);
void RunMirageDiverDeath(const Turn& t);
void RunMirageFixedPartDeath(const Turn& t);
void RunMirageMidBoss(const Turn& t);
void Boss1025Pattern(const Turn& t, int32_t aim);
void RunMirageMidBossDeath(const Turn& t);
