#!/usr/bin/env bash
# The window against the command line, on two routed /16s of a lab of its own: 10.79.0.0/16,
# where 3 addresses answer (`routed-sweep`), and 10.80.0.0/16, where all 65,534 do (`all-live`).
# One run of each, in this order:
#   1. the command line's --version (its memory before any scan), then three pairs of the command
#      line's quick scan of the 3-live /16 and the window's (bench/window_lab_bench under
#      xvfb-run in the scanner namespace), shown by the pair of the median CPU ratio;
#   2. the same for the all-live /16, where the window scans five times in a row and saves the
#      first scan;
#   3. a fresh window opens that saved scan: first paint, list shown, first sort by name, search
#      keystrokes.
# It prints one table, window against command line, the aims beside it, what each one's sparse
# scan adds to its memory before scanning, and the machine's load average before and after (the
# figures mean little on a busy machine).
#
#   bash bench/window_vs_cli_bench.sh [--small]     (as root; builds its two programs first)
#
# --small scans /20s of the same blocks, two window runs: a check of the harness in a few
# minutes. The full run takes about 7 minutes, much longer when the window is slow; each
# window process is bounded by BENCH_LIMIT_S (default 3600 s); BENCH_RUNS sets the number of
# all-live scans in one window (default 5), BENCH_SPARSE_PAIRS the number of sparse pairs
# (default 3). Raw output stays in the folder named at the end.
# Never run by CTest.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QUARRYMAP_BUILD_DIR:-$root/build}"
limit="${BENCH_LIMIT_S:-3600}"
small=0
[ "${1:-}" = "--small" ] && small=1

# Never from the machine's own namespace: re-run inside a private one holding only loopback (the
# lab's namespaces are made inside it).
if [ -z "${QUARRYMAP_BENCH_JAILED:-}" ]; then
    if [ -f "$build/CMakeCache.txt" ]; then
        cmake --build "$build" -j3 --target quarrymap window_lab_bench >&2
    else
        bash "$root/scripts/build.sh" >&2
    fi
    exec unshare --net -- env QUARRYMAP_BENCH_JAILED=1 bash "$0" "$@"
fi
ip link set lo up

# A lab name of this run alone.
QUARRYMAP_LAB="qmw$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')"
export QUARRYMAP_LAB
unset QUARRYMAP_LAB_STATE
lab() { bash "$root/tests/lab/lab.sh" "$@"; }
work="$(mktemp -d /tmp/quarrymap-window-vs-cli-XXXXXX)"
window_pid=""
# Set when a program or a measure fails: the run then ends non-zero.
failed=0
cleanup() {
    if [ -n "$window_pid" ]; then
        kill -- "-$window_pid" 2>/dev/null || true
    fi
    lab down >/dev/null 2>&1 || true
}
trap cleanup EXIT
trap 'exit 130' INT TERM

load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
echo "lab $QUARRYMAP_LAB, output in $work" >&2
lab up --with routed-sweep --with all-live >"$work/lab.log" 2>&1 || {
    cat "$work/lab.log" >&2
    exit 1
}

if [ "$small" = 1 ]; then
    few=10.79.0.0/20 all=10.80.0.0/20 all_count=4094 runs=2
else
    few=10.79.0.0/16 all=10.80.0.0/16 all_count=65534 runs="${BENCH_RUNS:-5}"
fi
bin="$build/src/app/quarrymap"
driver="$build/bench/window_lab_bench"

# cli NAME RANGE: the command line's quick scan in the scanner namespace; "wall user sys KiB"
# in $work/NAME.time, the hosts it listed in $work/NAME.count.
cli() {
    local name="$1" range="$2"
    echo "command line: $range" >&2
    lab exec scan /usr/bin/time -f '%e %U %S %M' -o "$work/$name.time" \
        "$bin" --scan "$range" --profile quick --quiet --format json >"$work/$name.json" ||
        { echo "the command line failed on $range" >&2; failed=1; }
    python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))))' "$work/$name.json" \
        >"$work/$name.count" 2>/dev/null || echo 0 >"$work/$name.count"
}

