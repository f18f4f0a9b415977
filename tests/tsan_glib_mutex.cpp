// GLib's mutexes are futexes, which ThreadSanitizer cannot see: FluidSynth guards its sample cache
// with one, and the workers that decode a compressed font look it up and add to it under that
// mutex, which reads as a race of FluidSynth's own memory calls. In a ThreadSanitizer build the
// suites take GLib's mutex calls here first, tell the sanitizer what each one does and go on to
// GLib's own, so that FluidSynth's memory and string calls stay checked, on our buffers too. Other
// builds get nothing of it.
#if defined(__SANITIZE_THREAD__)
#define VUMI_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VUMI_TSAN 1
#endif
#endif

#if defined(VUMI_TSAN)

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdint>

namespace {

// GLib's own function of that name, the one after ours.
template <typename F>
F Next(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

void Locked(void* mutex) {
    __tsan_mutex_pre_lock(mutex, 0);
    __tsan_mutex_post_lock(mutex, 0, 0);
}

void Unlocked(void* mutex) {
    __tsan_mutex_pre_unlock(mutex, 0);
    __tsan_mutex_post_unlock(mutex, 0);
}

}  // namespace

// GMutex and GCond are passed by address only: their layout is GLib's business.
extern "C" void g_mutex_lock(void* mutex) {
    static const auto real = Next<void (*)(void*)>("g_mutex_lock");
    __tsan_mutex_pre_lock(mutex, 0);
    real(mutex);
    __tsan_mutex_post_lock(mutex, 0, 0);
}

extern "C" int g_mutex_trylock(void* mutex) {
    static const auto real = Next<int (*)(void*)>("g_mutex_trylock");
    __tsan_mutex_pre_lock(mutex, __tsan_mutex_try_lock);
    const int locked = real(mutex);
    __tsan_mutex_post_lock(mutex, __tsan_mutex_try_lock | (locked ? 0 : __tsan_mutex_try_lock_failed), 0);
    return locked;
}

extern "C" void g_mutex_unlock(void* mutex) {
    static const auto real = Next<void (*)(void*)>("g_mutex_unlock");
    __tsan_mutex_pre_unlock(mutex, 0);
    real(mutex);
    __tsan_mutex_post_unlock(mutex, 0);
}

extern "C" void g_mutex_clear(void* mutex) {
    static const auto real = Next<void (*)(void*)>("g_mutex_clear");
    __tsan_mutex_destroy(mutex, 0);
    real(mutex);
}

// A wait lets the mutex go and takes it again inside GLib, whose calls to its own mutex functions
// do not come through here.
extern "C" void g_cond_wait(void* cond, void* mutex) {
    static const auto real = Next<void (*)(void*, void*)>("g_cond_wait");
    Unlocked(mutex);
    real(cond, mutex);
    Locked(mutex);
}

extern "C" int g_cond_wait_until(void* cond, void* mutex, int64_t endTime) {
    static const auto real = Next<int (*)(void*, void*, int64_t)>("g_cond_wait_until");
    Unlocked(mutex);
    const int signalled = real(cond, mutex, endTime);
    Locked(mutex);
    return signalled;
}

#endif
