#!/usr/bin/env bash
# Faults of the terminal under the whole calculator, in a private tmux server.
# Usage: terminal_faults_test.sh CHECK PROGRAM, CHECK one of hangup signals
#   ending_signals stop stop_storm stopped_ended resize_entry resize_table resize_pause short dumb
#   noterm print_limit print_links print_stalled
# PROGRAM is terminal_program: the calculator under a watcher that writes its
# pid, then its exit status and processor seconds, to a report file.
set -u
check=$1
program=$(realpath "$2")
source "$(dirname "$0")/tmux_session.sh"
trap 'tm kill-server >/dev/null 2>&1; [[ -n ${pid:-} ]] && kill -9 "$pid" 2>/dev/null; sleep 0.1; rm -rf "$work"' EXIT
target=t
ticks=$(getconf CLK_TCK)

start_shell() {
  tm new-session -d -s t -x 80 -y "${1:-25}" \
    "env -i PATH=/usr/bin:/bin HOME=$work TERM=tmux-256color LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile -i"
  wait_for '$'
  tm send-keys -t t "stty -g > $work/before" Enter
}
# Starts the calculator from the shell; extra arguments go to the watcher.
start_program() { start_command "$program $work/report $*"; }
start_command() {
  rm -f "$work/report"
  tm send-keys -t t "clear; $1; echo \"rc=\$?\"" Enter
  local deadline=$((SECONDS + 5))
  until [[ -s $work/report ]] || ((SECONDS >= deadline)); do sleep 0.02; done
  pid=$(head -1 "$work/report")
}
# The calculator's processor time so far, in seconds.
cpu_of() { awk -v t="$ticks" '{ printf "%.3f", ($14 + $15) / t }' "/proc/$1/stat" 2>/dev/null; }
# Waits up to two seconds for the report's last line: "status cpu-seconds".
wait_report() {
  local deadline=$((SECONDS + 2))
  while [[ $(wc -w <"$work/report") -lt 2 ]]; do
    if ((SECONDS >= deadline)); then
      local a b
      a=$(cpu_of "$pid"); sleep 1; b=$(cpu_of "$pid")
      fail "$1: still running 2 s after; processor seconds in the next second: $(awk "BEGIN { print $b - $a }")"
      kill -9 "$pid" 2>/dev/null
      return 1
    fi
    sleep 0.02
  done
  read -r status cpu <"$work/report"
}
# The terminal as found: no alternate screen, a visible cursor, the same settings.
expect_given_back() {
  [[ $(tm display -p -t t '#{alternate_on} #{cursor_flag}') == "0 1" ]] ||
    fail "$1: alternate screen or hidden cursor left behind"
  tm send-keys -t t "stty -g | cmp -s - $work/before && echo SETTINGS-KEPT-\$((6*7)) || echo SETTINGS-CHANGED" Enter
  wait_for "SETTINGS-KEPT-42" || echo "  ($1)"
}
to_table() {
  tm send-keys -t t Enter .5 Enter 150 Enter y Enter 2800 Enter
  wait_for "Next: [C]hange [P]rint [Q]uit"
}
pane_tty() { tm display -p -t t '#{pane_tty}'; }
# Milliseconds since the epoch.
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# Prints the worked example's table and waits for the Print's message.
print_table() {
  to_table
  tm send-keys -t t p
  wait_for "$1"
}
# Resizes the window many times, through sizes too small to be seen, typing
# the given keys along the way (- for none) at sizes where the screen can be
# seen (the third at 80 x 24), and ends at 80 x 25.
storm() {
  local sizes=(100x30 80x24 120x40 80x25 60x10 81x26 79x24 200x60)
  local keys=("$@") i
  for i in $(seq 0 23); do
    local size=${sizes[$((i % ${#sizes[@]}))]}
    tm resize-window -t t -x "${size%x*}" -y "${size#*x}"
    if ((i % 6 == 5)) && ((${#keys[@]} > 0)); then
      [[ ${keys[0]} != - ]] && tm send-keys -t t "${keys[0]}"
      keys=("${keys[@]:1}")
    fi
    sleep 0.01
  done
  tm resize-window -t t -x 80 -y 25
  settle
}
# Waits until the pane has stopped changing: the last redraw is complete.
settle() {
  local last now deadline=$((SECONDS + 3))
  last=$(screen)
  while ((SECONDS < deadline)); do
    sleep 0.2
    now=$(screen)
    [[ $now == "$last" ]] && return
    last=$now
  done
}
# The pane's rows above the menu row, which a storm must leave as they were.
above_menu() { screen | sed '/^Next: \|^Change: /,$d'; }

case $check in
hangup)
  # The pane goes away under an entry: with the hang-up signal, with it
  # blocked (only the dead input tells), a keyboard that closes alone, and a
  # read that fails with EIO (a background job that may not read the terminal).
  for how in signal block-hup own-input eio; do
    start_shell
    case $how in
      signal) start_program ;;
      block-hup) start_program block-hup ;;
      own-input) start_program own-input "$work/trigger" ;;
      eio) start_command "(trap '' TTIN TTOU; exec $program $work/report) & wait \$!" ;;
    esac
    wait_for "Identifier...........[Typical Firearm]"
    [[ $how == signal || $how == block-hup ]] && tm send-keys -t t Test && wait_for "]  Test"
    before=$(cpu_of "$pid")
    case $how in
      own-input) touch "$work/trigger" ;;
      eio) tm send-keys -t t x ;;
      *) tm kill-session -t t ;;
    esac
    if wait_report "$how"; then
      [[ $status == 129 ]] || fail "$how: status $status, not 129"
      after=$(awk "BEGIN { print $cpu - $before }")
      echo "$how: status $status, processor seconds after the hang-up: $after"
      awk "BEGIN { exit !($after < 0.2) }" || fail "$how: $after processor seconds after the hang-up"
    fi
    if [[ $how == own-input || $how == eio ]]; then
      wait_for "rc=129"
      tm send-keys -t t C-u  # the x that the background read could not take
      expect_given_back "$how"
      tm kill-session -t t
    fi
  done
  ;;
