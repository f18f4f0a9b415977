#pragma once
// The game's application object and its main function.
#include <cstdint>

#include "orlix/app.h"

class VumiApp : public Orlix::GApp {
public:
    VumiApp(void* instance, void* prevInstance, const char* commandLine, int showCommand);
    // Frees the ROP tables, then the application part.
    ~VumiApp() override;

    int32_t classRegistered = 0;
};

// The seed the main function gives the random source: the time in seconds. The headless runner
// puts a fixed one in so that its runs repeat.
extern uint32_t (*g_startSeed)();

// The game from its single-instance check to its shutdown; the exit code of the process.
// The command line is passed along and never read.
int GameMain(void* instance, void* prevInstance, const char* commandLine, int showCommand);
