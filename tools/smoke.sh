#!/usr/bin/env bash
# End-to-end check of the optimised program: a short headless run into a fresh data folder.
set -euo pipefail
program=${1:-build/inkpaw}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$program" --headless --frames 30 --data-dir "$dir/data" --now 2026-12-23T10:00:00 --trace "$dir/trace.jsonl"
test -s "$dir/data/prefs.db"
echo "smoke: headless run of 30 frames passed"
