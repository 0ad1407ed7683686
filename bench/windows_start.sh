#!/usr/bin/env bash
# Start time of zanto-lite.exe under Wine against the Linux binary's: from the
# creation of the process to the title's last row drawn, medians of RUNS
# starts. Under Wine the driver starts the exe on its console and reads the
# console's cells; on Linux bench/start_probe does the same on a terminal.
#   bench/windows_start.sh [BUILD] [WINDOWS_BUILD] [RUNS]   (defaults: build build-windows 30)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
windows=${2:-build-windows}
runs=${3:-30}
cmake --build "$build" --target zanto-lite start_probe >/dev/null
export WINEPREFIX=$(cd "$windows" && pwd)/wine-prefix WINEDEBUG=-all
# A first wineboot takes some 20 s; one that hangs must not hold the run up.
if [ ! -f "$WINEPREFIX/system.reg" ] && ! timeout 300 wineboot -i >/dev/null 2>&1; then
  echo "$(basename "$0"): Wine's prefix $WINEPREFIX was not made within 300 s (wineboot -i)" >&2
  exit 1
fi
cmake --build "$windows" --target zanto-lite console_driver >/dev/null
windows_ms=$(sh tests/terminal/windows/run_on_console.sh /usr/lib/wine/wine64 \
  "$windows/tests/terminal/windows/console_driver.exe" "$windows/zanto-lite.exe" start-time "$runs")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for ((i = 0; i < runs; i++)); do
  env -i PATH=/usr/bin:/bin HOME="$work" TERM=xterm-256color LC_ALL=C.UTF-8 \
    "$build/bench/start_probe" start "$build/zanto-lite" | cut -d' ' -f1 >>"$work/linux"
done
linux_ms=$(sort -n "$work/linux" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "start to title, median of $runs: zanto-lite.exe under Wine $windows_ms ms, Linux $linux_ms ms"
