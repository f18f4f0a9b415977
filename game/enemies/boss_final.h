#pragma once
// The final boss of Eschatology: its body with the first form, its wing forms, its parts and its
// death sequence. The pieces the forms share are declared here for the files that build them.
#include <cstdint>

#include "game/enemies/boss.h"
#include "game/enemies/object_types.h"

// Body 1050 and its death sequence 1150.
void RunFinalBoss(const Turn& t);
void Boss1050Pattern(const Turn& t);
void RunFinalBossDeath(const Turn& t);
// Parts: orb 1051 and its death 1151, gunner 1052, broken wing segment 1053.
void RunFinalOrb(const Turn& t);
void RunFinalOrbDeath(const Turn& t);
void RunFinalGunner(const Turn& t);
void RunFinalSegment(const Turn& t);

namespace final_boss {

inline constexpr int32_t kParam = kObjFinalBoss;  // the boss's type, carried by its bullets
inline constexpr int32_t kSeBeam = 15;
inline constexpr int32_t kSeCharge = 17;
inline constexpr int32_t kWings = 4;
inline constexpr int32_t kSegments = 7;
// The counter of the last (fourth) form: it starts at kFourthForm and loops back there from
// kLastFormLoop; a touch ends the fight from the frame after its start to the loop.
inline constexpr int32_t kFourthForm = 30000;
inline constexpr int32_t kLastFormLoop = 40000;
inline constexpr bool Touchable(int32_t counter) {
    return counter > kFourthForm && counter <= kLastFormLoop;
}

struct Point {
    int32_t x;
    int32_t y;
};

// Converging glows around the body: pairs on two sides, then one more on each.
void Charge(const Turn& t, int32_t pairs);
// A line of one-frame blasts from the body along direction.
void Beam(const Turn& t, int32_t direction);
// Frames k of a phase: the charge with its sound until chargeFrames, then the double beam at
// direction and direction + 128 with the beam's sound.
void ChargeThenBeams(const Turn& t, int32_t k, int32_t chargeFrames, int32_t pairs, int32_t direction);
void StopLoops(const Turn& t);

// C 8000 to 39999.
void WingForms(const Turn& t, int32_t aim);
// Segment k (wing k / 7, segment k % 7) of the unfolded wings, drawn at unfold step s (0 to 32).
Point WingSegmentCentre(int32_t x, int32_t y, int32_t s, int32_t wing, int32_t i);
int32_t WingSegmentAngle(int32_t s, int32_t wing, int32_t i);
// Where a segment's shot leaves: its unfolded centre moved tip along its angle.
Point Muzzle(const EnemyRecord& boss, int32_t k, int32_t tip);
// Draws segments 0 to count - 1 of every wing.
void DrawWings(const Turn& t, int32_t s, int32_t count);
// The segments first to last of every wing fall off as records of their own.
void BreakSegments(const Turn& t, int32_t first, int32_t last);

}  // namespace final_boss
