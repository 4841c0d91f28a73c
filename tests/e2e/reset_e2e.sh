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
e2e_wait_line 'stage shown'
old_pid=$E2E_APP_PID

# "软件初始化" is the item above "退出", the last one of the menu.
e2e_open_menu
xdotool key Up Up Return
# Enter would cancel: the confirmation's default button is 取消. Tab moves to 确定, Space presses it.
e2e_answer 确定初始化？ Tab
xdotool key space
e2e_answer 信息： Return
e2e_wait_exit "$old_pid"

# The new copy: another process, on this test's own X server (its standard error is the same
# file), with the stage up.
E2E_APP_PID=""
e2e_wait_line 'stage shown'
new_pid=""
new_copy_shown() {
  local window
  window=$(xdotool search --onlyvisible --name '^KorvaniVer5.0$' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && new_pid=$(xdotool getwindowpid "$window" 2>/dev/null || true)
  [ -n "$new_pid" ] && [ "$new_pid" != "$old_pid" ]
}
e2e_until "the new copy's stage" new_copy_shown
E2E_APP_PID=$new_pid
[ "$(e2e_count_lines 'stage shown')" = 2 ] || e2e_fail "expected two starts"
# Every start-up question comes before the stage shows: the new copy asked none.
[ "$(e2e_count_lines 'dialog shown 提示$')" = 0 ] || e2e_fail "a question was asked"
# The new copy holds F1: it opens the results viewer, and F1 again closes it.
xdotool key F1
e2e_wait_dialog 抽奖结果
xdotool key F1
e2e_wait_line 'hot key F1 handled (viewer closed)'

config=$(gbk_config)
grep -q '^特等奖人数=3' <<<"$config" && grep -q '^zbt=年会抽奖' <<<"$config" || { echo "$config"; exit 1; }
! grep -q 'password\|zweizhi\|jindu' <<<"$config" || { echo "$config"; echo "old settings kept"; exit 1; }
[ ! -e "$E2E_APP/抽奖结果.txt" ] && [ ! -e "$E2E_APP/底图.jpg" ] && [ "$(cat "$E2E_APP/底图_bak.jpg")" = JPEG ]
archives=("$E2E_APP"/历史抽奖记录/*抽奖结果.txt)
[ -f "${archives[0]}" ] || { echo "the results were not archived"; exit 1; }
echo "reset end-to-end: ok"
