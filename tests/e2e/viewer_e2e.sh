#!/usr/bin/env bash
# F1 while the entries roll does nothing. After the draw F1 shows the results viewer over the whole
# stage with the winners in yellow on red, and F1 closes it again.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

for i in $(seq 1 50); do printf 'N%03d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\nzbt=年会\r\n特等奖=特等奖\r\n特等奖人数=5\r\n特等奖一次抽取人数=3\r\n禁用特效=真\r\n'

e2e_start_stage
e2e_choose_first_tier

# The viewer would hide the draw from the hall: F1 is handled and leaves it closed.
e2e_start_roll
xdotool key F1
e2e_wait_line 'hot key F1 handled (viewer closed)'
e2e_no_window '^抽奖结果$' || e2e_fail "F1 opened the viewer while the entries rolled"
e2e_stop_roll

# The pixels of a colour in a part of a picture.
count() {
  convert "$1" -crop "$2" -fill black +opaque "$3" -fill white -opaque "$3" -format '%[fx:round(mean*w*h)]' info:
}
# Red background, no trace of the stage's orange start button, and yellow text in the title band
# and in the list (three winner lines).
viewer_look() {
  yellowTitle=$(count "$1" 1280x130+0+5 yellow)
  yellowList=$(count "$1" 1270x300+5+140 yellow)
  red=$(count "$1" 1280x800+0+0 red)
  awk -v t="$yellowTitle" -v l="$yellowList" -v r="$red" 'BEGIN { exit !(t > 500 && l > 500 && r > 900000) }'
}

xdotool key F1
e2e_wait_dialog 抽奖结果
viewer=$E2E_BOX
e2e_screenshot "$E2E_DIR/viewer.png" viewer_look
[ -n "${E2E_SHOT:-}" ] && cp "$E2E_DIR/viewer.png" "$E2E_SHOT"

# The viewer covers the stage exactly.
eval "$(xdotool getwindowgeometry --shell "$viewer")"
[ "$X" -eq 0 ] && [ "$Y" -eq 0 ] && [ "$WIDTH" -eq 1280 ] && [ "$HEIGHT" -eq 800 ] || {
  echo "the viewer is at $X,$Y ${WIDTH}x$HEIGHT, not over the 1280x800 stage"; exit 1; }
status=0
viewer_look "$E2E_DIR/viewer.png" || status=$?
echo "yellow pixels: title $yellowTitle, list $yellowList; red pixels $red"
[ "$status" = 0 ] || { echo "the viewer does not show the title and the winners in yellow on red"; exit 1; }

xdotool key F1
e2e_wait_line 'hot key F1 handled (viewer closed)'
e2e_wait_gone '^抽奖结果$'
kill -0 "$E2E_APP_PID"
echo "viewer end-to-end: ok"
