#!/usr/bin/env bash
# Whole-process comparison inside the network lab, one run of each tool per round:
#   quarrymap --scan <lab /24> --profile quick   vs  nmap -sn  and  fping -g  (same addresses)
#   quarrymap --scan <lab /24> --profile deep    vs  nmap -sT  over the same eleven ports
# Prints the median wall time, the ratio to quarrymap, the peak memory (largest resident set)
# and what each found. Needs root (it builds its own lab, named "qmbench", and removes it).
#
#   bash bench/headless_scan_bench.sh [ROUNDS]      (default 5; builds first)
# Sourced, it only defines its functions (tests/bench reads figures through them).
set -euo pipefail

# time_figure FILE: the "seconds kilobytes" line that /usr/bin/time -f '%e %M' wrote into FILE
# for one run. When the command exits non-zero, time writes "Command exited with non-zero status
# N" before it: a note, not a figure, and fping's normal status when some address is silent. A
# run that gave no figure, or was killed, or whose program could not be started, is no
# measurement: it fails with what time wrote.
time_figure() {
    local file="$1" figures
    figures="$(grep -E '^[0-9]+(\.[0-9]+)? [0-9]+$' "$file" || true)"
    if [ -z "$figures" ] || [ "$(printf '%s\n' "$figures" | wc -l)" -ne 1 ] ||
        grep -Eq '^Command (terminated by signal|exited with non-zero status 12[67]$)' "$file"; then
        echo "no time figure in $file: $(tr '\n' '|' <"$file")" >&2
        return 1
    fi
    printf '%s\n' "$figures"
}

# checked_runs FILE ROUNDS: the figures of FILE, one line per run, when there is one for each
# of ROUNDS runs; fails otherwise.
checked_runs() {
    local file="$1" rounds="$2" count
    count="$(grep -c . "$file" || true)"
    if [ "$count" -ne "$rounds" ]; then
        echo "$file holds $count figures for $rounds runs" >&2
        return 1
    fi
    cat "$file"
}

median() { sort -n | awk '{v[NR]=$1} END {print (NR%2) ? v[(NR+1)/2] : (v[NR/2]+v[NR/2+1])/2}'; }

if [ "${BASH_SOURCE[0]}" != "$0" ]; then
    return 0
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARRYMAP_BUILD_DIR:-$root/build}"
rounds="${1:-5}"
if ! [[ "$rounds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: bash bench/headless_scan_bench.sh [ROUNDS], ROUNDS a whole number from 1" >&2
    exit 2
fi

# Never from the machine's own namespace: re-run inside a private one holding only loopback
# (the lab's namespaces are made inside it).
if [ -z "${QUARRYMAP_BENCH_JAILED:-}" ]; then
    bash "$root/scripts/build.sh" >&2
    export QUARRYMAP_BENCH_JAILED=1
    exec unshare --net -- bash "${BASH_SOURCE[0]}" "$@"
fi
ip link set lo up

export QUARRYMAP_LAB=qmbench
export QUARRYMAP_LAB_STATE="/run/quarrymap-lab/qmbench"
lab() { bash "$root/tests/lab/lab.sh" "$@"; }
lab up
trap 'lab down' EXIT
work="$(mktemp -d)"
trap 'lab down; rm -rf "$work"' EXIT

subnet=10.77.1.0/24
ports=22,80,443,445,548,3389,5900,8080,8443,9100,62078
bin="$build/src/app/quarrymap"

# measure NAME CMD...: one run inside the scanner namespace; appends "seconds kilobytes" to
# $work/NAME.runs and keeps the last output in $work/NAME.out. A run without a figure ends the
# bench.
measure() {
    local name="$1"
    shift
    rm -f "$work/$name.time"
    ip netns exec "$QUARRYMAP_LAB-scan" /usr/bin/time -f '%e %M' -o "$work/$name.time" \
        "$@" >"$work/$name.out" 2>/dev/null || true
    if ! time_figure "$work/$name.time" >>"$work/$name.runs"; then
        echo "bench failed: $name gave no time figure ($*)" >&2
        exit 1
    fi
}

for _ in $(seq "$rounds"); do
    measure quarrymap-quick "$bin" --scan "$subnet" --profile quick --quiet --format json
    measure nmap-sn nmap -sn -n "$subnet" -oG -
    measure fping-g fping -a -q -g "$subnet"
    measure quarrymap-deep "$bin" --scan "$subnet" --profile deep --quiet --format ip-port
    measure nmap-sT nmap -sT -n -p "$ports" "$subnet" -oG -
done

found() {
    case "$1" in
    quarrymap-quick) python3 -c 'import json,sys; print(len(json.load(sys.stdin)), "hosts")' <"$work/$1.out" ;;
    nmap-sn) echo "$(grep -c 'Status: Up' "$work/$1.out") hosts" ;;
    fping-g) echo "$(grep -c . "$work/$1.out") hosts" ;;
    quarrymap-deep) echo "$(grep -c . "$work/$1.out") open ports on $(cut -d: -f1 "$work/$1.out" | sort -u | grep -c .) hosts" ;;
    nmap-sT) echo "$(grep -o '[0-9]*/open/' "$work/$1.out" | grep -c .) open ports on $(grep -c '/open/' "$work/$1.out") hosts" ;;
    esac
}

report() {
    local name="$1" base="$2" t m b runs baseRuns
    runs="$(checked_runs "$work/$name.runs" "$rounds")" || exit 1
    baseRuns="$(checked_runs "$work/$base.runs" "$rounds")" || exit 1
    t=$(awk '{print $1}' <<<"$runs" | median)
    m=$(awk '{print $2}' <<<"$runs" | sort -n | tail -1)
    b=$(awk '{print $1}' <<<"$baseRuns" | median)
    printf '%-16s %8.2f s  %6.2fx  %7d KiB  %s\n' "$name" "$t" "$(awk -v a="$t" -v b="$b" 'BEGIN {print (b > 0) ? a / b : 0}')" "$m" "$(found "$name")"
}

echo "lab subnet $subnet, $rounds rounds, median wall time, ratio to quarrymap, peak RSS, found"
echo "-- discovery"
report quarrymap-quick quarrymap-quick
report nmap-sn quarrymap-quick
report fping-g quarrymap-quick
echo "-- ports $ports"
report quarrymap-deep quarrymap-deep
report nmap-sT quarrymap-deep
