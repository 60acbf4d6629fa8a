#!/usr/bin/env bash
# Builds the web version and runs its browser tests in Debian's headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh
source scripts/packages.sh
[ -n "${CHROMIUM:-}" ] || install_missing chromium
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test