signals)
  # TERM in an entry, INT at the menu (not in an entry), QUIT in a pause.
  for way in "TERM entry" "INT menu" "QUIT pause"; do
    read -r sig where <<<"$way"
    start_shell
    start_program
    wait_for "Identifier...........[Typical Firearm]"
    case $where in
      entry) tm send-keys -t t Te && wait_for "]  Te" ;;
      menu) to_table ;;
      pause) to_table && tm send-keys -t t p && wait_for "* Cannot Print *" ;;
    esac
    kill "-$sig" "$pid"
    want=$((128 + $(kill -l "$sig")))
    wait_for "rc=$want" || echo "  ($sig in the $where)"
    # The last screen stays above the prompt.
    case $where in
      entry) last="]  Te" ;;
      menu) last="Next: [C]hange [P]rint [Q]uit" ;;
      pause) last="* Cannot Print *" ;;
    esac
    screen | grep -qF "$last" || { fail "$sig: the last screen did not stay:"; screen; }
    expect_given_back "$sig in the $where"
    tm kill-session -t t
  done
  ;;
ending_signals)
  # Signals nobody catches by habit, at an entry: each ends the program by
  # itself (128 + the signal) and the terminal is as it was. 32 and 33 have no
  # name: the C library keeps them for itself.
  start_shell
  for sig in USR1 USR2 ALRM PIPE XFSZ VTALRM PROF IO PWR STKFLT RTMIN RTMAX XCPU TRAP SYS 32 33; do
    start_program
    wait_for "Identifier...........[Typical Firearm]" || continue
    tm send-keys -t t Te && wait_for "]  Te"
    kill "-$sig" "$pid"
    if [[ $sig == [0-9]* ]]; then want=$((128 + sig)); else want=$((128 + $(kill -l "$sig"))); fi
    wait_for "rc=$want" || echo "  ($sig)"
    expect_given_back "$sig"
  done
  ;;
