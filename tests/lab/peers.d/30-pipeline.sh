# Peers of the discovery pipeline, on 10.77.1.60-69 (sourced by lab.sh up; see README.md).

# vendor 10.77.1.60: a MAC address whose block the vendor registry knows; drops ping, so a sweep
# finds it through the neighbour table only (and sweeps of the subnet keep their known set of
# live peers); accepts TCP on 445, a port of the TCP fallback.
lab_peer vendor 10.77.1.60
ip -n "$(lab_ns vendor)" link set eth0 address 00:1b:21:77:01:60
lab_drop_ping vendor
lab_start_daemon pipeline-vendor-445 vendor "$LAB_PYTHON" "$LAB_DIR/tools/tcp_accept.py" 445
lab_wait_listen vendor tcp 445
# 10.77.1.69 and 10.77.2.69 stay unused: the pipeline's dead addresses.
