#pragma once
// A private X server (Xvfb) on a display number no one else uses, for as long as the object lives.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace vumi_test {

class XServer {
public:
    XServer() = default;
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;
    ~XServer() { Stop(); }

    // Starts the server; false when none could be started (no Xvfb on this machine, say).
    bool Start() {
        for (int display = 90 + getpid() % 100; display < 400; display += 7) {
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
            struct stat st;
            if (stat(socket.c_str(), &st) == 0 || stat(lock.c_str(), &st) == 0) continue;
            const std::string name = ':' + std::to_string(display);
            pid_ = fork();
            if (pid_ == 0) {
                execlp("Xvfb", "Xvfb", name.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
                       static_cast<char*>(nullptr));
                _exit(127);
            }
            if (pid_ < 0) return false;
            for (int i = 0; i < 100; ++i) {
                if (stat(socket.c_str(), &st) == 0) {
                    name_ = name;
                    return true;
                }
                int status;
                if (waitpid(pid_, &status, WNOHANG) == pid_) break;  // it could not start on this number
                usleep(50 * 1000);
            }
            pid_ = -1;
        }
        return false;
    }
    // The server ends, as at the end of a session.
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    // The display's name, ":N", for DISPLAY.
    const std::string& Name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

}  // namespace vumi_test
