// Loading the blend tables from their files: what a missing, short or long file leaves behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/program/window.h"
#include "game_run_fixture.h"
#include "orlix/error.h"
#include "orlix/rop.h"
#include "platform/backend.h"
#include "platform/message_box.h"
#include "tests/support/temp_files.h"

namespace {

// The headless backend records message boxes instead of showing them. The log is cleared for each
// test, so its size is the number of errors that test caused.
class RopFile : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        plat::ClearMessageBoxLog();
        dir = folder.Path();
        ASSERT_FALSE(dir.empty());
        table.assign(kRopSize, 7);
    }
    std::string Write(const char* name, size_t size) {
        const std::string path = (dir / name).string();
        std::ofstream out(path, std::ios::binary);
        // The bytes run 5, 36, 67 and so on, repeating only after 256, so data read from a wrong
        // offset would not match.
        for (size_t i = 0; i < size; ++i) out.put(static_cast<char>(i * 31 + 5));
        return path;
    }
    const vumi_test::TempFolder folder{"vumi-rop"};
    std::filesystem::path dir;
    std::vector<uint8_t> table;
};

TEST_F(RopFile, ReadsWhatTheFileHoldsUpToOneTable) {
    struct Case {
        size_t size;
        size_t replaced;  // leading bytes taken from the file; the rest stays 7
    };
    // A short or empty file replaces only the leading bytes and is not an error. The oversized one
    // must stop at the table's end, since the vector has no room beyond kRopSize.
    for (const Case c :
         {Case{kRopSize, kRopSize}, Case{1000, 1000}, Case{0, 0}, Case{kRopSize + 4096, kRopSize}}) {
        SCOPED_TRACE(c.size);
        table.assign(kRopSize, 7);
        ReadRopFromFile(table.data(), Write("t.ROP", c.size).c_str());
        for (size_t i = 0; i < static_cast<size_t>(kRopSize); ++i) {
            const uint8_t want = i < c.replaced ? static_cast<uint8_t>(i * 31 + 5) : 7;
            ASSERT_EQ(table[i], want) << "byte " << i;
        }
    }
    EXPECT_TRUE(plat::MessageBoxLog().empty());
}

TEST_F(RopFile, MissingFileAndNullTableAreReported) {
    const std::string missing = (dir / "none.ROP").string();
    ReadRopFromFile(table.data(), missing.c_str());
    // The path is missing here too, yet the one box reported is about the table, so the null check
    // comes before the file is opened.
    ReadRopFromFile(nullptr, missing.c_str());
    ASSERT_EQ(plat::MessageBoxLog().size(), 2u);
    EXPECT_EQ(plat::MessageBoxLog()[0].caption, "Orlix Error");
    EXPECT_NE(plat::MessageBoxLog()[0].text.find(missing), std::string::npos);
    EXPECT_EQ(plat::MessageBoxLog()[0].text, OrlixErrorText(kOrlixOpenFailed, missing.c_str()));
    EXPECT_EQ(plat::MessageBoxLog()[1].text, OrlixErrorText(kOrlixRopNotCreated, "ReadRopFromFile"));
    // Neither failure may touch the table, which still holds the fill from SetUp.
    EXPECT_EQ(table, std::vector<uint8_t>(kRopSize, 7));
}

using RopStartUp = GameRunFixture;

TEST_F(RopStartUp, EachMissingTableGivesOneBoxAndTheGameStillStarts) {
    // The fixture links the shared folder; give this run a private one without two tables.
    std::filesystem::remove(workDir / "rop");
    // The copy takes the place of the link just removed, so the two deletions below affect only
    // this run and not the shared folder.
    std::filesystem::copy(source / "rop", workDir / "rop");
    std::filesystem::remove(workDir / "rop" / "30.ROP");
    std::filesystem::remove(workDir / "rop" / "BLACK.ROP");
    bool title = false;
    // The run stops on the first call that finds the title state. If the game never gets there,
    // title stays false and the check below fails.
    const int code = Run([&](VumiWindow& w, int64_t) {
        title = w.state == kStateTitle;
        return title;
    });
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(title);
    ASSERT_EQ(plat::MessageBoxLog().size(), 2u);
    EXPECT_NE(plat::MessageBoxLog()[0].text.find("30.ROP"), std::string::npos);
    EXPECT_NE(plat::MessageBoxLog()[1].text.find("BLACK.ROP"), std::string::npos);
}

}  // namespace