stop)
  # Stopped at an entry and continued: stopped alone while the terminal is
  # set to cooked mode and cleared from outside; stopped by SIGTSTP, which
  # gives the terminal back while stopped; stopped with the whole job, so that
  # the shell says so and takes the terminal, then fg. Each time the screen
  # comes back and the entry goes on with the next keys. The keys may also be
  # typed while stopped after the stty or SIGTSTP: the cooked terminal made
  # their Enter a line feed, which is still Enter.
  for how in stop tstp job stop-typed tstp-typed; do
    start_shell
    start_program
    wait_for "Identifier...........[Typical Firearm]" || continue
    tm send-keys -t t Enter && wait_for "Ballistic coefficient" && tm send-keys -t t . && sleep 0.2
    tty=$(pane_tty)
    case $how in
      stop*)
        kill -STOP "$pid"
        sleep 0.2
        stty sane <"$tty"
        printf '\033[H\033[2Jcleared\n' >"$tty"
        wait_for cleared
        [[ $how == *-typed ]] && tm send-keys -t t 5 Enter && sleep 0.2
        kill -CONT "$pid"
        ;;
      tstp*)
        kill -TSTP "$pid"
        sleep 0.3
        [[ $(tm display -p -t t '#{alternate_on} #{cursor_flag}') == "0 1" ]] ||
          fail "$how: the terminal was not given back while stopped"
        stty -g <"$tty" | cmp -s - "$work/before" || fail "$how: the modes were not given back while stopped"
        [[ $how == *-typed ]] && tm send-keys -t t 5 Enter && sleep 0.2
        kill -CONT "$pid"
        ;;
      job)
        kill -STOP -- "-$(awk '{ print $5 }' "/proc/$pid/stat")"
        wait_for "Stopped"
        tm send-keys -t t fg Enter
        ;;
    esac
    # Drawn anew: the entry is back and what was written meanwhile is gone.
    deadline=$((SECONDS + 5))
    until screen | grep -qF "Ballistic coefficient.................  ." &&
      ! screen | grep -qE "cleared|Stopped"; do
      ((SECONDS < deadline)) || { fail "$how: the screen was not drawn anew:"; screen; break; }
      sleep 0.02
    done
    [[ $(tm display -p -t t '#{alternate_on} #{cursor_flag}') == "1 1" ]] ||
      fail "$how: not back on the second screen with the cursor shown"
    [[ $how == *-typed ]] || tm send-keys -t t 5 Enter
    wait_for "Ballistic coefficient.................  .500" || echo "  ($how)"
    tm send-keys -t t C-c
    # The shell went on with its command line when the job stopped: the
    # status comes from the report.
    if wait_report "$how"; then
      [[ $status == 0 ]] || fail "$how: status $status after Ctrl-C, not 0"
    fi
    [[ $how == job ]] || wait_for "rc=0" || echo "  ($how)"
    expect_given_back "$how"
    tm kill-session -t t
  done
  ;;
