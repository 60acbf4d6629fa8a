#!/usr/bin/env bash
# Sets up, builds and starts the game. Until the desktop window lands, this plays a short
# headless game through outpost-sim and prints what happened.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
exec build/outpost-sim "$@" assets/demo.sim
