#!/usr/bin/env bash
# Runs a script that outpost-sim must refuse. Its first line reads
#   # refused: CODE MESSAGE
# and the run must exit with CODE and print MESSAGE (after the "FILE:" prefix) on stderr.
set -u
sim="$1"; script="$2"
header=$(head -n 1 "$script")
[[ "$header" =~ ^#\ refused:\ ([0-9]+)\ (.*)$ ]] || { echo "$script: first line must be '# refused: CODE MESSAGE'"; exit 1; }
want_code="${BASH_REMATCH[1]}"; want_message="${BASH_REMATCH[2]}"
err=$("$sim" "$script" 2>&1 >/dev/null); code=$?
if [ "$code" != "$want_code" ]; then
  echo "exit code $code, expected $want_code; stderr: $err"; exit 1
fi
if ! grep -qF -- "$script:$want_message" <<<"$err"; then
  echo "stderr does not contain '$script:$want_message':"; echo "$err"; exit 1
fi
