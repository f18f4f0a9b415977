// The single-instance lock: where it lives, which folders it refuses, and who holds it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/system.h"
#include "tests/support/env.h"
#include "tests/support/temp_files.h"

namespace {

namespace fs = std::filesystem;
using vumi_test::EnvVar;

std::string UniqueName(const char* what) {
    static int counter = 0;
    return std::string("vumi-") + what + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

int ModeOf(const fs::path& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 07777) : -1;
}

// The folder in the temporary folder, taken when the session names no runtime folder.
TEST(InstanceLock, OwnFolderIsMadePrivateAndRefusedUnlessItIsOurs) {
    vumi_test::TempFolder s("vumi-lock");
    ASSERT_FALSE(s.Path().empty());
    EnvVar noRuntime("XDG_RUNTIME_DIR", nullptr);
    EnvVar temporary("TMPDIR", s.Path().c_str());
    const fs::path folder = s.Path() / ("vumi-" + std::to_string(getuid()));
    const fs::path real = s.Path() / "real";
    struct Case {
        const char* what;
        void (*prepare)(const fs::path& folder, const fs::path& real);
        plat::InstanceLock result;
    };
    const Case cases[] = {
        {"missing: made with mode 0700", [](const fs::path&, const fs::path&) {},
         plat::InstanceLock::Acquired},
        {"ours, mode 0700", [](const fs::path& f, const fs::path&) { mkdir(f.c_str(), 0700); },
         plat::InstanceLock::Acquired},
        {"open to others",
         [](const fs::path& f, const fs::path&) {
             mkdir(f.c_str(), 0700);
             chmod(f.c_str(), 0777);
         },
         plat::InstanceLock::Failed},
        {"a link to a folder of ours",
         [](const fs::path& f, const fs::path& r) {
             mkdir(r.c_str(), 0700);
             fs::create_directory_symlink(r, f);
         },
         plat::InstanceLock::Failed},
        {"a file", [](const fs::path& f, const fs::path&) { std::ofstream(f) << "x"; },
         plat::InstanceLock::Failed},
        {"another user's",
         [](const fs::path& f, const fs::path&) {
             mkdir(f.c_str(), 0700);
             // Only the superuser can give a folder away; others test what they can.
             if (geteuid() == 0) chown(f.c_str(), 65534, 65534);
         },
         geteuid() == 0 ? plat::InstanceLock::Failed : plat::InstanceLock::Acquired},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ignored;
        fs::remove_all(folder, ignored);
        fs::remove_all(real, ignored);
        c.prepare(folder, real);
        const int modeBefore = ModeOf(folder);
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::AcquireInstanceLock(UniqueName("folder").c_str()), c.result);
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.result == plat::InstanceLock::Acquired) {
            EXPECT_EQ(ModeOf(folder), 0700);
            EXPECT_EQ(said, "");
        } else {
            // Nothing is made in a folder that was refused, and the user is told.
            EXPECT_EQ(ModeOf(folder), modeBefore);
            EXPECT_FALSE(fs::exists(real) && !fs::is_empty(real));
            EXPECT_NE(said.find(folder.string()), std::string::npos) << said;
        }
    }
}

