#pragma once
// The two forms of a piece in bgm/: a Standard MIDI File and a rendered Ogg Vorbis file.
#include <filesystem>
#include <memory>

#include "assets/builder/music_score.h"
#include "assets/builder/sound_common.h"

namespace assets {

Bytes MidiFile(const Score& score);

// Plays scores through a General MIDI soundfont into Ogg Vorbis files; one soundfont load
// serves every piece.
class MusicRenderer {
public:
    explicit MusicRenderer(const std::filesystem::path& soundFont);
    ~MusicRenderer();
    MusicRenderer(const MusicRenderer&) = delete;
    MusicRenderer& operator=(const MusicRenderer&) = delete;

    Bytes OggFile(const Score& score, const std::string& title);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace assets
