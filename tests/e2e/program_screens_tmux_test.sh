#!/usr/bin/env bash
# The calculator as a user's terminal shows it, in a private tmux server:
#   rows24  every screen in an 80 x 24 window, the worked example read back;
#   small   70 x 20 under TERM=xterm (8 colours): the size message, Ctrl-C;
#   small_tmux  80 x 23 inside tmux: the message names the status line;
#   last    the last screen after *Break*: complete, its rows black to column 80;
#   linux   TERM=linux: *Break* at a Zero entry on row 25 keeps that row;
#   acs     LC_ALL=C: the degree sign from the line-drawing set, also kept;
#   typeahead  the worked example typed before the program starts;
#   break_typeahead  Ctrl-C after twenty refused entries ends the program at
#           once, not after their second each;
#   esc_tmux, esc_screen  Esc typed at human speed through tmux (500 ms escape
#           time) and GNU screen (300 ms), which send Esc and the next key together.
# Usage: program_screens_tmux_test.sh CHECK PROGRAM EXPECTED_ROWS SCREEN_TEXTS
set -u
check=$1
program=$(realpath "$2")
expected=$3
title_footer=$("$4" title) && restart_footer=$("$4" restart) ||
  { echo "FAIL: $4 did not give the footers"; exit 1; }
# A footer as the pane shows it: the program starts it at column 40 - length / 2.
centred() { printf '%*s%s' $((39 - ${#1} / 2)) '' "$1"; }
source "$(dirname "$0")/tmux_session.sh"
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
target=t

# A shell at the size, terminal type and locale given, then the calculator
# from it (after $before_program, if set). $shell_env adds to the environment.
start() {
  tm new-session -d -s t -x "$1" -y "$2" \
    "env -i PATH=/usr/bin:/bin HOME=$work TERM=${3:-tmux-256color} LC_ALL=${4:-C.UTF-8} ${shell_env:-} PS1='$ ' bash --norc --noprofile -i"
  wait_for '$' || exit 1
  tm send-keys -t t "stty -g > $work/before" Enter
  tm send-keys -t t "clear; ${before_program:-}$program; echo \"rc=\$?\"" Enter
}
# Row R of the pane (1-based), trailing blanks dropped.
pane_row() { screen | sed -n "${1}p" | sed 's/ *$//'; }
expect_row() {
  local got
  got=$(pane_row "$1")
  [[ $got == "$2" ]] || fail "${3:-}: pane row $1 is '$got', not '$2'"
}
# The terminal as found: no alternate screen, a visible cursor, the same settings.
expect_given_back() {
  [[ $(tm display -p -t t '#{alternate_on} #{cursor_flag}') == "0 1" ]] ||
    fail "$1: alternate screen or hidden cursor left behind"
  tm send-keys -t t "stty -g | cmp -s - $work/before && echo SETTINGS-KEPT-\$((6*7)) || echo SETTINGS-CHANGED" Enter
  wait_for "SETTINGS-KEPT-42" || echo "  ($1)"
}
# The last row of text on the pane and the row below it, where the shell
# said the status.
last_text_and_prompt() { screen | grep -B1 -x "rc=[0-9]*" | tail -2; }
next_menu="Next: [C]hange [P]rint [Q]uit"
change_menu="Change: [M]etro [R]ange [Z]ero re[S]tart [ESC]"
# At the identifier: keep it, type coefficient and weight, standard air, the
# range (empty: the default) and the velocity, waiting for each prompt.
type_load() {
  tm send-keys -t t Enter; tm send-keys -t t -l "$1"; tm send-keys -t t Enter
  tm send-keys -t t -l "$2"; tm send-keys -t t Enter
  wait_for "Standard metro conditions?" || exit 1
  tm send-keys -t t y
  wait_for "Maximum range in yards" || exit 1
  [[ -z $3 ]] || tm send-keys -t t -l "$3"
  tm send-keys -t t Enter
  wait_for "Muzzle velocity, feet per second" || exit 1
  tm send-keys -t t -l "$4"; tm send-keys -t t Enter
  wait_for -x "$next_menu" || exit 1
}

case $check in
rows24)
  start 80 24
  # Title screen: its note on row 25 shows, so the top rule (row 1) gives way.
  wait_for -x "Identifier...........[Typical Firearm]" || exit 1
  expect_row 7 "Identifier...........[Typical Firearm]" title
  expect_row 24 "$(centred "$title_footer")" title
  type_load .5 150 "" 2800
  # The worked example: no extra line, the menu on row 23, rows 1 to 24 shown.
  diff <(screen | head -22 | sed 's/ *$//') <(sed 's/ *$//' "$expected") ||
    fail "the table on the 80 x 24 pane differs from the worked example"
  expect_row 23 "$next_menu" "worked example"
  # Change and Zero on row 23.
  tm send-keys -t t c
  wait_for -x "$change_menu" || exit 1
  tm send-keys -t t z
  wait_for "Zero @" || exit 1
  [[ $(pane_row 23) == *"Zero @"* ]] || fail "Zero entry: pane row 23 is '$(pane_row 23)'"
  tm send-keys -t t -l 300; tm send-keys -t t Enter
  wait_for -x "$next_menu" || exit 1
  [[ $(pane_row 21) == "Tj"*"0.00"*"0.00"* ]] || fail "Zero at 300: pane row 21 is '$(pane_row 21)'"
  # The window grows to 25 rows: the whole screen, row 25 blank.
  tm resize-window -t t -x 80 -y 25
  sleep 0.3
  expect_row 1 "        TYPICAL FIREARM" "grown to 25 rows"
  expect_row 23 "$next_menu" "grown to 25 rows"
  tm resize-window -t t -x 80 -y 24
  # Restart: its note on row 25 shows, as on the title screen.
  tm send-keys -t t c
  wait_for -x "$change_menu" && tm send-keys -t t s
  wait_for -x "Identifier...........[Typical Firearm]" || exit 1
  expect_row 24 "$(centred "$restart_footer")" restart
  # Two extra lines (two rows whose time wraps): the menu on row 25, rows 2 to 25 shown.
  type_load .06 20 1000 2000
  expect_row 24 "$next_menu" "two extra lines"
  [[ $(pane_row 1) == "        Ballistic coefficient .060,"* ]] ||
    fail "two extra lines: pane row 1 is '$(pane_row 1)'"
  # The Zero entry on row 25, with a refusal beside the menu after it.
  tm send-keys -t t c
  wait_for -x "$change_menu" && tm send-keys -t t z
  wait_for "Zero @" || exit 1
  [[ $(pane_row 24) == *"Zero @"* ]] || fail "Zero entry on row 25: pane row 24 is '$(pane_row 24)'"
  tm send-keys -t t -l 550; tm send-keys -t t Enter
  wait_for "Use listed Rg" || exit 1
  [[ $(pane_row 24) == "$change_menu"*"Use listed Rg"* ]] ||
    fail "refusal: pane row 24 is '$(pane_row 24)'"
  # Three or more extra lines scroll the table; the menu stays on row 25.
  tm send-keys -t t s
  wait_for -x "Identifier...........[Typical Firearm]" || exit 1
  type_load .05 20 1000 500
  expect_row 24 "$next_menu" "three or more extra lines"
  expect_row 23 "$(printf '=%.0s' {1..80})" "three or more extra lines"
  # Metro re-entry: rows 1 to 24, the heading on row 3.
  tm send-keys -t t c
  wait_for -x "$change_menu" && tm send-keys -t t m
  wait_for "Input New Metro Information" || exit 1
  expect_row 3 "Input New Metro Information" "metro re-entry"
  tm send-keys -t t Enter Enter Enter
  wait_for -x "$next_menu" || exit 1
  # Quit: the exit screen, then the last screen above the prompt.
  tm send-keys -t t q
  wait_for -x "...press any key" || exit 1
  expect_row 2 "│  Thanks for trying ZANTO LITE!   │" "exit screen"
  tm send-keys -t t x
  wait_for -x "rc=0" || exit 1
  # Quit clears the screen and ends: a blank pane, the shell's status on row 1.
  [[ $(screen | sed 's/ *$//' | grep -v '^$' | head -2) == $'rc=0\n$' && $(pane_row 1) == "rc=0" ]] ||
    { fail "Quit did not leave a blank screen with the prompt at the top:"; screen; }
  expect_given_back quit
  ;;
small)
  start 70 20 xterm
  wait_for "The screen is too small: it needs 80 x 24, it is 70 x 20." || exit 1
  wait_for "Ctrl-C leaves the program." || exit 1
  # Eight colours: 64 pairs make pair 0 black on black, so the message must
  # name colours that differ (or none at all, the terminal's own).
  sgr=$(tm capture-pane -p -e -t t | grep -m1 "too small")
  fg=$(grep -o $'\e\\[3[0-9]m' <<<"${sgr%%The screen*}" | tail -1)
  bg=$(grep -o $'\e\\[4[0-9]m' <<<"${sgr%%The screen*}" | tail -1)
  [[ ${fg:3:1} != "${bg:3:1}" || -z $fg ]] ||
    fail "the message is drawn in one colour on itself: $(printf %q "$sgr")"
  [[ $fg != $'\e[30m' ]] || fail "the message is black: $(printf %q "$sgr")"
  tm send-keys -t t C-c
  wait_for -x "rc=130" || exit 1
  expect_given_back "Ctrl-C while too small"
  ;;
last)
  # *Break* at the identifier: the entry with *Break* stays, the prompt below.
  start 80 25
  wait_for -x "Identifier...........[Typical Firearm]" || exit 1
  tm send-keys -t t -l Te; tm send-keys -t t C-c
  wait_for -x "rc=0" || exit 1
  # The whole screen stays: the entry on row 8 down to the note on row 25.
  screen | grep -qxF "Identifier...........[Typical Firearm]  Te*Break*" &&
    [[ $(last_text_and_prompt) == *"$title_footer"$'\nrc=0' ]] ||
    { fail "*Break* did not stay above the prompt:"; screen; }
  # Its blanks are drawn too, black to column 80, so that a light terminal
  # shows the rows as the program did (-N keeps the blanks at the row's end).
  kept=$(tm capture-pane -p -e -N -t t | grep -F "Te*Break*")
  [[ $(sed $'s/\e\\[[0-9;]*m//g' <<<"$kept" | wc -L) == 80 &&
    $(grep -o $'\e\\[4[0-9]m' <<<"$kept" | tail -1) == $'\e[40m' ]] ||
    fail "the kept row is not black to column 80: $(cat -v <<<"$kept")"
  expect_given_back "*Break*"
  # *Break* at the Zero entry: the table, its colours and the entry stay.
  tm send-keys -t t "clear; $program; echo \"rc=\$?\"" Enter
  wait_for -x "Identifier...........[Typical Firearm]" || exit 1
  tm send-keys -t t Enter .5 Enter 150 Enter y Enter 2800 Enter
  wait_for -x "$next_menu" || exit 1
  tm send-keys -t t c z
  wait_for "Zero @" || exit 1
  tm send-keys -t t -l 30; tm send-keys -t t C-c
  wait_for -x "rc=0" || exit 1
  diff <(screen | head -22 | sed 's/ *$//') <(sed 's/ *$//' "$expected") ||
    fail "after *Break* at the Zero entry the table differs from the worked example"
  [[ $(last_text_and_prompt) == *"Zero @ 30*Break*"$'\nrc=0' ]] ||
    { fail "the Zero entry did not stay above the prompt:"; screen; }
  # The identifier is emphasis: bright and bold, as the program drew it.
  tm capture-pane -p -e -t t | head -1 | grep -qF $'\e[1m' ||
    fail "the last screen lost its colours: $(tm capture-pane -p -e -t t | head -1 | cat -v)"
  expect_given_back "*Break* at the Zero entry"
  ;;
small_tmux)
  # A default tmux window 80 x 24 gives the program 80 x 23.
  shell_env='TMUX="$TMUX"' start 80 23
  wait_for "it is 80 x 23." || exit 1
  message=$(screen | sed 's/ *$//' | grep -v '^$' | tr '\n' ' ')
  [[ $message == *'The tmux status line takes a row: "tmux set status off" gives it back, or make the window one row taller.'* ]] ||
    fail "the message does not name tmux's status line: $message"
  tm send-keys -t t C-c
  wait_for -x "rc=130" || exit 1
  ;;
