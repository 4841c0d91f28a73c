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

# Pictures of the screen while the fireworks play, until the program says they are over; then the
# stage once it stands still.
shots=0
deadline=$((SECONDS + E2E_TIMEOUT))
while [ "$(e2e_count_lines 'celebration over')" = 0 ]; do
  [ "$SECONDS" -lt "$deadline" ] || e2e_fail "the fireworks did not end within $E2E_TIMEOUT s"
  import -window root "$E2E_DIR/show-$shots.png"
  shots=$((shots + 1))
done
e2e_wait_line 'celebration over'
[ "$shots" -gt 0 ] || e2e_fail "no picture was taken while the fireworks played"
# A stage that went on changing after the show would never stand still here.
e2e_screenshot "$E2E_DIR/after.png"

# The picture with the most sparks is the show.
changed=0
for ((i = 0; i < shots; i++)); do
  n=$(compare -metric AE "$E2E_DIR/show-$i.png" "$E2E_DIR/after.png" null: 2>&1 || true)
  if awk -v n="$n" -v m="$changed" 'BEGIN { exit !(n > m) }'; then
    changed=$n
    cp "$E2E_DIR/show-$i.png" "$E2E_DIR/show.png"
  fi
done
echo "pictures during the show: $shots; most pixels changed by the sparks: $changed"
awk -v n="$changed" 'BEGIN { exit !(n > 3000) }' || { echo "no sparks over the stage"; exit 1; }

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
