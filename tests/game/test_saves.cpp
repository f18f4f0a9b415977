// Whole runs under file faults: a settings file that cannot be read, saves that cannot be
// written, a game folder with a long path.
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "game/program/window_internal.h"
#include "game_run_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/files.h"

namespace {

namespace fs = std::filesystem;

bool IsRoot() {
    return geteuid() == 0;
}

// Runs body in a child process as the user nobody, for the cases the superuser's rights would
// pass without a fault: the child first makes the fixture's folder (root) its own, with the game's
// data copied in where they were linked (the build tree may lie where nobody cannot read), then
// gives up the superuser's groups and ids for good. The child's failures are printed as it meets
// them; here its exit status says whether there were any.
void AsNobody(const fs::path& root, const std::function<void()>& body) {
    const passwd* nobody = getpwnam("nobody");
    ASSERT_NE(nobody, nullptr) << "the system has no user nobody";
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::error_code ec;
        std::vector<fs::path> links;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec))
            if (entry.is_symlink()) links.push_back(entry.path());
        for (const fs::path& link : links) {
            const fs::path target = fs::read_symlink(link, ec);
            if (target.is_absolute()) {
                fs::remove(link, ec);
                fs::copy(target, link, fs::copy_options::recursive, ec);
            }
        }
        bool owned = lchown(root.c_str(), uid, gid) == 0;
        for (const auto& entry : fs::recursive_directory_iterator(root, ec))
            owned &= lchown(entry.path().c_str(), uid, gid) == 0;
        const bool dropped = owned && !ec && setgroups(0, nullptr) == 0 && setgid(gid) == 0 &&
                             setuid(uid) == 0 && setuid(0) != 0 && geteuid() == uid;
        if (!dropped) {
            std::fprintf(stderr, "the case could not be set up for user nobody\n");
            _exit(2);
        }
        body();
        std::fflush(nullptr);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the case ended by signal " << WTERMSIG(status) << " as user nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the case fails as user nobody (see above)";
}

// --- a settings file that is there but cannot be read ------------------------------------------

struct Unreadable {
    const char* what;
    // Puts the unreadable thing at the path.
    bool (*make)(const fs::path& config);
    fs::file_type type;
    bool byPermission;  // the superuser reads it all the same: the run goes as an ordinary user
};

const Unreadable kUnreadable[] = {
    {"folder",
     [](const fs::path& c) {
         fs::create_directories(c / "inside");
         return true;
     },
     fs::file_type::directory, false},
    {"fifo", [](const fs::path& c) { return mkfifo(c.c_str(), 0600) == 0; }, fs::file_type::fifo, false},
    {"link loop",
     [](const fs::path& c) {
         fs::create_symlink(c, c);
         return true;
     },
     fs::file_type::symlink, false},
    {"no permission",
     [](const fs::path& c) {
         // A preset difficulty: a game that read the file would write it back with the preset's values.
         std::ofstream(c) << "SCREENMODE=0\nVIDEO=3\nDIFFICULT=3\n";
         return chmod(c.c_str(), 0) == 0;
     },
     fs::file_type::regular, true},
};

void PrintTo(const Unreadable& u, std::ostream* os) {
    *os << u.what;
}

class UnreadableSettings : public GameRunFixture, public ::testing::WithParamInterface<Unreadable> {
protected:
    // A run with the unreadable thing at config, and what it leaves.
    void Check(const fs::path& config);
};

TEST_P(UnreadableSettings, AreLeftAloneThroughARun) {
    const fs::path config = workDir / "Config.inf";
    ASSERT_TRUE(GetParam().make(config));
    if (GetParam().byPermission && IsRoot()) {
        AsNobody(root, [&] { Check(config); });
    } else {
        Check(config);
    }
}

void UnreadableSettings::Check(const fs::path& config) {
    const int code = Run([](VumiWindow& w, int64_t n) { return n >= 40 && w.state == kStateTitle; }, 400);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(fs::symlink_status(config).type(), GetParam().type);
    if (GetParam().type == fs::file_type::regular) {
        chmod(config.c_str(), 0600);
        EXPECT_EQ(vumi_test::ReadFile(config), "SCREENMODE=0\nVIDEO=3\nDIFFICULT=3\n");
    }
    if (GetParam().type == fs::file_type::directory) {
        EXPECT_TRUE(fs::exists(config / "inside"));
    }
    EXPECT_EQ(vumi_test::NamesBeside(workDir / "Config.inf"), std::vector<std::string>{});
    EXPECT_TRUE(plat::MessageBoxLog().empty());
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableSettings, ::testing::ValuesIn(kUnreadable), [](const auto& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
});

// --- saves that fail ---------------------------------------------------------------------------

struct SaveFault {
    const char* what;
    bool fullDisk;  // the disk fills up as the game ends
    bool readOnly;  // the game folder becomes read-only as the game ends
    int error;      // what the system says of it
};

