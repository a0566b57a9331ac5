#!/usr/bin/env bash
# Runs bench/sweep_bench inside a network lab of its own (name "<lab>b"), next to fping over the
# same addresses: 256 addresses of the lab's /24, and 4,096 routed addresses (10.79.0.0/20,
# dropped by the router except three that it answers itself, so no neighbour look-ups).
# Usage: bash bench/run_sweep_bench.sh   (as root; builds first)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARRYMAP_BUILD_DIR:-$root/build}"

if [ -z "${QUARRYMAP_BENCH_JAILED:-}" ]; then
    bash "$root/scripts/build.sh" >&2
    # A private network namespace of its own, like the tests: nothing here reaches a real network.
    exec unshare --net -- env QUARRYMAP_BENCH_JAILED=1 bash "$0" "$@"
fi

base="$(sed -n 's/^: "${QUARRYMAP_LAB:=\(.*\)}"$/\1/p' "$build/tests/lab/lab")"
export QUARRYMAP_LAB="${base}b"
lab() { bash "$root/tests/lab/lab.sh" "$@"; }
trap 'lab down' EXIT
lab up --with routed-sweep

in_scanner() { lab exec scan "$@"; }

run() {
    local first="$1" count="$2" target="$3"
    in_scanner "$build/bench/sweep_bench" "$first" "$count" 1000
    # fping at the same pace, one request per address, 1 s to answer, no retries.
    local pace_ms
    pace_ms=$(awk -v n="$count" 'BEGIN { p = (n <= 1024) ? 1500 : int(1500000 / n); if (p < 300) p = 300; printf "%.3f", p / 1000 }')
    local t0 t1 alive
    t0=$(date +%s.%N)
    alive=$(in_scanner fping -a -q -r 0 -t 1000 -i "$pace_ms" -p 1000 -g $target 2>/dev/null | wc -l || true)
    t1=$(date +%s.%N)
    awk -v a="$t0" -v b="$t1" -v n="$alive" -v t="$target" \
        'BEGIN { printf "  fping %s: wall %.3f s, alive %d\n", t, b - a, n }'
    # CPU of fping: from a second run under time(1)'s format, when present.
    if [ -x /usr/bin/time ]; then
        in_scanner /usr/bin/time -f "  fping cpu %U s user + %S s sys, wall %e s" \
            fping -q -r 0 -t 1000 -i "$pace_ms" -p 1000 -g $target 2>&1 >/dev/null | tail -1 || true
    fi
}

run 10.77.1.0 256 "10.77.1.0 10.77.1.255"
run 10.79.0.0 4096 "10.79.0.0 10.79.15.255"