TEST(InstanceLock, LockFileThatIsALinkOrNoFileIsRefused) {
    vumi_test::TempFolder s("vumi-lock");
    ASSERT_FALSE(s.Path().empty());
    EnvVar runtime("XDG_RUNTIME_DIR", s.Path().c_str());
    const std::string linked = UniqueName("linked");
    fs::create_symlink(s.Path() / "target", s.Path() / (linked + ".lock"));
    const std::string fifo = UniqueName("fifo");
    ASSERT_EQ(mkfifo((s.Path() / (fifo + ".lock")).c_str(), 0600), 0);
    for (const std::string& name : {linked, fifo}) {
        SCOPED_TRACE(name);
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::AcquireInstanceLock(name.c_str()), plat::InstanceLock::Failed);
        EXPECT_NE(testing::internal::GetCapturedStderr().find(name + ".lock"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(s.Path() / "target")) << "the link is never followed";
}

// The session's runtime folder must be as private as our own folder, and the lock file ours: in
// a shared folder another account could hold the lock and keep this user from playing.
TEST(InstanceLock, SharedRuntimeFolderOrAnotherUsersLockFileIsRefused) {
    vumi_test::TempFolder s("vumi-lock");
    ASSERT_FALSE(s.Path().empty());
    const fs::path shared = s.Path() / "shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const fs::path privateFolder = s.Path() / ("vumi-" + std::to_string(getuid()));
    ASSERT_EQ(mkdir(privateFolder.c_str(), 0700), 0);
    const bool root = geteuid() == 0;
    struct Case {
        const char* what;
        const char* runtime;  // null: the folder in the temporary folder
        fs::path folder;
        bool othersFile;  // the lock file is there already, another account's
    };
    const Case cases[] = {
        {"shared sticky runtime folder", shared.c_str(), shared, false},
        {"another user's lock file in the runtime folder", privateFolder.c_str(), privateFolder, true},
        {"another user's lock file in our temporary folder", nullptr, privateFolder, true},
    };
    EnvVar temporary("TMPDIR", s.Path().c_str());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the superuser can give a file away.
        if (c.othersFile && !root) continue;
        EnvVar runtime("XDG_RUNTIME_DIR", c.runtime);
        const std::string name = UniqueName("owner");
        const fs::path lock = c.folder / (name + ".lock");
        if (c.othersFile) {
            std::ofstream(lock) << "";
            ASSERT_EQ(chown(lock.c_str(), 65534, 65534), 0);
            ASSERT_EQ(chmod(lock.c_str(), 0666), 0);
        }
        testing::internal::CaptureStderr();
        EXPECT_EQ(plat::AcquireInstanceLock(name.c_str()), plat::InstanceLock::Failed);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(c.othersFile ? name + ".lock" : c.folder.string()), std::string::npos) << said;
        EXPECT_EQ(fs::exists(lock), c.othersFile) << "nothing is made in a shared folder";
    }
}

TEST(InstanceLock, ReleasedWhenTheGameEndsWhileAChildOfItLivesOn) {
    vumi_test::TempFolder s("vumi-lock");
    ASSERT_FALSE(s.Path().empty());
    EnvVar runtime("XDG_RUNTIME_DIR", s.Path().c_str());
    const std::string name = UniqueName("child");
    int lifeline[2];
    ASSERT_EQ(pipe(lifeline), 0);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        if (plat::AcquireInstanceLock(name.c_str()) != plat::InstanceLock::Acquired) _exit(1);
        // The child (a message box, say) outlives the game: it waits for the lifeline to close.
        const pid_t box = fork();
        if (box == 0) {
            close(lifeline[1]);
            char c;
            while (read(lifeline[0], &c, 1) > 0) {
            }
            _exit(0);
        }
        _exit(box > 0 ? 0 : 2);
    }
    close(lifeline[0]);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    const pid_t next = fork();
    ASSERT_GE(next, 0);
    if (next == 0) _exit(plat::AcquireInstanceLock(name.c_str()) == plat::InstanceLock::Acquired ? 0 : 1);
    ASSERT_EQ(waitpid(next, &status, 0), next);
    close(lifeline[1]);  // the orphaned child ends
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the next game starts while the old game's child still runs";
}

}  // namespace

