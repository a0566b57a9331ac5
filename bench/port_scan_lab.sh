#!/usr/bin/env bash
# Runs the port-scanner benchmark inside the network lab: builds, brings a lab up in a private
# network namespace, runs build/bench/port_scanner_bench in its scanner namespace, tears it down.
# Needs root (as the lab does).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARRYMAP_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh" >&2
if [ "$(id -u)" -ne 0 ]; then
    echo "port_scan_lab: the network lab needs root" >&2
    exit 77
fi
exec unshare --net -- bash -c '
    set -euo pipefail
    ip link set lo up
    export QUARRYMAP_LAB="qmbench$$"
    lab="$1/tests/lab/lab.sh"
    trap "bash \"$lab\" down >/dev/null 2>&1" EXIT
    bash "$lab" up >&2
    bash "$lab" run "$2/bench/port_scanner_bench" "${@:3}"' bench "$root" "$build" "$@"