linux)
  # Two extra lines put the Zero entry on row 25; TERM=linux has 64 colour
  # pairs, with which curses blanks the bottom row on the way out.
  start 80 25 linux
  wait_for -x "Identifier...........[Typical Firearm]" || exit 1
  type_load .06 20 1000 2000
  tm send-keys -t t c
  wait_for -x "$change_menu" && tm send-keys -t t z
  wait_for "Zero @" || exit 1
  tm send-keys -t t -l 12; tm send-keys -t t C-c
  wait_for -x "rc=0" || exit 1
  [[ $(last_text_and_prompt) == "$change_menu"*"Zero @ 12*Break*"$'\nrc=0' ]] ||
    { fail "TERM=linux lost the bottom row:"; screen; }
  expect_given_back "TERM=linux"
  ;;
acs)
  start 80 25 tmux-256color C
  wait_for -x "Identifier...........[Typical Firearm]" || exit 1
  type_load .5 150 "" 2800
  # tmux keeps a line-drawing cell as its VT100 key (f is °), between SO and SI.
  degree=$'TEMPERATURE: 60\x0ef\x0fF'
  tm capture-pane -p -e -t t | sed -n 3p | grep -qF "$degree" ||
    fail "° is not drawn from the line-drawing set: $(tm capture-pane -p -e -t t | sed -n 3p | cat -v)"
  tm send-keys -t t c z
  wait_for "Zero @" || exit 1
  tm send-keys -t t C-c
  wait_for -x "rc=0" || exit 1
  tm capture-pane -p -e -t t | sed -n 3p | grep -qF "$degree" ||
    fail "the kept screen lost the line-drawing °: $(tm capture-pane -p -e -t t | sed -n 3p | cat -v)"
  ;;
