#pragma once
// The copy of a game folder a run plays in when it was started without game data, so that nothing
// of the player's changes.
#include <cstdint>
#include <string>

// What a copy may take. The build's data/ holds about 1.5 MB in under 20 entries and the five
// folders about a hundred entries, nested one deep: the bounds leave the data room to grow forty
// times over, and keep a stray large or sparse file or a deep tree from filling the temporary
// folder run after run.
inline constexpr uint64_t kCopyMaxBytes = uint64_t{64} << 20;
inline constexpr int kCopyMaxEntries = 10000;
inline constexpr int kCopyMaxDepth = 16;

// Makes `copy` (absolute; its parent exists) a game folder of the run's own from `original`
// (absolute), its data folders found as the game finds them. What the game writes is copied: data/
// (scores and demos; a demo is written over in place), with a link in it to a file copied as
// that file; a link there to a folder, or a broken one, is left out, since following it could
// leave the folder or loop. The archives, which the game only reads, are linked file by file: a
// rewrite replaces its file through a rename, which replaces the link and never its target.
// Config.inf stays out, so that a run does not depend on the settings last saved. False with
// *why naming what failed and where: a FIFO or device in data/, a bound passed, a read or a write.
bool CopyGameFolder(const std::string& original, const std::string& copy, std::string* why);

// Whether `folder` (existing) lies inside the game folder `original` or one of its data folders,
// wherever they lead: a copy made there would copy itself.
bool LiesInsideGameFolder(const std::string& folder, const std::string& original);
