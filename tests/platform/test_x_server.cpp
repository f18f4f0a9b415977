// The suites' private X server: it waits for Xvfb to take connections, never leaves one running
// when it gives up, says why a start failed, and gives servers started side by side their own
// displays.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_files.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;

// PATH set to one folder for as long as the object lives.
class PathIs {
public:
    explicit PathIs(const fs::path& folder) {
        if (const char* old = std::getenv("PATH")) old_ = old;
        setenv("PATH", folder.c_str(), 1);
    }
    ~PathIs() { setenv("PATH", old_.c_str(), 1); }

private:
    std::string old_;
};

TEST(XServer, AServerThatFailsToComeUpIsReportedAndLeftNowhere) {
    struct Case {
        const char* what;
        const char* script;  // the Xvfb found on PATH; nullptr: none there
        const char* said;
    };
    const Case cases[] = {
        {"hangs", "#!/bin/sh\necho $$ > \"$0.pid\"\nexec /bin/sleep 30\n", "did not come up"},
        {"ends at once", "#!/bin/sh\necho $$ > \"$0.pid\"\nexit 1\n", "ended without a display"},
        {"missing", nullptr, "not installed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const vumi_test::TempFolder folder("vumi-xserver");
        ASSERT_FALSE(folder.Path().empty());
        const fs::path fake = folder / "Xvfb";
        if (c.script) {
            std::ofstream(fake) << c.script;
            ASSERT_EQ(chmod(fake.c_str(), 0700), 0);
        }
        vumi_test::XServer server(1);
        {
            const PathIs path(folder.Path());
            EXPECT_FALSE(server.Start());
        }
        EXPECT_NE(server.Error().find(c.said), std::string::npos) << server.Error();
        EXPECT_TRUE(server.Name().empty());
        if (c.script) {
            pid_t pid = 0;
            std::ifstream(fake.string() + ".pid") >> pid;
            ASSERT_GT(pid, 0) << "the fake server ran";
            // Neither running nor a zombie: ended and reaped.
            EXPECT_EQ(kill(pid, 0), -1);
            EXPECT_EQ(errno, ESRCH);
        }
    }
}

TEST(XServer, ServersStartedSideBySideHaveTheirOwnDisplays) {
    vumi_test::XServer first, second;
    ASSERT_TRUE(first.Start()) << first.Error();
    ASSERT_TRUE(second.Start()) << second.Error();
    ASSERT_EQ(first.Name().front(), ':');
    EXPECT_NE(first.Name(), second.Name());
    for (const vumi_test::XServer* s : {&first, &second})
        EXPECT_TRUE(fs::exists("/tmp/.X11-unix/X" + s->Name().substr(1)))
            << s->Name() << " takes connections";
    const std::string socket = "/tmp/.X11-unix/X" + first.Name().substr(1);
    first.Stop();
    EXPECT_FALSE(fs::exists(socket)) << "the server has ended";
    EXPECT_TRUE(first.Name().empty());
}

}  // namespace
