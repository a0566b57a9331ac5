"""Accepts TCP connections on a port and closes each at once: a service that is simply there."""
import socket
import sys

sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
sock.bind(("0.0.0.0", int(sys.argv[1])))
sock.listen(128)
while True:
    conn, _ = sock.accept()
    conn.close()
