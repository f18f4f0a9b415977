/*
 * Checks the Blowfish cipher and the MD5 digest against known answers and against themselves.
 * Keys, blocks and digests are compared as hex text, with small helpers turning them into bytes
 * and back. Blowfish is also run with a repeated key and decrypted again, and MD5 is fed the same
 * text in pieces of different size. Each context is set up by its init call before use, and an MD5
 * context is closed by Md5Final() after the last piece. The tests share no state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/services/blowfish.h"
#include "game/services/md5.h"

namespace {

// Two digits make one byte, so "0A" gives 10. An odd last digit is dropped, and std::stoi() throws
// on a pair that does not begin with a hex digit.
std::vector<uint8_t> Hex(const std::string& s) {
    std::vector<uint8_t> out;
    for (size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(s.substr(i, 2), nullptr, 16)));
    return out;
}

// Needs four bytes from at on. The bytes 01 23 45 67 give 0x01234567; the casts come before the
// shifts because a byte of 0x80 or more, promoted to int, would not fit after a shift by 24.
uint32_t BigEndianWord(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

// The published vectors write a block as 8 big-endian bytes: left half first.
std::string EncryptHex(const std::string& key, const std::string& plain) {
    BlowfishContext ctx;
    const std::vector<uint8_t> k = Hex(key);
    BlowfishInit(&ctx, k.data(), k.size());
    const std::vector<uint8_t> p = Hex(plain);
    uint32_t l = BigEndianWord(p, 0), r = BigEndianWord(p, 4);
    BlowfishEncrypt(&ctx, &l, &r);
    // Sixteen digits and the terminator.
    char out[17];
    // The width of 8 keeps leading zeros, which the expected text 0ACEAB0F... needs.
    std::snprintf(out, sizeof out, "%08X%08X", l, r);
    return out;
}

struct BlowfishVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

TEST(Blowfish, PublishedVectors) {
    const BlowfishVector vectors[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        // Variable key lengths.
        {"F0E1D2C3", "FEDCBA9876543210", "BE1E639408640F05"},
        {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const auto& v : vectors) EXPECT_EQ(EncryptHex(v.key, v.plain), v.cipher) << v.key << " " << v.plain;
}

TEST(Blowfish, SevenByteKeyCyclesLikeItsRepetition) {
    // The score file's key length: pinned against an independent implementation.
    EXPECT_EQ(EncryptHex("4B45504F2D5237", "FEDCBA9876543210"), "3BBAADE2A6627472");
    EXPECT_EQ(EncryptHex("4B45504F2D5237", "0000000000000000"), "4C607D4E2455A1AF");

    // Blowfish takes the key bytes in a cycle while it builds its subkeys. Eight repetitions make
    // 56 bytes, the longest key it accepts and a multiple of 7, so both keys supply the same
    // stream and the contexts must match byte for byte.
    std::string repeated;
    for (int i = 0; i < 8; ++i) repeated += "KEPO-R7";
    BlowfishContext a, b;
    BlowfishInit(&a, reinterpret_cast<const uint8_t*>("KEPO-R7"), 7);
    BlowfishInit(&b, reinterpret_cast<const uint8_t*>(repeated.data()), repeated.size());
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
}

TEST(Blowfish, DecryptInvertsEncrypt) {
    BlowfishContext ctx;
    BlowfishInit(&ctx, reinterpret_cast<const uint8_t*>("KEPO-R7"), 7);
    const uint32_t blocks[][2] = {
        {0, 0}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x12345678, 0x9ABCDEF0}, {1, 0x80000000}};
    for (const auto& blk : blocks) {
        uint32_t l = blk[0], r = blk[1];
        BlowfishEncrypt(&ctx, &l, &r);
        // One half may match by chance, so the check fails only if both halves are unchanged.
        EXPECT_FALSE(l == blk[0] && r == blk[1]);
        BlowfishDecrypt(&ctx, &l, &r);
        EXPECT_EQ(l, blk[0]);
        EXPECT_EQ(r, blk[1]);
    }
}

std::string DigestHex(const uint8_t d[16]) {
    std::string s;
    // Two digits and the terminator.
    char b[3];
    for (int i = 0; i < 16; ++i) {
        std::snprintf(b, sizeof b, "%02x", d[i]);
        s += b;
    }
    return s;
}

// piece must not be 0, or the loop never moves on. An empty text makes no update call at all, and
// the digest then comes from init and final alone.
std::string Md5Of(const std::string& text, size_t piece) {
    Md5Context ctx;
    Md5Init(&ctx);
    for (size_t at = 0; at < text.size(); at += piece) {
        // The last piece is cut to what is left: 65 bytes in pieces of 64 give 64 and 1.
        const size_t n = std::min(piece, text.size() - at);
        Md5Update(&ctx, reinterpret_cast<const uint8_t*>(text.data() + at), n);
    }
    uint8_t digest[16];
    Md5Final(digest, &ctx);
    return DigestHex(digest);
}

TEST(Md5, Rfc1321Suite) {
    const std::pair<std::string, const char*> suite[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // A piece one longer than the text feeds it in a single call and is not 0 for the empty text.
    for (const auto& [text, digest] : suite) EXPECT_EQ(Md5Of(text, text.size() + 1), digest) << text;
}

TEST(Md5, AnySplitGivesTheSameDigest) {
    // Lengths around the padding boundaries (55, 56, 63, 64) and longer than one 16 KiB piece.
    for (size_t length : {55u, 56u, 63u, 64u, 65u, 119u, 120u, 1000u, 40000u}) {
        std::string text(length, '\0');
        // 131 is odd, so the bytes run through all 256 values before they repeat (7, 138, 13 and
        // so on), and neighbouring 64-byte blocks differ.
        for (size_t i = 0; i < length; ++i) text[i] = static_cast<char>((i * 131 + 7) & 0xFF);
        const std::string whole = Md5Of(text, length + 1);
        for (size_t piece : {1u, 3u, 63u, 64u, 65u, 16384u})
            EXPECT_EQ(Md5Of(text, piece), whole) << length << "/" << piece;
    }
    // A million 'a', the long RFC-style case.
    EXPECT_EQ(Md5Of(std::string(1000000, 'a'), 16384), "7707d6ae4e027c70eea2a935c2296f21");
}

}  // namespace
