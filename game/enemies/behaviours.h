/*
 * Declares the routines that drive the pool's objects and the lookup that finds one from an
 * object's type. They share one signature so that a single table of function pointers can hold
 * them; whatever a routine needs, the record included, reaches it through the Turn. A routine
 * declared here takes effect for a type once the table in behaviours.cpp has a row for it.
 */
#pragma once
// Every behaviour of the pool, one routine per behaviour, and the table that picks one by type.
#include <cstdint>

#include "game/enemies/object_types.h"
#include "game/enemies/turn.h"

using Behaviour = void (*)(const Turn&);

// The behaviour of a type; null for the types without one, which only age.
Behaviour BehaviourOf(int32_t type);

// Effects.
void RunFlash(const Turn& t);
void RunSpinFlash(const Turn& t);
// Boss1010Pattern spawns sixteen of these in a ring, with the velocity and the angle already set.
void RunExhaust(const Turn& t);
void RunSpark(const Turn& t);
void RunRain(const Turn& t);
void RunGust(const Turn& t);
// Serves the right and the left lightning, which have separate types.
void RunLightning(const Turn& t);
// Orbiting enemies.
void RunOrbiter(const Turn& t);
// Drifting and diving enemies.
void RunDrifter(const Turn& t);
void RunWobbler(const Turn& t);
void RunRingDrifter(const Turn& t);
void RunLobber(const Turn& t);
void RunWeaver(const Turn& t);
void RunHoverer(const Turn& t);
void RunBrakingGunner(const Turn& t);
void RunRingGunner(const Turn& t);
void RunTripleGunner(const Turn& t);
void RunSkimmer(const Turn& t);
void RunFanPod(const Turn& t);
void RunSweepingSpinner(const Turn& t);
void RunDiver(const Turn& t);
// Sweeping and converging enemies.
void RunSweeper(const Turn& t);
void RunConverger(const Turn& t);

// The later enemy families.
void RunTwinGunPod(const Turn& t);
void RunClimbingFan(const Turn& t);
void RunVolleyCraft(const Turn& t);
void RunRingPod(const Turn& t);
void RunDasher(const Turn& t);
void RunRisingGunner(const Turn& t);
void RunScenery(const Turn& t);
void RunSceneryDebris(const Turn& t);
void RunDriftingScenery(const Turn& t);
void RunSceneryFlash(const Turn& t);
void RunCarrier(const Turn& t);
void RunSatellite(const Turn& t);
void RunFoldingOrbiter(const Turn& t);

void RunGunship(const Turn& t);
void RunSwooper(const Turn& t);
void RunWheelGunner(const Turn& t);
void RunBrakingSpinner(const Turn& t);
// Four types run this one: the plain and the heading dart, and the B variant of each.
void RunDart(const Turn& t);
void RunClimbingCraft(const Turn& t);
void RunSinkingRinger(const Turn& t);
void RunClimbingDiver(const Turn& t);
void RunShowerCraft(const Turn& t);
// Serves both directions of turn, each with its own type.
void RunSpiral(const Turn& t);
void RunHeavyGunship(const Turn& t);

void RunLateShowerCraft(const Turn& t);
void RunSinkingRingCraft(const Turn& t);
void RunLateClimbingDiver(const Turn& t);
void RunLateTwinGunPod(const Turn& t);
void RunSideSweeper(const Turn& t);
void RunSideDrifter(const Turn& t);
void RunLooper(const Turn& t);
void RunLateGunship(const Turn& t);
void RunFanDrifter(const Turn& t);
void RunRiser(const Turn& t);
void RunWeavingRiser(const Turn& t);
void RunSinkingFanCraft(const Turn& t);
void RunMirrorGunner(const Turn& t);
void RunChain(const Turn& t);

// The ship's weapons.
void RunStraightShot(const Turn& t);
void RunHomingShot(const Turn& t);
void RunHomingTrail(const Turn& t);
void RunLaunchRing(const Turn& t);
void RunBurst(const Turn& t);
// Enemy bullets and effects.
void RunBullet(const Turn& t);
void RunBeam(const Turn& t);
void RunBlast(const Turn& t);
void RunPatternBullet(const Turn& t);
void RunFallingBullet(const Turn& t);
void RunOrb(const Turn& t);
// Shared by eleven types of blast, flash, spark and fragment, so a change here shows in all of
// them.
void RunEffect(const Turn& t);
// The final boss's death sequence spawns these with ax and ay set and the velocity at zero.
void RunGlideBullet(const Turn& t);
// Items, debris, pop-ups and markers.
void RunCube(const Turn& t);
void RunDebris(const Turn& t);
// Turn::ConvergingGlow stores the target point in ax, ay and az of the record, so these fields are
// not an acceleration there.
void RunConvergingGlow(const Turn& t);
void RunStretchGlow(const Turn& t);
void RunShrinkingGlow(const Turn& t);
void RunSequenceMark(const Turn& t);
void RunBossPopup(const Turn& t);
void RunPopup(const Turn& t);
// Turn::BossBurst fills in only the position and the type; the remaining fields start at zero.
void RunBossBurst(const Turn& t);
void RunMenuSpark(const Turn& t);
void RunStreak(const Turn& t);
void RunSceneMarker(const Turn& t);