# window NAME ARGS...: the window driver under a virtual X server in the scanner namespace, in a
# session of its own (ended whole afterwards), with a fresh home; output in $work/NAME.out.
window() {
    local name="$1" home="$work/home-$1"
    shift
    echo "window: $*" >&2
    mkdir -p "$home/config" "$home/cache" "$home/run"
    chmod 700 "$home/run"
    ip netns exec "$QUARRYMAP_LAB-scan" env -u WAYLAND_DISPLAY -u KETTLE_LANG -u DISPLAY \
        HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
        XDG_RUNTIME_DIR="$home/run" QUARRYMAP_NO_UPDATE_CHECK=1 LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
        setsid timeout "$limit" xvfb-run -a -s "-screen 0 1920x1080x24" "$driver" "$@" \
        >"$work/$name.out" 2>"$work/$name.err" &
    window_pid=$!
    wait "$window_pid" || {
        echo "the window driver failed ($*): see $work/$name.err" >&2
        failed=1
    }
    kill -- "-$window_pid" 2>/dev/null || true
    window_pid=""
}

# The command line's own memory before any scan: what its scans add is told apart from it.
lab exec scan /usr/bin/time -f '%e %U %S %M' -o "$work/cli-base.time" "$bin" --version >/dev/null ||
    { echo "the command line's --version failed" >&2; failed=1; }
# The sparse scan's CPU time varies by a quarter from one run to the next, in both programs: it
# runs in pairs, and the table shows the pair of the median ratio.
pairs="${BENCH_SPARSE_PAIRS:-3}"
for pair in $(seq "$pairs"); do
    cli "cli-few-$pair" "$few"
    window "win-few-$pair" scan "$few" --expect 3
done
cli cli-all "$all"
window win-all scan "$all" --runs "$runs" --expect "$all_count" --save "$work/all.quarrydoc"
saved_rows="$(python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))
print(len(d["hosts"]), sum(1 for h in d["hosts"] if "alive" in h.get("status", {})))' \
    "$work/all.quarrydoc" 2>/dev/null || echo "0 0")"
window win-open open "$work/all.quarrydoc" --expect "${saved_rows#* }" --search host-12
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"

python3 - "$work" "$few" "$all" "$runs" "$saved_rows" "$load_before" "$load_after" "$pairs" <<'PY' || failed=1
import sys, re
work, few, all_, runs, saved, load0, load1, pairs = sys.argv[1:]

def lines(name):
    try:
        return open(f"{work}/{name}.out").read().splitlines()
    except OSError:
        return []

def fields(line):
    words = line.split()
    return {words[i]: words[i + 1] for i in range(len(words) % 2, len(words) - 1, 2)}

def find(name, prefix):
    return [fields(l) for l in lines(name) if l.startswith(prefix + " ") or l == prefix]

def cli(name):
    try:
        wall, user, sys_, kib = open(f"{work}/{name}.time").read().split()[:4]
        count = open(f"{work}/{name}.count").read().strip()
        return float(wall), float(user) + float(sys_), int(kib) / 1024, count
    except (OSError, ValueError):
        return None

def cli_base():
    try:
        return int(open(f"{work}/cli-base.time").read().split()[3]) / 1024
    except (OSError, ValueError, IndexError):
        return None

def f(v, digits=1):
    return f"{v:.{digits}f}"

def aim(ok):
    return "met" if ok else "NOT MET"

table, aims = [], []

