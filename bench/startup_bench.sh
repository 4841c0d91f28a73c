#!/usr/bin/env bash
# Launch to a shown, responsive stage with 3,276,000 participants, under Xvfb: the time from
# starting the process until its event loop reports the stage up.
# Usage: startup_bench.sh KORVANI_EXECUTABLE [RUNS] [BASELINE_EXECUTABLE]
# With a baseline (an earlier build), both are launched in turn on the same folder and the best
# times are compared.
set -euo pipefail
exe=$(readlink -f "$1")
runs=${2:-5}
baseline=${3:+$(readlink -f "$3")}
dir=$(mktemp -d /tmp/korvani-startup.XXXXXX)
trap 'rm -rf "$dir"' EXIT
cp "$exe" "$dir/korvani"
if [ -n "$baseline" ]; then cp "$baseline" "$dir/korvani-baseline"; fi
# 3,276,000 eleven-digit numbers with CR LF line ends.
awk 'BEGIN { srand(11); for (i = 0; i < 3276000; i++) printf "1%010d\r\n", int(rand() * 1e10) }' >"$dir/抽奖号码库.txt"
printf '[zbt]\r\n' >"$dir/peizhi.a"

xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  cd "'"$dir"'"
  # Prints the launch time of ./$1 in milliseconds.
  launch() {
    rm -f err.log 抽奖审计记录.jsonl
    start=$(date +%s%N)
    KORVANI_LOG_EVENTS=1 ./$1 2>err.log & pid=$!
    while ! grep -q "stage shown" err.log 2>/dev/null; do sleep 0.005; done
    end=$(date +%s%N)
    kill $pid; wait $pid 2>/dev/null || true
    echo $(( (end - start) / 1000000 ))
  }
  best=""; base=""; all=""; allBase=""
  median() { tr " " "\n" | grep . | sort -n | awk "{ v[NR] = \$1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }"; }
  for run in $(seq 1 '"$runs"'); do
    ms=$(launch korvani)
    echo "run $run: $ms ms ($(grep -o "with [0-9]* participants" err.log))"
    all="$all $ms"
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
    # A busy machine makes single launches noisy: the two programs take turns, run for run.
    if [ -x korvani-baseline ]; then
      bms=$(launch korvani-baseline)
      echo "run $run, baseline: $bms ms"
      allBase="$allBase $bms"
      if [ -z "$base" ] || [ "$bms" -lt "$base" ]; then base=$bms; fi
    fi
  done
  echo "launch to shown stage, best of '"$runs"': $best ms, median $(echo $all | median) ms (target under 1500 ms)"
  if [ -n "$base" ]; then
    m=$(echo $all | median); mb=$(echo $allBase | median)
    awk -v b="$best" -v a="$base" -v m="$m" -v mb="$mb" "BEGIN { printf \"baseline best %d ms, median %s ms; ratio of bests %.3f, of medians %.3f (target at most 1.1)\n\", a, mb, b / a, m / mb }"
  fi
'
