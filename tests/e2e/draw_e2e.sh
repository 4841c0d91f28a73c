#!/usr/bin/env bash
# A whole draw from the keyboard on the real program: choose a tier, space to start, space to
# stop, and the winners are in the results log, the progress file and the counts.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

for i in $(seq 1 50); do printf 'N%03d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\n特等奖=特等奖\r\n特等奖人数=5\r\n特等奖一次抽取人数=2\r\n禁用特效=真\r\n'

e2e_start_stage

e2e_choose_first_tier
e2e_draw_once

# The program has said the winners are on disk.
lines=$(wc -l <"$E2E_APP/进度.a")
[ "$lines" -eq 2 ] || { echo "expected 2 winners in 进度.a, found $lines"; cat "$E2E_APP/进度.a"; exit 1; }
iconv -f GBK -t UTF-8 "$E2E_APP/抽奖结果.txt" >"$E2E_DIR/results.txt"
[ "$(grep -c '^N0[0-9][0-9]  ------  特等奖'$'\r''$' "$E2E_DIR/results.txt")" -eq 2 ] || {
  echo "the results log is not two winner lines"; cat -A "$E2E_DIR/results.txt"; exit 1; }
# Each winner of the progress file is a line of the results log.
while IFS=$'\r' read -r winner _; do grep -q "^$winner  ------  " "$E2E_DIR/results.txt"; done <"$E2E_APP/进度.a"
config_holds '计数1=2' || { gbk_config; e2e_fail "the count of the tier is not 2"; }
kill -0 "$E2E_APP_PID"
echo "draw end-to-end: ok"
