#!/usr/bin/env bash
# The network lab: a scanner and its peers in network namespaces that this script creates.
#
#   lab.sh up [--with NAME]...   build the lab (tearing down any earlier one of the same prefix)
#   lab.sh down                  remove every namespace, file and process the lab made
#   lab.sh run CMD...            run CMD inside the scanner namespace when the lab is up, else as is
#   lab.sh exec PEER CMD...      run CMD inside a peer's namespace (PEER as named in peers.d)
#   lab.sh status                list the lab's namespaces and daemons
#   lab.sh check-clean           fail when anything of this prefix is left behind
#   lab.sh cycle                 up and down twice under the name "${QUARRYMAP_LAB}c", then check
#
# QUARRYMAP_LAB names the lab (prefix of every namespace); QUARRYMAP_LAB_STATE its state folder
# (default /run/quarrymap-lab/$QUARRYMAP_LAB). See README.md beside this file.
# Exit status 77 means "cannot build a lab here" (not root, no `ip netns`): tests then skip.
set -Eeuo pipefail

LAB_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
LAB="${QUARRYMAP_LAB:-}"
if [[ ! "$LAB" =~ ^[a-z][a-z0-9]{1,11}$ ]]; then
    echo "lab: QUARRYMAP_LAB must be 2-12 lower-case letters or digits, got '${LAB}'" >&2
    exit 2
fi
LAB_STATE="${QUARRYMAP_LAB_STATE:-/run/quarrymap-lab/$LAB}"
LAB_SCANNER="$LAB-scan"
LAB_BRIDGE_NS="$LAB-br"
LAB_PYTHON=/usr/bin/python3
export LAB LAB_DIR LAB_STATE LAB_PYTHON

log() { echo "lab[$LAB]: $*" >&2; }

# ---- helpers for peers.d scripts ------------------------------------------------------------

# lab_ns NAME: the namespace of peer NAME.
lab_ns() { echo "$LAB-$1"; }

lab_exec() {
    local name="$1"
    shift
    ip netns exec "$(lab_ns "$name")" "$@"
}

ip_to_int() {
    local a b c d
    IFS=. read -r a b c d <<<"$1"
    echo $(((a << 24) | (b << 16) | (c << 8) | d))
}

declare -A LAB_SUBNET_CIDR=() LAB_SUBNET_GW=()
LAB_VETH_COUNT=0

# lab_subnet ID CIDR [GATEWAY]: a broadcast domain (bridge brID in the bridge namespace).
# Peers whose address lies in CIDR join it and route through GATEWAY.
lab_subnet() {
    local id="$1" cidr="$2" gw="${3:-}"
    LAB_SUBNET_CIDR[$id]="$cidr"
    LAB_SUBNET_GW[$id]="$gw"
    ip -n "$LAB_BRIDGE_NS" link add "br$id" type bridge stp_state 0 mcast_snooping 0
    ip -n "$LAB_BRIDGE_NS" link set "br$id" up
}

subnet_of() {
    local addr id net bits mask
    addr=$(ip_to_int "$1")
    for id in "${!LAB_SUBNET_CIDR[@]}"; do
        net="${LAB_SUBNET_CIDR[$id]%/*}"
        bits="${LAB_SUBNET_CIDR[$id]#*/}"
        mask=$(((0xFFFFFFFF << (32 - bits)) & 0xFFFFFFFF))
        if (((addr & mask) == ($(ip_to_int "$net") & mask))); then
            echo "$id"
            return 0
        fi
    done
    echo "lab: no subnet holds $1" >&2
    return 1
}

# lab_namespace NAME: an empty namespace with loopback up and IPv6 off (quiet links).
lab_namespace() {
    local ns
    ns=$(lab_ns "$1")
    ip netns add "$ns"
    echo "$ns" >>"$LAB_STATE/namespaces"
    ip -n "$ns" link set lo up
    ip netns exec "$ns" sysctl -qw net.ipv6.conf.all.disable_ipv6=1 net.ipv6.conf.default.disable_ipv6=1
}

# lab_attach NAME ADDR IFNAME: plug peer NAME into the subnet of ADDR as IFNAME.
lab_attach() {
    local name="$1" addr="$2" ifname="$3" id ns veth
    id=$(subnet_of "$addr")
    ns=$(lab_ns "$name")
    LAB_VETH_COUNT=$((LAB_VETH_COUNT + 1))
    veth="v$LAB_VETH_COUNT"
    ip -n "$LAB_BRIDGE_NS" link add "$veth" type veth peer name "$ifname" netns "$ns"
    ip -n "$LAB_BRIDGE_NS" link set "$veth" master "br$id" up
    ip -n "$ns" addr add "$addr/${LAB_SUBNET_CIDR[$id]#*/}" dev "$ifname"
    ip -n "$ns" link set "$ifname" up
}

