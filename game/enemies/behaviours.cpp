// The pool's behaviour table: one line per type that has a behaviour, sorted by type.
#include "game/enemies/behaviours.h"

#include <array>
#include <cstddef>
#include <iterator>

#include "game/enemies/boss.h"
#include "game/enemies/boss_eschatology.h"
#include "game/enemies/boss_final.h"

namespace {

// One row of the table. The type serves as an index later on, so it must not be negative.
struct Entry {
    ObjType type;
    Behaviour run;
};

// Rows follow the numeric value of the type, not its name or family, so a new type goes where its
// number falls. Several types may share one routine, as the six orbiters do with RunOrbiter; such
// a routine gets nothing but the Turn and has to tell its types apart through that. Death
// sequences have rows of their own: a record whose type is changed to the death type, as
// RunChaosSatellite does, gets the other routine at its next lookup.
constexpr Entry kBehaviours[] = {
    {kObjFlash, RunFlash},
    {kObjSpinFlash, RunSpinFlash},
    {kObjDrifter, RunDrifter},
    {kObjWobbler, RunWobbler},
    {kObjRingDrifter, RunRingDrifter},
    {kObjLobber, RunLobber},
    {kObjRearOrbiter, RunOrbiter},
    {kObjRearOrbiterReverse, RunOrbiter},
    {kObjWeaver, RunWeaver},
    {kObjHoverer, RunHoverer},
    {kObjOrbiter, RunOrbiter},
    {kObjOrbiterReverse, RunOrbiter},
    {kObjBrakingGunner, RunBrakingGunner},
    {kObjRingGunner, RunRingGunner},
    {kObjTripleGunner, RunTripleGunner},
    {kObjClimbingSweeper, RunSweeper},
    {kObjSinkingSweeper, RunSweeper},
    {kObjWideOrbiter, RunOrbiter},
    {kObjWideOrbiterReverse, RunOrbiter},
    {kObjSkimmer, RunSkimmer},
    {kObjExhaustSweeper, RunSweeper},
    {kObjVolleySweeper, RunSweeper},
    {kObjConverger, RunConverger},
    {kObjExhaust, RunExhaust},
    {kObjSpark, RunSpark},
    {kObjRain, RunRain},
    {kObjGust, RunGust},
    {kObjLightningRight, RunLightning},
    {kObjLightningLeft, RunLightning},
    {kObjFanPod, RunFanPod},
    {kObjSweepingSpinner, RunSweepingSpinner},
    {kObjDiver, RunDiver},
    {kObjTwinGunPod, RunTwinGunPod},
    {kObjClimbingFan, RunClimbingFan},
    {kObjVolleyCraft, RunVolleyCraft},
    {kObjRingPod, RunRingPod},
    {kObjDasher, RunDasher},
    {kObjRisingGunner, RunRisingGunner},
    {kObjScenery, RunScenery},
    {kObjSceneryDebris, RunSceneryDebris},
    {kObjDriftingScenery, RunDriftingScenery},
    {kObjSceneryFlash, RunSceneryFlash},
    {kObjCarrier, RunCarrier},
    {kObjSatellite, RunSatellite},
    {kObjFoldingOrbiter, RunFoldingOrbiter},
    {kObjGunship, RunGunship},
    {kObjSwooper, RunSwooper},
    {kObjWheelGunner, RunWheelGunner},
    {kObjBrakingSpinner, RunBrakingSpinner},
    {kObjDart, RunDart},
    {kObjClimbingCraft, RunClimbingCraft},
    {kObjSinkingRinger, RunSinkingRinger},
    {kObjClimbingDiver, RunClimbingDiver},
    {kObjShowerCraft, RunShowerCraft},
    {kObjSpiral, RunSpiral},
    {kObjSpiralReverse, RunSpiral},
    {kObjHeadingDart, RunDart},
    {kObjHeavyGunship, RunHeavyGunship},
    {kObjDartB, RunDart},
    {kObjHeadingDartB, RunDart},
    {kObjLateShowerCraft, RunLateShowerCraft},
    {kObjSinkingRingCraft, RunSinkingRingCraft},
    {kObjLateClimbingDiver, RunLateClimbingDiver},
    {kObjLateTwinGunPod, RunLateTwinGunPod},
    {kObjSideSweeper, RunSideSweeper},
    {kObjSideDrifter, RunSideDrifter},
    {kObjLooper, RunLooper},
    {kObjLateGunship, RunLateGunship},
    {kObjFanDrifter, RunFanDrifter},
    {kObjRiser, RunRiser},
    {kObjWeavingRiser, RunWeavingRiser},
    {kObjRiserB, RunRiser},
    {kObjSinkingFanCraft, RunSinkingFanCraft},
    {kObjMirrorGunner, RunMirrorGunner},
    {kObjChain, RunChain},
    {kObjFaintChain, RunChain},
    {kObjRazidShot, RunStraightShot},
    {kObjVidozShot, RunStraightShot},
    {kObjHomingShot, RunHomingShot},
    {kObjHomingTrail, RunHomingTrail},
    {kObjBurst, RunBurst},
    {kObjSpinningBlast, RunEffect},
    {kObjExplosion, RunEffect},
    {kObjHitSpark, RunEffect},
    {kObjSmallBlast, RunEffect},
    {kObjHitFlash, RunEffect},
    {kObjBulletFlare, RunEffect},
    {kObjBullet, RunBullet},
    {kObjBeam, RunBeam},
    {kObjBlast, RunBlast},
    {kObjPatternBullet, RunPatternBullet},
    {kObjShipFragment, RunEffect},
    {kObjShipFlash, RunEffect},
    {kObjFallingBullet, RunFallingBullet},
    {kObjPlaneFlash, RunEffect},
    {kObjShipBlast, RunEffect},
    {kObjCancelledBullet, RunEffect},
    {kObjGlideBullet, RunGlideBullet},
    {kObjOrb, RunOrb},
    {kObjFastOrb, RunOrb},
    {kObjLaunchRing, RunLaunchRing},
    {kObjCube, RunCube},
    {kObjDebris, RunDebris},
    {kObjConvergingGlow, RunConvergingGlow},
    {kObjStretchGlow, RunStretchGlow},
    {kObjSmallCube, RunCube},
    {kObjShrinkingGlow, RunShrinkingGlow},
    {kObjSequenceMark, RunSequenceMark},
    {kObjBossPopup, RunBossPopup},
    {kObjPopup, RunPopup},
    {kObjBossBurst, RunBossBurst},
    {kObjMenuSpark, RunMenuSpark},
    {kObjFallingStreak, RunStreak},
    {kObjRisingStreak, RunStreak},
    {kObjOriginBoss, RunOriginBoss},
    {kObjChaosBoss, RunChaosBoss},
    {kObjChaosSatellite, RunChaosSatellite},
    {kObjMirageBoss, RunMirageBoss},
    {kObjMirageDiver, RunMirageDiver},
    {kObjMirageFixedPart, RunMirageFixedPart},
    {kObjMirageMidBoss, RunMirageMidBoss},
    {kObjMebiusBoss, RunMebiusBoss},
    {kObjMebiusGunBoss, RunMebiusGunBoss},
    {kObjMebiusDrone, RunMebiusDrone},
    {kObjGuardian1, RunGuardian},
    {kObjGuardian2, RunGuardian},
    {kObjGuardian3, RunGuardian},
    {kObjEschatologyBoss, RunPlateGuardian},
    {kObjEschatologyLaser, RunLaserPart},
    {kObjFinalBoss, RunFinalBoss},
    {kObjFinalOrb, RunFinalOrb},
    {kObjFinalGunner, RunFinalGunner},
    {kObjFinalSegment, RunFinalSegment},
    {kObjRoamBoss, RunPlateGuardian},
    {kObjRoamLaser, RunLaserPart},
    {kObjOriginBossDeath, RunOriginBossDeath},
    {kObjChaosBossDeath, RunChaosBossDeath},
    {kObjChaosSatelliteDeath, RunChaosSatelliteDeath},
    {kObjMirageBossDeath, RunMirageBossDeath},
    {kObjMirageDiverDeath, RunMirageDiverDeath},
    {kObjMirageFixedPartDeath, RunMirageFixedPartDeath},
    {kObjMirageMidBossDeath, RunMirageMidBossDeath},
    {kObjMebiusBossDeath, RunMebiusBossDeath},
    {kObjMebiusGunBossDeath, RunMebiusGunBossDeath},
    {kObjMebiusDroneDeath, RunMebiusDroneDeath},
    {kObjMebiusFragment, RunMebiusFragment},
    {kObjGuardian1Death, RunGuardianDeath},
    {kObjGuardian2Death, RunGuardianDeath},
    {kObjGuardian3Death, RunGuardianDeath},
    {kObjEschatologyBossDeath, RunPlateGuardianDeath},
    {kObjEschatologyLaserDeath, RunLaserPartDeath},
    {kObjFinalBossDeath, RunFinalBossDeath},
    {kObjFinalOrbDeath, RunFinalOrbDeath},
    {kObjRoamBossDeath, RunPlateGuardianDeath},
    {kObjRoamLaserDeath, RunLaserPartDeath},
    {kObjSceneMarker, RunSceneMarker},
};

// Scans all rows instead of taking the last one, so the table size is right without relying on the
// order of the rows.
constexpr int32_t HighestType() {
    int32_t high = 0;
    // Starting from 0 keeps the size at one or more.
    for (const Entry& e : kBehaviours) high = e.type > high ? e.type : high;
    return high;
}

// Types from 0 up to the highest one with a behaviour, looked up directly.
constexpr int32_t kTableSize = HighestType() + 1;

// Spreads the rows over an array indexed by type. The empty braces set every slot to null first,
// so a number without a row stays null. A row with a negative type would index outside the array
// and stop the build, since this is evaluated at compile time.
constexpr std::array<Behaviour, kTableSize> BuildTable() {
    std::array<Behaviour, kTableSize> table{};
    // Two rows with the same type would both be written here and the later one would win silently;
    // SortedAndUnique rules that out.
    for (const Entry& e : kBehaviours) table[e.type] = e.run;
    return table;
}

// Compares each row with the one before it. The test is "greater or equal", so one pass catches
// both faults: types 3, 7, 5 fail at 7 and 5, and types 3, 7, 7 fail at the repeated 7. It starts
// at 1 because the first row has no neighbour before it.
constexpr bool SortedAndUnique() {
    for (std::size_t i = 1; i < std::size(kBehaviours); ++i)
        if (kBehaviours[i - 1].type >= kBehaviours[i].type) return false;
    return true;
}
// A misplaced or repeated row stops the build here, before it can reach the game.
static_assert(SortedAndUnique(), "one line per type, sorted by type");

// Being constexpr, the table is complete before any code runs, so BehaviourOf can be called even
// while other globals are being constructed. The price for the direct lookup is one pointer for
// each unused number below the highest type.
constexpr std::array<Behaviour, kTableSize> kTable = BuildTable();

}  // namespace

// Takes a plain integer because a record's type may be a value that has no row, such as the -1
// that Turn::Parent treats as an empty slot. The result can be null in two ways, out of range or a
// gap in the table, and callers must test it before calling through it.
Behaviour BehaviourOf(int32_t type) {
    // Both ends are tested before indexing. With a highest type of 300 the table would have 301
    // slots, so 300 is looked up and 301 gives null.
    if (type < 0 || type >= kTableSize) return nullptr;
    return kTable[type];
}
