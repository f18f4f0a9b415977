#pragma once
// The bosses of the last stage before its final boss: the ring guardians 1040 to 1042, the plate
// guardians 1045 and 1065 and their laser parts 1046 and 1066, with their death sequences.
#include <cstdint>

#include "game/enemies/boss.h"
#include "game/enemies/turn.h"

// Ring guardians 1040, 1041, 1042 and their deaths 1140, 1141, 1142.
void RunGuardian(const Turn& t);
void GuardianPattern(const Turn& t);
void RunGuardianDeath(const Turn& t);
// Bullets per ring piece and volley, and the direction piece k fires in.
int32_t GuardianVolleyBullets(int32_t type, bool hard);
int32_t GuardianVolleyDirection(const Turn& t, int32_t k);

// Plate guardians 1045 and 1065 and their deaths 1145, 1165.
void RunPlateGuardian(const Turn& t);
void Boss1045Pattern(const Turn& t, int32_t aim);
void Boss1065Pattern(const Turn& t, int32_t aim);
void RunPlateGuardianDeath(const Turn& t);

// Laser parts 1046, 1066 and their deaths 1146, 1166.
void RunLaserPart(const Turn& t);
void Boss1046Pattern(const Turn& t);
void RunLaserPartDeath(const Turn& t);
