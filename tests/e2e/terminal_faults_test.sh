#!/usr/bin/env bash
# Faults of the terminal under the whole calculator, in a private tmux server.
# Usage: terminal_faults_test.sh hangup|signals|resize_entry|resize_table|resize_pause|short|dumb PROGRAM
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
*)
  echo "unknown check $check"
  exit 2
  ;;
esac
exit $((failures > 0))
