# A routed /16 where every address answers: the router holds 10.80.0.0/16 as local addresses,
# so its kernel answers ping and resets TCP for each of them, with no neighbour look-up anywhere.
# The scanner resolves through `names` (10.77.1.70), which names each of them
# "host-N.all.lab.test" (N scrambled, so names and addresses sort apart) and answers any other
# question "no such name". Brought up with `lab.sh up --with all-live`.
lab_exec rtr ip route add local 10.80.0.0/16 dev lo
lab_peer names 10.77.1.70
lab_drop_ping names
lab_start_daemon all-live-dns names "$LAB_PYTHON" "$LAB_DIR/tools/ptr_responder.py" 10.77.1.70
lab_wait_listen names udp 53
lab_scanner_resolv "nameserver 10.77.1.70
options timeout:3 attempts:2"