stop_storm)
  # 1000 stop and continue pairs at an entry, the continue 0 to 1 ms after the
  # stop, while keys are typed: the program ends up running, not stopped, and
  # the entry has every key. Without the shell's job control, which would
  # take the terminal at each stop that is really taken.
  start_shell
  start_command "set +m; $program $work/report"
  wait_for "Identifier...........[Typical Firearm]"
  "$(dirname "$program")/signal_storm" "$pid" 1000 &
  storm_pid=$!
  typed=StormKeys1
  for ((i = 0; i < ${#typed}; ++i)); do
    tm send-keys -t t -l "${typed:i:1}"
    sleep 0.1
  done
  wait "$storm_pid" || fail "the storm left the program stopped, or could not signal it"
  sleep 0.5
  state=$(awk '{ print $3 }' "/proc/$pid/stat")
  [[ $state != T ]] || { fail "left stopped after the storm"; kill -CONT "$pid"; }
  wait_for "]  $typed" || echo "  (keys typed during the storm)"
  tm send-keys -t t C-c
  if wait_report storm; then
    [[ $status == 0 ]] || fail "status $status after Ctrl-C, not 0"
  fi
  wait_for "rc=0"
  expect_given_back storm
  ;;
stopped_ended)
  # A stopped job that the shell's kill ends (the signal, then a continue),
  # continued in the background: it ends at once, draws nothing over the
  # shell's screen, leaves the modes to the shell, and gives back the second
  # screen and the cursor where the stop left them. Stopped by SIGTSTP first,
  # so the program gave the terminal back before the shell took it; or stopped
  # with SIGSTOP, which leaves all of it to the end. Then a stop that comes
  # with the ending signal is not obeyed, and a program started in the
  # background can be ended by the shell's kill before its fg.
  for how in tstp stop; do
    start_shell
    start_program
    wait_for "Identifier...........[Typical Firearm]" || continue
    tm send-keys -t t Test && wait_for "]  Test"
    job=$(awk '{ print $5 }' "/proc/$pid/stat")
    if [[ $how == tstp ]]; then
      kill -TSTP "$pid"
      deadline=$((SECONDS + 5))
      until [[ $(tm display -p -t t '#{alternate_on}') == 0 ]] || ((SECONDS >= deadline)); do sleep 0.02; done
    fi
    kill -STOP -- "-$job"
    wait_for "Stopped"
    # The shell's kill, but the signal to the program alone: the watcher reports.
    kill -TERM "$pid"
    kill -CONT -- "-$job"
    if wait_report "$how"; then
      [[ $status == 143 ]] || fail "$how: status $status, not 143"
    fi
    screen | grep -qF "]  Test" && fail "$how: the program's screen was drawn over the shell's"
    expect_given_back "$how"
    tm kill-session -t t
  done
  # SIGTERM and right after it SIGTSTP, both caught before the program acts
  # on either: it ends, as a program that SIGTERM ends at once would.
  start_shell
  start_program
  wait_for "Identifier...........[Typical Firearm]"
  kill -TERM "$pid"
  kill -TSTP "$pid"
  if wait_report "both"; then
    [[ $status == 143 ]] || fail "both: status $status, not 143"
  fi
  wait_for "rc=143"
  expect_given_back "both"
  tm kill-session -t t
  # Started in the background, where it waits stopped for the terminal: the
  # shell's kill ends it; fg starts it.
  for how in kill fg; do
    start_shell
    start_command "$program $work/report & :"
    deadline=$((SECONDS + 5))
    until [[ $(awk '{ print $3 }' "/proc/$pid/stat" 2>/dev/null) == T ]] || ((SECONDS >= deadline)); do
      sleep 0.02
    done
    if [[ $how == kill ]]; then
      kill -TERM "$pid"
      kill -CONT "$pid"
      if wait_report "background"; then
        [[ $status == 143 ]] || fail "background: status $status, not 143"
      fi
    else
      # The watcher runs on, so the shell sees no stop and sends no continue:
      # that is sent once the job has the terminal.
      tm send-keys -t t fg Enter
      deadline=$((SECONDS + 5))
      until [[ $(awk '{ print $5 == $8 }' "/proc/$pid/stat") == 1 ]] || ((SECONDS >= deadline)); do
        sleep 0.02
      done
      kill -CONT "$pid"
      wait_for "Identifier...........[Typical Firearm]" && tm send-keys -t t C-c
      wait_report "background, then fg"
    fi
    expect_given_back "background, $how"
    tm kill-session -t t
  done
  ;;
print_limit)
  # Under a file-size limit the stand-in file takes the first 1024 bytes; the
  # Print fails and the program goes on. The file is new: mode 0644 less the umask.
  start_shell
  start_command "(ulimit -f 1; umask 027; exec $program $work/report printer $work/printed.txt)"
  print_table "* Print Failed *"
  wait_for "Next: [C]hange [P]rint [Q]uit"
  kill -0 "$pid" 2>/dev/null || fail "the program ended at the file-size limit"
  [[ $(stat -c %s "$work/printed.txt") == 1024 ]] || fail "printed $(stat -c %s "$work/printed.txt") bytes, not 1024"
  [[ $(stat -c %a "$work/printed.txt") == 640 ]] || fail "the new file has mode $(stat -c %a "$work/printed.txt")"
  tm send-keys -t t q
  wait_for "...press any key"
  tm send-keys -t t x
  wait_for "rc=0"
  expect_given_back "file-size limit"
  ;;
print_links)
  # The stand-in path is a link: to someone's file it is refused and the
  # file stays as it was; to a terminal of the test's own (a character
  # device, as udev links a printer) the table is printed there.
  start_shell
  echo precious >"$work/victim"
  ln -s "$work/victim" "$work/printed.txt"
  start_program printer "$work/printed.txt"
  print_table "* Cannot Print *"
  [[ $(cat "$work/victim") == precious ]] || fail "the file behind the link was changed"
  kill -TERM "$pid"
  wait_for "rc=143"
  tm new-window -d -t t: -n paper "exec sleep 60"
  sleep 0.2
  rm "$work/printed.txt"
  ln -s "$(tm display -p -t t:paper '#{pane_tty}')" "$work/printed.txt"
  start_program printer "$work/printed.txt"
  to_table
  tm send-keys -t t p
  target=t:paper wait_for "Tj   0.00   2.51   3.85   3.94" ||
    fail "the table did not reach the terminal behind the link"
  sleep 0.2
  screen | grep -qF "* Print Failed *" && fail "the print through the link failed"
  kill -TERM "$pid"
  wait_for "rc=143"
  expect_given_back "links"
  ;;
