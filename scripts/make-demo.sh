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
# Prize pictures for the three demo tiers, drawn here so the demo ships no image files.
mkdir -p "$dst/奖品图片"
colours=("gold" "silver" "#cd7f32")
for k in 1 2 3; do
  [ -f "$dst/奖品图片/$k.jpg" ] && continue
  convert -size 270x220 "radial-gradient:white-${colours[$((k - 1))]}" \
    -fill none -stroke "#8b0000" -strokewidth 6 -draw "roundrectangle 8,8 262,212 20,20" \
    -fill "#8b0000" -stroke none -draw "circle 135,110 135,$((60 + k * 10))" \
    "$dst/奖品图片/$k.jpg" 2>/dev/null || true
done

