#!/usr/bin/env bash
# The settings on the real program: the menu's "奖项设置" opens the password window, Enter with
# no password set opens the settings panel, and a quota typed there and saved is in peizhi.a.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

for i in $(seq 1 20); do printf 'S%02d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\n特等奖=特等奖\r\n特等奖人数=3\r\n'

e2e_start_stage

# The menu, opened on the subtitle; its third item is "奖项设置".
e2e_open_menu
xdotool key Down Down Down Return
e2e_answer 密码设置！ Return

# The panel stands at 16, 144; its quota field of tier 1 lies at 90, 192 and Save at 141, 553.
e2e_wait_line 'settings panel shown'
xdotool mousemove 105 202 click --repeat 2 1
xdotool key ctrl+a
xdotool type --delay 50 '7'
xdotool mousemove 205 569 click 1
e2e_answer 信息： Return
wait_config '特等奖人数=7'
kill -0 "$E2E_APP_PID"
echo "settings end-to-end: ok"
