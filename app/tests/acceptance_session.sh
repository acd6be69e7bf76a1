#!/usr/bin/env bash
# A podcaster's session with the real program, driven only through X input events on a virtual
# display with a JACK dummy server: import a WAV and an MP3, move, trim and split a clip, add and
# rename chapters, record a tone that a JACK client plays into the inputs, put a built-in effect
# on track 1 and an LV2 plugin on the master, save, quit, start again with the saved project,
# check it came back whole, and export MP3 and WAV through the export window. The exports and
# the take are then checked from outside with ffprobe and sox.
# Every wait is on a window title, a file, a log line or the screen, with a time-out.
# Screenshots of each step go to BUILD_DIR/acceptance. Usage: acceptance_session.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
shots=$build/acceptance
work=$(mktemp -d /tmp/halvory-acceptance-XXXXXX)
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
step=0

fail() {
  echo "FAILED: $*" >&2
  screenshot failure || true
  for file in "$work"/{jack,tone}.log; do
    [[ -s $file ]] && cat "$file" >&2
  done
  [[ -f $log ]] && tail -n 40 "$log" >&2
  exit 1
}
# Waits up to $1 seconds for the command that follows to succeed.
wait_until() {
  wait_until_within "$@" || fail "timed out waiting for: ${*:2}"
}
screenshot() {
  ffmpeg -loglevel error -y -f x11grab -video_size 1280x800 -i "$DISPLAY" -frames:v 1 \
    "$shots/$1.png"
}
# Saves a numbered screenshot of the step just done.
shot() {
  step=$((step + 1))
  screenshot "$(printf '%02d' "$step")-$1"
}
colour_at() {  # x y: the screen's colour there as rrggbb
  ffmpeg -loglevel error -f x11grab -video_size 1x1 -i "$DISPLAY+$1,$2" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 - | od -An -tx1 | tr -d ' \n'
}
colour_is() {  # x y rrggbb
  [[ $(colour_at "$1" "$2") == "$3" ]]
}
colour_is_not() {
  [[ $(colour_at "$1" "$2") != "$3" ]]
}
# A popup's or dialog's light background; the timeline and the headers are dark.
light_at() {
  local c
  c=$(colour_at "$1" "$2")
  ((16#${c:0:2} >= 0xe0 && 16#${c:2:2} >= 0xe0 && 16#${c:4:2} >= 0xe0))
}
region_digest() {  # w h x y
  ffmpeg -loglevel error -f x11grab -video_size "$1x$2" -i "$DISPLAY+$3,$4" -frames:v 1 \
    -f rawvideo -pix_fmt rgb24 - | md5sum
}
region_differs() {  # digest w h x y
  [[ $(region_digest "$2" "$3" "$4" "$5") != "$1" ]]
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
log_count() {
  grep -cF -- "$1" "$log" || true
}
log_count_above() {  # text count
  (($(log_count "$1") > $2))
}
click() {
  xdotool mousemove --sync "$1" "$2" click 1
}
control_click() {
  xdotool mousemove --sync "$1" "$2" keydown ctrl click 1 keyup ctrl
}
drag() {  # from-x from-y to-x to-y, in small steps as a hand would
  xdotool mousemove --sync "$1" "$2" mousedown 1
  for i in 1 2 3 4 5 6 7 8; do
    xdotool mousemove --sync $(($1 + ($3 - $1) * i / 8)) $(($2 + ($4 - $2) * i / 8))
  done
  xdotool mouseup 1
}
keys() {
  xdotool key "$@"
}
type_text() {
  xdotool type --delay 15 "$1"
}

# The layout the session relies on: the main window at the screen's corner, 1280 × 800, track
# rows of 150 pixels below a 105-pixel header, 360-pixel track headers, 24 pixels a second.
timeline_x() {  # seconds (decimal) -> screen x
  awk -v s="$1" 'BEGIN { printf "%d", 360 + s * 24 }'
}
track_y() {  # track number, offset in the row -> screen y
  echo $((184 + ($1 - 1) * 150 + $2))
}

# Answers the file chooser titled $1 as a keyboard user would: the whole path typed into its
# name field, which has the focus, then Return. The field's completion list may take the first
# Return; the chooser then gets another.
choose_file() {  # title path
  wait_until 20 visible_window "^$1\$"
  xdotool windowfocus --sync "$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)"
  keys ctrl+a
  type_text "$2"
  keys Return
  wait_until_within 3 no_visible_window "^$1\$" || keys Return
  wait_until 10 no_visible_window "^$1\$"
  # Without a window manager the keyboard focus does not go back to the main window by itself:
  # it goes to the window under the pointer, where the chooser was.
  xdotool windowfocus --sync "$(xdotool getmouselocation --shell | sed -n 's/^WINDOW=//p')"
}
choose_file_to_write() {  # title folder name
  choose_file "$1" "$2/$3"
}
choose_file_to_read() {  # title path
  choose_file "$1" "$2"
}
open_file_menu_item() {  # y of the item
  click 21 19
  wait_until 10 light_at 100 "$1"
  click 60 "$1"
}
start_halvory() {
  wait_until 10 xdotool getmouselocation
  "$build/bin/Halvory" "$@" >> "$log" 2>&1 &
  halvory=$!
  keep_process "$halvory"
}
quit_halvory() {
  keys ctrl+q
  local deadline=$((SECONDS + 30))
  while kill -0 "$halvory" 2> /dev/null; do
    ((SECONDS < deadline)) || fail "Halvory did not quit"
    sleep 0.05
  done
  wait "$halvory" || fail "Halvory exited with status $?"
}
export_through_window() {  # format item y (empty keeps MP3), file name
  keys ctrl+shift+e
  wait_until 20 visible_window '^Export to File$'
  if [[ -n $1 ]]; then
    click 222 47
    wait_until 10 light_at 250 "$1"
    click 250 "$1"
  fi
  shot "export-options-$2"
  local done_before
  done_before=$(log_count "export completed")
  # The Export button: 80 × 28 pixels, 16 pixels from the window's right and bottom edges.
  local X Y WIDTH HEIGHT WINDOW SCREEN
  eval "$(xdotool search --onlyvisible --name '^Export to File$' getwindowgeometry --shell \
    | head -n 6)"
  click $((X + WIDTH - 56)) $((Y + HEIGHT - 30))
  choose_file_to_write Export "$work/show" "$2"
  wait_until 60 log_count_above "export completed" "$done_before"
  [[ -s $work/show/$2 ]] || fail "the export wrote no $2"
  shot "exported-$2"
}
project_info() {  # the command line's summary, but the line naming the file
  "$build/bin/halvory-cli" info "$1" 2> /dev/null | grep -v '^Project:'
}

# --- The machine: a display, a JACK server, the fixtures ----------------------------------------

start_virtual_display "$work" 1280x800 || fail "the virtual display did not start"
start_jack_server "halvory-acceptance-$$" 44100 256 "$work/jack.log" \
  || fail "the JACK server did not start: $(cat "$work/jack.log")"

sox -n -r 44100 -c 2 -b 16 "$work/voice.wav" synth 6 sine 440 gain -12
sox -n -r 44100 -c 1 -b 16 "$work/music.wav" synth 4 sine 330 gain -12
lame --quiet "$work/music.wav" "$work/music.mp3"

# --- First run: build the episode --------------------------------------------------------------

start_halvory
wait_until 60 visible_window '^Halvory$'
wait_until 60 log_has "main window shown"
shot start

# The voice on the first track, at the start.
open_file_menu_item 286
choose_file_to_read "Import Audio" "$work/voice.wav"
wait_until 30 colour_is "$(timeline_x 3)" "$(track_y 1 100)" ffffff
shot imported-wav

# A second track, chosen by its header, takes the music.
click 30 143
wait_until 10 colour_is_not 275 "$(track_y 2 106)" 18171c
click 120 "$(track_y 2 136)"
open_file_menu_item 286
choose_file_to_read "Import Audio" "$work/music.mp3"
wait_until 30 colour_is "$(timeline_x 2)" "$(track_y 2 100)" ffffff
shot imported-mp3

# Move the music to 6 s by its title strip, trim its end back to 9 s, split it at 8 s.
drag "$(timeline_x 1.5)" "$(track_y 2 10)" "$(timeline_x 7.5)" "$(track_y 2 10)"
wait_until 10 colour_is "$(timeline_x 9.5)" "$(track_y 2 100)" ffffff
wait_until 10 colour_is_not "$(timeline_x 2)" "$(track_y 2 100)" ffffff
shot moved
drag $(($(timeline_x 10) - 2)) "$(track_y 2 10)" $(($(timeline_x 9) - 2)) "$(track_y 2 10)"
wait_until 10 colour_is_not "$(timeline_x 9.5)" "$(track_y 2 100)" ffffff
shot trimmed
click "$(timeline_x 8)" "$(track_y 1 76)"
click "$(timeline_x 6.5)" "$(track_y 2 10)"
keys ctrl+t
shot split

# Three chapters; the first is renamed.
lane_y=125
control_click "$(timeline_x 1)" $lane_y
wait_until 10 colour_is_not "$(timeline_x 1.2)" $lane_y 23212b
xdotool mousemove --sync "$(timeline_x 1.8)" $lane_y click --repeat 2 --delay 80 1
type_text "Intro"
keys Return
control_click "$(timeline_x 5)" $lane_y
wait_until 10 colour_is_not "$(timeline_x 5.2)" $lane_y 23212b
control_click "$(timeline_x 11)" $lane_y
wait_until 10 colour_is_not "$(timeline_x 11.2)" $lane_y 23212b
shot chapters

# The built-in Compressor on track 1, its editor shown and hidden again.
wait_until 300 log_has "Plugin scan completed"
click 116 "$(track_y 1 57)"
wait_until 20 visible_window '^Select FX1 for Untitled Track$'
shot effect-choice
click 47 100
wait_until 20 visible_window '^Compressor$'
shot compressor
click 162 "$(track_y 1 57)"
wait_until 20 no_visible_window '^Compressor$'

# An LV2 plugin from Debian on the master, found by filtering the list by name.
click 116 633
wait_until 20 visible_window '^Select FX1 for Master$'
list=$(region_digest 360 400 0 60)
click 180 22
type_text "Fast Lookahead"
wait_until 10 region_differs "$list" 360 400 0 60
shot lv2-choice
click 60 100
wait_until 30 log_has "Preparing 'Fast Lookahead limiter'"
wait_until 20 no_visible_window '^Select FX1 for Master$'
shot effects

# Record three seconds of a tone that a JACK client plays into the inputs, at 9 s on the armed
# first track.
tone=halvory-tone-$$
jack_simple_client "$tone" > "$work/tone.log" 2>&1 &
keep_process $!
wait_until 20 jack_port_exists "$tone:output2"
mapfile -t inputs < <(jack_lsp | grep -E ':in_[12]$' | grep -v '^system:')
((${#inputs[@]} == 2)) || fail "Halvory's two inputs are not on the JACK server"
jack_connect "$tone:output1" "${inputs[0]}"
jack_connect "$tone:output2" "${inputs[1]}"
click "$(timeline_x 9)" "$(track_y 1 76)"
keys ctrl+r
wait_until 20 log_has "recording started"
takes=$HOME/Music/Halvory/Recordings
wait_until 10 compgen -G "$takes/*.wav"
take=$(compgen -G "$takes/*.wav" | head -n 1)
take_bytes_for_three_seconds() {
  local channels bits
  channels=$(soxi -c "$take") && bits=$(soxi -b "$take") || return 1
  (($(stat -c %s "$take") >= 44 + 3 * 44100 * channels * bits / 8))
}
wait_until 30 take_bytes_for_three_seconds
keys ctrl+r
wait_until 20 log_has "recording stopped"
keys space
wait_until 20 log_has "playback stopped"
wait_until 20 colour_is "$(timeline_x 11)" "$(track_y 1 100)" ffffff
shot recorded

# Save with Ctrl+S: a new project asks where.
keys ctrl+s
choose_file_to_write "Save Project" "$work/show" "Episode.halvory"
wait_until 30 visible_window '^Episode$'
[[ -s $work/show/Episode.halvory ]] || fail "the project was not saved"
shot saved
quit_halvory

# --- Second run: the saved episode comes back, and is exported -----------------------------------

start_halvory "$work/show/Episode.halvory"
wait_until 60 visible_window '^Episode$'
wait_until 60 log_has "project opened: file://$work/show/Episode.halvory"
wait_until 30 colour_is "$(timeline_x 11)" "$(track_y 1 100)" ffffff
shot reopened
# What the program holds now, written out again, is what was saved.
click 640 520
keys ctrl+shift+s
choose_file_to_write "Save Project" "$work/show" "Episode Reopened.halvory"
wait_until 30 visible_window '^Episode Reopened$'
saved=$(project_info "$work/show/Episode.halvory")
reopened=$(project_info "$work/show/Episode Reopened.halvory")
[[ $saved == "$reopened" ]] || fail "the reopened project differs: $saved ≠ $reopened"
grep -q "effect slot 1: Compressor" <<< "$saved" || fail "no Compressor on track 1: $saved"
grep -q "effect slot 1: Fast Lookahead limiter" <<< "$saved" || fail "no LV2 on the master"
grep -q "Missing plugins: 0" <<< "$saved" || fail "plugins are missing: $saved"
grep -q "Chapters: 3" <<< "$saved" || fail "not three chapters: $saved"
grep -q "0:06.000 to 0:08.000, $work/music.mp3" <<< "$saved" || fail "no split music: $saved"
grep -q "0:08.000 to 0:09.000, $work/music.mp3" <<< "$saved" || fail "no split music: $saved"

export_through_window "" episode.mp3
export_through_window 77 episode.wav
quit_halvory

# --- From outside: the exports and the take ----------------------------------------------------

end=$(jq '[.clips[].track_region.to_sec] | max' "$work/show/Episode.halvory")
chapters=$(ffprobe -v error -show_chapters -of csv=p=0 \
  -show_entries chapter=start_time,end_time:chapter_tags=title "$work/show/episode.mp3")
# The tag keeps milliseconds: the last chapter ends at the project's end to the millisecond.
awk -F, -v e="$end" 'NR == 1 { ok = $0 == "1.000000,5.000000,Intro" }
  NR == 2 { ok = ok && $0 == "5.000000,11.000000,Untitled Chapter" }
  NR == 3 { ok = ok && $1 == "11.000000" && $3 == "Untitled Chapter" && $2 > e - 0.001 && $2 < e + 0.001 }
  END { exit !(ok && NR == 3) }' <<< "$chapters" || fail "the MP3's chapters are: $chapters"
mp3_seconds=$(ffprobe -v error -show_entries format=duration -of csv=p=0 "$work/show/episode.mp3")
awk -v d="$mp3_seconds" -v e="$end" 'BEGIN { exit !(d > e - 0.1 && d < e + 0.1) }' \
  || fail "the MP3 lasts $mp3_seconds s, the project $end s"
# The export renders whole blocks of 32 frames, so the WAV ends at the project's end rounded up.
wav_frames=$(soxi -s "$work/show/episode.wav")
awk -v f="$wav_frames" -v e="$end" 'BEGIN { x = e * 44100; exit !(f >= x - 0.5 && f < x + 32) }' \
  || fail "the WAV holds $wav_frames frames, the project ends at $end s"
for channel in 1 2; do
  stats=$(sox "$take" -n remix $channel stat 2>&1)
  awk '/RMS +amplitude/ { rms = $3 } /Rough +frequency/ { f = $3 }
       END { exit !(rms > 0.1 && f > 200) }' <<< "$stats" || fail "the take holds no tone: $stats"
done
# The strongest bin of the left channel's spectrum, summed over sox's windows of 2048 samples
# (21.5 Hz a bin): unlike a count of zero crossings, a block the device missed does not move it.
left=$(sox "$take" -n remix 1 stat -freq 2>&1 | awk 'NF == 2 && $1 > 0 { sum[$1] += $2 }
  END { for (f in sum) if (sum[f] > best) { best = sum[f]; peak = f }; print peak }')
awk -v f="$left" 'BEGIN { exit !(f > 220.5 - 21.6 && f < 220.5 + 21.6) }' \
  || fail "the take's left channel peaks at $left Hz, not at the tone's 220.5"
echo "acceptance session passed; screenshots in $shots"
