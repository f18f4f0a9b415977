#include "orlix/mci.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace Orlix {

namespace {

// The devices share one output, and each runs its work on a worker of its own: a play that was
// handed over before another device's play that has already started would otherwise start late
// and cut off the newer piece. Plays therefore run in the order they were handed over; one
// overtaken that way is dropped.
std::mutex g_playOrder;
std::atomic<uint64_t> g_playsHanded{0};
uint64_t g_lastPlay = 0;  // the latest play that ran (guarded by g_playOrder)

}  // namespace

GMci::GMci() {
    if (plat::MidiOutGetNumDevs() == 0) {
        midiPresent = 0;
        return;
    }
    try {
        worker = std::thread(&GMci::ThreadProc, this);
    } catch (const std::system_error&) {
        return;  // no worker: the commands run on the caller's thread
    }
    while (workerRunning.load() == 0) workerRunning.wait(0);
}

GMci::~GMci() {
    if (opened) Close();
    if (worker.joinable()) {
        WaitDone();
        {
            std::lock_guard lock(queueMutex);
            queue.push_back(Work{});  // Job::Quit
        }
        queueReady.notify_one();
        worker.join();
    }
}

void GMci::WaitDone() {
    for (int32_t n; (n = pending.load(std::memory_order_acquire)) != 0;)
        pending.wait(n, std::memory_order_acquire);
}

void GMci::Hand(Work work) {
    pending.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard lock(queueMutex);
        queue.push_back(std::move(work));
    }
    queueReady.notify_one();
}

void GMci::Run(Work& work) {
    switch (work.job) {
        case Job::Open:
            RunOpen(work);
            break;
        case Job::Command:
            RunCommand(work);
            break;
        case Job::Status:
            RunStatus(work);
            break;
        case Job::Quit:
            break;
    }
}

uint32_t GMci::Open(const char* deviceType, const char* elementName) {
    if (opened) {
        // The caller's flags are for this open and the play after it, not for closing the old one.
        uint32_t callerFlags = std::exchange(pendingFlags, 0);
        Close();
        pendingFlags = callerFlags;
    }
    Work work;
    work.job = Job::Open;
    work.hasType = deviceType != nullptr;
    work.hasElement = elementName != nullptr;
    work.type = deviceType ? deviceType : "";
    work.element = elementName ? elementName : "";
    work.params = params;
    // The notify flag waits for the play; an open itself never reports.
    work.flags = MCI_WAIT | (pendingFlags & ~MCI_NOTIFY) | (work.hasType ? plat::mci::OpenType : 0) |
                 (work.hasElement ? plat::mci::OpenElement : 0);
    pendingFlags &= MCI_NOTIFY;
    {
        std::lock_guard lock(queueMutex);
        work.generation = ++generation;
    }
    opened = true;
    if (!workerRunning.load()) {
        RunOpen(work);
        return result;
    }
    // An open only reads and checks a small file: its answer is worth the wait.
    Hand(std::move(work));
    WaitDone();
    return result;
}

void GMci::RunOpen(Work& work) {
    plat::MciOpenParams open;
    open.callback = work.params.callback;
    open.deviceType = work.hasType ? work.type.c_str() : nullptr;
    open.elementName = work.hasElement ? work.element.c_str() : nullptr;
    uint32_t err = plat::MciSendCommand(0, MCI_OPEN, work.flags, &open);
    if (err == 0) {
        workerDevice = open.deviceId;
        // A close handed over since then has already told the caller there is no device.
        std::lock_guard lock(queueMutex);
        if (work.generation == generation) deviceId.store(open.deviceId);
    }
    result = err;
}

uint32_t GMci::SendCommand(uint32_t command, bool wait) {
    Work work;
    work.job = Job::Command;
    work.command = command;
    work.params = params;
    work.flags = pendingFlags;
    pendingFlags = 0;
    if (command == MCI_PLAY) work.play = g_playsHanded.fetch_add(1) + 1;
    // The caller sees a close at once: a device id read right after it is already 0, even while
    // the worker is still closing.
    if (command == MCI_CLOSE) {
        std::lock_guard lock(queueMutex);
        ++generation;
        deviceId.store(0);
        opened = false;
    }
    if (!workerRunning.load()) {
        RunCommand(work);
        return result;
    }
    Hand(std::move(work));
    if (!wait) return 0;
    WaitDone();
    params = workParams;
    pendingFlags = workFlags;
    return result;
}

void GMci::RunCommand(Work& work) {
    uint32_t err = 0;
    uint16_t id = workerDevice;
    if (id != 0) {
        plat::MciPlayParams play;
        play.callback = work.params.callback;
        play.from = work.params.from;
        play.to = work.params.to;
        plat::MciGenericParams generic;
        generic.callback = work.params.callback;
        void* p = work.command == MCI_PLAY ? static_cast<void*>(&play) : static_cast<void*>(&generic);
        std::unique_lock order(g_playOrder, std::defer_lock);
        if (work.command == MCI_PLAY) {
            order.lock();
            if (work.play < g_lastPlay) id = 0;  // overtaken: a newer piece plays already
            g_lastPlay = std::max(g_lastPlay, work.play);
        }
        // A busy MIDI port frees itself once the other piece has stopped.
        while (id != 0 &&
               (err = plat::MciSendCommand(id, work.command, work.flags, p)) == MCIERR_SEQ_PORT_INUSE) {
            std::this_thread::yield();
        }
    }
    if (work.command == MCI_CLOSE) workerDevice = 0;
    workParams = work.params;
    workFlags = work.flags;
    result = err;
}

uint32_t GMci::Status(uint32_t flags, uint32_t item, uint32_t track) {
    Work work;
    work.job = Job::Status;
    work.flags = flags | MCI_WAIT;
    work.item = item;
    work.track = track;
    if (!workerRunning.load()) {
        RunStatus(work);
        return result;
    }
    Hand(std::move(work));
    WaitDone();
    return result;
}

void GMci::RunStatus(Work& work) {
    statusParams.item = work.item;
    statusParams.track = work.track;
    statusParams.returnValue = 0;
    uint32_t value = 0;
    uint16_t id = workerDevice;
    if (id != 0) {
        uint32_t err;
        while ((err = plat::MciSendCommand(id, MCI_STATUS, work.flags, &statusParams)) ==
               MCIERR_SEQ_PORT_INUSE) {
            std::this_thread::yield();
        }
        if (err == 0) value = statusParams.returnValue;
    }
    result = value;
}

void GMci::Close() {
    pendingFlags |= MCI_WAIT;
    SendCommand(MCI_STOP, false);
    pendingFlags |= MCI_WAIT;
    SendCommand(MCI_CLOSE, false);
}

void GMci::ThreadProc() {
    workerRunning.store(1);
    workerRunning.notify_all();
    for (;;) {
        Work work;
        {
            std::unique_lock lock(queueMutex);
            queueReady.wait(lock, [this] { return !queue.empty(); });
            work = std::move(queue.front());
            queue.pop_front();
        }
        if (work.job == Job::Quit) break;
        Run(work);
        // Everything the work wrote is visible to a caller that sees the count drop.
        pending.fetch_sub(1, std::memory_order_release);
        pending.notify_all();
    }
    plat::MciThreadEnds();
    workerRunning.store(0);
}

}  // namespace Orlix
