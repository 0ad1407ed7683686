// The part of runOnTerminal every backend shares: the session opened, the
// program run, and its ways out turned into an exit status. Inline, as it
// calls the backend's own TerminalSession.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"
#include "terminal/terminal.h"

namespace zanto {

// What standard error must say once the session is gone goes to failure.
inline int runSession(const std::function<int(TerminalSession&)>& program, std::string& failure) {
  static constexpr std::string_view kIllegal = "Illegal function call";
  try {
    auto session = TerminalSession::open();
    try {
      return program(*session);
    } catch (const ProgramExit& exit) {
      return exit.status;
    } catch (const IllegalFunctionCall& error) {
      failure = std::string(kIllegal) + " in " + error.what();
      return 255;
    } catch (const std::exception& error) {
      // Left to std::terminate, the message would be written on our screen.
      failure = std::string("zanto-lite: internal error: ") + error.what();
      return kInternalErrorStatus;
    }
  } catch (const TerminalUnavailable& error) {
    failure = std::string("zanto-lite: ") + error.what();
    return 1;
  }
}

}  // namespace zanto
