#pragma once
// Sums over values that outside files can set (schedules, the custom difficulty): taken in 64 bits
// and clamped where they are stored back, so that no number a file can hold overflows, while
// every sum that fits comes out as before.
#include <algorithm>
#include <cstdint>
#include <limits>

inline int32_t ClampToInt32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// a + b, a - b and a * b clamped to 32 bits.
inline int32_t SatAdd(int32_t a, int32_t b) {
    return ClampToInt32(int64_t{a} + b);
}
inline int32_t SatSub(int32_t a, int32_t b) {
    return ClampToInt32(int64_t{a} - b);
}
inline int32_t SatMul(int32_t a, int32_t b) {
    return ClampToInt32(int64_t{a} * b);
}

// Sums and products that only feed an angle (taken & 255) or a bit pattern: wrapped in unsigned
// arithmetic, which keeps the low bits exactly as the true result has them for any value.
inline int32_t WrapAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t WrapMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
