#!/usr/bin/env bash
# Quick scans of a directly attached /20 and /16 that hold a crowd of live peers, in a lab of
# its own (name "<lab>c"): the `big16` subnet, with CROWD extra addresses (default 2,000) on the
# peer big1, all inside 10.78.0.0/20. For each range it prints the addresses, what the sweep
# sent, what the kernel refused and what failed, the live hosts found against the truth (and any
# found that are not live), the wall time, and how often the kernel's neighbour table was full
# during the run (its `table_fulls` counter, kept for the whole machine and read through
# /proc/1/net, since only the first namespace shows it).
#
#   bash bench/local_crowd_bench.sh [CROWD]   (as root; builds first)
#
# A directly attached /16 fills the kernel's neighbour table (1,024 entries by default) that all
# namespaces share, so other labs running at the time see refused sends too: run it alone.
# Each scan is bounded by `timeout` (BENCH_LIMIT_S, default 900 s).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARRYMAP_BUILD_DIR:-$root/build}"
crowd="${1:-2000}"
limit="${BENCH_LIMIT_S:-900}"

if [ -z "${QUARRYMAP_BENCH_JAILED:-}" ]; then
    bash "$root/scripts/build.sh" >&2
    # A private network namespace of its own, like the tests: nothing here reaches a real network.
    exec unshare --net -- env QUARRYMAP_BENCH_JAILED=1 bash "$0" "$@"
fi

base="$(sed -n 's/^: "${QUARRYMAP_LAB:=\(.*\)}"$/\1/p' "$build/tests/lab/lab")"
export QUARRYMAP_LAB="${base}c"
lab() { bash "$root/tests/lab/lab.sh" "$@"; }
trap 'lab down >/dev/null 2>&1 || true' EXIT
lab up --with big16 >/dev/null

# The crowd: 10.78.1.0 on, inside the /20, as extra addresses of big1 (which answers ping and
# ARP for each).
truth="$(mktemp)"
trap 'rm -f "$truth"; lab down >/dev/null 2>&1 || true' EXIT
awk -v n="$crowd" 'BEGIN { for (i = 0; i < n; i++) printf "10.78.%d.%d\n", 1 + int(i / 256), i % 256 }' >"$truth"
sed 's|.*|address add &/16 dev eth0|' "$truth" | lab exec big1 ip -batch -
printf '%s\n' 10.78.0.10 10.78.0.20 10.78.37.5 10.78.128.77 10.78.255.254 >>"$truth"

table_fulls() {
    python3 -c 'import sys
rows = open("/proc/1/net/stat/arp_cache").read().split("\n")[1:]
print(sum(int(r.split()[12], 16) for r in rows if r.strip()))'
}

scan() {
    local range="$1" out listed fulls0 fulls1
    fulls0=$(table_fulls)
    out="$(timeout "$limit" bash "$root/tests/lab/lab.sh" exec scan \
        "$build/bench/discovery_bench" quick "$range" --list || true)"
    fulls1=$(table_fulls)
    listed="$(awk '$1 == "alive" && $2 ~ /^[0-9]+\./ { print $2 }' <<<"$out" | sort)"
    local in_range truth_in found hits extra
    in_range="$(python3 -c 'import ipaddress, sys
net = ipaddress.ip_network(sys.argv[1])
print("\n".join(a for a in open(sys.argv[2]).read().split() if ipaddress.ip_address(a) in net))' \
        "$range" "$truth" | sort)"
    truth_in=$(grep -c . <<<"$in_range" || true)
    found=$(grep -c . <<<"$listed" || true)
    hits=$(comm -12 <(echo "$in_range") <(echo "$listed") | grep -c . || true)
    extra=$((found - hits))
    echo "== $range"
    grep -E '^(profile|wall_s|sweep|alive [0-9]+ dead)' <<<"$out" | sed 's/^/  /'
    awk -v o="$out" 'BEGIN {
        split(o, l, "\n"); for (i in l) { n = split(l[i], f, " ");
            for (k = 1; k < n; k++) v[f[k]] = f[k + 1] }
        printf "  not sent (failed): %d\n", v["addresses"] - v["sent"] - v["rejected"] }'
    echo "  live in range: $truth_in, found: $hits, missed: $((truth_in - hits)), found but not live: $extra"
    echo "  neighbour table full (kernel table_fulls, all namespaces): $((fulls1 - fulls0))"
}

scan 10.78.0.0/20
scan 10.78.0.0/16
