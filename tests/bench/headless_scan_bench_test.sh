#!/usr/bin/env bash
# The headless scan bench reads one figure from each run that /usr/bin/time measured: the note
# time writes before it when the command exits non-zero is no run of 0 s, and a run without a
# figure fails the bench instead of counting as one.
set -uo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# shellcheck source=../../bench/headless_scan_bench.sh
source "$here/../../bench/headless_scan_bench.sh"
set +e

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# What time wrote | the figure read, or "fails".
cases=(
    '0.01 1004|0.01 1004'
    'Command exited with non-zero status 1\n9.12 4100|9.12 4100'
    'Command exited with non-zero status 1|fails'
    'Command exited with non-zero status 127\n0.00 1136|fails'
    'Command terminated by signal 9\n0.01 1468|fails'
    '|fails'
    '8.91 4000\n9.02 4100|fails'
)
for c in "${cases[@]}"; do
    written="${c%%|*}"
    expected="${c#*|}"
    printf "$written" >"$work/run.time"
    if got="$(time_figure "$work/run.time" 2>/dev/null)"; then
        [ "$got" = "$expected" ] || fail "'$written' read as '$got', not '$expected'"
    else
        [ "$expected" = fails ] || fail "'$written' gave no figure, not '$expected'"
    fi
done

# Five fping runs, each with the note of its non-zero status: the median is that of the runs.
: >"$work/fping.runs"
for seconds in 8.9 9.2 9.0 9.1 8.95; do
    printf 'Command exited with non-zero status 1\n%s 4100\n' "$seconds" >"$work/run.time"
    time_figure "$work/run.time" >>"$work/fping.runs" || fail "fping run of $seconds s unread"
done
runs="$(checked_runs "$work/fping.runs" 5)" || fail "five runs not found five"
got="$(awk '{print $1}' <<<"$runs" | median)"
[ "$got" = 9.0 ] || [ "$got" = 9 ] || fail "median of the fping runs is '$got', not 9.0"
if checked_runs "$work/fping.runs" 6 >/dev/null 2>&1; then
    fail "five figures taken for six runs"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures failed" >&2
    exit 1
fi
echo "headless scan bench figures: all cases read as expected"
