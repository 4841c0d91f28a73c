#!/usr/bin/env bash
# Two draws from the keyboard on the real program, then the event is checked from its folder by
# `korvani --verify` without any window; a one-byte change to a winner's list entry is caught.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

for i in $(seq 1 50); do printf 'N%03d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\n特等奖=特等奖\r\n特等奖人数=5\r\n特等奖一次抽取人数=2\r\n禁用特效=真\r\n'
fingerprint=$("$E2E_APP/korvani" --fingerprint "$E2E_APP")
grep -q "^SHA-256：$(sha256sum "$E2E_APP/抽奖号码库.txt" | cut -d' ' -f1)$" <<<"$fingerprint"
grep -q '^名单条数：50$' <<<"$fingerprint"

e2e_start_stage
e2e_choose_first_tier
for draw in 1 2; do e2e_draw_once; done
# A draw's record line is written before its winners are saved.
grep -q '"first":3,' "$E2E_APP/抽奖审计记录.jsonl" || e2e_fail "the record does not hold the second draw"
kill "$E2E_APP_PID"
e2e_until "the program to end" e2e_ended "$E2E_APP_PID"

copy="$E2E_DIR/copy"
cp -r "$E2E_APP" "$copy"
status=0
"$E2E_APP/korvani" --verify "$copy" >"$E2E_DIR/verify.txt" || status=$?
[ "$status" -eq 0 ] || { echo "--verify said $status"; cat "$E2E_DIR/verify.txt"; exit 1; }
[ "$(grep -c '行：抽奖 特等奖 第[0-9]-[0-9]名：通过$' "$E2E_DIR/verify.txt")" -eq 2 ] || {
  echo "expected two draws that check"; cat "$E2E_DIR/verify.txt"; exit 1; }

# The first winner's entry in the list loses one byte's worth of truth.
winner=$(head -n1 "$E2E_APP/进度.a" | tr -d '\r')
sed -i "s/^$winner\r\$/X${winner:1}\r/" "$copy/抽奖号码库.txt"
status=0
"$E2E_APP/korvani" --verify "$copy" >"$E2E_DIR/verify.txt" || status=$?
[ "$status" -eq 1 ] || { echo "--verify of a changed list said $status"; cat "$E2E_DIR/verify.txt"; exit 1; }
grep -q "^第2行：第1位中奖人在记录中是“$winner”，重放抽出的是" "$E2E_DIR/verify.txt" || {
  echo "the changed entry was not named at its draw"; cat "$E2E_DIR/verify.txt"; exit 1; }
echo "audit end-to-end: ok"
