#!/usr/bin/env bash
# Installs the build into a temporary prefix and plays a story with the installed outpost-sim,
# from another folder: it must find the installed scene by itself.
set -euo pipefail
build="$1"; script="$2"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
cd /
"$prefix/bin/outpost-sim" "$script"
