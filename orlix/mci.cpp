#include "orlix/mci.h"

#include <system_error>
#include <utility>

namespace Orlix {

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
    if (deviceId.load() != 0) Close();
    if (worker.joinable()) {
        WaitDone();
        {
            std::lock_guard lock(queueMutex);
            queue.emplace_back(Job::Quit, 0);
        }
        queueReady.notify_one();
        worker.join();
    }
}

void GMci::WaitDone() {
    while (done.load(std::memory_order_acquire) == 0) done.wait(0, std::memory_order_acquire);
}

void GMci::Hand(Job job, uint32_t arg) {
    done.store(0, std::memory_order_release);
    {
        std::lock_guard lock(queueMutex);
        queue.emplace_back(job, arg);
    }
    queueReady.notify_one();
}

uint32_t GMci::Open(const char* deviceType, const char* elementName) {
    // The device id is final only once the commands handed over before have run.
    WaitDone();
    if (deviceId.load() != 0) {
        // The caller's flags are for this open and the play after it, not for closing the old one.
        uint32_t callerFlags = std::exchange(pendingFlags, 0);
        Close();
        pendingFlags = callerFlags;
        WaitDone();
    }
    openHasType = deviceType != nullptr;
    openHasElement = elementName != nullptr;
    openType = deviceType ? deviceType : "";
    openElement = elementName ? elementName : "";
    workParams = params;
    // The notify flag waits for the play; an open itself never reports.
    workFlags = MCI_WAIT | (pendingFlags & ~MCI_NOTIFY) | (openHasType ? plat::mci::OpenType : 0) |
                (openHasElement ? plat::mci::OpenElement : 0);
    pendingFlags &= MCI_NOTIFY;
    if (workerRunning.load()) {
        Hand(Job::Open, 0);
        WaitDone();
    } else {
        RunOpen();
    }
    return result;
}

void GMci::RunOpen() {
    plat::MciOpenParams open;
    open.callback = workParams.callback;
    open.deviceType = openHasType ? openType.c_str() : nullptr;
    open.elementName = openHasElement ? openElement.c_str() : nullptr;
    uint32_t err = plat::MciSendCommand(0, MCI_OPEN, workFlags, &open);
    if (err == 0) deviceId.store(open.deviceId);
    result = err;
    done.store(1, std::memory_order_release);
    done.notify_all();
}

uint32_t GMci::SendCommand(uint32_t command, bool wait) {
    WaitDone();
    workParams = params;
    workFlags = pendingFlags;
    pendingFlags = 0;
    // The caller sees a close at once: a device id read right after it is already 0, even while
    // the worker is still closing.
    workDevice = deviceId.load();
    if (command == MCI_CLOSE) deviceId.store(0);
    if (!workerRunning.load()) {
        RunCommand(command);
        return result;
    }
    Hand(Job::Command, command);
    if (!wait) return 0;
    WaitDone();
    params = workParams;
    pendingFlags = workFlags;
    return result;
}

void GMci::RunCommand(uint32_t command) {
    uint32_t err = 0;
    uint16_t id = workDevice;
    if (id != 0) {
        plat::MciPlayParams play;
        play.callback = workParams.callback;
        play.from = workParams.from;
        play.to = workParams.to;
        plat::MciGenericParams generic;
        generic.callback = workParams.callback;
        void* p = command == MCI_PLAY ? static_cast<void*>(&play) : static_cast<void*>(&generic);
        // A busy MIDI port frees itself once the other piece has stopped.
        while ((err = plat::MciSendCommand(id, command, workFlags, p)) == MCIERR_SEQ_PORT_INUSE) {
            std::this_thread::yield();
        }
    }
    result = err;
    done.store(1, std::memory_order_release);
    done.notify_all();
}

uint32_t GMci::Status(uint32_t flags, uint32_t item, uint32_t track) {
    WaitDone();
    statusParams.item = item;
    statusParams.track = track;
    statusParams.returnValue = 0;
    workFlags = flags | MCI_WAIT;
    workDevice = deviceId.load();
    if (workerRunning.load()) {
        Hand(Job::Status, 0);
        WaitDone();
    } else {
        RunStatus(workFlags);
    }
    return result;
}

void GMci::RunStatus(uint32_t flags) {
    uint32_t value = 0;
    uint16_t id = workDevice;
    if (id != 0) {
        uint32_t err;
        while ((err = plat::MciSendCommand(id, MCI_STATUS, flags, &statusParams)) == MCIERR_SEQ_PORT_INUSE) {
            std::this_thread::yield();
        }
        if (err == 0) value = statusParams.returnValue;
    }
    result = value;
    done.store(1, std::memory_order_release);
    done.notify_all();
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
        std::pair<Job, uint32_t> job;
        {
            std::unique_lock lock(queueMutex);
            queueReady.wait(lock, [this] { return !queue.empty(); });
            job = queue.front();
            queue.pop_front();
        }
        if (job.first == Job::Quit) break;
        switch (job.first) {
            case Job::Open:
                RunOpen();
                break;
            case Job::Command:
                RunCommand(job.second);
                break;
            case Job::Status:
                RunStatus(workFlags);
                break;
            case Job::Quit:
                break;
        }
    }
    plat::MciThreadEnds();
    workerRunning.store(0);
}

}  // namespace Orlix