print_stalled)
  # The printer (a FIFO nobody reads, nearly full) stops taking bytes in the
  # middle of the table: SIGTERM (after a stop and continue), a hang-up and,
  # with SIGHUP blocked, the terminal's end each end the program at once, not
  # after the byte's wait.
  for how in TERM hangup block-hup; do
    start_shell
    rm -f "$work/fifo" && mkfifo "$work/fifo" && exec 3<>"$work/fifo"
    head -c $((65536 - 200)) /dev/zero >&3
    extra=()
    [[ $how == block-hup ]] && extra=(block-hup)
    start_program "${extra[@]}" printer "$work/fifo"
    print_table "* Printing *"
    sleep 0.3
    kill -0 "$pid" 2>/dev/null || fail "$how: the print did not stall"
    if [[ $how == TERM ]]; then
      # A stop while the printer holds the table is answered too.
      kill -TSTP "$pid"
      sleep 0.3
      [[ $(tm display -p -t t '#{alternate_on}') == 0 ]] || fail "a stop while printing kept the terminal"
      kill -CONT "$pid"
      wait_for "* Printing *"
    fi
    t0=$(now_ms)
    case $how in
      TERM) kill -TERM "$pid" ;;
      *) tm kill-session -t t ;;
    esac
    if wait_report "$how"; then
      took=$(($(now_ms) - t0))
      want=$([[ $how == TERM ]] && echo 143 || echo 129)
      [[ $status == "$want" ]] || fail "$how: status $status, not $want"
      echo "$how during a stalled print: ended after $took ms"
      ((took < 500)) || fail "$how: ended $took ms after, not within 500"
    fi
    if [[ $how == TERM ]]; then
      wait_for "rc=143"
      expect_given_back "TERM while printing"
      tm kill-session -t t
    fi
    exec 3<&-
  done
  ;;
resize_entry)
  start_shell
  start_program
  wait_for "Identifier...........[Typical Firearm]"
  tm send-keys -t t Test
  wait_for "]  Test"
  before=$(screen)
  storm L o a d
  wait_for "]  TestLoad"
  [[ $(screen) == "${before/]  Test/]  TestLoad}" ]] || { fail "the screen differs after the storm:"; screen; }
  tm send-keys -t t Enter .5 Enter
  wait_for "Ballistic coefficient.................  .500"
  ;;
resize_table)
  start_shell
  start_program
  to_table
  before=$(screen)
  table=$(above_menu)
  storm c
  wait_for "Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]"
  [[ $(above_menu) == "$table" ]] || { fail "the table differs after the storm:"; screen; }
  tm send-keys -t t Escape
  wait_for "Next: [C]hange [P]rint [Q]uit"
  sleep 0.1
  [[ $(screen) == "$before" ]] || { fail "the screen differs after the storm:"; screen; }
  ;;
resize_pause)
  start_shell
  start_program
  to_table
  table=$(above_menu)
  tm send-keys -t t p
  wait_for "* Cannot Print *"
  storm - - c  # within the two seconds of the message, while too small
  wait_for "Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]"
  [[ $(above_menu) == "$table" ]] || { fail "the table differs after the storm:"; screen; }
  ;;
short)
  # One column short: the message, keys typed unseen are dropped; Ctrl-C leaves.
  start_shell 24
  tm resize-window -t t -x 79 -y 24
  start_program
  wait_for "The screen is too small: it needs 80 x 24, it is 79 x 24."
  tm send-keys -t t Abc  # dropped 250 ms after they came, unseen
  sleep 0.4
  screen | grep -qF "Identifier" && fail "the program drew on a terminal too small for it"
  tm resize-window -t t -x 80 -y 24
  wait_for "Identifier...........[Typical Firearm]"
  sleep 0.2
  screen | grep -qF "Abc" && fail "keys typed while the screen was too small were replayed"
  screen | grep -qF "too small" && fail "the size message stayed"
  tm send-keys -t t Enter .5 Enter
  wait_for "Ballistic coefficient.................  .500"
  tm resize-window -t t -x 60 -y 20
  wait_for "it needs 80 x 24, it is 60 x 20."
  tm send-keys -t t C-c
  if wait_report "Ctrl-C while too small"; then
    [[ $status == 130 ]] || fail "Ctrl-C while too small: status $status, not 130"
  fi
  wait_for "rc=130"
  expect_given_back "Ctrl-C while too small"
  ;;
dumb)
  # A terminal that cannot place the cursor is refused like an unknown one.
  start_shell
  tm send-keys -t t "clear; TERM=dumb $program; echo \"rc=\$?\"" Enter
  wait_for "zanto-lite: cannot use the terminal type 'dumb'"
  wait_for "rc=1"
  expect_given_back "dumb"
  ;;
noterm)
  # Without TERM the refusal says so, and the terminal is left alone.
  start_shell
  tm send-keys -t t "clear; env -u TERM $program; echo \"rc=\$?\"" Enter
  wait_for "zanto-lite: TERM is not set"
  wait_for "rc=1"
  expect_given_back "noterm"
  ;;
*)
  echo "unknown check $check"
  exit 2
  ;;
esac
exit $((failures > 0))
