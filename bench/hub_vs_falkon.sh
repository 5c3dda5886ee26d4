#!/usr/bin/env bash
# The main program at rest against Falkon (a Qt WebEngine browser) on a blank
# page, side by side in one run under the same virtual display: each started
# ROUNDS times in turn, each time with a home and XDG folders of its own. For
# each it measures the time from its start to its first window on the display,
# and SETTLE seconds after its start the memory of its whole process tree (its
# browser helpers included), by tree_memory.py: the PSS of every process
# (/proc/PID/smaps_rollup) added up, and the tree's own pages, each resident
# page counted once. PSS splits a library's pages with every process on the
# machine that maps it, so it moves with what else runs (tests of the same
# Qt); the own pages do not. The medians are compared.
#
# Each draws as it does on such a display: Falkon through the OpenGL the
# virtual display emulates, the main program in software without OpenGL
# (it asks the display first; on a display with direct rendering it uses the
# hardware's OpenGL, as Falkon does).
#
# The main program is started as the demo's installation starts it: an
# installation folder holding the program, its data and the player, started
# with "run"; its first page is the home page of the demo's site, served on
# loopback (pages/main.html). Where a network namespace can be had, the whole
# run is in one of its own with only the loopback device, so neither program
# reaches anything else.
# Usage: bench/hub_vs_falkon.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-${ROUNDS:-5}}
settle=${SETTLE:-12}
bin=$build/bin

if ! command -v falkon >/dev/null 2>&1; then
  echo "skipped: Falkon is missing (the Debian package falkon), so the main program's memory and start are not compared"
  exit 0
fi
if [ -z "${VANTOR_BENCH_NETNS:-}" ] && command -v ip >/dev/null && unshare -n true 2>/dev/null; then
  VANTOR_BENCH_NETNS=1 exec unshare -n "$0" "$build" "$rounds"
fi
[ "${VANTOR_BENCH_NETNS:-}" = 1 ] && ip link set lo up

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=scripts/demo-common.sh
source "$root/scripts/demo-common.sh"
unset DISPLAY WAYLAND_DISPLAY
start_display 1280x800 "$work"
port=$(free_port)
serve_demo_site "$work" "$port" >/dev/null
for _ in $(seq 100); do curl -s -o /dev/null "http://127.0.0.1:$port/pages/main.html" && break; sleep 0.05; done

install="$work/install"
mkdir -p "$install/data"
cp "$bin/vantorhub" "$install/"
cp "$work/site/vantor/main.asp" "$install/data/main.htm"
cp -r "$work/site/files/data/." "$install/data/"
cp -r "$work/site/files/player" "$install/"
write_demo_settings "$install" "$port" "$work"

# Both browsers' engines refuse their sandbox to root.
if [ "$(id -u)" -eq 0 ]; then export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"; fi
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

now() { date +%s%N; }

# A process and all its descendants, one id a line.
tree_of() {
  ps -e -o pid=,ppid= | awk -v top="$1" '
    { parent[$1] = $2; ids[++n] = $1 }
    END {
      inside[top] = 1; print top
      for (changed = 1; changed;) {
        changed = 0
        for (i = 1; i <= n; ++i) {
          p = ids[i]
          if (!(p in inside) && (parent[p] in inside)) { inside[p] = 1; print p; changed = 1 }
        }
      }
    }'
}

# One start of a program in fresh home folders:
# "START_NS TREE_PSS MAIN_PSS PROCESSES TREE_OWN MAIN_OWN" (KiB; tree_memory.py).
one_round() { # NAME COMMAND...
  local name=$1
  shift
  rm -rf "$work/home"
  use_own_home "$work/home"
  local t0 pid shown="" tree
  t0=$(now)
  "$@" >"$work/$name.log" 2>&1 &
  pid=$!
  for _ in $(seq 3000); do
    if xdotool search --onlyvisible --pid "$pid" >/dev/null 2>&1; then
      shown=$(now)
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  [ -n "$shown" ] || {
    echo "$name showed no window; its output:" >&2
    cat "$work/$name.log" >&2
    exit 1
  }
  sleep "$(awk -v t0="$t0" -v now="$(now)" -v s="$settle" 'BEGIN { w = s - (now - t0) / 1e9; print (w > 0 ? w : 0) }')"
  mapfile -t tree < <(tree_of "$pid")
  local memory main
  memory=$(python3 "$root/bench/tree_memory.py" "${tree[@]}")
  main=$(python3 "$root/bench/tree_memory.py" "$pid")
  echo "$((shown - t0)) ${memory% *} ${main% *} ${#tree[@]} ${memory#* } ${main#* }"
  kill "$pid" 2>/dev/null || true
  for _ in $(seq 500); do kill -0 "$pid" 2>/dev/null || break; sleep 0.01; done
  for p in "${tree[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
  wait "$pid" 2>/dev/null || true
}

median() { sort -n | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

: >"$work/falkon.rounds"
: >"$work/vantorhub.rounds"
for _ in $(seq "$rounds"); do
  one_round falkon falkon --no-remote about:blank >>"$work/falkon.rounds"
  one_round vantorhub "$install/vantorhub" run >>"$work/vantorhub.rounds"
done

column_median() { awk -v c="$2" '{ print $c }' "$work/$1.rounds" | median; }
figures() { # NAME
  local c out=""
  for c in 1 2 3 4 5 6; do out+="$(column_median "$1" "$c") "; done
  echo "$out"
}
read -r fs ft fm fn fo fmo <<<"$(figures falkon)"
read -r vs vt vm vn vo vmo <<<"$(figures vantorhub)"
awk -v r="$rounds" -v s="$settle" -v fs="$fs" -v ft="$ft" -v fm="$fm" -v fn="$fn" -v fo="$fo" -v fmo="$fmo" \
  -v vs="$vs" -v vt="$vt" -v vm="$vm" -v vn="$vn" -v vo="$vo" -v vmo="$vmo" 'BEGIN {
  printf "main program against Falkon on a blank page, medians of %d rounds, memory %d s after start\n", r, s
  printf "  (the main program'\''s first page: the demo site'\''s pages/main.html on loopback)\n"
  printf "  %-10s %9s %9s %13s %13s %9s %13s\n", "", "processes", "tree PSS", "main proc PSS", "tree own", "main own", "first window"
  printf "  %-10s %9d %6.1f MB %10.1f MB %10.1f MB %6.1f MB %10.1f ms\n", "falkon", fn, ft / 1024, fm / 1024, fo / 1024, fmo / 1024, fs / 1e6
  printf "  %-10s %9d %6.1f MB %10.1f MB %10.1f MB %6.1f MB %10.1f ms\n", "vantorhub", vn, vt / 1024, vm / 1024, vo / 1024, vmo / 1024, vs / 1e6
  printf "  main process alone, PSS (vantorhub / falkon): %.3f\n", vm / fm
  printf "  memory ratio at rest, tree PSS (vantorhub / falkon): %.3f (goal <= 1.00)\n", vt / ft
  # PSS shares a library'\''s pages with every process on the machine that maps
  # it; the trees'\'' own pages, each counted once, do not depend on what else runs.
  if (fo > 0 && vo > 0)
    printf "  memory ratio at rest, tree own pages (vantorhub / falkon): %.3f (goal <= 1.00)\n", vo / fo
  printf "  time ratio, start to first window (vantorhub / falkon): %.3f (goal <= 1.00)\n", vs / fs
}'
