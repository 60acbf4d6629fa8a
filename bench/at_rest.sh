#!/usr/bin/env bash
# What the game costs at rest and while tapping, side by side with floors of our own: the desktop
# game and bench/floor/floor.cpp (bare SDL2, as many labels, redrawn only on change) under Xvfb
# with the software renderer, then the web build and an empty requestAnimationFrame page in
# headless Chromium. Mid-game runs from a save the headless runner makes (27 minutes of the
# playing bot, an event running).
#   bench/at_rest.sh [SECONDS [desktop|web]]   (default 20 s a case, both halves)
# BUILD (default build) and SITE (default build-web/site) say which builds to measure; build
# them first (scripts/setup.sh, scripts/web.sh). Needs xvfb, xdotool, Chromium and the browser
# tests' node packages (scripts/web-test.sh installs them).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
halves="${2:-desktop web}"
build="${BUILD:-build}"
site="${SITE:-build-web/site}"
for program in outpost outpost-floor outpost-sim; do
  [ -x "$build/$program" ] || { echo "at_rest.sh: no $build/$program; build it first" >&2; exit 2; }
done
[[ " $halves " != *" web "* ]] || [ -f "$site/index.html" ] || { echo "at_rest.sh: no web build in $site (scripts/web.sh)" >&2; exit 2; }
if [ ! -d tests/web/node_modules/playwright-core ]; then
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
fi

work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# The mid-game save, and the same save as the browser keeps it (one localStorage item).
echo dump | "$build/outpost-sim" --autoplay 0.45 --store "$work/mid.db" - | tail -n 1 \
  | node -e '
      const line = require("fs").readFileSync(0, "utf8");
      const dump = JSON.parse(line);
      if (dump.components.Event.EVENT % 2 !== 1) throw new Error("no event running in the save");
      // Integers and floats differ in the dump by their ".", as they do in the save.
      const store = line.slice(line.indexOf("\"store\":{") + 9);
      let text = "outpost-save 1\n";
      for (const m of store.matchAll(/"([A-Z0-9_]+)":(-?[0-9.eE+-]+)[,}]/g)) {
        text += `${m[1]} ${/[.eE]/.test(m[2]) ? "f" : "i"} ${m[2]}\n`;
        if (store[m.index + m[0].length - 1] === "}") break;
      }
      process.stdout.write(text);' > "$work/mid.save"

display=":$((200 + $$ % 500))"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY="$display"
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

now() { date +%s.%N; }
# CPU time in nanoseconds, every thread's: the kernel's tick counts (10 ms) are too coarse for a
# program that works a fraction of a millisecond a second.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f\n", s }'; }

# A point of the game's 720 x 1280 canvas in the window (with the ad banner's strip above it).
click_canvas() {
  local window="$1" cx="$2" cy="$3" times="${4:-1}"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  read -r x y < <(awk -v w="$WIDTH" -v h="$HEIGHT" -v cx="$cx" -v cy="$cy" 'BEGIN {
    band = 100; s = w / 720; if (h / (1280 + band) < s) s = h / (1280 + band);
    printf "%d %d\n", (w - 720 * s) / 2 + s * cx, (h - (1280 + band) * s) / 2 + s * (band + cy) }')
  xdotool mousemove --window "$window" "$x" "$y" click --repeat "$times" --delay 200 1
}

# measure NAME ACTION COMMAND...: ACTION is rest, shop (open the shop, then rest) or tap (5 a
# second on the main button). Prints CPU % of a core, presents a second, peak RSS MB, threads,
# first frame ms.
measure() {
  local name="$1" action="$2"
  shift 2
  local log="$work/frames.log"
  rm -f "$log"
  local launched
  launched="$(now)"
  OUTPOST_FRAME_LOG="$log" "$@" >/dev/null 2>&1 &
  local pid=$!
  local window
  window="$(timeout 20 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)"
  sleep 3
  if [ "$action" = shop ]; then click_canvas "$window" 95 1230; sleep 2; fi
  local tapper=""
  if [ "$action" = tap ]; then
    (click_canvas "$window" 360 620 $((seconds * 5)) >/dev/null 2>&1) &
    tapper=$!
  fi
  local t0 c0 t1 c1
  t0="$(now)"; c0="$(cpu_ns "$pid")"
  sleep "$seconds"
  t1="$(now)"; c1="$(cpu_ns "$pid")"
  local hwm threads
  hwm="$(awk '/VmHWM/ { print $2 }' "/proc/$pid/status")"
  threads="$(awk '/Threads/ { print $2 }' "/proc/$pid/status")"
  [ -n "$tapper" ] && kill "$tapper" 2>/dev/null || true
  kill -TERM "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v name="$name" -v t0="$t0" -v t1="$t1" -v c0="$c0" -v c1="$c1" -v launched="$launched" \
      -v hwm="$hwm" -v threads="$threads" '
    $1 == "present" { if (first == "") first = $2; if ($2 >= t0 && $2 <= t1) n++ }
    END { printf "%s\t%.3f\t%.1f\t%.0f\t%d\t%.0f\n", name, (c1 - c0) / 1e9 / (t1 - t0) * 100,
                 n / (t1 - t0), hwm / 1024, threads, (first - launched) * 1000 }' "$log"
}

