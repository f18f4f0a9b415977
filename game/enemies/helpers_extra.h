#pragma once
// What the behaviours of the later enemy families (types 54 to 127) work with during a record's
// turn: the pool's services and the frame's outputs, handed over by the pool's dispatch.
#include <cstdint>

#include "game/enemies/enemy.h"

class VumiDraw;
class VumiHits;

struct FamilyTurn {
    VumiEnemy& pool;
    EnemyRecord& r;
    int32_t index;
    int32_t dx;  // player minus record, before the record moved
    int32_t dy;
    int32_t playerX;
    int32_t playerY;
    VumiDraw* draw;
    VumiHits* hits;
    int32_t* enemyCount;
    int32_t* targetCount;
    bool* fired;

    int32_t Aim() const;
    // Adds the record to the living enemies and to the targets of the frame.
    void Count() const;
    void EnemyCircle(int32_t radius = 800) const;
    void BulletCircle(int32_t radius) const;
    // Frees the record when it is outside the field; true when it stays.
    bool FieldTest() const;

    // Bullets from the record's position (or x, y) at its depth, with its type as param; each sets
    // the fire flag. Fire carries the reflection setting, FireEx the given state.
    void Fire(int32_t angle, int32_t speed, int32_t type) const;
    void Fire(int32_t x, int32_t y, int32_t angle, int32_t speed, int32_t type) const;
    void FireEx(int32_t angle, int32_t speed, int32_t type, int32_t state) const;
    void FireVA(int32_t angle, int32_t vx, int32_t vy, int32_t ax, int32_t ay, int32_t type,
                int32_t state) const;
    // A ring of 256 / step bullets from base.
    void FireRing(int32_t base, int32_t step, int32_t speed, int32_t type) const;
    // Two bullets of type from the side gun at horizontal offset o: one up from above, one down
    // from below.
    void SidePair(int32_t o, int32_t upSpeed, int32_t downSpeed, int32_t type) const;
};

namespace family {

// VeryEasy and Easy.
bool Easy();

// Looks several types share: the pod with its two glows (54, 57, 91), the craft turned toward the
// player (by perspective, or turned along a held angle by depth) and the heavy gunship with its
// two side guns (70, 85, 119).
void DrawPod(const FamilyTurn& t, int32_t body, int32_t glowA, int32_t glowB);
void DrawAimedCraft(const FamilyTurn& t, int32_t angle);
void DrawHeadingCraft(const FamilyTurn& t);
void DrawGunship(const FamilyTurn& t, int32_t base);

// The twin guns of 54 and 91: straight down every downEvery frames, then two crossing streams.
void TwinGuns(const FamilyTurn& t, int32_t downEvery);

// A falling bullet thrown up with its own drift; the random draws are taken fall, upward throw,
// drift, in that order.
void FireFallingBullet(const FamilyTurn& t, int32_t fallBase);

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
void RunClimbingDiver(const FamilyTurn& t, const ClimbingFire& f);

// The showering craft of 78 and 88: a falling bullet every `every` frames from age 60 to 120.
void RunShowerCraft(const FamilyTurn& t, int32_t every, int32_t fallBase);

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
void FireCentreGun(const FamilyTurn& t, int32_t aim, const CentreGun& g);

}  // namespace family

// The behaviour of a record of types 54 to 127; false for the types without one of their own,
// which the pool hands to its boss routine.
bool RunFamily54To127(const FamilyTurn& t);

// The families, one routine per behaviour.
void RunType54(const FamilyTurn& t);
void RunType55(const FamilyTurn& t);
void RunType56(const FamilyTurn& t);
void RunType57(const FamilyTurn& t);
void RunType58(const FamilyTurn& t);
void RunType59(const FamilyTurn& t);
void RunScenery60(const FamilyTurn& t);
void RunDebris61(const FamilyTurn& t);
void RunScenery62(const FamilyTurn& t);
void RunFlash63(const FamilyTurn& t);
void RunCarrier64(const FamilyTurn& t);
void RunSatellite65(const FamilyTurn& t);
void RunType66(const FamilyTurn& t);

void RunGunship70(const FamilyTurn& t);
void RunType71(const FamilyTurn& t);
void RunType72(const FamilyTurn& t);
void RunType73(const FamilyTurn& t);
void RunDart(const FamilyTurn& t);
void RunType75(const FamilyTurn& t);
void RunType76(const FamilyTurn& t);
void RunType77(const FamilyTurn& t);
void RunType78(const FamilyTurn& t);
void RunSpiral(const FamilyTurn& t);
void RunGunship85(const FamilyTurn& t);

void RunType88(const FamilyTurn& t);
void RunType89(const FamilyTurn& t);
void RunType90(const FamilyTurn& t);
void RunType91(const FamilyTurn& t);
void RunType116(const FamilyTurn& t);
void RunType117(const FamilyTurn& t);
void RunType118(const FamilyTurn& t);
void RunGunship119(const FamilyTurn& t);
void RunType120(const FamilyTurn& t);
void RunRiser121(const FamilyTurn& t);
void RunType122(const FamilyTurn& t);
void RunType124(const FamilyTurn& t);
void RunType125(const FamilyTurn& t);
void RunChain(const FamilyTurn& t);
