#!/usr/bin/env bash
# A production update of the Windows terminal wizard under wine, as a technician abroad
# runs an installed copy: the program in a folder named outside the ANSI code page
# ("Łódź Velunor") that cannot be written, the operator on the command line and the
# customer and comment typed in the console's code page (437), all outside ASCII. Checked:
# the report and the saved COD file in the per-user folder under %LOCALAPPDATA% (none
# beside the program), the model folder's COD file read from beside the program, and the
# names as typed in the report and the registry, the operator and the COD file's path in
# runs.jsonl.
#
#   wine-production-test.sh UPDATER.exe HOST-PLC-SIM HOST-DEMO-COD WINEPREFIX
#
# Exits 77 (skipped) when the Linux tools are not built or the folder cannot be made
# read-only.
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

program="$work/Łódź Velunor"
mkdir -p "$program/KVR100"
cp "$exe" "$program/velunor-updater-cli.exe"
"$democod" "$work/instrument.cod" --size 3000 --serial 2345 --seed 14 --dm 21=300
"$democod" "$program/KVR100/KVR_FFFF.COD" --size 3000 --serial 5555 --seed 9
# Not writable: the write bits go, and for root (who writes anyway) the folder is made
# immutable; the cleanup takes that back before the work folder goes.
chmod a-w "$program"
trap 'chattr -i "$program" 2>/dev/null || true; chmod u+w "$program" 2>/dev/null || true; cleanup' EXIT
if touch "$program/probe" 2>/dev/null; then
  rm -f "$program/probe"
  chattr +i "$program" 2>/dev/null || { echo "skipped: cannot make a read-only folder"; exit 77; }
fi
if touch "$program/probe" 2>/dev/null; then echo "skipped: cannot make a read-only folder"; exit 77; fi
start_simulator

run reg add 'HKLM\Software\Wine\Ports' /v COM7 /d "$device" /f >/dev/null
run reg delete 'HKCU\Software\Velunor\VelunorUpdater' /f >/dev/null 2>&1 || true
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
drive_c="$prefix/drive_c"
rm -f "$drive_c/runs.jsonl"
find "$drive_c/users" -path '*/Velunor/VelunorUpdater' -type d -exec rm -rf {} + 2>/dev/null || true

# Configuration: Kivora 200 (KVR100) and the first options; serial number, customer and
# comment in code page 437 (0x94 is "ö", 0x81 "ü"); no parameter change; transfer.
status=0
printf '2\n2\n2\n2\n2\n2\n2\n\n2345\nK\x94hl & S\x94hne\nPr\x81fung\n\nt\n' |
  run "$program/velunor-updater-cli.exe" --port COM7 --production --operator 'Jörg Müller' --json \
  >"$work/update.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the update ended with status $status"
grep -qx 'writes 1' "$work/plc.dump" || fail "the PLC did not take one program write"

[ -z "$(find "$program" -newer "$work/instrument.cod" -type f ! -name '*.exe' ! -name KVR_FFFF.COD)" ] ||
  fail "a file was written beside the program"
report=$(find "$drive_c/users" -path '*/Velunor/VelunorUpdater/KVR100/KVR_2345.htm' | head -1)
[ -n "$report" ] || fail "no report in the per-user folder under %LOCALAPPDATA%"
[ -f "$(dirname "$report")/KVR_2345.COD" ] || fail "no saved COD file beside the report"
# The report is ISO 8859-1.
for text in $'Operator - J\xf6rg M\xfcller on' $'K\xf6hl &amp; S\xf6hne' $'Pr\xfcfung'; do
  grep -qaF "$text" "$report" || fail "the report lacks $(printf %s "$text" | iconv -f latin1 -t utf-8)"
done
grep -q 'Report: .*AppData' "$work/update.out" || fail "the report's path is not the per-user one"

# runs.jsonl (UTF-8) in the root folder, and the same record as the output's last line.
for text in '"operator":"Jörg Müller"' '\\Łódź Velunor\\KVR100\\KVR_FFFF.COD"' '"outcome":"ok"'; do
  grep -qF "$text" "$drive_c/runs.jsonl" || fail "runs.jsonl lacks $text"
  tail -n 1 "$work/update.out" | grep -qF "$text" || fail "the printed record lacks $text"
done

# The registry as wine keeps it (user.reg, written when its server ends): wine writes a
# character past ASCII as \x and its code point, in four digits where a hex digit follows.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
tr -d '\r' <"$prefix/user.reg" >"$work/user-reg.out"
for value in '"Last Operator"="J\xf6rg M\xfcller"' '"Operator 0"="J\xf6rg M\xfcller"' \
             '"Last Customer"="K\xf6hl & S\xf6hne"' '"Last Comment"="Pr\x00fcfung"'; do
  grep -qF "$value" "$work/user-reg.out" || fail "the registry lacks $value"
done
rm -f "$work/user-reg.out"

# What the run left in the prefix goes with it.
rm -f "$drive_c/runs.jsonl"
rm -rf "$(dirname "$(dirname "$report")")"
rmdir "$(dirname "$(dirname "$(dirname "$report")")")" 2>/dev/null || true
run reg delete 'HKCU\Software\Velunor\VelunorUpdater' /f >/dev/null 2>&1 || true

echo "wine production test: names outside ASCII from a read-only folder outside the ANSI code page"
