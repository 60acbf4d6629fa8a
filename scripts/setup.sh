#!/usr/bin/env bash
# Installs the Debian packages the build needs (only those missing), then configures and builds
# the given CMake preset (default: "default").
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
source scripts/packages.sh

# The desktop window needs SDL2 with its text and image libraries and a font with Cyrillic; its
# tests run it under a virtual X display (xvfb, xauth) and click it with xdotool. scripts/check.sh
# needs clang-format.
packages=(cmake g++ make pkg-config clang-format libgtest-dev libgmock-dev libbenchmark-dev
          nlohmann-json3-dev libsqlite3-dev
          libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev fonts-dejavu-core xvfb xauth xdotool)
# The fuzz preset builds with clang and links libFuzzer from its runtime library.
if [ "$preset" = "fuzz" ]; then packages+=(clang libclang-rt-14-dev); fi
install_missing "${packages[@]}"

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" -j "$(nproc)"
