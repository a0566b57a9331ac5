# Bonjour responders (python3-zeroconf), 10.77.1.40-49. Two responders share 10.77.1.40, so their
# services make one device; 10.77.1.42 holds a service the tests withdraw (goodbye) and restore
# through its control file. They ignore ping, so sweeps of the subnet see only the base peers.
# Beyond the router, 10.77.2.43 answers ping with delay and loss (the live ping monitor).

lab_peer mdns 10.77.1.40
lab_drop_ping mdns
cat >"$LAB_STATE/mdns-a.json" <<'JSON'
{"host": "labmac.local.", "services": [
  {"type": "_ssh._tcp", "name": "Build Server (2)", "port": 2222, "listen": true},
  {"type": "_http._tcp", "name": "Office Printer [3F2A1B]", "port": 8080, "listen": true,
   "txt": {"model": "LabPrinter 9000", "path": "/"}},
  {"type": "_ipp._tcp", "name": "Laser", "port": 631, "listen": true, "txt": {"ty": "Laser Printer"}},
  {"type": "_raop._tcp", "name": "A1B2C3D4E5F6@Living Room", "port": 7000, "listen": true},
  {"type": "_osc._udp", "name": "Mixer", "port": 9000},
  {"type": "_smb._tcp", "name": "Refuser", "port": 4450},
  {"type": "_device-info._tcp", "name": "Salle de Réunion", "port": 0, "txt": {"model": "Macmini9,1"}}
]}
JSON
cat >"$LAB_STATE/mdns-b.json" <<'JSON'
{"host": "labmac.local.", "services": [
  {"type": "_sftp-ssh._tcp", "name": "Build Server", "port": 2222},
  {"type": "_workstation._tcp", "name": "labmac [00:11:22:33:44:55]", "port": 9090, "listen": true}
]}
JSON
: >"$LAB_STATE/mdns-a.ctl"
: >"$LAB_STATE/mdns-b.ctl"
lab_start_daemon mdns-a mdns "$LAB_PYTHON" "$LAB_DIR/tools/mdns_responder.py" 10.77.1.40 \
    "$LAB_STATE/mdns-a.json" "$LAB_STATE/mdns-a.ctl"
lab_wait_listen mdns tcp 2222
lab_start_daemon mdns-b mdns "$LAB_PYTHON" "$LAB_DIR/tools/mdns_responder.py" 10.77.1.40 \
    "$LAB_STATE/mdns-b.json" "$LAB_STATE/mdns-b.ctl"
lab_wait_listen mdns tcp 9090

lab_peer mdnsgone 10.77.1.42
lab_drop_ping mdnsgone
cat >"$LAB_STATE/mdns-gone.json" <<'JSON'
{"host": "bridge.local.", "services": [
  {"type": "_hue._tcp", "name": "Bridge", "port": 8081, "listen": true, "txt": {"md": "BSB002"}}
]}
JSON
: >"$LAB_STATE/mdns-gone.ctl"
lab_start_daemon mdns-gone mdnsgone "$LAB_PYTHON" "$LAB_DIR/tools/mdns_responder.py" 10.77.1.42 \
    "$LAB_STATE/mdns-gone.json" "$LAB_STATE/mdns-gone.ctl"
lab_wait_listen mdnsgone tcp 8081

# Replies 40 ms late and loses half of them: netem where the kernel has it, else a user-space
# echo responder with the same delay and loss.
lab_peer netem 10.77.2.43
if ! lab_exec netem tc qdisc add dev eth0 root netem delay 40ms loss 50% 2>/dev/null; then
    lab_exec netem sysctl -qw net.ipv4.icmp_echo_ignore_all=1
    lab_start_daemon netem-echo netem "$LAB_PYTHON" "$LAB_DIR/tools/slow_echo.py" 40 50
fi
