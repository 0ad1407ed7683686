#!/usr/bin/env bash
# Types the worked example at the real prompts of the calculator in a private
# tmux server, reads the table back from the pane, and quits.
# Usage: program_tmux_test.sh PROGRAM EXPECTED_ROWS
set -u
program=$1
expected=$2
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }

work=$(mktemp -d)
socket="zanto-program-$$"
tm() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8

screen() { tm capture-pane -p -t calc; }
wait_for() {
  local deadline=$((SECONDS + 5))
  while ! screen | grep -qF -- "$1"; do
    if ((SECONDS >= deadline)); then
      echo "FAIL: never saw '$1'; the pane shows:"
      screen
      exit 1
    fi
    sleep 0.02
  done
}

tm new-session -d -s calc -x 80 -y 25 \
  "env -i PATH=/usr/bin:/bin HOME=$work TERM=tmux-256color LC_ALL=C.UTF-8 sh -c '$program; echo \"rc=\$?\"; sleep 60'"
wait_for "Identifier...........[Typical Firearm]"
tm send-keys -t calc Enter
wait_for "Ballistic coefficient"
tm send-keys -t calc -l ".5"; tm send-keys -t calc Enter
wait_for "Bullet weight, grains"
tm send-keys -t calc -l "150"; tm send-keys -t calc Enter
wait_for "Standard metro conditions?"
tm send-keys -t calc y
wait_for "Maximum range in yards"
tm send-keys -t calc Enter
wait_for "Muzzle velocity, feet per second"
tm send-keys -t calc -l "2800"; tm send-keys -t calc Enter
wait_for "Next: [C]hange [P]rint [Q]uit"

if ! diff <(screen | head -22 | sed 's/ *$//') <(sed 's/ *$//' "$expected"); then
  echo "FAIL: the table on the pane differs from the worked example"
  exit 1
fi

tm send-keys -t calc q
wait_for "...press any key"
tm send-keys -t calc x
wait_for "rc="
if ! screen | grep -qx "rc=0"; then
  echo "FAIL: Quit did not end with status 0:"
  screen
  exit 1
fi
echo "worked example typed, table read back, Quit gave 0"
