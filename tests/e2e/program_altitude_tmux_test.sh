#!/usr/bin/env bash
# The highest gun altitude typed at the real prompts: 29028 ft is accepted, the
# corrected line says that no coefficient is left, and the three conditions are
# asked again from the temperature.
# Usage: program_altitude_tmux_test.sh PROGRAM
set -u
check=altitude
program=$1
source "$(dirname "$0")/tmux_session.sh"
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
target=calc

# Row R of the pane (1-based), trailing blanks dropped.
pane_row() { screen | sed -n "${1}p" | sed 's/ *$//'; }
expect_row() {
  local got
  got=$(pane_row "$1")
  [[ $got == "$2" ]] || fail "row $1 is '$got', not '$2'"
}

tm new-session -d -s calc -x 80 -y 25 \
  "env -i PATH=/usr/bin:/bin HOME=$work TERM=tmux-256color LC_ALL=C.UTF-8 sh -c '$program; echo \"rc=\$?\"; sleep 60'"
wait_for "Identifier...........[Typical Firearm]" || exit 1
tm send-keys -t calc Enter .5 Enter 150 Enter n Enter 25 Enter 29028 Enter

message="»[ Corrected ballistic coefficient....   none: pressure too high for altitude"
wait_for -x "$message" || exit 1
expect_row 14 "» Gun altitude, feet ± sea level...[0]  29028 feet"
# The message cells are drawn black on light grey (SGR 30 and 47, or reverse video).
sgr=$(tm capture-pane -p -e -t calc | sed -n 15p)
[[ $sgr == *$'\e['*'30'*'47m'*none:* || $sgr == *$'\e[7m'*none:* ]] ||
  fail "the message is not in the message colours: $(printf '%q' "$sgr")"

# A second later the rows are cleared and the temperature is asked again.
wait_for -x "» Temperature, °F ................[60]" || exit 1
for r in 13 14 15; do expect_row $r ""; done
tm send-keys -t calc 80 Enter 29 Enter 5000 Enter
wait_for -x "»[ Corrected ballistic coefficient....  .554 ]" || exit 1
expect_row 12 "» Temperature, °F ................[60]  80° F"
expect_row 14 "» Gun altitude, feet ± sea level...[0]  5000 feet"
expect_row 16 "Maximum range in yards,  1000 or [500]"

tm send-keys -t calc C-c
wait_for -x "rc=0" || exit 1
((failures == 0)) || exit 1
echo "29028 ft accepted, the message shown, the conditions asked again"
