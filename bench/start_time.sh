#!/usr/bin/env bash
# Start time and memory of zanto-lite against the floor of a minimal curses
# program, and the time from the Print key to the job's hand-over on a queue
# with a driver. Medians of RUNS starts each, the two programs taking turns.
#   bench/start_time.sh [BUILD] [RUNS]      (defaults: build 100)
# On a busy machine the median of 30 starts still moves by a tenth of the
# floor from one run to the next; 100 keep it within a few hundredths.
# Goals: start <= 1.2 x the floor, peak resident memory <= 1.5 x the floor.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
runs=${2:-100}
cmake --build "$build" --target zanto-lite start_probe curses_floor >/dev/null
probe=$build/bench/start_probe
work=$(mktemp -d)
cupsd_pid=
cleanup() {
  if [[ -n $cupsd_pid ]]; then kill "$cupsd_pid" 2>/dev/null || true; wait "$cupsd_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home"
run() { env -i PATH=/usr/bin:/bin HOME="$work/home" TERM=xterm-256color LC_ALL=C.UTF-8 "$@"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for ((i = 0; i < runs; i++)); do
  run "$probe" start "$build/zanto-lite" >>"$work/program"
  run "$probe" start "$build/bench/curses_floor" >>"$work/floor"
done
program_ms=$(cut -d' ' -f1 "$work/program" | median)
floor_ms=$(cut -d' ' -f1 "$work/floor" | median)
program_kib=$(cut -d' ' -f2 "$work/program" | median)
floor_kib=$(cut -d' ' -f2 "$work/floor" | median)
awk -v pm="$program_ms" -v fm="$floor_ms" -v pk="$program_kib" -v fk="$floor_kib" -v n="$runs" 'BEGIN {
  printf "exec to title drawn, median of %d: zanto-lite %.2f ms, floor %.2f ms, ratio %.2f (goal <= 1.2)\n", n, pm, fm, pm / fm
  printf "peak resident at the title, median: zanto-lite %.0f KiB, floor %.0f KiB, ratio %.2f (goal <= 1.5)\n", pk, fk, pk / fk
}'

# Print key to hand-over: a private spooler with the Generic PDF Printer
# driver whose device discards the pages, chosen as the user's default queue.
ppd=/usr/share/ppd/cupsfilters/Generic-PDF_Printer-PDF.ppd
if [[ ! -x /usr/sbin/cupsd || ! -r $ppd ]]; then
  echo "print timing skipped: needs cups and cups-filters"
  exit 0
fi
srv=$work/spooler
mkdir -p "$srv"/{spool,tmp,cache,state,log,ppd}
port=$("$probe" port)
cat >"$srv/cupsd.conf" <<CONF
LogLevel warn
Listen 127.0.0.1:$port
Browsing No
DefaultAuthType None
WebInterface No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$srv/cups-files.conf" <<CONF
ServerRoot $srv
RequestRoot $srv/spool
TempDir $srv/tmp
CacheDir $srv/cache
StateDir $srv/state
ErrorLog $srv/log/error_log
AccessLog $srv/log/access_log
PageLog $srv/log/page_log
FileDevice Yes
User lp
Group lp
CONF
chmod 755 "$work" "$srv"
chown root:lp "$srv/tmp" 2>/dev/null && chmod 1770 "$srv/tmp"
/usr/sbin/cupsd -f -c "$srv/cupsd.conf" -s "$srv/cups-files.conf" >"$srv/log/out" 2>&1 &
cupsd_pid=$!
server=localhost:$port
# lpstat -r succeeds whether or not the scheduler runs: its words tell.
for ((i = 0; ; i++)); do
  [[ $(lpstat -h "$server" -r 2>/dev/null) == "scheduler is running" ]] && break
  if ((i == 100)); then
    echo "print timing failed: the private print server did not answer on $server within 5 s" >&2
    cat "$srv/log/out" "$srv/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
  sleep 0.05
done
if ! lpadmin -h "$server" -p pdf -E -v file:///dev/null -P "$ppd" 2>"$work/lpadmin"; then
  echo "print timing failed: the PDF queue was not made: $(cat "$work/lpadmin")" >&2
  exit 1
fi
mkdir -p "$work/home/.cups"
echo "ServerName $server" >"$work/home/.cups/client.conf"
HOME=$work/home lpoptions -h "$server" -d pdf >/dev/null
for ((i = 0; i < runs; i++)); do
  if ! run "$probe" print "$build/zanto-lite" >>"$work/print"; then
    echo "print timing failed: no job handed over; the spooler's log:" >&2
    cat "$srv/log/error_log" >&2 2>/dev/null || true
    exit 1
  fi
done
print_ms=$(cut -d' ' -f1 "$work/print" | median)
printf "Print key to the job handed to the spooler (PDF driver queue), median of %d: %.2f ms\n" "$runs" "$print_ms"
