#!/usr/bin/env bash
# End-to-end check of the optimised program: a short headless run into a fresh data folder.
set -euo pipefail
program=${1:-build/inkpaw}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$program" --headless --frames 30 --data-dir "$dir/data" --now 2026-12-23T10:00:00 --trace "$dir/trace.jsonl"
test -s "$dir/data/prefs.db"
echo "smoke: headless run of 30 frames passed"
# The demo scene with a scripted click and drag, drawn offscreen.
printf '%s\n' '{"t":0.5,"tap":{"widget":"UI Root/Button"}}' \
  '{"t":1.0,"drag":{"from":[450,650],"to":[150,650],"duration":0.5}}' > "$dir/input.jsonl"
"$program" --headless --frames 75 --scene Demo --data-dir "$dir/data" --input "$dir/input.jsonl" \
  --screenshot "$dir/demo.png"
test -s "$dir/demo.png"
echo "smoke: demo scene with scripted input passed"
# The game: the bonus panel that opens on a first start is closed, then the start button of the
# Puzzle mode builds its first level.
printf '%s\n' '{"t":0.4,"tap":{"widget":"UI Root/Bonus Panel/Card/Close"}}' \
  '{"t":0.5,"tap":{"widget":"UI Root/Start Window/Puzzle Mode/Start"}}' > "$dir/play.jsonl"
"$program" --headless --frames 60 --data-dir "$dir/game" --input "$dir/play.jsonl" \
  --trace "$dir/game.jsonl" --screenshot "$dir/level.png"
grep -q '"kind":"state","from":"LoadLevel","to":"Game"' "$dir/game.jsonl"
test -s "$dir/level.png"
echo "smoke: game scene reaches its first level"
