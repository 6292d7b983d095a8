#!/usr/bin/env bash
# The autoplay bot over every shipped level of both editions (map, daily and VIP levels), each
# edition in a game of its own, headless. Prints each edition's summary and the totals: levels
# finished, wall time and levels per second; the per-level lines go to a log file per edition.
# Exits non-zero when a level is not finished.
#
#   bench/autoplay_all.sh [BUILD_DIR] [--size WxH]
#
# BUILD_DIR defaults to build/release (cmake --preset release && cmake --build --preset release);
# --size is the frame in pixels: 270x480 by default, as the play scripts' tests use; drawing takes
# most of the time, so the game's own 540x1170 takes about four times as long.
set -euo pipefail
cd "$(dirname "$0")/.."

build=build/release
size=270x480
while [[ $# -gt 0 ]]; do
  case "$1" in
    --size) size="$2"; shift 2 ;;
    *) build="$1"; shift ;;
  esac
done
game="$build/src/lexicarta"
if [[ ! -x "$game" ]]; then
  echo "autoplay_all: no game at $game (build it first, or give the build folder)" >&2
  exit 2
fi

logs="$(mktemp -d -t lexicarta-autoplay-XXXXXX)"
status=0
levels=0
finished=0
start=$(date +%s.%N)
for edition in he en; do
  log="$logs/$edition.txt"
  code=0
  "$game" --headless --debug --lang "$edition" --size "$size" --data-dir "$logs/data-$edition" --autoplay all \
    >"$log" 2>"$logs/$edition.err" || code=$?
  summary="$(grep '^autoplay: ' "$log" | tail -n 1 || true)"
  echo "$edition: ${summary:-no summary (exit code $code), see $logs/$edition.err}"
  grep 'NOT FINISHED' "$log" || true
  if [[ $code -ne 0 ]]; then status=1; fi
  if [[ "$summary" =~ ^autoplay:\ ([0-9]+)\ of\ ([0-9]+) ]]; then
    finished=$((finished + BASH_REMATCH[1]))
    levels=$((levels + BASH_REMATCH[2]))
  fi
done
awk -v start="$start" -v end="$(date +%s.%N)" -v levels="$levels" -v finished="$finished" -v size="$size" -v logs="$logs" \
  'BEGIN { s = end - start; printf "both editions: %d of %d levels finished in %.1f s, %.1f levels per second (frames of %s; per-level lines in %s)\n", finished, levels, s, levels / s, size, logs }'
exit $status
