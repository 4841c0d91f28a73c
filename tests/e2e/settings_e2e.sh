#!/usr/bin/env bash
# The settings on the real program: the menu's "奖项设置" opens the password window, Enter with
# no password set opens the settings panel, and a quota typed there and saved is in peizhi.a.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

for i in $(seq 1 20); do printf 'S%02d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\n特等奖=特等奖\r\n特等奖人数=3\r\n'

e2e_start
main=$(e2e_wait_window '^KorvaniVer5.0$')
sleep 1

# The menu, opened on the subtitle; its third item is "奖项设置".
xdotool mousemove 640 130 click 3
wait_shown '^更换$' >/dev/null
xdotool key Down Down Down Return
focus_and_press '^密码设置！$' Return

# The panel stands at 16, 144; its quota field of tier 1 lies at 90, 192 and Save at 141, 553.
sleep 0.5
xdotool mousemove 105 202 click --repeat 2 1
xdotool key ctrl+a
xdotool type --delay 50 '7'
xdotool mousemove 205 569 click 1
focus_and_press '^信息：$' Return
wait_config '特等奖人数=7'
kill -0 "$E2E_APP_PID"
echo "settings end-to-end: ok"
