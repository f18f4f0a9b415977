#pragma once
// The compact-disc drive through the kernel's CD-ROM audio interface (/dev/cdrom). Opening fails
// cleanly where there is no drive or no audio disc in it.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/music_engine.h"

namespace plat::sdl {

class LinuxCdDrive {
public:
    ~LinuxCdDrive() { Close(); }
    uint32_t Open(CdToc* toc);
    void Close();
    uint32_t Play(uint32_t fromFrame, uint32_t toFrame);
    void Stop();
    bool Playing();

private:
    void StopWatching();
    int fd = -1;
    std::mutex mutex;     // the descriptor, between commands and the watcher
    std::thread watcher;  // reports the natural end of a play
    std::atomic<bool> watching{false};
};

}  // namespace plat::sdl
