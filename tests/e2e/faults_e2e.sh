#!/usr/bin/env bash
# The faults an operator meets, each the way it happens to the real program, on a small disk of its
# own: 进度.a held read-only (the immutable flag) during a draw, then a kill and a start while it is
# still held; the disk full during a draw, then a kill; half a record line left by a power cut. Each
# time the next start goes on, no winner the hall saw is lost, and `--verify` passes at the end.
source "$(dirname "$0")/lib.sh"
[ "$(id -u)" = 0 ] || e2e_skip "a disk of its own and the immutable flag need root"
command -v chattr >/dev/null && command -v mkfs.ext4 >/dev/null || e2e_skip "no chattr or mkfs.ext4 (e2fsprogs)"
e2e_setup "$1" "$2"

# The program's folder on a loop-mounted disk with a few megabytes to spare.
size=$(($(stat -c %s "$E2E_APP/korvani") + 16 * 1024 * 1024))
truncate -s "$size" "$E2E_DIR/disk.img"
# No blocks kept back for root, and blocks taken at each write, so a full disk refuses at once.
mkfs.ext4 -q -F -m 0 "$E2E_DIR/disk.img"
mv "$E2E_APP" "$E2E_DIR/app-files"
mkdir "$E2E_APP"
mount -o loop,nodelalloc "$E2E_DIR/disk.img" "$E2E_APP" 2>/dev/null || {
  rm -rf "$E2E_APP"
  mv "$E2E_DIR/app-files" "$E2E_APP"
  e2e_skip "no loop device to mount a disk on"
}
faults_cleanup() {
  local status=$?
  [ -n "${E2E_APP_PID:-}" ] && kill -9 "$E2E_APP_PID" 2>/dev/null || true
  for _ in $(seq 1 50); do e2e_alive "${E2E_APP_PID:-0}" || break; sleep 0.1; done
  chattr -i "$E2E_APP/进度.a" 2>/dev/null || true
  umount "$E2E_APP" 2>/dev/null || umount -l "$E2E_APP" 2>/dev/null || true
  (exit "$status")
  e2e_cleanup
}
trap faults_cleanup EXIT
cp -a "$E2E_DIR/app-files/." "$E2E_APP/"

for i in $(seq 1 60); do printf 'N%03d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\n特等奖=特等奖\r\n特等奖人数=30\r\n特等奖一次抽取人数=2\r\n禁用特效=真\r\n'
winners() { grep -c . "$E2E_APP/进度.a"; }
kill_program() {
  kill -9 "$E2E_APP_PID"
  e2e_until "the program to end" e2e_ended "$E2E_APP_PID"
  wait "$E2E_APP_PID" 2>/dev/null || true
}
# A draw the disk does not take: the stage keeps the winners and says they are not saved.
draw_unsaved() {
  e2e_start_roll
  xdotool key space
  e2e_wait_line 'draw \(not \)\?saved'
  [[ "$(e2e_line 'draw \(not \)\?saved')" == "korvani: draw not saved 2 winners" ]] ||
    e2e_fail "the draw was saved on a disk that should refuse it: $(e2e_line 'draw \(not \)\?saved')"
}
# A start that continues the event.
resume() {
  e2e_answer '提示' Return
  e2e_wait_line 'stage shown'
  E2E_MAIN=$(e2e_wait_window '^KorvaniVer5.0$' shown)
  xdotool windowfocus --sync "$E2E_MAIN"
  e2e_choose_first_tier
}

e2e_start_stage
e2e_choose_first_tier
e2e_draw_once

# 进度.a held while a draw is saved; the program is killed and started again with the hold still on.
chattr +i "$E2E_APP/进度.a"
draw_unsaved
kill_program
e2e_start
e2e_wait_dialog '抽奖结果还没有全部保存'
grep -q '^korvani: message .*请关闭打开了进度.a的程序' "$E2E_DIR/korvani.err" ||
  e2e_fail "the start did not name the held file"
[ "$(winners)" -eq 2 ] || e2e_fail "the start read or changed the files while they disagree"
chattr -i "$E2E_APP/进度.a"
xdotool windowfocus --sync "$E2E_BOX"
xdotool key Return
resume
[ "$(winners)" -eq 4 ] || e2e_fail "the winners of the held draw were lost: $(winners) in 进度.a"
e2e_draw_once

# The disk fills up during a draw; the program is killed, room is made, and it starts again.
dd if=/dev/zero of="$E2E_APP/filler" bs=64k 2>/dev/null || true
dd if=/dev/zero of="$E2E_APP/filler2" bs=1k 2>/dev/null || true
sync
draw_unsaved
kill_program
rm -f "$E2E_APP/filler" "$E2E_APP/filler2"
e2e_start
resume
[ "$(winners)" -eq 6 ] || e2e_fail "a draw the full disk refused reached the files: $(winners) in 进度.a"
e2e_draw_once

# A power cut in the middle of a record line.
kill_program
printf '{"type":"draw","time":"2026-12-18T' >>"$E2E_APP/抽奖审计记录.jsonl"
e2e_start
resume
e2e_draw_once
[ "$(winners)" -eq 10 ] || e2e_fail "expected 10 winners in 进度.a, found $(winners)"
kill "$E2E_APP_PID"
e2e_until "the program to end" e2e_ended "$E2E_APP_PID"

status=0
"$E2E_APP/korvani" --verify "$E2E_APP" >"$E2E_DIR/verify.txt" || status=$?
[ "$status" -eq 0 ] || { echo "--verify said $status"; cat "$E2E_DIR/verify.txt"; exit 1; }
tail -n1 "$E2E_DIR/verify.txt" | grep -q 'OK$' || { cat "$E2E_DIR/verify.txt"; exit 1; }
echo "faults end-to-end: ok"
