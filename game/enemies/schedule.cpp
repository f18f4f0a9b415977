#include "game/enemies/schedule.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/services/md5.h"
#include "platform/files.h"
#include "platform/told_once.h"

namespace {

bool IsSpawnLetter(uint8_t c) {
    return c == 'T' || c == 'R' || c == 'N' || c == 'F';
}

bool TakesNumbers(uint8_t c) {
    return IsSpawnLetter(c) || c == 'S' || c == 'E' || c == 's' || c == 'e';
}

bool RealGroup(int32_t g) {
    return g >= 0 && g < VumiEnemyControl::kGroups;
}

// The group's count, or none for a number that names no group.
bool GroupCount(const int32_t* counts, int32_t g, int32_t* count) {
    if (!RealGroup(g)) return false;
    *count = counts[g];
    return true;
}

// Why a schedule could not be read, from the errno its read failed with.
std::string WhyNotRead(int error) {
    switch (error) {
        case ENOENT:
            return "there is no such file";
        case EFBIG:
            return "it is larger than the " + std::to_string(VumiEnemyControl::kLargestFile) +
                   " bytes allowed";
        case EISDIR:
        case EINVAL:
            return "it is no regular file";
        default:
            return std::string("it cannot be read (") + std::strerror(error) + ")";
    }
}

// The whole file, read within the bound; one that cannot be read (or is larger) is logged and
// leaves an empty table. The log names no file, so the file is also told on stderr, once a run:
// a stage played again reads its schedule again.
bool ReadSchedule(VumiEnemyControl& control, const char* path, std::vector<uint8_t>* text) {
    if (plat::ReadFileWithin(path, VumiEnemyControl::kLargestFile, text)) return true;
    const int error = errno;  // the log's open below may change it
    plat::TellOnce(path, std::string("stage schedule: cannot read ") + path + ": " + WhyNotRead(error) +
                             "; the stage plays without its scheduled enemies");
    VumiEnemyControl::LogLoadError(VumiEnemyControl::kLoadFailed);
    control.lineCount = 0;
    control.spawnCount = 0;
    return false;
}

}  // namespace

VumiEnemyControl::VumiEnemyControl() : commands(kMaxLines, ScheduleCommand{}) {}

VumiEnemyControl::~VumiEnemyControl() = default;

int32_t VumiEnemyControl::ParseNumbers(const char* text, int32_t* out) {
    for (int32_t i = 0; i < kMaxNumbers; ++i) out[i] = 0;
    int32_t count = 0;
    bool negative = false;
    // Unsigned arithmetic: an over-long number wraps instead of overflowing.
    uint32_t value = 0;
    auto keep = [&](uint32_t v) {
        if (count < kMaxNumbers) out[count] = static_cast<int32_t>(negative ? 0u - v : v);
        ++count;
    };
    const char* p = text;
    for (const char* comma; (comma = std::strchr(p, ',')) != nullptr; p = comma + 1) {
        value = 0;
        negative = false;
        for (const char* c = p; c < comma; ++c) {
            if (*c == '-') {
                negative = true;
            } else {
                value *= 10;
                if (*c >= '0' && *c <= '9') value += static_cast<uint32_t>(*c - '0');
            }
        }
        keep(value);
    }
    // The last number keeps the sign mark of the one before it.
    value = 0;
    for (const char* c = p; *c; ++c) {
        if (*c >= '0' && *c <= '9') {
            value = value * 10 + static_cast<uint32_t>(*c - '0');
        } else if (*c == '-') {
            negative = true;
        } else {
            break;
        }
    }
    keep(value);
    return count < kMaxNumbers ? count : kMaxNumbers;
}

ScheduleCommand VumiEnemyControl::ParseLine(const char* line) {
    ScheduleCommand c{};
    const auto letter = static_cast<uint8_t>(line[0]);
    if (letter == ';') {
        c.letter = letter;
    } else if (TakesNumbers(letter)) {
        c.letter = letter;
        ParseNumbers(line + 1, c.numbers);
        if (IsSpawnLetter(letter)) ++spawnCount;
    }
    return c;
}

