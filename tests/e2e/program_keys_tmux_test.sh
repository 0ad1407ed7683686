#!/usr/bin/env bash
# The keys of st and urxvt, as those terminals send them, typed into the
# calculator's first entry under the terminal's own TERM; each row of the
# table below is a fresh run. tmux passes the bytes on unchanged (send-keys -H).
#   st     st-256color, with and without keypad transmit mode
#   urxvt  rxvt-unicode-256color: its Shift, Ctrl and Alt forms
#   keypad zutty's keypad under its TERM=xterm-256color, Num Lock off and on
#   hostile  what a terminal sends that is no key, or input that never ends:
#          none of it typed, and the keys after it kept
# Usage: program_keys_tmux_test.sh CHECK PROGRAM
set -u
check=$1
program=$(realpath "$2")
source "$(dirname "$0")/tmux_session.sh"
trap 'tm kill-server >/dev/null 2>&1; rm -rf "$work"' EXIT
target=t
prompt="Identifier...........[Typical Firearm]  "

# Cases: the keys (one write each, separated by blanks, in printf's escapes;
# "~pause" waits longer than any time-out) and the entry they must leave.
case $check in
st)
  term=st-256color
  cases=(
    'a b X c \e[D \e[D \e[P|abc'       # Del without keypad transmit
    'a b X c \eOD \eOD \e[3~|abc'      # Del with it, application cursor keys
    'a c \e[D \e[4h b|abc'             # Ins, local: insert mode on
    'a c \e[D \e[2~ b|abc'             # Ins, transmit
    'a b c X Y Z \e[D \e[D \e[D \e[J|abc'      # Ctrl-End, local
    'a b c X Y Z \e[D \e[D \e[D \e[1;5F|abc'   # Ctrl-End, transmit
    'a b c \e[2K|abc'                  # Shift-Del puts nothing in the entry
    'a b c \e[2J Z|Zbc'                # Shift-Home, local
    'a b c \e[1;2H Z|Zbc'              # Shift-Home, transmit
  )
  ;;
urxvt)
  term=rxvt-unicode-256color
  cases=(
    'a b c \e[7$ Z|Zbc'                # Shift-Home keeps the Z
    'a b c \e[3$|abc'                  # Shift-Del puts nothing in the entry
    'a b c \e[D \e[3$|ab'              # ... and deletes
    'a c \e[D \e[2$ b|abc'             # Shift-Ins: insert mode
    'a b c \e[D \e[D \e[8$ Z|abcZ'     # Shift-End
    'a b c X Y Z \e[D \e[D \e[D \e[8^|abc'     # Ctrl-End
    'a b c \e\e[D Z|abcZ'              # Alt-Left: a key of its own, no Esc
    'a b c \e\e[14~ Z|abcZ'            # Alt-F4
    'a b \x20 c d \eOd Z|ab Zd'        # Ctrl-Left
    'a b c \e[d Z|abZ'                 # Shift-Left
    'a b c \eOw Z|Zbc'                 # keypad Home, keypad transmit on, Num Lock off
    'a b c \e[D \eOn|ab'               # keypad Del there
  )
  ;;
keypad)
  term=xterm-256color
  cases=(
    'a b c d e \e[D \e[D \e[D \eOw X|Xbcde'  # Num Lock off: keypad Home
    'a b c d e \e[D \e[D \e[D 7 X|ab7Xe'     # Num Lock on: its 7
    'a b c \eOt \eOt \eOn|ac'                # keypad Left twice, keypad Del
    'a b \eOt \eOu X|aX'                      # the middle key does nothing
    'a \eOt \eOp b|ba'                        # keypad Ins: insert mode on
    '1 \eOj 2 \eOk 3 \eOm 4 \eOo 5|1*2+3-4/5' # its operators, in SS3 also with Num Lock on
  )
  ;;
hostile)
  term=xterm-256color
  cases=(
    "\e[$(printf '1%.0s' {1..39}) ~pause 1 2 3 A B C|123ABC"  # unfinished, 41 bytes
    '\e[11111 ~pause 1 2 3 A B C|[11111123ABC'  # short: its Esc is Esc, the rest typed
    'a \xe0\x80\xb1 \xe0\x81\x91 b|ab'    # overlong UTF-8 of 1 and Q
    'a \e[M\x20!! b|ab'                   # X10 mouse report
    'a \e[<0;10;5M \e[<0;10;5m b|ab'      # SGR mouse reports
    'a \e[I \e[O b|ab'                    # focus reports
    'a \e]0;title\a b|ab'                 # OSC
    'a \eP1$r2\x20q\e\\ b|ab'             # DCS
    'a \e]0;never\x20ended ~pause b|ab'   # OSC cut short
  )
  ;;
*)
  echo "unknown check $check"
  exit 2
  ;;
esac

tm new-session -d -s t -x 80 -y 25 "sleep 600"
for case in "${cases[@]}"; do
  keys=${case%|*} expected=${case##*|}
  tm respawn-pane -k -t t "env -i PATH=/usr/bin:/bin TERM=$term LC_ALL=C.UTF-8 $program; sleep 600"
  wait_for -x "Identifier...........[Typical Firearm]" || continue
  for key in $keys; do
    if [[ $key == "~pause" ]]; then sleep 0.6; continue; fi
    # shellcheck disable=SC2059  # the key is printf's escapes
    tm send-keys -t t -H $(printf "$key" | od -An -tx1)
    sleep 0.05
  done
  tm send-keys -t t -H 0d
  wait_for "Ballistic coefficient" || { echo "  (keys: $keys)"; continue; }
  got=$(screen | grep -F "Identifier..........." | sed 's/ *$//')
  [[ $got == "$prompt$expected" ]] ||
    fail "$term, keys '$keys': the entry is '${got#"$prompt"}', not '$expected'"
done
exit $((failures > 0))