typeahead)
  # The keys come while the shell still runs sleep: the terminal is cooked and
  # turns each Enter into a line feed.
  before_program="sleep 1; " start 80 25
  tm send-keys -t t Enter; tm send-keys -t t -l .5; tm send-keys -t t Enter
  tm send-keys -t t -l 150; tm send-keys -t t Enter y Enter
  tm send-keys -t t -l 2800; tm send-keys -t t Enter
  wait_for -x "$next_menu" || exit 1
  diff <(screen | head -22 | sed 's/ *$//') <(sed 's/ *$//' "$expected") ||
    fail "the worked example typed ahead did not give its table"
  tm send-keys -t t q x
  wait_for -x "rc=0" || exit 1
  ;;
break_typeahead)
  start 80 25
  wait_for "Identifier..........." || exit 1
  # One write, as a paste: the identifier, then twenty coefficients refused.
  refused=$(printf '\r'; for _ in {1..20}; do printf 'x\r'; done)
  tm send-keys -t t -H $(printf '%s' "$refused" | od -An -tx1)
  tm send-keys -t t C-c
  sent=$(date +%s%N)
  wait_for -x "rc=0" || exit 1
  took=$((($(date +%s%N) - sent) / 1000000))
  echo "Ctrl-C to the shell's prompt: $took ms"
  ((took < 1000)) || fail "Ctrl-C took $took ms to end the program"
  screen | grep -qxF "Ballistic coefficient.................  *Break*" ||
    fail "the kept screen shows no *Break* at the coefficient"
  ;;
