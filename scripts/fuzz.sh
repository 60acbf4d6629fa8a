#!/usr/bin/env bash
# Fuzzes the scene loader, the ad and purchase settings and runner scripts with libFuzzer (Debian's clang)
# under AddressSanitizer and UndefinedBehaviorSanitizer, SECONDS a target (default 60), from the
# seeds in assets/ and tests/scenarios/ and the kept cases in fuzz/corpus/TARGET/.
# A crash is copied into fuzz/corpus/TARGET/, where it becomes a test (ctest -R fuzz): commit
# it with the fix. Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
shift || true
targets=("$@")
((${#targets[@]})) || targets=(scene ads purchases script)

scripts/setup.sh fuzz

declare -A seeds=(
  [scene]="assets/scene.json assets/parts"
  [ads]="assets/ads.json"
  [purchases]="assets/purchases.json"
  [script]="tests/scenarios assets/demo.sim"
)
declare -A dicts=([scene]=fuzz/json.dict [ads]=fuzz/json.dict [purchases]=fuzz/json.dict [script]=fuzz/script.dict)

status=0
for target in "${targets[@]}"; do
  run="build-fuzz/runs/$target"
  rm -rf "$run/seeds" "$run/artifacts"
  mkdir -p "$run/corpus" "$run/seeds" "$run/artifacts"
  for s in ${seeds[$target]}; do
    if [ -d "$s" ]; then find "$s" -type f -exec cp {} "$run/seeds/" \; ; else cp "$s" "$run/seeds/"; fi
  done
  log="$run/log"
  # -timeout: a single input running this long is a hang, and reported as one.
  if ! ASAN_OPTIONS=detect_leaks=1 build-fuzz/outpost-fuzz-"$target" \
      -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -max_len=65536 \
      -dict="${dicts[$target]}" -artifact_prefix="$run/artifacts/" -print_final_stats=1 \
      "$run/corpus" "fuzz/corpus/$target" "$run/seeds" >"$log" 2>&1; then
    status=1
    tail -n 60 "$log"
  fi
  crashes=0
  for f in "$run"/artifacts/*; do
    [ -e "$f" ] || continue
    crashes=$((crashes + 1))
    cp "$f" "fuzz/corpus/$target/"
    echo "$target: kept $(basename "$f") in fuzz/corpus/$target/"
  done
  execs=$(awk '/stat::number_of_executed_units/ {print $2}' "$log")
  inputs=$(find "$run/corpus" -type f | wc -l)
  bytes=$(du -sb "$run/corpus" | cut -f1)
  echo "fuzz $target: ${execs:-?} executions in ${seconds} s, corpus ${inputs} inputs" \
       "(${bytes} bytes), crashes ${crashes}"
done
exit "$status"
