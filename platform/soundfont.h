#pragma once
// The General MIDI soundfont: the data builder renders the Ogg music with it and the MIDI music
// plays through it, so both sound alike.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace plat {

// The distribution's default General MIDI soundfont (the file its soundfont alternative points
// at), else the first of the usual locations that holds a regular file; empty when there is none.
std::string GeneralMidiSoundFont();
// Puts path in the place of the system's General MIDI soundfont for GeneralMidiSoundFont() (an
// empty one: the system has none), so that tests can run as on a machine without one.
void SetGeneralMidiSoundFontForTests(const std::string& path);

// What MIDI music plays through: the SDL_SOUNDFONTS list when it is set, else
// GeneralMidiSoundFont(). Every entry of the list is checked alike as it is read.
std::string MidiSoundFonts();

// A soundfont whose sample data claims more is refused unread: the synthesiser holds all of it in
// memory, and the General MIDI font holds less than a third of this.
constexpr uint64_t kLargestSoundFontSamples = uint64_t{512} << 20;

// Opens one soundfont of the list for reading, never blocking (a FIFO or a device in place of the
// file is refused, as a folder is), and checks what its header claims before anything is loaded.
// The descriptor, or -1 with *why saying in a few words why the file is refused; *size, when
// given, is the size the file was checked at.
int OpenSoundFont(const char* path, std::string* why, uint64_t* size = nullptr);

// A soundfont opened by OpenSoundFont and read as it was checked: its end is the size measured
// then, so a file rewritten in place after the check is never read past that size, nor reported
// larger to the synthesiser's reader. The synthesiser reads the presets a field at a time: those
// small reads come from a window of the file read ahead, the sample data straight from the file.
// Its sample decoding may call from several threads in turn: each call is whole to the others, and
// the close waits for one under way.
class SoundFontFile {
public:
    // Null, with *why, when OpenSoundFont refuses the file.
    static SoundFontFile* Open(const char* path, std::string* why);
    ~SoundFontFile();
    SoundFontFile(const SoundFontFile&) = delete;
    SoundFontFile& operator=(const SoundFontFile&) = delete;

    // All count bytes from the position, or false (nothing of the position is promised then).
    bool Read(void* buffer, uint64_t count);
    // origin is SEEK_SET, SEEK_CUR or SEEK_END; false for a place outside 0 to the size.
    bool Seek(int64_t offset, int origin);
    uint64_t Tell() const;
    uint64_t Size() const { return size_; }

    // The most a read ahead takes; reads as large go straight to the file.
    static constexpr uint64_t kWindow = uint64_t{1} << 20;

private:
    SoundFontFile(int fd, uint64_t size) : fd_(fd), size_(size) {}
    // Fills the window from the position: false when the file holds nothing there any more.
    bool Fill();

    mutable std::mutex mutex_;  // the position and the window
    const int fd_;
    const uint64_t size_;
    uint64_t at_ = 0;
    std::unique_ptr<char[]> window_;  // made at the first small read
    uint64_t windowAt_ = 0;           // the file's bytes from here
    uint64_t windowLength_ = 0;       // this many of them
};

}  // namespace plat
