#!/bin/sh
# The headless modes send nothing but loopback traffic and leave the user's preferences alone.
# They run in a namespace of their own whose eth0 leads to 192.168.1.0/24 (the demo network's
# addresses) and a default route, so a stray probe of a demo address or the internet would leave
# through it; a capture on every interface must then show loopback packets only.
# Usage: no_traffic_test.sh QUARRYMAP_BINARY. Needs root, ip netns and tcpdump, else skips (77).
set -u
binary="$1"
[ "$(id -u)" -eq 0 ] && command -v ip >/dev/null && command -v tcpdump >/dev/null || exit 77

ns="qmhl$$"
peer="qmhlp$$"
work="$(mktemp -d)"
capture_pid=""
cleanup() {
    [ -n "$capture_pid" ] && kill "$capture_pid" 2>/dev/null && wait "$capture_pid" 2>/dev/null
    ip netns del "$ns" 2>/dev/null
    ip netns del "$peer" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

ip netns add "$ns" || exit 77
ip netns add "$peer" || exit 77
# The kernel's own IPv6 address set-up would talk on eth0; only IPv4 is looked at here.
for n in "$ns" "$peer"; do
    ip netns exec "$n" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
done
ip link add eth0 netns "$ns" type veth peer name eth0 netns "$peer" || exit 77
ip -n "$ns" link set lo up
ip -n "$ns" addr add 192.168.1.5/24 dev eth0
ip -n "$ns" link set eth0 up
ip -n "$ns" route add default via 192.168.1.254
ip -n "$peer" link set eth0 up
ip netns exec "$ns" sysctl -qw net.ipv4.ping_group_range="0 2147483647"

# A user's preferences that would change what the modes do if they were read.
mkdir -p "$work/home/.config/quarrymap"
prefs="$work/home/.config/quarrymap/preferences.json"
printf '{"quarrymap.showDead": true, "quarrymap.labels": {"f0:18:98:4c:2a:7d": "Mine"}}\n' > "$prefs"
cp "$prefs" "$work/prefs.orig"

ip netns exec "$ns" tcpdump -i any -nn -U -w "$work/capture.pcap" 2>"$work/tcpdump.log" &
capture_pid=$!
for _ in $(seq 50); do
    grep -q "listening on" "$work/tcpdump.log" 2>/dev/null && break
    sleep 0.1
done
grep -q "listening on" "$work/tcpdump.log" || fail "the capture did not start"

run() {
    ip netns exec "$ns" env -u DISPLAY -u QT_QPA_PLATFORM HOME="$work/home" \
        XDG_CONFIG_HOME="$work/home/.config" "$binary" "$@" >"$work/out" 2>"$work/err"
}
run --self-test --lang fr || fail "self-test: $(cat "$work/err")"
grep -qx "SELF-TEST PASSED" "$work/out" || fail "self-test said: $(cat "$work/out")"
for view in results welcome about help shortcuts; do
    run --snapshot "$work/$view.png" --view "$view" --lang en || fail "snapshot $view: $(cat "$work/err")"
done
sleep 1
kill "$capture_pid"
wait "$capture_pid" 2>/dev/null
capture_pid=""

# Read back, interfaces show by index: loopback is 1 in a new namespace.
tcpdump -nn -e -r "$work/capture.pcap" >"$work/packets.txt" 2>/dev/null
total=$(wc -l <"$work/packets.txt")
loopback=$(grep -c " ifindex 1 " "$work/packets.txt")
[ "$loopback" -gt 0 ] || fail "the capture saw no loopback packet either: it proves nothing"
if [ "$loopback" -ne "$total" ]; then
    grep -v " ifindex 1 " "$work/packets.txt" | head -20 >&2
    fail "packets outside loopback"
fi
cmp -s "$prefs" "$work/prefs.orig" || fail "the preferences file changed"
[ "$(ls -A "$work/home/.config/quarrymap")" = "preferences.json" ] || fail "files beside the preferences"
echo "ok: $total loopback packets, none elsewhere; preferences unchanged"
