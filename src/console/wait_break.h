// Lets a long wait outside the terminal (the printer's) end as soon as the
// session must end, rather than when the wait runs out.
#pragma once

#include <functional>

namespace zanto {

// The wait also watches wakeFd (readable when a signal came) and terminalFd
// (hung up when the terminal has gone); whenever one of them or a signal wakes
// it, it asks giveUp, which deals meanwhile with what the session must (a stop,
// a resize) and says whether the session is ending. Negative descriptors and
// an empty giveUp: nothing breaks the wait.
//
// A wait inside a library that neither sees those descriptors nor asks back
// in time ends when the socket it waits on is shut down: breakOnEnd registers
// that socket (-1: none) for the signals that end the session to shut down,
// and returns the one registered before. Null: no socket is registered.
struct WaitBreak {
  int wakeFd = -1;
  int terminalFd = -1;
  std::function<bool()> giveUp;
  int (*breakOnEnd)(int socket) = nullptr;
};

}  // namespace zanto
