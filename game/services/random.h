#pragma once

#include <cstdint>

// The game's one random source. Two draws share one 64-bit state: the wide draw steps all of it,
// the narrow draw only its low word. Callers that draw more than once per expression take each
// draw into a local first, so the order of draws never depends on the compiler.

// The whole state; tests seed it or read it back to replay a sequence.
extern uint64_t g_randomState;

// Sets the low word to seed and the high word to 0, then makes one narrow draw.
void RandomSeed(uint32_t seed);

// S = S * 0x0000015A00004E35 + 1; yields bits 32 to 62 (0 to 0x7FFFFFFF).
int32_t RandomWide();

// A wide draw modulo n; 0 (and no draw) for n below 1.
int32_t RandomBelow(int32_t n);

// L = L * 0x015A4E35 + 1 on the low word only; yields (L >> 16) & 0x7FFF.
int32_t RandomNarrow();
