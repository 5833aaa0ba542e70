#!/usr/bin/env bash
# End-to-end run of the real window program under its own X server and
# window manager, driven by xdotool as a user would:
#   pick the carriers, order and frequency window -> Go! -> report shown ->
#   File/Save -> CSV equal to tavrix-cli's -> the report closed by its close
#   box and by Alt+F4 and shown again by Go!, five times each, back at the
#   same place and size every time -> File/Print to the default printer
#   queue (a print server of the test's own) and then to a PDF file, which
#   the next print goes to again -> move and resize the windows ->
#   close the report -> Exit Program -> restart -> selections, the main
#   window's place and the report's bounds are back -> Go! -> save again ->
#   restart once more and end by SIGTERM: the settings stay as they were.
# And what a window manager does to it:
#   a notice minimised and restored ends its modal show only by "Sorry!", and
#   the main window takes input afterwards; notices are transient for the
#   window they come from; two close requests in one flush close a window
#   once and its values are stored; after the file-error notice the report
#   window is active again, every time; an unreachable display gives one
#   line and status 1.
#
# Usage: e2e_test.sh TAVRIX TAVRIX_CLI ARTIFACT_DIR SEND_CLOSE_REQUESTS
# Printing needs cups-daemon, cups-client and cups-filters
# (tests/ui/private_cupsd.sh).
# On failure it says what it was waiting for, leaves a screenshot and the
# program's output in ARTIFACT_DIR and exits non-zero.
# TAVRIX_E2E_SHOTS=1 also leaves a screenshot of each step there.
set -euo pipefail

