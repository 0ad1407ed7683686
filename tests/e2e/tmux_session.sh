# Sourced by the tmux tests: a private tmux server and the means to read its
# pane. Needs $check; gives $work, tm, fail, screen (of the pane $target),
# wait_for and the count $failures. Exits 77 (skipped) without tmux.
command -v tmux >/dev/null 2>&1 || { echo "tmux is not installed: skipped"; exit 77; }

work=$(mktemp -d)
socket="zanto-$(basename "$0" .sh)-$check-$$"
# The server stays up when its last session ends: a check that ends a session
# and starts the next would otherwise reach a server on its way out ("server
# exited unexpectedly"). Each script's exit trap ends it.
printf 'set -s exit-empty off\n' >"$work/tmux.conf"
tm() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
export LC_ALL=C.UTF-8  # so that capture-pane gives the glyphs as UTF-8
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen() { tm capture-pane -p -t "$target"; }
# Waits up to five seconds for a fixed text on the pane (-x: for a whole row).
wait_for() {
  local whole=
  if [[ $1 == -x ]]; then whole=x; shift; fi
  local deadline=$((SECONDS + 5))
  while ! screen | grep -qF$whole -- "$1"; do
    if ((SECONDS >= deadline)); then
      fail "never saw '$1'; the pane shows:"
      screen
      return 1
    fi
    sleep 0.02
  done
}
