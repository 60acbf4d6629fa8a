#!/usr/bin/env bash
# scripts/check.sh passes a small clean tree and fails each fault planted in it, naming the file,
# the line and the rule.
set -uo pipefail
check="$1"; style="$2"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0

make_tree() {
  rm -rf "$root"/* && mkdir -p "$root"/{game/shop,platform,engine,apps/common}
  cp "$style" "$root/.clang-format"
  printf '#pragma once\n\n#include "platform/ui.h"\n' >"$root/game/shop/shop.h"
  printf '#pragma once\n\n#include <string>\n' >"$root/platform/ui.h"
  printf '#include "engine/scene.h"\n\n#include "platform/ui.h"\n' >"$root/engine/scene.cpp"
  printf '#pragma once\n' >"$root/engine/scene.h"
  printf '#include "engine/scene.h"\n#include "game/shop/shop.h"\n' >"$root/apps/common/session.cpp"
}

# expect_fault NAME FILE LINE_TO_ADD WANTED: the check fails and prints WANTED.
expect_fault() {
  make_tree
  printf '%s\n' "$3" >>"$root/$2"
  out=$("$check" "$root" 2>&1); code=$?
  if [ "$code" -ne 1 ] || ! grep -qF -- "$4" <<<"$out"; then
    echo "$1: exit $code, wanted 1 with '$4'; got:"; echo "$out"; failures=$((failures + 1))
  fi
}

make_tree
if ! out=$("$check" "$root" 2>&1); then
  echo "a clean tree fails:"; echo "$out"; failures=$((failures + 1))
fi
expect_fault "format" game/shop/shop.h 'int  x ;' \
  "game/shop/shop.h:4: not as clang-format writes it"
expect_fault "engine in game" game/shop/shop.h '#include "engine/scene.h"' \
  'game/shop/shop.h:4: game/ includes only game/ and platform/: #include "engine/scene.h"'
expect_fault "front-end in game" game/shop/shop.h '#include "apps/common/session.h"' \
  'game/shop/shop.h:4: game/ includes only game/ and platform/: #include "apps/common/session.h"'
expect_fault "SDL in game" game/shop/shop.h '#include <SDL.h>' \
  'game/shop/shop.h:4: no SDL, SQLite or JSON header in game/: #include <SDL.h>'
expect_fault "SQLite in game" game/shop/shop.h '#include <sqlite3.h>' \
  'game/shop/shop.h:4: no SDL, SQLite or JSON header in game/: #include <sqlite3.h>'
expect_fault "JSON in game" game/shop/shop.h '#include <nlohmann/json.hpp>' \
  'game/shop/shop.h:4: no SDL, SQLite or JSON header in game/: #include <nlohmann/json.hpp>'
expect_fault "game in engine" engine/scene.cpp '#include "game/shop/shop.h"' \
  'engine/scene.cpp:4: engine/ never includes game/ or apps/: #include "game/shop/shop.h"'
expect_fault "front-end in engine" engine/scene.h '#include "apps/common/session.h"' \
  'engine/scene.h:2: engine/ never includes game/ or apps/: #include "apps/common/session.h"'
expect_fault "engine in platform" platform/ui.h '#include "engine/scene.h"' \
  'platform/ui.h:4: platform/ includes only platform/: #include "engine/scene.h"'
expect_fault "game in platform" platform/ui.h '  #  include "game/shop/shop.h"' \
  'platform/ui.h:4: platform/ includes only platform/: #  include "game/shop/shop.h"'
exit $((failures > 0))
