#!/usr/bin/env bash
# Windows follow the terminal's size: a report preview and a selection
# screen, each grown from 80x24 to 160x48 and shrunk back, are read again
# after each change: the preview fills the terminal with its frame and key
# bar, the screen keeps its title, fields and key line in sight.
#
#   resize_tmux_test.sh <build folder>
# Exit status 0 passed, 1 failed, 77 skipped (tmux or the program missing).
set -uo pipefail
here=$(dirname "$0")
. "$here/../support/tmux.sh"
tmux_begin qxresize
tmux_sample_company "$1" 2025-03-15
# Under the sanitizers on a loaded machine a redraw can take seconds.
export QX_TMUX_WAIT=20

tmux_start_program 80 24
wait_for "Company: Bramblewood Trading Co."
wait_for "[6 Exit]"  # the toolbar: the start-up is over, the menus take keys

# row <n>: the pane's row n (from 0).
row() { tmux capture-pane -p -t "$session" | sed -n "$(($1 + 1))p"; }

# preview_fills <columns> <rows>: the preview's right frame stands on the
# last column and its key bar on the row above the bottom frame.
preview_fills() {
  local columns=$1 rows=$2 bottom
  for _ in $(seq 50); do
    bottom=$(row $((rows - 1)))
    [ "${#bottom}" -eq "$columns" ] && [[ $bottom == └* ]] && [[ $bottom == *┘ ]] && break
    sleep 0.1
  done
  [[ $bottom == └* && $bottom == *┘ && ${#bottom} -eq $columns ]] ||
    fail "the preview's bottom frame is not the terminal's last row at ${columns}x$rows: \"$bottom\""
  row $((rows - 2)) | grep -qF "Esc Close" || fail "no key bar above the bottom frame at ${columns}x$rows"
  [[ $(row 0) == *┐ ]] || fail "the preview's top right corner is not on column $columns"
}

# open_aging: Reports > Receivables > Aging, its screen shown.
open_aging() {
  tmux send-keys -t "$session" M-r
  wait_for "Business Analysis"
  tmux send-keys -t "$session" r
  wait_for "Statements"
  tmux send-keys -t "$session" a
  wait_for "F10 Run"
}

# The customer aging report's preview.
open_aging
tmux send-keys -t "$session" F10
wait_for "Esc Close"
preview_fills 80 24
tmux resize-window -t "$session" -x 160 -y 48
preview_fills 160 48
tmux resize-window -t "$session" -x 80 -y 24
preview_fills 80 24
tmux send-keys -t "$session" Escape
wait_for "Company: Bramblewood Trading Co."

# Its selection screen follows too: grown, shrunk back and grown again, its
# title, its fields and its key line stay whole on the screen.
open_aging
for size in "160 48" "80 24" "100 30"; do
  read -r columns rows <<<"$size"
  tmux resize-window -t "$session" -x "$columns" -y "$rows"
  for text in "Receivables Aging Report" "Aging date   03/15/25" "Period 7 Over 180" "F10 Run  Esc Cancel"; do
    wait_for "$text"
  done
  tmux capture-pane -p -t "$session" | grep -qF "The screen needs" && fail "a notice at ${columns}x$rows"
done
# The screen still takes keys: a letter chooses in its first field.
tmux send-keys -t "$session" "Z"
wait_for "Sort by Zip Code"
tmux send-keys -t "$session" Escape
wait_for "Company: Bramblewood Trading Co."
echo "passed"
