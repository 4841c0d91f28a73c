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
e2e_check_two_winners_saved
kill -0 "$E2E_APP_PID"
echo "draw end-to-end: ok"
