#!/usr/bin/env bash
# 450 winners of long entries in 10 columns on a 1920 x 1080 stage: the result turns pages, every
# page stands at or above the legible size (2.5 % of the height, 27 pixels), and every winner shows
# on one of the pages. The program says what each page shows on its "winners page" lines.
E2E_SCREEN=1920x1080
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

departments=(行政部 财务部 市场营销部 研发中心 人力资源部)
names=(江平 石丽 王小明 李四 赵敏)
for i in $(seq 1 1000); do
  printf '%08d %s %s\r\n' $((20230000 + i)) "${names[$((i % 5))]}" "${departments[$((i % 5))]}"
done | iconv -f UTF-8 -t GBK >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\n特等奖=三等奖\r\n特等奖人数=450\r\n特等奖一次抽取人数=450\r\n列1=10\r\n禁用特效=真\r\n背景音乐=假\r\n'

e2e_start_stage
# The chooser: its scaled design place, 60 pixels above the bottom edge.
e2e_choose_first_tier 400 1000
e2e_draw_once

# The first page comes with the winners; the others follow as the pages turn.
e2e_wait_line 'winners page 1/'
first=$(e2e_line 'winners page 1/')
pages=$(sed -n 's|^korvani: winners page 1/\([0-9]*\) .*|\1|p' <<<"$first")
[ -n "$pages" ] && [ "$pages" -gt 1 ] || e2e_fail "450 long winners in 10 columns do not turn pages: $first"
for page in $(seq 2 "$pages"); do e2e_wait_line "winners page $page/$pages "; done

iconv -f GBK -t UTF-8 "$E2E_APP/进度.a" | tr -d '\r' | sort >"$E2E_DIR/winners.txt"
grep '^korvani: winners page ' "$E2E_DIR/korvani.err" | head -n "$pages" >"$E2E_DIR/pages.txt"
python3 - "$E2E_DIR/pages.txt" "$E2E_DIR/winners.txt" "$pages" <<'PY'
import re, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
winners = [w for w in open(sys.argv[2], encoding="utf-8").read().splitlines() if w]
pages = int(sys.argv[3])
fail, shown, seen_pages = [], [], set()
for line in lines:
    m = re.match(r"korvani: winners page (\d+)/(\d+) at (\d+) px: (.*)$", line)
    if not m:
        fail.append(f"not a page line: {line[:80]}")
        continue
    page, total, pixels, entries = int(m[1]), int(m[2]), int(m[3]), m[4].split(" | ")
    seen_pages.add(page)
    if total != pages: fail.append(f"page {page} says {total} pages, the first said {pages}")
    if pixels < 27: fail.append(f"page {page} at {pixels} px, below 27")
    shown += entries
print(f"{pages} pages, {len(shown)} entries shown, {len(winners)} winners on disk")
if len(winners) != 450: fail.append(f"{len(winners)} winners on disk, not 450")
if seen_pages != set(range(1, pages + 1)): fail.append(f"pages seen: {sorted(seen_pages)}")
if sorted(shown) != sorted(winners): fail.append("the pages do not show the winners, each once")
if fail:
    print("; ".join(fail)); sys.exit(1)
PY
kill -0 "$E2E_APP_PID"
echo "winner pages end-to-end: ok"