# lab_peer NAME ADDR [TTL]: a host at ADDR (interface eth0) whose kernel answers ping with TTL.
lab_peer() {
    local name="$1" addr="$2" ttl="${3:-64}" id gw
    lab_namespace "$name"
    lab_attach "$name" "$addr" eth0
    id=$(subnet_of "$addr")
    gw="${LAB_SUBNET_GW[$id]}"
    if [ -n "$gw" ] && [ "$gw" != "$addr" ]; then
        ip -n "$(lab_ns "$name")" route add default via "$gw"
    fi
    lab_exec "$name" sysctl -qw net.ipv4.ip_default_ttl="$ttl"
}

# lab_drop_ping NAME: the peer ignores echo requests (it still answers ARP), through nftables
# like a real firewall, or the kernel's own switch where nft is missing.
lab_drop_ping() {
    if ! command -v nft >/dev/null; then
        lab_exec "$1" sysctl -qw net.ipv4.icmp_echo_ignore_all=1
        return
    fi
    lab_exec "$1" nft -f - <<'EOF'
table inet lab {
    chain input {
        type filter hook input priority 0; policy accept;
        icmp type echo-request drop
    }
}
EOF
}

# lab_start_daemon NAME PEER CMD...: start CMD in PEER's namespace; the lab records its pid
# (and start time, so that down never signals a recycled pid) and ends it at down.
lab_start_daemon() {
    local name="$1" peer="$2" pid
    shift 2
    ip netns exec "$(lab_ns "$peer")" "$@" </dev/null >"$LAB_STATE/logs/$name.log" 2>&1 &
    pid=$!
    echo "$pid $(proc_start "$pid")" >"$LAB_STATE/pids/$name"
}

# lab_wait_listen PEER tcp|udp PORT: wait (up to 10 s) until PEER listens on PORT.
lab_wait_listen() {
    local peer="$1" proto="$2" port="$3" i flag=-t
    [ "$proto" = udp ] && flag=-u
    for i in $(seq 100); do
        if [ -n "$(lab_exec "$peer" ss -Hln "$flag" "sport = :$port")" ]; then
            return 0
        fi
        sleep 0.1
    done
    echo "lab: $peer does not listen on $proto/$port" >&2
    return 1
}

# lab_scanner_resolv TEXT: the resolv.conf that `ip netns exec` shows inside the scanner.
lab_scanner_resolv() {
    mkdir -p "/etc/netns/$LAB_SCANNER"
    printf '%s\n' "$1" >"/etc/netns/$LAB_SCANNER/resolv.conf"
}

# The start time of a live process (0 when it is gone or a zombie): pid and start time together
# name one process, so a recycled pid is never signalled.
proc_start() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
    stat="${stat##*) }" # the command name may hold spaces and parentheses
    set -- $stat
    if [ "$1" = Z ]; then echo 0; else echo "${20}"; fi
}

# ---- commands --------------------------------------------------------------------------------

can_lab() {
    [ "$(id -u)" -eq 0 ] || return 1
    command -v ip >/dev/null || return 1
    local probe="$LAB-probe"
    ip netns del "$probe" 2>/dev/null || true
    ip netns add "$probe" 2>/dev/null || return 1
    ip netns del "$probe"
}

