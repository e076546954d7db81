#!/usr/bin/env bash
# Runs a Windows program that makes windows under wine on a virtual X display (Xvfb), in
# the given wine prefix, with a hard time limit:
#
#   wine-display-run.sh WINEPREFIX PROGRAM.exe [arguments...]
#
# Exits 77 (skipped) when xvfb-run is missing.
set -euo pipefail
prefix=$1
shift
if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed (scripts/setup --windows)"
  exit 77
fi
mkdir -p "$(dirname "$prefix")"
status=0
for attempt in 1 2; do
  status=0
  timeout --kill-after=10 180 xvfb-run -a -s "-screen 0 1024x768x24" \
    env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    wine "$@" </dev/null >"$prefix.display-run.out" 2>&1 || status=$?
  # xvfb-run -a can lose the race for a display number; only that start is tried again.
  grep -q 'Xvfb failed to start' "$prefix.display-run.out" || break
  sleep 2
done
cat "$prefix.display-run.out"
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
[ "$status" -ne 124 ] || echo "FAILED: the program did not end within 180 s"
exit "$status"
