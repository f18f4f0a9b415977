#pragma once
// The run's own folder in the temporary folder ("vumi-run-XXXXXX"): the few files the game writes
// in a run, its single-instance lock, and the run's lock with a record of the process that holds
// it. Nothing in it is a folder. Whatever removes it removes those files by name and then the
// folder: nothing recursive, no link or mount followed or entered, nothing else touched.
#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/files.h"

// The files the game writes, as it names them, and their names in a save folder.
const std::vector<plat::SavedFile>& GameSavedFiles();

// The temporary folder runs make their folders in: $TMPDIR, or /tmp when it is unset or empty. A
// relative $TMPDIR is made absolute here, in the environment too. Call it before anything changes
// the working folder.
std::string RunTemporaryFolder();

class RunFolder {
public:
    // Makes the folder in `temporary` with its lock held; false with *why saying what failed.
    bool Make(const std::string& temporary, std::string* why);
    bool Made() const { return !path_.empty(); }
    const std::string& Path() const { return path_; }
    // Lets its lock go and removes what a run's folder holds, by name, then the folder.
    void Remove();

private:
    std::string path_;
    int lock_ = -1;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// Removes from `temporary` the folders of runs that have ended, and only those: named as a run's,
// a folder of this user's on the temporary folder's own mount, holding only what a run's folder
// holds, its lock file not held and the process it records certainly gone (on this machine since
// its boot, in this process's pid namespace). A live run's folder stays where record locks do not
// reach (two views of one folder, a file system without a lock manager), and so does the caller's
// own. False with *why when the temporary folder, or a run's folder in it, could not be listed.
bool SweepEndedRuns(const std::string& temporary, std::string* why);

// Starts the save folder `folder` (absolute, existing) from the game folder (the working folder):
// each file the game reads back (Config.inf, data/score.dat) that the save folder does not hold yet
// is copied in as it is, read and never changed. Call it before the save folder is set. False with
// *why naming the file and what failed.
bool StartSaveFolder(const std::string& folder, std::string* why);
