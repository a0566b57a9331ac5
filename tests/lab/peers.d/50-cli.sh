# Peers of the headless scan's end-to-end tests (10.77.1.50-59). They drop ping, like the other
# test blocks' peers, so sweeps of the subnet keep seeing only the base peers; they answer ARP,
# so the scanner's neighbour table vouches for them.

# A network printer: a printer maker's MAC, a web page with a title, the raw printing port.
lab_peer prn 10.77.1.50
ip -n "$(lab_ns prn)" link set eth0 address 00:1b:a9:50:00:50
lab_drop_ping prn
mkdir -p "$LAB_STATE/prn-web"
printf '<html><head><title>Quarry Lab Printer</title></head><body>ready</body></html>\n' \
    >"$LAB_STATE/prn-web/index.html"
lab_start_daemon prn-http prn "$LAB_PYTHON" -m http.server 80 --directory "$LAB_STATE/prn-web"
lab_start_daemon prn-raw prn "$LAB_PYTHON" "$LAB_DIR/tools/tcp_accept.py" 9100
lab_wait_listen prn tcp 80
lab_wait_listen prn tcp 9100

# A small server: a Raspberry Pi's MAC and an SSH greeting on port 22.
lab_peer pi 10.77.1.51
ip -n "$(lab_ns pi)" link set eth0 address dc:a6:32:51:00:51
lab_drop_ping pi
lab_start_daemon pi-ssh pi "$LAB_PYTHON" "$LAB_DIR/tools/greeting_server.py" 22 \
    "SSH-2.0-OpenSSH_9.2p1 QuarryLab"
lab_wait_listen pi tcp 22
