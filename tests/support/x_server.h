#pragma once
// A private X server (Xvfb) on a display number no one else uses, for as long as the object lives.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "tests/support/wait.h"

namespace vumi_test {

class XServer {
public:
    // startSeconds: how long Start waits for the server to take connections.
    explicit XServer(int startSeconds = kStartSeconds) : startSeconds_(startSeconds) {}
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { Stop(); }

    // Starts the server and waits until it takes connections; false, with Error() saying why, when
    // it could not be started (no Xvfb on this machine, say) or did not come up in time, in which
    // case it has been ended.
    bool Start() {
        Stop();
        error_.clear();
        // The server picks a free number itself and writes it to the pipe once it is ready, so
        // suites that start servers at the same time never meet on one number.
        int ready[2];
        if (pipe2(ready, O_CLOEXEC) != 0) return Fail("no pipe");
        pid_ = fork();
        if (pid_ == 0) {
            fcntl(ready[1], F_SETFD, 0);
            const std::string fd = std::to_string(ready[1]);
            // -noreset: a server resets when its last client leaves, and a program that connects
            // during the reset is refused, which a test polling the display would make now and then.
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        if (pid_ < 0) {
            close(ready[0]);
            return Fail("no process");
        }
        std::string number;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(startSeconds_);
        bool ended = false;  // the server closed the pipe: it wrote its number, or it died
        while (!ended) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            pollfd p{ready[0], POLLIN, 0};
            const int n = poll(&p, 1, static_cast<int>(left.count()));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            char buffer[16];
            const ssize_t got = read(ready[0], buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                ended = true;
                break;
            }
            number.append(buffer, static_cast<size_t>(got));
            if (number.find('\n') != std::string::npos) break;
        }
        close(ready[0]);
        const size_t end = number.find('\n');
        if (end == std::string::npos || end == 0) {
            int status = 0;
            // A server that closed the pipe without a number is on its way out: it is reaped
            // once it has ended.
            const auto reaped = [&] { return waitpid(pid_, &status, WNOHANG) == pid_; };
            const bool exited = reaped() || (ended && WaitUntil(reaped, kGoneSeconds));
            if (!exited) {
                // Given up on: a server left running would outlive the test.
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
            pid_ = -1;
            if (exited && WIFEXITED(status) && WEXITSTATUS(status) == 127)
                return Fail("Xvfb is not installed");
            if (exited) return Fail("Xvfb ended without a display");
            return Fail("Xvfb did not come up within " + std::to_string(startSeconds_) + " seconds");
        }
        name_ = ':' + number.substr(0, end);
        return true;
    }
    // The server ends, as at the end of a session.
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            // A server that ignores the request is killed, so that it never outlives the object.
            int status;
            if (!WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; }, kGoneSeconds)) {
                kill(pid_, SIGKILL);
                waitpid(pid_, &status, 0);
            }
        }
        pid_ = -1;
        name_.clear();
    }
    // The display's name, ":N", for DISPLAY.
    const std::string& Name() const { return name_; }
    // Why the last Start failed.
    const std::string& Error() const { return error_; }

private:
    // Hang guards: a loaded machine starts Xvfb, or ends it, in well under a second.
    static constexpr int kStartSeconds = 60;
    static constexpr int kGoneSeconds = 30;

    bool Fail(const std::string& why) {
        error_ = why;
        return false;
    }

    int startSeconds_;
    pid_t pid_ = -1;
    std::string name_;
    std::string error_;
};

}  // namespace vumi_test
