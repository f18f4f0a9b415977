/*
 * Increment takes a group from unused (-1) to 1, Decrement brings it down to 0, and Tick then
 * counts frames for it until Increment raises it again.
 */
#include "game/services/flag_class.h"

namespace {
bool InRange(int32_t group) {
    return group >= 0 && group < VumiFlagClass::kGroups;
}
}  // namespace

void VumiFlagClass::Reset() {
    for (int i = 0; i < kGroups; ++i) {
        counts[i] = -1;
        cleared[i] = 0;
    }
}

bool VumiFlagClass::Increment(int32_t group) {
    if (!InRange(group)) return false;
    counts[group] = counts[group] == -1 ? 1 : counts[group] + 1;
    return true;
}

bool VumiFlagClass::Decrement(int32_t group) {
    if (!InRange(group)) return false;
    // Stops at 0 and leaves an unused group at -1.
    if (counts[group] >= 1) --counts[group];
    return true;
}

int32_t VumiFlagClass::GetCount(int32_t group) const {
    return InRange(group) ? counts[group] : -1;
}

// No caller passes a group outside the table; such a group has never been empty.
int32_t VumiFlagClass::GetClearedFrames(int32_t group) const {
    return InRange(group) ? cleared[group] : 0;
}

void VumiFlagClass::Tick() {
    for (int i = 0; i < kGroups; ++i) {
        // Increment does not reset this tally, so separate empty spells add up.
        if (counts[i] == 0) ++cleared[i];
    }
}
