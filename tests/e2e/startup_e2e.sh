#!/usr/bin/env bash
# The real program under X11: it starts on a participant list, its stage renders Chinese text,
# and F1 reaches it while another program's window has the keyboard focus.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

for i in $(seq 1 300); do printf '139%08d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\nzbt=年会抽奖\r\n特等奖=特等奖\r\n一等奖人数=3\r\n'

e2e_start
e2e_wait_line 'stage shown'
main=$(e2e_wait_window '^KorvaniVer5.0$' shown)

# The stage shows the title in white over the red background: white pixels must be there.
title_white() {
  white=$(convert "$1" -crop 1280x150+0+0 -fill black +opaque white -format '%[fx:mean*w*h]' info:)
  awk -v w="$white" 'BEGIN { exit !(w > 500) }'
}
e2e_screenshot "$E2E_DIR/stage.png" title_white
status=0
title_white "$E2E_DIR/stage.png" || status=$?
echo "white pixels in the title band: $white"
[ "$status" = 0 ] || { echo "the title did not render"; exit 1; }

# Another program takes the focus; F1 still reaches Korvani.
xmessage -name other -title other "another program" &
E2E_OTHER_PID=$!
other=$(e2e_wait_window '^other$')
xdotool windowfocus --sync "$other"
focused=$(xdotool getwindowfocus)
[ "$focused" != "$main" ] || { echo "the other window did not get the focus"; exit 1; }
xdotool key F1
# F1 opens the results viewer over the stage; F1 again, still from the other program, closes it.
e2e_wait_dialog 抽奖结果
xdotool key F1
e2e_wait_line 'hot key F1 handled (viewer closed)'
e2e_wait_gone '^抽奖结果$'

# The program is still running and wrote its window mode at start.
kill -0 "$E2E_APP_PID"
iconv -f GBK -t UTF-8 "$E2E_APP/peizhi.a" | grep -q '界面大小=全屏'
echo "startup end-to-end: ok"
