#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build and the address +
# undefined-behaviour sanitizer build.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc 2>/dev/null || echo 2)
for preset in dev asan; do
  echo "== build ($preset)"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j"$jobs"
  echo "== test ($preset)"
  ctest --preset "$preset" -j"$jobs"
done
