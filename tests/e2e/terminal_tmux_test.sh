#!/usr/bin/env bash
# Drives the terminal probe from a shell in a private tmux server.
# Usage: terminal_tmux_test.sh keys|glyphs|resize|settings|signals|cursor PROBE
set -u
check=$1
probe=$2
source "$(dirname "$0")/tmux_session.sh"
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT

# A shell in an 80 x 25 pane, with the terminal type and locale given. Each
# shell has a session of its own: killing the last one would stop the server.
sessions=0
start_shell() {
  sessions=$((sessions + 1))
  target=s$sessions
  tm new-session -d -s "$target" -x 80 -y 25 \
    "env -i PATH=/usr/bin:/bin HOME=$work HISTFILE=/dev/null TERM=$1 LC_ALL=$2 PS1='$ ' bash --norc --noprofile -i"
  wait_for '$'
}
start_probe() {
  tm send-keys -t "$target" "clear; cd $work; $probe; echo \"rc=\$?\"" Enter
  wait_for "Terminal probe ready"
}
# Each tmux key and the ch/scan the probe must show for it.
key_cases=(
  "C-Left 0 115" "Escape 27 0" "F5 0 63" "C-Right 0 116" "C-End 0 117" "C-Home 0 119"
  "Home 0 71" "End 0 79" "IC 0 82" "DC 0 83" "PPage 0 73" "NPage 0 81" "C-NPage 0 118"
  "Up 0 72" "Down 0 80" "Left 0 75" "Right 0 77" "F1 0 59" "F4 0 62" "F10 0 68" "F12 0 134"
  "BSpace 8 0" "C-h 8 0" "Enter 13 0" "C-j 10 0" "Tab 9 0" "C-c 3 0" "C-s 19 0" "C-q 17 0"
  "C-v 22 0" "C-z 26 0" "C-\\ 28 0" "C-] 29 0" "A 65 0"
)

case $check in
keys)
  start_shell tmux-256color C.UTF-8
  start_probe
  n=0
  for c in "${key_cases[@]}"; do
    read -r name ch scan <<<"$c"
    n=$((n + 1))
    tm send-keys -t "$target" "$name"
    wait_for -x "Key $n: ch=$ch scan=$scan" || echo "  (for $name)"
  done
  n=$((n + 1))
  tm send-keys -t "$target" -l "°"
  wait_for -x "Key $n: ch=248 scan=0"
  # Esc and a letter typed while the probe is busy arrive in one read: Esc, then y.
  tm send-keys -t "$target" b
  wait_for -x "Key $((n + 1)): ch=98 scan=0"
  tm send-keys -t "$target" Escape
  tm send-keys -t "$target" y
  wait_for -x "Key $((n + 3)): ch=121 scan=0"
  # Alt with a key comes as Esc and the key in one write, while the probe
  # waits: two keys again (the probe shows the last; its number counts both).
  n=$((n + 3))
  for alt in "M-y 121" "M-W 87" "M-1 49" "M-BSpace 8"; do
    read -r name ch <<<"$alt"
    sleep 0.1
    tm send-keys -t "$target" "$name"
    wait_for -x "Key $((n + 2)): ch=$ch scan=0" || echo "  (for $name)"
    n=$((n + 2))
  done
  tm send-keys -t "$target" q
  wait_for -x "rc=0"
  ;;
