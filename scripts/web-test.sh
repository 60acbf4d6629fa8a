#!/usr/bin/env bash
# Builds the web version and runs its browser tests in Debian's headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh
source scripts/packages.sh
[ -n "${CHROMIUM:-}" ] || install_missing chromium
# Debian ships npm apart from nodejs; a machine with its own npm keeps it.
command -v npm >/dev/null 2>&1 || install_missing npm
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test
