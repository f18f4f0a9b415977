#pragma once
// Boss 1030's first loop, by its counter: the phases whose moves depend on where the ship is.
#include <cstdint>

namespace mebius_boss {

// From kCornersStart to kCornersEnd it slides on to the next corner whenever, standing still, it
// finds the ship within kDodgeDistance pixels.
inline constexpr int32_t kCornersStart = 80;
inline constexpr int32_t kCornersEnd = 480;
inline constexpr int32_t kDodgeDistance = 100;
// After kCentreStart, until kCentreEnd, it stands at the top centre and fires at a ship within
// kCloseFireDistance2 (squared pixels) every frame.
inline constexpr int32_t kCentreStart = 520;
inline constexpr int32_t kCentreEnd = 880;
inline constexpr int32_t kCloseFireDistance2 = 4000;
// From kBeamStart until kBeamEnd it steps toward the ship's column and, in cycles of
// kBeamCycle frames, charges for kBeamCharge of them, then fires a beam down its column.
inline constexpr int32_t kBeamStart = 940;
inline constexpr int32_t kBeamEnd = 1280;
inline constexpr int32_t kBeamCycle = 80;
inline constexpr int32_t kBeamCharge = 40;
// After kOppositeStart, until kOppositeEnd, it slides again and again to the point opposite the
// ship on a circle around the field's centre.
inline constexpr int32_t kOppositeStart = 1980;
inline constexpr int32_t kOppositeEnd = 2380;
// The circle it slides opposite the ship on (1/100 px), about the field's centre.
inline constexpr int32_t kCircleRadius = 39 * 256;
inline constexpr int32_t kCentre = 12000;
// From kSpiralStart until kFirstFanStart it drifts in a small figure eight and throws out a
// turning spiral of three arms.
inline constexpr int32_t kSpiralStart = 1320;
// From kFirstFanStart until kOppositeStart it drifts in a figure eight and fires fans of six aimed
// at the ship that close in.
inline constexpr int32_t kFirstFanStart = 1680;
// The counter is sent to kLastLoopStart once, below 30 % of the hit points. From kLastFanStart until
// kLastAimedEnd it drifts in a figure eight again, firing fans aimed at the ship.
inline constexpr int32_t kLastLoopStart = 3001;
inline constexpr int32_t kLastFanStart = 3080;
inline constexpr int32_t kLastAimedEnd = 3440;
// Boss 1030's last loop: from kRoundStart until kRoundEnd it rounds the field's centre on that
// circle, clockwise on the screen, a lap in 256 frames.
inline constexpr int32_t kRoundStart = 3480;
inline constexpr int32_t kRoundEnd = 4080;
// Where it stands in that phase at counter c.
void RoundPoint(int32_t c, int32_t* x, int32_t* y);

}  // namespace mebius_boss

// Boss 1035 is hit, and fires, at its gun point, this far below its place (1/100 px).
namespace mebius_gun_boss {

inline constexpr int32_t kGunPointBelow = 2000;
// From kFansStart until kFansEnd, by its counter, it fires fans aimed at the ship, every 40 frames.
inline constexpr int32_t kFansStart = 160;
inline constexpr int32_t kFansEnd = 360;

}  // namespace mebius_gun_boss
