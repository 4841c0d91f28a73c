# Helpers for the end-to-end tests: a private X server, a fresh application folder with a copy of
# the executable, and waits. Source it; then call e2e_setup EXE ROOT (one screen under Xvfb) or
# e2e_setup_two_screens EXE ROOT (two screens under Xorg).
#
# Nothing here waits a fixed time. The program runs with KORVANI_LOG_EVENTS=1 and says on standard
# error what it has done ("korvani: draw rolling", the lines are listed in src/app/main.cpp); a
# script waits for those lines, for windows or for files. Every wait is bounded by E2E_TIMEOUT
# seconds (60 unless set) and, when it runs out, fails the test saying what it waited for and what
# the program said.
set -euo pipefail

E2E_TIMEOUT=${E2E_TIMEOUT:-60}
# How often a wait looks again.
E2E_POLL=0.1
# How many lines of each pattern e2e_wait_line has waited for so far.
declare -A E2E_LINES_SEEN=()

# True while the process runs (a finished child that is not yet waited for counts as ended).
e2e_alive() { ps -o stat= -p "$1" 2>/dev/null | grep -qv Z; }

# Fails the test with a reason and the program's standard error. Also ends a script when called
# inside $(...): the assignment fails, and set -e ends the script.
e2e_fail() {
  {
    echo "e2e: $*"
    if [ -s "${E2E_DIR:-}/korvani.err" ]; then
      echo "---- korvani's standard error:"
      cat "$E2E_DIR/korvani.err"
      : >"$E2E_DIR/reported"
    fi
  } >&2
  exit 1
}

# Runs COMMAND... until it succeeds; WHAT names the wait when it runs out.
e2e_until() {
  local what=$1 deadline=$((SECONDS + E2E_TIMEOUT))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "waited $E2E_TIMEOUT s for $what"
    sleep "$E2E_POLL"
  done
}

e2e_setup() {
  e2e_make_app "$1" "$2"
  # An X server only this test talks to: Xvfb takes a display no other server holds and writes its
  # number to descriptor 3 once it accepts connections.
  Xvfb -displayfd 3 -screen 0 "${E2E_SCREEN:-1280x800}x24" -nolisten tcp \
    3>"$E2E_DIR/display" >"$E2E_DIR/xserver.log" 2>&1 &
  E2E_XSERVER=$!
  E2E_XSERVER_NAME=Xvfb
  trap e2e_cleanup EXIT
  e2e_until "Xvfb to take a display" e2e_display_named
  E2E_DISPLAY=":$(head -n1 "$E2E_DIR/display")"
  export DISPLAY="$E2E_DISPLAY"
}

# A fresh application folder with a copy of the executable, in a temporary folder of the test.
e2e_make_app() {
  E2E_EXE="$1"
  E2E_ROOT="$2"
  E2E_DIR=$(mktemp -d /tmp/korvani-e2e.XXXXXX)
  E2E_APP="$E2E_DIR/app"
  E2E_DISPLAY=""
  mkdir -p "$E2E_APP"
  cp "$E2E_EXE" "$E2E_APP/korvani"
}

e2e_display_named() {
  e2e_alive "$E2E_XSERVER" || e2e_fail "$E2E_XSERVER_NAME ended: $(cat "$E2E_DIR/xserver.log")"
  [ -n "$(head -n1 "$E2E_DIR/display")" ]
}

# The status with which a test that cannot run here ends; ctest counts it as skipped.
E2E_SKIP=77
e2e_skip() {
  echo "e2e: skipped: $*" >&2
  exit "$E2E_SKIP"
}

