#pragma once
// Enemy-group counters: living members and frames spent empty, for groups 0 to 255.
#include <cstdint>

class VumiFlagClass {
public:
    static constexpr int32_t kGroups = 256;

    VumiFlagClass() { Reset(); }

    // Every count -1 (unused), every frames-at-zero counter 0.
    void Reset();
    // False for a group outside 0 to 255.
    bool Increment(int32_t group);
    bool Decrement(int32_t group);
    // -1 for an unused group or one outside 0 to 255.
    int32_t GetCount(int32_t group) const;
    int32_t GetClearedFrames(int32_t group) const;
    int32_t* Counts() { return counts; }
    int32_t* ClearedFrames() { return cleared; }
    // Once per frame: every group whose count is exactly 0 counts one more empty frame.
    void Tick();

    int32_t counts[kGroups];
    int32_t cleared[kGroups];
};
