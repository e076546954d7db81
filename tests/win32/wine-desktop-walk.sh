#!/usr/bin/env bash
# The Windows desktop wizard walked through under wine on a virtual X display (Xvfb): the
# Linux velunor-plc-sim on a pseudo-terminal registered as COM7 in a wine prefix of this
# test's own, and velunor-updater-walk.exe (velunor-updater with a driver pressing its
# buttons from walks/WALK.walk) completing the update. Checked: the walk's end and exit
# status, the simulator's dump (one program write, the instrument's serial number) and, for
# the production walk, the saved COD file and its report; the choose-file walk takes the
# update from the open-file dialog. The program's own options are used as well: the default
# walk writes the log (--log) and records the line (--capture), the choose-file walk has its
# port preselected (--port COM7) instead of typed. The screenshots the walk takes
# go to SHOT-FOLDER as BMP files.
#
#   wine-desktop-walk.sh WALK UPDATER-WALK.exe HOST-PLC-SIM HOST-DEMO-COD WINEPREFIX SHOT-FOLDER
#
# Exits 77 (skipped) when the Linux tools or Xvfb are missing.
set -euo pipefail

walk=$1
exe=$2
sim=$3
democod=$4
prefix=$5
shots=$6
here=$(cd "$(dirname "$0")" && pwd)
# Every wine run and the whole walk have a hard limit, so a window nobody closes cannot
# hang the suite.
walk_limit=240

if ! command -v xvfb-run >/dev/null 2>&1; then
  echo "skipped: xvfb-run is not installed (scripts/setup --windows)"
  exit 77
fi

# shellcheck source=wine-test-common.sh
source "$here/wine-test-common.sh"

# A Linux path as the Windows programs see it (wine's drive Z: is /).
winepath_of() { printf 'Z:%s' "$1"; }

# The instrument's program; the update beside the program as its autostart file and, for
# production, as the model folder's base file.
mkdir -p "$work/program/KVR100" "$shots"
cp "$exe" "$work/program/velunor-updater-walk.exe"
"$democod" "$work/instrument.cod" --size 3000 --serial 2345 --seed 14 --dm 21=300
"$democod" "$work/program/velunor-updater-walk.cod" --size 3000 --serial 5555 --seed 9
cp "$work/program/velunor-updater-walk.cod" "$work/program/KVR100/KVR_FFFF.COD"
# Without the autostart file the operator chooses the update in the open-file dialog, which
# starts in the instrument's model folder (KVR100 for serial number 2345).
if [ "$walk" = choose-file ]; then
  mv "$work/program/velunor-updater-walk.cod" "$work/program/KVR100/update.cod"
fi
start_simulator

# COM7 is the simulator's line; wine draws the windows' captions and frames itself, since
# no window manager runs on the virtual display; the settings start empty.
run reg add 'HKLM\Software\Wine\Ports' /v COM7 /d "$device" /f >/dev/null
run reg add 'HKCU\Software\Wine\X11 Driver' /v Decorated /d N /f >/dev/null
run reg delete 'HKCU\Software\Velunor\VelunorUpdater' /f >/dev/null 2>&1 || true
WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true

# The program's options of each walk (see the head of this script).
drive_c="$prefix/drive_c"
rm -f "$drive_c/updater.log"
options=()
case "$walk" in
  default) options=(--log --capture "$(winepath_of "$work/line.capture")") ;;
  choose-file) options=(--port COM7) ;;
  production-de) options=(--lang de) ;;
  production-qps) options=(--lang qps) ;;
esac

# The walk, on a display of its own. Wine's server is started inside, so that wine's
# desktop process finds the display.
walk_once() {
  cd "$work/program"
  timeout --kill-after=10 "$walk_limit" \
    xvfb-run -a -s "-screen 0 1024x768x24" \
    env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    wine "$work/program/velunor-updater-walk.exe" "$(winepath_of "$here/walks/$walk.walk")" \
    "$(winepath_of "$shots")" 60 "${options[@]}" >"$work/walk.out" 2>&1 </dev/null
}
status=0
walk_once || status=$?
# xvfb-run -a can lose the race for a display number to another X server starting at the
# same moment; that start, and only that, is tried once more.
if [ "$status" -ne 0 ] && grep -q 'Xvfb failed to start' "$work/walk.out"; then
  sleep 2
  status=0
  walk_once || status=$?
fi
[ "$status" -ne 124 ] || fail "the walk did not end within $walk_limit s"
[ "$status" -eq 0 ] || fail "the walk ended with status $status"
grep -q '^walk: all steps done' "$work/walk.out" || fail "the walk did not take all its steps"
grep -qx 'writes 1' "$work/plc.dump" || fail "the PLC did not take one program write"
grep -qx 'dm 109 2345' "$work/plc.dump" || fail "the serial number is not the instrument's"
if [ "$walk" = default ]; then
  grep -q $'PLC programming complete. PLC Ready\r$' "$drive_c/updater.log" 2>/dev/null ||
    fail "--log wrote no log of the update in C:\\"
  grep -q '^# velunor line capture' "$work/line.capture" 2>/dev/null || fail "--capture recorded no line"
  grep -q ' open COM7' "$work/line.capture" || fail "the capture does not name COM7"
fi
# The production walks in German and in the pseudo-language write the same records.
if [ "${walk%%-*}" = production ]; then
  [ -f "$work/program/KVR100/KVR_2345.COD" ] || fail "no saved KVR100/KVR_2345.COD"
  [ -f "$work/program/KVR100/KVR_2345.htm" ] || fail "no programming report"
  # The report is ISO 8859-1.
  grep -qaF $'K\xf6hl &amp; S\xf6hne' "$work/program/KVR100/KVR_2345.htm" ||
    fail "the report lacks the customer"
  grep -qaF $'Operator - J\xf6rg M\xfcller on' "$work/program/KVR100/KVR_2345.htm" ||
    fail "the report lacks the operator"
fi
echo "wine desktop walk '$walk' completed; screenshots in $shots"
