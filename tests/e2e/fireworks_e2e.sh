#!/usr/bin/env bash
# The end of a draw on the real program: fireworks burst over the stage while the winners stay
# readable, and once the fireworks time is over the stage is as it was.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

for i in $(seq 1 60); do printf '138%08d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\n特等奖=特等奖\r\n特等奖人数=10\r\n特等奖一次抽取人数=10\r\n列1=2\r\n烟花时间=5\r\n'

e2e_start_stage

e2e_choose_first_tier
e2e_draw_once
e2e_wait_grep '138' "$E2E_APP/进度.a"

# Mid-show, and again once the time is over and the stage stands still.
sleep 1.5
import -window root "$E2E_DIR/show.png"
sleep 5
import -window root "$E2E_DIR/after.png"
sleep 0.5
import -window root "$E2E_DIR/after2.png"

changed=$(compare -metric AE "$E2E_DIR/show.png" "$E2E_DIR/after.png" null: 2>&1 || true)
echo "pixels changed by the sparks: $changed"
awk -v n="$changed" 'BEGIN { exit !(n > 3000) }' || { echo "no sparks over the stage"; exit 1; }

still=$(compare -metric AE "$E2E_DIR/after.png" "$E2E_DIR/after2.png" null: 2>&1 || true)
echo "pixels still moving after the show: $still"
[ "$still" = 0 ] || { echo "the stage still changes after the fireworks time"; exit 1; }

# The winners and the congratulation are yellow text. Nearly every text pixel of the quiet stage
# is still text while the sparks fly: they are not painted over.
yellow() { convert "$1" -fill black +opaque yellow -fill white -opaque yellow "$2"; }
yellow "$E2E_DIR/after.png" "$E2E_DIR/text.png"
yellow "$E2E_DIR/show.png" "$E2E_DIR/text-show.png"
text=$(convert "$E2E_DIR/text.png" -format '%[fx:round(mean*w*h)]' info:)
kept=$(convert "$E2E_DIR/text.png" "$E2E_DIR/text-show.png" -compose multiply -composite \
  -format '%[fx:round(mean*w*h)]' info:)
echo "winner text pixels: $text, still text during the show: $kept"
awk -v t="$text" 'BEGIN { exit !(t > 2000) }' || { echo "no winners on the stage"; exit 1; }
awk -v t="$text" -v k="$kept" 'BEGIN { exit !(k >= 0.9 * t) }' || { echo "the sparks hide the winners"; exit 1; }

kill -0 "$E2E_APP_PID"
echo "fireworks end-to-end: ok"
