#!/usr/bin/env bash
# A crash after an autosave, with the real program driven only through X input events on a
# virtual display with a JACK dummy server: import a WAV, save, add a chapter, wait for the
# autosave, kill the program, start it again with the project, answer "Recover", save, and check
# from outside (halvory-cli) that the project holds what the autosave held.
# Every wait is on a window, a file, a log line or the screen, with a time-out.
# Screenshots of each step go to BUILD_DIR/recovery. Usage: recovery_session.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
shots=$build/recovery
work=$(mktemp -d /tmp/halvory-recovery-XXXXXX)
rm -rf "$shots" && mkdir -p "$shots"
source "$(dirname "$0")/../../test_support/program_session.sh"
cleanup() {
  stop_session
  rm -rf "$work"
}
trap cleanup EXIT
use_private_home "$work"
mkdir -p "$work/show"
log=$work/halvory.log
project=$work/show/Show.halvory
autosave=$work/show/.Show.halvory.autosave
step=0

fail() {
  echo "FAILED: $*" >&2
  screenshot failure || true
  [[ -f $log ]] && tail -n 40 "$log" >&2
  exit 1
}
wait_until() {  # seconds, then the command to wait for
  wait_until_within "$@" || fail "timed out waiting for: ${*:2}"
}
screenshot() {
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 \
    "$shots/$1.png"
}
shot() {
  step=$((step + 1))
  screenshot "$(printf '%02d' "$step")-$1"
}
colour_at() {  # x y: the screen's colour there as rrggbb
  ffmpeg -loglevel error -f x11grab -video_size 1x1 -i "$DISPLAY+$1,$2" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 - | od -An -tx1 | tr -d ' \n'
}
colour_is() {
  [[ $(colour_at "$1" "$2") == "$3" ]]
}
colour_is_not() {
  [[ $(colour_at "$1" "$2") != "$3" ]]
}
light_at() {  # a menu's light background
  local c
  c=$(colour_at "$1" "$2")
  ((16#${c:0:2} >= 0xe0 && 16#${c:2:2} >= 0xe0 && 16#${c:4:2} >= 0xe0))
}
visible_window() {
  xdotool search --onlyvisible --name "$1"
}
no_visible_window() {
  ! xdotool search --onlyvisible --name "$1"
}
log_has() {
  grep -qF -- "$1" "$log"
}
click() {
  xdotool mousemove --sync "$1" "$2" click 1
}
control_click() {
  xdotool mousemove --sync "$1" "$2" keydown ctrl click 1 keyup ctrl
}
keys() {
  xdotool key "$@"
}
# The main window at the screen's corner, 1280 × 800: track rows of 150 pixels below a
# 105-pixel header, 360-pixel track headers, 24 pixels a second.
timeline_x() {
  awk -v s="$1" 'BEGIN { printf "%d", 360 + s * 24 }'
}
track_y() {
  echo $((184 + ($1 - 1) * 150 + $2))
}
choose_file() {  # title path, typed into the chooser's name field
  wait_until 20 visible_window "^$1\$"
  xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)"
  keys ctrl+a
  xdotool type --delay 15 "$2"
  keys Return
  wait_until_within 3 no_visible_window "^$1\$" || keys Return
  wait_until 10 no_visible_window "^$1\$"
  xdotool windowfocus --sync "$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')"
}
start_halvory() {
  "$build/bin/Halvory" "$@" >> "$log" 2>&1 &
  halvory=$!
  keep_process "$halvory"
}
# The centre of the green pixels (a dialog's confirm button) in the region w h x y, as "x y";
# nothing when there are none.
green_centre() {
  ffmpeg -loglevel error -f x11grab -video_size "$1x$2" -i "$DISPLAY+$3,$4" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 - | python3 -c '
import sys
w, x0, y0 = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
data = sys.stdin.buffer.read()
hits = [(i // 3 % w, i // 3 // w) for i in range(0, len(data), 3)
        if data[i + 1] > data[i] + 50 and data[i + 1] > data[i + 2] + 30]
if hits:
    print(x0 + sum(h[0] for h in hits) // len(hits), y0 + sum(h[1] for h in hits) // len(hits))
' "$1" "$3" "$4"
}
has_green() {
  [[ -n $(green_centre "$@") ]]
}
project_contents() {  # the command line's summary without the lines naming the file
  "$build/bin/halvory-cli" info "$1" 2> /dev/null | grep -v '^Project:\|^Autosave:'
}

start_virtual_display "$work" 1280x800 || fail "the virtual display did not start"
start_jack_server "halvory-recovery-$$" 44100 256 "$work/jack.log" \
  || fail "the JACK server did not start: $(cat "$work/jack.log")"
sox -n -r 44100 -c 2 -b 16 "$work/voice.wav" synth 6 sine 440 gain -12

# --- First run: a saved project, then an edit that only the autosave holds --------------------

start_halvory
wait_until 60 visible_window '^Halvory$'
wait_until 60 log_has "main window shown"
click 21 19
wait_until 10 light_at 100 286
click 60 286
choose_file "Import Audio" "$work/voice.wav"
wait_until 30 colour_is "$(timeline_x 3)" "$(track_y 1 100)" ffffff
keys ctrl+s
choose_file "Save Project" "$project"
wait_until 20 test -s "$project"
shot saved

lane_y=125
control_click "$(timeline_x 2)" $lane_y
wait_until 10 colour_is_not "$(timeline_x 2.2)" $lane_y 23212b
wait_until 20 test -s "$autosave"
shot autosaved
kill -KILL "$halvory"
wait "$halvory" || true
autosaved=$(project_contents "$autosave")
[[ $autosaved == *"Chapters: 1"* ]] || fail "the autosave lacks the chapter: $autosaved"
[[ $(project_contents "$project") == *"Chapters: 0"* ]] || fail "the project changed"

# --- Second run: the project from the command line, its work recovered ------------------------

start_halvory "$project"
wait_until 60 log_has "recovery offered: $project"
# The question's box lies in the middle of the window; "Recover" is its green button.
wait_until 10 has_green 420 400 430 200
shot recover-question
click $(green_centre 420 400 430 200)
wait_until 20 colour_is "$(timeline_x 3)" "$(track_y 1 100)" ffffff
shot recovered
keys ctrl+s
wait_until 20 test ! -e "$autosave"
[[ $(project_contents "$project") == "$autosaved" ]] \
  || fail "the saved project differs from the autosave: $(project_contents "$project")"
shot saved-recovered
echo "recovered the autosave's work"
