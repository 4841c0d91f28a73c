#!/usr/bin/env bash
# A participant list from HR's workbook through the menu on the real program: "导入名单…", the
# file dialog, the import dialog's defaults (header recognised, every column joined by a blank),
# then a draw whose winners are joined entries in the results log.
source "$(dirname "$0")/lib.sh"
e2e_setup "$1" "$2"

for i in $(seq 1 10); do printf 'OLD%02d\r\n' "$i"; done >"$E2E_APP/抽奖号码库.txt"
e2e_write_gbk peizhi.a '[zbt]\r\n特等奖=特等奖\r\n特等奖人数=5\r\n特等奖一次抽取人数=2\r\n禁用特效=真\r\n'

# The workbook, part by part: 工号 as numbers, 姓名 and 部门 as shared strings.
book="$E2E_DIR/book"
mkdir -p "$book/_rels" "$book/xl/_rels" "$book/xl/worksheets"
main='xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"'
rel='http://schemas.openxmlformats.org/officeDocument/2006/relationships'
cat >"$book/[Content_Types].xml" <<XML
<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/></Types>
XML
cat >"$book/_rels/.rels" <<XML
<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="$rel/officeDocument" Target="xl/workbook.xml"/></Relationships>
XML
cat >"$book/xl/workbook.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?><workbook $main xmlns:r="$rel"><sheets><sheet name="员工" sheetId="1" r:id="rId1"/></sheets></workbook>
XML
cat >"$book/xl/_rels/workbook.xml.rels" <<XML
<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="$rel/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="$rel/sharedStrings" Target="sharedStrings.xml"/></Relationships>
XML
names=(工号 姓名 部门 张三 李四 王五 赵六 钱七 孙八 销售部 研发部)
{
  printf '<?xml version="1.0" encoding="UTF-8"?><sst %s>' "$main"
  for n in "${names[@]}"; do printf '<si><t>%s</t></si>' "$n"; done
  printf '</sst>'
} >"$book/xl/sharedStrings.xml"
{
  printf '<?xml version="1.0" encoding="UTF-8"?><worksheet %s><sheetData>' "$main"
  printf '<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c></row>'
  for i in 0 1 2 3 4 5; do
    r=$((i + 2))
    printf '<row r="%d"><c r="A%d"><v>%d</v></c><c r="B%d" t="s"><v>%d</v></c><c r="C%d" t="s"><v>%d</v></c></row>' \
      "$r" "$r" $((1001 + i)) "$r" $((3 + i)) "$r" $((9 + i % 2))
  done
  printf '</sheetData></worksheet>'
} >"$book/xl/worksheets/sheet1.xml"
(cd "$book" && zip -q -X -r "$E2E_DIR/staff.xlsx" '[Content_Types].xml' _rels xl)

e2e_start_stage
main=$E2E_MAIN

# The menu, opened on the subtitle; its fourth item is "导入名单…".
e2e_open_menu
xdotool key Down Down Down Down Return

# The file dialog opens with the file name field in focus. The path is typed in ASCII and runs
# through "./", which the name completer has nothing for: no completion list pops up to take the
# Return for itself, so the Return chooses the file.
chooser=$(e2e_wait_window '^打开$' shown)
xdotool windowfocus --sync "$chooser"
xdotool type --delay 20 "$E2E_DIR/./staff.xlsx"
xdotool key Return

e2e_wait_dialog 导入名单
if [ -n "${E2E_SHOT:-}" ]; then e2e_screenshot "$E2E_SHOT"; fi
xdotool windowfocus --sync "$E2E_BOX"
xdotool key Return
e2e_wait_line 'import done 6 entries'
e2e_answer 导入名单 Return

iconv -f GBK -t UTF-8 "$E2E_APP/抽奖号码库.txt" | head -n1 | grep -q $'^1001 张三 销售部\r$' || {
  echo "the list was not imported"; iconv -f GBK -t UTF-8 "$E2E_APP/抽奖号码库.txt"; exit 1; }
[ -f "$E2E_APP/抽奖号码库_bak.txt" ] || { echo "no backup of the old list"; exit 1; }

# A draw from the keyboard, as in the draw test.
xdotool windowfocus --sync "$main"
e2e_choose_first_tier
e2e_draw_once

iconv -f GBK -t UTF-8 "$E2E_APP/抽奖结果.txt" >"$E2E_DIR/results.txt"
[ "$(grep -c '^100[1-6] [张李王赵钱孙][三四五六七八] [销研][售发]部  ------  特等奖'$'\r''$' "$E2E_DIR/results.txt")" -eq 2 ] || {
  echo "the results log does not hold two joined entries"; cat -A "$E2E_DIR/results.txt"; exit 1; }
# The counts are saved with the winners, 计数8 the last of them.
config_holds '计数1=2' && config_holds '计数8=0' || { gbk_config; e2e_fail "the counts are not saved"; }
kill -0 "$E2E_APP_PID"
echo "import end-to-end: ok"
