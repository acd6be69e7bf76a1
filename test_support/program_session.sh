# Sourced by scripts that run the real program: a private home, a virtual X display and a JACK
# dummy server of their own, the processes started for them, and waits with a time-out.
# The caller sets `set -euo pipefail`, calls stop_session on exit and starts its own programs
# with keep_process.

session_pids=()

# Remembers a process to stop at the end, after every one started later.
keep_process() {
  session_pids+=("$1")
}

# Stops the remembered processes, last started first: JACK's clients leave before their server,
# the display goes last. A program that does not end within ten seconds of being asked (the
# program may be asking about unsaved changes) is killed.
stop_session() {
  local i pid
  for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
    pid=${session_pids[i]}
    kill "$pid" 2> /dev/null || true
    wait_until_within 10 process_ended "$pid" || kill -KILL "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
  done
}

# Whether a process is gone or only waits to be reaped.
process_ended() {
  [[ ! -e /proc/$1/stat ]] || [[ $(awk '{ print $3 }' "/proc/$1/stat") == Z ]]
}

# Polls the command that follows until it succeeds; status 1 when $1 seconds ran out first.
wait_until_within() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@" > /dev/null 2>&1; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}

# A home folder below $1 of its own: no settings, plugin list or recording of the user's is
# touched.
use_private_home() {
  export HOME=$1/home XDG_RUNTIME_DIR=$1/runtime
  mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

# Xvfb on a free display of the size $2 (WIDTHxHEIGHT), its log in folder $1; exports DISPLAY.
# Without -noreset the server resets when its last client leaves, and a program started again
# right after quitting finds no display while it does.
start_virtual_display() {
  exec 3> "$1/display"
  Xvfb -displayfd 3 -screen 0 "$2x24" -nolisten tcp -noreset > "$1/xvfb.log" 2>&1 &
  keep_process $!
  exec 3>&-
  wait_until_within 10 test -s "$1/display" || return 1
  export DISPLAY=:$(< "$1/display")
  export QT_QPA_PLATFORM=xcb
  wait_until_within 10 xdotool getmouselocation
}

jack_port_exists() {
  jack_lsp 2> /dev/null | grep -qx -- "$1"
}

# The server answers before its driver has registered every port; a device opened then sees fewer
# channels than the dummy back end has.
jack_server_ready() {
  jack_port_exists system:capture_2 && jack_port_exists system:playback_2
}

# A JACK server with the dummy back end at rate $2 and block $3, named $1 for this script's
# clients (JACK_DEFAULT_SERVER), its log in $4. A server that dies while starting can leave the
# per-user metadata store half made, and then every later server dies too; it is removed before
# another try, as a server's exit does.
start_jack_server() {
  export JACK_DEFAULT_SERVER=$1 JACK_NO_AUDIO_RESERVATION=1 JACK_NO_START_SERVER=1
  local attempt jack
  for attempt in 1 2 3; do
    jackd --no-realtime -n "$1" -d dummy -r "$2" -p "$3" > "$4" 2>&1 &
    jack=$!
    if wait_until_within 10 jack_server_ready && kill -0 "$jack" 2> /dev/null; then
      keep_process "$jack"
      return 0
    fi
    kill "$jack" 2> /dev/null || true
    rm -rf "/dev/shm/jack_db-$(id -u)"
  done
  return 1
}
