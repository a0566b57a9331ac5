#!/usr/bin/env bash
# Builds everything, then runs every test inside a private network namespace that holds only
# loopback (plus the lab namespaces the tests create), so no test can reach the real network.
# Extra arguments go to ctest (e.g. -L unit, -R Pinger).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARRYMAP_BUILD_DIR:-$root/build}"

bash "$root/scripts/build.sh"

cd "$build"
if [ "$(id -u)" -eq 0 ]; then jail=(unshare --net); else jail=(unshare --map-root-user --net); fi
exec "${jail[@]}" -- bash -c '
    ip link set lo up
    sysctl -qw net.ipv4.ping_group_range="0 2147483647" 2>/dev/null || true
    exec ctest --output-on-failure --timeout 600 "$@"' jail "$@"
