#!/usr/bin/env bash
# Builds the web version (the "web" CMake preset) into build-web/site. `scripts/web.sh serve
# [PORT]` also serves it on localhost (default port 8080).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/packages.sh
install_missing emscripten nodejs cmake nlohmann-json3-dev

# Debian's emscripten writes its cache of system libraries on first use; keep it in the user's
# cache folder.
export EM_CACHE="${EM_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/outpost-emscripten}"
if [ ! -d "$EM_CACHE" ] && [ -d /usr/share/emscripten/cache ]; then
  mkdir -p "$EM_CACHE" && cp -r /usr/share/emscripten/cache/. "$EM_CACHE/"
fi

# A build folder configured from another source folder (made when the web build was a project
# of its own, or by another copy of the project) is configured afresh: CMake refuses it.
fresh=()
if [ -f build-web/CMakeCache.txt ] &&
  ! grep -qsx "CMAKE_HOME_DIRECTORY:INTERNAL=$(pwd -P)" build-web/CMakeCache.txt; then
  fresh=(--fresh)
fi
cmake --preset web "${fresh[@]}" >/dev/null
cmake --build --preset web -j "$(nproc)"

if [ "${1:-}" = "serve" ]; then
  exec node apps/web/serve.mjs build-web/site "${2:-8080}"
fi
