// The pool's frame: every record's turn in index order, and what the frame meant for the run.
#include "game/enemies/enemy.h"
#include "game/enemies/helpers_extra.h"

FrameResult VumiEnemy::Run(int32_t playerX, int32_t playerY) {
    frame = FrameResult{0, -25, 0, 0, 0};
    enemyCount = 0;
    targetCount = 0;
    fired = false;
    // Records spawned above the running index take their first turn in this same pass.
    for (int32_t i = 0; i < capacity; ++i) {
        EnemyRecord& r = records[i];
        if (r.type == -1) continue;
        Turn t{r, i, playerX - r.x, playerY - r.y};
        if (!Dispatch(t)) RunBoss(&frame, playerX, playerY, i, &fired);
        // A record freed by its turn stays all zero: its counters would mean nothing.
        if (r.type == -1) continue;
        ++r.age;
        ++r.counter;
    }
    if (fired) PlaySe(12);
    frame.pressure += enemyCount;
    frame.multiplier += targetCount;
    return frame;
}

bool VumiEnemy::Dispatch(Turn& t) {
    switch (t.r.type) {
        case 1:
            RunFlash1(t);
            return true;
        case 2:
            RunFlash2(t);
            return true;
        case 3:
            RunType3(t);
            return true;
        case 4:
            RunType4(t);
            return true;
        case 5:
            RunType5(t);
            return true;
        case 6:
            RunType6(t);
            return true;
        case 8:
        case 9:
        case 12:
        case 13:
        case 26:
        case 27:
            RunOrbiter(t);
            return true;
        case 10:
            RunType10(t);
            return true;
        case 11:
            RunType11(t);
            return true;
        case 21:
            RunType21(t);
            return true;
        case 22:
            RunType22(t);
            return true;
        case 23:
            RunType23(t);
            return true;
        case 24:
        case 25:
        case 31:
        case 32:
            RunSweeper(t);
            return true;
        case 28:
            RunType28(t);
            return true;
        case 33:
            RunType33(t);
            return true;
        case 38:
            RunExhaust38(t);
            return true;
        case 39:
            RunSpark39(t);
            return true;
        case 40:
            RunWeather40(t);
            return true;
        case 41:
            RunWeather41(t);
            return true;
        case 48:
        case 49:
            RunWeatherFlash(t);
            return true;
        case 51:
            RunType51(t);
            return true;
        case 52:
            RunType52(t);
            return true;
        case 53:
            RunType53(t);
            return true;
        case 128:
        case 129:
            RunStraightShot(t);
            return true;
        case 130:
        case 133:
            return true;  // reserved: they only age
        case 131:
            RunHomingShot(t);
            return true;
        case 132:
            RunTrail132(t);
            return true;
        case 134:
            RunBurst134(t);
            return true;
        case 256:
            RunBullet256(t);
            return true;
        case 257:
            RunBeam257(t);
            return true;
        case 258:
            RunBlast258(t);
            return true;
        case 259:
            RunBullet259(t);
            return true;
        case 262:
            RunBullet262(t);
            return true;
        case 267:
        case 268:
            RunOrb(t);
            return true;
        case 266:
            RunGlide266(t);
            return true;
        case 269:
            RunLaunchRing269(t);
            return true;
        case 250:
        case 251:
        case 252:
        case 253:
        case 254:
        case 255:
        case 260:
        case 261:
        case 263:
        case 264:
        case 265:
            RunEffect(t);
            return true;
        case 512:
        case 516:
            RunCube(t);
            return true;
        case 513:
            RunDebris513(t);
            return true;
        case 514:
            RunGlow514(t);
            return true;
        case 515:
            RunStretch515(t);
            return true;
        case 517:
            RunGlow517(t);
            return true;
        case 800:
            RunMark800(t);
            return true;
        case 897:
            RunBossPopup897(t);
            return true;
        case 898:
            RunPopup898(t);
            return true;
        case 899:
            RunBurst899(t);
            return true;
        case 900:
            RunMenuSpark900(t);
            return true;
        case 901:
        case 902:
            RunStreak(t);
            return true;
        case 2048:
            RunMarker2048(t);
            return true;
        default:
            break;
    }
    // The enemy families 54-127 run on a turn of their own that carries the frame's outputs.
    return RunFamily54To127(FamilyTurn{*this, t.r, t.index, t.dx, t.dy, t.r.x + t.dx, t.r.y + t.dy, draw,
                                       hits, &enemyCount, &targetCount, &fired});
}
