#!/usr/bin/env bash
# The installer under wine, silently, as an IT department uses it, each step's result
# printed ("msi: STEP: ok"):
#   1. an older version (the same package built with a lower version number) installs
#      per machine into Program Files, with its Start-menu entries and its folder on PATH;
#   2. this version replaces it in place: one product left, of this version, and the
#      user's settings (HKEY_CURRENT_USER) and files (%LOCALAPPDATA%) as they were; the
#      older package then refuses to go over it;
#   3. the installed CLI, found on PATH, says this version;
#   4. an update against the simulator with the installed copy, its folder read-only as it
#      is for a user without administrator rights;
#   5. the removal leaves no file, folder, menu entry, PATH entry or key of the package's.
#
#   wine-msi-test.sh MSI VERSION HOST-PLC-SIM HOST-DEMO-COD WINEPREFIX CMAKE MSI-SCRIPT WIXL MSIBUILD WXS STAGED
#
# MSI is the package of this VERSION; CMAKE runs MSI-SCRIPT (cmake/MsiPackage.cmake) with
# WIXL, MSIBUILD and WXS on the STAGED folder to build the older one. The prefix is made
# afresh, so "no file behind" is measured against a prefix that never held the package.
# Exits 77 (skipped) when the Linux tools are not built.
set -euo pipefail

msi=$1
version=$2
sim=$3
democod=$4
prefix=$5
cmake=$6
msi_script=$7
wixl=$8
msibuild=$9
wxs=${10}
staged=${11}
here=$(cd "$(dirname "$0")" && pwd)

# shellcheck source=wine-test-common.sh
source "$here/wine-test-common.sh"
[ -f "$msi" ] || fail "no package $msi"

step() { echo "msi: $1: ok"; }
product_code() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' '$1 == "ProductCode" { print $2 }'; }
uninstall_key() { echo "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\$1"; }

older=4.6.0.0
"$cmake" -DWIXL="$wixl" -DMSIBUILD="$msibuild" -DWXS="$wxs" -DSTAGED="$staged" \
  -DVERSION="$older" -DOUT="$work/older.msi" -P "$msi_script" >"$work/build-older.out" 2>&1 ||
  fail "the older package could not be built"
cp "$msi" "$work/current.msi"
older_code=$(product_code "$work/older.msi")
current_code=$(product_code "$work/current.msi")
[ -n "$older_code" ] && [ -n "$current_code" ] && [ "$older_code" != "$current_code" ] ||
  fail "the two packages do not have product codes of their own"

# A fresh prefix, and what it holds before the package comes.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
rm -rf "$prefix"
run cmd /c ver >/dev/null 2>&1 || true
drive_c="$prefix/drive_c"
snapshot() {
  (cd "$drive_c" && find . -path ./users -prune -o -path ./windows/temp -prune -o -print | LC_ALL=C sort)
  (cd "$drive_c/users" && find . -path '*/Temp' -prune -o -print | LC_ALL=C sort | sed 's|^|users/|')
}
snapshot >"$work/before.list"
path_value() {
  run reg query 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH 2>/dev/null |
    tr -d '\r' | sed -n 's/^ *PATH *REG_[A-Z_]*SZ *//p'
}
path_before=$(path_value)
installed='C:\Program Files\Velunor\Velunor Updater'
folder="$drive_c/Program Files/Velunor/Velunor Updater"

# 1. The older version.
run msiexec /i "$work/older.msi" /qn >"$work/install-older.out" 2>&1 || fail "msiexec /i of $older ended with status $?"
for file in velunor-updater.exe velunor-updater-cli.exe manual.html README.txt docs/capture.md docs/runs.md; do
  [ -f "$folder/$file" ] || fail "$file is not in $installed"
done
menu=$(find "$drive_c" -type d -path '*Start Menu/Programs/Velunor Updater' | head -1)
[ -n "$menu" ] || fail "no Start-menu folder"
for entry in 'Velunor Downloader.lnk' 'Velunor Downloader Manual.lnk'; do
  [ -f "$menu/$entry" ] || fail "the Start menu lacks $entry"
done
path_value | grep -qF "$installed" || fail "PATH lacks $installed: $(path_value)"
run reg query "$(uninstall_key "$older_code")" /v DisplayVersion 2>&1 | grep -q "$older" ||
  fail "the older version is not registered"
step "msiexec /i of version $older (per machine, Program Files, Start menu, PATH)"

# The user's settings and files, which the upgrade and the removal must leave alone.
run reg add 'HKCU\Software\Velunor\VelunorUpdater' /v 'Operator 0' /d 'Anna' /f >/dev/null
user_folder=$(find "$drive_c/users" -maxdepth 3 -type d -name 'Local' -path '*/AppData/*' | head -1)/Velunor/VelunorUpdater
mkdir -p "$user_folder/KVR100"
echo kept >"$user_folder/KVR100/KVR_1111.COD"

# 2. This version over it.
run msiexec /i "$work/current.msi" /qn >"$work/install-current.out" 2>&1 || fail "msiexec /i of $version ended with status $?"
run reg query "$(uninstall_key "$current_code")" /v DisplayVersion 2>&1 | grep -q "$version" ||
  fail "this version is not registered"
