/* LD_PRELOAD shim: logs the time of every SDL_RenderPresent (CLOCK_MONOTONIC, microseconds, one
 * per line) to the file named by PRESENT_TIMES_LOG, then presents as usual.
 *   gcc -shared -fPIC -O2 -o present_times.so bench/present_times.c -ldl
 *   PRESENT_TIMES_LOG=times.txt LD_PRELOAD=./present_times.so ./vumi */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*) = NULL;
    static FILE* log = NULL;
    if (!real) {
        real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
        const char* path = getenv("PRESENT_TIMES_LOG");
        if (path) log = fopen(path, "w");
    }
    real(renderer);
    if (log) {
        struct timespec t;
        clock_gettime(CLOCK_MONOTONIC, &t);
        fprintf(log, "%lld\n", (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000);
        fflush(log);
    }
}
