#!/usr/bin/env bash
# A laptop with a projector: on two screens the stage fills the projector (the screen that is not
# primary) and the operator console opens on the laptop's. A draw run from the console's keyboard
# is booked like one run on the stage.
source "$(dirname "$0")/lib.sh"
e2e_setup_two_screens "$1" "$2"

for i in $(seq 1 50); do printf 'N%03d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\n特等奖=特等奖\r\n特等奖人数=5\r\n特等奖一次抽取人数=2\r\n禁用特效=真\r\n'

# Where xwininfo puts window ID on the root window: "X Y W H".
place_of() {
  xwininfo -id "$1" | awk '/Absolute upper-left X:/ {x = $4} /Absolute upper-left Y:/ {y = $4}
    /^ *Width:/ {w = $2} /^ *Height:/ {h = $2} END {print x, y, w, h}'
}
# Without a window manager a window may be mapped a moment before it takes its final geometry:
# waits until CHECK holds for the place of window ID.
wait_place() {
  local id=$1 check=$2 what=$3 deadline=$((SECONDS + E2E_TIMEOUT))
  until "$check" $(place_of "$id"); do
    [ "$SECONDS" -lt "$deadline" ] || e2e_fail "waited $E2E_TIMEOUT s for $what; it is at $(place_of "$id")"
    sleep "$E2E_POLL"
  done
}
covers_projector() { [ "$*" = "1920 0 1920 1080" ]; }
inside_laptop_screen() { [ "$1" -ge 0 ] && [ "$2" -ge 0 ] && [ $(($1 + $3)) -le 1920 ] && [ $(($2 + $4)) -le 1080 ]; }

e2e_start
e2e_wait_line 'stage placed on '
stage_line=$(e2e_line 'stage placed on ')
[ "$stage_line" = "korvani: stage placed on DUMMY1 at 1920,0 1920x1080" ] ||
  e2e_fail "the stage is not on the projector: $stage_line"
e2e_wait_line 'console shown on '
console_line=$(e2e_line 'console shown on ')
[ "$console_line" = "korvani: console shown on DUMMY0" ] ||
  e2e_fail "the console is not on the primary screen: $console_line"
e2e_wait_line 'stage shown'

stage=$(e2e_wait_window '^KorvaniVer5.0$' shown)
console=$(e2e_wait_window '^Korvani 操作台$' shown)
wait_place "$stage" covers_projector "the stage to cover the right screen"
wait_place "$console" inside_laptop_screen "the console to lie on the left screen"

# The console has the keyboard; its tier chooser holds the focus, so Down takes the first tier.
xdotool windowfocus --sync "$console"
xdotool key Down
e2e_wait_line 'tier chosen '
[ "$(e2e_line 'tier chosen ')" = "korvani: tier chosen 特等奖" ] || e2e_fail "chosen: $(e2e_line 'tier chosen ')"
e2e_draw_once

e2e_check_two_winners_saved

# The whole root window, the console on the left and the stage on the right, kept for a person to
# look at. Both windows show something painted: a window left blank on its screen is one colour.
mkdir -p "$E2E_ROOT/build/e2e"
shot="$E2E_ROOT/build/e2e/console-two-screens.png"
e2e_screenshot "$shot"
[ "$(identify -format '%wx%h' "$shot")" = 3840x1080 ] || e2e_fail "the screenshot is not both screens"
painted() { # X Y W H: the area of the screenshot holds more than one colour
  [ "$(convert "$shot" -crop "$3x$4+$1+$2" +repage -format '%k' info:)" -gt 1 ]
}
painted $(place_of "$console") || e2e_fail "the console is blank in $shot"
painted 1920 0 1920 1080 || e2e_fail "the stage is blank in $shot"
kill -0 "$E2E_APP_PID"
echo "console end-to-end: ok"
