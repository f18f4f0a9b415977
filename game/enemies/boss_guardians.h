#pragma once
// The ring guardians 1040, 1041 and 1042 of the last stage, by their age.
#include <cstdint>

namespace ring_guardian {

// Its circle, about its place (1/100 px); it has one only after kFirstVolley, when it first fires.
inline constexpr int32_t kRadius = 6000;
inline constexpr int32_t kFirstVolley = 160;
// It leaves by itself at this age.
inline constexpr int32_t kLifetime = 2000;

}  // namespace ring_guardian
