# Peers of the connection probes (reverse DNS, NetBIOS, TCP ports, web titles, SSH banners),
# on 10.77.1.20-29. Sourced by lab.sh up; helpers are documented in README.md.
#
# Two namespaces keep the lab quick to build: `nbns` holds nmbd alone (it answers on every
# address it has), `dns` holds dnsmasq and every other address below on one interface, each
# service bound to its own address and the firewall rules matched by destination. Neither answers
# ping, so sweeps of the subnet see only the base peers; they answer ARP, so the scanner's
# neighbour table lists the ones it has sent to.
#
#   .20 dns      dnsmasq: PTR records for host1 (.11) and web (.22), web.lab.test -> .22
#   .21 nbns     nmbd: computer LABPC-21, workgroup LABGROUP
#   .22 web      HTTP title with entities and odd white space; HTTPS (self-signed); greeting on 22
#   .23 ssh      OpenSSH
#   .24 banner   greetings: two lines on 22, no line end on 2222, not UTF-8 on 2223
#   .25 silent   accepts on 22, 80, 443 and says nothing; reads UDP 137 and never answers
#   .26 ports    open 22, 80, 443, 445; 900-999 dropped; every other port refuses
#   .27 garbage  NetBIOS reply announcing 3 names and holding 1; endless pages (title after
#                70,000 bytes on 80, at the start on 8080); no TLS on 443; on 8081 a long page
#                whose 65,536th byte is the first of a 2-byte character
#   .28 redirect 80 -> https://10.77.1.22/, 8080 -> https://web.lab.test/, 8081 -> itself,
#                8082 -> https://10.77.1.28:8443/ (HTTPS page), 8083 -> http://127.0.0.1:8084/
#   .29 drop     drops every TCP and UDP packet

probes_state="$LAB_STATE/probes"
mkdir -p "$probes_state/nmbd" "$probes_state/ssh" /run/sshd
# The bytes of a printf format, as hex for probe_peer.py.
probes_hex() { printf "$1" | od -An -v -tx1 | tr -d ' \n'; }
# Waits (up to 10 s) for a file that a daemon writes once it is ready.
probes_wait_file() {
    local i
    for i in $(seq 100); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    echo "lab: $1 never appeared" >&2
    return 1
}

lab_peer nbns 10.77.1.21
lab_drop_ping nbns
lab_peer dns 10.77.1.20
lab_drop_ping dns
for host in 22 23 24 25 26 27 28 29; do
    ip -n "$(lab_ns dns)" addr add "10.77.1.$host/24" dev eth0
done
lab_exec dns nft -f - <<'NFT'
table inet probes {
    chain input {
        type filter hook input priority 0; policy accept;
        ip daddr 10.77.1.26 tcp dport 900-999 drop
        ip daddr 10.77.1.29 meta l4proto { tcp, udp } drop
    }
}
NFT

# Reverse DNS: the scanner resolves through dnsmasq only. Private reverse look-ups without a
# record are answered "no such name" (--bogus-priv).
lab_start_daemon probes-dns dns /usr/sbin/dnsmasq --keep-in-foreground --no-resolv \
    --no-hosts --bogus-priv --bind-interfaces --listen-address=10.77.1.20 --user=root \
    --pid-file="$probes_state/dnsmasq.pid" --log-facility=- \
    --ptr-record=11.1.77.10.in-addr.arpa,host1.lab.test --host-record=web.lab.test,10.77.1.22
lab_scanner_resolv "nameserver 10.77.1.20
options timeout:3 attempts:2"

cat >"$probes_state/nmbd/smb.conf" <<CONF
[global]
netbios name = LABPC-21
workgroup = LABGROUP
interfaces = eth0
bind interfaces only = yes
lock directory = $probes_state/nmbd
state directory = $probes_state/nmbd
cache directory = $probes_state/nmbd
pid directory = $probes_state/nmbd
private dir = $probes_state/nmbd
ncalrpc dir = $probes_state/nmbd/ncalrpc
log file = $probes_state/nmbd/log
CONF
lab_start_daemon probes-nmbd nbns /usr/sbin/nmbd --foreground --no-process-group \
    --debug-stdout --configfile="$probes_state/nmbd/smb.conf"

ssh-keygen -q -t ed25519 -N '' -f "$probes_state/ssh/host_ed25519" </dev/null >/dev/null
cat >"$probes_state/ssh/sshd_config" <<CONF
Port 22
ListenAddress 10.77.1.23
HostKey $probes_state/ssh/host_ed25519
PidFile $probes_state/ssh/sshd.pid
UsePAM no
StrictModes no
CONF
lab_start_daemon probes-sshd dns /usr/sbin/sshd -D -e -f "$probes_state/ssh/sshd_config"

printf '\n\t  Lab &amp; Co &lt;Web&gt; &eacute;t&eacute;\t\n  ' >"$probes_state/web-title"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj /CN=web.lab.test -addext "subjectAltName=DNS:web.lab.test,IP:10.77.1.22" \
    -keyout "$probes_state/web.key" -out "$probes_state/web.crt" 2>/dev/null
garbage_nbstat="123484000000000100000000c00c0021000100000000004103"
garbage_nbstat="$garbage_nbstat$(probes_hex 'LABGARBAGE     ')00040000"
rm -f "$probes_state/servers.ready"
lab_start_daemon probes-servers dns "$LAB_PYTHON" "$LAB_DIR/tools/probe_peer.py" \
    "$probes_state/servers.ready" \
    page 10.77.1.22 80 "$probes_state/web-title" -- \
    tls-page 10.77.1.22 443 "$probes_state/web.crt" "$probes_state/web.key" "Lab HTTPS Console" -- \
    greet 10.77.1.22 22 "$(probes_hex 'SSH-2.0-LabWeb\r\n')" -- \
    greet 10.77.1.24 22 "$(probes_hex 'SSH-2.0-LabBanner\r\nsecond line\r\n')" -- \
    greet 10.77.1.24 2222 "$(probes_hex 'SSH-2.0-NoLineEnd')" -- \
    greet 10.77.1.24 2223 "$(probes_hex 'SSH-2.0-\377\376\r\n')" -- \
    silent 10.77.1.25 22 -- silent 10.77.1.25 80 -- silent 10.77.1.25 443 -- \
    udp-silent 10.77.1.25 137 -- \
    accept 10.77.1.26 22 -- accept 10.77.1.26 80 -- accept 10.77.1.26 443 -- \
    accept 10.77.1.26 445 -- \
    udp-reply 10.77.1.27 137 "$garbage_nbstat" -- \
    endless 10.77.1.27 80 70000 -- endless 10.77.1.27 8080 0 -- \
    greet 10.77.1.27 443 "$(probes_hex 'not TLS at all\r\n')" -- \
    redirect 10.77.1.28 80 "https://10.77.1.22/" -- \
    redirect 10.77.1.28 8080 "https://web.lab.test/" -- \
    redirect 10.77.1.28 8081 "http://10.77.1.28:8081/" -- \
    redirect 10.77.1.28 8082 "https://10.77.1.28:8443/" -- \
    tls-page 10.77.1.28 8443 "$probes_state/web.crt" "$probes_state/web.key" "Lab Moved Console" -- \
    redirect 10.77.1.28 8083 "http://127.0.0.1:8084/" -- \
    cut-page 10.77.1.27 8081 65536

probes_wait_file "$probes_state/servers.ready"
lab_wait_listen dns udp 53
probes_wait_file "$probes_state/ssh/sshd.pid" # written once sshd listens
lab_wait_listen nbns udp 137
