#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite: unit tests and the scenario stories.
# `scripts/test.sh sanitize` does the same under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
scripts/setup.sh "$preset"
ctest --preset "$preset"