TEST(InstanceLock, ARefusedStartKnowsWhichProcessHoldsTheLock) {
    vumi_test::TempFolder s("vumi-lock");
    ASSERT_FALSE(s.Path().empty());
    EnvVar runtime("XDG_RUNTIME_DIR", s.Path().c_str());
    const std::string name = UniqueName("holder");
    int held[2], done[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        close(held[0]);
        close(done[1]);
        const char ok = plat::AcquireInstanceLock(name.c_str()) == plat::InstanceLock::Acquired ? 1 : 0;
        if (write(held[1], &ok, 1) != 1) _exit(1);
        char c;
        while (read(done[0], &c, 1) > 0) {
        }
        _exit(0);
    }
    close(held[1]);
    close(done[0]);
    char ok = 0;
    ASSERT_EQ(read(held[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1) << "the first start holds the lock";
    // A second start from another process is refused and told who runs.
    const pid_t second = fork();
    ASSERT_GE(second, 0);
    if (second == 0) {
        int holder = 0;
        const bool refused =
            plat::AcquireInstanceLock(name.c_str(), &holder) == plat::InstanceLock::AlreadyRunning;
        _exit(refused && holder == game ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the holder's pid is known";
    close(done[1]);
    ASSERT_EQ(waitpid(game, &status, 0), game);
    // In the holding process itself, a second lock of the same name names this process.
    EXPECT_EQ(plat::AcquireInstanceLock(name.c_str()), plat::InstanceLock::Acquired);
    int holder = 0;
    EXPECT_EQ(plat::AcquireInstanceLock(name.c_str(), &holder), plat::InstanceLock::AlreadyRunning);
    EXPECT_EQ(holder, getpid());
}

namespace {

// Sends one byte down a pipe, or reads one (false at its end).
bool Signal(int fd) {
    const char c = 1;
    return write(fd, &c, 1) == 1;
}
bool Await(int fd) {
    char c;
    return read(fd, &c, 1) == 1;
}

}  // namespace

// The game folder is held whatever the session (another login, su, sudo give another runtime
// folder): a second process is refused and told who holds it, nothing is written into the folder,
// and a child that the holder leaves behind does not keep the folder locked.
TEST(InstanceLock, AGameFolderIsHeldWhateverTheSessionAndNothingIsWrittenIntoIt) {
    vumi_test::TempFolder s("vumi-lock");
    ASSERT_FALSE(s.Path().empty());
    const fs::path folder = s.Path() / "game";
    fs::create_directories(folder / "data");
    for (const char* run : {"run1", "run2"}) {
        fs::create_directory(s.Path() / run);
        fs::permissions(s.Path() / run, fs::perms::owner_all, fs::perm_options::replace);
    }
    const std::string name = UniqueName("folder-game");
    int held[2], done[2];
    ASSERT_EQ(pipe(held), 0);
    ASSERT_EQ(pipe(done), 0);
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        close(held[0]);
        close(done[1]);
        setenv("XDG_RUNTIME_DIR", (s.Path() / "run1").c_str(), 1);
        const bool ok = plat::AcquireInstanceLock(name.c_str()) == plat::InstanceLock::Acquired &&
                        plat::AcquireFolderLock(folder.string()) == plat::InstanceLock::Acquired;
        // A child that outlives the game (a message box's, say): it waits for `done` to close.
        if (fork() == 0) {
            Await(done[0]);
            _exit(0);
        }
        if (!ok || !Signal(held[1])) _exit(1);
        Await(done[0]);
        _exit(0);
    }
    close(held[1]);
    close(done[0]);
    ASSERT_TRUE(Await(held[0])) << "the first game holds its locks";
    {
        EnvVar runtime("XDG_RUNTIME_DIR", (s.Path() / "run2").c_str());
        const pid_t second = fork();
        ASSERT_GE(second, 0);
        if (second == 0) {
            int holder = 0;
            const bool ownSession = plat::AcquireInstanceLock(name.c_str()) == plat::InstanceLock::Acquired;
            const bool refused =
                plat::AcquireFolderLock(folder.string(), &holder) == plat::InstanceLock::AlreadyRunning;
            _exit(!ownSession ? 1 : !refused ? 2 : holder != game ? 3 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(second, &status, 0), second);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the other session's lock is refused, 2: the folder is not "
                                             "held, 3: the holder is not told";
    }
    std::vector<std::string> listing;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        listing.push_back(entry.path().lexically_relative(folder).string());
    EXPECT_EQ(listing, std::vector<std::string>{"data"}) << "something is written into it";
    // The game ends while its child lives on: the folder is free.
    kill(game, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    int holder = 0;
    EXPECT_EQ(plat::AcquireFolderLock(folder.string(), &holder), plat::InstanceLock::Acquired)
        << "held by " << holder;
    close(done[1]);  // the orphaned child ends
    // A second lock of this process is refused too, naming this process.
    EXPECT_EQ(plat::AcquireFolderLock(folder.string(), &holder), plat::InstanceLock::AlreadyRunning);
    EXPECT_EQ(holder, getpid());
    EXPECT_EQ(plat::AcquireFolderLock((s.Path() / "no such folder").string()), plat::InstanceLock::Failed);
}
