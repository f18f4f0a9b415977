/*
 * Plays audio discs through Linux CD-ROM ioctls. Open reads the table of contents and keeps the
 * descriptor that the other commands use. Play starts a range and a watcher thread, which polls
 * the drive and reports when the play ends by itself. Play, Stop and Close first end an earlier
 * watcher, then take the mutex.
 */
#include "platform/sdl/cdrom_linux.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/music.h"

namespace plat::sdl {

namespace {

// Splits a frame count at 75 frames a second: 10000 becomes 2 min 13 s 25 frames, and FrameOf
// turns that back into 10000.
cdrom_msf0 ToMsf(uint32_t frame) {
    cdrom_msf0 msf{};
    msf.minute = static_cast<uint8_t>(frame / (60 * 75));
    msf.second = static_cast<uint8_t>(frame / 75 % 60);
    msf.frame = static_cast<uint8_t>(frame % 75);
    return msf;
}

uint32_t FrameOf(const cdrom_tocentry& e) {
    return e.cdte_addr.msf.minute * 60u * 75u + e.cdte_addr.msf.second * 75u + e.cdte_addr.msf.frame;
}

}  // namespace

uint32_t LinuxCdDrive::Open(CdToc* toc) {
    std::lock_guard lock(mutex);
    if (fd >= 0) return mci::ErrHardware;
    const char* path = std::getenv("VUMI_CDROM");
    // O_NONBLOCK lets the open succeed without a disc, so the status query below can tell an empty
    // drive from a missing one.
    int f = ::open(path && *path ? path : "/dev/cdrom", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (f < 0) return mci::ErrHardware;  // no drive
    if (ioctl(f, CDROM_DRIVE_STATUS, CDSL_CURRENT) != CDS_DISC_OK) {
        ::close(f);
        return mci::ErrDeviceNotReady;
    }
    cdrom_tochdr header{};
    if (ioctl(f, CDROMREADTOCHDR, &header) != 0 || header.cdth_trk1 < header.cdth_trk0) {
        ::close(f);
        return mci::ErrDeviceNotReady;
    }
    *toc = {};
    // Runs one step past the last track; that extra step asks for the lead-out, which gives the
    // disc's end.
    for (int track = header.cdth_trk0; track <= header.cdth_trk1 + 1; ++track) {
        cdrom_tocentry entry{};
        entry.cdte_track = static_cast<uint8_t>(track > header.cdth_trk1 ? CDROM_LEADOUT : track);
        entry.cdte_format = CDROM_MSF;
        if (ioctl(f, CDROMREADTOCENTRY, &entry) != 0) {
            ::close(f);
            return mci::ErrDeviceNotReady;
        }
        if (track > header.cdth_trk1) {
            toc->leadOut = FrameOf(entry);
        } else {
            toc->trackStart.push_back(FrameOf(entry));
        }
    }
    // Kept only once the whole table is read, so a failed Open leaves the drive closed.
    fd = f;
    return 0;
}

void LinuxCdDrive::Close() {
    // Before the lock: the watcher takes the same mutex in Playing, so joining it while holding
    // the mutex would deadlock.
    StopWatching();
    std::lock_guard lock(mutex);
    if (fd < 0) return;
    ioctl(fd, CDROMSTOP);
    ::close(fd);
    fd = -1;
}

uint32_t LinuxCdDrive::Play(uint32_t fromFrame, uint32_t toFrame) {
    // Also joins a watcher that has already finished, since assigning to a std::thread that is
    // still joinable ends the program.
    StopWatching();
    {
        std::lock_guard lock(mutex);
        if (fd < 0) return mci::ErrDeviceNotReady;
        cdrom_msf range{};
        cdrom_msf0 from = ToMsf(fromFrame), to = ToMsf(toFrame);
        range.cdmsf_min0 = from.minute;
        range.cdmsf_sec0 = from.second;
        range.cdmsf_frame0 = from.frame;
        range.cdmsf_min1 = to.minute;
        range.cdmsf_sec1 = to.second;
        range.cdmsf_frame1 = to.frame;
        if (ioctl(fd, CDROMPLAYMSF, &range) != 0) return mci::ErrHardware;
    }
    // The drive tells nobody when it is done: look every quarter second.
    watching = true;
    watcher = std::thread([this] {
        while (watching) {
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            // Looked at again after the sleep, so a play stopped meanwhile is not reported as
            // ended.
            if (!watching) break;
            if (!Playing()) {
                watching = false;
                MusicCdEnded();
            }
        }
    });
    return 0;
}

void LinuxCdDrive::Stop() {
    StopWatching();
    std::lock_guard lock(mutex);
    if (fd >= 0) ioctl(fd, CDROMSTOP);
}

// A closed drive, a failed query and a paused disc all count as not playing, and the watcher takes
// each as the end.
bool LinuxCdDrive::Playing() {
    std::lock_guard lock(mutex);
    if (fd < 0) return false;
    cdrom_subchnl channel{};
    channel.cdsc_format = CDROM_MSF;
    if (ioctl(fd, CDROMSUBCHNL, &channel) != 0) return false;
    return channel.cdsc_audiostatus == CDROM_AUDIO_PLAY;
}

void LinuxCdDrive::StopWatching() {
    watching = false;
    // The join can last as long as the watcher's sleep, up to a quarter second. A thread cannot
    // join itself, hence the id check.
    if (watcher.joinable() && watcher.get_id() != std::this_thread::get_id()) watcher.join();
}

}  // namespace plat::sdl
