#pragma once
// One line a scene or a boss queues on the console, as its line tables hold them.
#include <cstdint>

struct ConsoleText {
    const char* text;
    int32_t hold;  // frames the typed line keeps the console busy; negative: shown whole at once
};
