# Helpers for the end-to-end tests: a private X server, a fresh application folder with a copy of
# the executable, and waiting for windows. Source it; then call e2e_setup EXE ROOT.
set -euo pipefail

# True while the process runs (a finished child that is not yet waited for counts as ended).
e2e_alive() { ps -o stat= -p "$1" 2>/dev/null | grep -qv Z; }

e2e_setup() {
  E2E_EXE="$1"
  E2E_ROOT="$2"
  E2E_DIR=$(mktemp -d /tmp/korvani-e2e.XXXXXX)
  E2E_APP="$E2E_DIR/app"
  mkdir -p "$E2E_APP"
  cp "$E2E_EXE" "$E2E_APP/korvani"
  # An X server only this test talks to. Xvfb takes its display's lock file atomically and ends at
  # once when another server holds it, so a display counts as ours only while our Xvfb lives on
  # after answering; two tests starting together then never share (or lose) a server.
  E2E_XVFB=""
  for n in $(seq 90 160); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${E2E_SCREEN:-1280x800}x24" -nolisten tcp >"$E2E_DIR/xvfb.log" 2>&1 &
    local pid=$!
    for _ in $(seq 1 100); do
      e2e_alive "$pid" || break
      xdpyinfo -display ":$n" >/dev/null 2>&1 && break
      sleep 0.1
    done
    sleep 0.2
    if e2e_alive "$pid" && xdpyinfo -display ":$n" >/dev/null 2>&1; then
      E2E_XVFB=$pid
      E2E_DISPLAY=":$n"
      break
    fi
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "$E2E_XVFB" ] || { echo "Xvfb did not start"; cat "$E2E_DIR/xvfb.log"; exit 1; }
  export DISPLAY="$E2E_DISPLAY"
  trap e2e_cleanup EXIT
}

e2e_cleanup() {
  local status=$?
  # A failed run shows what the program said, so a failure in CI can be read without the folder.
  if [ "$status" != 0 ] && [ -s "${E2E_DIR:-}/korvani.err" ]; then
    echo "---- korvani's standard error:"
    tail -n 40 "$E2E_DIR/korvani.err"
    echo "---- Xvfb ($E2E_DISPLAY, $(e2e_alive "$E2E_XVFB" && echo running || echo ended)):"
    tail -n 20 "$E2E_DIR/xvfb.log"
    xdpyinfo -display "$E2E_DISPLAY" 2>&1 | head -n 2 || true
    ls -la /tmp/.X11-unix/ 2>&1 | head -n 20
  fi
  [ -n "${E2E_APP_PID:-}" ] && kill "$E2E_APP_PID" 2>/dev/null || true
  # A program that is not our child (a restarted copy) is not waited for below: wait until it is gone
  # before its folder is removed under it.
  if [ -n "${E2E_APP_PID:-}" ]; then
    for _ in $(seq 1 50); do e2e_alive "$E2E_APP_PID" || break; sleep 0.1; done
  fi
  [ -n "${E2E_OTHER_PID:-}" ] && kill "$E2E_OTHER_PID" 2>/dev/null || true
  kill "$E2E_XVFB" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "${E2E_KEEP:-0}" != 1 ]; then rm -rf "$E2E_DIR"; fi
}

# Writes UTF-8 text to a file of the application folder as GBK.
e2e_write_gbk() { printf '%b' "$2" | iconv -f UTF-8 -t GBK >"$E2E_APP/$1"; }

# Starts the program in its folder; its standard error goes to $E2E_DIR/korvani.err.
e2e_start() {
  local attempt i
  for attempt in 1 2 3; do
    # exec: the recorded pid is the program's own, so the cleanup ends the program and not only a shell.
    (cd "$E2E_APP" && KORVANI_LOG_EVENTS=1 ASAN_OPTIONS=detect_leaks=0 exec ./korvani >"$E2E_DIR/korvani.out" 2>"$E2E_DIR/korvani.err") &
    E2E_APP_PID=$!
    # Now and then a client finds a freshly started Xvfb refusing it for a moment (the server answers
    # again right after). That start ends at once; the harness starts the program again instead of
    # failing a test of the program on it.
    for i in $(seq 1 30); do
      e2e_alive "$E2E_APP_PID" || break
      grep -q 'stage shown\|could not connect' "$E2E_DIR/korvani.err" 2>/dev/null && break
      sleep 0.1
    done
    if ! e2e_alive "$E2E_APP_PID" && grep -q 'could not connect to display' "$E2E_DIR/korvani.err"; then
      wait "$E2E_APP_PID" 2>/dev/null || true
      echo "the X server refused the program's start (attempt $attempt); starting it again" >&2
      sleep 0.5
      continue
    fi
    return 0
  done
}

# Starts the program and waits for its stage to show, with the keyboard on it; E2E_MAIN is its window.
e2e_start_stage() {
  e2e_start
  E2E_MAIN=$(e2e_wait_window '^KorvaniVer5.0$')
  sleep 1
  xdotool windowfocus --sync "$E2E_MAIN"
}

# Chooses the first tier in the chooser at X Y (default: its place on the 1280 x 800 stage, 90
# pixels above the bottom edge at left 180).
e2e_choose_first_tier() {
  xdotool mousemove --sync "${1:-230}" "${2:-725}" click 1
  sleep 0.5
  xdotool key Down Return
  sleep 0.5
}

# One draw from the keyboard: space starts the roll, space a second later stops it.
e2e_draw_once() {
  xdotool key space
  sleep 1
  xdotool key space
}

# Waits for a window whose title matches; prints its id. With "shown" as second argument only a
# window on the screen counts (the menu's window lives on while hidden).
e2e_wait_window() {
  local args=(--name "$1") id=""
  [ "${2:-}" = shown ] && args=(--onlyvisible "${args[@]}")
  for _ in $(seq 1 150); do
    id=$(xdotool search "${args[@]}" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  echo "no ${2:-} window named $1" >&2
  return 1
}

# Waits until a file holds a pattern.
e2e_wait_grep() {
  for _ in $(seq 1 100); do
    grep -q "$1" "$2" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "timed out waiting for '$1' in $2" >&2
  cat "$2" >&2 || true
  return 1
}

gbk_config() { iconv -f GBK -t UTF-8 "$E2E_APP/peizhi.a"; }
# Waits until the configuration holds a line.
wait_config() {
  for _ in $(seq 1 50); do
    [[ "$(gbk_config)" == *$'\n'"$1"$'\r'* ]] && return 0
    sleep 0.1
  done
  gbk_config
  echo "the configuration never held $1"
  return 1
}
wait_shown() { e2e_wait_window "$1" shown; }
focus_and_press() {
  local box
  box=$(wait_shown "$1")
  xdotool windowfocus --sync "$box"
  xdotool key "$2"
}