if run reg query "$(uninstall_key "$older_code")" >/dev/null 2>&1; then fail "the older version is still registered"; fi
[ "$(path_value | grep -oF "$installed" | wc -l)" -eq 1 ] || fail "PATH does not name the folder once: $(path_value)"
run reg query 'HKCU\Software\Velunor\VelunorUpdater' /v 'Operator 0' 2>&1 | grep -q 'Anna' ||
  fail "the upgrade lost the user's settings"
[ -f "$user_folder/KVR100/KVR_1111.COD" ] || fail "the upgrade lost the user's files"
step "msiexec /i of version $version over $older: replaced in place, settings kept"

# The older package does not go over this one.
status=0
run msiexec /i "$work/older.msi" /qn >"$work/downgrade.out" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "the older package went over this version"
run reg query "$(uninstall_key "$current_code")" /v DisplayVersion 2>&1 | grep -q "$version" ||
  fail "this version is gone after the older package was refused"
if run reg query "$(uninstall_key "$older_code")" >/dev/null 2>&1; then fail "the older version was installed again"; fi
step "msiexec /i of version $older over $version: refused (status $status), $version kept"

# Wine's removal of the older version's PATH entry leaves its separator (";;" once this
# version's entry follows), and wine's cmd stops searching PATH at an empty entry; Windows
# removes the entry whole. The empty entries go, so the search below is Windows'.
path_now=$(path_value)
path_clean=$(printf '%s' "$path_now" | sed -e 's/;;*/;/g' -e 's/^;//')
if [ "$path_clean" != "$path_now" ]; then
  echo "msi: note: wine left an empty PATH entry on removing $older ($path_now); dropped"
  run reg add 'HKLM\System\CurrentControlSet\Control\Session Manager\Environment' /v PATH \
    /t REG_EXPAND_SZ /d "$path_clean" /f >/dev/null
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
fi

# 3. The installed CLI, by its name alone as a script calls it.
run cmd /c 'velunor-updater-cli --version' >"$work/version.out" 2>&1 || fail "velunor-updater-cli --version on PATH"
grep -q "^velunor-updater-cli $version" "$work/version.out" || fail "the installed CLI says $(cat "$work/version.out")"
step "velunor-updater-cli --version on PATH says $version"

# 4. An update with the installed copy; its folder cannot be written, as for a user.
"$democod" "$work/instrument.cod" --size 3000 --serial 2345 --seed 14 --dm 21=300
"$democod" "$drive_c/update.cod" --size 3000 --serial 5555 --seed 9
start_simulator
run reg add 'HKLM\Software\Wine\Ports' /v COM7 /d "$device" /f >/dev/null
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
chmod -R a-w "$drive_c/Program Files/Velunor"
unlock() { chattr -R -i "$drive_c/Program Files/Velunor" 2>/dev/null || true; chmod -R u+w "$drive_c/Program Files/Velunor" 2>/dev/null || true; }
trap 'unlock; cleanup' EXIT
if touch "$folder/probe" 2>/dev/null; then
  rm -f "$folder/probe"
  chattr -R +i "$drive_c/Program Files/Velunor" 2>/dev/null || true
fi
status=0
printf 'n\nt\n' | run "$installed\\velunor-updater-cli.exe" --port COM7 --cod 'C:\update.cod' --log \
  >"$work/update.out" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "the update with the installed copy ended with status $status"
grep -qx 'writes 1' "$work/plc.dump" || fail "the PLC did not take one program write"
unlock
[ -z "$(find "$folder" -newer "$drive_c/update.cod" ! -type d)" ] || fail "the run wrote beside the installed program"
step "an update against the simulator with the installed copy"

# 5. The removal. What the run made is the user's, not the package's, and goes by hand.
run msiexec /x "$work/current.msi" /qn >"$work/remove.out" 2>&1 || fail "msiexec /x ended with status $?"
if run reg query "$(uninstall_key "$current_code")" >/dev/null 2>&1; then fail "the package is still registered"; fi
if run reg query 'HKLM\Software\Velunor' >/dev/null 2>&1; then fail "HKLM\\Software\\Velunor is left"; fi
path_after=$(path_value)
[ "${path_after%;}" = "${path_before%;}" ] || fail "PATH is not as it was: $path_after (before: $path_before)"
run reg query 'HKCU\Software\Velunor\VelunorUpdater' /v 'Operator 0' 2>&1 | grep -q 'Anna' ||
  fail "the removal took the user's settings"
# The root folder (C:\) holds the run's log, record and backup of the program read back.
rm -rf "$(dirname "$user_folder")" "$drive_c/update.cod" "$drive_c/updater.log" "$drive_c/runs.jsonl" \
  "$drive_c/backups"
# Wine's server writes the registry and ends its programs when it ends.
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
WINEPREFIX="$prefix" wineserver -w 2>/dev/null || true
snapshot >"$work/after.list"
# C:\windows\Installer is the engine's own cache, on every Windows; it must hold nothing of
# the package's once it is removed.
[ -z "$(find "$drive_c/windows/Installer" -type f 2>/dev/null)" ] ||
  fail "the engine's cache keeps: $(find "$drive_c/windows/Installer" -type f)"
left=$(comm -13 "$work/before.list" "$work/after.list" | grep -vx './windows/Installer' || true)
[ -z "$left" ] || fail "the removal left: $left"
step "msiexec /x: no file, menu entry, PATH entry or key left"
echo "wine installer test: install, upgrade, run and removal"
