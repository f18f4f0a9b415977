// The game's end writes its settings over a file that the settings program may have saved while
// the game ran: what the player saved there is kept, and only the game's own changes go over it.
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "settings/config.h"

#ifndef VUMI_CONFIG_TOOL

namespace {

// Values that a difficulty brings: they change with it, never alone.
bool IsBalanceValue(const char* name) {
    for (const char* balance : {"DAMAGE", "MALTHENWAVE", "CUBE", "NETDOWN"})
        if (std::strcmp(name, balance) == 0) return true;
    return false;
}

}  // namespace

std::vector<int> VumiConfig::ChangedItems() const {
    // Items are only ever updated in place or added after the others, so an item's place names
    // the one it was at the start.
    const auto changed = [this](int i) {
        return i >= static_cast<int>(held.size()) || held[i].name != items[i].name ||
               held[i].value != items[i].value;
    };
    bool difficulty = false;
    for (int i = 0; i < itemCount; ++i)
        if (std::strcmp(items[i].name, "DIFFICULT") == 0 && changed(i)) difficulty = true;
    std::vector<int> result;
    for (int i = 0; i < itemCount; ++i)
        if (IsBalanceValue(items[i].name) ? difficulty : changed(i)) result.push_back(i);
    return result;
}

bool VumiConfig::WriteBack(const char* path) {
    // A settings file that is there but could not be read stays as it is: the defaults the game
    // ran with must not replace the user's settings.
    if (fileUnreadable) return true;
    VumiInf now;
    const bool there = now.Read(path);
    if (now.fileUnreadable) return true;
    if ((there ? std::optional<std::string>(now.Text()) : std::nullopt) == readText) return Write(path);
    const std::vector<int> changed = ChangedItems();
    if (changed.empty()) return true;
    for (int i : changed) now.SetString(items[i].name, items[i].value);
    now.abandonWrite = abandonWrite;
    if (now.Write(path)) return true;
    std::memcpy(errorText, now.errorText, sizeof errorText);
    return false;
}

#endif
