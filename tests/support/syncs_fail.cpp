// The seccomp filter of syncs_fail_from_now: a classic BPF program over the
// system call's number. A call of another architecture's numbering (an
// x32 or i386 call on x86-64) is let through unchanged, as the numbers
// below are this build's.
#include "tests/support/syncs_fail.h"

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>

#include <cstddef>

#if defined(__x86_64__)
#define SYNCS_FAIL_ARCH AUDIT_ARCH_X86_64
#elif defined(__aarch64__)
#define SYNCS_FAIL_ARCH AUDIT_ARCH_AARCH64
#elif defined(__i386__)
#define SYNCS_FAIL_ARCH AUDIT_ARCH_I386
#endif

bool syncs_fail_from_now(int err) {
#ifndef SYNCS_FAIL_ARCH
  (void)err;
  return false;
#else
  const unsigned fail = SECCOMP_RET_ERRNO | (unsigned(err) & SECCOMP_RET_DATA);
  // Each matching number jumps to the last-but-one instruction (fail).
  struct sock_filter prog[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYNCS_FAIL_ARCH, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fsync, 5, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_fdatasync, 4, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_syncfs, 3, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_sync_file_range, 2, 0),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_msync, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_RET | BPF_K, fail),
  };
  struct sock_fprog fprog = {static_cast<unsigned short>(sizeof prog / sizeof prog[0]), prog};
  // Without privileges a filter needs no_new_privs; it changes nothing else
  // for a test's child.
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return false;
  return prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &fprog) == 0;
#endif
}
