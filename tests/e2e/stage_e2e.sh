#!/usr/bin/env bash
# The real program under X11: the right button opens the pop-up menu at the pointer, a Ctrl-drag
# moves the main title and saves its place, the close box asks and Cancel keeps the program
# running, and "退出" with OK saves the progress, archives the results and ends the program.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

# A window manager's close box, for a server that has none.
cc -o "$E2E_DIR/close_request" "$E2E_ROOT/tests/e2e/close_request.c" -lX11

for i in $(seq 1 50); do printf '139%08d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\nzbt=年会抽奖\r\n特等奖=特等奖\r\n特等奖人数=3\r\n[jindu]\r\n计数1=1\r\n'
# An interrupted event: the start offers to continue it, and the exit archives its results.
printf '13900000007\r\n' >"$E2E_APP/进度.a"
e2e_write_gbk 抽奖结果.txt '13900000007  ------  特等奖\r\n'

e2e_start
e2e_answer 提示 Return   # Yes: continue
e2e_wait_line 'stage shown'
main=$(e2e_wait_window '^KorvaniVer5.0$' shown)

# The right button on the subtitle opens the menu where the pointer is.
e2e_open_menu
menu=$(e2e_wait_window '^更换$' shown)
place=$(xdotool getwindowgeometry "$menu")
[[ "$place" == *"Position: 640,130 "* ]] || { echo "$place"; echo "the menu is not at the pointer"; exit 1; }
xdotool key Escape
e2e_wait_gone '^更换$'

# Ctrl held, the main title (design place 24, 20, scaled to 31, 21 on 1280 x 800) is dragged
# by 100, 140.
xdotool mousemove 640 60
xdotool keydown ctrl
xdotool mousedown 1
xdotool mousemove 690 130
xdotool mousemove 740 200
xdotool mouseup 1
xdotool keyup ctrl
wait_config '标签1左边=131'
wait_config '标签1顶边=161'

# The close box: the question comes, Cancel keeps the program and what was saved before it.
"$E2E_DIR/close_request" "$main"
e2e_answer 确定退出软件吗？ Escape
e2e_wait_gone '^确定退出软件吗？$'
kill -0 "$E2E_APP_PID"
wait_config '屏幕宽度=1280'
config=$(gbk_config)
[ "$(grep -c '左边=\|顶边=' <<<"$config")" = 22 ] || { echo "$config"; echo "not every place was saved"; exit 1; }
[ ! -e "$E2E_APP/历史抽奖记录" ] || { echo "Cancel archived the results"; exit 1; }

# "退出" is the last item of the menu; OK ends the program after saving and archiving.
e2e_open_menu
xdotool key Up Return
e2e_answer 确定退出软件吗？ Return
e2e_wait_exit "$E2E_APP_PID"
E2E_APP_PID=""

[ "$(cat "$E2E_APP/进度.a")" = "$(printf '13900000007\r\n')" ] || { echo "progress lost"; exit 1; }
archives=("$E2E_APP"/历史抽奖记录/*抽奖结果.txt)
[ "${#archives[@]}" = 1 ] && [ -f "${archives[0]}" ] || { ls -la "$E2E_APP/历史抽奖记录"; echo "no archive"; exit 1; }
cmp "${archives[0]}" "$E2E_APP/抽奖结果.txt"
name=$(basename "${archives[0]}")
grep -Eq '^[0-9]{4}年[0-9]{1,2}月[0-9]{1,2}日([0-9]{1,2}时([0-9]{1,2}分([0-9]{1,2}秒)?)?)?抽奖结果\.txt$' <<<"$name" ||
  { echo "archive name: ${archives[0]}"; exit 1; }
echo "stage end-to-end: ok"