# Two screens side by side as a laptop and a projector give them: Xorg with the dummy video
# driver, its outputs DUMMY0 (primary, left) and DUMMY1 (right) at 1920 x 1080 each on one
# 3840 x 1080 root window. Xvfb has a single output, so the program would see one screen there.
# Xorg reads a configuration from any path only when run by root; without root or the packages
# (scripts/setup.sh installs them) the test is skipped.
e2e_setup_two_screens() {
  [ "$(id -u)" = 0 ] || e2e_skip "the two-screen server is Xorg, which reads its own configuration only as root"
  command -v Xorg >/dev/null || e2e_skip "no Xorg (xserver-xorg-core)"
  command -v xrandr >/dev/null || e2e_skip "no xrandr (x11-xserver-utils)"
  [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] || e2e_skip "no dummy video driver (xserver-xorg-video-dummy)"
  e2e_make_app "$1" "$2"
  mkdir "$E2E_DIR/xorg.conf.d"
  # No input devices of the machine: the tests type through XTEST. VideoRam (kB) holds the whole
  # 3840 x 1080 frame at 32 bits a pixel, with room to spare.
  cat >"$E2E_DIR/xorg.conf" <<'EOF'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080"
    Virtual 3840 1080
  EndSubSection
EndSection
EOF
  # -configdir to an empty folder keeps the machine's xorg.conf.d out (Xorg logs the empty folder
  # as an error and goes on); -sharevts stays on the console's current terminal instead of
  # switching the machine to a terminal of its own.
  Xorg -displayfd 3 -config "$E2E_DIR/xorg.conf" -configdir "$E2E_DIR/xorg.conf.d" \
    -logfile "$E2E_DIR/Xorg.log" -noreset -nolisten tcp -sharevts -novtswitch \
    3>"$E2E_DIR/display" >"$E2E_DIR/xserver.log" 2>&1 </dev/null &
  E2E_XSERVER=$!
  E2E_XSERVER_NAME=Xorg
  trap e2e_cleanup EXIT
  e2e_until "Xorg to take a display" e2e_display_named
  E2E_DISPLAY=":$(head -n1 "$E2E_DIR/display")"
  export DISPLAY="$E2E_DISPLAY"
  # The driver lists 1920x1080 among its own modes; a driver that does not gets it made.
  grep -q '^   1920x1080 ' <<<"$(xrandr)" ||
    xrandr --newmode 1920x1080 173.00 1920 2048 2248 2576 1080 1083 1088 1120 -hsync +vsync ||
    e2e_fail "xrandr could not make the mode 1920x1080"
  xrandr --addmode DUMMY1 1920x1080 || e2e_fail "xrandr could not give DUMMY1 the mode 1920x1080"
  xrandr --output DUMMY0 --mode 1920x1080 --primary --output DUMMY1 --mode 1920x1080 --right-of DUMMY0 ||
    e2e_fail "xrandr could not place DUMMY1 right of DUMMY0"
  local monitors
  monitors=$(xrandr --listmonitors)
  [ "$(head -n1 <<<"$monitors")" = "Monitors: 2" ] &&
    grep -Eq '^ 0: \+\*DUMMY0 1920/[0-9]+x1080/[0-9]+\+0\+0 ' <<<"$monitors" &&
    grep -Eq '^ 1: \+DUMMY1 1920/[0-9]+x1080/[0-9]+\+1920\+0 ' <<<"$monitors" ||
    e2e_fail "Xorg did not take two screens side by side: $monitors"
}

e2e_cleanup() {
  local status=$?
  # A failed run shows what the program said, so a failure in CI can be read without the folder.
  if [ "$status" != 0 ] && [ ! -e "${E2E_DIR:-}/reported" ] && [ -s "${E2E_DIR:-}/korvani.err" ]; then
    echo "---- korvani's standard error:"
    tail -n 40 "$E2E_DIR/korvani.err"
  fi
  if [ "$status" != 0 ] && [ -n "${E2E_DIR:-}" ]; then
    echo "---- $E2E_XSERVER_NAME (${E2E_DISPLAY:-no display}, $(e2e_alive "$E2E_XSERVER" && echo running || echo ended)):"
    tail -n 20 "$E2E_DIR/xserver.log"
  fi
  [ -n "${E2E_APP_PID:-}" ] && kill "$E2E_APP_PID" 2>/dev/null || true
  # A program that is not our child (a restarted copy) is not waited for below: wait until it is gone
  # before its folder is removed under it.
  if [ -n "${E2E_APP_PID:-}" ]; then
    for _ in $(seq 1 50); do e2e_alive "$E2E_APP_PID" || break; sleep 0.1; done
  fi
  [ -n "${E2E_OTHER_PID:-}" ] && kill "$E2E_OTHER_PID" 2>/dev/null || true
  kill "$E2E_XSERVER" 2>/dev/null || true
  wait 2>/dev/null || true
  if [ "${E2E_KEEP:-0}" != 1 ]; then rm -rf "$E2E_DIR"; fi
}

# Writes UTF-8 text to a file of the application folder as GBK.
e2e_write_gbk() { printf '%b' "$2" | iconv -f UTF-8 -t GBK >"$E2E_APP/$1"; }

