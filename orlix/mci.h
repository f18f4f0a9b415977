#pragma once
// One music device driven through the platform's command interface, on a worker thread of its
// own when the system has a MIDI output, so that slow commands never stall the caller; an open and
// a status query wait for their answer.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/music.h"
#include "platform/types.h"

// The command interface's names, as the game's code uses them.
inline constexpr uint32_t MCI_OPEN = plat::mci::Open;
inline constexpr uint32_t MCI_CLOSE = plat::mci::Close;
inline constexpr uint32_t MCI_PLAY = plat::mci::Play;
inline constexpr uint32_t MCI_STOP = plat::mci::Stop;
inline constexpr uint32_t MCI_STATUS = plat::mci::Status;
inline constexpr uint32_t MCI_NOTIFY = plat::mci::Notify;
inline constexpr uint32_t MCI_WAIT = plat::mci::Wait;
inline constexpr uint32_t MCI_FROM = plat::mci::From;
inline constexpr uint32_t MCI_TO = plat::mci::To;
inline constexpr uint32_t MCI_TRACK = plat::mci::Track;
inline constexpr uint32_t MCI_STATUS_ITEM = plat::mci::StatusItem;
inline constexpr uint32_t MCI_STATUS_LENGTH = plat::mci::StatusLength;
inline constexpr uint32_t MCI_STATUS_POSITION = plat::mci::StatusPosition;
inline constexpr uint32_t MCI_STATUS_NUMBER_OF_TRACKS = plat::mci::StatusNumberOfTracks;
inline constexpr uint32_t MCI_STATUS_MODE = plat::mci::StatusMode;
inline constexpr uint32_t MCIERR_SEQ_PORT_INUSE = plat::mci::ErrSeqPortInUse;

namespace Orlix {

// The caller's parameter block for the next command.
struct MciParams {
    plat::Hwnd callback = nullptr;  // receives the notices of a command sent with MCI_NOTIFY
    uint32_t from = 0;              // MCI_FROM
    uint32_t to = 0;                // MCI_TO
    uint32_t extra[2] = {};
};

class GMci {
public:
    GMci();
    ~GMci();
    GMci(const GMci&) = delete;
    GMci& operator=(const GMci&) = delete;

    // The error code (0 = success); on the worker the caller waits for it. A pending MCI_NOTIFY
    // is not spent on the open: it stays pending, with the callback, for the next command (the
    // play), so a notice always reports how a play ended, never that an open finished.
    uint32_t Open(const char* deviceType, const char* elementName);
    // Without wait on the worker the answer is 0 at once.
    uint32_t SendCommand(uint32_t command, bool wait);
    // The status value, 0 on failure.
    uint32_t Status(uint32_t flags, uint32_t item, uint32_t track);
    // Stop, then close; on the worker the caller goes on at once (deviceId is 0 at once).
    void Close();

    // Filled by the caller before Open and SendCommand.
    MciParams params;
    uint32_t pendingFlags = 0;  // cleared when a command is sent
    std::atomic<uint16_t> deviceId{0};
    int32_t midiPresent = 1;

private:
    enum class Job { Open, Command, Status, Quit };
    // One handed-over piece of work with its own copy of what it needs, so that several can
    // wait in turn on the worker while the caller goes on.
    struct Work {
        Job job = Job::Quit;
        uint32_t command = 0;
        uint32_t flags = 0;
        MciParams params;
        std::string type, element;
        bool hasType = false, hasElement = false;
        uint32_t item = 0, track = 0;  // a status query's
        uint64_t generation = 0;       // an open's: it names the device only while still current
        uint64_t play = 0;             // a play's place among the plays of every device
    };
    void ThreadProc();
    // On the worker when there is one, else on the caller's thread.
    void Run(Work& work);
    void Hand(Work work);
    void WaitDone();  // until everything handed over has run
    void RunOpen(Work& work);
    void RunCommand(Work& work);
    void RunStatus(Work& work);

    std::thread worker;
    std::atomic<int32_t> workerRunning{0};
    std::atomic<int32_t> pending{0};  // handed over and not yet finished
    // Written by whoever runs the work, read by a caller that waited for it.
    uint32_t result = 0;
    MciParams workParams;
    uint32_t workFlags = 0;
    plat::MciStatusParams statusParams;
    uint16_t workerDevice = 0;  // the device the work runs against (the worker's own view)
    bool opened = false;        // the caller handed over an open and no close since

    // The worker's queue exists before the thread does, so nothing posted early is lost. The
    // mutex also orders an open's naming of its device against a later close.
    std::mutex queueMutex;
    std::condition_variable queueReady;
    std::deque<Work> queue;
    uint64_t generation = 0;
};

}  // namespace Orlix
