#!/usr/bin/env bash
# Plays every level with both built-in players on three seeds (and a few runs from the first
# scene) and writes each report to OUT/NAME.json, so two builds can be compared with diff -r:
#     tools/reports.sh /tmp/before build-old/varandel && tools/reports.sh /tmp/after && diff -r /tmp/before /tmp/after
set -euo pipefail
out=${1:?usage: tools/reports.sh OUT [VARANDEL]}
exe=$(realpath "${2:-build/release/varandel}")
cd "$(dirname "$0")/.."
mkdir -p "$out"
out=$(realpath "$out")
jobs=()
run() {  # name, then the game's options
  local name=$1; shift
  local dir; dir=$(mktemp -d)
  "$exe" --headless --data-dir "$dir" --report "$out/$name.json" "$@" >/dev/null 2>&1 || echo "exit $? $name" >>"$out/$name.json"
  rm -rf "$dir"
}
for bot in basic upgrader; do
  for seed in 1 2 3; do
    for level in $(seq 1 30); do
      run "$bot-s$seed-l$level" --bot "$bot" --seed "$seed" --level "$level" &
      jobs+=($!)
      if (( ${#jobs[@]} >= $(nproc) )); then wait "${jobs[0]}"; jobs=("${jobs[@]:1}"); fi
    done
  done
done
for seed in 1 2; do
  run "first-scene-basic-s$seed" --bot basic --seed "$seed" --max-seconds 400 &
  run "first-scene-ads-s$seed" --bot upgrader --ads --seed "$seed" --max-seconds 400 &
done
wait
