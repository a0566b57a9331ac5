# Peers of the connection probes (reverse DNS, NetBIOS, TCP ports, web titles, SSH banners),
# on 10.77.1.20-29. Sourced by lab.sh up; helpers are documented in README.md.
# None of them answers ping: sweeps of the subnet see only the base peers (they still answer
# ARP, so the scanner's neighbour table lists the ones it has sent to).

probes_state="$LAB_STATE/probes"
mkdir -p "$probes_state"
probes_tool() { echo "$LAB_PYTHON $LAB_DIR/tools/probe_peer.py"; }
# The bytes of a printf format, as hex for probe_peer.py.
probes_hex() { printf "$1" | od -An -v -tx1 | tr -d ' \n'; }
probes_peer() {
    lab_peer "$1" "$2"
    lab_drop_ping "$1"
}

# dns 10.77.1.20: PTR answers for lab addresses; the scanner resolves through it only.
# Private reverse look-ups without a record are answered "no such name" (--bogus-priv).
probes_peer dns 10.77.1.20
lab_start_daemon probes-dns dns /usr/sbin/dnsmasq --keep-in-foreground --no-resolv --no-hosts \
    --bogus-priv --bind-interfaces --listen-address=10.77.1.20 --user=root \
    --pid-file="$probes_state/dnsmasq.pid" --log-facility=- \
    --ptr-record=11.1.77.10.in-addr.arpa,host1.lab.test \
    --ptr-record=12.1.77.10.in-addr.arpa,Host-Two.Lab.Test \
    --host-record=web.lab.test,10.77.1.22
lab_wait_listen dns udp 53
lab_scanner_resolv "nameserver 10.77.1.20
options timeout:3 attempts:2"

# nbns 10.77.1.21: Samba's nmbd with a known computer name and workgroup, alone in its
# namespace (it answers for every address it has).
probes_peer nbns 10.77.1.21
mkdir -p "$probes_state/nmbd"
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
lab_wait_listen nbns udp 137

# web 10.77.1.22: HTTP with a title full of entities and odd white space, HTTPS with a
# self-signed certificate, and an SSH-like greeting on 22.
probes_peer web 10.77.1.22
printf '\n\t  Lab &amp; Co &lt;Web&gt; &eacute;t&eacute;\t\n  ' >"$probes_state/web-title"
openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 \
    -subj /CN=web.lab.test -addext "subjectAltName=DNS:web.lab.test,IP:10.77.1.22" \
    -keyout "$probes_state/web.key" -out "$probes_state/web.crt" 2>/dev/null
lab_start_daemon probes-web-http web $(probes_tool) page 80 "$probes_state/web-title"
lab_start_daemon probes-web-https web $(probes_tool) tls-page 443 \
    "$probes_state/web.crt" "$probes_state/web.key" "Lab HTTPS Console"
lab_start_daemon probes-web-ssh web $(probes_tool) greet 22 "$(probes_hex 'SSH-2.0-LabWeb\r\n')"

# ssh 10.77.1.23: a real OpenSSH server.
probes_peer ssh 10.77.1.23
mkdir -p "$probes_state/ssh" /run/sshd
ssh-keygen -q -t ed25519 -N '' -f "$probes_state/ssh/host_ed25519" </dev/null >/dev/null
cat >"$probes_state/ssh/sshd_config" <<CONF
Port 22
ListenAddress 10.77.1.23
HostKey $probes_state/ssh/host_ed25519
PidFile $probes_state/ssh/sshd.pid
UsePAM no
StrictModes no
CONF
lab_start_daemon probes-sshd ssh /usr/sbin/sshd -D -e -f "$probes_state/ssh/sshd_config"

# banner 10.77.1.24: SSH identification lines: two lines, no line end, not UTF-8.
probes_peer banner 10.77.1.24
lab_start_daemon probes-banner-22 banner $(probes_tool) greet 22 \
    "$(probes_hex 'SSH-2.0-LabBanner\r\nsecond line\r\n')"
lab_start_daemon probes-banner-2222 banner $(probes_tool) greet 2222 "$(probes_hex 'SSH-2.0-NoLineEnd')"
lab_start_daemon probes-banner-2223 banner $(probes_tool) greet 2223 "$(probes_hex 'SSH-2.0-\377\376\r\n')"

# silent 10.77.1.25: accepts, then says nothing; reads NetBIOS queries and never answers.
probes_peer silent 10.77.1.25
for port in 22 80 443; do
    lab_start_daemon "probes-silent-$port" silent $(probes_tool) silent "$port"
done
lab_start_daemon probes-silent-137 silent $(probes_tool) udp-silent 137

# ports 10.77.1.26: open 22, 80, 443, 445; 900-999 dropped by the firewall; the rest refuse.
probes_peer ports 10.77.1.26
for port in 22 80 443 445; do
    lab_start_daemon "probes-ports-$port" ports "$LAB_PYTHON" "$LAB_DIR/tools/tcp_accept.py" "$port"
done
lab_exec ports nft -f - <<'NFT'
table inet probes {
    chain input {
        type filter hook input priority 0; policy accept;
        tcp dport 900-999 drop
    }
}
NFT

# garbage 10.77.1.27: a NetBIOS reply that announces three names and holds one, endless
# pages (title after 70,000 bytes on 80, at the start on 8080), and no TLS on 443.
probes_peer garbage 10.77.1.27
garbage_nbstat="123484000000000100000000c00c00210001000000000041$(printf '03')"
garbage_nbstat="$garbage_nbstat$(probes_hex 'LABGARBAGE     ')00040000"
lab_start_daemon probes-garbage-137 garbage $(probes_tool) udp-reply 137 "$garbage_nbstat"
lab_start_daemon probes-garbage-80 garbage $(probes_tool) endless 80 70000
lab_start_daemon probes-garbage-8080 garbage $(probes_tool) endless 8080 0
lab_start_daemon probes-garbage-443 garbage $(probes_tool) greet 443 "$(probes_hex 'not TLS at all\r\n')"

# redirect 10.77.1.28: to the HTTPS address literal (trusted), to the HTTPS server by name
# (checked, so its self-signed certificate fails), and to itself forever.
probes_peer redirect 10.77.1.28
lab_start_daemon probes-redirect-80 redirect $(probes_tool) redirect 80 "https://10.77.1.22/"
lab_start_daemon probes-redirect-8080 redirect $(probes_tool) redirect 8080 "https://web.lab.test/"
lab_start_daemon probes-redirect-8081 redirect $(probes_tool) redirect 8081 "http://10.77.1.28:8081/"

# drop 10.77.1.29: a firewall that drops every TCP and UDP packet (ARP still answers).
probes_peer drop 10.77.1.29
lab_exec drop nft -f - <<'NFT'
table inet probes {
    chain input {
        type filter hook input priority 0; policy accept;
        meta l4proto { tcp, udp } drop
    }
}
NFT

for spec in "web tcp 80" "web tcp 443" "web tcp 22" "ssh tcp 22" "banner tcp 22" \
    "banner tcp 2222" "banner tcp 2223" "silent tcp 22" "silent tcp 80" "silent tcp 443" \
    "silent udp 137" "ports tcp 22" "ports tcp 80" "ports tcp 443" "ports tcp 445" \
    "garbage udp 137" "garbage tcp 80" "garbage tcp 8080" "garbage tcp 443" \
    "redirect tcp 80" "redirect tcp 8080" "redirect tcp 8081"; do
    lab_wait_listen $spec
done
