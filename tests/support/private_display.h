#pragma once
// One case's own X server, a client watching it, and a temporary folder, for a suite that starts a
// program on a display: nothing of one case meets another's, or another suite's.
#include <memory>
#include <string>

#include "tests/support/temp_files.h"
#include "tests/support/x_server.h"
#include "tests/support/x_windows.h"

namespace vumi_test {

class PrivateDisplay {
public:
    explicit PrivateDisplay(const std::string& prefix) : root(prefix) {
        if (root.Path().empty()) {
            why_ = "no temporary folder";
        } else if (!server.Start()) {
            why_ = "Xvfb could not be started: " + server.Error();
        } else if (!(watcher = std::make_unique<Watcher>(server.Name()))->Connected()) {
            why_ = "no connection to " + server.Name();
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // Everything is up, or why not.
    bool Ready() const { return why_.empty(); }
    const std::string& Why() const { return why_; }
    // The windows shown, bottom to top.
    std::vector<TopWindow> Shown() const {
        return watcher ? WindowsShown(*watcher) : std::vector<TopWindow>{};
    }

    const TempFolder root;
    XServer server;
    std::unique_ptr<Watcher> watcher;  // closed before the server ends

private:
    std::string why_;
};

}  // namespace vumi_test
