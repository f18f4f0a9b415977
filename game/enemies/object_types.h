#pragma once
// Every object type of the pool, by the number a record's `type` holds. The numbers are fixed:
// stage schedules and scripts spawn by them, and a type's death sequence is its type + 100.
#include <cstdint>

enum ObjType : int32_t {
    kObjFree = -1,  // a record not in use

    // Flashes of the stage scripts.
    kObjFlash = 1,
    kObjSpinFlash = 2,

    // Drifting and diving enemies, orbiters and sweepers.
    kObjDrifter = 3,
    kObjWobbler = 4,
    kObjRingDrifter = 5,
    kObjLobber = 6,
    kObjRearOrbiter = 8,
    kObjRearOrbiterReverse = 9,
    kObjWeaver = 10,
    kObjHoverer = 11,
    kObjOrbiter = 12,
    kObjOrbiterReverse = 13,
    kObjBrakingGunner = 21,
    kObjRingGunner = 22,
    kObjTripleGunner = 23,
    kObjClimbingSweeper = 24,
    kObjSinkingSweeper = 25,
    kObjWideOrbiter = 26,
    kObjWideOrbiterReverse = 27,
    kObjSkimmer = 28,
    kObjExhaustSweeper = 31,
    kObjVolleySweeper = 32,
    kObjConverger = 33,

    // Particles and the storm.
    kObjExhaust = 38,
    kObjSpark = 39,
    kObjRain = 40,
    kObjGust = 41,
    kObjLightningRight = 48,
    kObjLightningLeft = 49,

    kObjFanPod = 51,
    kObjSweepingSpinner = 52,
    kObjDiver = 53,

    // The later enemy families, the carrier with its satellites and the scenery.
    kObjTwinGunPod = 54,
    kObjClimbingFan = 55,
    kObjVolleyCraft = 56,
    kObjRingPod = 57,
    kObjDasher = 58,
    kObjRisingGunner = 59,
    kObjScenery = 60,
    kObjSceneryDebris = 61,
    kObjDriftingScenery = 62,
    kObjSceneryFlash = 63,
    kObjCarrier = 64,
    kObjSatellite = 65,
    kObjFoldingOrbiter = 66,
    kObjGunship = 70,
    kObjSwooper = 71,
    kObjWheelGunner = 72,
    kObjBrakingSpinner = 73,
    kObjDart = 74,
    kObjClimbingCraft = 75,
    kObjSinkingRinger = 76,
    kObjClimbingDiver = 77,
    kObjShowerCraft = 78,
    kObjSpiral = 79,
    kObjSpiralReverse = 80,
    kObjHeadingDart = 81,
    kObjHeavyGunship = 85,
    kObjDartB = 86,
    kObjHeadingDartB = 87,
    kObjLateShowerCraft = 88,
    kObjSinkingRingCraft = 89,
    kObjLateClimbingDiver = 90,
    kObjLateTwinGunPod = 91,
    kObjSideSweeper = 116,
    kObjSideDrifter = 117,
    kObjLooper = 118,
    kObjLateGunship = 119,
    kObjFanDrifter = 120,
    kObjRiser = 121,
    kObjWeavingRiser = 122,
    kObjRiserB = 123,
    kObjSinkingFanCraft = 124,
    kObjMirrorGunner = 125,
    kObjChain = 126,
    kObjFaintChain = 127,

    // The ship's weapons.
    kObjRazidShot = 128,
    kObjVidozShot = 129,
    kObjReservedShot = 130,
    kObjHomingShot = 131,
    kObjHomingTrail = 132,
    kObjReservedShotB = 133,
    kObjBurst = 134,

    // Enemy bullets and the short-lived effects of hits, kills and the ship.
    kObjSpinningBlast = 250,
    kObjExplosion = 251,
    kObjHitSpark = 252,
    kObjSmallBlast = 253,
    kObjHitFlash = 254,
    kObjBulletFlare = 255,
    kObjBullet = 256,
    kObjBeam = 257,
    kObjBlast = 258,
    kObjPatternBullet = 259,
    kObjShipFragment = 260,
    kObjShipFlash = 261,
    kObjFallingBullet = 262,
    kObjPlaneFlash = 263,
    kObjShipBlast = 264,
    kObjCancelledBullet = 265,
    kObjGlideBullet = 266,
    kObjOrb = 267,
    kObjFastOrb = 268,
    kObjLaunchRing = 269,

    // Cubes, debris and glows.
    kObjCube = 512,
    kObjDebris = 513,
    kObjConvergingGlow = 514,
    kObjStretchGlow = 515,
    kObjSmallCube = 516,
    kObjShrinkingGlow = 517,

    // Markers, pop-ups and the scenes' streaks.
    kObjSequenceMark = 800,
    kObjBossPopup = 897,
    kObjPopup = 898,
    kObjBossBurst = 899,
    kObjMenuSpark = 900,
    kObjFallingStreak = 901,
    kObjRisingStreak = 902,

    // Bosses, their parts and their death sequences (type + 100).
    kObjOriginBoss = 1000,
    kObjChaosBoss = 1010,
    kObjChaosSatellite = 1011,
    kObjMirageBoss = 1020,
    kObjMirageDiver = 1021,
    kObjMirageFixedPart = 1022,
    kObjMirageMidBoss = 1025,
    kObjMebiusBoss = 1030,
    kObjMebiusGunBoss = 1035,
    kObjMebiusDrone = 1036,
    kObjGuardian1 = 1040,
    kObjGuardian2 = 1041,
    kObjGuardian3 = 1042,
    kObjEschatologyBoss = 1045,
    kObjEschatologyLaser = 1046,
    kObjFinalBoss = 1050,
    kObjFinalOrb = 1051,
    kObjFinalGunner = 1052,
    kObjFinalSegment = 1053,
    kObjRoamBoss = 1065,
    kObjRoamLaser = 1066,
    kObjOriginBossDeath = 1100,
    kObjChaosBossDeath = 1110,
    kObjChaosSatelliteDeath = 1111,
    kObjMirageBossDeath = 1120,
    kObjMirageDiverDeath = 1121,
    kObjMirageFixedPartDeath = 1122,
    kObjMirageMidBossDeath = 1125,
    kObjMebiusBossDeath = 1130,
    kObjMebiusGunBossDeath = 1135,
    kObjMebiusDroneDeath = 1136,
    kObjMebiusFragment = 1137,
    kObjGuardian1Death = 1140,
    kObjGuardian2Death = 1141,
    kObjGuardian3Death = 1142,
    kObjEschatologyBossDeath = 1145,
    kObjEschatologyLaserDeath = 1146,
    kObjFinalBossDeath = 1150,
    kObjFinalOrbDeath = 1151,
    kObjRoamBossDeath = 1165,
    kObjRoamLaserDeath = 1166,

    kObjSceneMarker = 2048,
};

// The boss whose fight ends its stage.
constexpr bool IsStageBoss(int32_t type) {
    switch (type) {
        case kObjOriginBoss:
        case kObjChaosBoss:
        case kObjMirageBoss:
        case kObjMebiusBoss:
        case kObjEschatologyBoss:
        case kObjFinalBoss:
        case kObjRoamBoss:
            return true;
        default:
            return false;
    }
}

// A boss's body, not one of its parts: a stage's boss, a mid-boss or a guardian.
constexpr bool IsBossBody(int32_t type) {
    switch (type) {
        case kObjMirageMidBoss:
        case kObjMebiusGunBoss:
        case kObjGuardian1:
        case kObjGuardian2:
        case kObjGuardian3:
            return true;
        default:
            return IsStageBoss(type);
    }
}