lab_down() {
    local f pid start ns i
    if [ -d "$LAB_STATE/pids" ]; then
        for f in "$LAB_STATE"/pids/*; do
            [ -f "$f" ] || continue
            read -r pid start <"$f" || continue
            if [ -n "$pid" ] && [ "$(proc_start "$pid")" = "$start" ]; then
                kill -TERM "$pid" 2>/dev/null || true
                for i in $(seq 20); do
                    [ "$(proc_start "$pid")" = "$start" ] || break
                    sleep 0.1
                done
                if [ "$(proc_start "$pid")" = "$start" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
            fi
        done
    fi
    # Namespaces of this prefix, whether or not the state folder survived.
    for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep -E "^$LAB-[a-z0-9-]+\$" || true); do
        ip netns del "$ns" 2>/dev/null || true
    done
    for f in /etc/netns/"$LAB"-*; do
        [ -e "$f" ] && rm -rf -- "$f"
    done
    rm -rf -- "$LAB_STATE"
}

lab_up() {
    local extra=() f
    while [ $# -gt 0 ]; do
        case "$1" in
        --with)
            extra+=("$2")
            shift 2
            ;;
        *)
            echo "lab: unknown option $1" >&2
            exit 2
            ;;
        esac
    done
    if ! can_lab; then
        log "needs root and ip netns; lab not built"
        exit 77
    fi
    lab_down
    mkdir -p "$LAB_STATE/pids" "$LAB_STATE/logs"
    trap 'log "up failed; tearing down"; lab_down' ERR

    lab_namespace br
    lab_subnet 1 10.77.1.0/24 10.77.1.1
    lab_subnet 2 10.77.2.0/24 10.77.2.1

    # The router: the scanner's default gateway, forwarding to the second subnet.
    lab_peer rtr 10.77.1.1
    lab_attach rtr 10.77.2.1 eth1
    lab_exec rtr sysctl -qw net.ipv4.ip_forward=1

    # The scanner: unprivileged ICMP sockets allowed, an interface named like a real one.
    lab_peer scan 10.77.1.10
    lab_exec scan sysctl -qw net.ipv4.ping_group_range="0 2147483647"

    for f in "$LAB_DIR"/peers.d/*.sh; do
        [ -f "$f" ] || continue
        # shellcheck source=/dev/null
        source "$f"
    done
    for f in "${extra[@]}"; do
        # shellcheck source=/dev/null
        source "$LAB_DIR/optional.d/$f.sh"
    done
    trap - ERR
    touch "$LAB_STATE/up"
    log "up ($(wc -l <"$LAB_STATE/namespaces") namespaces)"
}

# Up, a ping across the lab, down; twice, under a name of its own; nothing may be left.
lab_cycle() {
    local i
    if ! can_lab; then
        log "needs root and ip netns; cycle not run"
        exit 77
    fi
    for i in 1 2; do
        QUARRYMAP_LAB="${LAB}c" QUARRYMAP_LAB_STATE="$LAB_STATE.cycle" bash "$0" up
        QUARRYMAP_LAB="${LAB}c" QUARRYMAP_LAB_STATE="$LAB_STATE.cycle" bash "$0" exec scan \
            ping -q -c 1 -W 1 10.77.2.10 >/dev/null && { log "routed peer answered ping"; exit 1; }
        QUARRYMAP_LAB="${LAB}c" QUARRYMAP_LAB_STATE="$LAB_STATE.cycle" bash "$0" exec scan \
            ping -q -c 1 -W 2 10.77.1.11 >/dev/null
        QUARRYMAP_LAB="${LAB}c" QUARRYMAP_LAB_STATE="$LAB_STATE.cycle" bash "$0" down
        QUARRYMAP_LAB="${LAB}c" QUARRYMAP_LAB_STATE="$LAB_STATE.cycle" bash "$0" check-clean
    done
    log "cycle: up and down twice, nothing left"
}

lab_status() {
    ip netns list | awk '{print $1}' | grep -E "^$LAB-" || true
    ls "$LAB_STATE/pids" 2>/dev/null || true
}

lab_check_clean() {
    local left=""
    left+=$(ip netns list 2>/dev/null | awk '{print $1}' | grep -E "^$LAB-" || true)
    for f in /etc/netns/"$LAB"-*; do [ -e "$f" ] && left+=" $f"; done
    [ -e "$LAB_STATE" ] && left+=" $LAB_STATE"
    if [ -n "$left" ]; then
        echo "lab: left behind: $left" >&2
        return 1
    fi
}

cmd="${1:-}"
[ $# -gt 0 ] && shift
case "$cmd" in
up) lab_up "$@" ;;
down) lab_down ;;
run)
    if [ -e "$LAB_STATE/up" ] && [ -e "/run/netns/$LAB_SCANNER" ] && [ "$(id -u)" -eq 0 ]; then
        exec ip netns exec "$LAB_SCANNER" "$@"
    fi
    exec "$@"
    ;;
exec)
    peer="$1"
    shift
    exec ip netns exec "$(lab_ns "$peer")" "$@"
    ;;
status) lab_status ;;
check-clean) lab_check_clean ;;
cycle) lab_cycle ;;
*)
    sed -n '2,14p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//' >&2
    exit 2
    ;;
esac
