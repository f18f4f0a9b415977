#pragma once
// What the sound-effect and music generators share: byte output and a repeatable noise source.
#include <cstdint>
#include <vector>

namespace assets {

using Bytes = std::vector<uint8_t>;

inline void PutLe(Bytes& out, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutBe(Bytes& out, uint32_t value, int size) {
    for (int i = size - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline void PutText(Bytes& out, const char* text) {
    for (; *text; ++text) out.push_back(static_cast<uint8_t>(*text));
}

// A fixed-seed generator, so every build synthesises the same samples.
class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    uint32_t NextBits() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    // Uniform in -1 .. 1.
    float Next() { return static_cast<float>(NextBits() & 0xFFFF) / 32767.5f - 1.0f; }
    int Below(int n) { return static_cast<int>(NextBits() % static_cast<uint32_t>(n)); }

private:
    uint32_t state_;
};

}  // namespace assets
