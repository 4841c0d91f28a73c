#!/usr/bin/env bash
# Installs what is missing, builds Korvani, lays out the demo folder beside the executable and
# starts the program there. Without a display it runs the program under Xvfb and saves a
# screenshot of the stage.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
bash scripts/setup.sh

cmake --preset release >/dev/null
cmake --build --preset release -j"$(nproc 2>/dev/null || echo 2)" --target korvani

run="$root/demo-run"
bash scripts/make-demo.sh "$run"
cp -f build/release/src/app/korvani "$run/korvani"
cd "$run"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  exec ./korvani
fi

echo "No X display is available: running Korvani under Xvfb and taking a screenshot."
shot="$run/korvani-stage.png"
xvfb-run -a -s "-screen 0 1280x800x24" bash -c '
  ./korvani & pid=$!
  for i in $(seq 1 50); do
    id=$(xdotool search --name "^KorvaniVer5.0$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && break
    sleep 0.2
  done
  sleep 1.5
  import -window root "'"$shot"'"
  kill $pid 2>/dev/null || true
'
echo "Screenshot of the stage: $shot"