# Starts the program in its folder and returns once it has said its first line (or ended); its
# standard error goes to $E2E_DIR/korvani.err.
e2e_start() {
  local attempt
  for attempt in 1 2 3; do
    # exec: the recorded pid is the program's own, so the cleanup ends the program and not only a shell.
    (cd "$E2E_APP" && KORVANI_LOG_EVENTS=1 ASAN_OPTIONS=detect_leaks=0 exec ./korvani >"$E2E_DIR/korvani.out" 2>"$E2E_DIR/korvani.err") &
    E2E_APP_PID=$!
    E2E_LINES_SEEN=()
    e2e_until "the program to start" e2e_started
    # Should the X server refuse the program for a moment, the harness starts it again instead of
    # failing a test of the program on it.
    if ! e2e_alive "$E2E_APP_PID" && grep -q 'could not connect to display' "$E2E_DIR/korvani.err"; then
      wait "$E2E_APP_PID" 2>/dev/null || true
      echo "the X server refused the program's start (attempt $attempt); starting it again" >&2
      e2e_until "the X server to answer" e2e_x_answers
      continue
    fi
    return 0
  done
  e2e_fail "the X server refused the program three times"
}

e2e_x_answers() { xdpyinfo -display "$E2E_DISPLAY" >/dev/null 2>&1; }
e2e_started() { grep -q '^korvani: ' "$E2E_DIR/korvani.err" 2>/dev/null || ! e2e_alive "$E2E_APP_PID"; }

# How many lines "korvani: PATTERN..." the program has printed (PATTERN: a grep basic expression,
# matched from the start of what follows "korvani: ").
e2e_count_lines() {
  local count
  count=$(grep -c -- "^korvani: $1" "$E2E_DIR/korvani.err" 2>/dev/null || true)
  echo "${count:-0}"
}

# Waits for the next line "korvani: PATTERN...": the N-th such line, where N - 1 earlier calls
# waited for the same PATTERN, so two draws wait for two lines. Fails after TIMEOUT seconds
# (E2E_TIMEOUT unless given), or at once when the program has ended without printing it. Call it
# directly, not inside $(...), so that the count is kept.
e2e_wait_line() {
  local pattern=$1 timeout=${2:-$E2E_TIMEOUT} ended
  local want=$((${E2E_LINES_SEEN[$pattern]:-0} + 1)) deadline=$((SECONDS + ${2:-$E2E_TIMEOUT}))
  while :; do
    # Whether the program lives is asked first: a line it printed just before it ended still counts.
    ended=0
    [ -n "${E2E_APP_PID:-}" ] && ! e2e_alive "$E2E_APP_PID" && ended=1
    if [ "$(e2e_count_lines "$pattern")" -ge "$want" ]; then
      E2E_LINES_SEEN[$pattern]=$want
      return 0
    fi
    [ "$ended" = 0 ] || e2e_fail "the program ended before its line $want matching 'korvani: $pattern'"
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "waited $timeout s for line $want matching 'korvani: $pattern'"
    sleep "$E2E_POLL"
  done
}

# The text of the line the last e2e_wait_line PATTERN waited for.
e2e_line() {
  grep -- "^korvani: $1" "$E2E_DIR/korvani.err" | sed -n "${E2E_LINES_SEEN[$1]}p"
}

# Starts the program and waits for its stage to show, with the keyboard on it; E2E_MAIN is its window.
e2e_start_stage() {
  e2e_start
  e2e_wait_line 'stage shown'
  E2E_MAIN=$(e2e_wait_window '^KorvaniVer5.0$' shown)
  xdotool windowfocus --sync "$E2E_MAIN"
}

# Chooses the first tier in the chooser at X Y (default: its place on the 1280 x 800 stage, 90
# pixels above the bottom edge at left 180).
e2e_choose_first_tier() {
  xdotool mousemove --sync "${1:-230}" "${2:-725}" click 1
  e2e_wait_line 'tier list shown'
  xdotool key Down Return
  e2e_wait_line 'tier chosen '
}

# Space starts a draw; returns once the entries roll.
e2e_start_roll() {
  xdotool key space
  e2e_wait_line 'draw rolling'
}

# Space stops the draw; returns once its winners are booked, and fails unless they are on disk.
e2e_stop_roll() {
  xdotool key space
  e2e_wait_line 'draw \(not \)\?saved'
  local line
  line=$(e2e_line 'draw \(not \)\?saved')
  [[ "$line" == "korvani: draw saved "* ]] || e2e_fail "the draw's winners are not on disk: $line"
}

