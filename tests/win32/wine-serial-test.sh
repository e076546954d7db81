#!/usr/bin/env bash
# The Windows terminal wizard over a real serial line under wine: the Linux velunor-plc-sim
# on a pseudo-terminal, registered in a wine prefix of this test's own as COM7, COM12 and
# COM57 (a port past COM40, listed from the system's DOS devices)
# (HKLM\Software\Wine\Ports), and velunor-updater-cli.exe completing a default update on
# "COM7" and a service download on "\\.\COM12". Checked: exit status and output, the
# simulator's dump, the log in C:\ with CR LF line ends, data.upd, and the port setting in
# the registry.
#
#   wine-serial-test.sh UPDATER.exe HOST-PLC-SIM HOST-DEMO-COD WINEPREFIX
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

# The instrument's program, and the update beside the program as its autostart file.
mkdir -p "$work/program"
cp "$exe" "$work/program/velunor-updater-cli.exe"
"$democod" "$work/instrument.cod" --size 3000 --serial 2345 --seed 14 --dm 21=300
"$democod" "$work/program/velunor-updater-cli.cod" --size 3000 --serial 5555 --seed 9
start_simulator

# Wine maps its COM ports from this key when its server starts: register, then restart.
run reg add 'HKLM\Software\Wine\Ports' /v COM7 /d "$device" /f >/dev/null
run reg add 'HKLM\Software\Wine\Ports' /v COM12 /d "$device" /f >/dev/null
# A port past COM40, which the system lists among its DOS devices.
run reg add 'HKLM\Software\Wine\Ports' /v COM57 /d "$device" /f >/dev/null
run reg delete 'HKCU\Software\Velunor\VelunorUpdater' /f >/dev/null 2>&1 || true
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
drive_c="$prefix/drive_c"
rm -f "$drive_c/updater.log" "$drive_c/data.upd"

run "$work/program/velunor-updater-cli.exe" --version >"$work/version.out" 2>&1 || fail "--version"
grep -q '^velunor-updater-cli 4\.7\.0\.0' "$work/version.out" || fail "--version text"

run "$work/program/velunor-updater-cli.exe" --list-ports >"$work/ports.out" 2>&1 || fail "--list-ports"
tr -d '\r' <"$work/ports.out" >"$work/ports.txt"
grep -qxF 'COM7' "$work/ports.txt" || fail "COM7 is not listed"
grep -qxF '\\.\COM12' "$work/ports.txt" || fail "\\.\COM12 is not listed"
grep -qxF '\\.\COM57' "$work/ports.txt" || fail "\\.\COM57, a DOS device past COM40, is not listed"

# A default update on COM7 ("n" takes No should a warnings question come; then transfer).
status=0
printf 'n\nt\n' | run "$work/program/velunor-updater-cli.exe" --port COM7 --log >"$work/update.out" 2>&1 ||
  status=$?
[ "$status" -eq 0 ] || fail "the update ended with status $status"
grep -q 'Update complete successfully\.' "$work/update.out" || fail "no success message"
grep -qx 'writes 1' "$work/plc.dump" || fail "the PLC did not take one program write"
grep -qx 'dm 109 2345' "$work/plc.dump" || fail "the serial number is not the instrument's"
[ -f "$drive_c/updater.log" ] || fail "no log in C:\\"
grep -q $'PLC programming complete. PLC Ready\r$' "$drive_c/updater.log" ||
  fail "the log lacks the completion line ending in CR LF"
if grep -qv $'\r$' "$drive_c/updater.log"; then fail "a log line does not end in CR LF"; fi
run reg query 'HKCU\Software\Velunor\VelunorUpdater' /v 'Last Port' >"$work/registry.out" 2>&1 ||
  fail "no Last Port under HKEY_CURRENT_USER"
grep -q 'REG_SZ *COM7' "$work/registry.out" || fail "Last Port is not COM7"

# The service download on the device-namespace name of the same line.
status=0
run "$work/program/velunor-updater-cli.exe" --download --port '\\.\COM12' </dev/null \
  >"$work/download.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the download ended with status $status"
grep -q 'Operation complete!' "$work/download.out" || fail "no completion message"
[ -f "$drive_c/data.upd" ] || fail "no data.upd in C:\\"
cmp -s "$drive_c/data.upd" "$work/plc.dump.cod" || fail "data.upd is not the program the PLC holds"
run reg delete 'HKLM\Software\Wine\Ports' /v COM57 /f >/dev/null 2>&1 || true

echo "wine serial test: update and download completed"
