#!/bin/sh
# Runs the Windows console driver in Wine's own console window (wineconsole)
# on an X server without a screen, and shows what it logged. There the
# driver's standard handles are those a console window gives a command
# prompt. Usage: run_in_wineconsole.sh WINE DRIVER ARGS...
# A Wine of its own beside the tests' one: a Wine already running without a
# display (the terminal tests' runs) has no window to give a console.
set -u
if ! command -v xvfb-run >/dev/null; then
  echo "run_in_wineconsole.sh: no xvfb-run (scripts/install-deps windows installs it)"
  exit 1
fi
wine=$1
shift
WINEPREFIX="${WINEPREFIX:-$HOME/.wine}-console-window"
export WINEPREFIX
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  timeout 120 wineboot -i >/dev/null 2>&1 || echo "run_in_wineconsole.sh: wineboot did not make $WINEPREFIX within 120 s"
  timeout 30 wineserver -w || echo "run_in_wineconsole.sh: the wineserver did not end within 30 s"
fi
# Z: is the Unix root in every Wine prefix. The display's number is looked
# for from a random start, so that runs started together rarely race for one.
ZANTO_DRIVER_LOG="Z:$log" timeout 100 xvfb-run -a -n "$(($$ % 500 + 100))" \
  $wine wineconsole "$@" >/dev/null 2>&1 </dev/null
status=$?
[ "$status" -eq 124 ] && echo "run_in_wineconsole.sh: the driver did not end within 100 s"
# The next run must find no Wine left tied to this display.
if ! timeout 30 wineserver -w; then
  echo "run_in_wineconsole.sh: the wineserver did not end within 30 s"
  wineserver -k
fi
cat "$log"
exit "$status"
