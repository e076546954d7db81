# Shared by the wine tests that run a Windows program against the Linux simulator: sourced
# after the script has set `sim`, `democod`, `prefix` and `here`. Gives a work folder that
# goes when the script ends (with the simulator and the prefix's wine server), `fail`,
# `run` (a wine run with a hard limit) and `start_simulator`.

winerun="$here/../../scripts/wine-run"

for tool in "$sim" "$democod"; do
  if [ ! -x "$tool" ]; then
    echo "skipped: $tool is not built (build the default preset first)"
    exit 77
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/velunor-wine-XXXXXX")
sim_pid=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  WINEPREFIX="$prefix" wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAILED: $*" >&2
  for file in "$work"/*.out; do echo "--- $file" >&2; cat "$file" >&2; done
  exit 1
}

export VELUNOR_WINEPREFIX="$prefix"
run() { timeout 180 "$winerun" "$@"; }

# The simulator on a pseudo-terminal, holding "$work/instrument.cod" and running; `device`
# is the pseudo-terminal's own path once it is ready.
start_simulator() {
  printf 'program %s\nrunning 1\n' "$work/instrument.cod" >"$work/plc.state"
  "$sim" --pty "$work/plc-link" --state "$work/plc.state" --dump "$work/plc.dump" >"$work/sim.out" 2>&1 &
  sim_pid=$!
  for _ in $(seq 1 100); do
    grep -q '^ready' "$work/sim.out" 2>/dev/null && break
    kill -0 "$sim_pid" 2>/dev/null || fail "the simulator did not start"
    sleep 0.05
  done
  grep -q '^ready' "$work/sim.out" || fail "the simulator is not ready"
  device=$(readlink -f "$work/plc-link")
}
