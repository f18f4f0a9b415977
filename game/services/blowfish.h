#pragma once
// The Blowfish block cipher: 16 rounds, 64-bit blocks as two 32-bit halves, keys of 1 to 56 bytes.
#include <cstddef>
#include <cstdint>

struct BlowfishContext {
    uint32_t p[18];
    uint32_t s[4][256];
};

void BlowfishInit(BlowfishContext* ctx, const uint8_t* key, size_t length);
void BlowfishEncrypt(const BlowfishContext* ctx, uint32_t* left, uint32_t* right);
void BlowfishDecrypt(const BlowfishContext* ctx, uint32_t* left, uint32_t* right);
uint32_t BlowfishF(const BlowfishContext* ctx, uint32_t x);