glyphs)
  for locale in C.UTF-8 C; do
    for term in tmux-256color xterm-256color screen vt100; do
      start_shell "$term" "$locale"
      start_probe
      # Without UTF-8, the box pieces (double ones by their single shapes), °
      # and ± come from the terminal's line-drawing set: tmux keeps each cell as
      # the VT100 key in that set, which capture-pane -e shows between SO and SI.
      if [[ $locale == C ]]; then line1="lqqqwqqqk lqqk # > f g"; line2="mqqqvqqqj mqqj tunxx"
      else line1="╔═══╦═══╗ ┌──┐ ■ » ° ±"; line2="╚═══╩═══╝ └──┘ ╠╣╬║│"; fi
      wait_for "$line1" && wait_for "$line2" || echo "  ($term, $locale)"
      if [[ $locale == C ]] && ! tm capture-pane -p -e -t "$target" | head -1 |
        grep -qF $'\x0elqqqwqqqk\x0f \x0elqqk\x0f # > \x0ef\x0f \x0eg\x0f'; then
        fail "$term: the box, ° and ± are not drawn from the line-drawing set:" \
          "$(tm capture-pane -p -e -t "$target" | head -1 | cat -v)"
      fi
      colours=$(tm capture-pane -p -e -t "$target" | sed -n 4p)
      bright=${colours#*#7}
      bright=${bright%%#10*}
      case $term in
        tmux-256color | xterm-256color)  # bright blue is a colour of its own, and bold; blue is not bold
          [[ $colours == *$'\e[0m\e[34m\e[40m#1'* && $bright == *$'\e[1m'* && $bright != *$'\e[0m'* &&
            $bright == *$'\e[94m#9'* ]] ;;
        screen)  # eight colours: bright blue is blue and bold
          [[ $bright == *$'\e[1m'* && $bright != *$'\e[0m'* && $bright == *$'\e[34m#9'* ]] ;;
        vt100)  # no colours: black on light grey is reverse video
          colours=$(tm capture-pane -p -e -t "$target" | sed -n 5p)
          [[ $colours == *"7m"*" black on light grey "*"5m"*" blinking"* ]] ;;
      esac || fail "$term: colours: $(printf %q "$colours")"
      tm send-keys -t "$target" q
      wait_for "rc=0"  # vt100 has no alternate screen: the probe's rows stay around it
    done
  done
  ;;
resize)
  start_shell tmux-256color C.UTF-8
  start_probe
  tm send-keys -t "$target" z  # typed while the screen can be seen: kept
  wait_for -x "Key 1: ch=122 scan=0"
  tm resize-window -t "$target" -x 70 -y 20
  wait_for "it needs 80 x 24, it is 70 x 20"
  tm send-keys -t "$target" z  # typed unseen: dropped after 250 ms, never replayed
  sleep 0.4
  tm resize-window -t "$target" -x 100 -y 30
  wait_for "Terminal probe ready"
  [[ $(screen | sed -n 25p) == "Bottom row"*"right end." ]] || fail "row 25 is not at the top left"
  screen | grep -qF "too small" && fail "the size message stayed"
  screen | grep -qF "Key 2" && fail "a key typed while the screen was too small was replayed"
  tm resize-window -t "$target" -x 80 -y 25
  tm send-keys -t "$target" F5
  wait_for -x "Key 2: ch=0 scan=63"
  # A timed wait goes on through resizes and ends at its time, not before.
  tm send-keys -t "$target" t
  wait_for -x "Key 3: ch=116 scan=0"
  tm resize-window -t "$target" -x 90 -y 30
  tm resize-window -t "$target" -x 80 -y 25
  wait_for "Wait ended: time-out after"
  waited=$(screen | sed -n 's/^Wait ended: time-out after \([0-9]*\) ms.*/\1/p')
  ((waited >= 1500)) || fail "the timed wait ended after $waited ms"
  tm send-keys -t "$target" q
  wait_for -x "rc=0"
  ;;