# One draw from the keyboard: space starts the roll, space stops it once the entries roll.
e2e_draw_once() {
  e2e_start_roll
  e2e_stop_roll
}

# Opens the stage's pop-up menu with the right button at X Y (default: on the subtitle).
e2e_open_menu() {
  xdotool mousemove --sync "${1:-640}" "${2:-130}" click 3
  e2e_wait_line 'menu shown'
}

# Waits for a window whose title matches; prints its id. With "shown" as second argument only a
# window on the screen counts (the menu's window lives on while hidden).
e2e_wait_window() {
  local args=(--name "$1") id="" deadline=$((SECONDS + E2E_TIMEOUT))
  [ "${2:-}" = shown ] && args=(--onlyvisible "${args[@]}")
  while :; do
    id=$(xdotool search "${args[@]}" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "no ${2:-} window named $1 within $E2E_TIMEOUT s"
    sleep "$E2E_POLL"
  done
}

# Waits until no window whose title matches is on the screen.
e2e_wait_gone() {
  e2e_until "the window $1 to go" e2e_no_window "$1"
}
e2e_no_window() { [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null || true)" ]; }

# Waits until the program says its next box or dialog titled TITLE is up; E2E_BOX is its window.
e2e_wait_dialog() {
  e2e_wait_line "dialog shown $1\$"
  E2E_BOX=$(e2e_wait_window "^$1\$" shown)
}

# Answers the next box or dialog titled TITLE with KEY.
e2e_answer() {
  e2e_wait_dialog "$1"
  xdotool windowfocus --sync "$E2E_BOX"
  xdotool key "$2"
}

# Waits until the program has ended and it was ended with status 0.
e2e_wait_exit() {
  local pid=$1 rc=0
  e2e_until "the program to end" e2e_ended "$pid"
  wait "$pid" || rc=$?
  [ "$rc" = 0 ] || e2e_fail "the program ended with $rc"
}
e2e_ended() { ! e2e_alive "$1"; }

# A picture of the whole screen in FILE once the screen stands still: pictures are taken until two in
# a row are the same. The program may say what it did a moment before the screen shows it: given a
# CHECK command, the pictures go on until CHECK FILE holds too, and should it never hold, the last
# still picture is left for the script's own checks to judge.
e2e_screenshot() {
  local file=$1 last="$E2E_DIR/screen-last.png" deadline=$((SECONDS + E2E_TIMEOUT)) still
  shift
  import -window root "$last"
  while :; do
    import -window root "$file"
    still=0
    [ "$(compare -metric AE "$last" "$file" null: 2>&1 || true)" = 0 ] && still=1
    if [ "$still" = 1 ] && { [ $# = 0 ] || "$@" "$file"; }; then return 0; fi
    if [ "$SECONDS" -ge "$deadline" ]; then
      [ "$still" = 1 ] && return 0
      e2e_fail "the screen did not stand still within $E2E_TIMEOUT s"
    fi
    cp "$file" "$last"
  done
}

gbk_config() { iconv -f GBK -t UTF-8 "$E2E_APP/peizhi.a"; }
# Waits until the configuration holds a line.
wait_config() { e2e_until "the configuration to hold $1" config_holds "$1"; }
config_holds() { [[ "$(gbk_config)" == *$'\n'"$1"$'\r'* ]]; }

# Checks what a first draw of two winners of 特等奖 leaves on disk: two lines in 进度.a, the same two
# winners in the results log, and the tier's count.
e2e_check_two_winners_saved() {
  local lines
  lines=$(wc -l <"$E2E_APP/进度.a")
  [ "$lines" -eq 2 ] || { echo "expected 2 winners in 进度.a, found $lines"; cat "$E2E_APP/进度.a"; exit 1; }
  iconv -f GBK -t UTF-8 "$E2E_APP/抽奖结果.txt" >"$E2E_DIR/results.txt"
  [ "$(grep -c '^N0[0-9][0-9]  ------  特等奖'$'\r''$' "$E2E_DIR/results.txt")" -eq 2 ] || {
    echo "the results log is not two winner lines"; cat -A "$E2E_DIR/results.txt"; exit 1; }
  # Each winner of the progress file is a line of the results log.
  while IFS=$'\r' read -r winner _; do grep -q "^$winner  ------  " "$E2E_DIR/results.txt"; done <"$E2E_APP/进度.a"
  config_holds '计数1=2' || { gbk_config; e2e_fail "the count of the tier is not 2"; }
}
