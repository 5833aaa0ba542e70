#!/usr/bin/env bash
# End-to-end runs of tavrix-study under its own X server and window manager,
# driven with the keyboard alone through xdotool:
#   1. type the four-station site (carriers, one named, protected channels,
#      order 3, three-signal products) -> the hits table copied as CSV and an
#      export are the bytes of tavrix-cli -> save -> quit -> "tavrix-study
#      FILE" opens it -> export again -> quit;
#   2. open a whole-band three-signal site: the window answers while it runs
#      (the About box opens and closes), Esc cancels it, and the program
#      quits within seconds; quitting with the study still running is as
#      quick.
#
# Usage: study_e2e_test.sh TAVRIX_STUDY TAVRIX_CLI ARTIFACT_DIR
# On failure it says the step, leaves study-e2e-failure.png and the program's
# output in ARTIFACT_DIR. TAVRIX_E2E_SHOTS=1 leaves a screenshot of each step.
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 TAVRIX_STUDY TAVRIX_CLI ARTIFACT_DIR" >&2
  exit 2
fi
study=$1
cli=$2
artifacts=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/tavrix-study-e2e.XXXXXX")
prefix=study-e2e app_name=tavrix-study
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$(dirname "${BASH_SOURCE[0]}")/session.sh"
need_tools Xvfb openbox xdotool xprop xclip import cmp
start_session 1366x768

window_titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1 | grep -q .; }
active_titled() { [ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$1" ]; }
# Dialogs carry the program's display name after their own title.
active_dialog() { [[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" == "$1"* ]]; }
key() { xdotool key --clearmodifiers --delay 60 "$@"; sleep 0.2; }
type_text() { xdotool type --delay 30 "$1"; sleep 0.1; }

start() {
  local title=$1
  shift
  "$study" "$@" >"$work/study-$RANDOM.log" 2>&1 &
  app_pid=$!
  wait_for "the window \"$title\"" 30 active_titled "$title"
}
# The process ends once its study threads have stopped; they stop when told,
# so this takes seconds even in the middle of a long study. The limit allows
# for a sanitized build on a busy machine; a whole-band study that nothing
# stopped takes half a minute and more there.
quit() {
  step="quitting"
  local started=$SECONDS
  key ctrl+q
  local deadline=$((SECONDS + 25))
  while kill -0 "$app_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "tavrix-study did not quit within 25 s"
    sleep 0.1
  done
  wait "$app_pid" || fail "tavrix-study exited with status $?"
  app_pid=""
  echo "quit in $((SECONDS - started)) s"
}
# A file dialog: the name typed into its file name field, Return.
answer_file_dialog() {
  local title=$1 path=$2
  wait_for "the dialog \"$title\"" 20 active_dialog "$title"
  type_text "$path"
  key Return
}
export_csv() {
  step="exporting CSV to $1"
  key alt+f e c
  answer_file_dialog "Export" "$1"
  wait_for "the export $1" 20 test -s "$1"
}

# --- 1. the four-station site, by keyboard -----------------------------------------

start "Untitled site - Tavrix Site Study"
step="typing the carriers"
key alt+a
for kHz in 560 680 810 1010; do
  key Insert
  type_text "$kHz"
  key Return
done
# The name cell of the last row: typing starts its editor.
key Right
type_text WINS
key Return
step="typing the protected channels"
key alt+p
for kHz in 930 1130 760 890 1260; do
  key Insert
  type_text "$kHz"
  key Return
done
step="choosing order 3 and three-signal products"
key alt+o ctrl+a
type_text 3
key Tab alt+r
shot typed

step="running tavrix-cli"
"$cli" --order 3 --guard 10 --three-signal --carriers 560,680,810,1010=WINS --protect 930,1130,760,890,1260 \
  --format csv >"$work/cli.csv"
grep -q ',930,' "$work/cli.csv" || fail "tavrix-cli has no hit on 930 kHz"
grep -q ',WINS,' "$work/cli.csv" || fail "tavrix-cli's CSV does not name WINS"

step="copying the hits table"
key alt+i ctrl+a ctrl+c
copied() { xclip -selection clipboard -o >"$work/table.csv" && [ -s "$work/table.csv" ]; }
wait_for "the copied rows" 10 copied
cmp "$work/table.csv" "$work/cli.csv" || fail "the hits table differs from tavrix-cli's rows"

export_csv "$work/window.csv"
step="comparing the export with tavrix-cli"
cmp "$work/window.csv" "$work/cli.csv" || fail "the window's CSV differs from tavrix-cli's"

step="saving"
key ctrl+s
answer_file_dialog "Save Site As" "$work/city.tavrix"
wait_for "the saved site" 20 window_titled "city.tavrix - Tavrix Site Study"
quit
grep -q '"name": "WINS"' "$work/city.tavrix" || fail "the saved site lost the name"

step="reopening through the command line"
start "city.tavrix - Tavrix Site Study" "$work/city.tavrix"
export_csv "$work/again.csv"
cmp "$work/again.csv" "$work/cli.csv" || fail "the reopened site exports other bytes"
shot reopened
quit

# --- 2. a whole-band study, cancelled ------------------------------------------------

step="writing the whole-band site"
{
  printf '{"carriers": ['
  sep=""
  for ((k = 530; k <= 1700; k += 10)); do printf '%s{"kHz": %d}' "$sep" $k; sep=", "; done
  printf '], "protected": ['
  sep=""
  for ((k = 530; k <= 1700; k += 10)); do printf '%s{"kHz": %d}' "$sep" $k; sep=", "; done
  printf '], "order": 7, "three_signal": true, "guard": 10}\n'
} >"$work/band.tavrix"
start "band.tavrix - Tavrix Site Study" "$work/band.tavrix"
step="checking the window answers during the study"
for round in 1 2; do
  key alt+h a
  wait_for "the About box (round $round)" 10 active_dialog "About Tavrix Site Study"
  key Return
  wait_for "the window again (round $round)" 10 active_titled "band.tavrix - Tavrix Site Study"
done
shot running
step="cancelling the study"
key Escape
shot cancelled
quit

step="quitting in the middle of the study"
start "band.tavrix - Tavrix Site Study" "$work/band.tavrix"
sleep 1
quit
echo "PASS"