const SaveFault kSaveFaults[] = {
    {"full_disk", true, false, EFBIG},
    {"read_only_folder", false, true, EACCES},
};

void PrintTo(const SaveFault& f, std::ostream* os) {
    *os << f.what;
}

class FailedSaves : public GameRunFixture, public ::testing::WithParamInterface<SaveFault> {
protected:
    // A run that meets the fault, and what it reports and leaves.
    void Check();
};

TEST_P(FailedSaves, AreReportedAndKeepTheOldFiles) {
    // The superuser writes into read-only folders: that run goes as an ordinary user.
    if (GetParam().readOnly && IsRoot()) {
        AsNobody(root, [&] { Check(); });
    } else {
        Check();
    }
}

void FailedSaves::Check() {
    const SaveFault& fault = GetParam();
    const fs::path config = workDir / "Config.inf";
    const fs::path score = workDir / "data" / "score.dat";
    std::ofstream(config) << "SCREENMODE=0\nVIDEO=3\n";
    const std::string oldConfig = vumi_test::ReadFile(config);
    const std::string oldScore = vumi_test::ReadFile(score);
    const std::vector<std::string> namesBefore = vumi_test::FolderNames(workDir);
    const std::vector<std::string> dataNamesBefore = vumi_test::FolderNames(workDir / "data");
    std::optional<FileSizeLimit> limit;
    // Standard error into a pipe, which no limit on files' sizes stops; a few lines fit its buffer.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    fcntl(pipeEnds[0], F_SETFL, O_NONBLOCK);
    std::fflush(stderr);
    const int savedStderr = dup(2);
    dup2(pipeEnds[1], 2);
    close(pipeEnds[1]);
    const int code = Run(
        [&](VumiWindow& w, int64_t n) {
            if (n < 40 || w.state != kStateTitle) return false;
            if (fault.fullDisk) limit.emplace();
            if (fault.readOnly) {
                chmod((workDir / "data").c_str(), 0555);
                chmod(workDir.c_str(), 0555);
            }
            return true;
        },
        400);
    limit.reset();
    std::fflush(stderr);
    dup2(savedStderr, 2);
    close(savedStderr);
    std::string said;
    char block[4096];
    for (ssize_t n; (n = read(pipeEnds[0], block, sizeof block)) > 0;)
        said.append(block, static_cast<size_t>(n));
    close(pipeEnds[0]);
    chmod(workDir.c_str(), 0755);
    chmod((workDir / "data").c_str(), 0755);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(vumi_test::ReadFile(config), oldConfig);
    EXPECT_EQ(vumi_test::ReadFile(score), oldScore);
    // One box for each file, naming it.
    std::vector<std::string> named;
    for (const plat::MessageBoxRecord& box : plat::MessageBoxLog()) {
        EXPECT_EQ(box.caption, "ZORVEK/MALTHEN");
        EXPECT_EQ(box.flags & plat::kMbIconHand, plat::kMbIconHand);
        for (const char* file : {"[data/score.dat]", "[Config.inf]"})
            if (box.text.find(file) != std::string::npos) named.push_back(file);
    }
    EXPECT_EQ(named, (std::vector<std::string>{"[data/score.dat]", "[Config.inf]"}));
    // Beside each box, the file and the reason on standard error.
    for (const char* file : {"data/score.dat", "Config.inf"})
        EXPECT_NE(said.find(std::string("cannot write ") + file + ": " + std::strerror(fault.error) + "\n"),
                  std::string::npos)
            << said;
    EXPECT_EQ(vumi_test::FolderNames(workDir), namesBefore) << "nothing of a failed save is left";
    EXPECT_EQ(vumi_test::FolderNames(workDir / "data"), dataNamesBefore)
        << "nothing of a failed save is left";
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedSaves, ::testing::ValuesIn(kSaveFaults),
                         [](const auto& info) { return std::string(info.param.what); });

// --- a long game folder path -------------------------------------------------------------------

using LongFolder = GameRunFixture;

TEST_F(LongFolder, AGameFolderWithA300BytePathPlays) {
    fs::path deep = root;
    for (char part : {'a', 'b', 'c'}) deep /= std::string(100, part);
    fs::create_directories(deep);
    deep /= "game";
    // The working directory moves with the folder.
    fs::rename(workDir, deep);
    workDir = deep;
    ASSERT_GE(fs::current_path().string().size(), 300u);
    int32_t state = -1;
    const int code = Run(
        [&](VumiWindow& w, int64_t n) {
            state = w.state;
            return n >= 40;
        },
        400);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(state, kStateTitle);
    EXPECT_EQ(g_currentDirectory, fs::current_path().string());
    EXPECT_TRUE(plat::MessageBoxLog().empty()) << plat::MessageBoxLog().front().text;
    EXPECT_TRUE(fs::exists(workDir / "Config.inf"));
}

}  // namespace
