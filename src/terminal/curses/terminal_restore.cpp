#include "terminal/curses/terminal_restore.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>

namespace zanto {

void UndoSteps::runAll() {
  while (!steps_.empty()) {
    auto undo = std::move(steps_.back());
    steps_.pop_back();
    undo();
  }
}

namespace terminal_signals {
namespace {

volatile sig_atomic_t gResized = 0;
volatile sig_atomic_t gStopAsked = 0;
volatile sig_atomic_t gContinued = 0;
// Counts every continue, so that a stop asked for can tell whether one came after it.
volatile sig_atomic_t gContinues = 0;
volatile sig_atomic_t gContinuesWhenStopAsked = 0;
volatile sig_atomic_t gTerminating = 0;
volatile sig_atomic_t gWoken = 0;  // spares a read of the empty pipe at every key
int gWake[2] = {-1, -1};
// Atomic: a process signal may be handled on any thread that does not block it.
std::atomic<int> gBreakSocket{-1};
static_assert(std::atomic<int>::is_always_lock_free);

// The crash path may only use what was prepared beforehand.
struct CrashRestore {
  volatile sig_atomic_t armed = 0;
  volatile sig_atomic_t shapeChanged = 0;
  termios original{};
  std::array<char, 512> reset{};
  std::size_t resetLength = 0;
  std::array<char, 64> shapeReset{};
  std::size_t shapeResetLength = 0;
};
CrashRestore gCrash;

// A stack overflow leaves no room on the thread's own stack for a handler, so
// the crash handlers run on one of their own.
constexpr std::size_t kCrashStackBytes = 64 * 1024;
std::unique_ptr<char[]> gCrashStack;

// What the kernel does with a signal nobody handles. Every signal not named
// here ends the process, also those without a name (the C library's own 32
// and 33) and whatever a later kernel adds.
enum class DefaultAction { ends, ignores, stops, continues };
DefaultAction defaultActionOf(int sig) {
  switch (sig) {
    case SIGCHLD:
    case SIGURG:
    case SIGWINCH: return DefaultAction::ignores;
    case SIGCONT: return DefaultAction::continues;
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU: return DefaultAction::stops;
    default: return DefaultAction::ends;
  }
}

constexpr std::array kEventSignals = {SIGWINCH, SIGCONT};
// Restored at once in the handler: the program cannot be trusted to reach its
// loop again (a fault, a trap, a refused system call, the processor time spent).
constexpr std::array kCrashSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE,
                                      SIGILL,  SIGTRAP, SIGSYS, SIGXCPU};

void onFlagSignal(int sig) {
  const int savedErrno = errno;
  if (sig == SIGWINCH) {
    gResized = 1;
  } else if (sig == SIGTSTP) {
    gContinuesWhenStopAsked = gContinues;
    gStopAsked = 1;
  } else if (sig == SIGCONT) {
    gContinues = gContinues + 1;
    gContinued = 1;
  } else {
    if (gTerminating == 0) gTerminating = sig;
    // shutdown is async-signal-safe; the socket stays open, so its number
    // cannot be reused meanwhile.
    if (const int socket = gBreakSocket.load(); socket >= 0) ::shutdown(socket, SHUT_RDWR);
  }
  gWoken = 1;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = ::write(gWake[1], &byte, 1);
  errno = savedErrno;
}

// Runs with the default action already back (SA_RESETHAND) and the signal
// unblocked (SA_NODEFER), so raising it again ends the process as it would have.
void onCrashSignal(int sig) {
  if (gCrash.armed) {
    gCrash.armed = 0;
    if (gCrash.shapeChanged) writeOut({gCrash.shapeReset.data(), gCrash.shapeResetLength});
    writeOut({gCrash.reset.data(), gCrash.resetLength});
    ::tcsetattr(STDIN_FILENO, TCSADRAIN, &gCrash.original);
  }
  ::raise(sig);
}

std::size_t copyInto(std::string_view from, char* to, std::size_t room) {
  const std::size_t n = std::min(from.size(), room);
  std::memcpy(to, from.data(), n);
  return n;
}

// Registered before the handlers, so it is undone after they are gone; a
// sanitizer's own alternate stack comes back with the previous one.
void useCrashStack(UndoSteps& undo) {
  const long wanted = ::sysconf(_SC_SIGSTKSZ);
  const std::size_t size =
      std::max(kCrashStackBytes, wanted > 0 ? static_cast<std::size_t>(wanted) : 0);
  gCrashStack = std::make_unique<char[]>(size);
  stack_t stack{};
  stack.ss_sp = gCrashStack.get();
  stack.ss_size = size;
  stack_t previous{};
  if (::sigaltstack(&stack, &previous) != 0) {
    gCrashStack.reset();
    return;
  }
  undo.add([previous] {
    ::sigaltstack(&previous, nullptr);
    gCrashStack.reset();
  });
}

bool isCrashSignal(int sig) {
  return std::find(kCrashSignals.begin(), kCrashSignals.end(), sig) != kCrashSignals.end();
}

// The C library keeps 32 and 33 for its threads and refuses to set them, yet
// their default ends the process like any other. They are set through the
// kernel itself, with the way back from a handler that the library gave a
// signal it did set.
#if defined(__linux__) && (defined(__x86_64__) || defined(__aarch64__) || defined(__i386__))
struct KernelSigaction {
  void (*handler)(int);
  unsigned long flags;
  void (*restorer)();
  unsigned long mask[8 / sizeof(unsigned long)];
};

bool kernelSigaction(int sig, const KernelSigaction* action, KernelSigaction* previous) {
  return ::syscall(SYS_rt_sigaction, sig, action, previous, sizeof(KernelSigaction::mask)) == 0;
}

// template: a signal the library has set to onFlagSignal.
void installReserved(int sig, int templateSignal, UndoSteps& undo) {
  KernelSigaction action{};
  if (!kernelSigaction(templateSignal, nullptr, &action) || action.handler != onFlagSignal) return;
  KernelSigaction previous{};
  // Left alone where the library has put its own handler (after a thread's
  // cancel or a set-user-ID call) or the parent ignored it.
  if (!kernelSigaction(sig, nullptr, &previous) || previous.handler != SIG_DFL) return;
  std::fill(std::begin(action.mask), std::end(action.mask), 0ul);
  if (kernelSigaction(sig, &action, nullptr)) {
    undo.add([sig, previous] { kernelSigaction(sig, &previous, nullptr); });
  }
}

void endReservedBy(int sig) {
  KernelSigaction byDefault{};
  byDefault.handler = SIG_DFL;
  if (!kernelSigaction(sig, &byDefault, nullptr)) return;
  ::syscall(SYS_tgkill, ::getpid(), ::syscall(SYS_gettid), sig);
}
#else
void installReserved(int, int, UndoSteps&) {}
void endReservedBy(int) {}
#endif

}  // namespace

void install(UndoSteps& undo) {
  if (::pipe2(gWake, O_NONBLOCK | O_CLOEXEC) != 0) gWake[0] = gWake[1] = -1;
  undo.add([] {
    for (int& fd : gWake) {
      if (fd >= 0) ::close(fd);
      fd = -1;
    }
  });
  gResized = 0;
  gStopAsked = 0;
  gContinued = 0;
  gTerminating = 0;
  useCrashStack(undo);

  // keepIgnored: what the parent ignored (nohup, a background job) stays so.
  // False where the C library does not let the signal be set.
  auto installOne = [&undo](int sig, void (*handler)(int), int flags, bool keepIgnored) {
    struct sigaction previous {};
    if (::sigaction(sig, nullptr, &previous) != 0) return false;
    if (keepIgnored && previous.sa_handler == SIG_IGN) return true;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    if (::sigaction(sig, &action, nullptr) == 0) {
      undo.add([sig, previous] { ::sigaction(sig, &previous, nullptr); });
    }
    return true;
  };
  for (int sig : kEventSignals) installOne(sig, onFlagSignal, 0, false);
  installOne(SIGTSTP, onFlagSignal, 0, true);
  for (int sig : kCrashSignals) {
    installOne(sig, onCrashSignal, static_cast<int>(SA_RESETHAND | SA_NODEFER | SA_ONSTACK), false);
  }
  for (int sig = 1; sig <= SIGRTMAX; ++sig) {
    if (sig == SIGKILL || isCrashSignal(sig) || defaultActionOf(sig) != DefaultAction::ends)
      continue;
    if (!installOne(sig, onFlagSignal, 0, true)) installReserved(sig, SIGWINCH, undo);
  }
}

int wakeFd() {
  return gWake[0];
}

void drainWake() {
  if (gWoken == 0) return;
  gWoken = 0;
  char buffer[64];
  while (gWake[0] >= 0 && ::read(gWake[0], buffer, sizeof buffer) > 0) {
  }
}

bool takeResize() {
  if (gResized == 0) return false;
  gResized = 0;
  return true;
}

bool takeStop() {
  if (gStopAsked == 0) return false;
  gStopAsked = 0;
  return gContinues == gContinuesWhenStopAsked;
}

bool takeContinue() {
  if (gContinued == 0) return false;
  gContinued = 0;
  return true;
}

int terminatingSignal() {
  return gTerminating;
}

int breakOnEnd(int socket) {
  const int previous = gBreakSocket.exchange(socket);
  // A signal handled before the exchange found the old socket or none.
  if (socket >= 0 && gTerminating != 0) ::shutdown(socket, SHUT_RDWR);
  return previous;
}

namespace {
// The signal's default action, the signal unblocked; what was there before goes
// to previous and previousMask.
bool takeDefault(int sig, struct sigaction* previous, sigset_t* previousMask) {
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  if (::sigaction(sig, &byDefault, previous) != 0) return false;
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  ::pthread_sigmask(SIG_UNBLOCK, &only, previousMask);
  return true;
}
}  // namespace

void stopNow() {
  sigset_t onlyStop;
  sigemptyset(&onlyStop);
  sigaddset(&onlyStop, SIGTSTP);
  sigset_t mask;
  if (::pthread_sigmask(SIG_BLOCK, &onlyStop, &mask) != 0) return;
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  sigemptyset(&byDefault.sa_mask);
  struct sigaction ours {};
  if (::sigaction(SIGTSTP, &byDefault, &ours) == 0) {
    // Held pending, the stop is cancelled by the kernel itself when a continue
    // comes from now on; one that came since the stop was asked is looked for
    // here, and the stop dropped (setting it ignored discards it).
    ::raise(SIGTSTP);
    if (gContinues != gContinuesWhenStopAsked) {
      struct sigaction ignore = byDefault;
      ignore.sa_handler = SIG_IGN;
      ::sigaction(SIGTSTP, &ignore, nullptr);
    }
    ::pthread_sigmask(SIG_UNBLOCK, &onlyStop, nullptr);  // a stop still pending is taken here
    ::sigaction(SIGTSTP, &ours, nullptr);
  }
  ::pthread_sigmask(SIG_SETMASK, &mask, nullptr);
}

void endBy(int sig) {
  struct sigaction previous {};
  sigset_t mask;
  if (takeDefault(sig, &previous, &mask)) ::raise(sig);
  else endReservedBy(sig);
}

void setCrashRestore(const termios& original, std::string_view resetBytes) {
  gCrash.armed = 0;
  gCrash.original = original;
  gCrash.resetLength = copyInto(resetBytes, gCrash.reset.data(), gCrash.reset.size());
  gCrash.armed = 1;
}

void prepareShapeReset(std::string_view bytes) {
  gCrash.shapeResetLength = copyInto(bytes, gCrash.shapeReset.data(), gCrash.shapeReset.size());
}

void setCrashShapeReset(bool changed) {
  gCrash.shapeChanged = changed ? 1 : 0;
}

void clearCrashRestore() {
  gCrash.armed = 0;
}

void writeOut(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace terminal_signals
}  // namespace zanto