esc_tmux | esc_screen)
  # The keys reach the multiplexer through a terminal (a pane of the test's
  # own tmux), as typed keys do, so that its escape time applies.
  if [[ $check == esc_tmux ]]; then
    mux="tmux -L zanto-inner-$$ -f /dev/null new-session"
    trap 'tmux -L zanto-inner-$$ kill-server >/dev/null 2>&1; tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
  else
    command -v screen >/dev/null 2>&1 || { echo "GNU screen is not installed: skipped"; exit 77; }
    mkdir -m 700 "$work/screens"
    echo "startup_message off" >"$work/screenrc"
    mux="SCREENDIR=$work/screens screen -c $work/screenrc"
  fi
  # 26 rows: tmux's status line takes one of them.
  tm new-session -d -s t -x 80 -y 26 \
    "env -i PATH=/usr/bin:/bin HOME=$work TERM=tmux-256color LC_ALL=C.UTF-8 $mux sh -c '$program; echo rc=\$?; sleep 60'"
  # Each key 150 ms after the one before: a multiplexer sends Esc with the key after it.
  slowly() {
    for key in "$@"; do
      sleep 0.15
      if [[ $key == Escape || $key == Enter ]]; then tm send-keys -t t "$key"; else tm send-keys -t t -l "$key"; fi
    done
  }
  wait_for -x "Identifier...........[Typical Firearm]" || exit 1
  # At the identifier: X, Esc clears it, then Load.
  slowly X Escape L o a d Enter
  wait_for "Ballistic coefficient" || exit 1
  tm send-keys -t t -l .5; tm send-keys -t t Enter
  tm send-keys -t t -l 150; tm send-keys -t t Enter
  wait_for "Standard metro conditions?" || exit 1
  tm send-keys -t t y
  wait_for "Maximum range in yards" || exit 1
  tm send-keys -t t Enter
  wait_for "Muzzle velocity, feet per second" || exit 1
  # At the velocity: 3, Esc clears it, then 2800.
  slowly 3 Escape 2 8 0 0 Enter
  wait_for -x "$next_menu" || exit 1
  diff <(screen | head -22 | sed 's/ *$//') <(sed 's/ *$//' "$expected" | sed '1s/TYPICAL FIREARM/LOAD/') ||
    fail "$check: Esc typed at human speed did not clear the entries"
  # At the Change menu, Esc and M at once: back to the Next menu, which ignores M.
  tm send-keys -t t c
  wait_for -x "$change_menu" || exit 1
  tm send-keys -t t Escape M
  wait_for -x "$next_menu" || exit 1
  sleep 0.3
  screen | grep -qF "Input New Metro Information" && fail "$check: Esc and M at the Change menu was Metro"
  screen | grep -qxF "$next_menu" || { fail "$check: Esc and M left the Next menu:"; screen; }
  tm send-keys -t t q x
  wait_for -x "rc=0" || exit 1
  ;;
*)
  echo "unknown check $check"
  exit 2
  ;;
esac
exit $((failures > 0))
