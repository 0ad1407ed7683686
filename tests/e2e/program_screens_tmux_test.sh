#!/usr/bin/env bash
# The calculator as a user's terminal shows it, in a private tmux server:
#   alt     Alt keys: ignored by a menu, refused with a beep by an entry.
# Usage: program_screens_tmux_test.sh alt PROGRAM EXPECTED_ROWS
set -u
check=$1
program=$(realpath "$2")
expected=$3
source "$(dirname "$0")/tmux_session.sh"
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
target=t

# A shell at the size and terminal type given, then the calculator from it.
start() {
  tm new-session -d -s t -x "$1" -y "$2" \
    "env -i PATH=/usr/bin:/bin HOME=$work TERM=${3:-tmux-256color} LC_ALL=C.UTF-8 PS1='$ ' bash --norc --noprofile -i"
  wait_for '$' || exit 1
  tm send-keys -t t "stty -g > $work/before" Enter
  tm send-keys -t t "clear; $program; echo \"rc=\$?\"" Enter
}
next_menu="Next: [C]hange [P]rint [Q]uit"

case $check in
alt)
  target=t:0
  start 80 25
  # A second window is the one shown, so that a bell in the calculator's window flags it.
  tm new-window -d -t t:1 "sleep 60"
  tm select-window -t t:1
  wait_for -x "Identifier...........[Typical Firearm]" || exit 1
  tm send-keys -t t:0 -l Lo
  wait_for "]  Lo" || exit 1
  [[ $(tm display -p -t t:0 '#{window_bell_flag}') == 0 ]] || fail "a bell before Alt-X"
  sleep 0.2  # an Alt key is one only when it comes while the program waits
  tm send-keys -t t:0 M-x
  sleep 0.3
  [[ $(tm display -p -t t:0 '#{window_bell_flag}') == 1 ]] || fail "Alt-X at an entry did not beep"
  [[ $(tm capture-pane -p -t t:0 | sed -n 8p | sed 's/ *$//') == "Identifier...........[Typical Firearm]  Lo" ]] ||
    fail "Alt-X changed the entry: $(tm capture-pane -p -t t:0 | sed -n 8p)"
  tm select-window -t t:0
  tm send-keys -t t:0 -l ad; tm send-keys -t t:0 Enter .5 Enter 150 Enter y Enter 2800 Enter
  wait_for -x "$next_menu" || exit 1
  wait_for "LOAD" || exit 1
  sleep 0.2
  tm send-keys -t t:0 M-q
  sleep 0.3
  screen | grep -qF "press any key" && fail "Alt-Q at the Next menu quit"
  screen | grep -qxF "$next_menu" || { fail "Alt-Q left the Next menu:"; screen; }
  tm send-keys -t t:0 q x
  wait_for -x "rc=0" || exit 1
  ;;
*)
  echo "unknown check $check"
  exit 2
  ;;
esac
exit $((failures > 0))
