/*
 * Computes a 16-byte digest of data fed in pieces of any length. Md5Init must come first;
 * Md5Update gathers bytes in the context's buffer and hands each full 64-byte block to
 * Md5Transform, which folds it into the four state words. Md5Final pads through the same Md5Update
 * and writes the state out, so another message needs a new Md5Init.
 */
#include "game/services/md5.h"

#include <cstring>

namespace {

// floor(|sin(i + 1)| * 2^32) for the 64 steps.
const uint32_t kSteps[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};

const int kShifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must be 1 to 31, as a shift by 32 is undefined; kShifts holds 4 to 23.
uint32_t RotateLeft(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}

}  // namespace

void Md5Init(Md5Context* ctx) {
    ctx->state[0] = 0x67452301;
    ctx->state[1] = 0xEFCDAB89;
    ctx->state[2] = 0x98BADCFE;
    ctx->state[3] = 0x10325476;
    ctx->bitCount[0] = 0;
    ctx->bitCount[1] = 0;
    std::memset(ctx->buffer, 0, sizeof(ctx->buffer));
}

void Md5Transform(Md5Context* ctx, const uint8_t block[64]) {
    uint32_t m[16];
    for (int i = 0; i < 16; ++i) {
        // Building each word bytewise, low byte first, gives the same digest on any host byte
        // order and needs no aligned block.
        m[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    }
    uint32_t a = ctx->state[0];
    uint32_t b = ctx->state[1];
    uint32_t c = ctx->state[2];
    uint32_t d = ctx->state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int g;
        switch (round) {
            case 0:
                f = (b & c) | (~b & d);
                g = i;
                break;
            case 1:
                f = (d & b) | (~d & c);
                // Each round reads all 16 words once, in its own order: here i = 16 takes word 1
                // and i = 17 word 6.
                g = (5 * i + 1) % 16;
                break;
            case 2:
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
                break;
            default:
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
                break;
        }
        const uint32_t next = b + RotateLeft(a + f + kSteps[i] + m[g], kShifts[round][i % 4]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    ctx->state[0] += a;
    ctx->state[1] += b;
    ctx->state[2] += c;
    ctx->state[3] += d;
}

void Md5Update(Md5Context* ctx, const uint8_t* data, size_t length) {
    // Bytes already waiting in the buffer, so this must be read before the count is raised: 560
    // bits are 70 bytes, which leaves 6 waiting.
    size_t used = (ctx->bitCount[0] >> 3) & 63;
    const uint64_t bits = (static_cast<uint64_t>(ctx->bitCount[1]) << 32 | ctx->bitCount[0]) +
                          (static_cast<uint64_t>(length) << 3);
    ctx->bitCount[0] = static_cast<uint32_t>(bits);
    ctx->bitCount[1] = static_cast<uint32_t>(bits >> 32);
    while (length > 0) {
        const size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(ctx->buffer + used, data, take);
        used += take;
        data += take;
        length -= take;
        // Emptying a full buffer at once keeps used below 64, so take is never 0 and the loop
        // ends.
        if (used == 64) {
            Md5Transform(ctx, ctx->buffer);
            used = 0;
        }
    }
}

void Md5Final(uint8_t digest[16], Md5Context* ctx) {
    // The length is captured before padding, because Md5Update counts the padding too.
    uint8_t count[8];
    for (int i = 0; i < 4; ++i) {
        count[i] = static_cast<uint8_t>(ctx->bitCount[0] >> (8 * i));
        count[4 + i] = static_cast<uint8_t>(ctx->bitCount[1] >> (8 * i));
    }
    const size_t used = (ctx->bitCount[0] >> 3) & 63;
    // Fills up to byte 56 of a block, leaving 8 for the count. At least the 0x80 byte must fit:
    // used = 55 pads 1 byte, used = 56 pads 64.
    const size_t padLength = used < 56 ? 56 - used : 120 - used;
    uint8_t padding[64] = {0x80};
    Md5Update(ctx, padding, padLength);
    Md5Update(ctx, count, 8);
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) digest[i * 4 + j] = static_cast<uint8_t>(ctx->state[i] >> (8 * j));
    }
}
