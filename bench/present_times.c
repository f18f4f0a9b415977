/* LD_PRELOAD shim: logs the time of every SDL_RenderPresent (CLOCK_MONOTONIC, microseconds, one
 * per line, taken when the present returns) to the file named by PRESENT_TIMES_LOG, and its start
 * as "begin <time>" on the line before, so that a late frame can be told from a slow present.
 * Music starts are logged too, as "load <start> <end>" (the mixer opening an Ogg piece, on
 * whichever thread does it) and "play <time>" (an Ogg piece started, or a MIDI piece, which plays
 * through a music hook), so that present_intervals.py can tell whether a gap falls on one.
 *   gcc -shared -fPIC -O2 -o present_times.so bench/present_times.c -ldl -lpthread
 *   PRESENT_TIMES_LOG=times.txt LD_PRELOAD=./present_times.so ./vumi */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

static pthread_once_t g_once = PTHREAD_ONCE_INIT;
static pthread_mutex_t g_lock = PTHREAD_MUTEX_INITIALIZER;
static FILE* g_log = NULL;

static void OpenLog(void) {
    const char* path = getenv("PRESENT_TIMES_LOG");
    if (path) g_log = fopen(path, "w");
}

static long long Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000 + t.tv_nsec / 1000;
}

static void Log(const char* tag, long long a, long long b) {
    pthread_once(&g_once, OpenLog);
    if (!g_log) return;
    pthread_mutex_lock(&g_lock);
    if (!tag) {
        fprintf(g_log, "%lld\n", a);
    } else if (b < 0) {
        fprintf(g_log, "%s %lld\n", tag, a);
    } else {
        fprintf(g_log, "%s %lld %lld\n", tag, a, b);
    }
    fflush(g_log);
    pthread_mutex_unlock(&g_lock);
}

void SDL_RenderPresent(void* renderer) {
    static void (*real)(void*) = NULL;
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    long long start = Now();
    real(renderer);
    long long end = Now();
    Log("begin", start, -1);
    Log(NULL, end, -1);
}

void* Mix_LoadMUSType_RW(void* source, int type, int freeSource) {
    static void* (*real)(void*, int, int) = NULL;
    if (!real) real = (void* (*)(void*, int, int))dlsym(RTLD_NEXT, "Mix_LoadMUSType_RW");
    long long start = Now();
    void* music = real(source, type, freeSource);
    Log("load", start, Now());
    return music;
}

int Mix_PlayMusic(void* music, int loops) {
    static int (*real)(void*, int) = NULL;
    if (!real) real = (int (*)(void*, int))dlsym(RTLD_NEXT, "Mix_PlayMusic");
    int result = real(music, loops);
    Log("play", Now(), -1);
    return result;
}

/* MIDI pieces play through a hook of our own; removing the hook is no start. */
void Mix_HookMusic(void (*mix)(void*, unsigned char*, int), void* arg) {
    static void (*real)(void (*)(void*, unsigned char*, int), void*) = NULL;
    if (!real) real = (void (*)(void (*)(void*, unsigned char*, int), void*))dlsym(RTLD_NEXT, "Mix_HookMusic");
    real(mix, arg);
    if (mix) Log("play", Now(), -1);
}
