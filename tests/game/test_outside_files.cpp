// Every reader of the game folder, given a folder or a FIFO where its file should be, takes its
// own missing-file path at once (a FIFO without a writer would block a plain open for ever).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "game/enemies/schedule.h"
#include "game/program/window.h"
#include "game/services/custom_table.h"
#include "game/services/ranking.h"
#include "orlix/pattern.h"
#include "orlix/rop.h"
#include "platform/backend.h"
#include "platform/message_box.h"
#include "settings/inf.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;

class OutsideFiles : public ::testing::Test {
protected:
    void SetUp() override {
        plat::SelectBackend(plat::BackendKind::Headless);
        dir = folder.Path();
        ASSERT_FALSE(dir.empty());
        previous = fs::current_path();
        // The raster tables hang off the working directory.
        fs::current_path(dir);
    }
    void TearDown() override {
        fs::current_path(previous);
        plat::ClearMessageBoxLog();
    }
    const vumi_test::TempFolder folder{"vumi-outside"};
    fs::path dir, previous;
};

TEST_F(OutsideFiles, AFolderOrAFifoTakesEachReadersMissingFilePath) {
    struct Reader {
        const char* name;
        // What the reader did with the file at the path (relative to the working directory).
        std::function<std::string(const std::string& path)> read;
    };
    const Reader readers[] = {
        {"archive", [](const std::string& p) { return std::to_string(PatEntryDARFile(0, 6, p.c_str())); }},
        {"schedule",
         [](const std::string& p) {
             VumiEnemyControl control;
             const bool loaded = control.Load(p.c_str());
             return std::to_string(loaded) + " " + std::to_string(control.lineCount);
         }},
        {"score.dat",
         [](const std::string& p) {
             VumiRanking ranking(nullptr, 16);
             const bool loaded = ranking.Load(p.c_str());
             return std::to_string(loaded) + " " + std::to_string(ranking.saveOnExit) + " " +
                    std::to_string(ranking.count);
         }},
        {"Config.inf",
         [](const std::string& p) {
             VumiInf inf;
             return std::to_string(inf.Read(p.c_str())) + " " + std::to_string(inf.itemCount);
         }},
        {"blend table",
         [](const std::string& p) {
             std::vector<uint8_t> table(kRopSize, 7);
             ReadRopFromFile(table.data(), p.c_str());
             return std::to_string(table == std::vector<uint8_t>(kRopSize, 7));
         }},
        {"raster table",
         [](const std::string& p) {
             VumiCustomTable tables;
             const bool loaded = tables.LoadTable(0, ("/" + p).c_str());
             return std::to_string(loaded) + " " + std::to_string(tables.GetTable(0)[241]);
         }},
    };
    for (const Reader& r : readers) {
        SCOPED_TRACE(r.name);
        const std::string missing = r.read("missing");
        fs::create_directory(dir / "folder");
        EXPECT_EQ(r.read("folder"), missing);
        fs::remove(dir / "folder");
        ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
        EXPECT_EQ(r.read("fifo"), missing);
        fs::remove(dir / "fifo");
    }
}

}  // namespace
