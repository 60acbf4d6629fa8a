#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: unit tests, scenario stories, the desktop
# window's tests, and the web build with its browser tests.
# `scripts/test.sh sanitize` runs the native suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (the web build is left out there).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/setup.sh "$preset"
ctest --preset "$preset"
if [ "$preset" = "default" ]; then
  scripts/web-test.sh
fi
