#!/usr/bin/env bash
# Names outside the ANSI code page on every road of the Windows terminal wizard under wine:
# the COD file, the service download's file, the verify's and the restore's file in a folder
# "pörts\Δοκιμή\試験" (German, Greek, Japanese), and the line itself, the simulator's
# pseudo-terminal, in that folder behind COM7. Each road must open what it is given: the
# download writes the file, the verify finds it identical, the update writes the COD file's
# program, the restore writes the download back, and a station of one unit updates again.
#
#   wine-names-test.sh UPDATER.exe HOST-PLC-SIM HOST-DEMO-COD WINEPREFIX
#
# Exits 77 (skipped) when the Linux tools are not built.
set -euo pipefail

exe=$1
sim=$2
democod=$3
prefix=$4
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=wine-test-common.sh
source "$here/wine-test-common.sh"
# Wine reads the command line in the locale's encoding.
export LC_ALL=C.UTF-8

named="$work/pörts/Δοκιμή/試験"
mkdir -p "$named" "$work/program"
cp "$exe" "$work/program/velunor-updater-cli.exe"
"$democod" "$work/instrument.cod" --size 3000 --serial 2345 --seed 14
"$democod" "$named/new.cod" --size 3000 --serial 5555 --seed 9

# The simulator's line in the named folder, mapped to COM7.
printf 'program %s\nrunning 1\n' "$work/instrument.cod" >"$work/plc.state"
"$sim" --pty "$named/plc-link" --state "$work/plc.state" --dump "$work/plc.dump" >"$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 1 100); do
  grep -q '^ready' "$work/sim.out" 2>/dev/null && break
  kill -0 "$sim_pid" 2>/dev/null || fail "the simulator did not start"
  sleep 0.05
done
grep -q '^ready' "$work/sim.out" || fail "the simulator is not ready"
run reg add 'HKLM\Software\Wine\Ports' /v COM7 /d "$named/plc-link" /f >/dev/null
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true

# The Windows form of a path under wine's drive Z:.
windows() { printf 'Z:%s' "${1//\//\\}"; }

road() {
  local name=$1 expected=$2
  shift 2
  local status=0
  run "$work/program/velunor-updater-cli.exe" "$@" </dev/null >"$work/$name.out" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "$name ended with status $status"
  tr -d '\r' <"$work/$name.out" | grep -qF "$expected" || fail "$name: no \"$expected\""
  if grep -q 'Cannot Open' "$work/$name.out"; then fail "$name: a name did not open"; fi
}

road download "Service download complete" --port COM7 --download "$(windows "$named/data.upd")"
[ -f "$named/data.upd" ] || fail "no data.upd in the named folder"
road verify "Verify: identical" --port COM7 --verify "$(windows "$named/data.upd")"
road update "Update complete: the new program runs in the PLC." --port COM7 --cod "$(windows "$named/new.cod")" \
  --yes --transfer
# A download carries no backup's proof: written unchecked as forced.
road restore "Restore: Program restored" --port COM7 --restore "$(windows "$named/data.upd")" --force --transfer
road station "Every unit succeeded." --station --port COM7 --cod "$(windows "$named/new.cod")"
grep -qx 'writes 3' "$work/plc.dump" || fail "the PLC did not take the three program writes"

echo "wine names test: every road opened the names as typed"
