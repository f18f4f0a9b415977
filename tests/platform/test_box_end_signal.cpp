// A message box of the SDL back end on a private X server, answered, and an end signal that comes
// after its process has been reaped but before the box is let go: the signal may end only the box's
// own process, never a program that has taken the freed pid in the meantime. And the box's process
// keeps none of the handlers of the signals the program took.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/backend.h"
#include "platform/end_signals.h"
#include "platform/message_box.h"
#include "platform/sdl/box_process.h"
#include "tests/support/wait.h"
#include "tests/support/x_server.h"
#include "tests/support/x_windows.h"

namespace {

constexpr const char* kCaption = "BoxEndSignal";

// The pipes between the namespace's first process (which gives the freed pid to a bystander) and
// the process that shows the box.
int g_askBystander = -1;    // the box's pid, to the first process
int g_bystanderGiven = -1;  // the bystander's pid (or -1), back
int g_report = -1;          // lines for the test

void Report(const std::string& line) {
    const std::string text = line + "\n";
    if (write(g_report, text.data(), text.size()) < 0) _exit(3);
}

// The box's wait is over: a program of someone else's takes its pid, then the end signal comes.
void TakePidThenSignal(pid_t box) {
    if (write(g_askBystander, &box, sizeof box) != sizeof box) _exit(3);
    pid_t bystander = -1;
    if (read(g_bystanderGiven, &bystander, sizeof bystander) != sizeof bystander) _exit(3);
    Report(bystander == box ? "pid taken" : "pid not taken");
    errno = EDOM;
    kill(getpid(), SIGTERM);
    Report(errno == EDOM ? "errno kept" : "errno changed");
}

// The game's side: one box, answered by the test.
[[noreturn]] void ShowBox() {
    plat::SelectBackend(plat::BackendKind::Sdl);
    plat::CloseWindowsOnEndSignals();
    plat::sdl::g_boxWaitEnded = &TakePidThenSignal;
    plat::MessageBox(nullptr, "answer me", kCaption, plat::kMbOk);
    Report("box closed");
    _exit(0);
}

// The first process of a pid namespace of its own: it starts the box's process, and when that
// box's wait is over, starts a bystander in a session of its own with the pid the box had.
[[noreturn]] void FirstOfNamespace() {
    int ask[2], given[2];
    if (pipe(ask) != 0 || pipe(given) != 0) _exit(3);
    const pid_t game = fork();
    if (game < 0) _exit(3);
    if (game == 0) {
        close(ask[0]);
        close(given[1]);
        g_askBystander = ask[1];
        g_bystanderGiven = given[0];
        ShowBox();
    }
    close(ask[1]);
    close(given[0]);
    pid_t box = 0;
    pid_t bystander = -1;
    if (read(ask[0], &box, sizeof box) == sizeof box) {
        // The next pid this namespace hands out is the one after this.
        const int last = open("/proc/sys/kernel/ns_last_pid", O_WRONLY);
        const std::string value = std::to_string(box - 1);
        const bool set = last >= 0 && write(last, value.data(), value.size()) > 0;
        if (last >= 0) close(last);
        if (set) bystander = fork();
        if (bystander == 0) {
            setsid();
            for (;;) pause();
        }
        if (write(given[1], &bystander, sizeof bystander) != sizeof bystander) _exit(3);
    }
    int status = 0;
    waitpid(game, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Report("the box's process failed");
    if (bystander > 0) {
        const bool killed = waitpid(bystander, &status, WNOHANG) == bystander;
        Report(killed ? "bystander killed" : "bystander lives");
        if (!killed) {
            kill(bystander, SIGKILL);
            waitpid(bystander, &status, 0);
        }
    }
    _exit(0);
}

// Why this process may not make a pid namespace (it needs root, or a kernel that lets users); empty
// when it may. Tried in a child, which the try changes.
std::string NoPidNamespace() {
    const pid_t child = fork();
    if (child == 0) _exit(unshare(CLONE_NEWPID) == 0 ? 0 : errno);
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) return std::strerror(errno);
    if (!WIFEXITED(status)) return "the try ended on a signal";
    return WEXITSTATUS(status) == 0 ? std::string() : std::strerror(WEXITSTATUS(status));
}

TEST(BoxEndSignal, TheSignalAfterTheBoxsProcessIsReapedSparesTheProgramThatTookItsPid) {
    if (const std::string why = NoPidNamespace(); !why.empty())
        GTEST_SKIP() << "a pid namespace of its own, to hand the freed pid on, cannot be made here (" << why
                     << "): run the suite as root";
    ASSERT_EQ(system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool (scripts/setup.sh installs it)";
    vumi_test::XServer server;
    ASSERT_TRUE(server.Start()) << "Xvfb could not be started: " << server.Error();
    const vumi_test::Watcher watcher(server.Name());
    ASSERT_TRUE(watcher.Connected()) << "no connection to " << server.Name();
    setenv("DISPLAY", server.Name().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    // A pid namespace of its own, so that the freed pid can be handed to the bystander.
    const pid_t outer = fork();
    ASSERT_GE(outer, 0);
    if (outer == 0) {
        close(report[0]);
        g_report = report[1];
        if (unshare(CLONE_NEWPID) != 0) {
            Report(std::string("no pid namespace: ") + std::strerror(errno));
            _exit(0);
        }
        const pid_t first = fork();
        if (first == 0) FirstOfNamespace();
        int status = 0;
        if (first > 0) waitpid(first, &status, 0);
        _exit(0);
    }
    close(report[1]);
    xcb_window_t box = 0;
    vumi_test::WaitUntil(
        [&] { return (box = vumi_test::WindowNamed(vumi_test::WindowsShown(watcher), kCaption)) != 0; });
    EXPECT_NE(box, 0u) << "no box on the display";
    if (box) {
        const std::string key = "DISPLAY=" + server.Name() + " xdotool windowfocus --sync " +
                                std::to_string(box) + " key Return 2>/dev/null";
        EXPECT_EQ(system(key.c_str()), 0);
    }
    std::string said;
    char buffer[256];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        said.append(buffer, static_cast<size_t>(n));
    }
    close(report[0]);
    int status = 0;
    waitpid(outer, &status, 0);
    ASSERT_NE(said.find("pid taken"), std::string::npos) << "the freed pid was not handed on:\n" << said;
    EXPECT_NE(said.find("bystander lives"), std::string::npos) << said;
    EXPECT_NE(said.find("errno kept"), std::string::npos) << said;
    EXPECT_NE(said.find("box closed"), std::string::npos) << said;
    EXPECT_EQ(said.find("failed"), std::string::npos) << said;
}

// The box's process ends on every end signal the program took, its further ones too, as any
// program does: it keeps none of the game's handlers.
TEST(BoxEndSignal, TheBoxsProcessTakesNoneOfTheGamesEndSignals) {
    const pid_t game = fork();  // the handlers stay in a process of the test's own
    ASSERT_GE(game, 0);
    if (game == 0) {
        const int more[] = {SIGUSR1, SIGPIPE};
        plat::CloseWindowsOnEndSignals(more);
        plat::sdl::BoxShowing(true);
        const pid_t box = fork();  // as SDL forks the box's process, on the box's thread
        if (box == 0) {
            for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGUSR1, SIGPIPE}) {
                struct sigaction now = {};
                if (sigaction(signal, nullptr, &now) != 0 || now.sa_handler != SIG_DFL) _exit(signal);
            }
            _exit(0);
        }
        int status = 0;
        if (box < 0 || waitpid(box, &status, 0) != box) _exit(100);
        plat::sdl::BoxShowing(false);
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 101);
    }
    int status = 0;
    ASSERT_EQ(waitpid(game, &status, 0), game);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "the box's process kept the handler of signal " << WEXITSTATUS(status);
}

}  // namespace
