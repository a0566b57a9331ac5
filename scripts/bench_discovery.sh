#!/usr/bin/env bash
# Discovery benchmarks in the network lab (root needed): a quick and a standard scan of the lab's
# /24 against `nmap -sn` and `fping` over the same addresses from the same namespace, then a
# quick scan of a /16 with a few live peers. Prints each tool's wall time, what it found, and
# our ratios. Runs inside a private network namespace, like the tests.
#
#   scripts/bench_discovery.sh [--local16]
#
# The /16 is routed (10.79.0.0/16 behind the lab's router) unless --local16 asks for the directly
# attached 10.78.0.0/16: that one parks a request on every unresolved neighbour for about 3 s and
# fills the kernel's neighbour table, which all namespaces of the machine share, so it disturbs
# any other lab running at the time.
set -euo pipefail
local16=0
[ "${1:-}" = --local16 ] && local16=1
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARRYMAP_BUILD_DIR:-$root/build}"
bash "$root/scripts/build.sh" >/dev/null

if [ "${QUARRYMAP_BENCH_JAILED:-}" != 1 ]; then
    exec unshare --net -- env QUARRYMAP_BENCH_JAILED=1 bash -c 'ip link set lo up; exec bash "$0" "$@"' "$0" "$@"
fi

export QUARRYMAP_LAB="${QUARRYMAP_LAB:-qmbench}"
lab=(bash "$root/tests/lab/lab.sh")
trap '"${lab[@]}" down >/dev/null 2>&1 || true' EXIT
"${lab[@]}" up --with big16 --with routed-sweep >/dev/null
run() { "${lab[@]}" run "$@"; }
now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
field() { awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }' <<<"$1"; }

subnet=10.77.1.0/24
echo "== $subnet (254 addresses)"
t0=$(now); nmap_out=$(run nmap -sn -n "$subnet" 2>/dev/null); t1=$(now)
nmap_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
nmap_up=$(grep -c "^Nmap scan report" <<<"$nmap_out" || true)
t0=$(now); fping_up=$(run fping -a -q -g "$subnet" 2>/dev/null | wc -l || true); t1=$(now)
fping_s=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }')
echo "nmap -sn: ${nmap_s} s, ${nmap_up} up (ARP ping on the local link)"
echo "fping -a -g: ${fping_s} s, ${fping_up} up (ICMP only, default retries)"
for profile in quick standard; do
    out=$(run "$build/bench/discovery_bench" "$profile" "$subnet")
    wall=$(field "$out" wall_s)
    echo "quarrymap $profile: ${wall} s, $(field "$out" alive) alive" \
        "(bound $(field "$out" bound_s) s, ratio to bound $(field "$out" ratio));" \
        "vs nmap $(ratio "$wall" "$nmap_s"), vs fping $(ratio "$wall" "$fping_s")"
done

if [ "$local16" = 1 ]; then
    echo "== 10.78.0.0/16, directly attached (65,534 addresses, quick)"
    run "$build/bench/discovery_bench" quick 10.78.0.0/16
else
    echo "== 10.79.0.0/16, routed (65,534 addresses, quick)"
    run "$build/bench/discovery_bench" quick 10.79.0.0/16
fi
