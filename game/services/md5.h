/*
 * Declares the digest's running context and its calls: Md5Init once, Md5Update for each piece of
 * data, then Md5Final.
 */
#pragma once
// The MD5 message digest.
#include <cstddef>
#include <cstdint>

struct Md5Context {
    uint32_t state[4];
    uint32_t bitCount[2];  // low word first
    uint8_t buffer[64];
};

void Md5Init(Md5Context* ctx);
void Md5Update(Md5Context* ctx, const uint8_t* data, size_t length);
void Md5Final(uint8_t digest[16], Md5Context* ctx);
void Md5Transform(Md5Context* ctx, const uint8_t block[64]);
