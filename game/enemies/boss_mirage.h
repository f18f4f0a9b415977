#pragma once
// Mirage's bosses by their clocks: the phases that decide where a ship can stand and fire at them.
#include <cstdint>

// Boss 1025, by its counter (its attack phases run twice: the counter goes back to kFansStart).
namespace mirage_mid_boss {

// From kArrived on it stands at the top centre, where it can be hit; from kFansStart until kFansEnd
// it stands still and fires fans aimed at the ship every few frames.
inline constexpr int32_t kArrived = 80;
inline constexpr int32_t kFansStart = 120;
inline constexpr int32_t kFansEnd = 400;
// From kWeaveStart until kWeaveEnd it weaves across the field, setting off rightward at full
// speed, and drops curtains of bullets straight down either side of it.
inline constexpr int32_t kWeaveStart = 440;
inline constexpr int32_t kWeaveEnd = 952;
// From kRingsStart until kRingsEnd it throws rings aimed at the ship.
inline constexpr int32_t kRingsStart = 960;
inline constexpr int32_t kRingsEnd = 1080;
// After kRingsEnd, until kSpiralsEnd, it is held near the top and sprays two spirals every frame.
inline constexpr int32_t kSpiralsEnd = 1480;
// At kRepeat, the first time, its counter goes back to kFansStart.
inline constexpr int32_t kRepeat = 1520;

}  // namespace mirage_mid_boss

// Boss 1020, by its age (the counter of its loop: from kLoopEnd it goes back to kRingsStart).
namespace mirage_boss {

// From kFountainStart until kFountainEnd it comes up to the top centre and throws falling bullets.
inline constexpr int32_t kFountainStart = 80;
inline constexpr int32_t kFountainEnd = 200;
// From kFountainEnd until kTripleRingsEnd it fires rings from three points; at kDivers it releases
// its diving parts, which fire down from the top edge.
inline constexpr int32_t kDivers = 240;
inline constexpr int32_t kTripleRingsEnd = 640;
// From kStackedRingsStart until kStackedRingsEnd it fires stacks of three rings aimed at the ship.
inline constexpr int32_t kStackedRingsStart = 680;
inline constexpr int32_t kStackedRingsEnd = 1040;
// From kStackedRingsEnd until kSweepsEnd it leaves the field and sweeps across it, four times.
inline constexpr int32_t kSweepsEnd = 1440;
// From kSweepsEnd until kFastRingsEnd, back at the top centre, it fires rings again, faster.
inline constexpr int32_t kFastRingsEnd = 1840;
// From kStreamsStart until kStreamsEnd it fires turning streams; from kSecondFountainStart until
// kLoopEnd it throws falling bullets again.
inline constexpr int32_t kStreamsStart = 1880;
inline constexpr int32_t kStreamsEnd = 2240;
inline constexpr int32_t kSecondFountainStart = 2280;
inline constexpr int32_t kLoopEnd = 2480;
// At a quarter of its hit points its age jumps to kLastPhase; kCancel frames on it clears the
// bullets and, from kSpiralsStart, fires four spiral streams to the end.
inline constexpr int32_t kLastPhase = 3000;
inline constexpr int32_t kCancel = 2;
inline constexpr int32_t kSpiralsStart = 80;

}  // namespace mirage_boss
