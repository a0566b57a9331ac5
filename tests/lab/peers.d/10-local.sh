# Peers of the local-link probes (sourced by lab.sh up; helpers are documented in README.md).

# Plain hosts: the kernel answers ping with its default TTL.
lab_peer host1 10.77.1.11
lab_peer host2 10.77.1.12
# Other systems' TTLs.
lab_peer ttl128 10.77.1.13 128
lab_peer ttl255 10.77.1.14 255
# A firewalled host: ignores ping, yet answers ARP, so the scanner's neighbour table lists it.
lab_peer quiet 10.77.1.15
lab_drop_ping quiet
# Captures every UDP datagram to port 9 (Wake-on-LAN), one line of hex each, in wol.log.
lab_peer wol 10.77.1.16
lab_start_daemon wol wol "$LAB_PYTHON" "$LAB_DIR/tools/udp_capture.py" 9 "$LAB_STATE/wol.log"
lab_wait_listen wol udp 9
# Answers every ping twice (duplicate replies), and one that answers 1.5 s late: the kernel's
# own echo is off there, a small responder answers instead.
lab_peer twice 10.77.1.17
lab_exec twice sysctl -qw net.ipv4.icmp_echo_ignore_all=1
lab_start_daemon twice twice "$LAB_PYTHON" "$LAB_DIR/tools/echo_responder.py" 2 0
lab_peer late 10.77.1.18
lab_exec late sysctl -qw net.ipv4.icmp_echo_ignore_all=1
lab_start_daemon late late "$LAB_PYTHON" "$LAB_DIR/tools/echo_responder.py" 1 1.5

# Beyond the router: ignores ping, accepts TCP on one port of the TCP fallback.
lab_peer routed 10.77.2.10
lab_drop_ping routed
lab_start_daemon routed-tcp routed "$LAB_PYTHON" "$LAB_DIR/tools/tcp_accept.py" 445
lab_wait_listen routed tcp 445
