#include "game/services/ranking.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/services/ranking_internal.h"
#include "platform/files.h"

namespace {

uint32_t ReadLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

void WriteLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// One enciphered block: the left half's word first, then the right half's.
void PutBlock(const BlowfishContext& cipher, std::vector<uint8_t>& out, uint32_t left, uint32_t right) {
    BlowfishEncrypt(&cipher, &left, &right);
    WriteLe32(out, left);
    WriteLe32(out, right);
}

void GetBlock(const BlowfishContext& cipher, const uint8_t* p, uint32_t* left, uint32_t* right) {
    *left = ReadLe32(p);
    *right = ReadLe32(p + 4);
    BlowfishDecrypt(&cipher, left, right);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

RankingRecord DefaultRecord(const char* name, int8_t area, int64_t score) {
    RankingRecord r{};
    std::memcpy(r.name, name, 3);
    r.area = area;
    r.score = score;
    return r;
}

}  // namespace

VumiRanking::VumiRanking(VumiDraw* draw, int32_t capacity, const char* key)
    : draw(draw), capacity(capacity > 0 ? capacity : 0), records(this->capacity) {
    // An empty key has nothing to schedule from: the built-in one stands in.
    if (key == nullptr || key[0] == '\0') key = kDefaultKey;
    BlowfishInit(&cipher, reinterpret_cast<const uint8_t*>(key), std::strlen(key));
}

std::vector<uint8_t> VumiRanking::Serialize() const {
    std::vector<uint8_t> out;
    out.reserve(kHeaderBytes + 16 * static_cast<size_t>(count));
    WriteLe32(out, static_cast<uint32_t>(count));
    for (uint64_t v : {playTime, totalScore, playCount, achievements, totalCubes, overflowScore}) {
        PutBlock(cipher, out, static_cast<uint32_t>(v), static_cast<uint32_t>(v >> 32));
    }
    for (int32_t i = 0; i < count; ++i) {
        uint8_t raw[16];
        std::memcpy(raw, &records[i], 16);
        PutBlock(cipher, out, ReadLe32(raw), ReadLe32(raw + 4));
        PutBlock(cipher, out, ReadLe32(raw + 8), ReadLe32(raw + 12));
    }
    return out;
}

void VumiRanking::Deserialize(const uint8_t* data, size_t size) {
    // The count word is not trusted: the records are whatever follows the header. A short header
    // leaves the values it lacks at 0, a partial last record and records past the table are dropped.
    uint64_t* stats[6] = {&playTime, &totalScore, &playCount, &achievements, &totalCubes, &overflowScore};
    for (int i = 0; i < 6; ++i) {
        *stats[i] = 0;
        const size_t at = 4 + 8 * static_cast<size_t>(i);
        if (at + 8 > size) continue;
        uint32_t left, right;
        GetBlock(cipher, data + at, &left, &right);
        *stats[i] = static_cast<uint64_t>(right) << 32 | left;
    }
    count = 0;
    for (size_t at = kHeaderBytes; at + 16 <= size && count < capacity; at += 16) {
        uint32_t words[4];
        GetBlock(cipher, data + at, &words[0], &words[1]);
        GetBlock(cipher, data + at + 8, &words[2], &words[3]);
        uint8_t raw[16];
        for (int w = 0; w < 4; ++w) {
            for (int b = 0; b < 4; ++b) raw[w * 4 + b] = static_cast<uint8_t>(words[w] >> (8 * b));
        }
        std::memcpy(&records[count], raw, 16);
        ++count;
    }
}

void VumiRanking::SetDefaults() {
    count = 0;
    Insert(DefaultRecord("Z.M", 3, 10000));
    Insert(DefaultRecord("QWX", 2, 5000));
    Insert(DefaultRecord("HVR", 1, 3000));
    Insert(DefaultRecord("ZIV", 1, 2000));
    Insert(DefaultRecord("ZK9", 0, 1000));
    digestOk = 1;
    playTime = totalScore = playCount = achievements = totalCubes = overflowScore = 0;
}

bool VumiRanking::Load(const char* path) {
    FILE* f = plat::OpenFile(path, "rb");
    if (f == nullptr) {
        SetDefaults();
        saveOnExit = 0;  // this table is never written
        return false;
    }
    // Nothing past the last record that fits the table is read.
    const size_t limit = kHeaderBytes + 16 * static_cast<size_t>(capacity);
    std::vector<uint8_t> data(limit);
    size_t size = 0;
    while (size < limit) {
        const size_t n = std::fread(data.data() + size, 1, limit - size, f);
        if (n == 0) break;
        size += n;
    }
    std::fclose(f);
    Deserialize(data.data(), size);
    return true;
}

bool VumiRanking::Save(const char* path) const {
    const std::vector<uint8_t> image = Serialize();
    // A crash or a full disk while writing leaves the old file as it was.
    return plat::ReplaceFile(plat::ResolvePath(path), image.data(), image.size()) ==
           plat::ReplaceResult::Replaced;
}

bool VumiRanking::Insert(const RankingRecord& record) {
    int32_t i = 0;
    while (i < count && records[i].score >= record.score) ++i;
    if (i >= capacity) return false;
    // A full table loses its lowest record.
    const int32_t last = count < capacity ? count : capacity - 1;
    for (int32_t j = last; j > i; --j) records[j] = records[j - 1];
    records[i] = record;
    if (digestOk == 0) records[i].marks |= kMarkDigestFailed;
    records[i].marks |= kMarkStored;
    if (count < capacity) ++count;
    return true;
}

bool VumiRanking::CheckDigest(int32_t index, const uint8_t digest[16]) {
    if (index < 0 || index > 6) {
        digestOk = 0;
        return digestOk;
    }
    const char* expected = g_stageDigests[index];
    for (int i = 0; i < 16; ++i) {
        // A shorter or malformed entry stops at its end and counts as a difference.
        const int hi = expected[2 * i] ? HexValue(expected[2 * i]) : -1;
        const int lo = hi >= 0 && expected[2 * i + 1] ? HexValue(expected[2 * i + 1]) : -1;
        if (hi < 0 || lo < 0 || (hi << 4 | lo) != digest[i]) {
            digestOk = 0;
            break;
        }
    }
    return digestOk;
}
