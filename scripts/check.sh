#!/usr/bin/env bash
# Checks the conventions that the compiler does not: every C++ file is as clang-format writes it
# (.clang-format), and includes point one way (front-ends -> engine -> platform <- game):
#   game/      includes only game/ and platform/, and no SDL, SQLite or JSON header;
#   engine/    never includes game/ or apps/;
#   platform/  includes only platform/.
# `scripts/check.sh [ROOT]` checks the tree at ROOT (default: this checkout). Each fault is printed
# as FILE:LINE: what is wrong; the exit code is 1 when there is any.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "${1:-$here/..}" && pwd)"
source "$here/packages.sh"
command -v clang-format >/dev/null 2>&1 || install_missing clang-format >&2

cd "$root"
faults=0
fault() {
  echo "$1"
  faults=$((faults + 1))
}

# The C++ sources: everything but build folders and installed node packages.
mapfile -t sources < <(find . \( -name 'build' -o -name 'build-*' -o -name node_modules -o -name '.*' \
                                 -a ! -name . \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print |
                       sed 's|^\./||' | sort)

# One run over every file; the first place clang-format would change in each is reported.
while IFS= read -r place; do
  fault "$place: not as clang-format writes it (clang-format -i ${place%%:*})"
done < <(clang-format --dry-run "${sources[@]}" 2>&1 |
         sed -nE 's/^([^:]+):([0-9]+):[0-9]+: (warning|error): code should be clang-formatted.*/\1:\2/p' |
         awk -F: '!seen[$1]++')

# Prints FILE:LINE:TEXT for every include in the folder $1 that names $2 (the extended regex is
# matched from the quote or bracket on), skipping those that name $3 when it is given.
includes() {
  [ -d "$1" ] || return 0
  local start='[[:space:]]*#[[:space:]]*include[[:space:]]*'
  grep -rnE --include='*.cpp' --include='*.h' "^$start$2" "$1" |
    { if [ -n "${3:-}" ]; then grep -vE "^[^:]*:[0-9]*:$start$3"; else cat; fi } || true
}
# Reads FILE:LINE:TEXT hits and reports each as a fault with the message $1.
report() {
  local hit rest
  while IFS= read -r hit; do
    rest=${hit#*:}
    fault "${hit%%:*}:${rest%%:*}: $1: $(sed 's/^[[:space:]]*//' <<<"${rest#*:}")"
  done
}

report 'game/ includes only game/ and platform/' < <(includes game '"' '"(game|platform)/')
report 'no SDL, SQLite or JSON header in game/' < <(includes game '[<"](SDL|sqlite|nlohmann/|json)')
report 'engine/ never includes game/ or apps/' < <(includes engine '"(game|apps)/')
report 'platform/ includes only platform/' < <(includes platform '"' '"platform/')

if ((faults)); then
  echo "$faults fault(s) in $root"
  exit 1
fi
echo "check: ${#sources[@]} C++ files formatted, includes point one way"
