#!/usr/bin/env bash
# The sample company's month on a terminal of 80 columns by 24 rows, through
# the menus alone, as a newcomer runs it: each journal printed, each ledger
# posted (the inventory adjustments among them, from the Posting menu), then
# PerioDic > General Ledger > Period End.  Each screen is read as the user
# sees it: its title and the key line that says how to run it, never covered
# by a notice that the terminal is too small.  At the end March is closed.
#
#   month_menus_tmux_test.sh <build folder>
# Exit status 0 passed, 1 failed, 77 skipped (tmux or the program missing).
set -uo pipefail
here=$(dirname "$0")
. "$here/../support/tmux.sh"
tmux_begin qxmonth80
tmux_sample_company "$1" 2025-03-15
export QX_TMUX_WAIT=20

tmux_start_program 80 24
wait_for "Company: Bramblewood Trading Co."
wait_for "[6 Exit]"  # the toolbar: the start-up is over, the menus take keys

# screen_shows <text>...: one capture of the screen shows every text, and no
# notice says the terminal is too small.  A screen being repainted (a
# preview that learns its page count redraws itself) is read again until it
# settles, for as long as wait_for waits.
screen_shows() {
  local screen missing
  for _ in $(seq $(( ${QX_TMUX_WAIT:-10} * 10 ))); do
    screen=$(tmux capture-pane -p -t "$session")
    echo "$screen" | grep -qF "The screen needs" && fail "a notice says 80 x 24 is too small"
    missing=""
    for text in "$@"; do
      echo "$screen" | grep -qF -- "$text" || { missing=$text; break; }
    done
    [ -z "$missing" ] && return 0
    sleep 0.1
  done
  fail "the screen does not show \"$missing\""
}

# key_line <text>: waits for the screen whose bottom frame line names its
# keys, and checks that line is whole on the screen.
key_line() {
  wait_for "$1"
  screen_shows "$1"
}

# journal <title> <menu letter> [at-once]: prints the journal (from its
# screen, or at once for one that has none) and closes its preview.
journal() {
  tmux send-keys -t "$session" M-j "$2"
  if [ "${3:-}" != at-once ]; then
    key_line "F10 Print"
    screen_shows "Esc Cancel"
    tmux send-keys -t "$session" F10
  fi
  wait_for "$1"
  # The open menu's key line names "Esc Close" too, and a journal printed
  # at once is named on its menu: "F1 Keys" is the preview's alone.  An
  # Escape sent while the menu still shows would stop the report.
  key_line "Esc Close"
  screen_shows "F1 Keys" "Esc Close"
  tmux send-keys -t "$session" Escape
  wait_for "Company: Bramblewood Trading Co."
}

journal "General Ledger Journal" g
journal "Receivables Journal" r
journal "Payables Journal" p
journal "Purchasing Journal" h
journal "Billing Journal" b
journal "Assembly Journal" a
journal "Physical Inventory" i at-once

# post <menu letter>: posts the ledger and closes its summary.
post() {
  tmux send-keys -t "$session" M-p "$1"
  key_line "F10 Post"
  screen_shows "F9 How to back up" "Esc Cancel"
  tmux send-keys -t "$session" F10
  wait_for "transactions posted."
  tmux send-keys -t "$session" Enter
  wait_for "Company: Bramblewood Trading Co."
}

post r
post p
post h
post b
post a
post i
post y  # the inventory adjustments: an entry of the Posting menu
post g

# The period end: its key line names F10, which closes the periods.
tmux send-keys -t "$session" M-d g p
key_line "F10 Close periods"
screen_shows "Esc Cancel"
tmux send-keys -t "$session" F10
wait_for "Continue"
tmux capture-pane -p -t "$session" | grep -qF "Unposted transactions" && fail "the period end found unposted work"
tmux send-keys -t "$session" Enter
wait_for "Company: Bramblewood Trading Co."
tmux send-keys -t "$session" M-f x
wait_for "Do you want to leave"
tmux send-keys -t "$session" Enter
wait_for "shell is back, status 0"

"$program/qxdump" "$work/company" >"$work/books.json" || fail "qxdump"
python3 "$here/../support/books_invariants.py" "$work/books.json" >"$work/invariants.txt" ||
  { cat "$work/invariants.txt"; fail "the invariants do not hold"; }
python3 - "$work/books.json" <<'EOF' || fail "March is not closed"
import json, sys
files = json.load(open(sys.argv[1]))["files"]
periods = next(s for s in files["settings"] if s["key"] == "0Periods")
assert periods["entries"][2]["status"] == "C", periods["entries"][2]
assert periods["nextOpenPeriod"] == 4, periods["nextOpenPeriod"]
EOF
echo "passed"
