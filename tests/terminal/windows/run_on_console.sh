#!/bin/sh
# Runs the Windows console driver under Wine on a terminal of its own, which
# gives it a console (Wine has none without one), and shows what it logged.
# Usage: run_on_console.sh WINE DRIVER ARGS...
set -u
log=$(mktemp)
trap 'rm -f "$log"' EXIT
command=$(printf ' %s' "$@")
ZANTO_DRIVER_LOG=$(winepath -w "$log" 2>/dev/null || echo "$log") \
  script -qec "stty cols 80 rows 25; $command" /dev/null >/dev/null 2>&1 </dev/null
status=$?
cat "$log"
exit "$status"
