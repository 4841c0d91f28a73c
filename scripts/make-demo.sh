#!/usr/bin/env bash
# Lays out a demo folder: the demo settings and pictures plus a generated participant list.
# Usage: make-demo.sh FOLDER
set -euo pipefail
src="$(cd "$(dirname "$0")/../demo" && pwd)"
dst="$1"
mkdir -p "$dst"
cp -rf "$src"/. "$dst"/
# A fresh event each time: no progress, results or leftovers from an earlier demo run.
rm -f "$dst/进度.a" "$dst/抽奖结果.txt"
if [ ! -f "$dst/抽奖号码库.txt" ]; then
  # 360 eleven-digit phone-like numbers, CR LF line ends as an office editor writes them.
  for i in $(seq 1 360); do
    printf '138%08d\r\n' $(( (i * 7919 + 12345) % 100000000 ))
  done > "$dst/抽奖号码库.txt"
fi
