#!/usr/bin/env bash
# Sets up, builds and starts the game in a window. Options go to the game (outpost --help).
# Without a display it says so and points to the headless runner instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh default
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "There is no display here (neither DISPLAY nor WAYLAND_DISPLAY is set), so the game's"
  echo "window cannot open. Play it headless instead, for example:"
  echo "  build/outpost-sim assets/demo.sim"
  echo "(build/outpost-sim --help tells the script commands)."
  exit 1
fi
exec build/outpost "$@"
