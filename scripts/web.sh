#!/usr/bin/env bash
# Builds the web version into build-web/site. `scripts/web.sh serve [PORT]` also serves it on
# localhost (default port 8080).
set -euo pipefail
cd "$(dirname "$0")/.."

missing=()
for p in emscripten nodejs cmake; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
# Debian's emscripten finds its JavaScript tools here.
export NODE_PATH=/usr/share/nodejs
# Its cache of system libraries is written on first use; keep it in the user's cache folder.
export EM_CACHE="${EM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/outpost-emscripten}"
if [ ! -d "$EM_CACHE" ] && [ -d /usr/share/emscripten/cache ]; then
  mkdir -p "$EM_CACHE" && cp -r /usr/share/emscripten/cache/. "$EM_CACHE/"
fi

emcmake cmake -S apps/web -B build-web -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-web -j "$(nproc)"

if [ "${1:-}" = "serve" ]; then
  exec node apps/web/serve.mjs build-web/site "${2:-8080}"
fi
