// Gives signals 32 and 33 back their default action in a test's process.
// The C library keeps them for its threads and will not set them itself, and
// some parents hand them down ignored (GNU make does), so a test that needs a
// process started as from a user's shell sets them through the kernel.
#pragma once

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zanto {

inline void resetReservedSignals() {
#if defined(__linux__)
  struct {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask[8 / sizeof(unsigned long)];
  } byDefault{};
  byDefault.handler = SIG_DFL;
  for (const int sig : {32, 33})
    ::syscall(SYS_rt_sigaction, sig, &byDefault, nullptr, sizeof byDefault.mask);
#endif
}

}  // namespace zanto