fresh() { cp "$work/mid.db" "$work/run.db"; echo "$work/run.db"; }
desktop="$work/desktop.tsv"
web="$work/web.tsv"
touch "$desktop" "$web"
[[ " $halves " == *" desktop "* ]] && {
  rm -f "$work/new.db"
  measure "desktop new game at rest" rest "$build/outpost" --store "$work/new.db" --system-language en
  measure "desktop mid-game at rest" rest "$build/outpost" --store "$(fresh)" --system-language en
  measure "desktop mid-game shop open" shop "$build/outpost" --store "$(fresh)" --system-language en
  measure "desktop mid-game tapping 5/s" tap "$build/outpost" --store "$(fresh)" --system-language en
  measure "desktop bare SDL2 (floor)" rest "$build/outpost-floor"
  # Mid-game the readouts tick at two moments a second (the income tick, and the event's
  # countdown on a clock of its own), so drawing what the game shows takes two pictures a second.
  measure "desktop floor, 2 moments/s" rest "$build/outpost-floor" --moments 2
} > "$desktop"
if [[ " $halves " == *" web "* ]]; then
  node bench/at_rest_web.mjs "$site" "$work/mid.save" "$seconds" > "$web"
fi

echo "Desktop under Xvfb, ${seconds} s a case (CPU: % of one core)"
awk -F'\t' '
  { row[NR] = $0; name[NR] = $1; cpu[NR] = $2; fps[NR] = $3; mb[NR] = $4; th[NR] = $5; ff[NR] = $6 }
  $1 ~ /SDL2 \(floor\)/ { fc = $2; fm = $4; ffl = $6 }
  $1 ~ /floor, 2 moments/ { fc2 = $2 }
  END {
    printf "%-30s %7s %10s %8s %8s %12s   %s\n", "case", "CPU %", "redraws/s", "peak MB",
           "threads", "first frame", "ratio to the floor (CPU, MB, first frame; CPU to the floor of 2 moments/s)"
    for (i = 1; i <= NR; i++) {
      ratio = ""
      if (name[i] !~ /floor/ && fc > 0)
        ratio = sprintf("%.1fx  %.1fx  %.1fx  (%.1fx)", cpu[i] / fc, mb[i] / fm, ff[i] / ffl,
                        fc2 > 0 ? cpu[i] / fc2 : 0)
      printf "%-30s %7.3f %10.1f %8d %8d %9d ms   %s\n", name[i], cpu[i], fps[i], mb[i], th[i],
             ff[i], ratio
    }
  }' "$desktop"
echo
echo "Web in headless Chromium, 390x844 at DPR 3, ${seconds} s a case"
awk -F'\t' '
  { name[NR] = $1; cpu[NR] = $2; busy[NR] = $3; fps[NR] = $4; fp[NR] = $5; ff[NR] = $6; mb[NR] = $7 }
  $1 == "web empty loop (floor)" { fc = $2; fb = $3; fff = $6 }
  $1 == "web empty loop tapping 5/s" { tc = $2; tb = $3 }
  END {
    printf "%-30s %8s %10s %10s %12s %12s %8s   %s\n", "case", "CPU %", "main busy", "redraws/s",
           "first paint", "first frame", "RSS MB", "ratio to the floor (CPU, busy, first frame)"
    for (i = 1; i <= NR; i++) {
      c = fc; b = fb
      if (name[i] ~ /tapping/) { c = tc; b = tb }
      ratio = ""
      if (name[i] !~ /empty loop/ && c > 0 && b > 0)
        ratio = sprintf("%.1fx  %.1fx  %.1fx", cpu[i] / c, busy[i] / b, ff[i] / fff)
      printf "%-30s %7.1f%% %9.1f%% %10.1f %9d ms %9d ms %8d   %s\n", name[i], cpu[i], busy[i],
             fps[i], fp[i], ff[i], mb[i], ratio
    }
  }' "$web"
