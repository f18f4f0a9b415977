#pragma once
// Process-wide services: the single-instance lock, screen-saver inhibit, the clipboard image.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class InstanceLock { Acquired, AlreadyRunning, Failed };
// A lock named after `name` in the user's runtime folder ($XDG_RUNTIME_DIR, else a folder of the
// user's alone in the temporary folder), held by this process until it ends; no child inherits
// it. The runtime folder must be the user's and written to by no one else, the temporary one the
// user's alone (mode 0700), and the lock file the user's own. Failed
// (said on standard error) when no lock can be had: the caller goes on unprotected. When it is
// AlreadyRunning, *holder (when given) is the process that holds it (0: unknown).
InstanceLock AcquireInstanceLock(const char* name, int* holder = nullptr);
// A lock on the folder itself, whatever the session (nothing is written into it), held until the
// process ends or lets it go. AlreadyRunning when another process, or this one, holds it: *holder is
// that process (a holder that lets go meanwhile leaves the lock to this call), 0 only where the
// kernel's table of locks cannot be read or names no process this one can see (another pid
// namespace's);
// Failed (said on standard error) where the file system has no locks: the caller goes on.
InstanceLock AcquireFolderLock(const std::string& folder, int* holder = nullptr);
// Lets go of every folder lock this process holds: the game's folder is free again once its
// files are written.
void ReleaseFolderLocks();

// Keeps the screen saver and display power-off away while the session runs.
void InhibitScreenSaver(bool inhibit);
bool ScreenSaverInhibited();

// The clipboard image: a packed device-independent bitmap (40-byte header, colours, rows).
bool OpenClipboard();
void CloseClipboard();
bool SetClipboardDib(std::vector<uint8_t> dib);
// The image last put on the clipboard by this process (empty when none).
const std::vector<uint8_t>& ClipboardDib();

}  // namespace plat
