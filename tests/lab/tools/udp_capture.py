"""Appends every UDP datagram received on a port to a file: one line "SOURCE HEX" each."""
import socket
import sys

port, path = int(sys.argv[1]), sys.argv[2]
sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
sock.bind(("0.0.0.0", port))
with open(path, "a", buffering=1) as out:
    while True:
        data, (host, _) = sock.recvfrom(65535)
        out.write(f"{host} {data.hex()}\n")