def scan_row(label, win, cli_name, sparse=False):
    c = cli(cli_name)
    run = find(win, "run 1")
    ans = find(win, "answer 1")
    cli_text = f"{f(c[0])} s, {f(c[1])} s CPU, {f(c[2])} MiB ({c[3]} hosts)" if c else "failed"
    if run and ans:
        r, a = run[0], ans[0]
        wall, cpu = float(r["wall_s"]), float(r["cpu_s"])
        win_text = (f"{f(wall)} s, {f(cpu)} s CPU, {r['peak_mib']} MiB ({r['rows']} rows); "
                    f"main-thread answer median {a['median_ms']} ms, p99 {a['p99_ms']} ms, "
                    f"max {a['max_ms']} ms")
        if c:
            aims.append(f"{label}: wall {f(wall / c[0], 2)}x the command line (aim <= 1.2x): "
                        f"{aim(wall <= 1.2 * c[0])}")
            aims.append(f"{label}: CPU {f(cpu / max(c[1], 0.01), 2)}x (aim <= 1.5x): "
                        f"{aim(cpu <= 1.5 * c[1])}")
            if sparse:
                peak = float(r["peak_mib"])
                aims.append(f"{label}: resident memory {f(peak / c[2], 2)}x the command line "
                            f"(aim <= 1.5x): {aim(peak <= 1.5 * c[2])}")
                idle, base = find(win, "idle"), cli_base()
                if idle and base:
                    added, cli_added = peak - float(idle[0]["peak_mib"]), c[2] - base
                    aims.append(f"{label}: the scan's own memory (peak less the idle window's, "
                                f"{idle[0]['peak_mib']} MiB): {f(added)} MiB, the command "
                                f"line's (less its --version, {f(base)} MiB): {f(cli_added)} MiB")
        aims.append(f"{label}: main-thread answer p99 {a['p99_ms']} ms (aim < 50 ms): "
                    f"{aim(float(a['p99_ms']) < 50)}")
    else:
        win_text = "failed: " + " ".join(lines(win)[-1:])
    table.append((label, win_text, cli_text))

def cpu_pair(n):
    c, r = cli(f"cli-few-{n}"), find(f"win-few-{n}", "run 1")
    return (float(r[0]["cpu_s"]), c[1], float(r[0]["main_cpu_s"])) if c and r else None

# What the answer probe's own wake-ups cost the window's main thread over a run: its cost a
# second on the idle window, which does little else, times the run's wall time.
def probe_share(n):
    idle, r = find(f"win-few-{n}", "idle"), find(f"win-few-{n}", "run 1")
    if idle and r and "main_cpu_per_s" in idle[0]:
        return float(idle[0]["main_cpu_per_s"]) * float(r[0]["wall_s"])
    return None

