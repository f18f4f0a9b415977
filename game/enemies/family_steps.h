#pragma once
// Looks and steps that several of the later enemy families share.
#include <cstdint>

#include "game/enemies/turn.h"

namespace family {

// VeryEasy and Easy.
bool Easy();

// Looks several types share: the pod with its two glows (54, 57, 91), the craft turned toward the
// player (by perspective, or turned along a held angle by depth) and the heavy gunship with its
// two side guns (70, 85, 119).
void DrawPod(const Turn& t, int32_t body, int32_t glowA, int32_t glowB);
void DrawAimedCraft(const Turn& t, int32_t angle);
void DrawHeadingCraft(const Turn& t);
void DrawGunship(const Turn& t, int32_t base);

// The twin guns of 54 and 91: straight down every downEvery frames, then two crossing streams.
void TwinGuns(const Turn& t, int32_t downEvery);

// A falling bullet thrown up with its own drift; the random draws are taken fall, upward throw,
// drift, in that order.
void FireFallingBullet(const Turn& t, int32_t fallBase);

// Sets a record that has sunk below the play plane onto it, at rest, accelerating along its angle
// by 256 / divisor of a step per frame: the start of a straight dash.
void StartDash(EnemyRecord& r, int32_t divisor);

// Below the plane it is lifted onto it; once it has slowed down it sinks again, speeding up by ay.
void SinkOnPlane(EnemyRecord& r, int32_t ay);

// Halts once its downward speed has fallen below 40 and leaves downward after age 120 (54, 64, 91).
void HaltThenLeave(EnemyRecord& r);

// The climbing divers of 77 and 90: turned toward the player, accelerating upward once slowed
// down; from age 40 to 60, by state, single shots (0) or rings (1) of speed (age - 30)^2 / 2 +
// baseSpeed. They fire and count in their removal frame but are not drawn in it.
struct ClimbingFire {
    int32_t baseSpeed;
    int32_t singleEvery;
    int32_t ringEvery;
    int32_t ringStep;
};
void ClimbingDiverTurn(const Turn& t, const ClimbingFire& f);

// The showering craft of 78 and 88: a falling bullet every `every` frames from age 60 to 120.
void ShowerCraftTurn(const Turn& t, int32_t every, int32_t fallBase);

// The centre gun of the heavy gunships, by state: a turning triple (4, -4), a swinging single
// shot (1, -1), otherwise an aimed triple whose aim is taken at the start of its window.
struct CentreGun {
    int32_t q;          // the phase in the gun's cycle
    int32_t tripleMod;  // the turning triple fires when q mod this is 0
    int32_t tripleSpeed;
    int32_t from;         // first q of the single shot and of the aimed triple
    int32_t to;           // last q of the aimed triple
    int32_t singleSpeed;  // plus 3 q
    int32_t aimedSpeed;
};
void FireCentreGun(const Turn& t, int32_t aim, const CentreGun& g);

}  // namespace family