settings | signals)
  start_shell tmux-256color C.UTF-8
  tm send-keys -t "$target" "stty -g > $work/before" Enter
  if [[ $check == settings ]]; then ways=("q 0" "x 255" "e 3" "a 134" "o 139"); else ways=("TERM 143" "HUP 129" "QUIT 131" "INT 130"); fi
  for way in "${ways[@]}"; do
    read -r how status <<<"$way"
    # Under sh, not the interactive bash: bash itself mends the terminal after
    # a job that a signal killed, which would hide a missing restore.
    tm send-keys -t "$target" "clear; sh -c '$probe; echo rc=\$?; stty -g | cmp -s - $work/before && echo SETTINGS-KEPT-\$((6*7)) || echo SETTINGS-CHANGED'" Enter
    wait_for "Terminal probe ready"
    # Keypad transmit while it runs: some terminals send their keys' terminfo strings only then.
    [[ $(tm display -p -t "$target" '#{keypad_cursor_flag} #{keypad_flag}') == "1 1" ]] ||
      fail "$how: keypad transmit is not on"
    tm send-keys -t "$target" i i  # the cursor is shown as a block: its shape must come back too
    wait_for "Key 2: ch=105"
    if [[ $check == settings ]]; then
      tm send-keys -t "$target" "$how"
    else
      kill "-$how" "$(screen | sed -n 's/^pid=\([0-9]*\).*/\1/p')"
    fi
    wait_for -x "rc=$status" || echo "  (way out: $how)"
    wait_for "SETTINGS-KEPT-42" || echo "  (way out: $how)"
    [[ $(tm display -p -t "$target" '#{alternate_on} #{cursor_flag} #{keypad_cursor_flag} #{keypad_flag}') == "0 1 0 0" ]] ||
      fail "$how: alternate screen, hidden cursor or keypad transmit left behind"
  done
  if [[ $check == settings ]]; then
    tm send-keys -t "$target" "clear; $probe 2>$work/err; cat $work/err" Enter
    wait_for "Terminal probe ready"
    tm send-keys -t "$target" x
    wait_for "Illegal function call in probe"
    tm send-keys -t "$target" "clear; $probe; echo \"rc=\$?\"" Enter
    wait_for "Terminal probe ready"
    tm send-keys -t "$target" X
    wait_for -x "rc=255"
    # The last screen stays, with the prompt below it.
    screen | grep -qx "Illegal function call in the screen's text" &&
      screen | grep -A1 "^Bottom row" | grep -qx "rc=255" ||
      { fail "the last screen did not stay above the prompt:"; screen; }
    tm send-keys -t "$target" "clear; $probe >/dev/null; echo \"rc=\$?\"" Enter
    wait_for "zanto-lite: standard output is not a terminal"
    wait_for -x "rc=1"
    tm send-keys -t "$target" "clear; $probe </dev/null; echo \"rc=\$?\"" Enter
    wait_for "zanto-lite: standard input is not a terminal"
    wait_for -x "rc=1"
  fi
  ;;
cursor)
  # The bytes the probe sends are recorded by script(1). tmux does not answer
  # the question for the shape, so the entry's Se puts it back; rxvt's entry
  # has no Se, and its shape 0 is a blinking block: no shape is ever sent.
  command -v script >/dev/null || { echo "script is not installed: skipped"; exit 77; }
  for term in xterm tmux-256color rxvt-unicode-256color; do
    start_shell "$term" C.UTF-8
    rm -f "$work/typescript"
    tm send-keys -t "$target" "clear; script -q -c $probe $work/typescript; echo \"rc=\$?\"" Enter
    wait_for "Terminal probe ready"
    # One at a time: a screen presented while the next key waits is not drawn.
    tm send-keys -t "$target" i
    wait_for "Key 1: ch=105"
    tm send-keys -t "$target" i
    wait_for "Key 2: ch=105"
    tm send-keys -t "$target" q
    wait_for -x "rc=0"
    shapes=$(grep -ao $'\e\[[0-9] q' "$work/typescript" | sed 's/\x1b/E/g' | tr '\n' ,)
    # The underline and block of the entries, then Se's steady block.
    case $term in
      rxvt*) want="" ;;
      *) want="E[3 q,E[1 q,E[2 q," ;;
    esac
    [[ $shapes == "$want" ]] || fail "$term: cursor shapes sent: $shapes, not $want"
  done
  ;;
*)
  echo "unknown check $check"
  exit 2
  ;;
esac
exit $((failures > 0))
