#!/usr/bin/env bash
# Builds the web version and runs its browser tests in Debian's headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web.sh
if ! command -v chromium >/dev/null 2>&1 && [ -z "${CHROMIUM:-}" ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends chromium
fi
cd tests/web
npm ci --no-audit --no-fund --loglevel=error
node --test
