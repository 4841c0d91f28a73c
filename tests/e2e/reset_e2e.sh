#!/usr/bin/env bash
# "软件初始化" on the real program: after the two boxes the program ends, a new copy of it starts
# on the fresh files without a resume question, and that copy holds F1.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

for i in $(seq 1 50); do printf '139%08d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\nzbt=年会抽奖\r\n特等奖=特等奖\r\n特等奖人数=3\r\npassword=x\r\n[zweizhi]\r\n标签1左边=300\r\n[jindu]\r\n计数1=1\r\n'
e2e_write_gbk 抽奖结果.txt '13900000007  ------  特等奖\r\n'
printf 'JPEG' >"$E2E_APP/底图.jpg"

e2e_start
main=$(e2e_wait_window '^KorvaniVer5.0$')
old_pid=$E2E_APP_PID
sleep 1

# "软件初始化" is the item above "退出", the last one of the menu.
xdotool mousemove 640 130 click 3
wait_shown '^更换$' >/dev/null
xdotool key Up Up Return
focus_and_press '^确定初始化？$' Return
focus_and_press '^信息：$' Return

for _ in $(seq 1 100); do
  ps -o stat= -p "$old_pid" 2>/dev/null | grep -qv Z || break
  sleep 0.1
done
rc=0
wait "$old_pid" || rc=$?
[ "$rc" = 0 ] || { echo "the program ended with $rc"; exit 1; }

# The new copy: another process, on this test's own X server, with the stage up.
new_pid=""
for _ in $(seq 1 100); do
  window=$(xdotool search --onlyvisible --name '^KorvaniVer5.0$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && new_pid=$(xdotool getwindowpid "$window" 2>/dev/null || true)
  [ -n "$new_pid" ] && [ "$new_pid" != "$old_pid" ] && break
  new_pid=""
  sleep 0.1
done
[ -n "$new_pid" ] || { echo "no new copy of the program started"; exit 1; }
E2E_APP_PID=$new_pid
[ "$(grep -c 'stage shown' "$E2E_DIR/korvani.err")" = 2 ] || { cat "$E2E_DIR/korvani.err"; exit 1; }
sleep 1
[ -z "$(xdotool search --onlyvisible --name '^提示$' 2>/dev/null || true)" ] || { echo "a question was asked"; exit 1; }
# The new copy holds F1: it opens the results viewer, and F1 again closes it.
xdotool key F1
wait_shown '^抽奖结果$' >/dev/null
xdotool key F1
e2e_wait_grep 'hot key F1 handled (viewer closed)' "$E2E_DIR/korvani.err"

config=$(gbk_config)
grep -q '^特等奖人数=3' <<<"$config" && grep -q '^zbt=年会抽奖' <<<"$config" || { echo "$config"; exit 1; }
! grep -q 'password\|zweizhi\|jindu' <<<"$config" || { echo "$config"; echo "old settings kept"; exit 1; }
[ ! -e "$E2E_APP/抽奖结果.txt" ] && [ ! -e "$E2E_APP/底图.jpg" ] && [ "$(cat "$E2E_APP/底图_bak.jpg")" = JPEG ]
archives=("$E2E_APP"/历史抽奖记录/*抽奖结果.txt)
[ -f "${archives[0]}" ] || { echo "the results were not archived"; exit 1; }
echo "reset end-to-end: ok"