void VumiEnemyControl::ParseText(const char* text, size_t n) {
    spawnCount = 0;
    int32_t lines = 0;
    std::string part;
    size_t i = 0;
    while (i < n && lines < kMaxLines) {
        part.clear();
        // A part ends after its line end or at 254 characters; a CR before the line end is the
        // other systems' line end and not part of the line.
        while (i < n && static_cast<int32_t>(part.size()) < kLinePart) {
            const char c = text[i];
            if (c == '\r' && (i + 1 == n || text[i + 1] == '\n')) {
                ++i;
                continue;
            }
            part.push_back(c);
            ++i;
            if (c == '\n') break;
        }
        commands[lines++] = ParseLine(part.c_str());
    }
    lineCount = lines;
}

bool VumiEnemyControl::Load(const char* path) {
    std::vector<uint8_t> text;
    if (!ReadSchedule(*this, path, &text)) return false;
    ParseText(reinterpret_cast<const char*>(text.data()), text.size());
    return true;
}

bool VumiEnemyControl::LoadWithDigest(const char* path, uint8_t digest[16]) {
    std::vector<uint8_t> text;
    if (!ReadSchedule(*this, path, &text)) return false;
    // One reading for both, so the digest is of the very bytes the table was made from.
    Md5Context md5;
    Md5Init(&md5);
    Md5Update(&md5, text.data(), text.size());
    Md5Final(digest, &md5);
    ParseText(reinterpret_cast<const char*>(text.data()), text.size());
    return true;
}

bool VumiEnemyControl::LogLoadError(const char* text) {
    FILE* f = plat::OpenFile(kErrorLog, "ab");
    if (!f) return false;
    const bool written = std::fwrite(text, 1, std::strlen(text), f) == std::strlen(text);
    return std::fclose(f) == 0 && written;
}

bool VumiEnemyControl::FirstSpawn(EnemyRecord* record, int32_t frame, const int32_t* counts,
                                  const int32_t* cleared) {
    cursor = 0;
    windowStart = windowEnd = -1;
    groupCondition = -1;
    return Scan(record, frame, counts, cleared);
}

bool VumiEnemyControl::NextSpawn(EnemyRecord* record, int32_t frame, const int32_t* counts,
                                 const int32_t* cleared) {
    return Scan(record, frame, counts, cleared);
}

bool VumiEnemyControl::Scan(EnemyRecord* record, int32_t frame, const int32_t* counts,
                            const int32_t* cleared) {
    for (; cursor < lineCount; ++cursor) {
        const ScheduleCommand& c = commands[cursor];
        const int32_t* v = c.numbers;
        switch (c.letter) {
            case 'S':
                windowStart = v[0];
                windowEnd = v[1];
                break;
            case 'E':
                windowStart = windowEnd = -1;
                break;
            case 's':
                groupCondition = RealGroup(v[0]) ? v[0] : kBadGroup;
                break;
            case 'e':
                groupCondition = -1;
                break;
            default:
                break;
        }
        if (windowStart != -1 && (frame < windowStart || frame > windowEnd)) continue;
        if (groupCondition != -1) {
            int32_t count = 0;
            if (!GroupCount(counts, groupCondition, &count) || count > 0) continue;
        }
        int32_t count = 0;
        bool due = false;
        switch (c.letter) {
            case 'T':
                due = frame == v[0];
                break;
            case 'R':
                due = GroupCount(counts, v[0], &count) && count > 0 && frame == v[1];
                break;
            case 'N':
                due = GroupCount(counts, v[0], &count) && count == -1 && frame == v[1];
                break;
            case 'F':
                due = GroupCount(counts, v[0], &count) && count == 0 && cleared[v[0]] == v[1];
                break;
            default:
                break;
        }
        if (!due) continue;
        // The spawn values fill the record in field order from x to angle, past the group.
        const int32_t* s = v + (c.letter == 'T' ? 1 : 2);
        record->x = s[0];
        record->y = s[1];
        record->z = s[2];
        record->vx = s[3];
        record->vy = s[4];
        record->vz = s[5];
        record->ax = s[6];
        record->ay = s[7];
        record->az = s[8];
        record->type = s[9];
        record->hp = s[10];
        record->group = s[11];
        record->state = s[12];
        record->angle = s[13];
        ++cursor;
        return true;
    }
    return false;
}
