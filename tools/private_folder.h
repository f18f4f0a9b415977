#pragma once
// The run's own folder in the temporary folder ("vumi-run-XXXXXX"): its single-instance lock, and
// the copy of the game folder it plays in when started without game data. A lock file inside it,
// held for the life of the run, tells the folder of a live run from one whose run ended without
// removing it (killed, or aborted): a later run removes those.
#include <string>

// The temporary folder runs make their folders in: $TMPDIR, or /tmp when it is unset or empty. A
// relative $TMPDIR is made absolute here, in the environment too: the run moves into its copy
// before the folder is used. Call it before anything changes the working folder.
std::string RunTemporaryFolder();

class PrivateFolder {
public:
    // Makes the folder in `temporary` with its lock held; false with *why saying what failed.
    bool Make(const std::string& temporary, std::string* why);
    bool Made() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    // Removes the folder and all it holds, following no link, then lets its lock go.
    void Remove();

private:
    std::string path_;
    int lock_ = -1;
};

// Removes from `temporary` the folders of runs that have ended, and only those: named as a run's,
// a folder (not a link) of this user's, holding a lock file of this user's that no run holds.
// Nothing is followed out of a folder while it is removed. A process's own record locks never
// stand in its way, so it sweeps before it makes its own folder.
void SweepEndedRuns(const std::string& temporary);