if [ $# -ne 4 ]; then
  echo "usage: $0 TAVRIX TAVRIX_CLI ARTIFACT_DIR SEND_CLOSE_REQUESTS" >&2
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tavrix=$1
cli=$2
artifacts=$3
send_close_requests=$4

# The choices the user makes, and what the program must store for them:
# list positions count from the "--" / "none" entry, in 10 kHz steps from 530.
f1=1000 f2=1500 order=4 lower=600 upper=9000
index_of() { echo $((($1 - 530) / 10 + 1)); }
expected_f1_index=$(index_of $f1)
expected_f2_index=$(index_of $f2)
expected_order_index=$((order - 2))
expected_lower_index=$(index_of $lower)
expected_upper_index=$(index_of $upper)

# Where the test moves the windows to, away from their designed places
# (main window at 188,557; report at 193,120 sized 800x600).
main_to_x=420 main_to_y=310
report_to_x=260 report_to_y=90 report_to_w=700 report_to_h=520

work=$(mktemp -d "${TMPDIR:-/tmp}/tavrix-e2e.XXXXXX")
chmod 700 "$work"
prefix=e2e app_name=tavrix
# shellcheck source-path=SCRIPTDIR source=session.sh
source "$here/session.sh"
need_tools Xvfb openbox xdotool xwininfo xprop import cmp
watchdog_pid="" cups_dir=""
run=0

cleanup_more() {
  stop "$watchdog_pid"
  if [ -n "$cups_dir" ]; then
    bash "$here/../ui/private_cupsd.sh" stop "$cups_dir" >/dev/null 2>&1 || true
    rm -rf "$cups_dir"
  fi
}
trap 'echo "FAIL: interrupted or over the time limit" >&2; exit 130' INT TERM

# Every wait below has its own limit; this one keeps the whole run inside
# the test's 240 s, so the trap still cleans up before ctest would kill us.
(
  sleep 210 &
  sleeper=$!
  trap 'kill $sleeper; exit 0' TERM
  wait $sleeper
  kill -TERM $$
) >/dev/null 2>&1 &
watchdog_pid=$!

# --- a display that cannot be reached -------------------------------------------

step="starting tavrix on a display with no server"
status=0
DISPLAY=:65000 QT_QPA_PLATFORM=xcb XDG_CONFIG_HOME="$work" "$tavrix" >"$work/no-display.out" 2>"$work/no-display.err" || status=$?
[ $status -eq 1 ] || fail "on an unreachable display tavrix exited with status $status, expected 1: $(cat "$work/no-display.err")"
[ "$(wc -l <"$work/no-display.err")" -eq 1 ] || fail "expected one line on stderr, got: $(cat "$work/no-display.err")"
grep -q 'display ":65000"' "$work/no-display.err" || fail "the message does not name the display: $(cat "$work/no-display.err")"

# --- a print server of our own, its queue the default destination ---------------

step="starting the print server"
# Not inside $work: the server's filters run as another user, and must
# reach its spool and output folders.
cups_dir=$(mktemp -d "${TMPDIR:-/tmp}/tavrix-e2e-cups.XXXXXX")
chmod 755 "$cups_dir"
bash "$here/../ui/private_cupsd.sh" start "$cups_dir" default >"$work/cups.log" 2>&1 ||
  fail "the print server did not start: $(cat "$work/cups.log")"
export CUPS_SERVER="$cups_dir/cups.sock"
printout="$cups_dir/out/printout"

# --- X server and window manager ---------------------------------------------

start_session 1280x1024
settings_file="$XDG_CONFIG_HOME/Quenlow/Velkor.reg"

# --- helpers on windows ---------------------------------------------------------

# Our visible windows: managed ones (framed by openbox) or popups (menus,
# completion lists: override-redirect, so Qt gives them the application's
# name "Tavrix" as title). xdotool search can die on an X error when a
# window goes away while it looks, so every look is a fresh try.
our_windows() {
  local kind=$1 title=${2:-} id redirect
  for id in $(xdotool search --onlyvisible --class '^tavrix$' 2>/dev/null); do
    redirect=$(xwininfo -id "$id" 2>/dev/null | awk '/Override Redirect State/ {print $NF}')
    if [ "$kind" = popup ]; then
      [ "$redirect" = yes ] && echo "$id"
    elif [ "$redirect" = no ] && [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$title" ]; then
      echo "$id"
    fi
  done
  return 0
}
has_window() { [ -n "$(our_windows window "$1")" ]; }
has_popup() { [ -n "$(our_windows popup)" ]; }

# The id of our visible, managed top-level window titled exactly $1.
find_window() {
  local title=$1 timeout=$2
  wait_for "the window \"$title\"" "$timeout" has_window "$title"
  our_windows window "$title" | head -n 1
}

window_shown() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
window_hidden() { ! window_shown "$1"; }

active_is() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

activate() {
  step="activating window $1"
  xdotool windowactivate "$1" 2>/dev/null || true
  wait_for "window $1 to become active" 15 active_is "$1"
}

# The client area on the screen: "X Y W H".
client_geometry() {
  local info
  info=$(xwininfo -id "$1")
  awk '/Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
       /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF} END {print x, y, w, h}' <<<"$info"
}

# The outer frame, the way the window manager shows it: "X Y W H", from the
# client area and the frame extents openbox announces.
frame_geometry() {
  local x y w h l r t b extents
  read -r x y w h <<<"$(client_geometry "$1")"
  extents=$(xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')
  read -r l r t b <<<"$extents"
  [ -n "$b" ] || fail "window $1 has no frame extents"
  echo "$((x - l)) $((y - t)) $((w + l + r)) $((h + t + b))"
}

# Whether the outer frame is "X Y" (and "W H" when given).
frame_at() { [[ "$(frame_geometry "$1")" == "$2"* ]]; }

# Whether xdotool's move and resize have taken effect: the client area has
# the size asked for, and the frame or the client area (depending on the
# gravity the window announces) is at the place asked for.
moved_to() {
  local id=$1 x=$2 y=$3 w=$4 h=$5 client
  client=$(client_geometry "$id")
  [[ "$client" == *" $w $h" ]] || return 1
  [[ "$client" == "$x $y "* ]] || frame_at "$id" "$x $y"
}

# Moves (and sizes the client area of) a window and waits until it is there.
move_window() {
  local id=$1 x=$2 y=$3 w=$4 h=$5
  step="moving window $id to $x,$y"
  xdotool windowsize "$id" "$w" "$h"
  xdotool windowmove "$id" "$x" "$y"
  wait_for "window $id at $x,$y sized ${w}x$h" 15 moved_to "$id" "$x" "$y" "$w" "$h"
}

# One integer value of the settings file ("Name"=dword:hex), in decimal.
stored() {
  local hex
  hex=$(tr -d '\r' <"$settings_file" | sed -n "s/^\"$1\"=dword:\\([0-9a-fA-F]\\{8\\}\\)\$/\\1/p")
  [ -n "$hex" ] || fail "\"$1\" is not stored as a dword in $settings_file"
  # dword values are 32-bit: read them as signed, as the program does.
  local value=$((16#$hex))
  [ $value -lt 2147483648 ] || value=$((value - 4294967296))
  echo "$value"
}

expect_stored() {
  local name=$1 want=$2 got
  got=$(stored "$name")
  [ "$got" = "$want" ] || fail "settings: \"$name\" is $got, expected $want"
}

start_tavrix() {
  run=$((run + 1))
  step="starting tavrix (run $run)"
  # Reports of the sanitizers end up in the program's log; leaks inside
  # system libraries are suppressed (lsan.supp), ours still fail the run.
  LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}" \
    "$tavrix" >"$work/tavrix-$run.log" 2>&1 &
  app_pid=$!
}

# Waits for the program to end by itself and checks its exit status.
expect_exit_0() {
  step="waiting for tavrix to exit (run $run)"
  local deadline=$((SECONDS + 30))
  while kill -0 "$app_pid" 2>/dev/null; do
    [ $SECONDS -lt $deadline ] || fail "tavrix did not exit within 30s after Exit Program"
    sleep 0.1
  done
  local status=0
  wait "$app_pid" || status=$?
  app_pid=""
  [ $status -eq 0 ] || fail "tavrix exited with status $status (run $run)"
  if grep -q -E 'ERROR: (Address|Leak|UndefinedBehavior)Sanitizer|runtime error:' "$work/tavrix-$run.log"; then
    cp "$work/tavrix-$run.log" "$artifacts/e2e-tavrix-$run.log"
    fail "sanitizer report in the output of run $run: $artifacts/e2e-tavrix-$run.log"
  fi
}

# File/Save in the report window, the file name typed into the dialog.
save_report_as() {
  local report=$1 file=$2 dialog
  dialog=$(open_save_dialog "$report")
  shot "save-dialog-$run"
  type_file_name "$dialog" "$file"
  wait_for "the saved file $file" 15 test -s "$file"
}

expect_same_as_cli() {
  local saved=$1 expected="$work/expected.csv"
  step="comparing $saved with tavrix-cli"
  "$cli" --order "$order" --lower "$lower" --upper "$upper" --format csv "$f1" "$f2" >"$expected"
  [ -s "$expected" ] || fail "tavrix-cli wrote nothing"
  cmp "$saved" "$expected" || fail "the saved CSV differs from tavrix-cli's output"
}

# Closes the report window from the window manager (Alt+F4), as a user would.
close_report() {
  local report=$1
  activate "$report"
  step="closing the report window"
  xdotool key --clearmodifiers alt+F4
  wait_for "the report window to close" 15 window_hidden "$report"
}

# Closes the report window with the close box at the right end of its title
# bar, as a user would.
click_close_box() {
  local report=$1 x y w l r t b extents
  activate "$report"
  step="clicking the report window's close box"
  read -r x y w _ <<<"$(client_geometry "$report")"
  extents=$(xprop -id "$report" _NET_FRAME_EXTENTS | sed -n 's/.*= *//p' | tr -d ',')
  read -r l r t b <<<"$extents"
  # openbox draws the close button last in the title bar, a few pixels in.
  xdotool mousemove $((x + w + r - 12)) $((y - t / 2)) click 1
  wait_for "the report window to close by its close box" 15 window_hidden "$report"
}

# File/Print in the report window; prints the print dialog's id.
open_print_dialog() { open_from_file_menu "$1" Print p Print; }

# The size and modification time of a file, or nothing when there is none.
file_stamp() { stat -c '%s %y' "$1" 2>/dev/null || true; }
is_pdf() { [ "$(head -c 5 "$1" 2>/dev/null)" = "%PDF-" ]; }
# The queue's driver puts a printer-language header before the PDF.
is_printout() { head -c 1000 "$1" 2>/dev/null | grep -aq '%PDF-'; }

# The window WM_TRANSIENT_FOR names, as a decimal id; empty when none.
transient_for() {
  local hex
  hex=$(xprop -id "$1" WM_TRANSIENT_FOR 2>/dev/null | sed -n 's/.*window id # *\(0x[0-9a-fA-F]*\).*/\1/p')
  [ -n "$hex" ] && echo $((hex))
  return 0
}

expect_transient_for() {
  local window=$1 owner=$2 name=$3 got
  got=$(transient_for "$window")
  [ "$got" = "$owner" ] || fail "$name is transient for \"$got\", expected its window $owner"
}

# Minimises a notice through the window manager, restores it, and checks it
# stayed up as the modal window in between.
minimise_and_restore() {
  local notice=$1
  step="minimising window $notice"
  xdotool windowminimize "$notice"
  wait_for "window $notice to be minimised" 15 window_hidden "$notice"
  sleep 0.5
  kill -0 "$app_pid" 2>/dev/null || fail "tavrix ended after a notice was minimised"
  step="restoring window $notice"
  xdotool windowactivate "$notice" 2>/dev/null || true
  wait_for "window $notice to be restored" 15 window_shown "$notice"
  activate "$notice"
}

# Go! with too few carriers: Warning1 comes up over the main window; Return
# presses its "Sorry!", then the main window is active again.
warning_and_sorry() {
  local main=$1 warning
  activate "$main"
  step="pressing Go! for the warning"
  xdotool key Return
  warning=$(find_window "Warning..." 15)
  activate "$warning"
  xdotool key Return
  wait_for "the warning to close" 15 window_hidden "$warning"
  wait_for "the main window to be active again" 15 active_is "$main"
}

# Opens the dialog of File/<item> in the report window (the item's access
# key, the dialog's title); prints the dialog's id.
open_from_file_menu() {
  local report=$1 item=$2 key=$3 title=$4 dialog="" attempt
  step="opening File/$item"
  activate "$report"
  # The menu pops up asynchronously: the key goes to it once it is open. If
  # the menu did not open, or the dialog does not come, close all and try
  # again.
  for attempt in 1 2 3; do
    xdotool key --clearmodifiers alt+f
    if (wait_for "the File menu" 5 has_popup); then
      xdotool key --clearmodifiers "$key"
      if (wait_for "\"$title\"" 10 has_window "$title"); then
        dialog=$(our_windows window "$title" | head -n 1)
        break
      fi
    fi
    echo "File/$item attempt $attempt did not open the dialog; trying again" >&2
    xdotool key Escape
    activate "$report"
  done
  [ -n "$dialog" ] || fail "File/$item did not open \"$title\""
  activate "$dialog"
  echo "$dialog"
}

# Opens File/Save in the report window; prints the dialog's id.
open_save_dialog() { open_from_file_menu "$1" Save s "Save IM Product Data"; }

# Types a file name over the one in the save dialog's name field and presses Enter.
type_file_name() {
  local dialog=$1 file=$2
  step="typing the file name into the save dialog"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 20 "$file"
  sleep 0.3
  xdotool key Return
  wait_for "\"Save IM Product Data\" to close" 15 window_hidden "$dialog"
}

# --- first run: pick, calculate, save, move, quit --------------------------------

start_tavrix
main=$(find_window Tavrix 30)
activate "$main"
shot main-1
main_designed=$(frame_geometry "$main")

step="Go! with no carriers"
# Both carriers are "--": Go! (Enter) brings up Warning1, transient for the
# main window. Minimised and restored it is still the modal notice, and
# after "Sorry!" the main window takes keys again: Go! brings it back.
xdotool key Return
warning=$(find_window "Warning..." 15)
expect_transient_for "$warning" "$main" "Warning1"
minimise_and_restore "$warning"
shot warning-restored-1
step="pressing Sorry! on the restored warning"
xdotool key Return
wait_for "the restored warning to close" 15 window_hidden "$warning"
wait_for "the main window to be active after the warning" 15 active_is "$main"
warning_and_sorry "$main"

step="picking the carriers, order and frequency window"
# Typing into a closed list selects the first entry that starts with the
# typed text; Tab walks F1, F2, Order, FreqLower, FreqUpper.
xdotool type --delay 40 "$f1"
xdotool key Tab
xdotool type --delay 40 "$f2"
xdotool key Tab
xdotool type --delay 40 "$order"
xdotool key Tab
xdotool type --delay 40 "$lower"
xdotool key Tab
xdotool type --delay 40 "$upper"
shot picked-1
# Enter presses the default button, Go!.
xdotool key Return
report=$(find_window "IM Product Report" 30)
shot report-1
save_report_as "$report" "$work/first.csv"
expect_same_as_cli "$work/first.csv"

# Closed as a user closes it, by the close box and by Alt+F4, the report
# comes back where it was and as large, each time: the window manager's
# close must not cost it its place.
report_shown=$(frame_geometry "$report")
for round in 1 2 3 4 5 6 7 8 9 10; do
  if [ $((round % 2)) -eq 1 ]; then click_close_box "$report"; else close_report "$report"; fi
  activate "$main"
  step="Go! after closing the report (round $round)"
  xdotool key Return
  report=$(find_window "IM Product Report" 30)
  wait_for "the report window to be framed again (round $round)" 15 frame_at "$report" "$report_shown"
  sleep 0.3
  [ "$(frame_geometry "$report")" = "$report_shown" ] ||
    fail "round $round: the report came back at $(frame_geometry "$report"), not at $report_shown"
done
shot report-shown-again

# File/Print: the dialog opens on the default queue, and the job reaches it.
dialog=$(open_print_dialog "$report")
shot print-dialog-queue
step="printing to the default queue"
xdotool key Return
wait_for "the print dialog to close" 15 window_hidden "$dialog"
if ! (wait_for "the job in the queue's output $printout" 60 is_printout "$printout"); then
  lpstat -W all -o >&2 || true
  tail -n 20 "$cups_dir/log/error_log" >&2 || true
  fail "the job did not reach the queue's output $printout"
fi
printed=$(file_stamp "$printout")

# Then to a file: "Print to File (PDF)" is the last destination in the list
# that has the focus, and the file name goes into its field.
pdf="$work/report.pdf"
dialog=$(open_print_dialog "$report")
step="choosing Print to File (PDF)"
xdotool key --clearmodifiers End
sleep 0.5
xdotool key --clearmodifiers Tab Tab
xdotool key --clearmodifiers ctrl+a
xdotool type --delay 20 "$pdf"
shot print-dialog-file
xdotool key Return
wait_for "the print dialog to close after printing to a file" 15 window_hidden "$dialog"
wait_for "the printout in $pdf" 30 is_pdf "$pdf"

# The next print goes to the same file, not to the queue. The file goes
# first, so that no question whether to replace it comes in between.
rm -f "$pdf"
dialog=$(open_print_dialog "$report")
shot print-dialog-again
step="printing again, to the file chosen last"
xdotool key Return
wait_for "the print dialog to close the second time" 15 window_hidden "$dialog"
wait_for "the printout in $pdf written again" 30 is_pdf "$pdf"
sleep 1
[ "$(file_stamp "$printout")" = "$printed" ] || fail "the print meant for $pdf went to the printer queue"

move_window "$report" "$report_to_x" "$report_to_y" "$report_to_w" "$report_to_h"
report_closed=$(frame_geometry "$report")
step="sending the report window two close requests at once"
"$send_close_requests" "$report" 2
wait_for "the report window to close" 15 window_hidden "$report"
sleep 0.5
kill -0 "$app_pid" 2>/dev/null || fail "two close requests to the report window ended tavrix"

read -r _ _ main_w main_h <<<"$(client_geometry "$main")"
move_window "$main" "$main_to_x" "$main_to_y" "$main_w" "$main_h"
main_closed=$(frame_geometry "$main")
[ "$main_closed" != "$main_designed" ] || fail "the main window did not move"
activate "$main"
shot before-exit-1

step="clicking Exit Program"
# Exit Program sits at 162,200 (75x25) in the main window's client area.
xdotool mousemove --window "$main" 199 212 click 1
expect_exit_0

# --- what was stored ---------------------------------------------------------------

step="reading $settings_file"
[ -f "$settings_file" ] || fail "no settings file at $settings_file"
expect_stored "F1 Index" "$expected_f1_index"
expect_stored "F2 Index" "$expected_f2_index"
expect_stored "Harmonic Order" "$expected_order_index"
expect_stored "Lower Limit" "$expected_lower_index"
expect_stored "Upper Limit" "$expected_upper_index"
read -r mx my _ _ <<<"$main_closed"
expect_stored "Main Left" "$mx"
expect_stored "Main Top" "$my"
read -r rx ry rw rh <<<"$report_closed"
expect_stored "Data Left" "$rx"
expect_stored "Data Top" "$ry"
expect_stored "Data Width" "$rw"
expect_stored "Data Height" "$rh"

# --- second run: everything comes back -------------------------------------------

start_tavrix
main=$(find_window Tavrix 30)
wait_for "the main window back at $main_closed" 15 frame_at "$main" "$main_closed"
activate "$main"
shot main-2

step="clicking Go!"
# Go! sits at 18,200 (75x25) in the main window's client area.
xdotool mousemove --window "$main" 55 212 click 1
report=$(find_window "IM Product Report" 30)
wait_for "the report window back at $report_closed" 15 frame_at "$report" "$report_closed"
shot report-2
# The same lists as before the restart give the same file.
save_report_as "$report" "$work/second.csv"
expect_same_as_cli "$work/second.csv"
close_report "$report"

activate "$main"
step="pressing Exit Program from the keyboard"
# The click on Go! gave it the focus; Exit Program is next in tab order.
xdotool key Tab space
expect_exit_0

# --- third run: ended by a signal, it stores nothing ---------------------------

start_tavrix
main=$(find_window Tavrix 30)
activate "$main"
step="moving the main window, then ending the program with SIGTERM"
cp "$settings_file" "$work/before-signal.reg"
xdotool windowmove "$main" 300 200
wait_for "the main window moved to 300,200" 15 moved_to "$main" 300 200 255 234
kill -TERM "$app_pid"
wait "$app_pid" 2>/dev/null || true
app_pid=""
cmp -s "$settings_file" "$work/before-signal.reg" || fail "ending by a signal changed $settings_file"

# --- fourth run: the file-error notice, then two close requests to the main window

start_tavrix
main=$(find_window Tavrix 30)
activate "$main"
step="Go! with the restored selections"
xdotool key Return
report=$(find_window "IM Product Report" 30)
# /proc takes no new file: each save shows FileError, transient for the
# report window, and afterwards the report window is active again, each
# time. The first time the notice is also minimised and restored.
for attempt in 1 2 3 4 5; do
  dialog=$(open_save_dialog "$report")
  type_file_name "$dialog" /proc/tavrix-e2e.csv
  file_error=$(find_window "File Error..." 15)
  expect_transient_for "$file_error" "$report" "FileError"
  activate "$file_error"
  if [ $attempt -eq 1 ]; then
    minimise_and_restore "$file_error"
    shot file-error-restored
  fi
  step="pressing Sorry! on FileError (attempt $attempt)"
  xdotool key Return
  wait_for "FileError to close (attempt $attempt)" 15 window_hidden "$file_error"
  wait_for "the report window to be active after FileError (attempt $attempt)" 15 active_is "$report"
  sleep 0.3
  active_is "$report" || fail "after FileError (attempt $attempt) window $(xdotool getactivewindow) became active, not the report window"
done

step="moving the main window, then sending it two close requests at once"
xdotool windowmove "$main" 340 260
wait_for "the main window moved to 340,260" 15 moved_to "$main" 340 260 255 234
main_closed=$(frame_geometry "$main")
"$send_close_requests" "$main" 2
expect_exit_0
read -r mx my _ _ <<<"$main_closed"
expect_stored "Main Left" "$mx"
expect_stored "Main Top" "$my"
expect_stored "F1 Index" "$expected_f1_index"

step="done"
echo "e2e: picked, calculated, saved, restarted, restored, a signal stored nothing, notices survived the window manager, as expected"
