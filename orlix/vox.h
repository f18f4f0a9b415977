#pragma once
// The Ogg music player the sound manager starts for the Ogg music mode: Load a file, Play it,
// Stop, Close (frees what Load took) and Release (destroys the player). A piece repeats until it
// is stopped. Built into the program;
// nothing is loaded by name.
#include <cstdint>

namespace Orlix {

class Vox {
public:
    virtual ~Vox() = default;
    virtual bool Load(const char* fileName) = 0;
    virtual bool Play() = 0;
    virtual bool Stop() = 0;
    virtual bool Close() = 0;
    virtual void Release() = 0;
};

}  // namespace Orlix

// A new player; Release destroys it. A piece that cannot be opened stays silent.
Orlix::Vox* CreateVox();
