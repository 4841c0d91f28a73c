#!/usr/bin/env bash
# Tests the Windows build under wine64: the core and window tests of build/windows, then the
# packed program itself, unpacked into a folder with a Chinese name and started in a fresh Wine
# prefix, with one draw by keyboard whose files the Linux build's --verify must accept.
# Usage: windows-test.sh ZIP (scripts/windows.sh test calls it after packing).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
zip=$1
cache=${KORVANI_WIN64_CACHE:-/work/.cache/korvani-win64}
prefix=$cache/prefix
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
gcc_runtime=/usr/lib/gcc/x86_64-w64-mingw32/$(x86_64-w64-mingw32-gcc-posix -dumpversion)
export WINEDEBUG=-all

# The test programs find Qt's and the compiler's DLLs through WINEPATH; the tests' own prefix is
# kept in the cache, so only its first run pays for setting it up.
# A failing suite is reported at the end; the package is tried in any case.
failed=()
echo "== core tests under Wine"
export WINEPREFIX=$cache/wineprefix
export WINEPATH="$prefix/bin;$gcc_runtime;/usr/x86_64-w64-mingw32/lib"
mkdir -p "$WINEPREFIX"
"$wine" build/windows/tests/korvani_core_tests.exe --gtest_brief=1 || failed+=("core tests")
echo "== window tests under Wine, on Xvfb"
# Real windows under Wine need a window manager: without one, modal boxes are never activated and
# closed windows are still reported shown. Wine hides QT_* variables from Windows programs, so the
# platform is named on the command line.
xvfb-run -a -s "-screen 0 1920x1080x24" bash -c '
  openbox & manager=$!
  # Until the manager has taken the screen: on a busy machine that can take a while, and tests
  # run without it would fail for the want of it.
  managed=false
  for _ in $(seq 1 600); do
    if xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; then managed=true; break; fi
    sleep 0.1
  done
  $managed || { echo "openbox did not take the screen within a minute"; exit 1; }
  "$0" build/windows/tests/korvani_gui_tests.exe -platform windows --gtest_brief=1
  status=$?
  kill $manager
  exit $status' "$wine" || failed+=("window tests")
unset WINEPATH

echo "== the package in a fresh Wine prefix"
# The Linux build checks the files the Windows program writes.
if [ ! -x build/release/src/app/korvani ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release -j"$(nproc 2>/dev/null || echo 2)" --target korvani
fi
source tests/e2e/lib.sh
E2E_SCREEN=1280x800 e2e_setup build/release/src/app/korvani "$root"
export WINEPREFIX=$E2E_DIR/wineprefix
# A folder name with Chinese characters and a blank, as on an operator's desktop.
E2E_APP="$E2E_DIR/年会 抽奖/korvani"
mkdir -p "$(dirname "$E2E_APP")"
unzip -q "$zip" -d "$(dirname "$E2E_APP")"
[ -f "$E2E_APP/korvani.exe" ] || e2e_fail "the package has no korvani/korvani.exe"
"$wine" wineboot -i >/dev/null 2>&1

# Like e2e_start, with the program under Wine; E2E_APP_PID is the Wine loader running it.
(cd "$E2E_APP" && KORVANI_LOG_EVENTS=1 exec "$wine" korvani.exe >"$E2E_DIR/korvani.out" 2>"$E2E_DIR/korvani.err") &
E2E_APP_PID=$!
e2e_until "the program to start" e2e_started
e2e_wait_line 'stage shown'
E2E_MAIN=$(e2e_wait_window '^KorvaniVer5.0$' shown)
xdotool windowfocus --sync "$E2E_MAIN"

# The chooser's bottom edge stands 60 pixels above the stage's; its height follows the system
# font, so the click goes just above that edge.
e2e_choose_first_tier 260 730
# The chooser has answered, so the stage behind it has been painted.
shot=$root/build/windows/korvani-wine-stage.png
import -window root "$shot"
echo "Screenshot of the stage under Wine: $shot"
e2e_draw_once

# The winners are in the results log (GBK, CR LF), the progress file and the counts.
# The program's standard error is text on Windows: its lines end in CR LF.
tier=$(e2e_line 'tier chosen ' | tr -d '\r' | sed 's/^korvani: tier chosen //')
count=$(e2e_line 'draw \(not \)\?saved' | sed 's/^korvani: draw saved \([0-9]*\) winners.*/\1/')
[ -n "$tier" ] && [ "${count:-0}" -gt 0 ] || e2e_fail "no tier or no winners: '$tier', '$count'"
iconv -f GBK -t UTF-8 "$E2E_APP/抽奖结果.txt" >"$E2E_DIR/results.txt"
[ "$(grep -c '^138[0-9]\{8\}  ------  '"$tier"$'\r''$' "$E2E_DIR/results.txt")" -eq "$count" ] ||
  { cat -A "$E2E_DIR/results.txt"; e2e_fail "the results log is not $count winner lines of $tier"; }
[ "$(wc -l <"$E2E_APP/进度.a")" -eq "$count" ] || e2e_fail "进度.a does not hold the $count winners"
while IFS=$'\r' read -r winner _; do
  grep -q "^$winner  ------  " "$E2E_DIR/results.txt" || e2e_fail "$winner of 进度.a is not in the results log"
done <"$E2E_APP/进度.a"
# The demo's tiers are 特等奖, 一等奖 and 二等奖, counted as 计数1 .. 计数3.
index=0
for name in 特等奖 一等奖 二等奖; do
  index=$((index + 1))
  [ "$name" = "$tier" ] && break
done
config_holds "计数$index=$count" || { gbk_config; e2e_fail "the count of $tier is not $count"; }
shot=$root/build/windows/korvani-wine-winner.png
import -window root "$shot"
echo "Screenshot of the winner under Wine: $shot"

# The record and the files it wrote pass the Linux build's audit.
build/release/src/app/korvani --verify "$E2E_APP" || e2e_fail "--verify does not accept the files written under Wine"
echo "Windows package under Wine: ok"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Failed under Wine: ${failed[*]}" >&2
  exit 1
fi
