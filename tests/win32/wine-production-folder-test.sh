#!/usr/bin/env bash
# A production update of the Windows terminal wizard under wine from a writable folder
# named with letters of four scripts (C:\Prüfung\Δοκιμή\Тест\試験), the customer and the
# comment typed with characters past ISO 8859-1 ("Maß ß€ Δ"). Checked: the instrument's
# record (KVR_2345.COD and KVR_2345.htm) in the model folder there, no pending file left,
# the console's lines naming the folder as typed, the report keeping the texts (ISO 8859-1,
# "€" and "Δ" as character references) and the registry keeping them as typed.
#
#   wine-production-folder-test.sh UPDATER.exe HOST-PLC-SIM HOST-DEMO-COD WINEPREFIX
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

"$democod" "$work/instrument.cod" --size 3000 --serial 2345 --seed 14 --dm 21=300
start_simulator
run reg add 'HKLM\Software\Wine\Ports' /v COM7 /d "$device" /f >/dev/null
run reg delete 'HKCU\Software\Velunor\VelunorUpdater' /f >/dev/null 2>&1 || true
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
drive_c="$prefix/drive_c"
top="$drive_c/Prüfung"
folder="$top/Δοκιμή/Тест/試験"
shown='C:\Prüfung\Δοκιμή\Тест\試験'
rm -rf "$top"
trap 'rm -rf "$top"; cleanup' EXIT
mkdir -p "$folder/KVR100"
cp "$exe" "$folder/velunor-updater-cli.exe"
"$democod" "$folder/KVR100/KVR_FFFF.COD" --size 3000 --serial 5555 --seed 9

# Configuration: Kivora 200 (KVR100) and the first options; serial number, customer and
# comment in UTF-8 on standard input; no parameter change; transfer.
typed='Maß ß€ Δ'
status=0
printf '2\n2\n2\n2\n2\n2\n2\n\n2345\n%s\n%s\n\nt\n' "$typed" "$typed" |
  run "$folder/velunor-updater-cli.exe" --port COM7 --production --operator 'Jörg Müller' \
  >"$work/update.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the update ended with status $status"
grep -qx 'writes 1' "$work/plc.dump" || fail "the PLC did not take one program write"

for name in KVR_2345.COD KVR_2345.htm; do
  [ -f "$folder/KVR100/$name" ] || fail "no $name in $shown\\KVR100"
done
[ -z "$(find "$folder" -name '*.pending.*')" ] || fail "a pending file was left: $(find "$folder" -name '*.pending.*')"
grep -qaF "Not saved" "$work/update.out" && fail "the output says a file was not saved"

# The console's lines name the folder as typed (UTF-8, as output to a file is).
for line in "$shown\\KVR100\\KVR_FFFF.COD will be used." "Report: $shown\\KVR100\\KVR_2345.htm"; do
  grep -qF "$line" "$work/update.out" || fail "the output lacks the line \"$line\""
done

# The report is ISO 8859-1: "ß" is its byte, "€" and "Δ" character references.
report="$folder/KVR100/KVR_2345.htm"
for text in $'Ma\xdf \xdf&#8364; &#916;' $'Operator - J\xf6rg M\xfcller on' \
            $'Modified COD file saved as - C:\\Pr\xfcfung\\&#916;&#959;&#954;&#953;&#956;&#942;\\'; do
  grep -qaF "$text" "$report" || fail "the report lacks $(printf %s "$text" | iconv -f latin1 -t utf-8)"
done

# The registry as wine keeps it (user.reg, written when its server ends): a character past
# ASCII as \x and its code point in hexadecimal.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
tr -d '\r' <"$prefix/user.reg" >"$work/user-reg.out"
for value in '"Last Customer"="Ma\xdf \xdf\x20ac \x394"' '"Last Comment"="Ma\xdf \xdf\x20ac \x394"' \
             '"Last Operator"="J\xf6rg M\xfcller"'; do
  grep -qF "$value" "$work/user-reg.out" || fail "the registry lacks $value"
done
rm -f "$work/user-reg.out"

# What the run left in the prefix goes with it.
rm -f "$drive_c/runs.jsonl"
run reg delete 'HKCU\Software\Velunor\VelunorUpdater' /f >/dev/null 2>&1 || true

echo "wine production test: the record saved in $shown, the texts kept whole"
