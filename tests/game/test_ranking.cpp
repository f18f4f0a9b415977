/*
 * Checks the ranking table in memory and in its file. Records go in through Insert, which keeps
 * them sorted by score and marks them; Serialize and Save turn the table into a 52-byte header
 * followed by 16 bytes a record, and Load reads that back. The file tests compare exact bytes,
 * decrypt single blocks by hand and feed in cut, oversized and random files, where the record
 * count must stay within the table's capacity. A failed CheckDigest is remembered by the object
 * and changes the marks of records inserted afterwards, so the order of these calls matters.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "game/services/md5.h"
#include "game/services/ranking.h"
#include "game/services/ranking_internal.h"
#include "tests/support/files.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a temporary folder of its own with the path of a score file that does not exist
// until the test writes it.
class RankingFile : public ::testing::Test {
protected:
    void SetUp() override {
        dir = folder.Path();
        ASSERT_FALSE(dir.empty());
        path = (dir / "score.dat").string();
    }

    void WriteBytes(const std::vector<uint8_t>& bytes) {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<uint8_t> ReadBytes() const { return vumi_test::ReadBytes(path); }

    const vumi_test::TempFolder folder{"vumi-ranking"};
    fs::path dir;
    std::string path;
};

// The name must have at least three characters, since three bytes are copied without looking for
// an end. The fourth byte and the marks stay 0, so any marks seen later were set by Insert.
RankingRecord MakeRun(const char* name, int64_t score, int8_t area = 0) {
    RankingRecord r{};
    std::memcpy(r.name, name, 3);
    r.area = area;
    r.playerType = 1;
    r.weapon = 1;
    r.score = score;
    return r;
}

// The length of 3 is given explicitly, so a name is read whole whatever its fourth byte holds.
std::vector<std::string> Names(const VumiRanking& r) {
    std::vector<std::string> out;
    for (int i = 0; i < r.count; ++i) out.emplace_back(r.records[i].name, 3);
    return out;
}

// With no file, Load returns false, fills in five default records and leaves saveOnExit at 0. It
// must not create the file either.
TEST_F(RankingFile, MissingFileGivesDefaultsAndNoSave) {
    VumiRanking r(nullptr, 128);
    EXPECT_FALSE(r.Load(path.c_str()));
    EXPECT_EQ(Names(r), (std::vector<std::string>{"Z.M", "QWX", "HVR", "ZIV", "ZK9"}));
    EXPECT_EQ(r.records[0].score, 10000);
    EXPECT_EQ(r.records[0].area, 3);
    EXPECT_EQ(r.records[4].area, 0);
    EXPECT_EQ(r.records[2].marks, 0x40);
    EXPECT_EQ(r.saveOnExit, 0);
    EXPECT_EQ(r.digestOk, 1);
    EXPECT_EQ(r.playTime, 0u);
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(RankingFile, ByteExactRoundTrip) {
    VumiRanking r(nullptr, 128);
    r.playTime = 0x123456789ABCDEF0ull;  // both halves of every block matter
    r.totalScore = 1ull << 40;
    r.playCount = 7;
    r.achievements = (1ull << 25) | (1ull << 40);
    r.totalCubes = 0xFFFFFFFFFFFFFFFFull;
    r.overflowScore = 3;
    r.Insert(MakeRun("ABC", 500, 2));
    r.Insert(MakeRun("NEG", -5));
    r.Insert(MakeRun("BIG", 0x7FFFFFFFFFFFFFFFll, 6));
    ASSERT_TRUE(r.Save(path.c_str()));
    const std::vector<uint8_t> first = ReadBytes();
    // The header is a 4-byte count and six 8-byte statistics, 4 + 48 = 52 bytes. Three records
    // bring the file to 100.
    ASSERT_EQ(first.size(), 52u + 3 * 16);
    EXPECT_EQ(first[0], 3);
    EXPECT_EQ(vumi_test::NamesBeside(path), std::vector<std::string>{});

    VumiRanking back(nullptr, 128);
    ASSERT_TRUE(back.Load(path.c_str()));
    EXPECT_EQ(back.count, 3);
    EXPECT_EQ(back.playTime, r.playTime);
    EXPECT_EQ(back.totalScore, r.totalScore);
    EXPECT_EQ(back.achievements, r.achievements);
    EXPECT_EQ(back.totalCubes, r.totalCubes);
    // The records are compared as raw bytes, so the marks and the fourth name byte must survive
    // the trip as well.
    EXPECT_EQ(std::memcmp(back.records.data(), r.records.data(), 3 * sizeof(RankingRecord)), 0);
    EXPECT_EQ(back.saveOnExit, 1);
    ASSERT_TRUE(back.Save(path.c_str()));
    // Saving what was just loaded must give the same bytes again, so nothing in the file may
    // depend on the moment of saving.
    EXPECT_EQ(ReadBytes(), first);
}

TEST_F(RankingFile, FileLayoutIsLittleEndianBlowfishBlocks) {
    VumiRanking r(nullptr, 128);
    // The two halves differ, so swapped words within a block would show.
    r.playCount = 0x0000000200000001ull;
    RankingRecord rec = MakeRun("XYZ", 0x0000000400000003ll);
    r.Insert(rec);
    const std::vector<uint8_t> image = r.Serialize();
    ASSERT_EQ(image.size(), 68u);

    BlowfishContext bf;
    BlowfishInit(&bf, reinterpret_cast<const uint8_t*>("KEPO-R7"), 7);
    auto word = [&](size_t at) {
        // The top byte is widened before its shift, because as an int a value of 128 or more
        // shifted by 24 would run into the sign bit.
        return static_cast<uint32_t>(image[at]) | image[at + 1] << 8 | image[at + 2] << 16 |
               static_cast<uint32_t>(image[at + 3]) << 24;
    };
    // The block begins at byte 20, after the 4-byte count and two 8-byte blocks.
    uint32_t l = word(20), rr = word(24);  // playCount's block
    // Each block decrypts by itself, without the one before it, so the blocks are not chained.
    BlowfishDecrypt(&bf, &l, &rr);
    EXPECT_EQ(l, 1u);
    EXPECT_EQ(rr, 2u);
    l = word(52);
    rr = word(56);
    BlowfishDecrypt(&bf, &l, &rr);
    EXPECT_EQ(l, 'X' | 'Y' << 8 | 'Z' << 16);
    EXPECT_EQ(rr, 0x40010100u);  // area 0, ship 1, weapon 1, marks 0x40
    l = word(60);
    rr = word(64);
    BlowfishDecrypt(&bf, &l, &rr);
    EXPECT_EQ(l, 3u);
    EXPECT_EQ(rr, 4u);
}

TEST_F(RankingFile, HeaderOnlyAndIgnoredCount) {
    VumiRanking r(nullptr, 128);
    for (int i = 0; i < 5; ++i) r.Insert(MakeRun("AAA", 100 - i));
    std::vector<uint8_t> image = r.Serialize();
    // Load works out the number of records from the file's size instead: (132 - 52) / 16 = 5.
    image[0] = 3;  // the count word is not trusted
    WriteBytes(image);
    VumiRanking five(nullptr, 128);
    ASSERT_TRUE(five.Load(path.c_str()));
    EXPECT_EQ(five.count, 5);

    VumiRanking empty(nullptr, 128);
    WriteBytes(std::vector<uint8_t>(image.begin(), image.begin() + 52));
    ASSERT_TRUE(empty.Load(path.c_str()));
    EXPECT_EQ(empty.count, 0);
    ASSERT_TRUE(empty.Save(path.c_str()));
    EXPECT_EQ(fs::file_size(path), 52u);
}

// An existing file makes Load return true however short it is, unlike a missing one. Only whole
// records count: 31 bytes after the header hold one record and 15 hold none.
TEST_F(RankingFile, DamagedFilesStayInsideTheTable) {
    VumiRanking src(nullptr, 4);
    for (int i = 0; i < 4; ++i) src.Insert(MakeRun("AAA", 100 - i));
    const std::vector<uint8_t> full = src.Serialize();
    struct Case {
        size_t size;
        int32_t count;
    };
    // Zero length, a short header, a partial last record.
    for (const Case& c :
         {Case{0, 0}, Case{3, 0}, Case{20, 0}, Case{51, 0}, Case{52 + 15, 0}, Case{52 + 31, 1}}) {
        WriteBytes(std::vector<uint8_t>(full.begin(), full.begin() + c.size));
        VumiRanking r(nullptr, 4);
        EXPECT_TRUE(r.Load(path.c_str())) << c.size;
        EXPECT_EQ(r.count, c.count) << c.size;
    }
    // A short header keeps only the values it holds.
    WriteBytes(std::vector<uint8_t>(full.begin(), full.begin() + 20));
    VumiRanking partial(nullptr, 4);
    // Twenty bytes end just before playCount's block. The 99 shows that Load resets a value the
    // file does not reach instead of keeping the old one.
    partial.playCount = 99;
    partial.Load(path.c_str());
    EXPECT_EQ(partial.playCount, 0u);

    // More records than the table holds: the first ones fill it.
    std::vector<uint8_t> big = full;
    // Ten copies of the first record make fourteen in a file read into a table of four.
    for (int i = 0; i < 10; ++i) big.insert(big.end(), full.begin() + 52, full.begin() + 68);
    WriteBytes(big);
    VumiRanking r(nullptr, 4);
    ASSERT_TRUE(r.Load(path.c_str()));
    EXPECT_EQ(r.count, 4);

    // Random bytes of many sizes load without harm (the sanitizers watch).
    std::mt19937 rng(1234);
    for (size_t size : {1u, 52u, 53u, 100u, 4000u}) {
        std::vector<uint8_t> noise(size);
        for (auto& b : noise) b = static_cast<uint8_t>(rng());
        WriteBytes(noise);
        VumiRanking n(nullptr, 4);
        EXPECT_TRUE(n.Load(path.c_str()));
        EXPECT_LE(n.count, 4);
        EXPECT_TRUE(n.Save(path.c_str()));
    }
}

TEST(VumiRanking, InsertOrderTiesAndFullTable) {
    VumiRanking r(nullptr, 4);
    EXPECT_TRUE(r.Insert(MakeRun("AAA", 100)));
    EXPECT_TRUE(r.Insert(MakeRun("BBB", 100)));  // ties go below
    EXPECT_TRUE(r.Insert(MakeRun("CCC", 200)));
    EXPECT_TRUE(r.Insert(MakeRun("DDD", -1)));  // negative sorts below
    EXPECT_EQ(Names(r), (std::vector<std::string>{"CCC", "AAA", "BBB", "DDD"}));
    // A tie goes below the equal record, so this one would land at index 4 of a table of four.
    // Insert refuses it and leaves the table as it was.
    EXPECT_FALSE(r.Insert(MakeRun("EEE", -1)));  // ranks past the table
    EXPECT_EQ(Names(r), (std::vector<std::string>{"CCC", "AAA", "BBB", "DDD"}));
    EXPECT_TRUE(r.Insert(MakeRun("FFF", 100)));  // full: the lowest record drops out
    EXPECT_EQ(Names(r), (std::vector<std::string>{"CCC", "AAA", "BBB", "FFF"}));
    EXPECT_EQ(r.count, 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(r.records[i].marks, 0x40);
}

// A failed check clears digestOk, and records inserted from then on carry 0x80 on top of the usual
// 0x40. Records already in the table keep their marks.
TEST(VumiRanking, DigestCheckMarksLaterRecords) {
    uint8_t digest[16];
    Md5Context ctx;
    Md5Init(&ctx);
    Md5Final(digest, &ctx);

    VumiRanking r(nullptr, 8);
    r.Insert(MakeRun("OLD", 10));
    EXPECT_FALSE(r.CheckDigest(7, digest));  // outside the table: fails without a lookup
    EXPECT_EQ(r.digestOk, 0);
    r.Insert(MakeRun("NEW", 5));
    EXPECT_EQ(r.records[0].marks, 0x40);
    EXPECT_EQ(r.records[1].marks, 0xC0);

    // A new object is needed for each check, because a failure sticks and would make the next
    // check fail for the wrong reason.
    VumiRanking s(nullptr, 8);
    EXPECT_FALSE(s.CheckDigest(-1, digest));
    // Entry 0 against its own shipped value (when this build ships a stage file).
    VumiRanking t(nullptr, 8);
    const char* shipped = g_stageDigests[0];
    if (std::strlen(shipped) == 32) {
        // The shipped value is text of 32 hexadecimal digits, two for each of the 16 bytes.
        uint8_t expected[16];
        for (int i = 0; i < 16; ++i)
            expected[i] = static_cast<uint8_t>(std::stoi(std::string(shipped + 2 * i, 2), nullptr, 16));
        EXPECT_TRUE(t.CheckDigest(0, expected));
        // Flipping the lowest bit of the last byte is the smallest possible difference; flipping
        // it again restores the right value for the sticky check.
        expected[15] ^= 1;
        EXPECT_FALSE(t.CheckDigest(0, expected));
        expected[15] ^= 1;
        EXPECT_FALSE(t.CheckDigest(0, expected));  // once failed, it stays failed
    } else {
        EXPECT_FALSE(t.CheckDigest(0, digest));  // nothing shipped: nothing matches
    }
}

}  // namespace

namespace {

// The name field has four bytes and a file can fill all of them, so NameText takes at most three
// characters and ends them itself.
TEST(VumiRanking, NameTextIsAlwaysTerminated) {
    RankingRecord r{};
    std::memcpy(r.name, "ABCD", 4);  // as a damaged file can leave it
    EXPECT_STREQ(r.NameText().data(), "ABC");
    std::memcpy(r.name, "Z\0\0\0", 4);
    EXPECT_STREQ(r.NameText().data(), "Z");
}

}  // namespace