measured = {n: p for n in range(1, int(pairs) + 1) if (p := cpu_pair(n))}
by_ratio = sorted(measured, key=lambda n: measured[n][0] / max(measured[n][1], 0.01))
median = by_ratio[len(by_ratio) // 2] if by_ratio else 1
scan_row(f"quick {few}, 3 live", f"win-few-{median}", f"cli-few-{median}", sparse=True)
if len(measured) > 1:
    aims.append(f"quick {few}, 3 live: CPU of each pair, window / command line: "
                + ", ".join(f"{f(w, 2)} / {f(c, 2)} s ({f(w / max(c, 0.01), 2)}x)"
                            for w, c, _ in measured.values())
                + f"; the figures above are pair {median}'s, the median ratio")
    # The window's threads other than the main one run the same scan as the command line: their
    # ratio shows how far the two differ when the window draws nothing.
    aims.append(f"quick {few}, 3 live: the window's main thread, then its other threads against "
                "the whole command line, in each pair: "
                + ", ".join(f"{f(m, 2)} s, {f(w - m, 2)} s ({f((w - m) / max(c, 0.01), 2)}x)"
                            for w, c, m in measured.values()))
    shares = [probe_share(n) for n in measured]
    if None not in shares:
        aims.append(f"quick {few}, 3 live: of the main thread's, the answer probe's wake-ups "
                    "(its cost a second on the idle window, times the run's wall time): "
                    + ", ".join(f"{f(share, 2)} s" for share in shares))
scan_row(f"quick {all_}, all live", "win-all", "cli-all")

total, alive = saved.split()
opened = find("win-open", "open")
if opened:
    o = opened[0]
    table.append((f"opening a {int(total):,}-host saved scan ({int(alive):,} alive)",
                  f"first paint {f(float(o['first_paint_s']), 2)} s, list shown "
                  f"{f(float(o['listed_s']), 2)} s after the process started"
                  + (f"; main thread answer while opening: max {a[0]['max_ms']} ms"
                     if (a := find("win-open", "answer open")) else "")
                  + (f" (the window's first show and paint: {s[0]['max_ms']} ms; from the first "
                     f"paint until the list is shown: {h[0]['max_ms']} ms)"
                     if (s := find("win-open", "answer start-up"))
                     and (h := find("win-open", "answer after-first-paint")) else ""), "—"))
    aims.append(f"saved scan: list shown in {f(float(o['listed_s']), 2)} s (aim <= 1.5 s): "
                f"{aim(float(o['listed_s']) <= 1.5)}")
    if h := find("win-open", "answer after-first-paint"):
        aims.append(f"saved scan: longest main-thread answer from the window's first paint until "
                    f"the list shows the hosts {h[0]['max_ms']} ms (aim < 50 ms): "
                    f"{aim(float(h[0]['max_ms']) < 50)}")
    # From the hosts' arrival in the model: the window's own start-up (its first paints, which
    # wait for the X server) is left out.
    if ho := find("win-open", "answer hand-over"):
        aims.append(f"saved scan: longest main-thread answer while its hosts are handed to the "
                    f"list {ho[0]['max_ms']} ms (aim < 20 ms): {aim(float(ho[0]['max_ms']) < 20)}")
    else:
        aims.append("saved scan: the hand-over was not measured (its hosts never reached the "
                    "model): failed")
else:
    table.append(("opening the saved scan", "failed: " + " ".join(lines("win-open")[-1:]), "—"))
sort = find("win-open", "sort")
if sort:
    s = sort[0]
    then = [l.split()[i + 1] for l in lines("win-open") if l.startswith("sort ")
            for i, w in enumerate(l.split()) if w == "then_ms"]
    table.append(("first sort by name, header click to redraw",
                  f"{s['first_ms']} ms (then {', '.join(then)} ms: name again, vendor, address)",
                  "—"))
    aims.append(f"first sort {s['first_ms']} ms (aim < 50 ms): {aim(float(s['first_ms']) < 50)}")
keys = find("win-open", "keystroke")
if keys:
    k = keys[0]
    table.append((f"a search keystroke at {int(alive):,} rows",
                  f"median {k['median_ms']} ms, {k['slow']} of {k['of']} >= 50 ms, "
                  f"max {k['max_ms']} ms", "—"))
    aims.append(f"search keystrokes: max {k['max_ms']} ms (aim < 50 ms): "
                f"{aim(float(k['max_ms']) < 50)}")
rss = [float(r["rss_mib"]) for r in find("win-all", "run")]
if rss:
    table.append((f"resident memory after {len(rss)} all-live scans in one window",
                  " → ".join(f(v, 0) for v in rss) + " MiB (heap in use "
                  + " → ".join(f(float(r["heap_mib"]), 0) for r in find("win-all", "run"))
                  + " MiB)", "—"))
    aims.append(f"memory after {len(rss)} runs {f(rss[-1] / rss[0], 2)}x the first "
                f"(aim <= 1.3x): {aim(rss[-1] <= 1.3 * rss[0])}")
walls = [r["wall_s"] for r in find("win-all", "run")]
p99s = [a["p99_ms"] for a in find("win-all", "answer") if "p99_ms" in a]
if len(walls) > 1:
    table.append(("the same, wall time of each run", " → ".join(walls) + " s (main-thread answer "
                  "p99 " + " → ".join(p99s) + " ms)", "—"))

print(f"load average (1, 5, 15 min): {load0} before, {load1} after")
print()
print("| case | window | command line |")
print("|---|---|---|")
for row in table:
    print("| " + " | ".join(row) + " |")
print()
for line in aims:
    print("- " + line)
sys.exit(1 if any("failed" in " ".join(row) for row in table)
         or any(line.endswith("failed") for line in aims) else 0)
PY
echo "raw output: $work" >&2
exit "$failed"
