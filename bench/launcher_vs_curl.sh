#!/usr/bin/env bash
# A whole launcher run as a user starts one: the vantorgo process from its
# start until it has started the main program, fetching FILES files of KIB
# KiB from `vantor-tool site serve` on loopback into an empty installation,
# against one curl process fetching the same files followed by sync (best of
# a few rounds each, side by side in one run).
# Usage: bench/launcher_vs_curl.sh [BUILD_DIR] [FILES] [KIB]
set -euo pipefail
build=${1:-build}
files=${2:-1000}
kib=${3:-64}
rounds=${ROUNDS:-3}
bin=$build/bin
work=$(mktemp -d)
server=""
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
base="http://127.0.0.1:$port"
mkdir -p "$work/release/files/data/bench"
printf '[HTML_END]\r\n' >"$work/release/main.htm"
for i in $(seq "$files"); do
  head -c $((kib * 1024)) /dev/urandom >"$work/release/files/data/bench/f$i.bin"
done
"$bin/vantor-tool" site build "$work/release" "$work/site" --base "$base" >/dev/null 2>&1
"$bin/vantor-tool" site serve "$work/site" --port "$port" >/dev/null 2>&1 &
server=$!
for _ in $(seq 100); do curl -s -o /dev/null "$base/vantor/main.asp" && break; sleep 0.05; done

# The launcher's own home and XDG folders, and no display of the caller's.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" QT_QPA_PLATFORM=offscreen
mkdir -p "$HOME"

now() { date +%s%N; }

# One launcher run into a new installation that holds the launcher, its
# settings and a main program that only notes when it was started.
launcher_run() {
  rm -rf "$work/install" "$work/home/.config" "$work/started"
  mkdir -p "$work/install"
  cp "$bin/vantorgo" "$work/install/"
  printf '[UPDATE_SERVER]\r\n%s\r\n' "$base" >"$work/install/vantor.ini"
  printf '#!/bin/sh\ndate +%%s%%N >"%s"\n' "$work/started" >"$work/install/vantorhub"
  chmod +x "$work/install/vantorhub"
  sync
  local t0
  t0=$(now)
  "$work/install/vantorgo" >/dev/null 2>&1
  for _ in $(seq 200); do [ -s "$work/started" ] && break; sleep 0.01; done
  [ -s "$work/started" ] || { echo "the launcher started no main program" >&2; exit 1; }
  [ "$(ls "$work/install/data/bench" | wc -l)" -eq "$files" ] || { echo "the launcher fetched too few files" >&2; exit 1; }
  echo $(($(cat "$work/started") - t0))
}

# The same files with one curl process, then everything synced.
curl_run() {
  rm -rf "$work/curl"
  mkdir -p "$work/curl"
  : >"$work/curl.cfg"
  for i in $(seq "$files"); do
    printf 'url = "%s/files/data/bench/f%s.bin"\noutput = "%s/curl/f%s.bin"\n' "$base" "$i" "$work" "$i" >>"$work/curl.cfg"
  done
  sync
  local t0
  t0=$(now)
  curl -s -K "$work/curl.cfg"
  sync
  echo $(($(now) - t0))
}

best_launcher=""
best_curl=""
for _ in $(seq "$rounds"); do
  c=$(curl_run)
  l=$(launcher_run)
  if [ -z "$best_curl" ] || [ "$c" -lt "$best_curl" ]; then best_curl=$c; fi
  if [ -z "$best_launcher" ] || [ "$l" -lt "$best_launcher" ]; then best_launcher=$l; fi
done
awk -v l="$best_launcher" -v c="$best_curl" -v n="$files" -v k="$kib" 'BEGIN {
  printf "launcher run, %d files of %d KiB, process start to the main program started\n", n, k
  printf "  curl + sync         %8.1f ms\n", c / 1e6
  printf "  vantorgo            %8.1f ms\n", l / 1e6
  printf "  time ratio (vantorgo run / curl + sync): %.3f (goal <= 1.10)\n", l / c
}'
