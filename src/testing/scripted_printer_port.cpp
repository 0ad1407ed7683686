/*
 * Picks each answer by the number of asks so far, a count that grows even when the list is empty.
 */
#include "testing/scripted_printer_port.h"

#include <cstddef>

namespace zanto {

bool ScriptedPrinterPort::isReady(int n) {
  const auto turn = static_cast<std::size_t>(asked++);
  lastPrinter = n;
  if (n != 1) ++askedForOthers;
  if (answers.empty()) return false;
  if (turn < answers.size()) return answers[turn];
  return cycle ? answers[turn % answers.size()] : answers.back();
}

}  // namespace zanto
