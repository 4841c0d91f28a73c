#!/usr/bin/env bash
# One winner of a tier with a prize picture on a 1920 x 1080 stage: the winner is drawn whole, in
# one uncut row of yellow, beside the picture, and the picture is not covered.
E2E_SCREEN=1920x1080
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

for i in $(seq 1 40); do printf 'XC%04d 石丽 市场营销部\r\n' $((1200 + i)); done | iconv -f UTF-8 -t GBK >"$E2E_APP/抽奖号码库.txt"
# The congratulation line in white, so that the only yellow on the stage is the winner.
e2e_write_gbk peizhi.a '[zbt]\r\n特等奖=特等奖\r\n特等奖人数=5\r\n禁用特效=真\r\n背景音乐=假\r\n[yanse]\r\n恭喜字体=宋体\r\n恭喜字体大小=36\r\n恭喜字体颜色=16777215\r\n'
mkdir -p "$E2E_APP/奖品图片"
convert -size 300x240 xc:'#0000ff' "$E2E_APP/奖品图片/1.jpg"

e2e_start_stage
# The chooser: its scaled design place, 60 pixels above the bottom edge.
e2e_choose_first_tier 400 1000
e2e_draw_once
e2e_screenshot "$E2E_DIR/stage.png"
convert "$E2E_DIR/stage.png" -depth 8 "$E2E_DIR/stage.ppm"

python3 - "$E2E_DIR/stage.ppm" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
# A binary PPM: P6, width, height, maximum, then the pixels.
fields, pos = [], 0
while len(fields) < 4:
    while data[pos:pos + 1].isspace(): pos += 1
    start = pos
    while not data[pos:pos + 1].isspace(): pos += 1
    fields.append(data[start:pos])
width, height = int(fields[1]), int(fields[2])
pixels = data[pos + 1:]
def rgb(x, y):
    i = 3 * (y * width + x)
    return pixels[i], pixels[i + 1], pixels[i + 2]
yellow_rows, yellow_xs, blue = set(), [], []
for y in range(height):
    for x in range(0, width):
        r, g, b = rgb(x, y)
        if r > 200 and g > 200 and b < 90:
            yellow_rows.add(y); yellow_xs.append(x)
        elif r < 40 and g < 40 and b > 200:
            blue.append((x, y))
fail = []
if not yellow_rows: fail.append("no winner on the stage")
if not blue: fail.append("no prize picture on the stage")
if fail:
    print("; ".join(fail)); sys.exit(1)
rows = sorted(yellow_rows)
# One row of text: the yellow lines form one band without long gaps.
gaps = [b - a for a, b in zip(rows, rows[1:]) if b - a > 6]
band = rows[-1] - rows[0] + 1
bx0, bx1 = min(x for x, _ in blue), max(x for x, _ in blue)
by0, by1 = min(y for _, y in blue), max(y for _, y in blue)
area = (bx1 - bx0 + 1) * (by1 - by0 + 1)
print(f"winner rows {rows[0]}..{rows[-1]} ({band} px), x {min(yellow_xs)}..{max(yellow_xs)}; "
      f"picture {bx0},{by0} .. {bx1},{by1}, {len(blue)} of {area} pixels blue")
if gaps: fail.append(f"the winner is split into rows: gaps {gaps}")
# The winner's font is 28 points at 760 pixels, grown to the 1080-pixel screen: characters of
# about 50 pixels. A row cut at its top or bottom shows much less.
if band < 36: fail.append(f"the winner's row is only {band} pixels high: cut")
if len(blue) < 0.97 * area: fail.append("the picture is partly covered")
if max(yellow_xs) >= bx0 and min(yellow_xs) <= bx1 and rows[-1] >= by0 and rows[0] <= by1:
    if any(bx0 <= x <= bx1 for x in yellow_xs): fail.append("the winner runs into the picture")
if fail:
    print("; ".join(fail)); sys.exit(1)
PY
kill -0 "$E2E_APP_PID"
echo "winner beside the picture end-to-end: ok"
