#pragma once
// A file system that refuses what a test needs refused (mode changes, unnamed files, new folders),
// shown to one process: from the call on, the system calls named fail with the error given, as
// such a file system fails them. For a forked child only: it cannot be undone. Needs no privilege
// (a seccomp filter under no_new_privs).
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace vumi_test {

struct RefusedCall {
    long number;       // SYS_...
    int error;         // errno it fails with
    int flagArg = -1;  // when >= 0, refused only where this argument has a bit of `flags`
    uint32_t flags = 0;
};

#if defined(__x86_64__)
constexpr uint32_t kThisArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kThisArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kThisArch = 0;
#endif

// False when the filter cannot be set (a kernel without seccomp, an architecture not known here).
inline bool RefuseCalls(std::initializer_list<RefusedCall> calls) {
    if (kThisArch == 0) return false;
    std::vector<sock_filter> code;
    auto add = [&](uint16_t op, uint32_t k, uint8_t jt = 0, uint8_t jf = 0) {
        code.push_back(sock_filter{op, jt, jf, k});
    };
    add(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch));
    add(BPF_JMP | BPF_JEQ | BPF_K, kThisArch, 1, 0);
    add(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    for (const RefusedCall& call : calls) {
        const bool flagged = call.flagArg >= 0;
        add(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr));
        add(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(call.number), 0, flagged ? 3 : 1);
        if (flagged) {
            // The low word of the argument, where open's flags are.
            add(BPF_LD | BPF_W | BPF_ABS,
                static_cast<uint32_t>(offsetof(seccomp_data, args) + 8 * static_cast<size_t>(call.flagArg)));
            add(BPF_JMP | BPF_JSET | BPF_K, call.flags, 0, 1);
        }
        add(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<uint32_t>(call.error) & SECCOMP_RET_DATA));
    }
    add(BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    sock_fprog program{static_cast<unsigned short>(code.size()), code.data()};
    return prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Mode changes refused, as on a file system that keeps no Unix modes.
inline bool RefuseModeChanges(int error = EPERM) {
#ifndef SYS_fchmodat2
    constexpr long SYS_fchmodat2 = 452;
#endif
    return RefuseCalls({{SYS_fchmod, error},
                        {SYS_fchmodat, error},
                        {SYS_fchmodat2, error}
#ifdef SYS_chmod
                        ,
                        {SYS_chmod, error}
#endif
    });
}

// No unnamed files (O_TMPFILE), as on a file system that has none (vfat, many FUSE and network ones).
inline bool RefuseUnnamedFiles() {
    constexpr uint32_t kTmpFile = 020000000;  // __O_TMPFILE
    return RefuseCalls({{SYS_openat, EOPNOTSUPP, 2, kTmpFile}
#ifdef SYS_open
                        ,
                        {SYS_open, EOPNOTSUPP, 1, kTmpFile}
#endif
    });
}

// No file locks, as on a file system that keeps none, or a view of a folder whose locks another
// view does not see.
inline bool RefuseLocks() {
    return RefuseCalls({{SYS_flock, ENOLCK}});
}

// No new folders, as on a read-only file system.
inline bool RefuseNewFolders(int error = EROFS) {
    return RefuseCalls({{SYS_mkdirat, error}
#ifdef SYS_mkdir
                        ,
                        {SYS_mkdir, error}
#endif
    });
}

}  // namespace vumi_test
