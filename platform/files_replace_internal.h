#pragma once
// Replacing a file through a temporary of its own, for the other files of the file layer
// (files_replace.cpp).
#include <sys/types.h>

#include <functional>
#include <string>

#include "platform/files.h"

namespace plat::files {

// What a new file does with what already stands at its name.
enum class Existing {
    Replaced,  // whatever stands there goes (a link is replaced, never written through)
    Kept,      // the new file takes the name only where nothing stands
};

// A new file beside `target` that is to take its name: unnamed (O_TMPFILE) where the file system
// allows, so that a writer killed before it is done leaves nothing; else of a name of its own (a
// temporary name, files_sweep_internal.h), which a later save clears away once its writer is gone.
// Locked while it lives, and never readable by more accounts than the file it replaces.
class Temporary {
public:
    explicit Temporary(const std::string& target) : target_(target) {}
    ~Temporary();
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;

    // `old`: the mode of the file it replaces, none for a new file.
    bool Open(const mode_t* old);
    int fd() const { return fd_; }
    // Gives the written file the target's name; with Existing::Kept, true and nothing changed when
    // something stands there already.
    bool Commit(Existing existing);

private:
    bool LinkOwnName();

    std::string target_;
    std::string named_;  // the file's own name while it has one
    int fd_ = -1;
    int lock_ = -1;  // the same open file, from the commit on
};

// ReplaceFile at exactly this path, telling no failure.
ReplaceResult ReplaceExactly(const std::string& path, const void* data, size_t size,
                             const std::function<bool()>& abandon, Flush flush);

}  // namespace plat::files
