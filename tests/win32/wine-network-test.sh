#!/usr/bin/env bash
# The Windows terminal wizard on network serial ports under wine: the Linux velunor-plc-sim
# on a pseudo-terminal behind Debian's ser2net on a free loopback port (a telnet RFC 2217
# accepter, then a raw TCP one; the line at 9600 8E1), and velunor-updater-cli.exe
# completing a default update by rfc2217:// and then a verify by socket:// against the
# update's file. Checked: exit status and output, the simulator's dump,
# the log in C:\ and the port remembered in the registry.
#
#   wine-network-test.sh UPDATER.exe HOST-PLC-SIM HOST-DEMO-COD WINEPREFIX
#
# Exits 77 (skipped) when the Linux tools are not built or ser2net is not installed.
set -euo pipefail

exe=$1
sim=$2
democod=$3
prefix=$4
here=$(cd "$(dirname "$0")" && pwd)

ser2net=
for candidate in /usr/sbin/ser2net /usr/bin/ser2net; do
  if [ -x "$candidate" ]; then ser2net=$candidate; break; fi
done
if [ -z "$ser2net" ]; then
  echo "skipped: ser2net is not installed (scripts/setup installs it)"
  exit 77
fi

# shellcheck source=wine-test-common.sh
source "$here/wine-test-common.sh"

server_pid=
stop_server() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  server_pid=
}
trap 'stop_server; cleanup' EXIT

# True while something listens on the TCP port $1 (by the kernel's socket tables).
listening() {
  local hex
  hex=$(printf ':%04X' "$1")
  awk -v port="$hex" '$4 == "0A" && substr($2, length($2) - 4) == port { found = 1 } END { exit !found }' \
    /proc/net/tcp /proc/net/tcp6 2>/dev/null
}

# A port of the dynamic range that nothing listens on now.
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((49152 + RANDOM % 16000))
    if ! listening "$port"; then echo "$port"; return; fi
  done
  fail "no free loopback port"
}

mkdir -p "$work/program"
cp "$exe" "$work/program/velunor-updater-cli.exe"
"$democod" "$work/instrument.cod" --size 1200 --serial 2345 --seed 31
"$democod" "$work/program/velunor-updater-cli.cod" --size 1200 --serial 5555 --seed 32
start_simulator

# ser2net with one connection on a free port: `start_server telnet(rfc2217),tcp` or
# `start_server tcp`; `port` is its port once it listens. One server at a time: a server
# keeps the device a moment after its client has gone, and a second connection to the same
# device would be refused meanwhile.
start_server() {
  stop_server
  port=$(free_port)
  cat >"$work/ser2net.yaml" <<YAML
%YAML 1.1
---
connection: &plc
  accepter: $1,127.0.0.1,$port
  connector: serialdev,$device,9600e81,local
  options:
    kickolduser: true
YAML
  # No daemon, messages on standard output, no UUCP lock files outside the work folder.
  "$ser2net" -n -d -u -c "$work/ser2net.yaml" >>"$work/ser2net.out" 2>&1 &
  server_pid=$!
  for _ in $(seq 1 200); do
    listening "$port" && return
    kill -0 "$server_pid" 2>/dev/null || fail "ser2net did not start"
    sleep 0.05
  done
  fail "ser2net does not listen"
}

run reg delete 'HKCU\Software\Velunor\VelunorUpdater' /f >/dev/null 2>&1 || true
drive_c="$prefix/drive_c"
rm -f "$drive_c/updater.log"

# A default update through the telnet accepter ("n" to a warnings question; then transfer).
start_server 'telnet(rfc2217),tcp'
url="rfc2217://127.0.0.1:$port"
status=0
printf 'n\nt\n' | run "$work/program/velunor-updater-cli.exe" --port "$url" --log >"$work/update.out" 2>&1 ||
  status=$?
[ "$status" -eq 0 ] || fail "the update ended with status $status"
grep -q 'Update complete successfully\.' "$work/update.out" || fail "no success message"
grep -qx 'writes 1' "$work/plc.dump" || fail "the PLC did not take one program write"
grep -qx 'dm 109 2345' "$work/plc.dump" || fail "the serial number is not the instrument's"
grep -q $'PLC programming complete. PLC Ready\r$' "$drive_c/updater.log" ||
  fail "the log lacks the completion line ending in CR LF"
run reg query 'HKCU\Software\Velunor\VelunorUpdater' /v 'Last Port' >"$work/registry.out" 2>&1 ||
  fail "no Last Port under HKEY_CURRENT_USER"
grep -qF "$url" "$work/registry.out" || fail "Last Port is not $url"

# A verify through the raw accepter: the PLC holds the update's program with the
# instrument's serial number, so only that per-unit value differs from the file.
start_server tcp
status=0
cod_path="Z:${work//\//\\}\\program\\velunor-updater-cli.cod"
run "$work/program/velunor-updater-cli.exe" --port "socket://127.0.0.1:$port" --log --verify "$cod_path" \
  </dev/null >"$work/verify.out" 2>&1 || status=$?
cp "$drive_c/updater.log" "$work/updater-log.out"
[ "$status" -eq 0 ] || fail "the verify ended with status $status"
tr -d '\r' <"$work/verify.out" >"$work/verify.txt"
grep -q 'Program: same program, these per-unit values' "$work/verify.txt" || fail "no per-unit verdict"
grep -q ': 2345 / 5555  differs' "$work/verify.txt" || fail "the serial number is not the one difference"
grep -q 'a raw TCP port carries bytes only' "$work/verify.txt" || fail "the raw port's note is not said"
grep -qx 'writes 1' "$work/plc.dump" || fail "the verify wrote to the PLC"

echo "wine network test: update by rfc2217:// and verify by socket:// completed"
