#include "platform/sdl/box_process.h"

#include <langinfo.h>
#include <locale.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/end_signals_internal.h"

namespace plat::sdl {

void (*g_boxWaitEnded)(pid_t box) = nullptr;

namespace {

// What the game shares with the box's process: the box's pid, so that the end signals' handler can
// end it, and whether the run is ending, so that a box forked after the signal ends at once. The
// two are separate processes, so this is shared memory.
struct Shared {
    std::atomic<bool> ending{false};  // never cleared: from the first signal on, no box waits
    std::atomic<pid_t> boxProcess{0};
};
static_assert(std::atomic<pid_t>::is_always_lock_free, "shared between processes and read by a handler");
std::atomic<Shared*> g_shared{nullptr};

// The box being shown, in this process's own memory (a child starts with a copy): the thread that
// shows it, which is also the one that waits for (reaps) its process, and the game's own pid.
// Whether one is shown is read by the fork handlers in whichever thread forks, so it is atomic, and
// its store publishes the fields set before it.
std::atomic<bool> g_boxShowing{false};
pthread_t g_boxThread;
std::atomic<pid_t> g_boxThreadId{0};
pid_t g_boxParent = 0;

// The environment the box's process runs with. SDL's box sets its process's locale from the
// environment before it opens X's fonts, and X draws of the box's UTF-8 text only what the
// locale's character set holds: in the C locale none of a Japanese text. Where the environment
// gives no UTF-8 locale, the box's process alone gets C.UTF-8 (always there on Debian); the game's
// own locale stays as it is.
std::vector<std::string> g_boxEnvironmentEntries;
std::vector<char*> g_boxEnvironment;

bool Utf8(locale_t locale) {
    return locale != nullptr && std::strcmp(nl_langinfo_l(CODESET, locale), "UTF-8") == 0;
}

// Null where the environment's locale will do.
char** BoxEnvironment() {
    // As SDL's setlocale(LC_ALL, "") takes it: all of it or, where a part is missing, none.
    locale_t asked = newlocale(LC_ALL_MASK, "", nullptr);
    const bool fine = Utf8(asked);
    if (asked) freelocale(asked);
    if (fine) return nullptr;
    locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
    const bool there = Utf8(utf8);
    if (utf8) freelocale(utf8);
    if (!there) return nullptr;
    g_boxEnvironmentEntries = {"LC_ALL=C.UTF-8"};
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0) g_boxEnvironmentEntries.emplace_back(*e);
    g_boxEnvironment.clear();
    for (std::string& e : g_boxEnvironmentEntries) g_boxEnvironment.push_back(e.data());
    g_boxEnvironment.push_back(nullptr);
    return g_boxEnvironment.data();
}
char** g_boxEnvironmentGiven = nullptr;  // what BoxEnvironment gave for the box being shown
std::function<void()> g_boxForked;       // to run once the box's process is forked

// Whether `pid` is still a child of ours that nobody has reaped: once reaped, its pid may already
// name another program. Only the box's thread reaps the box, and the handler looks only from that
// thread, so the answer holds until the handler returns.
bool UnreapedChild(pid_t pid) {
    siginfo_t info = {};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0;
}

// In the end signals' handler.
void EndTheBox(int signal) {
    Shared* shared = g_shared.load();
    if (!shared) return;
    shared->ending.store(true);
    // A box's process holds nothing of ours: killed, its box goes and the game's wait ends.
    const pid_t box = shared->boxProcess.load();
    const pid_t boxThread = g_boxThreadId.load();
    if (box <= 0 || boxThread <= 0) return;
    if (gettid() != boxThread) {
        // Taken again on the box's thread, where no reaping can run beside the handler.
        tgkill(getpid(), boxThread, signal);
    } else if (UnreapedChild(box)) {
        kill(box, SIGKILL);
    }
}

// Runs in every child right after fork (only async-signal-safe calls). The child of a box being
// shown takes the box's environment, makes itself known, ends with the game's end signals as any
// program does, and with the game when the game is killed; one forked once the run is ending does
// not show its box at all.
void OnFork() {
    if (!g_boxShowing || !pthread_equal(pthread_self(), g_boxThread)) return;
    if (g_boxEnvironmentGiven) environ = g_boxEnvironmentGiven;
    Shared* shared = g_shared.load();
    if (!shared) return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    const sigset_t& ends = EndSignals();
    for (int signal = 1; signal < NSIG; ++signal) {
        if (sigismember(&ends, signal) == 1) sigaction(signal, &action, nullptr);
    }
    // The signal comes when the forking thread ends: the box's thread, which waits for the box
    // until it goes, so only with the game. A game that died before this line is no longer the parent.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_boxParent) _exit(1);
    shared->boxProcess.store(getpid());
    if (shared->ending.load()) _exit(1);
}

// Runs in the game's process right after each fork. The first fork of the box's thread while a box
// is being shown is SDL's, of the box's process.
void OnForkInParent() {
    if (!g_boxShowing || !pthread_equal(pthread_self(), g_boxThread) || !g_boxForked) return;
    const std::function<void()> forked = std::move(g_boxForked);
    g_boxForked = nullptr;
    forked();
}

// The shared page and the fork handler, made at the first box after the end signals were taken.
// Without the page a box still ends the run once answered.
Shared* TheShared() {
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    if (Shared* shared = g_shared.load()) return shared;
    if (sigisemptyset(&EndSignals())) return nullptr;
    void* page = mmap(nullptr, sizeof(Shared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return nullptr;
    Shared* shared = new (page) Shared;
    g_shared.store(shared);
    AlsoOnEndSignal(&EndTheBox);
    // A signal that came before the page was there could not mark it.
    if (EndRequested()) shared->ending.store(true);
    return shared;
}

}  // namespace

void BoxShowing(bool showing, std::function<void()> forked) {
    static std::once_flag forkHandler;
    std::call_once(forkHandler, [] { pthread_atfork(nullptr, &OnForkInParent, &OnFork); });
    Shared* shared = showing ? TheShared() : g_shared.load();
    if (showing) {
        g_boxEnvironmentGiven = BoxEnvironment();
        g_boxThread = pthread_self();
        g_boxThreadId.store(gettid());
        g_boxParent = getpid();
        g_boxForked = std::move(forked);
        g_boxShowing = true;
    } else {
        g_boxForked = nullptr;
        if (shared && g_boxWaitEnded) g_boxWaitEnded(shared->boxProcess.load());
        g_boxShowing = false;
        if (shared) shared->boxProcess.store(0);
    }
}

}  // namespace plat::sdl
